// The vector field control drawn on a real GL context: its tint is a tenth of
// dark green added to what lies behind it, read from the back buffer, and
// what is drawn after it blends as GUI drawing expects, with the bound
// texture's parameters untouched. Needs an X display; Tests.cmake runs each
// case on its own Xvfb server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "draw/glWindowUnderX.h"
#include "gui/controls/guiVectorFieldCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

namespace guiVectorFieldXvfbTest {
using namespace corvex::test;

constexpr S32 kW = 640, kH = 480;

class VectorFieldUnderX : public GuiWindowTest {
 protected:
  void SetUp() override {
    mGL.open(kW, kH, "vector field");
    if (IsSkipped() || HasFatalFailure()) return;
    GuiWindowTest::SetUp();
    mReady = true;
    TextureManager::setDrawingEnabled(true);
  }
  void TearDown() override {
    if (mReady) GuiWindowTest::TearDown();
    mGL.close();
  }
  void pixel(S32 x, S32 y, int out[3]) {
    U8 rgb[3] = {0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kH - y - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    for (int i = 0; i < 3; i++) out[i] = rgb[i];
  }
  GLWindowUnderX mGL;
  bool mReady = false;
};

TEST_F(VectorFieldUnderX, TintAddsATenthOfDarkGreenAndLeavesTheStateAsFound) {
  ASSERT_TRUE(gGLState.blendColor) << "Mesa offers the constant blend colour";
  Con::evaluate("new GuiVectorFieldCtrl(Field) { profile = \"PlainProfile\"; position = \"40 40\"; extent = \"64 32\"; };");
  auto* f = object<GuiVectorFieldCtrl>("Field");
  ASSERT_TRUE(f);
  content->addObject(f);

  // A texture of our own bound while the control draws.
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  const U8 texel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

  qglSetClipRect(RectI(0, 0, kW, kH));
  glClearColor(100 / 255.0f, 50 / 255.0f, 200 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  content->renderChildControls(Point2I(0, 0), RectI(0, 0, kW, kH));
  qglFlushBitmaps();

  const struct {
    S32 x, y;
    int r, g, b;  // expected, within one step
  } points[] = {
      {41, 41, 100, 63, 200},  // 50 + 128 / 10 inside
      {103, 71, 100, 63, 200},
      {72, 55, 100, 63, 200},
      {39, 55, 100, 50, 200},  // outside, untouched
      {104, 55, 100, 50, 200},
      {72, 72, 100, 50, 200},
  };
  for (const auto& p : points) {
    int got[3];
    pixel(p.x, p.y, got);
    EXPECT_NEAR(got[0], p.r, 1) << p.x << "," << p.y;
    EXPECT_NEAR(got[1], p.g, 1) << p.x << "," << p.y;
    EXPECT_NEAR(got[2], p.b, 1) << p.x << "," << p.y;
  }

  GLint wrapS = 0, wrapT = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  EXPECT_EQ(wrapS, GL_REPEAT);
  EXPECT_EQ(wrapT, GL_REPEAT);
  GLfloat border[4] = {1, 1, 1, 1};
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  EXPECT_EQ(border[0], 0.0f) << "border colour unchanged";
  EXPECT_EQ(border[3], 0.0f);

  // A half-covering white fill drawn afterwards blends by its alpha, as if
  // the control had not been drawn before it.
  qglSetClipRect(RectI(0, 0, kW, kH));
  qglDrawRectFill(RectI(200, 200, 10, 10), ColorI(255, 255, 255, 128));
  int got[3];
  pixel(205, 205, got);
  EXPECT_NEAR(got[0], 100 + (155 * 128) / 255, 2);
  EXPECT_NEAR(got[1], 50 + (205 * 128) / 255, 2);
  EXPECT_NEAR(got[2], 200 + (55 * 128) / 255, 2);
  glDeleteTextures(1, &tex);
}

}  // namespace guiVectorFieldXvfbTest
