// Shell execution: programs are started with posix_spawn and an argument
// vector, never through a shell, so nothing in a parameter can become a
// command. Files that are not executable go to the desktop opener.
#include <fcntl.h>
#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platformExecute.h"
#include "platform/platformFile.h"

extern char** environ;

// Reports a watched process's end to script on the main thread and deletes
// its watching thread.
class ExecuteCleanupEvent : public SimEvent {
 public:
  ExecuteCleanupEvent(ExecuteThread* thread, bool ok) : mThread(thread), mOK(ok) {}
  void process(SimObject* object) override;

 private:
  ExecuteThread* mThread;
  bool mOK;
};

namespace Platform {
std::vector<std::string> splitParameters(const char* text) {
  std::vector<std::string> words;
  if (!text) return words;
  const char* p = text;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (*p) {
    while (*p && isSpace(*p)) p++;
    if (!*p) break;
    std::string word;
    bool inQuotes = false;
    while (*p && (inQuotes || !isSpace(*p))) {
      if (*p == '"') inQuotes = !inQuotes;
      word += *p++;
    }
    if (!word.empty() && word.front() == '"') word.erase(0, 1);
    if (word.empty()) continue;
    if (word.back() == '"') word.pop_back();
    words.push_back(word);
  }
  return words;
}

bool openWithDesktop(const char* address) {
  if (!address) return false;
  char* args[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, args, environ) != 0) return false;
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}
}  // namespace Platform

namespace {
// Starts the file with its parameters in the folder (when given); the
// process id, or -1 when nothing could be started.
pid_t spawnFile(const char* file, const char* parameters, const char* folder) {
  if (!file || !*file) return -1;
  char full[1024];
  if (!Platform::makeFullPath(file, full, sizeof(full))) return -1;
  struct stat st;
  if (stat(full, &st) != 0) return -1;

  std::vector<std::string> words;
  std::string program;
  bool direct = S_ISREG(st.st_mode) && access(full, X_OK) == 0;
  if (direct) {
    program = full;
    words.push_back(full);
    for (std::string& w : Platform::splitParameters(parameters)) words.push_back(std::move(w));
  } else {
    program = "xdg-open";
    words = {"xdg-open", full};
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (folder && *folder) posix_spawn_file_actions_addchdir_np(&actions, folder);
  pid_t pid = -1;
  int rc = direct ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                  : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}
}  // namespace

ExecuteThread::ExecuteThread(const char* file, const char* parameters, const char* folder) : Thread(nullptr, nullptr, false) {
  mPid = spawnFile(file, parameters, folder);
  if (mPid > 0) start();
}

ExecuteThread::~ExecuteThread() {
  stop();
  join();
}

void ExecuteThread::run(void*) {
  if (mPid <= 0) return;
  bool ended = false;
  while (!checkForStop()) {
    // Polled in short slices so a stop request is seen within 200 ms.
    int status;
    pid_t r = waitpid(mPid, &status, WNOHANG);
    if (r == mPid || (r < 0 && errno != EINTR)) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    // Still running: reap it in the background so it leaves no zombie.
    pid_t pid = mPid;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  }
  Sim::postCurrentEvent(Sim::getRootGroup(), new ExecuteCleanupEvent(this, ended));
}

void ExecuteCleanupEvent::process(SimObject*) {
  Con::executefGlobal(2, "onExecuteDone", mOK ? "1" : "0");
  delete mThread;
}

ConsoleFunction(shellExecute, bool, 1, 3, "(file, [parameters], [folder]) Starts a program or opens a document; onExecuteDone(1) is called when it ends.") {
  ExecuteThread* thread = new ExecuteThread(argv[1], argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "");
  // Asked of the process rather than the thread: a program that ends at once
  // may have finished its watch (and queued the cleanup) already.
  if (thread->isWatching()) return true;
  delete thread;
  return false;
}

ConsoleFunction(shellExecuteBlocking, bool, 1, 5, "(file, [parameters], [folder]) Runs a program to its end, then calls onExecuteDone(1).") {
  pid_t pid = spawnFile(argv[1], argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "");
  if (pid <= 0) return false;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  Con::executefGlobal(2, "onExecuteDone", "1");
  return true;
}
