#include "console/consoleLogger.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(ConsoleLogger);

namespace {
std::vector<ConsoleLogger*>& attachedLoggers() {
  static std::vector<ConsoleLogger*> list;
  return list;
}
bool gConsumerRegistered = false;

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
  Con::addConsumer(logCallback);
  gConsumerRegistered = true;
}

ConsoleLogger::ConsoleLogger() = default;

ConsoleLogger::ConsoleLogger(const char* fileName, bool append) : mAppend(append) {
  mFileName = fileName ? StringTable->insert(fileName) : nullptr;
  initLogger();
}

ConsoleLogger::~ConsoleLogger() { detach(); }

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
  // An unopened file makes later writes do nothing.
  if (mAppend) {
    if (mStream.open(mFileName, File::WriteAppend)) mStream.setPosition(mStream.getStreamSize());
  } else {
    mStream.open(mFileName, File::Write);
  }
  attachedLoggers().push_back(this);
  mAttached = true;
  return true;
}

bool ConsoleLogger::detach() {
  if (!mAttached) return false;
  mStream.close();
  auto& list = attachedLoggers();
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
  mAttached = false;
  return true;
}

void ConsoleLogger::logCallback(S32 level, const char* line) {
  for (ConsoleLogger* logger : attachedLoggers())
    if (logger->mLevel <= level) logger->mStream.writeLine(line);
}

ConsoleMethod(ConsoleLogger, attach, bool, 0, 0, "() Starts copying console lines to the file.") {
  return object->attach();
}
ConsoleMethod(ConsoleLogger, detach, bool, 0, 0, "() Stops copying console lines.") { return object->detach(); }
