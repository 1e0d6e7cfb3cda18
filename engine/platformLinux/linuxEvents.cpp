// The event pump and the platform's per-pass processing: SDL window, key and
// mouse events become the engine's platform events.
#include "platformLinux/linuxEvents.h"
#include "platform/platformVideo.h"

#include <chrono>
#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "game/gameSteps.h"
#include "gui/core/guiCanvas.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformConsole.h"
#include "platform/platformMsgBox.h"
#include "platform/platformNet.h"
#include "platformLinux/linuxConsole.h"
#include "platformLinux/linuxInput.h"
#include "platformLinux/linuxNet.h"
#include "platformLinux/linuxWindow.h"

namespace {

// A wake is a count on this descriptor, so the wait can poll it together
// with the sockets; a wake before the wait begins ends the next wait at once.
int wakeDescriptor() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

void clearWake() {
  uint64_t count;
  while (read(wakeDescriptor(), &count, sizeof count) > 0) {
  }
}

// While a window waits on SDL, the sockets are looked at this often.
constexpr U32 kWindowSocketSliceMs = 4;

void focusChangeCallback(bool active) {
  if (!Game || !Game->isRunning() || !Con::isFunction("onWindowFocusChange")) return;
  Con::executefGlobal(2, "onWindowFocusChange", active ? "1" : "0");
}

void onFocusGained() {
  LinuxInput::setWindowActive(true);
  Platform::setWindowInactive(false);
  focusChangeCallback(true);
  // Keys pressed or released elsewhere left stale state behind.
  LinuxInput::resetKeyboardState();
  LinuxInput::updateClipping();
  if (Game) Game->refreshWindow();
  Input::activate();
}

void onFocusLost() {
  LinuxInput::setWindowActive(false);
  Platform::setWindowInactive(true);
  focusChangeCallback(false);
  LinuxInput::updateClipping();
  LinuxInput::releaseMouseButtons();
  Input::deactivate();
}

void onResize(S32 width, S32 height) {
  LinuxWindow::storeClientSize(width, height);
  if (Game) Game->gameReactivate();
  char res[64];
  snprintf(res, sizeof res, "%d %d %d", width, height, 16);
  Con::setVariable("$pref::Video::windowedRes", res);
}

bool handleWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: return true;
    case SDL_WINDOWEVENT_MOVED:
      if (Game) Game->refreshWindow();
      LinuxInput::syncPointer();
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_ENTER: LinuxInput::syncPointer(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: onResize(w.data1, w.data2); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (Game) Game->gameDeactivate(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (Game) Game->gameReactivate();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: onFocusGained(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: onFocusLost(); break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (Platform::isWindowInactive() && Canvas) Canvas->renderFrame(false, true);
      break;
    default: break;
  }
  return false;
}

// Events that name a window other than ours (one already destroyed) are
// dropped; synthetic events carry no window.
bool forOurWindow(Uint32 windowId) { return windowId == 0 || windowId == LinuxWindow::getWindowId(); }

U16 buttonCode(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return KEY_BUTTON0;
    case SDL_BUTTON_RIGHT: return KEY_BUTTON1;
    case SDL_BUTTON_MIDDLE: return KEY_BUTTON2;
    default: return 0;
  }
}

}  // namespace

namespace LinuxEvents {

bool handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT:
      if (!forOurWindow(e.window.windowID)) return false;
      return handleWindowEvent(e.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!forOurWindow(e.key.windowID)) return false;
      LinuxInput::handleKey(e.key.keysym.scancode, e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0,
                            e.key.keysym.mod);
      break;
    case SDL_TEXTINPUT:
      if (!forOurWindow(e.text.windowID)) return false;
      LinuxInput::handleTextInput(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (!forOurWindow(e.motion.windowID)) return false;
      // A motion that moved nothing is SDL telling where it thinks the
      // pointer is, which after the window appeared or moved under a still
      // pointer is where it was before: ask the server instead.
      if (e.motion.xrel == 0 && e.motion.yrel == 0)
        LinuxInput::syncPointer();
      else
        LinuxInput::handleMouseMotion(e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!forOurWindow(e.button.windowID)) return false;
      U16 code = buttonCode(e.button.button);
      if (code) LinuxInput::handleMouseButton(e.type == SDL_MOUSEBUTTONDOWN, code);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (!forOurWindow(e.wheel.windowID)) return false;
      // One notch is 120, as on other systems; finer wheels send fractions.
      F32 notches = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      S32 delta = S32(std::lround(notches * 120.0f));
      if (delta) LinuxInput::handleWheel(delta);
      break;
    }
    default: break;
  }
  return false;
}

