#pragma once
// A stream kind of the tests' own: counts what the source manager asks of it
// and plays out when told.
#include <string>

#include "audio/audioStreamSource.h"

namespace corvex::test {

struct TestStream : AudioStreamSource {
  static inline int inits = 0, frees = 0, updates = 0, live = 0;
  static inline bool failInit = false;
  static inline TestStream* last = nullptr;  // the newest one alive
  bool playedOut = false;

  TestStream() {
    ++live;
    last = this;
  }
  ~TestStream() override {
    --live;
    if (last == this) last = nullptr;
  }
  bool initStream() override {
    ++inits;
    bReady = !failInit;
    return bReady;
  }
  bool updateBuffers() override {
    ++updates;
    return bReady;
  }
  void freeStream() override {
    ++frees;
    bReady = false;
  }
  F32 GetElapsedTime() override { return 1.5f; }
  F32 GetTotalTime() override { return 3.0f; }
  bool hasPlayedOut() override { return playedOut; }

  static void resetCounts() {
    inits = frees = updates = 0;
    failInit = false;
  }
  // Names ending in ".stream" are streams of this kind.
  static AudioStreamSource* make(const char* name) {
    std::string n = name;
    return n.size() > 7 && n.compare(n.size() - 7, 7, ".stream") == 0 ? new TestStream : nullptr;
  }
};

// Installs the test kind while it lives.
struct TestStreamScope {
  TestStreamScope() {
    TestStream::resetCounts();
    setTestStreamSourceMaker(&TestStream::make);
  }
  ~TestStreamScope() { setTestStreamSourceMaker(nullptr); }
};

}  // namespace corvex::test
