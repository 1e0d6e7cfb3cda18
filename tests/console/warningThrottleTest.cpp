// The rate limit of warnings a remote peer can repeat.
#include "console/warningThrottle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"

TEST(WarningThrottle, OneLineAnIntervalWithTheCountHeldBack) {
  struct Step {
    U32 now;
    bool admitted;
    U32 held;
  } steps[] = {
      {5000, true, 0},   // the first always prints
      {5001, false, 0},  // held back
      {5999, false, 0},  // still within the interval
      {6000, true, 2},   // a second on: prints with the two held back
      {9000, true, 0},   // a quiet spell: nothing was held
      {9500, false, 0},
      {4294967000u, true, 1},  // far later (the clock's wrap) is not "within"
  };
  Con::WarningThrottle throttle;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    U32 held = 99;
    EXPECT_EQ(throttle.admit(s.now, held), s.admitted);
    EXPECT_EQ(held, s.held);
  }
}

TEST(WarningThrottle, PrintsTheWarningAndThenOnlyCounts) {
  corvex::test::ConsoleCapture cap;
  Con::WarningThrottle throttle;
  for (int i = 0; i < 1000; ++i) throttle.warnf("peer %d sent junk", i);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_NE(cap.lines()[0].find("peer 0 sent junk"), std::string::npos);
}
