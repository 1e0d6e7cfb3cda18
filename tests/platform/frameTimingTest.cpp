// Frame timer, pacing, the virtual clock and the small platform time services.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "nullGame.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/testClock.h"
#include "testUtil.h"

using corvex::test::ScopedTestClock;
using corvex::test::TestClock;

namespace {

// Collects the records posted by the platform layer without handling them.
class PostedEvents : public corvex::test::NullGame {
 public:
  // Kept in order of arrival, so a test can match each value to the pass that posted it.
  std::vector<U32> timeEvents;
  int quits = 0;

  void processQuitEvent() override { ++quits; }
  void processTimeEvent(const TimeEvent& e) override { timeEvents.push_back(e.elapsedTime); }
};

// Copies the settings when it is built and puts them back when it goes out of scope, even if a
// failed ASSERT leaves the test early. The background flag is not saved; it is set to false.
struct PrefGuard {
  S32 interval = Pref::timeManagerProcessInterval;
  S32 background = Pref::backgroundSleepTime;
  ~PrefGuard() {
    Pref::timeManagerProcessInterval = interval;
    Pref::backgroundSleepTime = background;
    Platform::setInBackground(false);
  }
};

}  // namespace

TEST(FrameTimer, CarriesTheFractionOfAMillisecond) {
  TestClock clock;
  Platform::FrameTimer timer(clock);
  ASSERT_TRUE(timer.usesCounter());
  std::vector<U32> got;
  for (int i = 0; i < 3; ++i) {
    // Each pass adds 16.4 ms. The first reports 16 and carries 0.4, the second has 16.8 and
    // carries 0.8, the third has 17.2 and reports 17.
    clock.advanceUs(16400);
    got.push_back(timer.getElapsedMs());
    timer.advance();
  }
  EXPECT_EQ(got, (std::vector<U32>{16, 16, 17}));

  // Over many frames the reported sum tracks real time without drift.
  U32 sum = 0;
  for (int i = 0; i < 1000; ++i) {
    clock.advanceUs(16667);
    sum += timer.getElapsedMs();
    timer.advance();
  }
  // Dropping the fraction in every frame would give 16000 here, an error of 667 ms.
  EXPECT_NEAR(double(sum), 16667.0, 1.0);
}

TEST(FrameTimer, MeasuresAgainUntilAdvanced) {
  TestClock clock;
  Platform::FrameTimer timer(clock);
  clock.advanceMs(5);
  EXPECT_EQ(timer.getElapsedMs(), 5u);
  clock.advanceMs(3);
  // Reading does not restart the measurement, so the 5 ms and the 3 ms add up until advance moves
  // the starting point.
  EXPECT_EQ(timer.getElapsedMs(), 8u);
  timer.advance();
  EXPECT_EQ(timer.getElapsedMs(), 0u);
}

TEST(FrameTimer, WithoutACounterUsesWholeTickDifferencesAcrossTheWrap) {
  TestClock clock;
  clock.hasCounter = false;
  clock.tickMs = 0xFFFFFFF0u;
  Platform::FrameTimer timer(clock);
  EXPECT_FALSE(timer.usesCounter());
  clock.tickMs = 0x10;  // wrapped
  // Unsigned subtraction carries across the wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms.
  EXPECT_EQ(timer.getElapsedMs(), 0x20u);
  timer.advance();
  clock.tickMs = 0x15;
  EXPECT_EQ(timer.getElapsedMs(), 5u);
}

TEST(FramePacing, WaitsOutTheIntervalThenPostsTheElapsedTime) {
  ScopedTestClock sc;
  PrefGuard prefs;
  PostedEvents game;
  Pref::timeManagerProcessInterval = 16;

  struct Case {
    U32 passMs;       // time the pass took before pacing
    bool background;
    S64 expectWait;   // -1: no wait
    U32 expectEvent;
  };
  // The event holds the pass plus the wait, so 5 + 11 gives 16 and 30 + 170 gives 200. The last
  // case relies on the background sleep time standing at 200, as the test does not set it.
  const Case cases[] = {
      {5, false, 11, 16},   // short pass: waits the rest of the interval
      {20, false, -1, 20},  // long pass: no wait
      {16, false, -1, 16},  // exactly the interval: no wait
      {30, true, 170, 200}, // background: the background sleep time applies
  };
  for (const Case& c : cases) {
    Platform::setInBackground(c.background);
    // Cleared so that each case sees its own wait and not those of the cases before it.
    sc.clock.waits.clear();
    sc.clock.advanceMs(c.passMs);
    Platform::processTimeManager();
    if (c.expectWait < 0) EXPECT_TRUE(sc.clock.waits.empty()) << c.passMs;
    else EXPECT_EQ(sc.clock.waits, std::vector<U32>{U32(c.expectWait)}) << c.passMs;
  }
  // Events stay queued until this call, so all four passes are checked together and in order.
  game.processEvents();
  EXPECT_EQ(game.timeEvents, (std::vector<U32>{16, 20, 16, 200}));
}

TEST(FramePacing, ZeroIntervalNeverWaitsAndPostsEveryPass) {
  ScopedTestClock sc;
  PrefGuard prefs;
  PostedEvents game;
  Pref::timeManagerProcessInterval = 0;
  Platform::processTimeManager();
  Platform::processTimeManager();
  EXPECT_TRUE(sc.clock.waits.empty());
  game.processEvents();
  // No time went by between the passes, yet each one posts an event, so the game still gets its
  // step.
  EXPECT_EQ(game.timeEvents, (std::vector<U32>{0, 0}));
}

