// Input routing of the canvas without a window: mouse buttons with click
// counts, moves and drags, the mouse lock, the wheel, touches, keys through
// the focused control, Tab and Shift-Tab, accelerators, and what falls
// through to the action maps.
#include <gtest/gtest.h>

#include <algorithm>

#include "canvasTestUtil.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

using namespace corvex::test;

namespace {

InputEvent keyEvent(U16 code, U16 ascii, U8 action, U8 modifier = 0) {
  InputEvent e;
  e.deviceType = KeyboardDeviceType;
  e.objType = SI_KEY;
  e.objInst = code;
  e.ascii = ascii;
  e.action = action;
  e.modifier = modifier;
  return e;
}

InputEvent mouseEvent(U16 objType, U16 inst, U8 action, F32 value = 0.0f) {
  InputEvent e;
  e.deviceType = MouseDeviceType;
  e.objType = objType;
  e.objInst = inst;
  e.action = action;
  e.fValue = value;
  return e;
}

InputEvent press(U16 button) { return mouseEvent(SI_BUTTON, button, SI_MAKE, 1.0f); }
InputEvent release(U16 button) { return mouseEvent(SI_BUTTON, button, SI_BREAK, 0.0f); }

MouseMoveEvent moveTo(S32 x, S32 y) {
  MouseMoveEvent e;
  e.xPos = x;
  e.yPos = y;
  return e;
}

using Log = std::vector<std::string>;

class CanvasRouting : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Platform::resetVirtualMilliseconds();
    Con::setVariable("$pref::Gui::noClampCorvexCursorToWindow", "");
    modal = profile("ModalProfile", true);
    see = profile("ClearProfile", false);
    field = profile("FieldProfile", true, true, true);
    content = screen("Content", see);
    left = probe("left", modal, RectI(0, 0, 100, 100), content);
    right = probe("right", modal, RectI(200, 0, 100, 100), content);
    canvas->setCursorPos(Point2I(400, 400));  // over neither probe
    canvas->setContentControl(content);
    takeLog();
  }
  void click(U16 button = KEY_BUTTON0) {
    canvas->processInputEvent(press(button));
    canvas->processInputEvent(release(button));
  }

  GuiControlProfile* modal = nullptr;
  GuiControlProfile* see = nullptr;
  GuiControlProfile* field = nullptr;
  GuiControl* content = nullptr;
  ProbeCtrl* left = nullptr;
  ProbeCtrl* right = nullptr;
};

TEST_F(CanvasRouting, ClicksGoToTheControlUnderTheCursorWithClickCounts) {
  canvas->processMouseMoveEvent(moveTo(10, 20));
  EXPECT_EQ(takeLog(), (Log{"left enter", "left move 10,20"}));
  EXPECT_EQ(canvas->getMouseControl(), left);

  // Two presses 300 ms apart with a 500 ms double-click time: 1 then 2.
  canvas->setDoubleClickTime(500);
  click();
  Platform::advanceTime(300);
  click();
  EXPECT_EQ(takeLog(), (Log{"left down 1 10,20", "left up 10,20", "left down 2 10,20", "left up 10,20"}));

  // Too slow: the count starts again.
  Platform::advanceTime(501);
  click();
  EXPECT_EQ(takeLog(), (Log{"left down 1 10,20", "left up 10,20"}));

  // A right press continues the shared count only once its own button has
  // been counted before.
  canvas->processInputEvent(press(KEY_BUTTON1));
  canvas->processInputEvent(release(KEY_BUTTON1));
  canvas->processInputEvent(press(KEY_BUTTON1));
  EXPECT_EQ(takeLog(), (Log{"left rdown 1", "left rup", "left rdown 2"}));
  canvas->processInputEvent(release(KEY_BUTTON1));

  // Moving farther than the double-click rectangle starts a new count.
  takeLog();
  canvas->setDoubleClickMoveBuffer(4, 4);
  click();
  canvas->processMouseMoveEvent(moveTo(30, 20));
  canvas->processMouseMoveEvent(moveTo(10, 20));
  click();
  Log log = takeLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "left down 3 10,20");
  EXPECT_EQ(log[log.size() - 2], "left down 1 10,20");

  // Over the other control; the middle button goes there too.
  canvas->processMouseMoveEvent(moveTo(250, 50));
  EXPECT_EQ(takeLog(), (Log{"left leave", "right enter", "right move 250,50"}));
  canvas->processInputEvent(press(KEY_BUTTON2));
  canvas->processInputEvent(release(KEY_BUTTON2));
  EXPECT_EQ(takeLog(), (Log{"right mdown 1", "right mup"}));

  // Clicks over nothing modal and active reach nobody, and are still taken.
  canvas->processMouseMoveEvent(moveTo(150, 300));
  takeLog();
  EXPECT_TRUE(canvas->processInputEvent(press(KEY_BUTTON0)));
  EXPECT_TRUE(canvas->processInputEvent(release(KEY_BUTTON0)));
  EXPECT_EQ(takeLog(), Log{});
}

