// Screen copies on a real GL context: pixels copied from the back buffer,
// drawn elsewhere and read back; a control rendered into a copy; a copy
// warped through a vector field. Needs an X display; Tests.cmake runs each
// case on its own Xvfb server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "console/simTestUtil.h"
#include "draw/glWindowUnderX.h"
#include "gui/core/guiControl.h"
#include "gui/utility/guiEffectCanvas.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/screenCopyTexture.h"
#include "qgl/textureManager.h"
#include "qgl/vectorField.h"

namespace {

constexpr S32 kCopyW = 64, kCopyH = 48;
const ColorI kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kYellow(255, 255, 0, 255);

using Pixels = std::vector<U8>;

// A control that paints itself red with a white mark in its top-left corner.
class Swatch : public GuiControl {
 public:
  void onRender(Point2I offset, const RectI&) override {
    qglDrawRectFill(RectI(offset, getExtent()), kRed);
    qglDrawRectFill(RectI(offset, Point2I(3, 2)), kWhite);
  }
};

class ScreenUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    mGL.open(kCopyW, kCopyH, "screen");
    if (IsSkipped() || HasFatalFailure()) return;
    TextureManager::create();
    TextureManager::setDrawingEnabled(true);
    qglSetClipRect(RectI(0, 0, kCopyW, kCopyH));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    if (TextureManager::isCreated()) TextureManager::destroy();
    mGL.close();
  }
  // RGB of the back buffer under a window rectangle (y down), row by row from the top.
  Pixels read(const RectI& r) {
    Pixels rgba(size_t(r.extent.x) * r.extent.y * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.point.x, kCopyH - r.point.y - r.extent.y, r.extent.x, r.extent.y, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    Pixels rgb;
    for (S32 row = r.extent.y - 1; row >= 0; --row)
      for (S32 x = 0; x < r.extent.x; ++x)
        for (int c = 0; c < 3; ++c) rgb.push_back(rgba[(size_t(row) * r.extent.x + x) * 4 + c]);
    return rgb;
  }
  Pixels pixel(S32 x, S32 y) { return read(RectI(x, y, 1, 1)); }
  // The copy drawn upright over a window rectangle.
  static void drawCopy(const ScreenCopyTexture& copy, const RectI& at) {
    qglClearModulationColor();
    qglDrawBitmapStretch(copy.getTextureHandle().getObject(), at, GFlip_Y);
  }

  corvex::test::GLWindowUnderX mGL;
};

TEST_F(ScreenUnderX, CopyOfADrawnRectangleReadsBackEqualElsewhere) {
  // An asymmetric picture, so that a flip or shift shows: 20 x 12 (not a
  // power of two) at (2, 4).
  const RectI source(2, 4, 20, 12);
  qglDrawRectFill(source, kBlue);
  qglDrawRectFill(RectI(2, 4, 5, 3), kWhite);
  qglDrawRectFill(RectI(12, 10, 9, 5), kGreen);
  qglDrawRectFill(RectI(21, 15, 1, 1), kYellow);
  const Pixels picture = read(source);

  ScreenCopyTexture copy(source);
  copy.copyScreen();
  glClear(GL_COLOR_BUFFER_BIT);
  const RectI elsewhere(40, 33, 20, 12);
  drawCopy(copy, elsewhere);
  EXPECT_EQ(read(elsewhere), picture);
  EXPECT_EQ(pixel(2, 4), (Pixels{0, 0, 0}));  // the source was cleared, not drawn again
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // The same texture reused for a smaller rectangle copies only that.
  glClear(GL_COLOR_BUFFER_BIT);
  qglDrawRectFill(RectI(0, 0, 8, 8), kGreen);
  qglDrawRectFill(RectI(0, 0, 4, 4), kRed);
  const Pixels small = read(RectI(0, 0, 8, 8));
  const TextureObject* before = copy.getTextureHandle().getObject();
  copy.setScreenRect(RectI(0, 0, 8, 8));
  EXPECT_EQ(copy.getTextureHandle().getObject(), before);
  copy.copyScreen();
  glClear(GL_COLOR_BUFFER_BIT);
  drawCopy(copy, RectI(50, 2, 8, 8));
  EXPECT_EQ(read(RectI(50, 2, 8, 8)), small);
}

