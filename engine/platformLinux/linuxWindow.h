#pragma once
// The main window on SDL: made for OpenGL, created and destroyed by the
// display device. Without a display (no X server, SDL_VIDEODRIVER=dummy)
// there is no window and no input; scripts still run.
#include <SDL2/SDL.h>

#include "platform/platformWindow.h"

namespace LinuxWindow {

// Starts SDL's event system and, when a real display exists, its video
// system. True when video is usable.
bool initVideo();
void shutdownVideo();
// A real display is up (not the dummy driver, not failed).
bool hasDisplay();
// SDL's event queue is running (with or without video).
bool hasEvents();

// The main window at (0, 0) with the requested outer size. Windowed: caption
// and close only, no resize frame; full screen: the display's mode. Null
// without a display or when SDL refuses.
SDL_Window* create(S32 width, S32 height, bool fullScreen);
void destroy();
SDL_Window* getWindow();
// 0 without a window.
U32 getWindowId();

// The client size the pump last saw (or set by the display device).
void storeClientSize(S32 width, S32 height);

}  // namespace LinuxWindow
