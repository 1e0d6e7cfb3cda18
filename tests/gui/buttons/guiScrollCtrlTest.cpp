// The scroll control: layout for a table of content and view sizes, scrolling
// by regions, keys and the wheel, thumb sizes and dragging, auto-repeat, and
// a profile whose picture is short.
#include "gui/containers/guiScrollCtrl.h"

#include <gtest/gtest.h>

#include <string>

#include "console/simTestUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

using corvex::test::SimTest;

namespace {

class ScrollCtrl : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Platform::resetVirtualMilliseconds();
    mProfile = make<GuiControlProfile>("ScrollTestProfile");
    mProfile->mBorderThickness = 0;
    mProfile->mModal = true;
  }

  // A scroll control of the given size holding one child of the given size.
  GuiScrollCtrl* scroll(Point2I view, Point2I child, const char* hBar = "dynamic", const char* vBar = "dynamic",
                        GuiControl* parent = nullptr) {
    auto* s = new GuiScrollCtrl;
    s->setControlProfile(mProfile);
    s->setFieldByName("hScrollBar", hBar);
    s->setFieldByName("vScrollBar", vBar);
    s->resize(Point2I(0, 0), view);
    EXPECT_TRUE(s->registerObject());
    auto* c = new GuiControl;
    c->setControlProfile(mProfile);
    c->resize(Point2I(0, 0), child);
    EXPECT_TRUE(c->registerObject());
    s->addObject(c);
    if (parent) parent->addObject(s);
    return s;
  }
  GuiControl* content(GuiScrollCtrl* s) { return static_cast<GuiControl*>((*s)[0]); }

  static GuiEvent at(S32 x, S32 y, U8 modifier = 0) {
    GuiEvent e;
    e.mousePoint.set(x, y);
    e.modifier = modifier;
    return e;
  }

  GuiControlProfile* mProfile = nullptr;
};

struct LayoutCase {
  const char* name;
  Point2I view, child;
  const char* hBar;
  const char* vBar;
  Point2I contentExt;
  bool hEnabled, vEnabled, hasH, hasV;
  Point2I bottom;  // scroll position after scrollToBottom
};

