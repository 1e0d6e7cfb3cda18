#pragma once
// A clock that moves only when told: the counter runs in microseconds and
// every pacing wait advances it by the time asked for.
#include <vector>

#include "platform/platform.h"

namespace corvex::test {

class TestClock : public Platform::ClockSource {
 public:
  bool hasCounter = true;
  S64 counterUs = 0;
  U32 tickMs = 0;
  S64 wallSeconds = 0;
  std::vector<U32> waits;
  // What each wait answers: true as if input had ended it.
  bool inputWakes = false;

  // Moves every clock forward by `us` microseconds.
  void advanceUs(S64 us) {
    counterUs += us;
    tickMs = U32(counterUs / 1000);
  }
  void advanceMs(U32 ms) { advanceUs(S64(ms) * 1000); }

  bool getCounterFrequency(S64& f) override {
    f = 1000000;
    return hasCounter;
  }
  bool readCounter(S64& v) override {
    v = counterUs;
    return hasCounter;
  }
  U32 getTickCount() override { return tickMs; }
  bool waitForInput(U32 ms) override {
    waits.push_back(ms);
    advanceMs(ms);
    return inputWakes;
  }
  S64 getWallClockSeconds() override { return wallSeconds; }
};

// Installs a TestClock for the lifetime of the object.
struct ScopedTestClock {
  TestClock clock;
  ScopedTestClock() { Platform::setClockSource(&clock); }
  ~ScopedTestClock() { Platform::setClockSource(nullptr); }
};

}  // namespace corvex::test
