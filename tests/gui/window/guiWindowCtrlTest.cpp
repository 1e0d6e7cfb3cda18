// The window control inside a 640 x 480 content control, driven by mouse and
// key events through the canvas: moving and resizing within the parent,
// minimizing into rows that fit the parent, maximizing and restoring, the
// close command, Ctrl+Tab between windows, Tab inside a window, cursors and
// the profile it needs.
#include <gtest/gtest.h>

#include "gui/containers/guiWindowCtrl.h"
#include "platform/platformInput.h"
#include "windowTestUtil.h"

using namespace corvex::test;

namespace {

class GuiWindow : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    winProfile = pieceProfile("WinProfile", 23);
  }
  // A window in `parent` (the content control when null).
  GuiWindowCtrl* window(const char* name, RectI bounds, const char* fields = "", GuiControl* parent = nullptr) {
    Con::evaluatef("new GuiWindowCtrl(%s) { profile = \"WinProfile\"; text = \"%s\"; position = \"%d %d\"; "
                   "extent = \"%d %d\"; %s };",
                   name, name, bounds.point.x, bounds.point.y, bounds.extent.x, bounds.extent.y, fields);
    GuiWindowCtrl* w = object<GuiWindowCtrl>(name);
    EXPECT_TRUE(w) << name;
    if (w) (parent ? parent : content)->addObject(w);
    return w;
  }
  // Global point of a spot in the window (local coordinates).
  static Point2I at(GuiWindowCtrl* w, S32 x, S32 y) { return w->localToGlobalCoord(Point2I(x, y)); }
  void clickLocal(GuiWindowCtrl* w, Point2I local) {
    const Point2I p = at(w, local.x, local.y);
    pressAt(p.x, p.y);
    releaseAt(p.x, p.y);
  }
  void clickMinimize(GuiWindowCtrl* w) { clickLocal(w, w->getMinimizeButton().point + Point2I(4, 4)); }
  void clickMaximize(GuiWindowCtrl* w) { clickLocal(w, w->getMaximizeButton().point + Point2I(4, 4)); }

  GuiControlProfile* winProfile = nullptr;
};

TEST_F(GuiWindow, WakesWithTitleAndButtonsFromThePieces) {
  GuiWindowCtrl* w = window("W", RectI(100, 100, 200, 150));
  ASSERT_TRUE(w->isAwake());
  EXPECT_EQ(w->getTitleHeight(), 20);  // piece 0 is 16 high
  // Left-justified title: the buttons sit at the right end.
  EXPECT_EQ(w->getCloseButton(), RectI(184, 0, 16, 16));
  EXPECT_EQ(w->getMaximizeButton(), RectI(166, 0, 16, 16));
  EXPECT_EQ(w->getMinimizeButton(), RectI(148, 0, 16, 16));
  // A resize places them again.
  w->resize(w->getPosition(), Point2I(300, 150));
  EXPECT_EQ(w->getCloseButton(), RectI(284, 0, 16, 16));

  // Right-justified titles put the buttons at the left, after the text offset.
  pieceProfile("RightProfile", 23, "justify = \"right\"; textOffset = \"3 2\";");
  GuiWindowCtrl* r = window("R", RectI(0, 0, 200, 150), "profile = \"RightProfile\";");
  EXPECT_EQ(r->getCloseButton(), RectI(3, 2, 16, 16));
  EXPECT_EQ(r->getMinimizeButton(), RectI(21, 2, 16, 16));
  EXPECT_EQ(r->getMaximizeButton(), RectI(39, 2, 16, 16));
}

TEST_F(GuiWindow, ProfileWithoutTwentyThreePiecesDoesNotWake) {
  pieceProfile("ShortProfile", 22);
  GuiWindowCtrl* w = window("Short", RectI(0, 0, 200, 150), "profile = \"ShortProfile\";");
  (void)w;
  EXPECT_EQ(object<GuiWindowCtrl>("Short"), nullptr) << "a failed wake deletes the control";
  EXPECT_FALSE(linesWith("GuiWindowCtrl::onWake - profile ShortProfile has 22 of the 23").empty());
  EXPECT_FALSE(linesWith("failed onWake").empty());
}

