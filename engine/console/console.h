#pragma once
// The console: printing, the log, the entry points that run script text and
// call script functions, and the static registration of engine functions.
#include <cstdarg>
#include <type_traits>

#include "platform/types.h"

class SimObject;
class Namespace;
class ExprEvalState;

// One line of the in-memory log.
struct ConsoleLogEntry {
  enum Level { Normal = 0, Warning, Error, NUM_CLASS };
  enum Type { General = 0, Assert, Script, GUI, Network, NUM_TYPE };
  Level mLevel;
  Type mType;
  const char* mString;
};

// Receives every printed line (level 0 normal, 1 warning, 2 error).
typedef void (*ConsumerCallback)(S32 level, const char* consoleLine);

// The five engine callback signatures. argv[0] is the function name; for
// methods argv[1] is the object's id and the first script argument argv[2].
typedef const char* (*StringCallback)(SimObject* obj, S32 argc, const char** argv);
typedef S32 (*IntCallback)(SimObject* obj, S32 argc, const char** argv);
typedef F32 (*FloatCallback)(SimObject* obj, S32 argc, const char** argv);
typedef void (*VoidCallback)(SimObject* obj, S32 argc, const char** argv);
typedef bool (*BoolCallback)(SimObject* obj, S32 argc, const char** argv);

