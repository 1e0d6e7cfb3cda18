/*
 * Gives tests their temporary folders, file access, shell commands, main folder switch and
 * loopback ports. Nothing here reports a failure through the test framework: callers get an empty
 * string, -1 or 0 and must check it. freeLoopbackPort draws random candidates and passes each
 * through bindsNow and then reserve, so a port is claimed on disk only after it could be bound.
 */
#include "testUtil.h"

#include "platform/platformFile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace corvex::test {

std::string makeTempDir(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/corvex-" + tag + "-XXXXXX";
  // mkdtemp overwrites the six X in place, so tmpl then holds the real path.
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
  // Reads to the end even when no output is wanted, so the command can't block on a full pipe.
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    if (output) output->append(buf, n);
  int st = pclose(p);
  // A shell ended by a signal gives -1, the same as a failed popen.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

MainDirScope::MainDirScope(const std::string& dir) {
  const char* old = Platform::getMainDirectory();
  mOld = old ? old : "";
  Platform::setMainDirectory(dir.c_str());
}

MainDirScope::~MainDirScope() { Platform::setMainDirectory(mOld.c_str()); }

namespace {
bool bindsNow(int type, unsigned short port) {
  int fd = socket(AF_INET, type, 0);
  if (fd < 0) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  close(fd);
  return ok;
}

// The same folder and quarter hour as tests/net/netdriver.py.
bool reserve(unsigned short port) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvex-test-ports";
  mkdir(dir.c_str(), 0777);
  std::string path = dir + "/" + std::to_string(port);
  int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
  // O_EXCL lets just one of several programs create the file, and that one owns the port.
  if (fd >= 0) {
    close(fd);
    return true;
  }
  struct stat st {};
  // A claim younger than 900 seconds stands; an older one is taken over by setting its time to
  // now.
  if (stat(path.c_str(), &st) != 0 || time(nullptr) - st.st_mtime < 900) return false;
  return utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0;
}
}  // namespace

unsigned short freeLoopbackPort(int type) {
  int low = 32768, high = 60999;
  if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d %d", &low, &high) != 2) low = 32768, high = 60999;
    std::fclose(f);
  }
  // With the default low of 32768 the range is 10000 to 32767. When low is 14096 or less, ports
  // above high are used instead.
  const int first = low - 10000 > 4096 ? 10000 : high + 1;
  const int last = low - 10000 > 4096 ? low - 1 : 65535;
  std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> in(first, last);
  for (int i = 0; i < 500; ++i) {
    auto port = static_cast<unsigned short>(in(pick));
    if (bindsNow(type, port) && reserve(port)) return port;
  }
  return 0;
}

}  // namespace corvex::test