TEST_F(ScrollCtrl, LayoutForContentAndViewSizes) {
  const LayoutCase cases[] = {
      {"fits, dynamic", {200, 200}, {100, 100}, "dynamic", "dynamic", {200, 200}, false, false, false, false, {0, 0}},
      {"exactly fits", {200, 200}, {200, 200}, "dynamic", "dynamic", {200, 200}, false, false, false, false, {0, 0}},
      {"10 taller: vertical only", {200, 200}, {100, 210}, "dynamic", "dynamic", {184, 200}, false, true, false, true,
       {0, 10}},
      {"vertical bar makes it too wide", {200, 200}, {190, 210}, "dynamic", "dynamic", {184, 184}, true, true, true,
       true, {0, 26}},
      {"wider only", {200, 200}, {300, 100}, "dynamic", "dynamic", {200, 184}, true, false, true, false, {0, 0}},
      {"500 high in 200", {200, 200}, {100, 500}, "alwaysOff", "dynamic", {184, 200}, false, true, false, true,
       {0, 300}},
      {"bars always on, small child", {200, 200}, {100, 100}, "alwaysOn", "alwaysOn", {184, 184}, true, true, false,
       false, {0, 0}},
      {"bars always off, big child", {200, 200}, {400, 400}, "alwaysOff", "alwaysOff", {200, 200}, false, false, true,
       true, {0, 200}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    GuiScrollCtrl* s = scroll(c.view, c.child, c.hBar, c.vBar);
    EXPECT_EQ(s->getContentExtent(), c.contentExt);
    EXPECT_EQ(s->isHBarEnabled(), c.hEnabled);
    EXPECT_EQ(s->isVBarEnabled(), c.vEnabled);
    EXPECT_EQ(s->hasHScrollBar(), c.hasH);
    EXPECT_EQ(s->hasVScrollBar(), c.hasV);
    EXPECT_EQ(content(s)->getPosition(), Point2I(0, 0));
    EXPECT_EQ(call(s, "scrollToBottom"), "");
    EXPECT_EQ(s->getScrollPosition(), c.bottom);
    EXPECT_EQ(content(s)->getPosition(), -c.bottom);
    call(s, "scrollToTop");
    EXPECT_EQ(s->getScrollPosition(), Point2I(0, 0));
    s->deleteObject();
  }
}

TEST_F(ScrollCtrl, BorderAndMarginPlaceTheContent) {
  mProfile->mBorderThickness = 2;
  auto* s = new GuiScrollCtrl;
  s->setControlProfile(mProfile);
  s->setFieldByName("hScrollBar", "alwaysOff");
  s->setFieldByName("vScrollBar", "alwaysOff");
  s->setFieldByName("childMargin", "5 3");
  s->resize(Point2I(0, 0), Point2I(100, 80));
  ASSERT_TRUE(s->registerObject());
  auto* c = make<GuiControl>();
  c->resize(Point2I(40, 40), Point2I(300, 300));
  s->addObject(c);
  EXPECT_EQ(s->getContentPos(), Point2I(7, 5));
  EXPECT_EQ(s->getContentExtent(), Point2I(86, 70));
  // A child placed inside the view moves back to the content origin.
  EXPECT_EQ(c->getPosition(), Point2I(7, 5));
  call(s, "setScrollPosition", "50", "60");
  EXPECT_EQ(call(s, "getScrollPositionX"), "50");
  EXPECT_EQ(call(s, "getScrollPositionY"), "60");
  EXPECT_EQ(c->getPosition(), Point2I(-43, -55));
  // Out of range both ways is kept in range.
  call(s, "setScrollPosition", "-20", "100000");
  EXPECT_EQ(s->getScrollPosition(), Point2I(0, 230));
}

TEST_F(ScrollCtrl, ShrinkingChildAtTheEndLeavesNoGap) {
  GuiScrollCtrl* s = scroll({200, 200}, {100, 500}, "alwaysOff", "dynamic");
  s->scrollTo(0, 300);
  content(s)->resize(content(s)->getPosition(), Point2I(100, 350));
  EXPECT_EQ(s->getScrollPosition(), Point2I(0, 150));
  EXPECT_EQ(content(s)->getPosition(), Point2I(0, -150));
  // Smaller than the view: back at the origin, never past it.
  content(s)->resize(content(s)->getPosition(), Point2I(100, 50));
  EXPECT_EQ(content(s)->getPosition(), Point2I(0, 0));
  EXPECT_EQ(s->getScrollPosition(), Point2I(0, 0));
}

TEST_F(ScrollCtrl, ScrollRectVisibleScrollsTheLeast) {
  GuiScrollCtrl* s = scroll({200, 200}, {100, 1000}, "alwaysOff", "alwaysOn");
  s->scrollRectVisible(RectI(0, 500, 10, 20));
  EXPECT_EQ(s->getScrollPosition().y, 320);  // bottom edge at the view's bottom
  s->scrollRectVisible(RectI(0, 400, 10, 20));
  EXPECT_EQ(s->getScrollPosition().y, 320);  // already visible
  s->scrollRectVisible(RectI(0, 100, 10, 20));
  EXPECT_EQ(s->getScrollPosition().y, 100);  // top edge at the view's top
  // Taller than the view: cut to it, so its start shows.
  s->scrollRectVisible(RectI(0, 600, 10, 900));
  EXPECT_EQ(s->getScrollPosition().y, 600);
}

TEST_F(ScrollCtrl, RegionAndKeySteps) {
  // Rows and columns of a plain control are 30; a page is the view less a row.
  GuiScrollCtrl* s = scroll({200, 200}, {1000, 1000}, "alwaysOn", "alwaysOn");
  ASSERT_EQ(s->getContentExtent(), Point2I(184, 184));
  struct Step {
    GuiScrollCtrl::Region region;
    Point2I expected;
  };
  const Step steps[] = {
      {GuiScrollCtrl::DownArrow, {0, 30}},   {GuiScrollCtrl::DownPage, {0, 184}}, {GuiScrollCtrl::UpArrow, {0, 154}},
      {GuiScrollCtrl::UpPage, {0, 0}},       {GuiScrollCtrl::UpPage, {0, 0}},     {GuiScrollCtrl::RightArrow, {30, 0}},
      {GuiScrollCtrl::RightPage, {184, 0}},  {GuiScrollCtrl::LeftArrow, {154, 0}}, {GuiScrollCtrl::LeftPage, {0, 0}},
      {GuiScrollCtrl::VertThumb, {0, 0}},    {GuiScrollCtrl::None, {0, 0}},
  };
  for (const Step& step : steps) {
    s->scrollByRegion(step.region);
    EXPECT_EQ(s->getScrollPosition(), step.expected) << "region " << step.region;
  }

  struct Key {
    U8 code;
    Point2I expected;
  };
  const Key keys[] = {{KEY_DOWN, {0, 30}}, {KEY_PAGE_DOWN, {0, 184}}, {KEY_UP, {0, 154}}, {KEY_PAGE_UP, {0, 0}},
                      {KEY_RIGHT, {30, 0}}, {KEY_LEFT, {0, 0}}};
  for (const Key& k : keys) {
    GuiEvent e;
    e.keyCode = k.code;
    EXPECT_TRUE(s->onKeyDown(e));
    EXPECT_EQ(s->getScrollPosition(), k.expected) << "key " << int(k.code);
  }
  // Scrolling keys are taken even with nothing to scroll.
  GuiScrollCtrl* empty = make<GuiScrollCtrl>();
  GuiEvent e;
  e.keyCode = KEY_PAGE_DOWN;
  EXPECT_TRUE(empty->onKeyDown(e));
}

TEST_F(ScrollCtrl, PageOfAViewNoTallerThanARowIsOnePixel) {
  GuiScrollCtrl* s = scroll({100, 40}, {50, 400}, "alwaysOff", "alwaysOn");
  ASSERT_EQ(s->getContentExtent().y, 40);
  s->scrollByRegion(GuiScrollCtrl::DownPage);
  EXPECT_EQ(s->getScrollPosition().y, 10);  // 40 - 30
  GuiScrollCtrl* t = scroll({100, 30}, {50, 400}, "alwaysOff", "alwaysOn");
  t->scrollByRegion(GuiScrollCtrl::DownPage);
  EXPECT_EQ(t->getScrollPosition().y, 1);
}

TEST_F(ScrollCtrl, ThumbSizeAndPositionFollowTheScroll) {
  // Trough from y 16 to 184 (168 long) beside a 200-high view of 500.
  GuiScrollCtrl* s = scroll({200, 200}, {100, 500}, "alwaysOff", "alwaysOn");
  ASSERT_EQ(s->getVTrackRect(), RectI(184, 16, 16, 168));
  EXPECT_EQ(s->getVThumbSize(), 67);  // 168 * 200 / 500
  struct Case {
    S32 scroll, thumbPos;
  };
  const Case cases[] = {{0, 16}, {150, 66}, {300, 117}, {299, 116}};
  for (const Case& c : cases) {
    s->scrollTo(0, c.scroll);
    EXPECT_EQ(s->getVThumbPos(), c.thumbPos) << "scroll " << c.scroll;
  }
  // A huge child keeps the base size.
  GuiScrollCtrl* big = scroll({200, 200}, {100, 100000}, "alwaysOff", "alwaysOn");
  EXPECT_EQ(big->getVThumbSize(), big->getBaseThumbSize());
  big->setFieldByName("constantThumbHeight", "1");
  big->computeSizes();
  EXPECT_EQ(big->getVThumbSize(), big->getBaseThumbSize());
}

TEST_F(ScrollCtrl, HitRegions) {
  GuiScrollCtrl* s = scroll({200, 200}, {1000, 500}, "alwaysOn", "alwaysOn");
  // Vertical: arrows 16 long, trough 16..168, thumb at its top.
  const S32 vx = 190;
  struct Case {
    Point2I pt;
    GuiScrollCtrl::Region region;
  };
  const S32 thumbEnd = s->getVThumbPos() + s->getVThumbSize();
  const S32 hThumbEnd = s->getHThumbPos() + s->getHThumbSize();
  const S32 hy = s->getHTrackRect().point.y + 2;
  const Case cases[] = {
      {{vx, 0}, GuiScrollCtrl::UpArrow},
      {{vx, 15}, GuiScrollCtrl::UpArrow},
      {{vx, 16}, GuiScrollCtrl::VertThumb},
      {{vx, thumbEnd - 1}, GuiScrollCtrl::VertThumb},
      {{vx, thumbEnd}, GuiScrollCtrl::DownPage},
      {{vx, s->getDownArrowRect().point.y}, GuiScrollCtrl::DownArrow},
      {{5, hy}, GuiScrollCtrl::LeftArrow},
      {{16, hy}, GuiScrollCtrl::HorizThumb},
      {{hThumbEnd, hy}, GuiScrollCtrl::RightPage},
      {{s->getRightArrowRect().point.x, hy}, GuiScrollCtrl::RightArrow},
      {{50, 50}, GuiScrollCtrl::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s->findHitRegion(c.pt), c.region) << c.pt.x << "," << c.pt.y;
  s->scrollTo(0, 300);
  EXPECT_EQ(s->findHitRegion(Point2I(vx, 20)), GuiScrollCtrl::UpPage);
  // Mouse hits on the bars and border belong to the scroll control.
  EXPECT_EQ(s->findHitControl(Point2I(vx, 50)), s);
  EXPECT_EQ(s->findHitControl(Point2I(50, hy)), s);
  EXPECT_EQ(s->findHitControl(Point2I(50, 50)), content(s));
}

TEST_F(ScrollCtrl, ThumbDragScrollsAndSnapsBackBeyondTolerance) {
  GuiScrollCtrl* s = scroll({200, 200}, {100, 500}, "alwaysOff", "alwaysOn");
  s->scrollTo(0, 30);
  const S32 grab = s->getVThumbPos() + 4;
  s->onMouseDown(at(190, grab));
  ASSERT_EQ(s->getHitRegion(), GuiScrollCtrl::VertThumb);
  EXPECT_EQ(s->getScrollPosition().y, 30);  // a thumb press does not scroll

  // The thumb to the trough's top + 50: 300 * 50 / (168 - 67).
  s->onMouseDragged(at(190, 16 + 50 + 4));
  EXPECT_EQ(s->getScrollPosition().y, 148);
  // Past the end is kept in range.
  s->onMouseDragged(at(190, 190));
  EXPECT_EQ(s->getScrollPosition().y, 300);
  // 130 pixels left of the trough is still a drag; 131 snaps back.
  s->onMouseDragged(at(184 - 130, 16 + 50 + 4));
  EXPECT_EQ(s->getScrollPosition().y, 148);
  s->onMouseDragged(at(184 - 131, 16 + 50 + 4));
  EXPECT_EQ(s->getScrollPosition().y, 30);
  s->onMouseUp(at(190, 100));
  EXPECT_EQ(s->getHitRegion(), GuiScrollCtrl::None);
  EXPECT_FALSE(s->isDepressed());
}

TEST_F(ScrollCtrl, ThumbInATroughWithNoRoomStaysInsideAndDoesNotDivide) {
  // A 40-high view leaves a trough 8 long, shorter than the thumb's base
  // size: the thumb fills it and dragging changes nothing.
  for (const char* constant : {"0", "1"}) {
    SCOPED_TRACE(constant);
    GuiScrollCtrl* s = scroll({100, 40}, {50, 400}, "alwaysOff", "alwaysOn");
    s->setFieldByName("constantThumbHeight", constant);
    s->computeSizes();
    const RectI track = s->getVTrackRect();
    ASSERT_EQ(track.extent.y, 8);
    for (S32 y : {0, 200, 360}) {
      s->scrollTo(0, y);
      EXPECT_GE(s->getVThumbPos(), track.point.y);
      EXPECT_LE(s->getVThumbPos() + s->getVThumbSize(), track.point.y + track.extent.y);
    }
    s->scrollTo(0, 100);
    s->onMouseDown(at(90, track.point.y + 1));
    ASSERT_EQ(s->getHitRegion(), GuiScrollCtrl::VertThumb);
    s->onMouseDragged(at(90, track.point.y + 5));
    EXPECT_EQ(s->getScrollPosition().y, 100);
    s->onMouseUp(at(90, 0));
  }
  // A view too small for its arrows: the trough length is negative.
  GuiScrollCtrl* tiny = scroll({40, 20}, {50, 400}, "alwaysOff", "alwaysOn");
  EXPECT_LT(tiny->getVTrackRect().extent.y, 0);
  EXPECT_EQ(tiny->getVThumbSize(), 0);
  tiny->scrollTo(0, 200);
  EXPECT_EQ(tiny->getVThumbPos(), tiny->getVTrackRect().point.y);
}

TEST_F(ScrollCtrl, HeldArrowRepeatsAfterHalfASecond) {
  GuiScrollCtrl* s = scroll({200, 200}, {100, 5000}, "alwaysOff", "alwaysOn");
  Platform::advanceTime(1000);
  s->onMouseDown(at(190, s->getDownArrowRect().point.y));
  ASSERT_EQ(s->getHitRegion(), GuiScrollCtrl::DownArrow);
  EXPECT_EQ(s->getScrollPosition().y, 30);  // one line at the press
  // The first repeat time lies in the future: no repeat before 520 ms.
  for (int frame = 0; frame < 52; ++frame) {
    Platform::advanceTime(10);
    s->onPreRender();
  }
  EXPECT_EQ(s->getScrollPosition().y, 30);
  Platform::advanceTime(1);
  s->onPreRender();
  EXPECT_EQ(s->getScrollPosition().y, 60);
  // Then one line per frame about every 20 ms.
  Platform::advanceTime(20);
  s->onPreRender();
  EXPECT_EQ(s->getScrollPosition().y, 60);
  Platform::advanceTime(1);
  s->onPreRender();
  EXPECT_EQ(s->getScrollPosition().y, 90);
  s->onMouseUp(at(190, 190));
  Platform::advanceTime(1000);
  s->onPreRender();
  EXPECT_EQ(s->getScrollPosition().y, 90);
}

TEST_F(ScrollCtrl, HeldPageRepeatsEvery200Ms) {
  GuiScrollCtrl* s = scroll({200, 200}, {100, 5000}, "alwaysOff", "alwaysOn");
  s->onMouseDown(at(190, 150));
  ASSERT_EQ(s->getHitRegion(), GuiScrollCtrl::DownPage);
  EXPECT_EQ(s->getScrollPosition().y, 170);
  Platform::advanceTime(700);
  s->onPreRender();
  EXPECT_EQ(s->getScrollPosition().y, 170);
  Platform::advanceTime(1);
  s->onPreRender();
  EXPECT_EQ(s->getScrollPosition().y, 340);
  // Dragged off the region, the press no longer repeats.
  s->onMouseDragged(at(50, 50));
  EXPECT_FALSE(s->isDepressed());
  Platform::advanceTime(500);
  s->onPreRender();
  EXPECT_EQ(s->getScrollPosition().y, 340);
}

TEST_F(ScrollCtrl, WheelStepsAndPassesOnAtTheEnd) {
  GuiCanvas* canvas = make<GuiCanvas>();
  canvas->resize(Point2I(0, 0), Point2I(640, 480));
  GuiScrollCtrl* outer = scroll({300, 300}, {200, 1000}, "alwaysOff", "alwaysOn", canvas);
  GuiScrollCtrl* inner = scroll({150, 150}, {100, 200}, "alwaysOff", "alwaysOn", content(outer));
  ASSERT_TRUE(inner->isAwake());
  // Rows of 30; a page with control held is the view less a row.
  EXPECT_TRUE(inner->onMouseWheelDown(at(10, 10)));
  EXPECT_EQ(inner->getScrollPosition().y, 30);
  EXPECT_TRUE(outer->onMouseWheelDown(at(10, 10, SI_LCTRL)));
  EXPECT_EQ(outer->getScrollPosition().y, 270);
  EXPECT_TRUE(outer->onMouseWheelUp(at(10, 10)));
  EXPECT_EQ(outer->getScrollPosition().y, 240);
  // The inner one at its end hands the wheel to the outer one.
  inner->scrollTo(0, 50);
  EXPECT_TRUE(inner->onMouseWheelDown(at(10, 10)));
  EXPECT_EQ(inner->getScrollPosition().y, 50);
  EXPECT_EQ(outer->getScrollPosition().y, 270);
  // Asleep or hidden, the wheel is not taken.
  inner->setVisible(false);
  EXPECT_FALSE(inner->onMouseWheelDown(at(10, 10)));
}

TEST_F(ScrollCtrl, ShortBitmapArrayIsRefusedAtWakeAndStillDraws) {
  GuiCanvas* canvas = make<GuiCanvas>();
  canvas->resize(Point2I(0, 0), Point2I(640, 480));
  capture.clear();
  GuiScrollCtrl* s = scroll({200, 200}, {100, 500}, "alwaysOff", "alwaysOn", canvas);
  ASSERT_TRUE(s->isAwake());
  EXPECT_FALSE(s->hasBitmapPieces());
  EXPECT_EQ(linesWith("GuiScrollCtrl::onWake - profile ScrollTestProfile gives 0 of the 37").size(), 1u);
  // The layout keeps the default metrics and still scrolls.
  EXPECT_EQ(s->getScrollBarThickness(), 16);
  s->scrollByRegion(GuiScrollCtrl::DownArrow);
  EXPECT_EQ(s->getScrollPosition().y, 30);
  s->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));  // no GL: draws nothing, reads nothing past the array
}

TEST_F(ScrollCtrl, NoChildIsReportedAtWakeAndNothingScrolls) {
  GuiCanvas* canvas = make<GuiCanvas>();
  canvas->resize(Point2I(0, 0), Point2I(640, 480));
  auto* s = new GuiScrollCtrl;
  s->setControlProfile(mProfile);
  ASSERT_TRUE(s->registerObjectNamed("EmptyScroll"));
  capture.clear();
  canvas->addObject(s);
  EXPECT_EQ(linesWith("GuiScrollCtrl::onWake - EmptyScroll has no content control").size(), 1u);
  call(s, "scrollToBottom");
  call(s, "setScrollPosition", "10", "10");
  EXPECT_EQ(call(s, "getScrollPositionY"), "0");
  s->onMouseDown(at(190, 190));
  s->onMouseUp(at(190, 190));
  s->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
}

}  // namespace
