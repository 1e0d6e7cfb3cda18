/*
 * Carries printed text to its listeners and lets C++ code run script. The printf family and the
 * lower layers' log sink meet in printfv, which formats one buffer, hands it to the consumers and
 * stdout, then splits it into lines for the log file and the in-memory log. The log's mode, file,
 * lock and entries are shared variables that the log functions and printfv both use. Registration
 * records link themselves into a list during static initialisation, and init turns them into
 * commands in the namespaces. execute and executeGlobal later find those commands by name, and
 * tabComplete searches the global namespace, the global variables or an object's methods.
 */
#include "console/console.h"
#include "console/consoleLog.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "console/codeBlock.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/dynamicTypes.h"
#include "console/peerLog.h"
#include "console/scan.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "console/stringStack.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/tVector.h"
#include "platform/platformConsole.h"
#include "platform/platformFile.h"
#include "platform/platformInput.h"
#include "platform/logSink.h"

namespace {

// Size of the stack buffer in printfv, so a print holds at most 4095 characters, trace indentation
// included; vsnprintf cuts the rest.
constexpr U32 PrintBufferSize = 4096;

// Copies of the logged texts, freed all at once by cls.
class LogTextStore {
 public:
  // Returned pointers stay valid until clear or until the store is replaced, because a full block
  // is left where it is and a new one is started. A text of 16376 characters needs 16377 bytes
  // with its terminator, more than BlockSize, so it gets a block of exactly that size.
  char* copy(const char* text, size_t len) {
    size_t need = len + 1;
    if (mBlocks.empty() || mUsed + need > mBlockSize) {
      size_t size = need > BlockSize ? need : BlockSize;
      mBlocks.emplace_back(new char[size]);
      mBlockSize = size;
      mUsed = 0;
    }
    char* dst = mBlocks.back().get() + mUsed;
    memcpy(dst, text, len);
    dst[len] = 0;
    mUsed += need;
    return dst;
  }
  // Frees the memory behind each pointer copy has returned, so the entries that hold them must go
  // at the same time.
  void clear() {
    mBlocks.clear();
    mUsed = mBlockSize = 0;
  }

 private:
  static constexpr size_t BlockSize = 16376;
  std::vector<std::unique_ptr<char[]>> mBlocks;
  // mUsed and mBlockSize describe the last block only; the unused tail of an earlier block is not
  // filled later.
  size_t mUsed = 0;
  size_t mBlockSize = 0;
};

// Reads false while a print is in progress as well as before init and after shutdown, because
// printfv clears it for the duration.
bool gActive = false;
bool gInitialised = false;
Vector<ConsumerCallback> gConsumers;
// The in-memory log is gLog from gLogStart on: the newest LogBufferLines
// lines. Dropped lines stay below gLogStart until as many again have gone,
// then the kept ones move to fresh storage, so a line costs the same however
// long the program runs.
Vector<ConsoleLogEntry> gLog;
U32 gLogStart = 0;
LogTextStore gLogText;
// Counts lines added since the last clearLog, including those already dropped from the buffer, so
// it can exceed the number of lines held.
U32 gLogLinesAdded = 0;
// While set, printfv adds nothing to the in-memory log and clearLog does nothing, which keeps
// handed-out entry pointers valid. Lines printed meanwhile still reach the consumers, stdout and
// the log file.
bool gLogLocked = false;
S32 gLogMode = 0;
// True while a dated header is still owed; writeLogLine clears it once the header is written.
bool gNewLogFile = true;
// Stays open between lines in mode 2; in mode 1 writeLogLine opens and closes it around each line.
FILE* gLogFile = nullptr;
char gLogFileName[256] = "console.log";

bool gLogBufferEnabled = true;
S32 gPrintLevel = 10;
bool gWarnUndefinedVariables = false;

void appendLogEntry(const ConsoleLogEntry& entry) {
  gLog.push_back(entry);
  ++gLogLinesAdded;
  if (gLog.size() - gLogStart > Con::LogBufferLines) ++gLogStart;
  if (gLogStart < Con::LogBufferLines) return;
  Vector<ConsoleLogEntry> kept;
  LogTextStore text;
  kept.reserve(gLog.size() - gLogStart);
  for (U32 i = gLogStart; i < gLog.size(); ++i) {
    ConsoleLogEntry e = gLog[i];
    // The text is copied out of the old store, which must therefore live until the loop ends;
    // entries and store are replaced together below.
    e.mString = text.copy(e.mString, strlen(e.mString));
    kept.push_back(e);
  }
  gLog = std::move(kept);
  gLogText = std::move(text);
  gLogStart = 0;
}

Con::LogClockFn gLogClock = nullptr;
Con::PostConsoleLineFn gPostConsoleLine = nullptr;

void realLocalTime(Con::LogClock& out) {
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  // The C library counts months from 0 and years from 1900, so tm_mon 0 becomes 1 and tm_year 124
  // becomes 2024.
  out.month = lt.tm_mon + 1;
  out.day = lt.tm_mday;
  out.year = lt.tm_year + 1900;
  out.hour = lt.tm_hour;
  out.minute = lt.tm_min;
  out.second = lt.tm_sec;
}

void closeLogFile() {
  if (gLogFile) {
    fclose(gLogFile);
    gLogFile = nullptr;
  }
}

// A log that could not be opened is reported once until the mode or the
// name changes; mode 1 asks again at every line.
bool gLogRefusalSaid = false;

// The log goes only where a script's writes may go. The check is made on
// the resolved name, and the open follows no link at its last component, so
// a link put there after the check is refused, not written through.
FILE* openConsoleLog(bool empty) {
  std::string target;
  const bool inside = Platform::resolveWritePath(gLogFileName, target) &&
                      ResManager::checkWritePath(nullptr, target.c_str());
  // Cleared first so that a failure which sets no error code is reported as "unknown reason" and
  // not with a leftover code.
  errno = 0;
  FILE* file = inside ? Platform::openLogFile(target.c_str(), empty) : nullptr;
  if (file) {
    gLogRefusalSaid = false;
    return file;
  }
  // Saved before the message is printed, since printing makes library calls that may change errno.
  const int error = errno;
  if (gLogRefusalSaid) return nullptr;
  // Set before the line is printed: printing it asks for the log again.
  gLogRefusalSaid = true;
  if (!inside)
    Con::errorf("setLogMode - writing to '%s' is not allowed (outside the game and user data folders).",
                gLogFileName);
  else
    Con::errorf("setLogMode - cannot open the log file '%s' (%s).", gLogFileName,
                error ? strerror(error) : "unknown reason");
  return nullptr;
}

// Ends each line with CR LF, as the header line does too, and does nothing when no file is open.
void writeRaw(const char* text) {
  if (!gLogFile) return;
  fwrite(text, 1, strlen(text), gLogFile);
  fwrite("\r\n", 1, 2, gLogFile);
}

}  // namespace

