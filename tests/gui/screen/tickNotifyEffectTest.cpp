// Tick controls on the tick list, the notify control's fields, and the effect
// canvas through the recording GL table: swapping, following the window, and
// the effect's 101 ticks (started by a test subclass, as nothing in the
// engine starts it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "gui/utility/guiEffectCanvas.h"
#include "gui/utility/guiScriptNotifyCtrl.h"
#include "gui/utility/guiTickCtrl.h"
#include "platform/platformWindow.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"

using corvex::test::GLRecorder;
using corvex::test::SimTest;

namespace {

class CountingTickCtrl : public GuiTickCtrl {
 public:
  int ticks = 0;

 protected:
  void processTick() override { ++ticks; }
};

// Counts swaps and can start the effect.
class TestEffectCanvas : public GuiEffectCanvas {
 public:
  int swaps = 0;
  void swapBuffers() override { ++swaps; }
  void start() { mStartRequest = true; }
  void tick() { processTick(); }
  bool recapturePending() const { return mRecaptureRequest; }
};

class TickCtrlTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mSaved = ITickable::setTickState(&mState);
  }
  void TearDown() override {
    ITickable::setTickState(mSaved);
    SimTest::TearDown();
  }
  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
};

TEST_F(TickCtrlTest, TickControlsTickUntilScriptTurnsThemOff) {
  CountingTickCtrl* ctrl = make<CountingTickCtrl>();
  ITickable::advanceTime(32u);
  EXPECT_EQ(ctrl->ticks, 2);
  call(ctrl, "setProcessTicks", "0");
  ITickable::advanceTime(48u);
  EXPECT_EQ(ctrl->ticks, 2);
  call(ctrl, "setProcessTicks");  // no argument: on
  ITickable::advanceTime(16u);
  EXPECT_EQ(ctrl->ticks, 3);
  ctrl->deleteObject();
  ITickable::advanceTime(16u);  // gone from the list
  EXPECT_TRUE(mState.list.empty());
}

TEST(ScriptNotifyCtrl, CallbackFieldsComeFirstInTheirGroup) {
  const auto& fields = GuiScriptNotifyCtrl::getStaticClassRep()->getFieldList();
  std::vector<std::string> names;
  for (U32 i = 0; i < 9 && i < fields.size(); ++i) names.push_back(fields[i].pFieldname);
  EXPECT_EQ(names, (std::vector<std::string>{"Callbacks_begingroup", "onChildAdded", "onChildRemoved",
                                             "onChildResized", "onParentResized", "onResize",
                                             "onLoseFirstResponder", "onGainFirstResponder",
                                             "Callbacks_endgroup"}));
  const auto& base = GuiControl::getStaticClassRep()->getFieldList();
  ASSERT_EQ(fields.size(), base.size() + 9);
  for (U32 i = 0; i < base.size(); ++i) EXPECT_EQ(fields[i + 9].pFieldname, base[i].pFieldname);
}

class EffectCanvas : public TickCtrlTest {
 protected:
  void SetUp() override {
    TickCtrlTest::SetUp();
    if (!TextureManager::isCreated()) {
      TextureManager::create();
      mCreated = true;
    }
    TextureManager::setDrawingEnabled(true);
    Platform::getWindowSize(mOldW, mOldH);
    Platform::setWindowSize(640, 480);
  }
  void TearDown() override {
    Platform::setWindowSize(mOldW, mOldH);
    if (mCreated) TextureManager::destroy();
    TickCtrlTest::TearDown();
  }
  GLRecorder rec;
  bool mCreated = false;
  S32 mOldW = 0, mOldH = 0;
};

TEST_F(EffectCanvas, SwapsOnEveryFrameAndFollowsTheWindowOnce) {
  auto* canvas = new TestEffectCanvas;
  canvas->setBounds(RectI(0, 0, 640, 480));
  EXPECT_EQ(canvas->getVectorField().getWidth(), 16);
  EXPECT_EQ(canvas->getVectorField().getHeight(), 12);
  EXPECT_EQ(canvas->getVectorField().getExtentX(), 1.0f);

  canvas->renderFrame(true, false);  // a frame the main loop only clears
  EXPECT_EQ(canvas->swaps, 1);
  EXPECT_EQ(canvas->getLastWindowSize(), Point2I(640, 480));
  // The grid spans the part of the 1024 x 512 texture that the window fills,
  // each point pulled 0.01 to the right.
  const VectorField& field = canvas->getVectorField();
  EXPECT_FLOAT_EQ(field.getExtentX(), 0.625f);
  EXPECT_FLOAT_EQ(field.getExtentY(), 0.9375f);
  EXPECT_FLOAT_EQ(field.getVector(15, 0)->x, 0.635f);
  EXPECT_EQ(canvas->getScreenCopy().getScreenRect(), RectI(0, 0, 640, 480));
  const Point2F* grid = field.getBaseVectors();

  canvas->renderFrame(false, true);
  EXPECT_EQ(canvas->swaps, 2);
  EXPECT_EQ(field.getBaseVectors(), grid);  // same size: not generated again

  // A window of no area: nothing, not even a swap.
  Platform::setWindowSize(0, 0);
  canvas->renderFrame(false, true);
  EXPECT_EQ(canvas->swaps, 2);
  delete canvas;
}

TEST_F(EffectCanvas, EffectDrawsTheCopyWarpedFor101Ticks) {
  auto* canvas = new TestEffectCanvas;
  canvas->setBounds(RectI(0, 0, 640, 480));
  canvas->renderFrame(false, true);
  canvas->tick();  // idle: nothing counts
  EXPECT_EQ(canvas->getEffectTicks(), 0);

  canvas->start();
  rec.clear();
  canvas->renderFrame(false, true);
  EXPECT_TRUE(canvas->isEffectActive());
  EXPECT_EQ(rec.callsTo("glCopyTexSubImage2D").size(), 1u);  // the first copy
  EXPECT_EQ(rec.callsTo("glDrawElements").size(), 11u);     // one strip per pair of the 12 rows

  for (int t = 0; t < GuiEffectCanvas::EffectTicks; ++t) {
    canvas->tick();
    EXPECT_TRUE(canvas->recapturePending()) << t;
    rec.clear();
    canvas->renderFrame(false, true);
    EXPECT_EQ(rec.callsTo("glCopyTexSubImage2D").size(), 1u) << t;  // copied again after the frame
    EXPECT_FALSE(canvas->recapturePending());
  }
  EXPECT_TRUE(canvas->isEffectActive());
  canvas->tick();
  EXPECT_FALSE(canvas->isEffectActive());
  EXPECT_EQ(canvas->getEffectTicks(), 102);
  rec.clear();
  canvas->renderFrame(false, true);
  EXPECT_TRUE(rec.callsTo("glDrawElements").empty());

  canvas->setContentControl(nullptr);  // a new content starts the count again
  EXPECT_EQ(canvas->getEffectTicks(), 0);
  delete canvas;
}

}  // namespace
