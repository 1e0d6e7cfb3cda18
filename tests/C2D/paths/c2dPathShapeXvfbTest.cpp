// The path's debug overlay and shape vectors drawn on a real GL context and
// read back from the back buffer. Needs an X display; tests/C2D/Tests.cmake
// runs each case on its own Xvfb server.
#include <gtest/gtest.h>

#include <vector>

#include "C2D/paths/c2dPath.h"
#include "C2D/sprites/c2dShapeVector.h"
#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "console/simManager.h"
#include "qgl/glBinding.h"
#include "C2D/worldViewUnderX.h"

namespace c2dPathShapeXvfbTest {

// Half a pixel in, so that lines run through pixel centres.
constexpr F32 kIn = 0.125f;

using RGB = std::vector<int>;
const RGB kBlack{0, 0, 0}, kCyan{0, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};

class C2DPathShapeUnderX : public corvex::test::WorldViewUnderX {
 protected:
  C2DPathShapeUnderX() : WorldViewUnderX("paths and shapes") {}
  void SetUp() override {
    Sim::shutdown();
    Sim::init();
    WorldViewUnderX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override {
    WorldViewUnderX::TearDown();
    Sim::shutdown();
  }
  RGB pixel(F32 x, F32 y) { return worldPixel(x + kIn, y + kIn); }
  // What every draw must leave behind: texturing on and a white colour.
  void expectTexturingAndWhite() {
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat c[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(std::vector<GLfloat>(c, c + 4), std::vector<GLfloat>({1, 1, 1, 1}));
  }
  template <typename T>
  T* make() {
    T* object = new T;
    EXPECT_TRUE(object->registerObject());
    return object;
  }

  corvex::test::ConsoleCapture mCapture;
  const RectF mView{0, 0, 16, 12};
};

TEST_F(C2DPathShapeUnderX, PathOverlayShowsTheCurveAndNodeSquaresUnderBitTwo) {
  c2dPath* path = make<c2dPath>();
  const Point2F nodes[4] = {{4, 3}, {12, 3}, {12, 9}, {4, 9}};
  for (const Point2F& n : nodes) path->addNode(n.x + kIn, n.y + kIn, 0, 0, -1);
  path->renderObject(mView, mView);
  EXPECT_EQ(pixel(8, 3), kBlack);
  path->setDebugMask(2);
  path->renderObject(mView, mView);
  expectTexturingAndWhite();
  // The sides of the square path.
  EXPECT_EQ(pixel(8, 3), kCyan);
  EXPECT_EQ(pixel(12, 6), kCyan);
  EXPECT_EQ(pixel(8, 9), kCyan);
  // Each node's square of half-side 2: its left side at x - 2, its top at y - 2.
  EXPECT_EQ(pixel(2, 3), kCyan);
  EXPECT_EQ(pixel(12, 1), kCyan);
  EXPECT_EQ(pixel(14, 9), kCyan);
  // Inside the path and outside the squares nothing is drawn.
  EXPECT_EQ(pixel(8, 6), kBlack);
  EXPECT_EQ(pixel(1, 6), kBlack);
  path->deleteObject();
}

TEST_F(C2DPathShapeUnderX, BezierNodeSquaresTurnWithTheirNodes) {
  c2dPath* path = make<c2dPath>();
  path->setPathType(c2dPath::BEZIER);
  path->addNode(4 + kIn, 6 + kIn, 45, 0, -1);
  path->addNode(12 + kIn, 6 + kIn, 0, 0, -1);
  path->setDebugMask(2);
  path->renderObject(mView, mView);
  expectTexturingAndWhite();
  // Turned by 45 degrees the square's corner points along the axes: 2.83
  // units right of its node, where an upright square has no edge.
  EXPECT_EQ(pixel(4 + 2.75f, 6), kCyan);
  EXPECT_EQ(pixel(4 - 2, 6 - 2), kBlack);
  // The upright square of the other node.
  EXPECT_EQ(pixel(12 + 2, 6 + 1), kCyan);
  // The zero-weight curve is the straight line between the nodes.
  EXPECT_EQ(pixel(8, 6), kCyan);
  path->deleteObject();
}

TEST_F(C2DPathShapeUnderX, FilledShapeTurnedFlippedAndScaled) {
  c2dShapeVector* shape = make<c2dShapeVector>();
  shape->setSize(Point2F(8, 8));
  shape->setPosition(Point2F(8 + kIn, 6 + kIn));
  shape->setRotation(90);
  // The quarter x 0..1, y -1..0 of the unit square.
  shape->setPolyCustom(4, "0 -1 1 -1 1 0 0 0");
  shape->setPolyScale(Point2F(0.5f, 0.5f));
  shape->setFlipX(true);
  shape->setFillMode(true);
  shape->setFillColour(ColorF(1, 0, 0, 1));
  shape->setLineColour(ColorF(0, 1, 0, 1));
  shape->interpolateTick(0);
  shape->renderObject(mView, mView);
  expectTexturingAndWhite();
  // Flipped to x -2..0, y -2..0 about the centre, then turned by 90 degrees
  // to x 0..2, y -2..0: the world square from (8, 4) to (10, 6).
  EXPECT_EQ(pixel(9, 5), kRed);
  EXPECT_EQ(pixel(10, 5), kGreen);
  EXPECT_EQ(pixel(9, 4), kGreen);
  EXPECT_EQ(pixel(7, 5), kBlack);   // where it would be without the turn
  EXPECT_EQ(pixel(11, 5), kBlack);  // where it would be at full scale
  EXPECT_EQ(pixel(9, 7), kBlack);
  shape->deleteObject();
}

TEST_F(C2DPathShapeUnderX, OutlineOnlyAndAnEmptyShapeDrawsNothing) {
  c2dShapeVector* shape = make<c2dShapeVector>();
  shape->setSize(Point2F(8, 8));
  shape->setPosition(Point2F(8 + kIn, 6 + kIn));
  shape->interpolateTick(0);
  shape->renderObject(mView, mView);
  for (F32 x : {4.0f, 8.0f, 12.0f}) EXPECT_EQ(pixel(x, 2), kBlack);
  shape->setPolyPrimitive(4);
  shape->renderObject(mView, mView);
  expectTexturingAndWhite();
  EXPECT_EQ(pixel(8, 2), (RGB{255, 255, 255}));  // the white outline of the square
  EXPECT_EQ(pixel(8, 6), kBlack);               // no fill
  shape->deleteObject();
}

}  // namespace c2dPathShapeXvfbTest