namespace Con {

// ---- start-up and state
void init();
void shutdown();
bool isActive();
// Abandons the script run in progress, as the depth limit does (a quit
// request by signal). Safe to call from a signal handler; does nothing while
// no script runs.
void interruptScripts();

// Script file and mod path of the code block being run ($Con::File,
// $Con::Root); the evaluator sets them.
extern StringTableEntry gCurrentFile;
extern StringTableEntry gCurrentRoot;

// ---- output
void printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warnf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void errorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warnfTyped(ConsoleLogEntry::Type type, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void errorfTyped(ConsoleLogEntry::Type type, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void printfv(ConsoleLogEntry::Level level, ConsoleLogEntry::Type type, const char* fmt, va_list ap);

void addConsumer(ConsumerCallback cb);
void removeConsumer(ConsumerCallback cb);

// Removes colour and control bytes in place (keeps \b \t \n \r).
void stripColorCodes(char* line);

// Locks the in-memory log and hands it out; unlockLog releases it.
void getLockLog(ConsoleLogEntry*& entries, U32& count);
void unlockLog();
// Empties the in-memory log unless it is locked.
void clearLog();

// Log file: low two bits 0 off, 1 append and close per line, 2 kept open
// (emptied on open); +4 replays the in-memory log after the header; +8 with
// +4 picks a numbered file name not yet taken.
void setLogMode(S32 mode);
S32 getLogMode();
void writeLogLine(const char* text);
void pickLogFileName(bool numbered);
const char* getLogFileName();
void setLogFileName(const char* name);  // "console.log" by default

// Local time for the log header; tests inject a fixed clock.
struct LogClock {
  S32 month, day, year, hour, minute, second;
};
typedef void (*LogClockFn)(LogClock& out);
void setLogClock(LogClockFn fn);  // null restores the real local time

// ---- evaluation and calls (results are never null)
const char* evaluate(const char* string, bool echo = false, const char* fileName = nullptr);
const char* evaluatef(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
const char* executeGlobal(S32 argc, const char** argv);
const char* executefGlobal(S32 argc, ...);
const char* execute(SimObject* object, S32 argc, const char** argv, bool thisCallOnly = false);
// argc counts the method name and its arguments (at most 127).
const char* executef(SimObject* object, S32 argc, ...);
bool isFunction(const char* name);
// The text of $Con::Prompt, echoed before evaluated and typed lines.
const char* getPrompt();
// The text of $Con::WindowTitle, the console window's title.
const char* getWindowTitle();

// Completes the word before the cursor in place; returns the new cursor.
U32 tabComplete(char* inputBuffer, U32 cursorPos, U32 maxResultLength, bool forwardTab);

// Chooses among tab-completion candidates: only those starting with the first
// baseLen characters of the current text count (without case); forward takes
// the smallest one after the current text, backward the greatest one before
// it (or the greatest of all when the current text is just the base).
class TabCompletionPicker {
 public:
  TabCompletionPicker(const char* currentText, S32 baseLen, bool forward)
      : mCurrent(currentText), mBaseLen(baseLen), mForward(forward) {}
  void offer(const char* candidate);
  const char* best() const { return mBest; }

 private:
  const char* mCurrent;
  S32 mBaseLen;
  bool mForward;
  const char* mBest = nullptr;
};

// Posts a typed console line as a console event; the application sets it.
// Without one set, the console window posts to the application's queue.
typedef void (*PostConsoleLineFn)(const char* line);
void setPostConsoleLine(PostConsoleLineFn fn);
// False when no receiver is set.
bool postConsoleLine(const char* line);

// ---- variables (the global dictionary does the work)
void setVariable(const char* name, const char* value);
const char* getVariable(const char* name);
void setLocalVariable(const char* name, const char* value);
const char* getLocalVariable(const char* name);
void setBoolVariable(const char* name, bool v);
bool getBoolVariable(const char* name, bool def = false);
void setIntVariable(const char* name, S32 v);
S32 getIntVariable(const char* name, S32 def = 0);
void setFloatVariable(const char* name, F32 v);
F32 getFloatVariable(const char* name, F32 def = 0.f);
bool addVariable(const char* name, S32 type, void* pointer);
bool removeVariable(const char* name);
const char* prependDollar(const char* name);
const char* prependPercent(const char* name);

// ---- function registry
// A null namespace name means the global namespace. Counts include the
// function name (and for methods the object); 0 means no limit.
void addCommand(const char* nsName, const char* name, StringCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* nsName, const char* name, IntCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* nsName, const char* name, FloatCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* nsName, const char* name, VoidCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* nsName, const char* name, BoolCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* name, StringCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* name, IntCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* name, FloatCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* name, VoidCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void addCommand(const char* name, BoolCallback cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly = false);
void markCommandGroup(const char* nsName, const char* group, const char* usage = nullptr);
void beginCommandGroup(const char* nsName, const char* group, const char* usage);
void endCommandGroup(const char* nsName, const char* group);
void addOverload(const char* nsName, const char* name, const char* altUsage);

Namespace* lookupNamespace(const char* ns);
bool linkNamespaces(const char* parentName, const char* childName);
bool unlinkNamespaces(const char* parentName, const char* childName);
bool classLinkNamespaces(Namespace* parent, Namespace* child);

// The first folder of a path below the main folder (interned), or null.
StringTableEntry getModNameFromPath(const char* path);
// Tools-only functions and paths are never available.
bool isCurrentScriptToolScript();

}  // namespace Con

// Script escape sequences: collapseEscape turns them into bytes in place
// (false on a malformed one); expandEscape writes them back (dest needs four
// bytes per source byte plus one).
bool collapseEscape(char* buf);
void expandEscape(char* dest, const char* src);

// ---------------------------------------------------------------------------
// Static registration records. Each lives in static storage and links itself
// into a list during static initialisation; the list head is constant
// initialised, so the order of translation units never matters.
class ConsoleConstructor {
 public:
  StringCallback sc = nullptr;
  IntCallback ic = nullptr;
  FloatCallback fc = nullptr;
  VoidCallback vc = nullptr;
  BoolCallback bc = nullptr;
  bool group = false;
  bool overload = false;
  bool ns = false;  // sets a namespace's usage text
  S32 mina = 0;     // counting the function name (and the object for methods)
  S32 maxa = 0;     // 0 means no limit
  const char* usage = nullptr;
  const char* funcName = nullptr;
  const char* className = nullptr;
  bool toolOnly = false;
  ConsoleConstructor* next = nullptr;

  static inline constinit ConsoleConstructor* first = nullptr;

  ConsoleConstructor(const char* className, const char* funcName, StringCallback sfunc, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  ConsoleConstructor(const char* className, const char* funcName, IntCallback ifunc, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  ConsoleConstructor(const char* className, const char* funcName, FloatCallback ffunc, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  ConsoleConstructor(const char* className, const char* funcName, VoidCallback vfunc, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  ConsoleConstructor(const char* className, const char* funcName, BoolCallback bfunc, const char* usage, S32 minArgs, S32 maxArgs, bool toolOnly = false);
  // Group record.
  ConsoleConstructor(const char* className, const char* groupName, const char* usage);
  // Namespace-usage record.
  ConsoleConstructor(const char* className, const char* usage);

  // Adds every record to the registry (once, from Con::init).
  static void setup();

 private:
  void link();
};

// Helpers of the registration macros.
namespace ConsoleReg {
// Script-visible argument counts to the registry's: the name (and object)
// are added; ConsoleAnyArgs as the maximum means no limit.
constexpr S32 recordMin(S32 scriptMin, S32 extra) { return scriptMin + extra; }
constexpr S32 recordMax(S32 scriptMax, S32 extra) { return scriptMax < 0 ? 0 : scriptMax + extra; }

// The registry knows five result kinds; other return types convert to the
// nearest (integers to int, floating point to float, text to string).
template <typename R>
using CallbackFor = std::conditional_t<
    std::is_void_v<R>, VoidCallback,
    std::conditional_t<std::is_same_v<R, bool>, BoolCallback,
                       std::conditional_t<std::is_integral_v<R> || std::is_enum_v<R>, IntCallback,
                                          std::conditional_t<std::is_floating_point_v<R>, FloatCallback, StringCallback>>>>;

template <auto Fn, typename R>
auto thunk(SimObject* obj, S32 argc, const char** argv) {
  if constexpr (std::is_void_v<R>)
    Fn(obj, argc, argv);
  else if constexpr (std::is_same_v<R, bool>)
    return bool(Fn(obj, argc, argv));
  else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>)
    return S32(Fn(obj, argc, argv));
  else if constexpr (std::is_floating_point_v<R>)
    return F32(Fn(obj, argc, argv));
  else
    return static_cast<const char*>(Fn(obj, argc, argv));
}

template <auto Fn, typename R>
constexpr CallbackFor<R> callback() {
  return &thunk<Fn, R>;
}

// Result given when a method is called on an object of the wrong class.
template <typename R>
R neutral() {
  if constexpr (std::is_void_v<R>)
    return;
  else if constexpr (std::is_pointer_v<R>)
    return "";
  else
    return R{};
}

void wrongObjectClass(const char* className, const char* method);
}  // namespace ConsoleReg

// Tagged string literals of scripts become ids of a table owned by a layer
// above the console (the network string table), which installs itself here.
class TaggedStringTable {
 public:
  // The text's id, adding a reference.
  virtual U32 addTaggedString(const char* text) = 0;

 protected:
  ~TaggedStringTable() = default;
};
namespace Con {
// Null uninstalls; with none installed a tagged literal reads as id 0.
void setTaggedStringTable(TaggedStringTable* table);
TaggedStringTable* getTaggedStringTable();
}  // namespace Con

// Maximum argument count meaning "any number".
constexpr S32 ConsoleAnyArgs = -1;

// ConsoleFunction(name, returnType, minArgs, maxArgs, doc) { body }
// Registers the global script function `name`. `doc` is a short note for the
// reader of the code only: registration records carry no usage text, so the
// "usage:" warning and the documentation dumps show none. minArgs/maxArgs
// count the script arguments only (echo("a", "b") has two); maxArgs
// ConsoleAnyArgs means no limit. In the body, argc/argv are the full call: argv[0] is the
// function name and the first script argument is argv[1]. The result kind
// follows returnType (const char*, S32, F32, void or bool).
#define ConsoleFunction(name, returnType, minArgs, maxArgs, doc)                                                    \
  static returnType cfn_##name(SimObject*, S32 argc, const char** argv);                                            \
  static ConsoleConstructor gConsoleFnRecord_##name(nullptr, #name, ConsoleReg::callback<&cfn_##name, returnType>(), \
                                                     "", ConsoleReg::recordMin(minArgs, 1),                          \
                                                     ConsoleReg::recordMax(maxArgs, 1));                             \
  static returnType cfn_##name(SimObject*, [[maybe_unused]] S32 argc, [[maybe_unused]] const char** argv)

// ConsoleMethod(className, name, returnType, minArgs, maxArgs, doc) { body }
// Registers the script method className::name (`doc` as for ConsoleFunction).
// minArgs/maxArgs count the script arguments only (%obj.name("a") has one). In the body `object` is the
// className* the method runs on; argv[0] is the method name, argv[1] the
// object's id and the first script argument is argv[2]. A call on an object
// of another class prints an error and gives the neutral result.
#define ConsoleMethod(className, name, returnType, minArgs, maxArgs, doc)                                             \
  static returnType cm_##className##_##name(className* object, S32 argc, const char** argv);                          \
  static returnType cmThunk_##className##_##name(SimObject* obj, S32 argc, const char** argv) {                       \
    className* object = dynamic_cast<className*>(obj);                                                                \
    if (!object) {                                                                                                    \
      ConsoleReg::wrongObjectClass(#className, #name);                                                                \
      return ConsoleReg::neutral<returnType>();                                                                       \
    }                                                                                                                 \
    return cm_##className##_##name(object, argc, argv);                                                               \
  }                                                                                                                   \
  static ConsoleConstructor gConsoleMethodRecord_##className##_##name(                                                \
      #className, #name, ConsoleReg::callback<&cmThunk_##className##_##name, returnType>(), "",                       \
      ConsoleReg::recordMin(minArgs, 2), ConsoleReg::recordMax(maxArgs, 2));                                          \
  static returnType cm_##className##_##name([[maybe_unused]] className* object, [[maybe_unused]] S32 argc,            \
                                            [[maybe_unused]] const char** argv)
