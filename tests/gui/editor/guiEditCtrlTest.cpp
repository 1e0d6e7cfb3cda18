// The GUI editor driven through the canvas without a window: selecting,
// Shift-clicks, the rubber band, sizing from the left below the minimum,
// moving onto the grid, the Shift axis lock, re-parenting, locked controls,
// Backspace with and without Ctrl, knob hit order, and scripts that delete
// what the editor holds from inside its callbacks.
#include <gtest/gtest.h>

#include "../canvas/canvasTestUtil.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/editor/guiEditCtrl.h"
#include "platform/platformInput.h"

using namespace corvex::test;

namespace guiEditCtrlTest {

InputEvent mouseButton(U8 action, U8 modifier = 0) {
  InputEvent e;
  e.deviceType = MouseDeviceType;
  e.objType = SI_BUTTON;
  e.objInst = KEY_BUTTON0;
  e.action = action;
  e.fValue = action == SI_MAKE ? 1.0f : 0.0f;
  e.modifier = modifier;
  return e;
}

InputEvent key(U16 code, U8 modifier = 0) {
  InputEvent e;
  e.deviceType = KeyboardDeviceType;
  e.objType = SI_KEY;
  e.objInst = code;
  e.action = SI_MAKE;
  e.modifier = modifier;
  return e;
}

class GuiEditorInput : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Con::evaluate(
        "function Ed::onClearSelected(%e) { $log = $log @ \"clear;\"; }"
        "function Ed::onAddSelected(%e, %c) { $log = $log @ \"add \" @ %c.getName() @ \";\"; }"
        "function Ed::onRemoveSelected(%e, %c) { $log = $log @ \"remove \" @ %c.getName() @ \";\"; }"
        "function Ed::onPreEdit(%e, %s) { $log = $log @ \"pre;\"; }"
        "function Ed::onPostEdit(%e, %s) { $log = $log @ \"post;\"; }"
        "function Ed::onSelect(%e, %c) { $log = $log @ \"select \" @ %c.getName() @ \";\"; }"
        "function Ed::onSelectionParentChange(%e) { $log = $log @ \"parent;\"; }"
        "function Ed::onTrashSelection(%e, %s) { $log = $log @ \"trash;\"; }"
        "function Ed::onDelete(%e) { $log = $log @ \"delete;\"; }");
    plain = profile("PlainProfile", true, false, true);
    content = screen("Content", plain);
    root = box("Root", RectI(0, 0, 640, 480), content);
    a = box("A", RectI(100, 100, 40, 30), root);
    b = box("B", RectI(200, 100, 40, 30), root);
    holder = box("Holder", RectI(300, 200, 200, 200), root);
    holder->setIsContainer(true);
    Con::evaluate("new GuiEditCtrl(Editor) { class = \"Ed\"; profile = \"PlainProfile\"; extent = \"640 480\"; };");
    editor = dynamic_cast<GuiEditCtrl*>(Sim::findObject("Editor"));
    ASSERT_NE(editor, nullptr);
    content->addObject(editor);
    canvas->setContentControl(content);
    editor->setRoot(root);
    Con::setVariable("$log", "");
  }
  GuiControl* box(const char* name, RectI r, GuiControl* parent) {
    auto* c = new GuiControl;
    c->setControlProfile(plain);
    EXPECT_TRUE(c->registerObjectNamed(name));
    c->resize(r.point, r.extent);
    parent->addObject(c);
    return c;
  }
  void moveTo(S32 x, S32 y) {
    MouseMoveEvent e;
    e.xPos = x;
    e.yPos = y;
    canvas->processMouseMoveEvent(e);
  }
  void press(S32 x, S32 y, U8 modifier = 0) {
    moveTo(x, y);
    canvas->processInputEvent(mouseButton(SI_MAKE, modifier));
  }
  void release(U8 modifier = 0) { canvas->processInputEvent(mouseButton(SI_BREAK, modifier)); }
  void click(S32 x, S32 y, U8 modifier = 0) {
    press(x, y, modifier);
    release(modifier);
  }
  std::string log() {
    std::string out = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return out;
  }

  GuiControlProfile* plain = nullptr;
  GuiControl* content = nullptr;
  GuiControl* root = nullptr;
  GuiControl *a = nullptr, *b = nullptr, *holder = nullptr;
  GuiEditCtrl* editor = nullptr;
};