TEST_F(CanvasRouting, DragsAndTheMouseLock) {
  canvas->processMouseMoveEvent(moveTo(10, 10));
  canvas->processInputEvent(press(KEY_BUTTON0));
  takeLog();
  // Dragged with the left button down; the lock keeps the control while the
  // cursor crosses the other one.
  left->mouseLock();
  canvas->mouseLock(right);  // a lock already held is kept
  EXPECT_EQ(canvas->getMouseLockedControl(), left);
  canvas->processMouseMoveEvent(moveTo(250, 10));
  EXPECT_EQ(takeLog(), (Log{"left leave", "left drag 250,10"}));
  canvas->processInputEvent(release(KEY_BUTTON0));
  EXPECT_EQ(takeLog(), (Log{"left up 250,10"}));

  // Releasing the lock over the other control makes it the mouse control.
  canvas->mouseUnlock(right);  // not the holder: nothing
  EXPECT_EQ(canvas->getMouseLockedControl(), left);
  left->mouseUnlock();
  EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
  EXPECT_EQ(canvas->getMouseControl(), right);
  EXPECT_EQ(takeLog(), (Log{"right enter"}));

  // A deleted lock holder lets go.
  right->mouseLock();
  right->deleteObject();
  EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
  canvas->processMouseMoveEvent(moveTo(20, 20));
  EXPECT_EQ(canvas->getMouseControl(), left);
}

TEST_F(CanvasRouting, RelativeAxesTheWheelAndTouches) {
  canvas->setCursorPos(Point2I(10, 10));
  // Relative axis moves are clamped into the canvas.
  EXPECT_TRUE(canvas->processInputEvent(mouseEvent(SI_XAXIS, 0, SI_MOVE, -50.0f)));
  EXPECT_EQ(canvas->getCursorPos(), Point2I(0, 10));
  EXPECT_TRUE(canvas->processInputEvent(mouseEvent(SI_YAXIS, 0, SI_MOVE, 5000.0f)));
  EXPECT_EQ(canvas->getCursorPos(), Point2I(0, 479));
  EXPECT_TRUE(canvas->processInputEvent(mouseEvent(SI_XAXIS, 0, SI_MOVE, 20.0f)));
  EXPECT_EQ(canvas->getCursorPos(), Point2I(20, 479));
  canvas->processInputEvent(mouseEvent(SI_YAXIS, 0, SI_MOVE, -460.0f));
  EXPECT_EQ(canvas->getMouseControl(), left);
  takeLog();

  // The wheel reaches the control under the mouse and still goes on to the
  // action maps.
  EXPECT_FALSE(canvas->processInputEvent(mouseEvent(SI_ZAXIS, 0, SI_MOVE, -120.0f)));
  EXPECT_FALSE(canvas->processInputEvent(mouseEvent(SI_ZAXIS, 0, SI_MOVE, 120.0f)));
  EXPECT_EQ(takeLog(), (Log{"left wheeldown", "left wheelup"}));

  // Touches hit the top-most active control at their point, cursor or not.
  canvas->setCursorON(false);
  ScreenTouchEvent t;
  t.xPos = 210;
  t.yPos = 30;
  t.touchID = 7;
  t.numTouches = 2;
  t.action = ScreenTouchDown;
  canvas->processScreenTouchEvent(t);
  t.action = ScreenTouchUp;
  canvas->processScreenTouchEvent(t);
  EXPECT_EQ(takeLog(), (Log{"right down 2 210,30", "right up 210,30"}));
  EXPECT_EQ(canvas->getLastEvent().touchId, 7);

  // With the cursor off the mouse is not the GUI's.
  EXPECT_FALSE(canvas->processInputEvent(press(KEY_BUTTON0)));
  canvas->processMouseMoveEvent(moveTo(250, 10));
  EXPECT_EQ(takeLog(), Log{});
}