TEST_F(GuiWindow, MovesAndResizesInsideTheParent) {
  struct Case {
    const char* what;
    Point2I grab;  // local point pressed
    Point2I by;    // pointer movement
    const char* fields;
    const char* expected;
  };
  const Case cases[] = {
      {"title drag", {20, 5}, {50, 30}, "", "150 130 200 150"},
      {"title drag past the right edge stops flush", {20, 5}, {1000, 0}, "", "440 100 200 150"},
      {"title drag past the top-left corner", {20, 5}, {-500, -500}, "", "0 0 200 150"},
      {"title drag when it cannot move", {20, 5}, {50, 30}, "canMove = 0;", "100 100 200 150"},
      {"corner drag", {195, 145}, {40, 20}, "", "100 100 240 170"},
      {"corner drag to below the minimum", {195, 145}, {-500, -500}, "", "100 100 60 40"},
      {"corner drag past the parent's size", {195, 145}, {1000, 1000}, "", "100 100 640 480"},
      {"right edge", {195, 60}, {30, 30}, "", "100 100 230 150"},
      {"bottom edge", {50, 145}, {30, 30}, "", "100 100 200 180"},
      {"right edge that cannot resize", {195, 60}, {30, 30}, "resizeWidth = 0;", "100 100 200 150"},
      {"client area", {50, 60}, {30, 30}, "", "100 100 200 150"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Mover" + std::to_string(n++);
    std::string fields = std::string("minExtent = \"60 40\"; ") + c.fields;
    GuiWindowCtrl* w = window(name.c_str(), RectI(100, 100, 200, 150), fields.c_str());
    const Point2I from = at(w, c.grab.x, c.grab.y);
    drag(from, from + c.by);
    EXPECT_EQ(rectText(w), c.expected) << c.what;
    EXPECT_EQ(canvas->getMouseLockedControl(), nullptr) << c.what;
    w->deleteObject();
  }
}

TEST_F(GuiWindow, MinimizedWindowsLineUpAlongTheBottom) {
  GuiWindowCtrl* w[3];
  for (int i = 0; i < 3; i++) {
    const std::string name = "Min" + std::to_string(i);
    w[i] = window(name.c_str(), RectI(210 * i, 40, 200, 150));
  }
  for (GuiWindowCtrl* win : w) clickMinimize(win);
  EXPECT_EQ(rectText(w[0]), "2 456 98 20");
  EXPECT_EQ(rectText(w[1]), "102 456 98 20");
  EXPECT_EQ(rectText(w[2]), "202 456 98 20");
  EXPECT_TRUE(w[1]->isMinimized());
  // The buttons follow the small title bar.
  EXPECT_EQ(w[1]->getCloseButton(), RectI(82, 0, 16, 16));
  // A minimized window takes the hit for its whole rectangle.
  EXPECT_EQ(w[1]->findHitControl(Point2I(10, 10)), w[1]);

  // Restoring frees the slot; the next minimized window takes it.
  clickMinimize(w[0]);
  EXPECT_EQ(rectText(w[0]), "0 40 200 150");
  GuiWindowCtrl* late = window("Late", RectI(300, 250, 200, 150));
  clickMinimize(late);
  EXPECT_EQ(rectText(late), "2 456 98 20");
}

TEST_F(GuiWindow, MinimizedWindowsWrapWithinANarrowParent) {
  // 250 wide: two 100-pixel columns fit, so the third window starts a row
  // above instead of sitting past the right edge.
  GuiControl* narrow = new GuiControl;
  narrow->setControlProfile(plain);
  ASSERT_TRUE(narrow->registerObjectNamed("Narrow"));
  narrow->resize(Point2I(0, 0), Point2I(250, 200));
  content->addObject(narrow);
  const char* expected[] = {"2 176 98 20", "102 176 98 20", "2 154 98 20", "102 154 98 20", "2 132 98 20"};
  for (int i = 0; i < 5; i++) {
    const std::string name = "Narrow" + std::to_string(i);
    GuiWindowCtrl* w = window(name.c_str(), RectI(10, 10, 200, 150), "", narrow);
    clickMinimize(w);
    EXPECT_EQ(rectText(w), expected[i]) << i;
    EXPECT_LE(w->getLeft() + w->getWidth(), narrow->getWidth()) << i;
  }

  // Too narrow a parent (below 100) leaves the window as it is.
  narrow->resize(Point2I(0, 0), Point2I(90, 200));
  GuiWindowCtrl* w = window("TooNarrow", RectI(0, 0, 80, 100), "", narrow);
  w->toggleMinimize();
  EXPECT_FALSE(w->isMinimized());
  EXPECT_EQ(rectText(w), "0 0 80 100");
}

TEST_F(GuiWindow, MaximizeMinimizeAndRestoreKeepTheStandardBounds) {
  GuiWindowCtrl* w = window("Big", RectI(120, 80, 200, 150));
  clickMaximize(w);
  EXPECT_EQ(rectText(w), "0 0 640 480");
  EXPECT_TRUE(w->isMaximized());
  clickMinimize(w);
  EXPECT_EQ(rectText(w), "2 456 98 20");
  EXPECT_FALSE(w->isMaximized());
  EXPECT_TRUE(w->isMinimized());
  clickMinimize(w);  // restore
  EXPECT_EQ(rectText(w), "120 80 200 150");
  EXPECT_FALSE(w->isMinimized());

  // Straight from minimized to maximized and back to the first bounds.
  clickMinimize(w);
  clickMaximize(w);
  EXPECT_EQ(rectText(w), "0 0 640 480");
  clickMaximize(w);
  EXPECT_EQ(rectText(w), "120 80 200 150");

  // Restored bounds are kept inside a parent that shrank meanwhile.
  clickMaximize(w);
  content->resize(Point2I(0, 0), Point2I(250, 200));
  w->toggleMaximize();
  EXPECT_EQ(rectText(w), "50 50 200 150");
}

TEST_F(GuiWindow, CloseCommandRunsOnlyWhenReleasedOnTheButton) {
  GuiWindowCtrl* w = window("Closer", RectI(100, 100, 200, 150), "closeCommand = \"$closed++;\";");
  Con::setVariable("$closed", "0");
  const Point2I button = at(w, 188, 4);
  pressAt(button.x, button.y);
  releaseAt(button.x - 60, button.y + 40);
  EXPECT_STREQ(Con::getVariable("$closed"), "0");
  EXPECT_EQ(rectText(w), "100 100 200 150") << "a button press never moves the window";
  pressAt(button.x, button.y);
  releaseAt(button.x, button.y);
  EXPECT_STREQ(Con::getVariable("$closed"), "1");

  // Without a parent the buttons do nothing.
  GuiWindowCtrl* loose = new GuiWindowCtrl;
  ASSERT_TRUE(loose->registerObject());
  loose->toggleMaximize();
  loose->toggleMinimize();
  EXPECT_FALSE(loose->isMaximized());
  EXPECT_FALSE(loose->isMinimized());
}

TEST_F(GuiWindow, CtrlTabSelectsTheNextWindowAndTabStaysInside) {
  GuiControlProfile* field = profile("FieldProfile", true, true, true);
  GuiWindowCtrl* w[3];
  GuiControl* first[3];
  GuiControl* second[3];
  for (int i = 0; i < 3; i++) {
    const std::string name = "Tab" + std::to_string(i);
    Con::evaluatef("new GuiWindowCtrl(%s) { profile = \"WinProfile\"; position = \"%d 10\"; extent = \"150 150\"; "
                   "new GuiControl(%sA) { profile = \"FieldProfile\"; position = \"10 30\"; extent = \"50 20\"; };"
                   "new GuiControl(%sB) { profile = \"FieldProfile\"; position = \"10 60\"; extent = \"50 20\"; }; };",
                   name.c_str(), 160 * i, name.c_str(), name.c_str());
    w[i] = object<GuiWindowCtrl>(name.c_str());
    ASSERT_TRUE(w[i]);
    content->addObject(w[i]);
    first[i] = object<GuiControl>((name + "A").c_str());
    second[i] = object<GuiControl>((name + "B").c_str());
    first[i]->setActive(true);
    second[i]->setActive(true);
    EXPECT_EQ(w[i]->getTabIndex(), i);
  }
  (void)field;
  first[0]->setFirstResponder();
  ASSERT_EQ(canvas->getFirstResponder(), first[0]);

  // Tab moves within the window and wraps around inside it.
  key(KEY_TAB, 0);
  EXPECT_EQ(canvas->getFirstResponder(), second[0]);
  key(KEY_TAB, 0);
  EXPECT_EQ(canvas->getFirstResponder(), first[0]);

  // Ctrl+Tab: the next window by tab index comes to the front with its focus;
  // from the last one back to the first.
  const GuiControl* expectedFront[] = {w[1], w[2], w[0]};
  const GuiControl* expectedFocus[] = {first[1], first[2], first[0]};
  for (int i = 0; i < 3; i++) {
    key(KEY_TAB, SI_LCTRL);
    EXPECT_EQ(content->last(), expectedFront[i]) << i;
    EXPECT_EQ(canvas->getFirstResponder(), expectedFocus[i]) << i;
  }

  // A click brings a window to the front and gives it the focus.
  const Point2I title = at(w[1], 20, 5);
  pressAt(title.x, title.y);
  releaseAt(title.x, title.y);
  EXPECT_EQ(content->last(), w[1]);
  EXPECT_EQ(canvas->getFirstResponder(), first[1]);
}

TEST_F(GuiWindow, ResizeCursorsAtTheEdges) {
  GuiWindowCtrl* w = window("Edges", RectI(100, 100, 200, 150));
  struct Case {
    Point2I local;
    const char* fields;
    S32 cursor;  // -1: none pushed
  };
  const Case cases[] = {
      {{195, 145}, "", CursorResizeNWSE}, {{50, 145}, "", 4},  {{195, 50}, "", 3},
      {{50, 50}, "", -1},                 {{195, 145}, "resizeHeight = 0;", 3},
      {{195, 145}, "resizeWidth = 0;", 4},
  };
  const U32 depth = Platform::getCursorStackDepth();
  for (const Case& c : cases) {
    Con::evaluatef("Edges.resizeWidth = 1; Edges.resizeHeight = 1; Edges.%s", *c.fields ? c.fields : "canMove = 1;");
    GuiEvent e;
    e.mousePoint = at(w, c.local.x, c.local.y);
    GuiCursor* cursor = nullptr;
    bool show = true;
    w->getCursor(cursor, show, e);
    EXPECT_EQ(GuiControl::smPlatformCursorId, c.cursor) << c.local.x << "," << c.local.y << " " << c.fields;
    EXPECT_EQ(Platform::getCursorStackDepth(), depth + (c.cursor == -1 ? 0 : 1));
    if (c.cursor != -1) {
      EXPECT_EQ(Platform::getCurrentCursorId(), c.cursor);
    }
  }
}

TEST_F(GuiWindow, ZeroAndNegativeExtentsAreRefused) {
  GuiWindowCtrl* w = window("Flat", RectI(10, 10, 0, -5), "minExtent = \"-4 -4\";");
  ASSERT_TRUE(w);
  EXPECT_EQ(rectText(w), "10 10 1 1");
  EXPECT_FALSE(linesWith("GuiWindowCtrl::onAdd - invalid extent 0 -5").empty());
  w->resize(Point2I(0, 0), Point2I(-10, 40));
  EXPECT_EQ(rectText(w), "0 0 1 40");
  EXPECT_FALSE(linesWith("GuiWindowCtrl::resize - invalid extent -10 40").empty());
}

}  // namespace
