// Clocks, waits, local time, the user data folder and process exit on Linux.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platformLinux/linuxEvents.h"

namespace {

S64 monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return S64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

S64 bootNs() {
  timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return S64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Taken during static initialisation, so real time counts from process start.
const S64 gProcessStartNs = monotonicNs();

void sleepMs(U32 ms) {
  timespec ts;
  ts.tv_sec = time_t(ms / 1000);
  ts.tv_nsec = long(ms % 1000) * 1000000L;
  // A signal (a quit request) ends the wait early, as input would.
  nanosleep(&ts, nullptr);
}

class SystemClock final : public Platform::ClockSource {
 public:
  bool getCounterFrequency(S64& countsPerSecond) override {
    countsPerSecond = 1000000000;
    return true;
  }
  bool readCounter(S64& value) override {
    value = monotonicNs();
    return true;
  }
  U32 getTickCount() override { return U32((monotonicNs() - gProcessStartNs) / 1000000); }
  // Input (window events, or a wake from another thread) ends it early.
  bool waitForInput(U32 ms) override { return LinuxEvents::waitForInput(ms); }
  S64 getWallClockSeconds() override { return S64(time(nullptr)); }
};

// Time that moves only by the pacing waits asked of it, so every main-loop
// pass is exactly one frame interval whatever the machine's speed. Input is
// still polled; the wall clock stays real.
class SteppedClock final : public Platform::ClockSource {
 public:
  bool getCounterFrequency(S64& countsPerSecond) override {
    countsPerSecond = 1000;
    return true;
  }
  bool readCounter(S64& value) override {
    value = mMs;
    return true;
  }
  U32 getTickCount() override { return U32(mMs); }
  bool waitForInput(U32 ms) override {
    LinuxEvents::waitForInput(0);
    mMs += ms;
    return false;
  }
  S64 getWallClockSeconds() override { return S64(time(nullptr)); }

 private:
  S64 mMs = 0;
};

}  // namespace

namespace Platform {

U32 getSystemMilliseconds() { return U32(bootNs() / 1000000); }

ClockSource& getSystemClock() {
  static SystemClock* clock = new SystemClock;
  return *clock;
}

ClockSource& getSteppedClock() {
  static SteppedClock* clock = new SteppedClock;
  return *clock;
}

void sleep(U32 ms) { sleepMs(ms); }

void getLocalTime(LocalTime& lt) {
  time_t now = time_t(getClockSource().getWallClockSeconds());
  struct tm t;
  memset(&t, 0, sizeof t);
  localtime_r(&now, &t);
  lt.sec = U8(t.tm_sec);
  lt.min = U8(t.tm_min);
  lt.hour = U8(t.tm_hour);
  lt.month = U8(t.tm_mon);
  lt.monthday = U8(t.tm_mday);
  lt.weekday = U8(t.tm_wday);
  lt.year = U16(t.tm_year);
  lt.yearday = U16(t.tm_yday);
  lt.isdst = t.tm_isdst > 0;
}

namespace {

// Why the folder cannot be had: the first folder of the path that is not
// one or cannot be made, with the system's reason.
std::string userDataProblem(const std::string& dir) {
  std::string prefix;
  size_t at = 0;
  while (at < dir.size()) {
    size_t slash = dir.find('/', at + 1);
    if (slash == std::string::npos) slash = dir.size();
    prefix = dir.substr(0, slash);
    at = slash;
    struct stat st;
    if (stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return "\"" + prefix + "\" is not a folder";
      continue;
    }
    const int statError = errno;
    if (statError != ENOENT) return "\"" + prefix + "\": " + strerror(statError);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
      return "\"" + prefix + "\" cannot be made: " + strerror(errno);
  }
  return "\"" + dir + "\" cannot be used";
}

// Each reason once: every prefs path asks again, many times a run.
void reportUserDataProblem(const std::string& why) {
  static std::string reported;
  if (why == reported) return;
  reported = why;
  Con::errorf("getUserDataDirectory - no user data folder: %s.", why.c_str());
}

}  // namespace

StringTableEntry getUserDataDirectory() {
  const char* none = StringTable ? _StringTable::EmptyString : "";
  std::string dir;
  const char* xdg = getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and ignored.
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') {
      reportUserDataProblem(std::string(home && *home ? "HOME is not a full path" : "HOME is not set") +
                            (xdg && *xdg ? " and XDG_DATA_HOME is not a full path" : ""));
      return none;
    }
    dir = std::string(home) + "/.local/share";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  Platform::createPath((dir + "/").c_str(), 0700);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    reportUserDataProblem(std::string(xdg && xdg[0] == '/' ? "XDG_DATA_HOME " : "") + userDataProblem(dir));
    return none;
  }
  // Paths are case-sensitive here, so intern them that way.
  return StringTable ? StringTable->insert(dir.c_str(), true) : "";
}

void forceShutdown(S32 exitCode) {
  fflush(stdout);
  fflush(stderr);
  _exit(exitCode);
}

void outputDebugString(const char* text) {
  // Only a tracing debugger is listening.
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  bool traced = false;
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      traced = atoi(line + 10) != 0;
      break;
    }
  }
  fclose(status);
  if (traced) fprintf(stderr, "%s\n", text ? text : "");
}

}  // namespace Platform

// The per-user data folder, created when missing; "" when there is none. An
// argument is accepted and ignored.
ConsoleFunction(getUserDataDirectory, const char*, 0, 1, "()") { return Platform::getUserDataDirectory(); }