TEST_F(CanvasRouting, CursorClampPreference) {
  struct Case {
    const char* pref;
    Point2I expect;
  } cases[] = {
      {"", Point2I(700, -5)},  // unset: the cursor may leave the canvas
      {"1", Point2I(700, -5)},
      {"0", Point2I(639, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pref);
    Con::setVariable("$pref::Gui::noClampCorvexCursorToWindow", c.pref);
    canvas->processMouseMoveEvent(moveTo(700, -5));
    EXPECT_EQ(canvas->getCursorPos(), c.expect);
  }
}

class CanvasKeys : public CanvasRouting {
 protected:
  void SetUp() override {
    CanvasRouting::SetUp();
    // A form: two fields in Tab order; the first takes focus on setContent.
    form = screen("Form", see);
    one = probe("one", field, RectI(10, 10, 50, 20), form);
    two = probe("two", field, RectI(10, 40, 50, 20), form);
    one->takenKeys = "a";
    canvas->setContentControl(form);
    one->setFirstResponder();
    takeLog();
  }
  bool key(U16 code, U16 ascii, U8 action = SI_MAKE, U8 modifier = 0) {
    return canvas->processInputEvent(keyEvent(code, ascii, action, modifier));
  }

  GuiControl* form = nullptr;
  ProbeCtrl* one = nullptr;
  ProbeCtrl* two = nullptr;
};

TEST_F(CanvasKeys, KeysReachTheFocusedControlThenFallThrough) {
  ASSERT_EQ(canvas->getFirstResponder(), one);
  EXPECT_TRUE(key(KEY_A, 'a'));
  EXPECT_TRUE(key(KEY_A, 'a', SI_BREAK));
  EXPECT_EQ(takeLog(), (Log{"one key a", "one keyup a"}));

  // Not taken: the canvas reports it unused, so the action maps get it.
  EXPECT_FALSE(key(KEY_X, 'x'));
  EXPECT_FALSE(key(KEY_X, 'x', SI_BREAK));
  EXPECT_EQ(takeLog(), (Log{"one key x", "one keyup x"}));

  // Every repeat is taken.
  EXPECT_TRUE(key(KEY_X, 'x', SI_REPEAT));
  EXPECT_EQ(takeLog(), (Log{"one repeat x"}));
}

TEST_F(CanvasKeys, TabAndShiftTabMoveTheFocus) {
  auto losses = [](const Log& log, const char* line) { return std::count(log.begin(), log.end(), line); };
  EXPECT_TRUE(key(KEY_TAB, '\t'));
  EXPECT_EQ(canvas->getFirstResponder(), two);
  EXPECT_TRUE(key(KEY_TAB, '\t'));  // wraps around
  EXPECT_EQ(canvas->getFirstResponder(), one);
  // Tab tells the control that lost the focus once.
  Log log = takeLog();
  EXPECT_EQ(losses(log, "one lose"), 1) << testing::PrintToString(log);
  EXPECT_EQ(losses(log, "two lose"), 1) << testing::PrintToString(log);
  // Shift-Tab (either shift) tells it twice: the switch, then the step back.
  EXPECT_TRUE(key(KEY_TAB, '\t', SI_MAKE, SI_RSHIFT));
  EXPECT_EQ(canvas->getFirstResponder(), two);
  log = takeLog();
  EXPECT_EQ(losses(log, "one lose"), 2) << testing::PrintToString(log);
  EXPECT_EQ(losses(log, "two lose"), 0) << testing::PrintToString(log);
  EXPECT_TRUE(key(KEY_TAB, '\t', SI_MAKE, SI_LSHIFT));
  EXPECT_EQ(canvas->getFirstResponder(), one);
  EXPECT_EQ(losses(takeLog(), "two lose"), 2);

  // Ctrl-Tab never moves the focus; with the cursor off neither does Tab.
  EXPECT_FALSE(key(KEY_TAB, '\t', SI_MAKE, SI_LCTRL));
  EXPECT_EQ(canvas->getFirstResponder(), one);
  canvas->setCursorON(false);
  EXPECT_FALSE(key(KEY_TAB, '\t', SI_MAKE, SI_LSHIFT));
  EXPECT_EQ(canvas->getFirstResponder(), one);
}

TEST_F(CanvasKeys, AcceleratorsOfTheVisibleLayers) {
  // Registered as "ctrl o" would be: both control bits.
  canvas->addAcceleratorKey(two, 3, KEY_O, SI_CTRL);
  canvas->addAcceleratorKey(nullptr, 1, KEY_P, 0);  // ignored
  canvas->addAcceleratorKey(two, 1, 0, 0);           // ignored
  EXPECT_EQ(canvas->getAcceleratorMap().size(), 1u);

  EXPECT_TRUE(key(KEY_O, 'o', SI_MAKE, SI_RCTRL));
  EXPECT_TRUE(key(KEY_O, 'o', SI_REPEAT, SI_LCTRL));
  EXPECT_TRUE(key(KEY_O, 'o', SI_BREAK, SI_LCTRL));
  EXPECT_FALSE(key(KEY_O, 'o', SI_MAKE, SI_LALT));
  EXPECT_EQ(takeLog(), (Log{"one key o", "two accel 3", "two accel 3", "one keyup o", "two accelup 3",
                            "one key o"}));
  // Ctrl-Tab can still match an accelerator.
  canvas->addAcceleratorKey(one, 9, KEY_TAB, SI_CTRL);
  EXPECT_TRUE(key(KEY_TAB, '\t', SI_MAKE, SI_LCTRL));
  EXPECT_EQ(takeLog().back(), "one accel 9");

  // A control deleted since the map was built answers no more.
  two->deleteObject();
  EXPECT_FALSE(key(KEY_O, 'o', SI_MAKE, SI_RCTRL));
}

TEST_F(CanvasKeys, DialogsTakeTheFocusAndGiveItBack) {
  GuiControl* dialog = screen("Dialog", see);
  ProbeCtrl* three = probe("three", field, RectI(10, 10, 50, 20), dialog);
  canvas->pushDialogControl(dialog, 0);
  EXPECT_EQ(canvas->getFirstResponder(), three);
  // Tab works inside the top-most layer only.
  EXPECT_FALSE(key(KEY_TAB, '\t'));
  EXPECT_EQ(canvas->getFirstResponder(), three);
  canvas->popDialogControl(dialog);
  EXPECT_EQ(canvas->getFirstResponder(), one);
  canvas->popDialogControl(nullptr);  // the content
  EXPECT_EQ(canvas->size(), 0u);
  EXPECT_EQ(canvas->getFirstResponder(), nullptr);
  EXPECT_FALSE(key(KEY_TAB, '\t'));
}

}  // namespace
