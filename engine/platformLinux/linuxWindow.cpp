// The main window on SDL and the window services of the platform.
#include "platformLinux/linuxWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "platform/platform.h"
#include "platformLinux/linuxInput.h"
#include "platformLinux/linuxLibrary.h"

namespace {

constexpr S32 kMinClientSize = 320;
constexpr size_t kMaxTitle = 512;

struct WindowState {
  bool eventsUp = false;
  bool videoUp = false;
  SDL_Window* window = nullptr;
  std::string title = "Vellomar Window";
  S32 width = 0;
  S32 height = 0;
  bool created = false;
  bool inactive = false;
} gWin;

// At most kMaxTitle characters, cut on a character boundary.
std::string clipTitle(const char* text) {
  std::string out;
  size_t chars = 0;
  for (const char* p = text; *p; ++p) {
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && ++chars > kMaxTitle) break;
    out += *p;
  }
  return out;
}

// Xlib calls this when the connection to the X server breaks (the server
// went away). Returning would let Xlib exit through the destructors, which
// would talk to the lost display again: say so and end here.
int onDisplayLost(void* /*display*/) {
  Con::errorf("Platform - the connection to the X server was lost; exiting.");
  fflush(nullptr);
  Platform::forceShutdown(1);
}

// SDL loads Xlib for its X11 driver; the handler is set in that copy,
// which the handle (never closed) keeps loaded.
void watchDisplayConnection() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (!current || strcmp(current, "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using IOErrorHandler = int (*)(void*);
  using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
  if (void* set = dlsym(xlib, "XSetIOErrorHandler")) asFunction<SetIOErrorHandler>(set)(onDisplayLost);
}

}  // namespace

namespace LinuxWindow {

bool initVideo() {
  if (!gWin.eventsUp) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    gWin.eventsUp = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  }
  if (!gWin.videoUp) {
    // The dummy driver has no windows and no GL: treat it as no display.
    const char* driver = getenv("SDL_VIDEODRIVER");
    bool dummy = driver && strcasecmp(driver, "dummy") == 0;
    if (!dummy && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      const char* current = SDL_GetCurrentVideoDriver();
      if (current && strcmp(current, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
      } else {
        gWin.videoUp = true;
        watchDisplayConnection();
      }
    }
  }
  return gWin.videoUp;
}

void shutdownVideo() {
  destroy();
  LinuxInput::shutdownCursors();
  if (gWin.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (gWin.eventsUp) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  gWin.videoUp = gWin.eventsUp = false;
}

bool hasDisplay() { return gWin.videoUp; }
bool hasEvents() { return gWin.eventsUp; }

SDL_Window* create(S32 width, S32 height, bool fullScreen) {
  if (!gWin.videoUp) return nullptr;
  destroy();
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN;
  gWin.window = SDL_CreateWindow(gWin.title.c_str(), 0, 0, width, height, flags);
  if (!gWin.window) {
    Con::errorf("Platform - could not create the window: %s", SDL_GetError());
    return nullptr;
  }
  Platform::keepGraphicsDriversResident();
  SDL_SetWindowMinimumSize(gWin.window, kMinClientSize, kMinClientSize);
  SDL_GetWindowSize(gWin.window, &gWin.width, &gWin.height);
  LinuxInput::updateClipping();
  Platform::refreshCursor();
  return gWin.window;
}

void destroy() {
  if (!gWin.window) return;
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_DestroyWindow(gWin.window);
  gWin.window = nullptr;
}

SDL_Window* getWindow() { return gWin.window; }
U32 getWindowId() { return gWin.window ? SDL_GetWindowID(gWin.window) : 0; }

void storeClientSize(S32 width, S32 height) {
  gWin.width = width;
  gWin.height = height;
}

}  // namespace LinuxWindow

namespace Platform {

void setWindowTitle(const char* title) {
  if (!title || !*title) return;
  gWin.title = clipTitle(title);
  if (gWin.window) SDL_SetWindowTitle(gWin.window, gWin.title.c_str());
}

const char* getWindowTitle() { return gWin.title.c_str(); }

void getWindowSize(S32& width, S32& height) {
  width = gWin.width;
  height = gWin.height;
}

void setWindowSize(S32 width, S32 height) { LinuxWindow::storeClientSize(width, height); }

void minimizeWindow() {
  if (gWin.window) SDL_MinimizeWindow(gWin.window);
}

void restoreWindow() {
  if (gWin.window) SDL_RestoreWindow(gWin.window);
}

void enableKeyboardTranslation() {
  if (gWin.videoUp) SDL_StartTextInput();
}

void disableKeyboardTranslation() {
  if (gWin.videoUp) SDL_StopTextInput();
}

bool isWindowCreated() { return gWin.created; }

bool isWindowShown() {
  if (!gWin.created || !gWin.window) return false;
  return !(SDL_GetWindowFlags(gWin.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}
void setWindowCreated(bool created) { gWin.created = created; }
bool isWindowInactive() { return gWin.inactive; }
void setWindowInactive(bool inactive) { gWin.inactive = inactive; }

}  // namespace Platform

ConsoleFunction(minimizeWindow, void, 0, 0, "()") { Platform::minimizeWindow(); }

ConsoleFunction(restoreWindow, void, 0, 0, "()") { Platform::restoreWindow(); }
