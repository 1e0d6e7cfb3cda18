// Drag and drop between two controls driven by mouse events through the
// canvas, with the callbacks each target receives in order; and the
// auto-scroll control's credits cycle.
#include <gtest/gtest.h>

#include "gui/containers/guiAutoScrollCtrl.h"
#include "gui/utility/guiDragAndDropControl.h"
#include "windowTestUtil.h"

using namespace corvex::test;

namespace {

class GuiDragDrop : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    profile("ClearProfile", false);
    // Two targets side by side; a third without drag methods inside a holder
    // that has them.
    Con::evaluate(
        "function Target::onControlDragEnter(%this, %obj, %pt) { $log = $log @ %this.getName() @ \" enter \" @ "
        "(%obj == Payload.getId()) @ \" \" @ %pt @ \"\\n\"; }"
        "function Target::onControlDragExit(%this, %obj, %pt) { $log = $log @ %this.getName() @ \" exit\\n\"; }"
        "function Target::onControlDragged(%this, %obj, %pt) { $log = $log @ %this.getName() @ \" dragged \" @ %pt "
        "@ \"\\n\"; }"
        "function Target::onControlDropped(%this, %obj, %pt) { $log = $log @ %this.getName() @ \" dropped \" @ %pt "
        "@ \"\\n\"; }"
        "new GuiControl(Left) { class = \"Target\"; profile = \"PlainProfile\"; position = \"0 0\"; extent = \"200 "
        "200\"; };"
        "new GuiControl(Right) { class = \"Target\"; profile = \"PlainProfile\"; position = \"300 0\"; extent = \"200 "
        "200\"; };"
        "new GuiControl(Holder) { class = \"Target\"; profile = \"PlainProfile\"; position = \"0 250\"; extent = "
        "\"300 200\";"
        "  new GuiControl(Plain) { class = \"DropOnly\"; profile = \"PlainProfile\"; position = \"20 20\"; extent = \"100 100\"; }; };"
        "Content.addGuiControl(Left); Content.addGuiControl(Right); Content.addGuiControl(Holder);");
    Con::setVariable("$log", "");
  }
  // A carrier with a payload child, pushed as a dialog at (x, y), 20 x 20.
  GuiDragAndDropControl* carrier(S32 x, S32 y, const char* fields = "") {
    Con::evaluatef("new GuiDragAndDropControl(Carrier) { profile = \"PlainProfile\"; position = \"%d %d\"; "
                   "extent = \"20 20\"; %s new GuiControl(Payload) { profile = \"ClearProfile\"; }; };"
                   "Canvas.pushDialog(Carrier, 1);",
                   x, y, fields);
    return object<GuiDragAndDropControl>("Carrier");
  }
  std::string log() { return Con::getVariable("$log"); }
};

TEST_F(GuiDragDrop, DraggingFromOneTargetToAnotherInOrder) {
  GuiDragAndDropControl* d = carrier(40, 40);
  ASSERT_TRUE(d);
  // The press lands on the carrier: it takes the mouse with the grab offset.
  pressAt(50, 45);
  EXPECT_EQ(canvas->getMouseLockedControl(), d);
  moveTo(60, 55);
  EXPECT_EQ(rectText(d), "50 50 20 20") << "follows the pointer at the grab offset";
  moveTo(80, 75);
  moveTo(350, 75);
  moveTo(360, 80);
  releaseAt(370, 85);
  EXPECT_EQ(log(),
            "Left enter 1 60 60\n"
            "Left dragged 60 60\n"
            "Left dragged 80 80\n"
            "Left exit\n"
            "Right enter 1 350 80\n"
            "Right dragged 350 80\n"
            "Right dragged 360 85\n"
            "Right dragged 370 90\n"
            "Right dropped 370 90\n");
  EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
  EXPECT_TRUE(object<GuiDragAndDropControl>("Carrier")) << "kept without deleteOnMouseUp";
}

TEST_F(GuiDragDrop, ParentsReceiveTheCallbacksTheirChildLacks) {
  Con::evaluate("function DropOnly::onControlDropped(%this, %obj, %pt) { $log = $log @ \"dropped on \" @ "
                "%this.getName() @ \"\\n\"; }");
  carrier(600, 400, "deleteOnMouseUp = 1;");
  // A press elsewhere, then the script starts the drag (grab offset 5 5).
  pressAt(610, 300);
  Con::evaluate("Carrier.startDragging(5, 5);");
  moveTo(50, 300);
  releaseAt(60, 310);
  // Plain has no drag methods but its holder does; the drop goes to Plain's
  // own method, which it defines.
  EXPECT_EQ(log(),
            "Holder enter 1 55 305\n"
            "Holder dragged 55 305\n"
            "Holder dragged 65 315\n"
            "dropped on Plain\n");
  EXPECT_EQ(object<GuiDragAndDropControl>("Carrier"), nullptr) << "deleteOnMouseUp";
}

TEST_F(GuiDragDrop, NoPayloadNoCallbacks) {
  Con::evaluate("new GuiDragAndDropControl(Empty) { profile = \"PlainProfile\"; position = \"40 40\"; "
                "extent = \"20 20\"; }; Canvas.pushDialog(Empty, 1);");
  pressAt(45, 45);
  moveTo(100, 100);
  releaseAt(350, 100);
  EXPECT_EQ(log(), "");
}

// ---------------------------------------------------------------------------
// Auto-scroll

TEST_F(GuiDragDrop, AutoScrollRisesWaitsAndStartsAgain) {
  Con::evaluate("new GuiAutoScrollCtrl(Credits) { profile = \"PlainProfile\"; extent = \"150 200\"; "
                "childBorder = 10; scrollSpeed = 20;"
                "  new GuiControl(CreditRoll) { profile = \"PlainProfile\"; extent = \"10 300\"; }; };");
  GuiAutoScrollCtrl* a = object<GuiAutoScrollCtrl>("Credits");
  GuiControl* roll = object<GuiControl>("CreditRoll");
  ASSERT_TRUE(a && roll);
  EXPECT_EQ(rectText(roll), "10 10 130 300");
  EXPECT_TRUE(a->isScrolling());

  // Half-second steps: still for 3 s, then 10 pixels a step until the bottom
  // is above 190 (y -120), then 5 s later back at the top.
  struct Step {
    int calls;  // total half-second calls so far
    S32 y;
  };
  const Step steps[] = {{5, 10}, {6, 0}, {7, -10}, {18, -120}, {29, -120}, {30, 10}, {35, 10}, {36, 0}};
  int calls = 0;
  for (const Step& s : steps) {
    while (calls < s.calls) {
      a->advanceTime(0.5f);
      calls++;
    }
    EXPECT_EQ(roll->getTop(), s.y) << "after " << s.calls << " calls";
  }

  // A child that fits does not scroll; one removed stops it.
  roll->resize(roll->getPosition(), Point2I(10, 150));
  EXPECT_FALSE(a->isScrolling());
  roll->resize(roll->getPosition(), Point2I(10, 400));
  EXPECT_TRUE(a->isScrolling());
  roll->deleteObject();
  EXPECT_FALSE(a->isScrolling());
}

}  // namespace
