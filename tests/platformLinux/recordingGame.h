#pragma once
// An application object that keeps every posted input event, so input
// handlers can be checked without running the main loop.
#include <vector>

#include "platform/gameInterface.h"

namespace corvex::test {

struct RecordingGame : GameInterface {
  std::vector<InputEvent> inputs;
  std::vector<MouseMoveEvent> moves;
  int quits = 0;
  int reactivations = 0;

  void postEvent(const Event& e) override {
    if (e.type == InputEventType) inputs.push_back(static_cast<const InputEvent&>(e));
    if (e.type == MouseMoveEventType) moves.push_back(static_cast<const MouseMoveEvent&>(e));
    if (e.type == QuitEventType) ++quits;
  }
  void clear() {
    inputs.clear();
    moves.clear();
    quits = 0;
  }

  bool mainInitialize(S32, const char**) override { return true; }
  void mainLoop() override {}
  void mainShutdown() override {}
  void gameDeactivate(bool) override {}
  void gameReactivate() override { ++reactivations; }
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
