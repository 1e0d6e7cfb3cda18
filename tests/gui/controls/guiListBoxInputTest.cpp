// The list box's mouse table through the canvas (single mode with a double
// click, multiple mode with Ctrl, Shift and plain clicks, the anchor after
// its item was deleted) and callbacks that delete items or the control
// during a range selection; the selection's order through ranges, deletions
// and clearing; the input capture control and the mouse-event
// control fed by the canvas.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "gui/controls/guiInputCtrl.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "gui/controls/guiMouseEventCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platform.h"

namespace guiListBoxInputTest {
using namespace corvex::test;

class ListBoxInput : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    Con::setVariable("$log", "");
    Con::evaluate(
        "function LbCb::onSelect(%this, %i, %t) { $log = $log @ \"sel \" @ %i @ \" \" @ %t @ \";\"; }"
        "function LbCb::onUnSelect(%this, %i, %t) { $log = $log @ \"unsel \" @ %i @ \";\"; }"
        "function LbCb::onDoubleClick(%this) { $log = $log @ \"dbl;\"; }");
    canvas->setDoubleClickTime(500);
  }
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  GuiListBoxCtrl* listBox(bool multiple, int items) {
    Con::evaluatef(
        "new GuiListBoxCtrl(Lb) { class = \"LbCb\"; profile = \"PlainProfile\"; position = \"20 20\";"
        " FitParentWidth = 0; AllowMultipleSelections = %d; AltCommand = \"$log = $log @ \\\"alt;\\\";\"; };",
        multiple ? 1 : 0);
    auto* lb = object<GuiListBoxCtrl>("Lb");
    content->addObject(lb);
    for (int i = 0; i < items; i++) call(lb, "addItem", ("i" + std::to_string(i)).c_str());
    return lb;
  }
  // A click on row `row` with modifier bits; `again` makes it the second of
  // a double click.
  void clickRow(GuiListBoxCtrl* lb, S32 row, U8 modifier = 0, bool again = false) {
    if (!again) Platform::advanceTime(600);
    const S32 y = 20 + row * lb->getItemSize().y + lb->getItemSize().y / 2;
    moveTo(25, y);
    InputEvent e = mouseButton(true);
    e.modifier = modifier;
    canvas->processInputEvent(e);
    e = mouseButton(false);
    e.modifier = modifier;
    canvas->processInputEvent(e);
  }
};

TEST_F(ListBoxInput, SingleModeDoubleClick) {
  GuiListBoxCtrl* lb = listBox(false, 5);
  ASSERT_GT(lb->getItemSize().y, 2);
  EXPECT_EQ(lb->getExtent().y, 5 * lb->getItemSize().y);
  clickRow(lb, 2);
  clickRow(lb, 2, 0, true);
  EXPECT_EQ(takeLog(), "sel 2 i2;dbl;alt;");
  clickRow(lb, 4);
  EXPECT_EQ(takeLog(), "sel 4 i4;");
  EXPECT_EQ(call(lb, "getSelectedItems"), "4");
  EXPECT_EQ(lb->getSelCount(), 1);
  // Below the last row nothing happens.
  clickRow(lb, 7);
  EXPECT_EQ(takeLog(), "");
}

TEST_F(ListBoxInput, MultipleModeCtrlShiftAndPlainClicks) {
  GuiListBoxCtrl* lb = listBox(true, 6);
  clickRow(lb, 1);
  clickRow(lb, 3);
  EXPECT_EQ(takeLog(), "sel 1 i1;sel 3 i3;");
  EXPECT_EQ(call(lb, "getSelectedItems"), "3");
  clickRow(lb, 1, SI_LCTRL);
  EXPECT_EQ(call(lb, "getSelectedItems"), "1 3 ");
  // Ctrl on a selected row unselects it and keeps the anchor at row 1.
  clickRow(lb, 3, SI_RCTRL);
  EXPECT_EQ(takeLog(), "sel 1 i1;unsel 3;");
  clickRow(lb, 4, SI_LSHIFT);
  EXPECT_EQ(takeLog(), "sel 2 i2;sel 3 i3;sel 4 i4;");
  EXPECT_EQ(call(lb, "getSelectedItems"), "1 2 3 4 ");
  EXPECT_EQ(lb->getSelCount(), 4);

  // The anchor (row 4, the last click) is deleted: a new item, perhaps at
  // the same address, is not taken for it, and Shift selects the one row.
  call(lb, "deleteItem", "4");
  EXPECT_EQ(lb->getLastClickItem(), nullptr);
  EXPECT_EQ(lb->getSelCount(), 3) << "deleting a selected item raises nothing and drops it";
  call(lb, "addItem", "new");
  clickRow(lb, 0, SI_RSHIFT);
  EXPECT_EQ(takeLog(), "sel 0 i0;");
  // A plain click on a row that is not the lowest selected clears the rest.
  clickRow(lb, 2);
  EXPECT_EQ(call(lb, "getSelectedItems"), "2");
  EXPECT_EQ(takeLog(), "sel 2 i2;");
  clickRow(lb, 2, 0, true);
  EXPECT_EQ(takeLog(), "dbl;") << "a double click in multiple mode runs no AltCommand";
}