TEST_F(ScreenUnderX, ControlRenderedIntoACopyKeepsTheWindowBehind) {
  // Background: blue left half, yellow right half.
  qglDrawRectFill(RectI(0, 0, kCopyW / 2, kCopyH), kBlue);
  qglDrawRectFill(RectI(kCopyW / 2, 0, kCopyW / 2, kCopyH), kYellow);
  Swatch swatch;
  swatch.setBounds(RectI(20, 10, 24, 16));
  const Pixels behind = read(swatch.getBounds());

  ScreenCopyTexture copy;
  copy.renderControl(&swatch, true);
  EXPECT_EQ(copy.getOwnerControl(), &swatch);
  ASSERT_NE(copy.getSecondaryCopy(), nullptr);
  qglSetClipRect(RectI(0, 0, kCopyW, kCopyH));
  EXPECT_EQ(read(swatch.getBounds()), behind);  // the window content was drawn back

  glClear(GL_COLOR_BUFFER_BIT);
  drawCopy(copy, RectI(2, 2, 24, 16));
  EXPECT_EQ(pixel(2, 2), (Pixels{255, 255, 255}));
  EXPECT_EQ(pixel(4, 3), (Pixels{255, 255, 255}));
  EXPECT_EQ(pixel(5, 2), (Pixels{255, 0, 0}));
  EXPECT_EQ(pixel(25, 17), (Pixels{255, 0, 0}));
  EXPECT_EQ(pixel(26, 17), (Pixels{0, 0, 0}));

  // Without the background kept the control stays drawn in the window; the
  // owner registry does the same for every owner.
  glClear(GL_COLOR_BUFFER_BIT);
  ScreenCopyTexture owned(&swatch);
  ScreenCopyTexture::refreshOwnerControls();
  qglSetClipRect(RectI(0, 0, kCopyW, kCopyH));
  EXPECT_EQ(pixel(21, 10), (Pixels{255, 255, 255}));
  EXPECT_EQ(pixel(30, 20), (Pixels{255, 0, 0}));
  glClear(GL_COLOR_BUFFER_BIT);
  drawCopy(owned, RectI(2, 2, 24, 16));
  EXPECT_EQ(pixel(2, 2), (Pixels{255, 255, 255}));
  EXPECT_EQ(pixel(20, 12), (Pixels{255, 0, 0}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ScreenUnderX, VectorFieldDrawsTheCopyWarped) {
  // Red in the left quarter, blue elsewhere.
  qglDrawRectFill(RectI(0, 0, kCopyW, kCopyH), kBlue);
  qglDrawRectFill(RectI(0, 0, kCopyW / 4, kCopyH), kRed);
  ScreenCopyTexture copy(RectI(0, 0, kCopyW, kCopyH));
  copy.copyScreen();
  const TextureObject* tex = copy.getTextureHandle().getObject();
  ASSERT_NE(tex, nullptr);
  // The grid spans the part of the texture that the window fills.
  const F32 ex = F32(tex->bitmapWidth) / F32(tex->texWidth), ey = F32(tex->bitmapHeight) / F32(tex->texHeight);

  auto drawThrough = [&](VectorField& field) {
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->glName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    field.renderField(true);
    glDisable(GL_TEXTURE_2D);
  };
  VectorField same(Point2I(16, 12), ex, ey, 0, nullptr);
  drawThrough(same);
  EXPECT_EQ(pixel(4, 20), (Pixels{255, 0, 0}));
  EXPECT_EQ(pixel(60, 20), (Pixels{0, 0, 255}));

  VectorField mirrored(Point2I(16, 12), ex, ey, VectorField::ReverseX, nullptr);
  drawThrough(mirrored);
  EXPECT_EQ(pixel(4, 20), (Pixels{0, 0, 255}));
  EXPECT_EQ(pixel(60, 20), (Pixels{255, 0, 0}));
  EXPECT_EQ(pixel(45, 40), (Pixels{0, 0, 255}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// "createEffectCanvas" opening a real window, as a game script would.
class EffectCanvasUnderX : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display";
      GTEST_SKIP() << "needs an X display";
    }
    SimTest::SetUp();
    Con::setVariable("$pref::Video::fullScreen", "0");
    Con::setVariable("$pref::Video::windowedRes", "640 480 32");
    Con::setVariable("$pref::Video::displayDevice", "OpenGL");
    TextureManager::create();
    mStarted = true;
  }
  void TearDown() override {
    if (!mStarted) return;
    if (Canvas) Canvas->deleteObject();
    if (TextureManager::isCreated()) TextureManager::destroy();
    Video::destroy();
    Video::resetState();
    Video::resetGammaState();
    LinuxWindow::shutdownVideo();
    unloadOpenGLLibrary();
    Platform::setWindowCreated(false);
    SimTest::TearDown();
  }
  bool mStarted = false;
};

TEST_F(EffectCanvasUnderX, ScriptMakesTheEffectCanvasOnce) {
  EXPECT_EQ(callGlobal("createEffectCanvas", "Effect"), "1");
  auto* canvas = dynamic_cast<GuiEffectCanvas*>(Canvas);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(Sim::findObject("Canvas"), canvas);
  EXPECT_EQ(callGlobal("createEffectCanvas", "Again"), "0");
  EXPECT_EQ(linesWith("createEffectCanvas: canvas has already been instantiated").size(), 1u);
  EXPECT_EQ(Canvas, canvas);

  // The first frame follows the window: the copy takes the canvas's
  // rectangle and the grid the part of the texture that it fills.
  S32 w = 0, h = 0;
  Platform::getWindowSize(w, h);
  ASSERT_GT(w, 0);
  canvas->renderFrame(false, true);
  EXPECT_EQ(canvas->getLastWindowSize(), Point2I(w, h));
  EXPECT_EQ(canvas->getScreenCopy().getScreenRect().extent, canvas->getExtent());
  const TextureObject* tex = canvas->getScreenCopy().getTextureHandle().getObject();
  ASSERT_NE(tex, nullptr);
  EXPECT_NE(tex->glName, 0u);
  EXPECT_FLOAT_EQ(canvas->getVectorField().getExtentX(), F32(tex->bitmapWidth) / F32(tex->texWidth));
  EXPECT_FLOAT_EQ(canvas->getVectorField().getExtentY(), F32(tex->bitmapHeight) / F32(tex->texHeight));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