U32 pump(U32 limit, bool& quit) {
  quit = false;
  if (!LinuxWindow::hasEvents()) return 0;
  U32 handled = 0;
  SDL_Event e;
  while (handled < limit && SDL_PollEvent(&e)) {
    ++handled;
    if (handleEvent(e)) {
      quit = true;
      break;
    }
  }
  // A key's text follows it in the same batch: once the queue is empty no
  // earlier key can still be matched.
  if (!quit && handled < limit) LinuxInput::clearPendingText();
  return handled;
}

bool platformInit() {
  Con::setVariable("$platform", "linux");
  LinuxWindow::initVideo();
  Platform::installAssertBoxes();
  // Off until a script turns it on; its consumer must be in place by then.
  ConsoleWindow::create();
  Input::init();
  LinuxInput::resetKeyboardState();
  return true;
}

void platformShutdown() {
  // Give the desktop its mode and gamma back before the window goes.
  Video::destroy();
  Platform::setMouseLock(false);
  Input::destroy();
  LinuxWindow::shutdownVideo();
  Platform::setWindowCreated(false);
  ConsoleWindow::destroy();
}

void platformProcess() {
  LinuxInput::handleLockedMouse();
  ConsoleWindow::process();
  bool quit = false;
  pump(kPumpLimit, quit);
  if (quit) Platform::postQuitMessage(0);
  Platform::process();
  Net::processSockets();

  bool background = false;
  if (Platform::isWindowCreated()) {
    SDL_Window* w = LinuxWindow::getWindow();
    background = w && !(SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS);
  }
  Platform::setInBackground(background);
  Input::process();
}

bool waitForInput(U32 ms) {
  if (ms == 0) return false;
  std::vector<pollfd> fds{pollfd{wakeDescriptor(), POLLIN, 0}};
  LinuxNet::addWaitDescriptors(fds);
  LinuxConsole::addWaitDescriptors(fds);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto left = [&end] {
    auto d = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return d.count() > 0 ? int(std::min<long long>(d.count(), 0x7FFFFFFF)) : 0;
  };
  bool woken = false;
  if (LinuxWindow::hasEvents() && LinuxWindow::getWindow()) {
    // SDL's wait sees no sockets: with any open, wait in short slices and
    // look at them between.
    if (fds.size() == 1) {
      woken = SDL_WaitEventTimeout(nullptr, left()) != 0;
    } else {
      for (int rest = left(); rest > 0 && !woken; rest = left())
        woken = poll(fds.data(), nfds_t(fds.size()), 0) > 0 ||
                SDL_WaitEventTimeout(nullptr, std::min(rest, int(kWindowSocketSliceMs))) != 0;
    }
  } else {
    // With no window, SDL has nothing to say that cannot wait for the next
    // pass (its own wait would look every millisecond): sleep on the
    // descriptors alone. A signal (a quit request) ends the wait early, as
    // input would. The time left is rounded up: rounded down, the last
    // fraction of a millisecond would pass in passes that do not sleep.
    auto d = std::chrono::duration_cast<std::chrono::microseconds>(end - std::chrono::steady_clock::now());
    const long long us = d.count() > 0 ? d.count() : 0;
    woken = poll(fds.data(), nfds_t(fds.size()), int(std::min<long long>((us + 999) / 1000, 0x7FFFFFFF))) > 0;
  }
  clearWake();
  return woken;
}

void wake() {
  if (LinuxWindow::hasEvents()) {
    // Any event ends SDL's wait; the pump ignores this one.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  }
  const uint64_t one = 1;
  // Only a full counter refuses, and then a wake is pending anyway.
  [[maybe_unused]] ssize_t n = write(wakeDescriptor(), &one, sizeof one);
}

}  // namespace LinuxEvents

namespace {
struct InstallSteps {
  InstallSteps() {
    GameSteps::setInit("platform", LinuxEvents::platformInit);
    GameSteps::setShutdown("platform", LinuxEvents::platformShutdown);
    GameSteps::setLoopStep("platform", LinuxEvents::platformProcess);
  }
} gInstallSteps;
}  // namespace