TEST_F(ListBoxInput, CallbacksDeletingItemsOrTheControlDuringARange) {
  GuiListBoxCtrl* lb = listBox(true, 6);
  // Each onSelect deletes the first item: the loop reads the count again.
  Con::evaluate("function LbCb::onSelect(%this, %i, %t) { $log = $log @ %t @ \";\"; %this.deleteItem(0); }");
  call(lb, "setCurSelRange", "0");
  EXPECT_EQ(takeLog(), "i0;i2;i4;");
  EXPECT_EQ(lb->getItemCount(), 3);

  SimObjectPtr<GuiListBoxCtrl> alive(lb);
  Con::evaluate("function LbCb::onSelect(%this, %i, %t) { $log = $log @ %t @ \";\"; if (%i == 1) %this.delete(); }");
  call(lb, "clearSelection");
  call(lb, "setCurSelRange", "0", "2");
  EXPECT_FALSE(alive);
  EXPECT_EQ(takeLog(), "i3;i4;");

  // The same from a click.
  lb = listBox(false, 3);
  alive = lb;
  Con::evaluate("function LbCb::onSelect(%this, %i, %t) { %this.delete(); }");
  clickRow(lb, 1);
  EXPECT_FALSE(alive);
}

TEST_F(ListBoxInput, SelectionOrderSurvivesRangesDeletionsAndClearing) {
  GuiListBoxCtrl* lb = listBox(true, 6);
  const Point2I extent = lb->getExtent();
  call(lb, "setCurSelRange", "1", "4");
  EXPECT_EQ(takeLog(), "sel 1 i1;sel 2 i2;sel 3 i3;sel 4 i4;");
  EXPECT_EQ(call(lb, "getSelectedItems"), "1 2 3 4 ");
  // The most recent selection is first: in single mode selecting it again
  // is nothing, selecting another clears the rest.
  call(lb, "setMultipleSelection", "0");
  call(lb, "setCurSel", "4");
  EXPECT_EQ(takeLog(), "");
  EXPECT_EQ(lb->getSelCount(), 4);
  // Deleting the first entry moves the last one (i1) into its place.
  call(lb, "setMultipleSelection", "1");
  call(lb, "deleteItem", "4");
  call(lb, "setMultipleSelection", "0");
  call(lb, "setCurSel", "1");
  EXPECT_EQ(takeLog(), "") << "i1 is first now";
  EXPECT_EQ(lb->getSelCount(), 3);
  call(lb, "setCurSel", "2");
  EXPECT_EQ(takeLog(), "sel 2 i2;");
  EXPECT_EQ(call(lb, "getSelectedItems"), "2");

  // Clearing every item of a selection: no callbacks, no selection, no
  // anchor, and the size is left as it was.
  call(lb, "setMultipleSelection", "1");
  clickRow(lb, 0);
  call(lb, "setCurSelRange", "0");
  takeLog();
  ASSERT_TRUE(lb->getLastClickItem());
  call(lb, "clearItems");
  EXPECT_EQ(takeLog(), "");
  EXPECT_EQ(lb->getItemCount(), 0);
  EXPECT_EQ(lb->getSelCount(), 0);
  EXPECT_EQ(call(lb, "getSelectedItems"), "-1");
  EXPECT_EQ(lb->getLastClickItem(), nullptr);
  EXPECT_EQ(lb->getExtent(), extent);
  call(lb, "addItem", "again");
  call(lb, "setSelected", "0");
  EXPECT_EQ(takeLog(), "sel 0 again;");
  EXPECT_EQ(call(lb, "getSelectedItems"), "0");
}

// ---- the input capture control

class InputCapture : public ListBoxInput {
 protected:
  void sendKey(U16 code, bool make, U8 modifier) {
    InputEvent e;
    e.deviceType = KeyboardDeviceType;
    e.deviceInst = 0;
    e.objType = SI_KEY;
    e.objInst = code;
    e.action = make ? SI_MAKE : SI_BREAK;
    e.fValue = make ? 1.0f : 0.0f;
    e.modifier = modifier;
    canvas->processInputEvent(e);
  }
};

