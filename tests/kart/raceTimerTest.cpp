// The race clock on a clock that moves only when told.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "kart/raceTimer.h"
#include "platform/platform.h"
#include "platform/testClock.h"

namespace raceTimerTest {

// Drives the race clock through its console functions while time moves by exact steps from
// advanceMs. The fixture clears the one shared timer that getRaceTimer returns before and after
// each test, so laps and running state do not carry over. A gameTimerTime call adds the time
// passed since the last one; gameTimerTix reports the total already added.
struct TimerFixture : ::testing::Test {
  corvex::test::ConsoleCapture capture;
  corvex::test::ScopedTestClock clock;
  void SetUp() override { getRaceTimer().clear(); }
  void TearDown() override { getRaceTimer().clear(); }
  std::string eval(const std::string& code) { return Con::evaluate(code.c_str()); }
  void advanceMs(U32 ms) { clock.clock.advanceMs(ms); }
};

TEST_F(TimerFixture, ResetNormalisesAndCountsUp) {
  // 1.5 minutes is split into 1 minute, 30 seconds and 0 ms, which is 90000 ms in all.
  eval("gameTimerReset(1.5);");
  RaceTimer& t = getRaceTimer();
  EXPECT_EQ(t.minutes(), 1.0f);
  EXPECT_EQ(t.seconds(), 30.0f);
  EXPECT_EQ(t.milliseconds(), 0.0f);
  EXPECT_EQ(eval("return gameTimerTix();"), "90000");

  eval("gameTimerReset(0); gameTimerStart();");
  advanceMs(61234);
  EXPECT_EQ(eval("return gameTimerTime(false);"), "01:01:234");
  // Not asked: no advance; the next call adds the whole gap.
  advanceMs(5000);
  EXPECT_EQ(eval("return gameTimerTix();"), "61234");
  EXPECT_EQ(eval("return gameTimerTime(false);"), "01:06:234");
}

TEST_F(TimerFixture, CountDownStopsAtZero) {
  eval("gameTimerReset(1); gameTimerStart();");
  advanceMs(59000);
  EXPECT_EQ(eval("return gameTimerTime(true);"), "00:01:000");
  // Only 1000 ms are left, so taking off 2500 would give -1500; the clock is held at zero.
  advanceMs(2500);
  EXPECT_EQ(eval("return gameTimerTime(true);"), "00:00:000");
  advanceMs(100);
  EXPECT_EQ(eval("return gameTimerTime(true);"), "00:00:000");
}

TEST_F(TimerFixture, LapsSubtractEarlierLaps) {
  eval("gameTimerReset(0); gameTimerStart();");
  const U32 ends[] = {30000, 62000, 95500};
  U32 at = 0;
  for (int lap = 1; lap <= 3; ++lap) {
    advanceMs(ends[lap - 1] - at);
    at = ends[lap - 1];
    // The read comes first because it brings the total up to date for setLapTix. Lap 2 is then
    // 62000 - 30000 = 32000.
    eval("gameTimerTime(false); setLapTix(" + std::to_string(lap) + ");");
  }
  EXPECT_EQ(eval("return getLapTix(1) SPC getLapTix(2) SPC getLapTix(3);"), "30000 32000 33500");
  EXPECT_EQ(eval("return getLapTime(3);"), "0:33:500");
  EXPECT_EQ(eval("return convertTime(61234) SPC convertTime(0) SPC convertTime(-5);"),
            "01:01:234 00:00:000 00:00:000");
}

TEST_F(TimerFixture, BadInputIsRefused) {
  eval("gameTimerReset(2);");
  // Negative, non-finite or overflowing minutes leave the clock as it was.
  for (const char* m : {"-1", "1e39", "1e35"}) {
    // 1e39 is beyond the float range; 1e35 fits, but 1e35 x 60000 ms does not.
    eval(std::string("gameTimerReset(\"") + m + "\");");
    EXPECT_EQ(getRaceTimer().minutes(), 2.0f) << m;
  }
  ASSERT_FALSE(capture.entries().empty());
  EXPECT_EQ(capture.lines().back(), "2 gameTimerReset: 1e35 is not a time in minutes");
  // Huge but finite: no hang, normalised by division.
  eval("gameTimerReset(1e30);");
  EXPECT_LT(getRaceTimer().seconds(), 60.0f);
  EXPECT_EQ(eval("return gameTimerTix();"), "2147483647");
  for (const char* lap : {"0", "6", "-1"}) {
    EXPECT_EQ(eval(std::string("return getLapTime(") + lap + ");"), "") << lap;
    EXPECT_EQ(eval(std::string("return getLapTix(") + lap + ");"), "0") << lap;
    eval(std::string("setLapTix(") + lap + ");");
  }
  // Held at 2147483647 ms: 35791 minutes take 2147460000, leaving 23 seconds and 647 ms.
  EXPECT_EQ(eval("return convertTime(1e20);"), "35791:23:647");
}

TEST_F(TimerFixture, FirstTimeWithoutStartAddsNothing) {
  // These 100 seconds are dropped, as the first read just sets the point later gaps are measured
  // from.
  advanceMs(100000);
  EXPECT_EQ(eval("return gameTimerTime(false);"), "00:00:000");
  advanceMs(250);
  EXPECT_EQ(eval("return gameTimerTime(false);"), "00:00:250");
}

}  // namespace raceTimerTest