namespace Con {

// ---------------------------------------------------------------------------
// Start-up

StringTableEntry gCurrentFile = nullptr;
StringTableEntry gCurrentRoot = nullptr;

// The work below the gInitialised test runs once; a further call just sets gActive again.
// Namespace::init comes before setup, because setup puts the registration records into the
// namespaces.
void init() {
  gActive = true;
  if (gInitialised) return;
  gInitialised = true;
  gWarnUndefinedVariables = false;
  gNewLogFile = true;
  Namespace::init();
  ConsoleConstructor::setup();
  CSRegisterParser();
  setVariable("$Con::prompt", "% ");
  // The address of the C++ variable is registered, so the variable has to outlive its entry; these
  // are all of static storage.
  addVariable("Con::logBufferEnabled", TypeBool, &gLogBufferEnabled);
  addVariable("Con::printLevel", TypeS32, &gPrintLevel);
  addVariable("Con::warnUndefinedVariables", TypeBool, &gWarnUndefinedVariables);
  addVariable("Con::File", TypeString, &gCurrentFile);
  addVariable("Con::Root", TypeString, &gCurrentRoot);
  ConsoleBaseType::initialize();
  AbstractClassRep::initialize();
}

void shutdown() {
  // Nothing held back from a peer ends untold.
  PeerLog::finish();
  gActive = false;
  // The file is closed after PeerLog::finish, so that lines printed there can still be written to
  // it.
  closeLogFile();
  Namespace::shutdown();
}

bool isActive() { return gActive; }

// ---------------------------------------------------------------------------
// Output

void addConsumer(ConsumerCallback cb) { gConsumers.push_back(cb); }

// Removes the first match only, so a callback added twice needs two removals.
void removeConsumer(ConsumerCallback cb) {
  for (U32 i = 0; i < gConsumers.size(); ++i) {
    if (gConsumers[i] == cb) {
      gConsumers.erase(i);
      return;
    }
  }
}

// The output position never passes the input position, so the text can shrink in place. Bytes of
// 128 and above are negative as signed char and are dropped, which takes out multi-byte UTF-8
// characters too. Of the codes below 18, 8, 9, 10 and 13 stay: "a\x03b" becomes "ab".
void stripColorCodes(char* line) {
  char* out = line;
  for (const char* in = line; *in; ++in) {
    signed char c = static_cast<signed char>(*in);
    if (c < 0) continue;
    if (c < 18 && c != 8 && c != 9 && c != 10 && c != 13) continue;
    *out++ = *in;
  }
  *out = 0;
}

// The entries point straight into gLog, beginning at the oldest kept line, and hold until
// unlockLog. The lock is a flag and not a count, so one unlockLog ends it however many callers
// have taken it.
void getLockLog(ConsoleLogEntry*& entries, U32& count) {
  gLogLocked = true;
  entries = gLog.address() + gLogStart;
  count = gLog.size() - gLogStart;
}

U32 getLogLinesAdded() { return gLogLinesAdded; }

void unlockLog() { gLogLocked = false; }

void clearLog() {
  if (gLogLocked) return;
  // Entries go before the text store, so none is left pointing at freed text.
  gLog.clear();
  gLogStart = 0;
  gLogText.clear();
  gLogLinesAdded = 0;
}

void setLogClock(LogClockFn fn) { gLogClock = fn; }

const char* getLogFileName() { return gLogFileName; }

// Names longer than 255 characters are cut and null becomes an empty name. A file already open in
// mode 2 stays in use; the new name counts at the next open.
void setLogFileName(const char* name) {
  snprintf(gLogFileName, sizeof gLogFileName, "%s", name ? name : "");
  gLogRefusalSaid = false;
}

S32 getLogMode() { return gLogMode; }

void writeLogLine(const char* text) {
  if (gLogMode == 0) return;
  // Mode 1 appends, so the file is opened without emptying it. If the open fails, nothing is
  // written and a header still owed waits for a later line.
  if ((gLogMode & 3) == 1) gLogFile = openConsoleLog(false);
  if (gLogFile) {
    fseek(gLogFile, 0, SEEK_END);
    if (gNewLogFile) {
      LogClock t;
      (gLogClock ? gLogClock : realLocalTime)(t);
      fprintf(gLogFile, "//-------------------------- %d/%d/%d -- %02d:%02d:%02d -----\r\n", t.month, t.day, t.year,
              t.hour, t.minute, t.second);
      gNewLogFile = false;
      if (gLogMode & 4) {
        // The replay is done once: mode 6 becomes 2 here, and getLogMode reports the reduced value
        // from then on.
        gLogMode -= 4;
        bool wasLocked = gLogLocked;
        gLogLocked = true;
        // The line being written is not in gLog yet, because printfv writes to the file before it
        // appends to memory; otherwise it would appear twice after a replay.
        for (U32 i = gLogStart; i < gLog.size(); ++i) writeRaw(gLog[i].mString);
        gLogLocked = wasLocked;
      }
    }
    writeRaw(text);
    fflush(gLogFile);
  }
  if ((gLogMode & 3) == 1) closeLogFile();
}

// Counts up the number at the end of the name until a usable one is found. With numbered set, that
// is the first name that does not exist; without it, a file that can be opened for writing will do
// as well. For example, "logs/console.log" is followed by "logs/console1.log", then
// "logs/console2.log".
void pickLogFileName(bool numbered) {
  char name[256];
  snprintf(name, sizeof name, "%s", gLogFileName);
  bool changed = false;
  // A folder we may not read or write would otherwise make this spin for ever.
  for (S32 attempt = 0; attempt < 100000; ++attempt) {
    if (numbered) {
      // An existing file means the name is taken. An error other than ENOENT leaves that unknown,
      // so the next number is tried.
      FILE* f = fopen(name, "rb");
      if (f)
        fclose(f);
      else if (errno == ENOENT)
        break;
    } else {
      // "r+b" neither creates nor empties a file, so the probe leaves an existing log as it was.
      FILE* f = fopen(name, "r+b");
      if (f) {
        fclose(f);
        break;
      }
      if (errno == ENOENT) break;  // a new file will do
    }

    const char* slash = nullptr;
    for (const char* p = name; *p; ++p)
      if (*p == '/' || *p == '\\') slash = p;
    const char* base = slash ? slash + 1 : name;
    // The dot is looked for after the last slash, so one in a folder name does not count:
    // "v1.2/log" becomes "v1.2/log1".
    const char* dot = strrchr(base, '.');
    std::string path(name, slash ? size_t(slash - name) : 0);
    std::string stem(base, dot ? size_t(dot - base) : strlen(base));
    std::string ext(dot ? dot + 1 : "");
    size_t digits = stem.size();
    while (digits > 0 && isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
    // The trailing digits are read as a decimal number, and leading zeros are lost: "run007.log"
    // splits into "run" and 7 and is followed by "run8.log". A stem without digits starts from 0,
    // so its first successor ends in 1.
    long n = digits < stem.size() ? strtol(stem.c_str() + digits, nullptr, 10) : 0;
    stem.resize(digits);
    char next[256];
    int len;
    if (slash)
      len = dot ? snprintf(next, sizeof next, "%s/%s%ld.%s", path.c_str(), stem.c_str(), n + 1, ext.c_str())
                : snprintf(next, sizeof next, "%s/%s%ld", path.c_str(), stem.c_str(), n + 1);
    else
      len = dot ? snprintf(next, sizeof next, "%s%ld.%s", stem.c_str(), n + 1, ext.c_str())
                : snprintf(next, sizeof next, "%s%ld", stem.c_str(), n + 1);
    // snprintf returns the length the full name would have had, so a value of 256 or more means it
    // was cut. The search then stops with the last name that fitted.
    if (len < 0 || len >= S32(sizeof next)) break;  // no longer name fits
    memcpy(name, next, size_t(len) + 1);
    changed = true;
  }
  if (!changed) return;
  memcpy(gLogFileName, name, sizeof name);
  gLogRefusalSaid = false;
}

// Only the low two bits decide whether anything changes, so going from 2 to 6 is ignored. From 0,
// mode 6 picks a writable name and opens the file emptied; the first line printed afterwards
// writes the header, replays the in-memory log and leaves mode 2.
void setLogMode(S32 mode) {
  if ((mode & 3) == (gLogMode & 3)) return;
  // Leaving mode 0 asks for a new header; a switch between modes 1 and 2 does not ask for another.
  if (mode != 0 && gLogMode == 0) gNewLogFile = true;
  gLogRefusalSaid = false;
  if ((gLogMode & 3) == 2) {
    closeLogFile();
  } else if ((mode & 3) == 2) {
    if (gNewLogFile && (mode & 4)) pickLogFileName((mode & 8) != 0);
    closeLogFile();
    gLogFile = openConsoleLog(true);
  }
  // Set last, so a refusal printed by openConsoleLog above is still handled under the old mode.
  gLogMode = mode;
}

void printfv(ConsoleLogEntry::Level level, ConsoleLogEntry::Type type, const char* fmt, va_list ap) {
  // Code that may run inside a print (the assertion handler) reads this.
  bool wasActive = gActive;
  // Cleared until the end of the print; the log sink's isActive reports the same value to the
  // lower layers.
  gActive = false;

  char buffer[PrintBufferSize];
  U32 offset = 0;
  // Tracing indents a line by three spaces for each level of the script stack, so at depth 2 the
  // text starts at offset 6. The loop stops at offset 4092 at the latest, which leaves room for
  // three characters and the terminator.
  S32 depth = gEvalState.traceOn ? S32(gEvalState.stack.size()) : 0;
  for (S32 i = 0; i < depth && offset + 3 < PrintBufferSize - 1; ++i, offset += 3) memcpy(buffer + offset, "   ", 3);
  buffer[offset] = 0;
  vsnprintf(buffer + offset, PrintBufferSize - offset, fmt, ap);

  // Consumers may add or remove consumers: removed ones are skipped, new
  // ones hear the next line.
  Vector<ConsumerCallback> consumers(gConsumers);
  // Walks a copy of the list but checks each callback against the live one just before calling it.
  // A consumer gets the whole print in one call, with line breaks and tabs as they were.
  for (U32 i = 0; i < consumers.size(); ++i) {
    bool present = false;
    for (U32 j = 0; j < gConsumers.size() && !present; ++j) present = gConsumers[j] == consumers[i];
    if (present) consumers[i](S32(level), buffer);
  }

  Platform::outputToStdout(buffer);

  if (gLogBufferEnabled || gLogMode != 0) {
    // Done after the consumers and stdout have had the text, so tabs turn into '^' in the two logs
    // only.
    for (char* p = buffer; *p; ++p)
      if (*p == '\t') *p = '^';
    // Each line of the print becomes an entry of its own. "a\nb" gives "a" and "b", and a trailing
    // line break gives a last empty line: "a\n" is logged as "a" and "".
    char* piece = buffer;
    for (;;) {
      char* nl = strchr(piece, '\n');
      if (nl) *nl = 0;
      writeLogLine(piece);
      if (gLogBufferEnabled && !gLogLocked) {
        ConsoleLogEntry entry;
        entry.mLevel = level;
        entry.mType = type;
        entry.mString = gLogText.copy(piece, strlen(piece));
        appendLogEntry(entry);
      }
      if (!nl) break;
      piece = nl + 1;
    }
  }
  // A print made from inside another one saves and restores false, so the flag comes back when the
  // outermost print ends.
  gActive = wasActive;
}

// The lower layers print through the log sink; the console takes their
// lines from the start, before init, as its own prints.
static_assert(U32(Log::Warning) == U32(ConsoleLogEntry::Warning) && U32(Log::Error) == U32(ConsoleLogEntry::Error));
// ConsoleLogSink::write converts levels and types by a plain cast, so these values have to agree
// by number in both enums.
static_assert(U32(Log::Network) == U32(ConsoleLogEntry::Network) && U32(Log::GUI) == U32(ConsoleLogEntry::GUI));

// Installs itself as the log sink for as long as it exists, and takes itself out on destruction so
// that the lower layers keep no pointer to a dead object.
class ConsoleLogSink : public Log::Sink {
 public:
  ConsoleLogSink() { Log::setSink(this); }
  ~ConsoleLogSink() override { Log::setSink(nullptr); }
  void write(Log::Level level, Log::Type type, const char* fmt, va_list ap) override {
    printfv(ConsoleLogEntry::Level(level), ConsoleLogEntry::Type(type), fmt, ap);
  }
  bool isActive() const override { return gActive; }
};

// Defined after the consumer list and the log variables. Objects of one source file are
// constructed in order of definition and destroyed in reverse, so the sink is gone before those
// variables are destroyed.
static ConsoleLogSink gLogSink;

// A variadic function cannot pass its "..." on, so each wrapper turns it into a va_list for
// printfv. fmt has to be the last named parameter, as va_start requires.
#define CON_PRINT_BODY(level, type, fmt) \
  va_list ap;                            \
  va_start(ap, fmt);                     \
  printfv(level, type, fmt, ap);         \
  va_end(ap)

void printf(const char* fmt, ...) { CON_PRINT_BODY(ConsoleLogEntry::Normal, ConsoleLogEntry::General, fmt); }
void warnf(const char* fmt, ...) { CON_PRINT_BODY(ConsoleLogEntry::Warning, ConsoleLogEntry::General, fmt); }
void errorf(const char* fmt, ...) { CON_PRINT_BODY(ConsoleLogEntry::Error, ConsoleLogEntry::General, fmt); }
void warnfTyped(ConsoleLogEntry::Type type, const char* fmt, ...) {
  CON_PRINT_BODY(ConsoleLogEntry::Warning, type, fmt);
}
void errorfTyped(ConsoleLogEntry::Type type, const char* fmt, ...) {
  CON_PRINT_BODY(ConsoleLogEntry::Error, type, fmt);
}
#undef CON_PRINT_BODY

// ---------------------------------------------------------------------------
// Evaluation and calls

const char* evaluate(const char* string, bool echo, const char* fileName) {
  // Null text gives an empty string, and so does a null result from compileExec, so callers need
  // no null check.
  if (!string) return "";
  if (echo) Con::printf("%s%s", Con::getPrompt(), string);
  // The name is interned, so the block is given a pointer that does not depend on the caller's
  // buffer.
  StringTableEntry file = fileName ? StringTable->insert(fileName) : nullptr;
  CodeBlock* block = new CodeBlock;
  const char* ret = block->compileExec(file, string, false, file ? -1 : 0);
  return ret ? ret : "";
}

// Script text beyond 4095 characters is cut before it is compiled; longer text should go to
// evaluate directly.
const char* evaluatef(const char* fmt, ...) {
  char buffer[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buffer, sizeof buffer, fmt, ap);
  va_end(ap);
  return evaluate(buffer, false, nullptr);
}

// Arguments built with getArgBuffer are dropped with the offset.
static void discardArgFrame() { STR.clearFunctionOffset(); }

const char* executeGlobal(S32 argc, const char** argv) {
  if (argc < 1 || !argv || !argv[0]) return "";
  Namespace* global = Namespace::global();
  // The name is interned first, because addCommand registers names as interned strings too.
  Namespace::Entry* ent = global ? global->lookup(StringTable->insert(argv[0])) : nullptr;
  if (!ent) {
    warnfTyped(ConsoleLogEntry::Script, "%s: Unknown command.", argv[0]);
    // No function runs to take over the arguments, so their frame is dropped here.
    discardArgFrame();
    return "";
  }
  return ent->execute(argc, argv, nullptr);
}

// argc counts the function name, and each further argument must be a const char*. Anything past
// 128 entries is ignored.
const char* executefGlobal(S32 argc, ...) {
  const char* argv[128];
  if (argc < 1) return "";
  if (argc > 128) argc = 128;
  va_list ap;
  va_start(ap, argc);
  for (S32 i = 0; i < argc; ++i) argv[i] = va_arg(ap, const char*);
  va_end(ap);
  return executeGlobal(argc, argv);
}

// Every callback C++ raises on an object comes here: the object is held for
// the whole call, so the caller may read it afterwards and look at
// isRemoved() before going on (a deleted group unregisters its members).
const char* execute(SimObject* object, S32 argc, const char** argv, bool thisCallOnly) {
  // At least two entries are needed, because argv[1] is the slot that receives the object's id. A
  // caller passes a placeholder there, as executef does.
  if (argc < 2 || !object) return "";
  // A deletion that has finished leaves nothing to call.
  if (object->isFreePending()) {
    discardArgFrame();
    return "";
  }
  SimObject::Hold hold(object);
  // A component container hands the call to its children first.
  if (!thisCallOnly) {
    // The hold above keeps the object readable, but does not tell whether it was deleted; this
    // pointer does, since it turns null on deletion.
    SimObjectPtr<SimObject> alive(object);
    object->forwardMethodToChildren(argc, argv);
    // A child's method may have deleted the container.
    if (!alive) {
      discardArgFrame();
      return "";
    }
  }
  S32 id = S32(object->getId());

  Namespace* ns = object->getNamespace();
  if (!ns) {
    warnfTyped(ConsoleLogEntry::Script, "Con::execute - %d has no namespace: %s", id, argv[0]);
    return "";
  }
  Namespace::Entry* ent = ns->lookup(StringTable->insert(argv[0]));
  if (!ent) {
    discardArgFrame();
    return "";
  }
  // Each call keeps its own id text: a nested call must not overwrite it.
  char idBuffer[16];
  snprintf(idBuffer, sizeof idBuffer, "%d", id);
  // The caller's array is changed for the call and put back afterwards, so the same argv can be
  // used again.
  const char* oldArg1 = argv[1];
  argv[1] = idBuffer;
  // Saved and restored around the call so that calls can nest: when a method on object 10 calls
  // one on object 20, the state names 10 again once the inner call returns.
  SimObject* oldThis = gEvalState.thisObject;
  const U32 oldThisId = gEvalState.thisId;
  const U64 oldThisSerial = gEvalState.thisSerial;
  gEvalState.thisObject = object;
  gEvalState.thisId = object->getId();
  gEvalState.thisSerial = object->getObjectSerial();
  const char* ret = ent->execute(argc, argv, nullptr);
  gEvalState.thisObject = oldThis;
  gEvalState.thisId = oldThisId;
  gEvalState.thisSerial = oldThisSerial;
  argv[1] = oldArg1;
  // The result may live in a shared buffer; callers copy what they keep.
  return ret ? ret : "";
}

const char* executef(SimObject* object, S32 argc, ...) {
  // Room for the name, the id slot and the arguments. With argc capped at 127 there are up to 126
  // arguments, so 128 entries are used at most.
  const char* argv[129];
  if (argc < 1) return "";
  if (argc > 127) argc = 127;
  va_list ap;
  va_start(ap, argc);
  argv[0] = va_arg(ap, const char*);
  // Placeholder for the id that execute fills in. executef(obj, 3, "onHit", "5", "6") becomes the
  // four entries "onHit", "", "5", "6".
  argv[1] = "";
  for (S32 i = 1; i < argc; ++i) argv[i + 1] = va_arg(ap, const char*);
  va_end(ap);
  return execute(object, argc + 1, argv, false);
}

bool isFunction(const char* name) {
  if (!name || !StringTable) return false;
  // Looks the name up without adding it. Registered names are interned, so a name missing from the
  // table cannot be a function.
  StringTableEntry ste = StringTable->lookup(name);
  Namespace* global = Namespace::global();
  return ste && global && global->lookup(ste) != nullptr;
}

// ---------------------------------------------------------------------------
// Tab completion

void TabCompletionPicker::offer(const char* candidate) {
  // Candidates may come in any order, as the best so far is kept. The pointer is stored and not
  // the text, so a candidate must outlive the use of best(). With base "get" and candidates getId,
  // getName and getPosition, forward from getId gives getName, and backward from getName gives
  // getId.
  if (!candidate || strncasecmp(candidate, mCurrent, size_t(mBaseLen)) != 0) return;
  if (mForward) {
    if (strcasecmp(candidate, mCurrent) > 0 && (!mBest || strcasecmp(candidate, mBest) < 0)) mBest = candidate;
  } else if (strlen(mCurrent) == size_t(mBaseLen)) {
    // Going backward from the bare base starts at the far end: "get" gives getPosition in the
    // example above. Nothing that starts with the base sorts before it, so the ordinary backward
    // test would find no match.
    if (strcasecmp(candidate, mCurrent) > 0 && (!mBest || strcasecmp(candidate, mBest) > 0)) mBest = candidate;
  } else {
    if (strcasecmp(candidate, mCurrent) < 0 && (!mBest || strcasecmp(candidate, mBest) > 0)) mBest = candidate;
  }
}

U32 tabComplete(char* inputBuffer, U32 cursorPos, U32 maxResultLength, bool forwardTab) {
  // The line as the last press left it. An equal line on the next press means the user is still
  // stepping through completions of the same word.
  static char lastInput[4096];
  static S32 baseStart = 0;
  static S32 baseLen = 0;
  // The object is found again by name on every press, so one deleted
  // between presses is never touched.
  static char tabObjectName[4096];
  static bool noCompletion = false;  // the remembered input has no completable word

  // The buffer must have room for maxResultLength characters and a terminator, since a completion
  // may fill it that far.
  if (!inputBuffer || !inputBuffer[0]) return cursorPos;
  if (maxResultLength > 4096) maxResultLength = 4096;
  U32 inputLen = U32(strlen(inputBuffer));
  if (cursorPos > inputLen) cursorPos = inputLen;

  // A changed line starts a new completion. For "echo get" with the cursor at 8, baseStart is 5
  // and baseLen 3. If the first press gives "echo getId", the next finds the line unchanged and
  // keeps the base "get", so it moves on to another match instead of completing "getId".
  if (strcmp(lastInput, inputBuffer) != 0) {
    snprintf(lastInput, sizeof lastInput, "%s", inputBuffer);
    S32 p = S32(cursorPos);
    while (p > 0 && inputBuffer[p - 1] != ' ' && inputBuffer[p - 1] != '(' && inputBuffer[p - 1] != '.') --p;
    baseStart = p;
    baseLen = S32(cursorPos) - p;
    tabObjectName[0] = 0;
    noCompletion = false;
    if (p > 0 && inputBuffer[p - 1] == '.') {
      // The word follows a dot, so the text before the dot names an object: "player.get" gives
      // "player", with the base starting at 7. The scan back stops at a space or '(' but not at
      // another dot, so "a.b.get" looks for "a.b".
      S32 objEnd = p - 1;
      S32 objStart = objEnd;
      while (objStart > 0 && inputBuffer[objStart - 1] != ' ' && inputBuffer[objStart - 1] != '(') --objStart;
      if (baseStart < 2 || objEnd == objStart) {
        // Nothing stands before the dot, as in ".get". The flag makes later presses on the same
        // line return at once.
        noCompletion = true;
        return cursorPos;
      }
      char objName[4096];
      S32 n = objEnd - objStart;
      if (n > 4095) n = 4095;
      memcpy(objName, inputBuffer + objStart, size_t(n));
      objName[n] = 0;
      memcpy(tabObjectName, objName, size_t(n) + 1);
    }
  }
  if (noCompletion) return cursorPos;
  SimObject* tabObject = nullptr;
  if (tabObjectName[0]) {
    tabObject = Sim::findObject(tabObjectName);
    if (!tabObject) return cursorPos;
  }

  // Cuts the line at the cursor, so the word to complete is the end of the string; text after the
  // cursor is not kept.
  inputBuffer[cursorPos] = 0;
  const char* current = inputBuffer + baseStart;
  const char* completion = nullptr;
  if (tabObject) {
    completion = tabObject->completeMethodName(current, baseLen, forwardTab);
  } else if (current[0] == '$') {
    completion = gEvalState.globalVars.tabComplete(current, baseLen, forwardTab);
  } else if (Namespace::global()) {
    completion = Namespace::global()->tabComplete(current, baseLen, forwardTab);
  }

  if (completion) {
    U32 len = U32(strlen(completion));
    // Shortens the completion to the space left: with a limit of 10 and baseStart 5, at most 5
    // characters are copied.
    if (U32(baseStart) + len > maxResultLength) len = maxResultLength > U32(baseStart) ? maxResultLength - baseStart : 0;
    memmove(inputBuffer + baseStart, completion, len);
    inputBuffer[baseStart + len] = 0;
    cursorPos = baseStart + len;
  }
  // Remembers the line with its completion, which is what lets the next press recognise it.
  snprintf(lastInput, sizeof lastInput, "%s", inputBuffer);
  return cursorPos;
}

void setPostConsoleLine(PostConsoleLineFn fn) { gPostConsoleLine = fn; }
bool postConsoleLine(const char* line) {
  if (!gPostConsoleLine) return false;
  gPostConsoleLine(line);
  return true;
}

// With the main folder "/game", both "/game/common/ui.cs" and the relative "common/ui.cs" give
// "common". A bare "ui.cs" has no folder and gives null, as does an absolute path outside the main
// folder.
StringTableEntry getModNameFromPath(const char* path) {
  if (!path || !*path) return nullptr;
  // A leading slash or a drive letter such as "c:" marks an absolute path, whose main folder part
  // is removed first.
  if (path[0] == '/' || (path[0] && path[1] == ':')) {
    const char* main = Platform::getMainDirectory();
    size_t len = main ? strlen(main) : 0;
    if (!len || strncasecmp(path, main, len) != 0) return nullptr;
    path += len;
    if (*path != '/' && *path != '\\') return nullptr;  // "/gamefoo" is not below "/game"
    ++path;
  }
  const char* slash = strchr(path, '/');
  if (!slash) return nullptr;
  size_t n = size_t(slash - path);
  if (n == 0 || n > 1023) return nullptr;
  return StringTable->insertn(path, S32(n));
}

// ---------------------------------------------------------------------------
// Registry wrappers

static Namespace* namespaceFor(const char* nsName) {
  // Creates the namespaces on first use, so a command can be added before Con::init has run.
  if (!Namespace::global()) Namespace::init();
  return nsName ? Namespace::find(StringTable->insert(nsName)) : Namespace::global();
}

// Each use defines two overloads for one callback type: one takes a namespace name, the other
// always adds to the global namespace.
#define CON_ADD_COMMAND(CallbackT)                                                                           \
  void addCommand(const char* nsName, const char* name, CallbackT cb, const char* usage, S32 minArgs,       \
                  S32 maxArgs, bool toolsOnly) {                                                            \
    namespaceFor(nsName)->addCommand(StringTable->insert(name), cb, usage, minArgs, maxArgs, toolsOnly);    \
  }                                                                                                         \
  void addCommand(const char* name, CallbackT cb, const char* usage, S32 minArgs, S32 maxArgs, bool toolsOnly) { \
    namespaceFor(nullptr)->addCommand(StringTable->insert(name), cb, usage, minArgs, maxArgs, toolsOnly);   \
  }
CON_ADD_COMMAND(StringCallback)
CON_ADD_COMMAND(IntCallback)
CON_ADD_COMMAND(FloatCallback)
CON_ADD_COMMAND(VoidCallback)
CON_ADD_COMMAND(BoolCallback)
#undef CON_ADD_COMMAND

void markCommandGroup(const char* nsName, const char* group, const char* usage) {
  namespaceFor(nsName)->markGroup(group, usage);
}
void beginCommandGroup(const char* nsName, const char* group, const char* usage) {
  markCommandGroup(nsName, group, usage);
}
// The end of a group is the same mark with a null usage text.
void endCommandGroup(const char* nsName, const char* group) { markCommandGroup(nsName, group, nullptr); }
void addOverload(const char* nsName, const char* name, const char* altUsage) {
  namespaceFor(nsName)->addOverload(name, altUsage);
}

Namespace* lookupNamespace(const char* ns) { return namespaceFor(ns); }

bool linkNamespaces(const char* parentName, const char* childName) {
  Namespace* parent = lookupNamespace(parentName);
  Namespace* child = lookupNamespace(childName);
  return child->classLinkTo(parent);
}

bool unlinkNamespaces(const char* parentName, const char* childName) {
  Namespace* parent = lookupNamespace(parentName);
  Namespace* child = lookupNamespace(childName);
  return child->unlinkClass(parent);
}

bool classLinkNamespaces(Namespace* parent, Namespace* child) {
  if (!parent || !child) return false;
  return child->classLinkTo(parent);
}

bool isCurrentScriptToolScript() { return false; }

// Before init the variable has not been set, so a fixed prompt is returned.
const char* getPrompt() { return gInitialised ? getVariable("$Con::Prompt") : "% "; }
const char* getWindowTitle() { return gInitialised ? getVariable("$Con::WindowTitle") : ""; }

}  // namespace Con

// ---------------------------------------------------------------------------
// Registration records

void ConsoleConstructor::link() {
  // Pushes the record at the front, so setup meets the records in the reverse of the order in
  // which they were constructed.
  next = first;
  first = this;
}

// Defines one constructor for each callback type. Each fills a single callback member, and setup
// tells the kind of record by which member is not null.
#define CONSOLE_CONSTRUCTOR(CallbackT, member)                                                               \
  ConsoleConstructor::ConsoleConstructor(const char* cName, const char* fName, CallbackT f, const char* use, \
                                         S32 minArgs, S32 maxArgs, bool tools)                               \
      : mina(minArgs), maxa(maxArgs), usage(use), funcName(fName), className(cName), toolOnly(tools) {      \
    member = f;                                                                                              \
    link();                                                                                                  \
  }
CONSOLE_CONSTRUCTOR(StringCallback, sc)
CONSOLE_CONSTRUCTOR(IntCallback, ic)
CONSOLE_CONSTRUCTOR(FloatCallback, fc)
CONSOLE_CONSTRUCTOR(VoidCallback, vc)
CONSOLE_CONSTRUCTOR(BoolCallback, bc)
#undef CONSOLE_CONSTRUCTOR

namespace {
// The latest usage text given to a group record. It starts as a constant null, so constructors
// running during static initialisation can rely on it.
const char* gLastGroupUsage = nullptr;
}

// A group record without usage text takes that of the last group constructed with one, so the
// order of construction matters here. The counts of -1 and -2 are not passed on by setup, which
// reads just the names and the usage of such records.
ConsoleConstructor::ConsoleConstructor(const char* cName, const char* groupName, const char* use)
    : group(true), mina(-1), maxa(-2), funcName(groupName), className(cName) {
  if (use)
    gLastGroupUsage = use;
  else
    use = gLastGroupUsage;
  usage = use;
  link();
}

ConsoleConstructor::ConsoleConstructor(const char* cName, const char* use)
    : ns(true), mina(-1), maxa(-2), usage(use), className(cName) {
  link();
}

// Hands each record to the registry by its kind. The callbacks are tested before the flags, so a
// record with a callback is added as a command.
void ConsoleConstructor::setup() {
  for (ConsoleConstructor* walk = first; walk; walk = walk->next) {
    if (walk->sc)
      Con::addCommand(walk->className, walk->funcName, walk->sc, walk->usage, walk->mina, walk->maxa, walk->toolOnly);
    else if (walk->ic)
      Con::addCommand(walk->className, walk->funcName, walk->ic, walk->usage, walk->mina, walk->maxa, walk->toolOnly);
    else if (walk->fc)
      Con::addCommand(walk->className, walk->funcName, walk->fc, walk->usage, walk->mina, walk->maxa, walk->toolOnly);
    else if (walk->vc)
      Con::addCommand(walk->className, walk->funcName, walk->vc, walk->usage, walk->mina, walk->maxa, walk->toolOnly);
    else if (walk->bc)
      Con::addCommand(walk->className, walk->funcName, walk->bc, walk->usage, walk->mina, walk->maxa, walk->toolOnly);
    else if (walk->group)
      Con::markCommandGroup(walk->className, walk->funcName, walk->usage);
    else if (walk->overload)
      Con::addOverload(walk->className, walk->funcName, walk->usage);
    else if (walk->ns)
      Con::lookupNamespace(walk->className)->setUsage(walk->usage);
  }
}

// Called by the ConsoleMethod wrappers when their dynamic_cast gives null; the method body is then
// skipped and the call yields the neutral result.
void ConsoleReg::wrongObjectClass(const char* className, const char* method) {
  Con::errorf("%s::%s - called on an object that is not a %s.", className, method, className);
}

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(cls, void, 0, 0, "()") { Con::clearLog(); }

// A clipboard without text gives an empty string, since script results are not to be null.
ConsoleFunction(getClipboard, const char*, 0, 0, "()") {
  const char* text = Platform::getClipboard();
  return text ? text : "";
}

// One script argument is required, which the registry counts as two entries with the function
// name, so argv[1] exists.
ConsoleFunction(setClipboard, bool, 1, 1, "(text)") {
  return Platform::setClipboard(argv[1]);
}

ConsoleFunction(isCurrentScriptToolScript, bool, 0, 0, "()") { return Con::isCurrentScriptToolScript(); }
