#pragma once
// Starting programs and documents, watched on a worker thread whose end is
// reported to script (onExecuteDone) on the main thread by the Linux layer.
#include <string>
#include <vector>

#include "platform/threads/thread.h"
#include "platform/types.h"

namespace Platform {
// Splits a parameter text into words: white space separates words except
// inside double quotes; a word's leading and trailing double quote are
// dropped, inner ones stay; words empty after the leading quote is dropped
// are skipped.
std::vector<std::string> splitParameters(const char* text);
// Hands an address (a web page, a file: URL) to the desktop's opener; false
// when it could not be started.
bool openWithDesktop(const char* address);
}  // namespace Platform

class ExecuteThread : public Thread {
 public:
  // Starts the file (an executable directly, anything else through the
  // desktop opener) and, when a process came back, starts watching it.
  ExecuteThread(const char* file, const char* parameters, const char* folder);
  ~ExecuteThread() override;
  void run(void* arg = nullptr) override;
  // A process was started and is being watched; the cleanup event will
  // delete this thread.
  bool isWatching() const { return mPid > 0; }

 private:
  S32 mPid = -1;
};
