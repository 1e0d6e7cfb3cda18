// The frame a time event drives: its order, the elapsed-time rules, frame
// skipping and the audio gate.
#include <unistd.h>

#include <map>

#include "game/gameFakes.h"

using namespace corvex::test;

TEST_F(GameFixture, TimeEventRunsTheFrameInOrder) {
  Canvas = &canvas;
  NetConnection::setConnectionToServer(&connection);
  clock.clock.advanceMs(200);  // past the first audio gate
  game->processEvents();
  postTime(40);
  game->processEvents();
  EXPECT_EQ(callLog(), (std::vector<std::string>{
                           "server 40", "processServer", "sim 40", "ticks 40", "client 40", "audio 200",
                           "lagIcon", "processClient", "render swap", "checkTimeouts"}));
  EXPECT_EQ(Platform::getVirtualMilliseconds(), 40u);
}

TEST_F(GameFixture, FrameSkipsWhatIsMissing) {
  // No ticks, no canvas, a connection that is no game connection, audio not due.
  server.ticks = false;
  client.ticks = false;
  FakePlainConnection plain;
  NetConnection::setConnectionToServer(&plain);
  postTime(10);
  game->processEvents();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"server 10", "sim 10", "ticks 10", "client 10",
                                                 "checkTimeouts"}));
}

TEST_F(GameFixture, ElapsedTimeRules) {
  struct Case {
    U32 eventMs;
    S32 advance;
    F32 scale;
    U32 expect;
  };
  const Case cases[] = {
      {16, 0, 1.0f, 16},
      {1024, 0, 1.0f, 1024},
      {5000, 0, 1.0f, 1024},     // capped
      {5000, 50, 1.0f, 50},      // timeAdvance replaces the real time
      {10, 2000, 1.0f, 2000},    // ... and is not capped
      {33, 0, 0.5f, 16},         // scaled, fraction dropped
      {5000, 0, 2.0f, 2048},     // capped before scaling
      {1000, 0, 1.00005f, 1000}, // within 0.0001 of 1: unscaled
      {999, 0, 1.001f, 999},     // 999.999 truncated
      {100, 0, 0.0f, 0},         // frozen
      {100, 0, -1.0f, 0},        // a negative scale gives no time
      {100, -5, 1.0f, 0},        // a negative advance gives no time
  };
  for (const Case& c : cases) {
    timeAdvance = c.advance;
    timeScale = c.scale;
    callLog().clear();
    Platform::resetVirtualMilliseconds();
    postTime(c.eventMs);
    game->processEvents();
    std::string sim = "sim " + std::to_string(c.expect);
    EXPECT_NE(std::find(callLog().begin(), callLog().end(), sim), callLog().end())
        << c.eventMs << " ms, advance " << c.advance << ", scale " << c.scale;
    EXPECT_EQ(Platform::getVirtualMilliseconds(), c.expect);
  }
}

TEST_F(GameFixture, FrameSkipDrawsEveryNthRenderedFrame) {
  Canvas = &canvas;
  frameSkip = 3;
  for (int i = 0; i < 6; ++i) postTime(16);
  game->processEvents();
  EXPECT_EQ(canvas.preRenderOnly, (std::vector<bool>{false, true, true, false, true, true}));

  // Frames while rendering is off are not counted.
  canvas.preRenderOnly.clear();
  game->gameDeactivate(true);
  EXPECT_FALSE(game->isRenderEnabled());
  postTime(16);
  postTime(16);
  game->processEvents();
  EXPECT_TRUE(canvas.preRenderOnly.empty());
  game->gameReactivate();
  postTime(16);
  postTime(16);
  game->processEvents();
  EXPECT_EQ(canvas.preRenderOnly, (std::vector<bool>{false, true}));
  EXPECT_EQ(game->getFrameCounter(), 8u);

  // Deactivation without noRender keeps rendering.
  game->gameDeactivate(false);
  EXPECT_TRUE(game->isRenderEnabled());
}

TEST_F(GameFixture, AudioUpdatesAtMostEvery125Ms) {
  // Real time at each frame, and whether the audio runs then.
  const std::pair<U32, bool> frames[] = {
      {100, false}, {125, true}, {200, false}, {249, false}, {250, true}, {1000, true}, {1001, false},
  };
  U32 now = 0;
  for (auto [at, runs] : frames) {
    clock.clock.advanceMs(at - now);
    now = at;
    callLog().clear();
    postTime(1);
    game->processEvents();
    bool ran = false;
    for (const std::string& s : callLog()) ran |= s.rfind("audio", 0) == 0;
    EXPECT_EQ(ran, runs) << "at " << at;
  }
}

TEST_F(GameFixture, TicksPublishSimTimeAndFrameRate) {
  static std::map<std::string, std::vector<std::string>> published;
  published.clear();
  ITickable::TickState fresh;
  ITickable::TickState* previous = ITickable::setTickState(&fresh);
  {
    TestGame ticking;  // the only member of the fresh tick list
    ticking.setVariable = [](const char* n, const char* v) { published[n].push_back(v); };
    auto frame = [&](U32 ms) {
      TimeEvent t;
      t.elapsedTime = ms;
      ticking.postEvent(t);
      ticking.processEvents();
    };
    frame(16);
    frame(16);
    EXPECT_EQ(published["$Sim::Time"], (std::vector<std::string>{" 0.0", " 0.0"}));
    // Nothing is published before a quarter second of frames has passed.
    for (int i = 2; i < 16; ++i) frame(16);
    EXPECT_TRUE(published["$fps::frameCount"].empty());
    frame(16);
    frame(16);
    EXPECT_EQ(published["$fps::frameCount"], std::vector<std::string>{"16"});
    // Steady 16 ms frames settle at 62.5 frames per second.
    for (int i = 0; i < 2000; ++i) frame(16);
    EXPECT_EQ(published["$fps::framePeriod"].back(), "62.5");
    EXPECT_EQ(published["$Sim::Time"].back(), "32.3");
  }
  ITickable::setTickState(previous);
}
