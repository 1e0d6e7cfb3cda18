// The canvas's children without a window: content, dialog layers and their
// order, accelerators per layer, the platform cursor of modal dialogs,
// fitting to the window, update regions, and bad script input.
#include <gtest/gtest.h>

#include "canvasTestUtil.h"
#include "platform/platformInput.h"

using namespace corvex::test;

namespace {

class CanvasLayers : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    see = profile("ClearProfile", false);
    modal = profile("ModalProfile", true);
  }
  GuiControl* make(const char* name, GuiControlProfile* prof = nullptr) { return screen(name, prof ? prof : see); }
  bool inGuiGroup(GuiControl* c) const { return c->getGroup() == Sim::getGuiGroup(); }

  GuiControlProfile* see = nullptr;
  GuiControlProfile* modal = nullptr;
};

TEST_F(CanvasLayers, DialogsOrderByLayerThenByPush) {
  GuiControl* content = make("Content");
  canvas->setContentControl(content);
  EXPECT_EQ(canvas->getContentControl(), content);
  EXPECT_TRUE(content->isAwake());

  canvas->pushDialogControl(make("OneA"), 1);
  canvas->pushDialogControl(make("OneB"), 1);
  canvas->pushDialogControl(make("Zero"), 0);
  EXPECT_EQ(children(), "Content Zero OneA OneB");

  // New content keeps the dialogs of other layers and gives layer 0 back.
  canvas->pushDialogControl(make("Five"), 5);
  GuiControl* next = make("Next");
  canvas->setContentControl(next);
  EXPECT_EQ(children(), "Next OneA OneB Five");
  EXPECT_TRUE(inGuiGroup(content));
  EXPECT_FALSE(content->isAwake());
  EXPECT_TRUE(inGuiGroup(static_cast<GuiControl*>(Sim::findObject("Zero"))));

  // Setting the same content again changes nothing.
  canvas->setContentControl(next);
  EXPECT_EQ(children(), "Next OneA OneB Five");

  // Popping a layer takes its top-most control; without a layer 0 dialog,
  // a plain pop takes the content.
  canvas->popDialogLayer(1);
  EXPECT_EQ(children(), "Next OneA Five");
  canvas->popDialogLayer(3);  // nobody there: nothing
  EXPECT_EQ(children(), "Next OneA Five");
  canvas->popDialogLayer(0);
  EXPECT_EQ(children(), "OneA Five");
  EXPECT_TRUE(inGuiGroup(next));

  // A given-back control can be shown again.
  canvas->setContentControl(content);
  EXPECT_EQ(children(), "Content OneA Five");
  EXPECT_TRUE(content->isAwake());

  // Popping a control that is not in the canvas changes nothing.
  canvas->popDialogControl(next);
  EXPECT_EQ(children(), "Content OneA Five");
  canvas->popDialogControl(nullptr);
  canvas->popDialogControl(nullptr);
  canvas->popDialogControl(nullptr);
  canvas->popDialogControl(nullptr);
  EXPECT_EQ(children(), "");
  EXPECT_EQ(canvas->getContentControl(), nullptr);
}

TEST_F(CanvasLayers, ModalDialogsPushAndPopThePlatformCursor) {
  canvas->setContentControl(make("Content"));
  const U32 depth = Platform::getCursorStackDepth();
  GuiControl* box = make("Box", modal);
  canvas->pushDialogControl(box, 2);
  EXPECT_EQ(Platform::getCursorStackDepth(), depth + 1);
  EXPECT_EQ(Platform::getCurrentCursorId(), 0);
  canvas->popDialogControl(box);
  EXPECT_EQ(Platform::getCursorStackDepth(), depth);
  // A plain dialog leaves the stack alone, and so does a pop without a
  // control.
  canvas->pushDialogControl(box, 2);
  canvas->popDialogControl(nullptr);
  EXPECT_EQ(Platform::getCursorStackDepth(), depth + 1);
  Platform::popCursor();
}

