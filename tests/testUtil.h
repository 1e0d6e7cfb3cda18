#pragma once
// Small helpers shared by the tests.
#include <string>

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
