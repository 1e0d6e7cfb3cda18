#pragma once
// Small helpers shared by the tests.
#include <cstdlib>
#include <string>
#include <vector>

// A transcript or a call log, a line an entry.
using Lines = std::vector<std::string>;

// A test that needs an outside tool (sox, oggdec, tmux, a keyboard layout)
// skips without it, and fails instead when CORVEX_REQUIRE_TOOLS is set, as CI
// sets it: a missing install step must not pass as a skip. Returns from the
// test (or SetUp) like GTEST_SKIP.
#define CORVEX_NEEDS_TOOL(have, what)                                                     \
  do {                                                                                    \
    if (!(have)) {                                                                        \
      if (std::getenv("CORVEX_REQUIRE_TOOLS")) FAIL() << (what) << " (tools are required)"; \
      GTEST_SKIP() << (what);                                                             \
    }                                                                                     \
  } while (0)

namespace corvex::test {
// A new empty folder under $TMPDIR (or /tmp); the name includes `tag`.
std::string makeTempDir(const char* tag);
// Deletes a folder tree (ignores errors).
void removeTree(const std::string& path);
// Whole file as bytes; empty when missing.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Runs a command through /bin/sh and returns its exit status (test use only).
int runCommand(const std::string& cmd, std::string* output = nullptr);
// A port on 127.0.0.1 free now for the socket type, outside the ephemeral
// range (where the connect floods of tests running beside this one draw
// their local ports) and reserved against the other tests' programs, as the
// Python drivers pick theirs.
unsigned short freeLoopbackPort(int type);
// Makes a folder the main (game) folder while it lives, so that the write
// rule lets a test write there.
class MainDirScope {
 public:
  explicit MainDirScope(const std::string& dir);
  ~MainDirScope();
  MainDirScope(const MainDirScope&) = delete;
  MainDirScope& operator=(const MainDirScope&) = delete;

 private:
  std::string mOld;
};
}  // namespace corvex::test
