// What the assertion handler asks of the system: whether a person can answer
// and whether a debugger is watching.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platformAssert.h"

bool PlatformAssert::isBatch() {
  const char* batch = getenv("CORVEX_BATCH");
  if (batch && strcmp(batch, "1") == 0) return true;
  const char* driver = getenv("SDL_VIDEODRIVER");
  if (driver && strcmp(driver, "dummy") == 0) return true;
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return !(display && *display) && !(wayland && *wayland);
}

bool PlatformAssert::debuggerAttached() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  bool attached = false;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      attached = atoi(line + 10) != 0;
      break;
    }
  }
  fclose(f);
  return attached;
}

void PlatformAssert::debugBreak() {
  if (debuggerAttached()) raise(SIGTRAP);
}
