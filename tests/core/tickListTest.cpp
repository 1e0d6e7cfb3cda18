/*
 * Checks the tick clock shared by ITickable objects. Time advances in milliseconds and is cut into
 * ticks of 16; one call to the static advanceTime runs the due ticks over the members, then an
 * interpolation pass and an advance pass. Objects join the current tick state when constructed and
 * leave its list when destroyed, even in the middle of a pass. The fixture swaps in a state of its
 * own and puts the former one back afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/iTickable.h"

namespace {

// Each test runs on a fresh tick clock at time 0 holding only its own objects.
class TickList : public testing::Test {
 protected:
  ITickable::TickState state;
  ITickable::TickState* previous = nullptr;
  void SetUp() override { previous = ITickable::setTickState(&state); }
  void TearDown() override { ITickable::setTickState(previous); }
};

// Records every callback as "name:kind[:value]" into a shared log.
class Recorder : public ITickable {
 public:
  Recorder(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
  std::function<void()> onTick;  // extra work inside processTick

 protected:
  void processTick() override {
    mLog->push_back(mName + ":tick");
    if (onTick) onTick();
  }
  void interpolateTick(F32 delta) override { mLog->push_back(mName + ":interp:" + std::to_string(S32(delta * 16))); }
  // The added half rounds to the nearest millisecond; a plain cut could turn a product just below
  // 40 into 39.
  void advanceTime(F32 seconds) override { mLog->push_back(mName + ":adv:" + std::to_string(S32(seconds * 1000 + 0.5f))); }

 private:
  std::string mName;
  std::vector<std::string>* mLog;
};

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

}  // namespace

TEST_F(TickList, TicksInterpolationAndAdvanceFollowTheClock) {
  struct Call {
    U32 elapsed;
    U32 ticks;
    U32 sixteenths;  // interpolation fraction x 16
    bool ticked;
  };
  struct Case {
    const char* what;
    std::vector<Call> calls;
  };
  // A tick falls due as soon as time enters its 16 ms span, so the last boundary lies at or after
  // the current time, and the fraction is what remains up to it. 40 ms runs the ticks ending at
  // 16, 32 and 48 and leaves 8 / 16. In steps of 5 ms the first call ticks and leaves 11, the next
  // two leave 6 and 1, and time 20 ticks again and leaves 32 - 20 = 12.
  const Case cases[] = {
      {"16 ms", {{16, 1, 0, true}}},
      {"40 ms", {{40, 3, 8, true}}},  // boundaries 16, 32, 48
      {"0 ms", {{0, 0, 0, false}}},
      {"10 + 10 ms carries the fraction", {{10, 1, 6, true}, {10, 1, 12, true}}},
      {"5 ms steps stay inside one tick", {{5, 1, 11, true}, {5, 0, 6, false}, {5, 0, 1, false}, {5, 1, 12, true}}},
      {"16 then 0", {{16, 1, 0, true}, {0, 0, 0, false}}},
      {"1 ms then 1024 ms", {{1, 1, 15, true}, {1024, 64, 15, true}}},
  };
  for (const Case& c : cases) {
    ITickable::TickState fresh;
    // Has to come before the Recorder is built, which joins whichever state is current.
    ITickable::setTickState(&fresh);
    std::vector<std::string> log;
    Recorder r("r", &log);
    for (size_t i = 0; i < c.calls.size(); ++i) {
      const Call& call = c.calls[i];
      log.clear();
      EXPECT_EQ(ITickable::advanceTime(call.elapsed), call.ticked) << c.what << " call " << i;
      std::vector<std::string> expected(call.ticks, "r:tick");
      expected.push_back("r:interp:" + std::to_string(call.sixteenths));
      expected.push_back("r:adv:" + std::to_string(call.elapsed));
      EXPECT_EQ(join(log), join(expected)) << c.what << " call " << i;
    }
    ITickable::setTickState(&state);
  }
}

TEST_F(TickList, ExactInterpolationValues) {
  // The fractions are exact sixteenths; check the float itself once.
  struct Probe : ITickable {
    F32 delta = -1;
    F32 seconds = -1;
    void processTick() override {}
    void interpolateTick(F32 d) override { delta = d; }
    void advanceTime(F32 s) override { seconds = s; }
  } p;
  // The u picks the static overload; a plain int would convert to F32 equally well and make the
  // call ambiguous.
  ITickable::advanceTime(40u);
  EXPECT_EQ(p.delta, 0.5f);
  EXPECT_FLOAT_EQ(p.seconds, 0.04f);
  EXPECT_EQ(state.lastTime, 40u);
  EXPECT_EQ(state.lastTick, 48u);
  EXPECT_EQ(state.lastDelta, 8u);
}

TEST_F(TickList, ObjectsWithProcessingOffOnlyAdvance) {
  std::vector<std::string> log;
  Recorder a("a", &log), b("b", &log);
  EXPECT_TRUE(b.isProcessingTicks());
  b.setProcessTicks(false);
  ITickable::advanceTime(20u);
  EXPECT_EQ(join(log), "a:tick a:tick a:interp:12 a:adv:20 b:adv:20");
  log.clear();
  b.setProcessTicks(true);
  // Time goes from 20 to 36, past the boundary at 32, so one tick runs and 48 - 36 = 12 remains. b
  // does not catch up on the two ticks it missed.
  ITickable::advanceTime(16u);
  EXPECT_EQ(join(log), "a:tick b:tick a:interp:12 b:interp:12 a:adv:16 b:adv:16");
}

TEST_F(TickList, RegistrationOrderAndRemovalKeepOrder) {
  std::vector<std::string> log;
  auto a = std::make_unique<Recorder>("a", &log);
  auto b = std::make_unique<Recorder>("b", &log);
  auto c = std::make_unique<Recorder>("c", &log);
  auto d = std::make_unique<Recorder>("d", &log);
  // Taken from the middle: filling the gap with the last member would put d before c.
  b.reset();
  ITickable::advanceTime(16u);
  EXPECT_EQ(join(log), "a:tick c:tick d:tick a:interp:0 c:interp:0 d:interp:0 a:adv:16 c:adv:16 d:adv:16");
  EXPECT_EQ(state.list.size(), 3u);
  a.reset();
  c.reset();
  d.reset();
  EXPECT_TRUE(state.list.empty());
}

namespace {
// Deletes itself from inside its own tick.
class OneShot : public ITickable {
 public:
  explicit OneShot(std::vector<std::string>* log) : mLog(log) {}

 protected:
  void processTick() override {
    mLog->push_back("s:tick");
    // Has to be the last statement, as no member may be touched afterwards. The object leaves the
    // list while the walk over it is still under way.
    delete this;
  }
  void interpolateTick(F32) override {}
  void advanceTime(F32) override {}

 private:
  std::vector<std::string>* mLog;
};
}  // namespace

TEST_F(TickList, MembersRemovedOrAddedDuringATick) {
  std::vector<std::string> log;
  auto a = std::make_unique<Recorder>("a", &log);
  auto b = std::make_unique<Recorder>("b", &log);
  auto c = std::make_unique<Recorder>("c", &log);
  // No pointer to this object is kept; it frees itself in its first tick.
  new OneShot(&log);
  auto d = std::make_unique<Recorder>("d", &log);
  std::unique_ptr<Recorder> added;

  // a adds a member, which first ticks on the next pass; b removes c (not yet
  // walked) and a (already walked); the one-shot removes itself.
  a->onTick = [&] {
    if (!added) added = std::make_unique<Recorder>("e", &log);
  };
  b->onTick = [&] {
    c.reset();
    a.reset();
  };
  // 32 ms make two passes and end exactly on a boundary, hence the fraction 0.
  ITickable::advanceTime(32u);
  EXPECT_EQ(join(log),
            "a:tick b:tick s:tick d:tick "  // first pass: c skipped, e waits
            "b:tick d:tick e:tick "         // second pass
            "b:interp:0 d:interp:0 e:interp:0 b:adv:32 d:adv:32 e:adv:32");
  EXPECT_EQ(state.list.size(), 3u);
}