TEST(PlatformQuit, PostQuitMessageBecomesOneQuitEventAtTheNextPlatformStep) {
  PostedEvents game;
  Platform::postQuitMessage(3);
  // postQuitMessage just notes the request; the event is queued by the next Platform::process.
  EXPECT_EQ(game.getQueuedEventCount(), 0u);
  Platform::process();
  Platform::process();  // the request is taken once
  game.processEvents();
  EXPECT_EQ(game.quits, 1);
  EXPECT_EQ(Platform::getQuitExitCode(), 3u);
  // Sets the exit code back to 0 for later tests. The process call turns this request into an
  // event too, which is then thrown away unhandled.
  Platform::postQuitMessage(0);
  Platform::process();
  game.clearEventQueue();
}

TEST(PlatformClocks, RealAndVirtualMilliseconds) {
  ScopedTestClock sc;
  sc.clock.advanceMs(1234);
  EXPECT_EQ(Platform::getRealMilliseconds(), 1234u);

  // The virtual clock is shared by the process, so it is reset before the sum 16 + 1024 and again
  // afterwards.
  Platform::resetVirtualMilliseconds();
  Platform::advanceTime(16);
  Platform::advanceTime(1024);
  EXPECT_EQ(Platform::getVirtualMilliseconds(), 1040u);
  Platform::resetVirtualMilliseconds();
}

TEST(PlatformClocks, SystemRealTimeCountsFromProcessStart) {
  // Process start is at most a few minutes ago, never the epoch or boot.
  U32 now = Platform::getSystemClock().getTickCount();
  EXPECT_LT(now, 10u * 60u * 1000u);
}

TEST(PlatformClocks, LocalTimeComesFromTheClockSource) {
  ScopedTestClock sc;
  const char* oldTz = getenv("TZ");
  // Copied because setenv may invalidate the text that getenv returned; after that the pointer
  // serves just to tell whether TZ was set.
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  sc.clock.wallSeconds = 1478281032;  // 2016-11-04 17:37:12 UTC, a Friday

  LocalTime lt;
  // The fields count as in the C library's tm: months from 0 (10 is November), years from 1900
  // (116 is 2016), weekdays from Sunday as 0. Days of the year start at 0, so 305 days up to
  // October in a leap year plus 4 minus 1 gives 308.
  Platform::getLocalTime(lt);
  EXPECT_EQ(lt.sec, 12);
  EXPECT_EQ(lt.min, 37);
  EXPECT_EQ(lt.hour, 17);
  EXPECT_EQ(lt.month, 10);
  EXPECT_EQ(lt.monthday, 4);
  EXPECT_EQ(lt.weekday, 5);
  EXPECT_EQ(lt.year, 116);
  EXPECT_EQ(lt.yearday, 308);
  char buf[64];
  // The order is day, month, year. Day and month are written without padding; the time fields
  // always have two digits.
  EXPECT_STREQ(Platform::getLocalTimeString(buf, sizeof buf), "4/11/2016 17:37:12");

  sc.clock.wallSeconds = 1420070405;  // 2015-01-01 00:00:05: fields padded
  EXPECT_STREQ(Platform::getLocalTimeString(buf, sizeof buf), "1/1/2015 00:00:05");

  if (oldTz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(PlatformRandom, StaysWithinZeroToOneAndVaries) {
  // Started at the opposite ends, so the first value drawn replaces both.
  F32 lo = 1, hi = 0;
  for (int i = 0; i < 10000; ++i) {
    F32 r = Platform::getRandom();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  // With evenly spread values, 10000 draws all missing the lowest hundredth has a chance of about
  // 0.99 to the power 10000, which is practically zero.
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
}

TEST(UserDataDirectory, FollowsXdgDataHomeThenHome) {
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  std::string tmp = corvex::test::makeTempDir("userdata");

  struct Case {
    bool set;
    std::string xdg;
    std::string expect;
  };
  const Case cases[] = {
      {true, tmp + "/xdg/data", tmp + "/xdg/data"},      // created when missing
      {false, "", tmp + "/.local/share"},                // fallback under HOME
      {true, "relative/path", tmp + "/.local/share"},    // invalid: ignored
  };
  // Points the fallback into the temporary folder, so the test creates nothing under the real
  // home.
  setenv("HOME", tmp.c_str(), 1);
  for (const Case& c : cases) {
    if (c.set) setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    StringTableEntry dir = Platform::getUserDataDirectory();
    EXPECT_EQ(std::string(dir), c.expect);
    struct stat st;
    EXPECT_TRUE(stat(c.expect.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.expect;
    // Compares pointers, not text: asking again must return the same string table entry.
    EXPECT_EQ(dir, Platform::getUserDataDirectory());  // interned
  }

  // A folder that cannot be made gives "".
  corvex::test::writeFile(tmp + "/file", "x");
  // A folder cannot be created below a regular file, so this path fails whatever rights the user
  // has.
  setenv("XDG_DATA_HOME", (tmp + "/file/sub").c_str(), 1);
  EXPECT_STREQ(Platform::getUserDataDirectory(), "");

  setenv("HOME", oldHome.c_str(), 1);
  setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  corvex::test::removeTree(tmp);
}
