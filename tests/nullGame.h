#pragma once
// An application object whose every operation does nothing: test fakes derive
// from it and override only what they look at.
#include "platform/gameInterface.h"

namespace corvex::test {

struct NullGame : GameInterface {
  bool mainInitialize(S32, const char**) override { return true; }
  void mainLoop() override {}
  void mainShutdown() override {}
  void gameDeactivate(bool) override {}
  void gameReactivate() override {}
  void textureKill() override {}
  void textureResurrect() override {}
  void refreshWindow() override {}
  void processQuitEvent() override {}
  void processTimeEvent(const TimeEvent&) override {}
  void processInputEvent(const InputEvent&) override {}
  void processMouseMoveEvent(const MouseMoveEvent&) override {}
  void processScreenTouchEvent(const ScreenTouchEvent&) override {}
  void processConsoleEvent(const ConsoleEvent&) override {}
  void processPacketReceiveEvent(const PacketReceiveEvent&) override {}
  void processConnectedAcceptEvent(const ConnectedAcceptEvent&) override {}
  void processConnectedReceiveEvent(const ConnectedReceiveEvent&) override {}
  void processConnectedNotifyEvent(const ConnectedNotifyEvent&) override {}
};

}  // namespace corvex::test
