// Opening the main window: the video banner, the display devices, then the
// screen mode from the preferences.
#include <SDL2/SDL.h>

#include <string>

#include "console/console.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxOGLVideo.h"
#include "platformLinux/linuxWindow.h"

namespace {

// Lets the window system see the program answering while start-up runs;
// events stay queued for the pump.
void keepResponsive() {
  if (LinuxWindow::hasEvents()) SDL_PumpEvents();
}

}  // namespace

namespace Platform {

void initWindow(S32 width, S32 height, const char* title) {
  Con::printf("%s", std::string(81, '-').c_str());
  Con::printf("Video Initialization:");
  LinuxWindow::initVideo();
  keepResponsive();

  Video::destroy();
  DisplayDevice* dev = OpenGLDevice::create();
  Video::installDevice(dev);
  Con::printf(dev ? "   Accelerated OpenGL display device detected."
                  : "   Accelerated OpenGL display device not detected.");
  Con::printf("%s", "");
  keepResponsive();

  setWindowCreated(true);
  setWindowTitle(title);
  setWindowSize(width, height);
  keepResponsive();

  Video::setModeFromPrefs();
}

}  // namespace Platform