TEST_F(CanvasLayers, AcceleratorsFollowTheLayers) {
  // Controls register their "Accelerator" text when the map is built.
  auto withKey = [&](const char* name, const char* keyText, GuiControlProfile* prof) {
    GuiControl* c = make(name, prof);
    c->setFieldByName("Accelerator", keyText);
    return c;
  };
  GuiControl* content = withKey("Content", "ctrl o", see);
  GuiControl* lower = withKey("Lower", "ctrl p", modal);
  GuiControl* upper = withKey("Upper", "ctrl q", see);
  canvas->setContentControl(content);
  EXPECT_EQ(canvas->getAcceleratorMap().size(), 1u);

  // After a push only the new top dialog's keys work.
  canvas->pushDialogControl(lower, 1);
  canvas->pushDialogControl(upper, 2);
  ASSERT_EQ(canvas->getAcceleratorMap().size(), 1u);
  EXPECT_EQ(canvas->getAcceleratorMap()[0].ctrl.getObject(), upper);

  // New content rebuilds down to the first modal layer.
  canvas->setContentControl(make("Other"));
  ASSERT_EQ(canvas->getAcceleratorMap().size(), 2u);
  EXPECT_EQ(canvas->getAcceleratorMap()[0].ctrl.getObject(), upper);
  EXPECT_EQ(canvas->getAcceleratorMap()[1].ctrl.getObject(), lower);
  EXPECT_EQ(canvas->getAcceleratorMap()[1].modifier, U32(SI_CTRL));
}

TEST_F(CanvasLayers, ChildrenFillTheWindow) {
  GuiControl* content = make("Content");
  auto* corner = new GuiControl;
  corner->registerObject();
  corner->resize(Point2I(600, 440), Point2I(40, 40));
  corner->setSizing(GuiControl::horizResizeLeft, GuiControl::vertResizeTop);
  content->addObject(corner);
  content->resize(Point2I(5, 5), Point2I(100, 100));
  canvas->setContentControl(content);
  EXPECT_EQ(content->getBounds(), RectI(0, 0, 640, 480));
  EXPECT_EQ(corner->getBounds(), RectI(600, 440, 40, 40));

  // A bigger window moves the corner control by its sizing rules.
  Platform::setWindowSize(800, 600);
  canvas->maintainSizing();
  EXPECT_EQ(canvas->getBounds(), RectI(0, 0, 800, 600));
  EXPECT_EQ(content->getBounds(), RectI(0, 0, 800, 600));
  EXPECT_EQ(corner->getBounds(), RectI(760, 560, 40, 40));

  // A window of no size changes nothing.
  Platform::setWindowSize(0, 0);
  canvas->maintainSizing();
  EXPECT_EQ(canvas->getExtent(), Point2I(800, 600));
}

TEST_F(CanvasLayers, UpdateRegionsCoverTheLastThreeFrames) {
  canvas->resetUpdateRegions();
  RectI u;
  canvas->buildUpdateUnion(&u);
  EXPECT_EQ(u, RectI(0, 0, 640, 480));
  canvas->buildUpdateUnion(&u);
  canvas->buildUpdateUnion(&u);
  // Three frames later only empty rectangles at 0 0 remain.
  canvas->buildUpdateUnion(&u);
  EXPECT_EQ(u, RectI(0, 0, 0, 0));

  canvas->addUpdateRegion(Point2I(10, 10), Point2I(5, 5));
  canvas->addUpdateRegion(Point2I(30, 40), Point2I(10, 10));
  canvas->buildUpdateUnion(&u);
  EXPECT_EQ(u, RectI(0, 0, 40, 50));  // the empty ones sit at 0 0
  canvas->addUpdateRegion(Point2I(100, 100), Point2I(1, 1));
  canvas->buildUpdateUnion(&u);
  EXPECT_EQ(u, RectI(0, 0, 101, 101));
}

TEST_F(CanvasLayers, ScriptMethodsRefuseWhatIsNotAControl) {
  GuiControl* content = make("Content");
  canvas->setContentControl(content);
  capture.clear();
  Con::evaluate(
      "Canvas.setContent(NoSuchThing);"
      "Canvas.setContent(ClearProfile);"
      "Canvas.setContent(Canvas);"
      "Canvas.setContent(\"\");"
      "Canvas.pushDialog(NoSuchThing, 1);"
      "Canvas.pushDialog(ClearProfile);"
      "Canvas.popDialog(NoSuchThing);"
      "Canvas.setCursor(ClearProfile);");
  EXPECT_EQ(children(), "Content");
  std::vector<std::string> expect = {
      "2 setContent(): Invalid control: NoSuchThing", "2 setContent(): Invalid control: ClearProfile",
      "2 setContent(): Invalid control: Canvas",      "2 pushDialog(): Invalid control: NoSuchThing",
      "2 pushDialog(): Invalid control: ClearProfile", "2 popDialog(): Invalid control: NoSuchThing",
      "2 ClearProfile is not a valid cursor.",
  };
  EXPECT_EQ(capture.lines(), expect);
  EXPECT_EQ(canvas->getDefaultCursor(), nullptr);
}

}  // namespace
