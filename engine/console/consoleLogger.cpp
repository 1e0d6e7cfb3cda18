/*
 * Copies console lines into files, one file for each logger object. A single console consumer,
 * registered once, hands every line to the loggers on a shared list. Attaching opens the file and
 * joins that list; detaching leaves it and closes the file, and the destructor detaches too. After
 * a failed write a logger receives nothing more until it is attached again.
 */
#include "console/consoleLogger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(ConsoleLogger);

namespace {
// The list holds plain pointers and owns none of them; a logger must leave it before it dies,
// which the destructor ensures through detach.
std::vector<ConsoleLogger*>& attachedLoggers() {
  static std::vector<ConsoleLogger*> list;
  return list;
}
bool gConsumerRegistered = false;

// The numbers rank severity: a line passes when its level is not below the logger's, so "warning"
// (1) drops normal lines (0) and keeps warnings and errors.
const EnumTable::Enums kLevels[] = {
    {ConsoleLogger::Normal, "normal"},
    {ConsoleLogger::Warning, "warning"},
    {ConsoleLogger::Error, "error"},
};
const EnumTable gLevelTable(kLevels);
}  // namespace

void ConsoleLogger::initPersistFields() {
  Parent::initPersistFields();
  addGroup("Logging");
  addField("level", TypeEnum, Offset(mLevel, ConsoleLogger), 1, &gLevelTable);
  endGroup("Logging");
}

void ConsoleLogger::initLogger() {
  // Stays registered for the rest of the run.
  if (gConsumerRegistered) return;
  // One registration serves all loggers, because logCallback walks the whole list itself.
  Con::addConsumer(logCallback);
  gConsumerRegistered = true;
}

ConsoleLogger::ConsoleLogger() = default;

ConsoleLogger::ConsoleLogger(const char* fileName, bool append) : mAppend(append) {
  mFileName = fileName ? StringTable->insert(fileName) : nullptr;
  initLogger();
}

ConsoleLogger::~ConsoleLogger() { detach(); }

// The result is true even when attach fails, so an unusable file does not reject the arguments;
// attach has already logged the reason.
bool ConsoleLogger::processArguments(S32 argc, const char** argv) {
  if (argc == 0) return false;
  mFileName = StringTable->insert(argv[0]);
  mAppend = argc == 2 && Platform::atob(argv[1]);
  initLogger();
  attach();
  return true;
}

bool ConsoleLogger::attach() {
  if (!mFileName || !*mFileName) {
    Con::errorf("ConsoleLogger failed to attach: no filename supplied.");
    return false;
  }
  if (mAttached) return false;
  initLogger();
  if (!ResManager::checkWritePath("ConsoleLogger::attach", mFileName)) return false;
  // Cleared so that a failure which sets no code reads "unknown reason" instead of repeating an
  // older error.
  errno = 0;
  bool opened = !Platform::isDirectory(mFileName) && mStream.open(mFileName, mAppend ? File::WriteAppend : File::Write);
  if (!opened) {
    const int error = Platform::isDirectory(mFileName) ? EISDIR : errno;
    Con::errorf("ConsoleLogger::attach - cannot open '%s' (%s).", mFileName, error ? strerror(error) : "unknown reason");
    return false;
  }
  if (mAppend) mStream.setPosition(mStream.getStreamSize());
  mWriteFailed = false;
  attachedLoggers().push_back(this);
  mAttached = true;
  return true;
}

bool ConsoleLogger::detach() {
  if (!mAttached) return false;
  auto& list = attachedLoggers();
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
  // The logger is off the list and marked detached before the close, since reporting a failed
  // close logs a line that comes back through logCallback.
  mAttached = false;
  if (!mStream.closeChecked()) reportWriteFailure(errno);
  return true;
}

void ConsoleLogger::reportWriteFailure(int error) {
  if (mWriteFailed) return;
  // Set before the error is logged: that line reaches logCallback too, which skips loggers with
  // this flag and so does not write to the broken file again.
  mWriteFailed = true;
  Con::errorf("ConsoleLogger - writing to '%s' failed (%s); lines are lost.", mFileName,
              error ? strerror(error) : "unknown reason");
}

void ConsoleLogger::logCallback(S32 level, const char* line) {
  // The failure line is itself logged: the list may change under it.
  std::vector<ConsoleLogger*> loggers = attachedLoggers();
  for (ConsoleLogger* logger : loggers) {
    if (logger->mLevel > level || logger->mWriteFailed) continue;
    const auto& now = attachedLoggers();
    if (std::find(now.begin(), now.end(), logger) == now.end()) continue;
    errno = 0;
    if (!logger->mStream.writeLine(line)) logger->reportWriteFailure(errno);
  }
}

ConsoleMethod(ConsoleLogger, attach, bool, 0, 0, "() Starts copying console lines to the file.") {
  return object->attach();
}
ConsoleMethod(ConsoleLogger, detach, bool, 0, 0, "() Stops copying console lines.") { return object->detach(); }
