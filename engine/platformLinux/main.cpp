// Program entry for skidlark: builds the argument vector and drives the
// application object.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformFont.h"

namespace {

// A script in an endless loop never returns to the quit check: abandon it.
extern "C" void onQuitSignal(int) {
  Con::interruptScripts();
  Platform::postQuitMessage(0);
}

void installQuitSignals() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  // The pacing wait is bounded by the frame interval, so the next pass quits.
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// Element 0 is the executable's full path, links resolved.
std::string executablePath(const char* fallback) {
  char buf[PATH_MAX];
  if (realpath("/proc/self/exe", buf)) return buf;
  return fallback ? fallback : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  args.push_back(executablePath(argc > 0 ? argv[0] : nullptr));
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  std::vector<const char*> argvOut;
  for (const std::string& a : args) argvOut.push_back(a.c_str());
  argvOut.push_back(nullptr);

  if (!Game) return 1;
  installQuitSignals();
  if (const char* step = getenv("CORVEX_STEP_CLOCK"); step && strcmp(step, "1") == 0)
    Platform::setClockSource(&Platform::getSteppedClock());

  Platform::initFontRasterizer();
  if (!Game->mainInitialize(S32(args.size()), argvOut.data())) {
    Platform::shutdownFontRasterizer();
    return 1;
  }
  while (Game->isRunning()) Game->mainLoop();
  Game->mainShutdown();
  Platform::shutdownFontRasterizer();
  return int(Platform::getQuitExitCode());
}
