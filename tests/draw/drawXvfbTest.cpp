// Drawing on a real GL context: pixels read back from the back buffer before
// the swap. Needs an X display; tests/draw/Tests.cmake runs each case on its
// own Xvfb server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "draw/glWindowUnderX.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

namespace {

constexpr S32 kW = 64, kH = 48;

class DrawUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    mGL.open(kW, kH, "draw");
    if (IsSkipped() || HasFatalFailure()) return;
    qglSetClipRect(RectI(0, 0, kW, kH));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    if (mTexture) glDeleteTextures(1, &mTexture);
    mGL.close();
  }
  // The back buffer's pixel at window pixel (x, y), y down.
  std::vector<int> pixel(S32 x, S32 y) {
    GLubyte p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }

  corvex::test::GLWindowUnderX mGL;
  GLuint mTexture = 0;
};

using RGB = std::vector<int>;

TEST_F(DrawUnderX, FilledRectangle) {
  qglDrawRectFill(RectI(10, 20, 5, 6), ColorI(255, 0, 0, 255));
  EXPECT_EQ(pixel(10, 20), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(14, 25), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(15, 25), (RGB{0, 0, 0}));
  EXPECT_EQ(pixel(14, 26), (RGB{0, 0, 0}));
  EXPECT_EQ(pixel(9, 20), (RGB{0, 0, 0}));
  EXPECT_EQ(pixel(10, 19), (RGB{0, 0, 0}));
  // The outline lies on the rectangle's edge pixels.
  glClear(GL_COLOR_BUFFER_BIT);
  qglDrawRect(RectI(30, 5, 8, 8), ColorI(0, 255, 0, 255));
  EXPECT_EQ(pixel(33, 5), (RGB{0, 255, 0}));
  EXPECT_EQ(pixel(37, 9), (RGB{0, 255, 0}));
  EXPECT_EQ(pixel(33, 9), (RGB{0, 0, 0}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawUnderX, Bitmap) {
  // A 4 x 2 picture in an 8 x 4 texture: top row red, green, blue, white;
  // bottom row all yellow.
  std::vector<GLubyte> texels(8 * 4 * 4, 0);
  const GLubyte top[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int x = 0; x < 4; ++x) {
    GLubyte* t = &texels[(0 * 8 + x) * 4];
    t[0] = top[x][0], t[1] = top[x][1], t[2] = top[x][2], t[3] = 255;
    GLubyte* b = &texels[(1 * 8 + x) * 4];
    b[0] = 255, b[1] = 255, b[2] = 0, b[3] = 255;
  }
  glGenTextures(1, &mTexture);
  glBindTexture(GL_TEXTURE_2D, mTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  TextureObject tex;
  tex.glName = mTexture;
  tex.texWidth = 8, tex.texHeight = 4;
  tex.bitmapWidth = 4, tex.bitmapHeight = 2;

  // Stretched four times: each texel covers 4 x 4 pixels.
  qglDrawBitmapStretch(&tex, RectI(8, 8, 16, 8));
  EXPECT_EQ(pixel(9, 9), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(13, 10), (RGB{0, 255, 0}));
  EXPECT_EQ(pixel(18, 11), (RGB{0, 0, 255}));
  EXPECT_EQ(pixel(22, 9), (RGB{255, 255, 255}));
  EXPECT_EQ(pixel(9, 14), (RGB{255, 255, 0}));
  EXPECT_EQ(pixel(24, 9), (RGB{0, 0, 0}));

  // Flipped horizontally and modulated to half-red at 1:1.
  qglSetModulationColor(ColorF(1, 0, 0, 1));
  qglDrawBitmap(&tex, Point2I(40, 30), GFlip_X);
  qglClearModulationColor();
  EXPECT_EQ(pixel(40, 30), (RGB{255, 0, 0}));  // white texel, red modulation
  EXPECT_EQ(pixel(43, 30), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(42, 30), (RGB{0, 0, 0}));    // green texel loses its green
  EXPECT_EQ(pixel(41, 31), (RGB{255, 0, 0}));  // yellow row

  // A small spin leaves the picture upright: red stays on top.
  glClear(GL_COLOR_BUFFER_BIT);
  qglDrawBitmapStretch(&tex, RectI(8, 8, 16, 8), GFlip_None, 0.5f);
  EXPECT_EQ(pixel(10, 10), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(10, 14), (RGB{255, 255, 0}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The quads of the last glDrawElements (triangles a b c, a c d each), drawn
// again one immediate fan each: the form bitmaps took before they were batched.
const TextVertex* gVerts;
void drawAsImmediateFans(GLenum, GLsizei count, GLenum, const void* indices) {
  const GLushort* index = static_cast<const GLushort*>(indices);
  for (GLsizei q = 0; q + 6 <= count; q += 6) {
    glBegin(GL_TRIANGLE_FAN);
    for (int k : {0, 1, 2, 5}) {
      const TextVertex& v = gVerts[index[q + k]];
      glColor4ub(v.color.red, v.color.green, v.color.blue, v.color.alpha);
      glTexCoord2f(v.u, v.v);
      glVertex2f(v.x, v.y);
    }
    glEnd();
  }
}

TEST_F(DrawUnderX, BatchedBitmapsMatchImmediateQuadsPixelForPixel) {
  // Two 16 x 16 pictures with soft alpha, filtered, so that overlaps blend.
  GLuint names[2] = {};
  glGenTextures(2, names);
  std::vector<GLubyte> texels(16 * 16 * 4);
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 16 * 16; ++i) {
      const int x = i % 16, y = i / 16;
      GLubyte* p = &texels[i * 4];
      p[0] = GLubyte(x * 16), p[1] = GLubyte(y * 16), p[2] = GLubyte(t * 200), p[3] = GLubyte(64 + (x + y) * 6);
    }
    glBindTexture(GL_TEXTURE_2D, names[t]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  }
  TextureObject tex[2];
  for (int t = 0; t < 2; ++t) {
    tex[t].glName = names[t];
    tex[t].texWidth = tex[t].texHeight = 16;
    tex[t].bitmapWidth = 12, tex[t].bitmapHeight = 10;
  }
  // Runs on one texture, texture changes, colours, flips, a silhouette.
  auto scene = [&](bool flushEach) {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < 60; ++i) {
      const ColorF mod(0.4f + 0.01f * i, 1.0f - 0.01f * i, 0.7f, 0.5f + 0.008f * i);
      qglSetModulationColor(mod);
      TextureObject* t = &tex[(i / 7) % 2];
      const RectI dest((i * 13) % 50, (i * 7) % 36, 10 + i % 9, 8 + i % 5);
      if (i % 11 == 5)
        qglDrawBitmapStretch(t, dest, GFlip_None, 0.0f, true);
      else
        qglDrawBitmapStretchSubRect(t, dest, RectI(1, 1, 10, 8), U32(i % 4), F32(i * 17 % 360) + 0.25f);
      if (flushEach) qglFlushBitmaps();
    }
    qglClearModulationColor();
    std::vector<GLubyte> frame(kW * kH * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
  };
  const std::vector<GLubyte> batched = scene(false);

  const glVertexPointer_t vertexPointer = glVertexPointer;
  const glDrawElements_t drawElements = glDrawElements;
  glVertexPointer = [](GLint size, GLenum type, GLsizei stride, const void* p) {
    gVerts = static_cast<const TextVertex*>(p);
    dllglVertexPointer(size, type, stride, p);
  };
  glDrawElements = drawAsImmediateFans;
  const std::vector<GLubyte> immediate = scene(true);
  glVertexPointer = vertexPointer;
  glDrawElements = drawElements;

  size_t differing = 0, lit = 0;
  for (size_t i = 0; i < batched.size(); ++i) differing += batched[i] != immediate[i];
  for (size_t i = 0; i < batched.size(); i += 4) lit += (batched[i] | batched[i + 1] | batched[i + 2]) != 0;
  EXPECT_GT(lit, size_t(kW * kH / 4));  // the scene covers much of the window
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glDeleteTextures(2, names);
}

}  // namespace
