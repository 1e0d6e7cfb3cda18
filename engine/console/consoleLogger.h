#pragma once
// Copies console lines at or above a level into a file of its own; any
// number of loggers can be attached at once. A log grows line by line, so it
// is written in place: a file that cannot be opened fails the attach, and the
// first write that fails says so with the reason.
#include "console/simObject.h"
#include "core/fileStream.h"

class ConsoleLogger : public SimObject {
  typedef SimObject Parent;

 public:
  enum Level { Normal = 0, Warning = 1, Error = 2 };

  ConsoleLogger();
  ConsoleLogger(const char* fileName, bool append);
  ~ConsoleLogger() override;
  DECLARE_CONOBJECT(ConsoleLogger);
  static void initPersistFields();

  // (file name [, append])
  bool processArguments(S32 argc, const char** argv) override;

  bool attach();
  bool detach();
  bool isAttached() const { return mAttached; }
  void setLevel(S32 level) { mLevel = level; }

 private:
  static void logCallback(S32 level, const char* line);
  static void initLogger();
  // Says once per attach that the log lost lines.
  void reportWriteFailure(int error);

  bool mAttached = false;
  bool mWriteFailed = false;
  FileStream mStream;
  bool mAppend = false;
  StringTableEntry mFileName = nullptr;
  S32 mLevel = Normal;
};
