// The vector field control without a window: the swirl, the screen copy
// following the bounds and queued only while ticking, and the GL state its
// tint leaves behind (recording GL table).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "console/console.h"
#include "gui/controls/guiVectorFieldCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace guiVectorFieldCtrlTest {
using namespace corvex::test;

TEST(VectorFieldSwirl, CentreKeepsItsCoordinateAndOuterPointsTurnMore) {
  VectorField field(Point2I(16, 21), 1.0f, 1.0f, 0, nullptr);
  // (u, v) at a quarter off the centre; the angle grows with the distance of
  // the grid point from the grid's centre (8, 10.5).
  const struct {
    S32 x, y;
  } points[] = {{8, 10}, {8, 13}, {4, 16}, {0, 0}};
  F32 lastTurn = -1.0f;
  for (const auto& p : points) {
    Point2F vec(0.75f, 0.5f);
    GuiVectorFieldCtrl::swirl(p.x, p.y, &field, 1.0f, 1.0f, &vec);
    const F32 dist = std::sqrt(F32((p.x - 8) * (p.x - 8)) + (p.y - 10.5f) * (p.y - 10.5f));
    const F32 a = dist * F32(M_PI) / 64.0f;
    const F32 u = 0.25f * std::cos(a), v = u * std::sin(a);
    EXPECT_NEAR(vec.x, u + 0.5f, 1e-5f) << p.x << "," << p.y;
    EXPECT_NEAR(vec.y, v + 0.5f, 1e-5f) << p.x << "," << p.y;
    const F32 turn = std::atan2(vec.y - 0.5f, vec.x - 0.5f);
    EXPECT_GT(turn, lastTurn);
    lastTurn = turn;
  }
  // The exact centre of an even grid: angle 0, the point stays.
  VectorField even(Point2I(16, 20), 1.0f, 1.0f, 0, nullptr);
  Point2F c(0.3f, 0.9f);
  GuiVectorFieldCtrl::swirl(8, 10, &even, 1.0f, 1.0f, &c);
  EXPECT_NEAR(c.x, 0.3f, 1e-6f);
  EXPECT_NEAR(c.y, 0.9f, 1e-6f);
}

class VectorFieldCtrl : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    rec = std::make_unique<GLRecorder>();
  }
  void TearDown() override {
    rec.reset();
    GuiWindowTest::TearDown();
  }
  std::unique_ptr<GLRecorder> rec;
};

TEST_F(VectorFieldCtrl, ScreenCopyFollowsBoundsAndTicks) {
  capture.clear();
  Con::evaluate("new GuiVectorFieldCtrl(Field) { profile = \"PlainProfile\"; position = \"10 20\"; extent = \"64 32\"; };");
  auto* f = object<GuiVectorFieldCtrl>("Field");
  ASSERT_TRUE(f && f->getVectorField());
  EXPECT_EQ(f->getVectorField()->getWidth(), 16);
  EXPECT_EQ(f->getVectorField()->getHeight(), 21);
  int warnings = 0;
  for (const auto& l : capture.entries()) warnings += l.text.rfind("GuiVectorFieldCtrl: could not load", 0) == 0;
  EXPECT_EQ(warnings, 1) << "the missing test texture, once";
  content->addObject(f);
  f->resize(Point2I(100, 50), Point2I(80, 40));
  EXPECT_EQ(f->getScreenCopy().getWindowRect(), RectI(100, 50, 80, 40));
  // Without the test texture the field spans (1, 1) and is swirled.
  EXPECT_FLOAT_EQ(f->getVectorField()->getExtentX(), 1.0f);
  Point2F centre = *f->getVectorField()->getVector(8, 10);
  EXPECT_TRUE(f->getVectorField()->getGeneratedVectors());
  (void)centre;

  auto copies = [&] {
    rec->clear();
    ScreenCopyTexture::copyPendingScreens();
    return rec->callsTo("glCopyTexSubImage2D").size();
  };
  copies();
  f->setProcessTicks(false);
  ITickable::advanceTime(U32(64));
  EXPECT_EQ(copies(), 0u) << "nothing queued while ticks are off";
  f->setProcessTicks(true);
  ITickable::advanceTime(U32(64));
  EXPECT_EQ(copies(), 1u) << "one copy per frame however many ticks";
  f->deleteObject();
}

TEST_F(VectorFieldCtrl, TintLeavesNoTextureParametersAndRestoresBlending) {
  Con::evaluate("new GuiVectorFieldCtrl(Field) { profile = \"PlainProfile\"; position = \"10 20\"; extent = \"64 32\"; };");
  auto* f = object<GuiVectorFieldCtrl>("Field");
  content->addObject(f);
  const bool hadBlendColor = gGLState.blendColor;
  gGLState.blendColor = true;
  rec->clear();
  f->onRender(Point2I(10, 20), RectI(0, 0, 640, 480));
  gGLState.blendColor = hadBlendColor;
  EXPECT_TRUE(rec->callsTo("glTexParameteri").empty());
  EXPECT_TRUE(rec->callsTo("glTexParameterfv").empty());
  const auto colours = rec->callsTo("glBlendColorEXT");
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], "glBlendColorEXT(0.1, 0.1, 0.1, 0)");
  EXPECT_EQ(colours[1], "glBlendColorEXT(0, 0, 0, 0)");
  const auto funcs = rec->callsTo("glBlendFunc");
  ASSERT_EQ(funcs.size(), 2u);
  EXPECT_EQ(funcs[0], "glBlendFunc(32769, 1)");  // constant colour, one
  EXPECT_EQ(funcs[1], "glBlendFunc(770, 771)");  // back to source alpha
  EXPECT_EQ(rec->callsTo("glRecti"), (std::vector<std::string>{"glRecti(10, 20, 74, 52)"}));
  EXPECT_EQ(rec->callsTo("glColor4ub"), (std::vector<std::string>{"glColor4ub(0, 128, 0, 255)"}));
}

}  // namespace guiVectorFieldCtrlTest
