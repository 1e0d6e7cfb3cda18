#include "testUtil.h"

#include "platform/platformFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace corvex::test {

std::string makeTempDir(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/corvex-" + tag + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) return "";
  return tmpl;
}

void removeTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int runCommand(const std::string& cmd, std::string* output) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    if (output) output->append(buf, n);
  int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

MainDirScope::MainDirScope(const std::string& dir) {
  const char* old = Platform::getMainDirectory();
  mOld = old ? old : "";
  Platform::setMainDirectory(dir.c_str());
}

MainDirScope::~MainDirScope() { Platform::setMainDirectory(mOld.c_str()); }

}  // namespace corvex::test
