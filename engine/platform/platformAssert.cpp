/*
 * Reports failed assertions and decides whether the program ends or the caller breaks into the
 * debugger. processAssert passes the failure to the installed handler, whose default process
 * method logs it and then, for any type but Warning, exits unless a debugger is attached and the
 * message box answers Retry. The disable switch and both boxes are replaceable function pointers
 * shared by all handlers.
 */
#include "platform/platformAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/logSink.h"
#include "platform/platformString.h"

namespace {

PlatformAssert* gHandler = nullptr;
bool gOwnsHandler = false;
bool gAskedDebugger = false;
bool gDebuggerAnswer = false;

bool defaultMessageBox(const char* title, const char* message, bool retry) {
  (void)retry;
  fprintf(stderr, "%s\n%s\n", title, message);
  fflush(stderr);
  return false;
}
bool defaultQuestionBox(const char*, const char*) { return false; }
bool defaultDisableAsserts() { return PlatformAssert::scriptDisablesAsserts(); }

PlatformAssert::MessageBoxFn gMessageBox = defaultMessageBox;
PlatformAssert::QuestionBoxFn gQuestionBox = defaultQuestionBox;
PlatformAssert::FlagFn gDisableAsserts = defaultDisableAsserts;

}  // namespace

const char* PlatformAssert::typeName(Type type) {
  switch (type) {
    case Fatal_ISV: return "Fatal-ISV";
    case Fatal: return "Fatal";
    case Warning: return "Warning";
    default: return "Unknown";
  }
}

void PlatformAssert::setMessageBox(MessageBoxFn fn) { gMessageBox = fn ? fn : defaultMessageBox; }
void PlatformAssert::setQuestionBox(QuestionBoxFn fn) { gQuestionBox = fn ? fn : defaultQuestionBox; }
void PlatformAssert::setDisableAssertsQuery(FlagFn fn) { gDisableAsserts = fn ? fn : defaultDisableAsserts; }

bool PlatformAssert::displayMessageBox(const char* title, const char* message, bool retry) {
  // Nobody to answer, or nothing to gain from answering without a debugger:
  // print and let the caller end the program.
  if (isBatch() || !debuggerAttached()) {
    Log::printf("%s\n%s", title, message);
    return false;
  }
  return gMessageBox(title, message, retry);
}

bool PlatformAssert::process(Type type, const char* filename, U32 lineNumber, const char* message) {
  struct Clear {
    // Clears the flag on every return. exit does not unwind the stack, so the flag stays set while
    // exit handlers run.
    bool& flag;
    ~Clear() { flag = false; }
  };
  // An assertion raised during the report of another reaches debugBreak before anything more is
  // logged or shown.
  if (processing) debugBreak();
  processing = true;
  Clear clear{processing};
  if (!filename) filename = "";
  if (!message) message = "";

  if (Log::isActive()) {
    if (type == Warning) {
      Log::warnf("%s: (%s @ %ld) %s", typeName(type), filename, long(lineNumber), message);
      return true;
    }
    Log::errorf("%s: (%s @ %ld) %s", typeName(type), filename, long(lineNumber), message);
  }
  if (type == Warning) return true;

  if (gDisableAsserts()) exit(1);

  char title[2048];
  snprintf(title, sizeof title, "%s: (%s @ %ld)", typeName(type), filename, long(lineNumber));
  // Without a person at the keyboard there is nobody to answer: end here.
  if (!displayMessageBox(title, message, type == Fatal)) exit(1);
  // displayMessageBox is virtual, so an override may answer true even in batch mode or without a
  // debugger; the program still ends.
  if (isBatch() || !debuggerAttached()) exit(1);

  // The first answer, yes or no, holds for the rest of the process, even if the handler is
  // replaced.
  if (gAskedDebugger) return gDebuggerAnswer;
  char text[1024];
  snprintf(text, sizeof text,
           "Corvex has encountered an assertion with message\n\n%s\n\nWould you like to use the debugger? If you "
           "cancel, you won't be asked again until you restart Corvex.",
           message);
  gDebuggerAnswer = gQuestionBox("Use debugger?", text);
  gAskedDebugger = true;
  return gDebuggerAnswer;
}

void PlatformAssert::create(PlatformAssert* handler) {
  // The first handler stays until destroy; a later one is ignored. Only a handler made here is
  // deleted by destroy, one passed in remains the caller's.
  if (gHandler) return;
  gHandler = handler ? handler : new PlatformAssert;
  gOwnsHandler = handler == nullptr;
}

void PlatformAssert::destroy() {
  if (gOwnsHandler) delete gHandler;
  gHandler = nullptr;
  gOwnsHandler = false;
}

PlatformAssert* PlatformAssert::get() { return gHandler; }

bool PlatformAssert::processAssert(Type type, const char* filename, U32 lineNumber, const char* message) {
  if (gHandler) return gHandler->process(type, filename, lineNumber, message);
  // Without a handler nothing exits: the failure goes to standard output and true asks the caller
  // to break.
  printf("\n%s: (%s @ %ld) %s\n", typeName(type), filename ? filename : "", long(lineNumber), message ? message : "");
  fflush(stdout);
  return true;
}

bool PlatformAssert::processingAssert() { return gHandler && gHandler->processing; }

// Text over 4095 characters is cut. A previous result must not be an argument here, since it would
// be read while being overwritten.
const char* formatTempString(const char* fmt, ...) {
  static char buffer[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buffer, sizeof buffer, fmt, ap);
  va_end(ap);
  return buffer;
}