TEST_F(GuiEditorInput, ClicksSelectAndShiftClicksAddAndRemove) {
  click(110, 110);
  EXPECT_EQ(log(), "clear;add A;select A;");
  click(210, 110, SI_LSHIFT);
  EXPECT_EQ(log(), "add B;");
  click(110, 110, SI_LSHIFT);
  EXPECT_EQ(log(), "remove A;select B;") << "no clear on a Shift-click of a selected control";
  ASSERT_EQ(editor->getSelected().size(), 1u);
  EXPECT_EQ(editor->getSelected()[0], b);
}

TEST_F(GuiEditorInput, RubberBandTakesOnlyWhollyInsideChildrenOfTheAddSet) {
  click(110, 110);
  log();
  // From empty space around A and half of B, with and without Shift.
  press(90, 90);
  moveTo(220, 140);
  release();
  EXPECT_EQ(log(), "clear;add A;select A;");
  press(190, 90, SI_LSHIFT);
  moveTo(250, 140);
  release(SI_LSHIFT);
  EXPECT_EQ(log(), "add B;");
  EXPECT_EQ(editor->getSelected().size(), 2u);
}

// Shift adds a control whatever its parent, never a control together with
// one inside it.
TEST_F(GuiEditorInput, ShiftClicksAddAcrossParents) {
  GuiControl* inner = box("Inner", RectI(10, 10, 20, 20), holder);
  click(110, 110);
  log();
  click(315, 215, SI_LSHIFT);
  EXPECT_EQ(log(), "add Inner;") << "a child of another parent is added";
  EXPECT_EQ(editor->getCurrentAddSet(), root);
  // The container of a selected control takes its place.
  click(450, 350, SI_LSHIFT);
  EXPECT_EQ(log(), "remove Inner;add Holder;");
  // A control inside a selected one is moved with it already.
  click(315, 215, SI_LSHIFT);
  EXPECT_EQ(log(), "");
  ASSERT_EQ(editor->getSelected().size(), 2u);
  EXPECT_EQ(editor->getSelected()[0], a);
  EXPECT_EQ(editor->getSelected()[1], holder);
  // Both move by the same step, each in its own parent.
  press(110, 110);
  moveTo(120, 115);
  release();
  EXPECT_EQ(a->getPosition(), Point2I(110, 105));
  EXPECT_EQ(holder->getPosition(), Point2I(310, 205));
  EXPECT_EQ(inner->getPosition(), Point2I(10, 10));
}

// An editor larger than the scroll control that shows it: a band dragged
// past the visible edge scrolls it, so it can take a control wider than what
// is shown at once.
TEST_F(GuiEditorInput, ABandDraggedPastTheVisibleEdgeScrolls) {
  Con::evaluate(
      "new GuiScrollCtrl(Area) { profile = \"PlainProfile\"; position = \"0 0\"; extent = \"300 200\";"
      " hScrollBar = \"dynamic\"; vScrollBar = \"dynamic\"; };");
  auto* area = dynamic_cast<GuiScrollCtrl*>(Sim::findObject("Area"));
  ASSERT_NE(area, nullptr);
  content->addObject(area);
  area->addObject(editor);
  editor->resize(Point2I(0, 0), Point2I(672, 512));
  editor->addObject(root);
  root->resize(Point2I(16, 16), Point2I(640, 480));
  GuiControl* wide = box("Wide", RectI(0, 60, 640, 20), root);
  editor->setRoot(root);
  log();
  press(5, 5);
  for (S32 x = 100; x <= 400; x += 10) moveTo(x, 110);
  EXPECT_GT(area->getScrollPosition().x, 300);
  release();
  EXPECT_EQ(log(), "clear;add Wide;select Wide;");
  EXPECT_EQ(editor->getSelected().size(), 1u);
  EXPECT_EQ(editor->getSelected()[0], wide);
}

TEST_F(GuiEditorInput, SizingFromTheLeftBelowTheMinimumKeepsTheRightEdge) {
  click(110, 110);
  log();
  // The middle-left knob sits 4 pixels left of A, at its centre row.
  press(96, 114);
  moveTo(200, 114);
  release();
  EXPECT_EQ(log(), "pre;select A;select A;post;");
  EXPECT_EQ(a->getPosition().x + a->getWidth(), 140);
  EXPECT_EQ(a->getWidth(), a->getMinExtent().x);
}