TEST_F(InputCapture, CtrlAThroughTheCanvas) {
  pieceProfile("GuiInputCtrlProfile", 0, "canKeyFocus = 1;");
  Con::evaluate(
      "function InCb::onInputEvent(%this, %dev, %act, %down) {"
      "  $log = $log @ %dev @ \"|\" @ %act @ \"|\" @ %down @ \";\"; }"
      "new GuiInputCtrl(Capture) { class = \"InCb\"; extent = \"640 480\"; };"
      "Canvas.pushDialog(Capture);");
  auto* capture = object<GuiInputCtrl>("Capture");
  ASSERT_TRUE(capture);
  EXPECT_STREQ(capture->getControlProfile()->getName(), "GuiInputCtrlProfile");
  EXPECT_TRUE(capture->isFirstResponder());
  EXPECT_EQ(canvas->getMouseLockedControl(), capture);

  sendKey(KEY_LCONTROL, true, SI_LCTRL);
  sendKey(KEY_A, true, SI_LCTRL);
  sendKey(KEY_LCONTROL, false, 0);
  sendKey(KEY_A, false, 0);
  EXPECT_EQ(takeLog(), "keyboard|ctrl a|1;keyboard|lcontrol|0;");
  // A mouse button press is reported with its device.
  pressAt(100, 100);
  releaseAt(100, 100);
  const std::string mouse = takeLog();
  EXPECT_EQ(mouse.rfind("mouse0|", 0), 0u) << mouse;

  // Popping itself from the callback.
  Con::evaluate("function InCb::onInputEvent(%this, %dev, %act, %down) { Canvas.popDialog(%this); %this.delete(); }");
  SimObjectPtr<GuiInputCtrl> alive(capture);
  sendKey(KEY_B, true, 0);
  EXPECT_FALSE(alive);
  EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
  EXPECT_EQ(canvas->size(), 1u);
}

TEST_F(InputCapture, WithoutItsProfileTheDefaultOne) {
  pieceProfile("GuiDefaultProfile", 0, "canKeyFocus = 1;");
  Con::evaluate("new GuiInputCtrl(Capture) {}; Canvas.pushDialog(Capture);");
  auto* capture = object<GuiInputCtrl>("Capture");
  ASSERT_TRUE(capture);
  ASSERT_TRUE(capture->getControlProfile());
  EXPECT_STREQ(capture->getControlProfile()->getName(), "GuiDefaultProfile");
  EXPECT_EQ(canvas->getMouseLockedControl(), capture);
  Con::evaluate("Canvas.popDialog(Capture);");
  EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
}

TEST_F(InputCapture, MouseEventControlLockDoubleClickAndShift) {
  Con::evaluate(
      "function MeCb::onMouseDown(%this, %m, %p, %c) { $log = $log @ \"down \" @ %m @ \" \" @ %p @ \" \" @ %c @ \";\"; }"
      "function MeCb::onMouseUp(%this, %m, %p, %c) { $log = $log @ \"up \" @ %p @ \";\"; }"
      "function MeCb::onMouseDragged(%this, %m, %p, %c) { $log = $log @ \"drag \" @ %p @ \";\"; }"
      "function MeCb::onMouseMove(%this, %m, %p, %c) { $log = $log @ \"move \" @ %p @ \";\"; }"
      "function MeCb::onMouseLeave(%this, %m, %p, %c) { $log = $log @ \"leave;\"; }"
      "function MeCb::onMouseEnter(%this, %m, %p, %c) { $log = $log @ \"enter;\"; }"
      "new GuiMouseEventCtrl(Mouse) { class = \"MeCb\"; profile = \"PlainProfile\"; position = \"100 100\";"
      " extent = \"50 50\"; lockMouse = 1; };");
  auto* mouse = object<GuiMouseEventCtrl>("Mouse");
  content->addObject(mouse);
  EXPECT_EQ(Con::getIntVariable("$EventModifier::ALT"), 48);
  EXPECT_EQ(Con::getIntVariable("$EventModifier::SHIFT"), 3);

  moveTo(120, 120);
  EXPECT_EQ(takeLog(), "enter;move 120 120;");
  canvas->processInputEvent(mouseButton(true));
  EXPECT_EQ(canvas->getMouseLockedControl(), mouse);
  moveTo(300, 300);  // outside, button down: still ours
  canvas->processInputEvent(mouseButton(false));
  EXPECT_EQ(takeLog(), "down 0 120 120 1;leave;drag 300 300;up 300 300;");
  EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
  moveTo(310, 310);  // the lock has ended: nothing more comes
  EXPECT_EQ(takeLog(), "");

  // A double click, then Shift's bit.
  Platform::advanceTime(600);
  moveTo(110, 110);
  pressAt(110, 110);
  releaseAt(110, 110);
  pressAt(110, 110);
  releaseAt(110, 110);
  // (Each press and release comes with its move or drag.)
  EXPECT_EQ(takeLog(),
            "enter;move 110 110;move 110 110;down 0 110 110 1;drag 110 110;up 110 110;"
            "move 110 110;down 0 110 110 2;drag 110 110;up 110 110;");
  Platform::advanceTime(600);
  InputEvent e = mouseButton(true);
  e.modifier = SI_RSHIFT;
  canvas->processInputEvent(e);
  canvas->processInputEvent(mouseButton(false));
  EXPECT_EQ(takeLog(), "down 2 110 110 1;up 110 110;");

  // A callback that deletes the control.
  Con::evaluate("function MeCb::onMouseDown(%this, %m, %p, %c) { %this.delete(); }");
  SimObjectPtr<GuiMouseEventCtrl> alive(mouse);
  Platform::advanceTime(600);
  canvas->processInputEvent(mouseButton(true));
  canvas->processInputEvent(mouseButton(false));
  EXPECT_FALSE(alive);
}

}  // namespace guiListBoxInputTest
