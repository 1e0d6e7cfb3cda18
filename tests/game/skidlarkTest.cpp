// The skidlark executable: exit codes of a failed start-up, and a clean end
// on SIGINT/SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "testUtil.h"

extern char** environ;

namespace {

using corvex::test::makeTempDir;
using corvex::test::removeTree;
using corvex::test::runCommand;
using corvex::test::writeFile;

const char* const kFailure =
    "\nApplication failed to start! Make sure your resources are in the correct place.";

// Runs skidlark in `dir` and returns its exit code and output.
int runSkidlark(const std::string& dir, const std::string& args, std::string* out) {
  return runCommand("cd '" + dir + "' && '" CORVEX_SKIDLARK "' " + args + " 2>&1", out);
}

// True once `pid` catches `sig` (its handler is installed).
bool catchesSignal(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (sig - 1)) & 1;
    }
  }
  return false;
}

// Starts skidlark in `dir`, sends `sig` once it is listening, and returns its
// exit status (-1 when it did not end within 50 seconds: ample for a start on
// a loaded machine, and twice that still fits the test's time).
int runUntilSignal(const std::string& dir, int sig) {
  std::string cwd = dir;
  pid_t pid;
  char* argv[] = {const_cast<char*>(CORVEX_SKIDLARK), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char here[4096];
  if (!getcwd(here, sizeof here)) return -1;
  if (chdir(cwd.c_str()) != 0) return -1;
  int rc = posix_spawn(&pid, CORVEX_SKIDLARK, &actions, nullptr, argv, environ);
  if (chdir(here) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  while (!catchesSignal(pid, sig) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, sig);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(Skidlark, FailedStartUpExitsWithCodeOne) {
  std::string dir = makeTempDir("skidlark");
  mkdir((dir + "/proj").c_str(), 0700);

  struct Case {
    const char* args;
    const char* line;  // printed before the failure text
  };
  const Case cases[] = {
      {"", " Error : Failed to open \"main.cs\"."},
      {"other.cs", " Error : Failed to open \"main.cs\"."},
      {"-project proj", " Error : Failed to open \"main.cs\"."},
      {"-project missing main.cs", " Error : Cannot use the project folder \"missing\"."},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(runSkidlark(dir, c.args, &out), 1) << c.args;
    EXPECT_NE(out.find(c.line), std::string::npos) << c.args << "\n" << out;
    EXPECT_NE(out.find(kFailure), std::string::npos) << c.args << "\n" << out;
  }
  removeTree(dir);
}

TEST(Skidlark, QuitSignalsEndTheLoopCleanly) {
  std::string dir = makeTempDir("skidlark");
  writeFile(dir + "/main.cs", "// nothing to run yet\n");
  EXPECT_EQ(runUntilSignal(dir, SIGINT), 0);
  EXPECT_EQ(runUntilSignal(dir, SIGTERM), 0);
  removeTree(dir);
}