TEST_F(GuiEditorInput, MovingSnapsTheSelectionToTheGridKeepingOffsets) {
  editor->setSnapToGrid(8);
  a->setPosition(Point2I(13, 21));
  b->setPosition(Point2I(63, 41));
  click(20, 30);
  click(70, 50, SI_LSHIFT);
  log();
  press(20, 30);
  moveTo(21, 31);
  release();
  EXPECT_EQ(a->getPosition(), Point2I(8, 16));
  EXPECT_EQ(b->getPosition(), Point2I(58, 36));
  EXPECT_EQ(log(), "pre;post;");
}

TEST_F(GuiEditorInput, ShiftDragLocksTheAxisWithinNinePixels) {
  click(110, 110);
  press(110, 110);
  MouseMoveEvent e;
  e.xPos = 150;
  e.yPos = 115;
  e.modifier = SI_LSHIFT;
  canvas->processMouseMoveEvent(e);
  EXPECT_EQ(a->getPosition(), Point2I(140, 100)) << "5 down stays on its row";
  e.yPos = 130;
  canvas->processMouseMoveEvent(e);
  EXPECT_EQ(a->getPosition(), Point2I(140, 120)) << "past 9 the vertical axis follows";
  release();
}

TEST_F(GuiEditorInput, DraggingOverAContainerReparentsWithoutAJump) {
  click(110, 110);
  log();
  press(110, 110);
  moveTo(350, 250);
  release();
  EXPECT_EQ(a->getParent(), holder);
  EXPECT_EQ(a->localToGlobalCoord(Point2I(0, 0)), Point2I(340, 240));
  EXPECT_EQ(log(), "pre;parent;select A;post;");
  EXPECT_EQ(editor->getCurrentAddSet(), holder);
}

TEST_F(GuiEditorInput, LockedControlsNeverMoveOrSize) {
  a->setDataField(StringTable->insert("locked"), nullptr, "1");
  click(110, 110);
  press(110, 110);
  moveTo(150, 150);
  release();
  EXPECT_EQ(a->getPosition(), Point2I(100, 100)) << "all selected locked: the step moves nothing";
  press(144, 145);  // bottom-right knob
  moveTo(200, 200);
  release();
  EXPECT_EQ(a->getExtent(), Point2I(40, 30));
}

TEST_F(GuiEditorInput, BackspaceTrashesButNotWithCtrl) {
  click(110, 110);
  log();
  canvas->processInputEvent(key(KEY_BACKSPACE, SI_LCTRL));
  EXPECT_EQ(a->getParent(), root);
  EXPECT_EQ(log(), "");
  canvas->processInputEvent(key(KEY_BACKSPACE));
  EXPECT_EQ(log(), "trash;delete;");
  EXPECT_EQ(a->getGroup(), editor->getTrash());
  EXPECT_TRUE(editor->getSelected().empty());
}

TEST_F(GuiEditorInput, EditedChildrenAreTheEditorsToHitWhileEditing) {
  // The edited tree inside the editor, moved off its origin, with a live
  // button in it.
  editor->addObject(root);
  root->resize(Point2I(50, 40), Point2I(560, 400));
  Con::evaluate(
      "$pressed = 0;"
      "new GuiButtonCtrl(Btn) { profile = \"PlainProfile\"; position = \"20 300\"; extent = \"60 20\";"
      " command = \"$pressed++;\"; };");
  auto* btn = dynamic_cast<GuiControl*>(Sim::findObject("Btn"));
  ASSERT_NE(btn, nullptr);
  root->addObject(btn);
  EXPECT_EQ(canvas->findHitControl(Point2I(80, 350), -1), editor);
  click(80, 350);
  EXPECT_EQ(log(), "clear;add Btn;select Btn;");
  EXPECT_EQ(Con::getIntVariable("$pressed"), 0) << "an edit, not a press";
  click(150, 140);
  EXPECT_EQ(log(), "clear;add A;select A;") << "A under the point in the root's own coordinates";
  // Out of edit mode the edited controls are live again.
  Con::evaluate("Editor.toggle();");
  log();
  EXPECT_EQ(canvas->findHitControl(Point2I(80, 350), -1), btn);
  click(80, 350);
  EXPECT_EQ(Con::getIntVariable("$pressed"), 1);
  EXPECT_EQ(log(), "");
}

