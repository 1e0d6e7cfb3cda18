#include <gtest/gtest.h>

#include <cmath>

#include "C2D/sprites/c2dScroller.h"
#include "console/simTestUtil.h"

namespace c2dScrollerTest {

using corvex::test::SimTest;

class C2DScroller : public SimTest {};

// Distance between two offsets taken modulo one repeat.
double wrappedDistance(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 1.0);
  return std::min(d, 1.0 - d);
}

// scrollX +-50 on an object 100 wide with repeat 2: 0.016 of a repeat each
// 16 ms tick. Over 150 ticks (two wraps) the interpolated offset at every
// fraction follows the straight line modulo one, so it never steps back, and
// the stored offsets stay within a tick of (-1, 1).
TEST_F(C2DScroller, OffsetsFollowTheScrollAcrossWrapsInBothDirections) {
  for (const F32 speed : {50.0f, -50.0f}) {
    c2dScroller scroller;
    scroller.setSize(Point2F(100, 10));
    scroller.setRepeat(2, 1);
    scroller.setScroll(speed, 0);
    scroller.setScrollPosition(30, 0);  // 0.6 of a repeat
    const double start = 0.6, step = speed > 0 ? 0.016 : -0.016;
    double lastInterpolated = start;
    for (int tick = 1; tick <= 150; ++tick) {
      scroller.advanceScroll(0.016f);
      const double current = scroller.getCurrentTickOffset().x, previous = scroller.getPreviousTickOffset().x;
      // Unwrapped for at most the one tick whose pair straddles the boundary.
      ASSERT_LT(std::fabs(scroller.getScrollOffset().x), 1.02f) << tick;
      ASSERT_LT(wrappedDistance(current, start + step * tick), 1e-4) << speed << " tick " << tick;
      // The pair is never split by a wrap: it moves the scroll's way.
      ASSERT_NEAR(current - previous, step, 1e-4) << speed << " tick " << tick;
      for (const F32 fraction : {0.75f, 0.5f, 0.25f, 0.0f}) {
        scroller.interpolateTick(fraction);
        const double shown = scroller.getRenderOffset().x;
        const double expected = start + step * (tick - fraction);
        ASSERT_LT(wrappedDistance(shown, expected), 1e-4) << speed << " tick " << tick << " fraction " << fraction;
        // Within a tick the shown offset moves only the scroll's way.
        if (fraction != 0.75f) {
          ASSERT_GT((shown - lastInterpolated) * step, 0.0) << tick;
        }
        lastInterpolated = shown;
      }
    }
    EXPECT_EQ(scroller.getScrollOffset().y, 0.0f);
  }
}

// The wrap waits a tick when the boundary lies between the two offsets.
TEST_F(C2DScroller, WrapHappensOnTheTickAfterTheBoundary) {
  c2dScroller scroller;
  scroller.setSize(Point2F(100, 100));
  scroller.setRepeat(2, 2);
  scroller.setScroll(50, 50);
  scroller.setScrollOffset(0.99f, 0.99f);
  scroller.advanceScroll(0.016f);
  EXPECT_NEAR(scroller.getPreviousTickOffset().x, 0.99f, 1e-6);
  EXPECT_NEAR(scroller.getCurrentTickOffset().x, 1.006f, 1e-6);
  scroller.advanceScroll(0.016f);
  EXPECT_NEAR(scroller.getPreviousTickOffset().x, 0.006f, 1e-5);
  EXPECT_NEAR(scroller.getCurrentTickOffset().x, 0.022f, 1e-5);
  EXPECT_NEAR(scroller.getScrollOffset().y, 0.022f, 1e-5);
}

TEST_F(C2DScroller, ClampOnlyWithOneRepeatNoScrollAndNoOffset) {
  struct Case {
    F32 repeat, scroll;
    F64 offset;
    bool clamp;
  } cases[] = {
      {1, 0, 0, true},           {1.00009f, 0, 0, true},   {1.0002f, 0, 0, false}, {2, 0, 0, false},
      {0.5f, 0, 0, false},       {1, 0.00009f, 0, true},   {1, 0.001f, 0, false},  {1, -3, 0, false},
      {1, 0, 0.00009, true},     {1, 0, -0.25, false},     {1, 0, 0.5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c2dScroller::clampAxis(c.repeat, c.scroll, c.offset), c.clamp)
        << c.repeat << " " << c.scroll << " " << c.offset;
}

}  // namespace c2dScrollerTest
