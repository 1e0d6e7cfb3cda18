#pragma once
// An application object that keeps every posted input event, so input
// handlers can be checked without running the main loop.
#include <vector>

#include "nullGame.h"
#include "platform/gameInterface.h"

namespace corvex::test {

struct RecordingGame : NullGame {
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

  void gameReactivate() override { ++reactivations; }
};

}  // namespace corvex::test