TEST_F(GuiEditorInput, TheCursorFollowsTheKnobUnderThePointer) {
  click(110, 110);
  auto cursorAt = [&](S32 x, S32 y) {
    GuiEvent e;
    e.mousePoint = Point2I(x, y);
    GuiCursor* cursor = nullptr;
    bool show = false;
    editor->getCursor(cursor, show, e);
    EXPECT_TRUE(show);
    return cursor ? std::string(cursor->getName()) : std::string("none");
  };
  // Without the six cursors the editor shows none of its own and still works.
  EXPECT_EQ(cursorAt(96, 96), "none");
  Con::evaluate(
      "new GuiCursor(DefaultCursor); new GuiCursor(LeftRightCursor); new GuiCursor(UpDownCursor);"
      "new GuiCursor(NWSECursor); new GuiCursor(NESWCursor); new GuiCursor(MoveCursor);");
  // A at (100, 100) 40 x 30: right 139, bottom 129, centre (119, 114).
  const struct {
    Point2I at;
    const char* cursor;
  } knobs[] = {{{96, 96}, "NWSECursor"},      {{119, 96}, "UpDownCursor"},     {{143, 96}, "NESWCursor"},
               {{96, 133}, "NESWCursor"},     {{119, 133}, "UpDownCursor"},    {{143, 133}, "NWSECursor"},
               {{96, 114}, "LeftRightCursor"}, {{143, 114}, "LeftRightCursor"}, {{119, 114}, "none"}};
  for (const auto& k : knobs) EXPECT_EQ(cursorAt(k.at.x, k.at.y), k.cursor) << k.at.x << "," << k.at.y;
  // While moving, off the knobs: the move cursor.
  press(119, 114);
  EXPECT_EQ(cursorAt(119, 114), "MoveCursor");
  release();
}

TEST_F(GuiEditorInput, RightPressesChangeTheAddSet) {
  auto rightClick = [&](S32 x, S32 y) {
    moveTo(x, y);
    InputEvent e = mouseButton(SI_MAKE);
    e.objInst = KEY_BUTTON1;
    canvas->processInputEvent(e);
    e.action = SI_BREAK;
    e.fValue = 0.0f;
    canvas->processInputEvent(e);
  };
  click(110, 110);
  log();
  // Another control becomes the add set; the selection goes.
  rightClick(450, 350);
  EXPECT_EQ(log(), "clear;");
  EXPECT_EQ(editor->getCurrentAddSet(), holder);
  EXPECT_TRUE(editor->getSelected().empty());
  // Again on the add set: its parent becomes the add set and it the selection.
  rightClick(450, 350);
  EXPECT_EQ(log(), "clear;add Holder;");
  EXPECT_EQ(editor->getCurrentAddSet(), root);
  ASSERT_EQ(editor->getSelected().size(), 1u);
  EXPECT_EQ(editor->getSelected()[0], holder);
  // On the root while it is the add set: nothing changes.
  rightClick(50, 50);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(editor->getCurrentAddSet(), root);
}

TEST(GuiEditKnobs, TheTopLeftKnobWinsOnATinyControl) {
  const RectI tiny(10, 10, 2, 2);
  EXPECT_EQ(GuiEditCtrl::hitSizingKnob(Point2I(7, 7), tiny), 5);
  EXPECT_EQ(GuiEditCtrl::hitSizingKnob(Point2I(16, 15), tiny), 10);
  EXPECT_EQ(GuiEditCtrl::hitSizingKnob(Point2I(50, 50), tiny), 0);
  EXPECT_EQ(GuiEditCtrl::snapValue(13, 8), 8);
  EXPECT_EQ(GuiEditCtrl::snapValue(13, 0), 13);
  EXPECT_EQ(GuiEditCtrl::snapValue(13, -8), 13);
  EXPECT_EQ(GuiEditCtrl::snapNudge(S64(INT_MAX) + 1, 8, 1), INT_MAX);
}

TEST_F(GuiEditorInput, CallbacksMayDeleteWhatTheEditorHolds) {
  const char* cases[] = {
      "function Ed::onAddSelected(%e, %c) { %e.delete(); }",
      "function Ed::onAddSelected(%e, %c) { %c.delete(); }",
      "function Ed::onAddSelected(%e, %c) { Root.delete(); }",
      "function Ed::onPreEdit(%e, %s) { %e.getTrash().delete(); %s.delete(); }",
      "function Ed::onSelectionParentChange(%e) { Holder.delete(); }",
  };
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    Con::evaluate(script);
    click(110, 110);
    press(110, 110);
    moveTo(350, 250);
    release();
    canvas->processInputEvent(key(KEY_DELETE));
  }
}

}  // namespace guiEditCtrlTest
