#pragma once
// Assertions: internal impossibilities end the program with exit code 1
// after reporting on the console (and asking, when a person is present).
#include "platform/types.h"

class PlatformAssert {
 public:
  enum Type { GeneralAssert = 0, Fatal_ISV = 1, Fatal = 2, Warning = 3 };

  virtual ~PlatformAssert() = default;
  // Shows the box; true when Retry was chosen (only offered with retry).
  virtual bool displayMessageBox(const char* title, const char* message, bool retry);
  // True asks the caller to break into the debugger.
  virtual bool process(Type type, const char* filename, U32 lineNumber, const char* message);

  // Installs the handler (the default one when null) unless one is installed.
  static void create(PlatformAssert* handler = nullptr);
  static void destroy();
  static PlatformAssert* get();

  static bool processAssert(Type type, const char* filename, U32 lineNumber, const char* message);
  static bool processingAssert();
  static const char* typeName(Type type);

  // No person to ask: CORVEX_BATCH=1 or no display. Boxes then print and
  // take their default answer.
  static bool isBatch();
  static bool debuggerAttached();
  static void debugBreak();

  // The message box (title, text, retry) -> Retry chosen. The platform layer
  // sets a real one; the default prints and answers no.
  typedef bool (*MessageBoxFn)(const char* title, const char* message, bool retry);
  static void setMessageBox(MessageBoxFn fn);
  // Yes/no question for the debugger prompt; default answers no.
  typedef bool (*QuestionBoxFn)(const char* title, const char* message);
  static void setQuestionBox(QuestionBoxFn fn);
  // Whether a failed assertion ends the program at once; the default reads
  // the script switch $FP::DisableAsserts (scriptDisablesAsserts, beside the
  // Assert function).
  typedef bool (*FlagFn)();
  static void setDisableAssertsQuery(FlagFn fn);
  static bool scriptDisablesAsserts();

 protected:
  bool processing = false;
};

// printf-style formatting into one shared 4096-byte buffer that the next call
// overwrites.
const char* formatTempString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#define AssertISV(x, y)                                                              \
  do {                                                                               \
    if (!(x) && PlatformAssert::processAssert(PlatformAssert::Fatal_ISV, __FILE__,   \
                                              __LINE__, y))                          \
      PlatformAssert::debugBreak();                                                  \
  } while (0)

// Every assertion of the program is of the fatal kind and stays in release builds.
#define AssertFatal(x, y) AssertISV(x, y)
