// Bitmap draws through the recording GL table: exact texture coordinates and
// vertices for stretches, flips, sub-rectangles and spins, the state around
// the batched draw, and when a batch is drawn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

using corvex::test::GLRecorder;

namespace {

// What one glDrawElements drew, its indices resolved.
struct Drawn {
  GLenum mode;
  GLuint texture;
  std::vector<TextVertex> verts;
};
std::vector<Drawn> gDrawn;
const TextVertex* gArray;
GLuint gBitmapBound;

class DglBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    tex.glName = 7;
    tex.texWidth = tex.texHeight = 16;
    tex.bitmapWidth = tex.bitmapHeight = 10;
    other = tex;
    other.glName = 8;
    mCaps = gGLState;
    gGLState.multitexture = gGLState.fogCoord = false;
    gDrawn.clear();
    // Recorded, and the arrays read back as the driver would read them.
    glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gArray = static_cast<const TextVertex*>(p); };
    glBindTexture = [](GLenum, GLuint name) { gBitmapBound = name; };
    glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
      EXPECT_EQ(type, GLenum(GL_UNSIGNED_SHORT));
      Drawn d{mode, gBitmapBound, {}};
      for (GLsizei i = 0; i < count; ++i) d.verts.push_back(gArray[static_cast<const GLushort*>(indices)[i]]);
      gDrawn.push_back(d);
    };
  }
  void TearDown() override {
    qglFlushBitmaps();
    qglClearModulationColor();
    gGLState = mCaps;
  }
  GLRecorder rec;  // before the overrides: it puts everything back
  TextureObject tex, other;
  OpenGLCapabilities mCaps;
};

// The six vertices of one quad as "u v x y" (vertices rounded to 1/1000:
// spins leave noise such as 4e-07).
std::vector<std::string> corners(const std::vector<TextVertex>& verts) {
  std::vector<std::string> out;
  for (const TextVertex& v : verts) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "%g %g %g %g", v.u, v.v, std::round(v.x * 1000) / 1000 + 0.0,
                  std::round(v.y * 1000) / 1000 + 0.0);
    out.push_back(buf);
  }
  return out;
}

// The fan (a, b, c, d) as the triangles the batch draws: a b c, a c d.
std::vector<std::string> fan(const std::array<const char*, 4>& c) {
  return {c[0], c[1], c[2], c[0], c[2], c[3]};
}

TEST_F(DglBitmap, StretchFlipSubRectAndSpin) {
  struct Case {
    const char* name;
    std::function<void(TextureObject*)> draw;
    std::array<const char*, 4> fanCorners;  // lower left, lower right, upper right, upper left
  };
  const Case cases[] = {
      {"bitmap", [](TextureObject* t) { qglDrawBitmap(t, Point2I(5, 6)); },
       {"0 0.625 5 16", "0.625 0.625 15 16", "0.625 0 15 6", "0 0 5 6"}},
      {"stretch flip 3", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 20), GFlip_X | GFlip_Y); },
       {"0.625 0 0 20", "0 0 20 20", "0 0.625 20 0", "0.625 0.625 0 0"}},
      {"flip x", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 20), GFlip_X); },
       {"0.625 0.625 0 20", "0 0.625 20 20", "0 0 20 0", "0.625 0 0 0"}},
      {"sub rect", [](TextureObject* t) { qglDrawBitmapSubRect(t, Point2I(1, 2), RectI(2, 4, 4, 8)); },
       {"0.125 0.75 1 10", "0.375 0.75 5 10", "0.375 0.25 5 2", "0.125 0.25 1 2"}},
      {"rect one to one", [](TextureObject* t) { qglDrawBitmapRect(t, RectI(3, 3, 8, 4)); },
       {"0 0.25 3 7", "0.5 0.25 11 7", "0.5 0 11 3", "0 0 3 3"}},
      // A quarter turn keeps each texture corner on its own picture corner:
      // the picture turns, it is not mirrored.
      {"spin 90", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 10), GFlip_None, 90); },
       {"0 0.625 15 15", "0.625 0.625 15 -5", "0.625 0 5 -5", "0 0 5 15"}},
      {"spin 180", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 10), GFlip_None, 180); },
       {"0 0.625 20 0", "0.625 0.625 0 0", "0.625 0 0 10", "0 0 20 10"}},
      // Just above 0 looks like no spin at all.
      {"spin 0.001", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 10), GFlip_None, 0.001f); },
       {"0 0.625 0 10", "0.625 0.625 20 10", "0.625 0 20 0", "0 0 0 0"}},
  };
  for (const Case& c : cases) {
    gDrawn.clear();
    c.draw(&tex);
    qglFlushBitmaps();
    ASSERT_EQ(gDrawn.size(), 1u) << c.name;
    EXPECT_EQ(gDrawn[0].mode, GLenum(GL_TRIANGLES)) << c.name;
    EXPECT_EQ(gDrawn[0].texture, 7u) << c.name;
    EXPECT_EQ(corners(gDrawn[0].verts), fan(c.fanCorners)) << c.name;
  }
}

TEST_F(DglBitmap, StateAroundTheBatchIsThatOfOneImmediateQuad) {
  rec.clear();
  qglSetModulationColor(ColorF(1, 0, 0, 1));
  qglDrawBitmap(&tex, Point2I(5, 6));
  qglDrawBitmap(&tex, Point2I(25, 6));
  EXPECT_TRUE(rec.calls().empty()) << "nothing reaches GL before it is needed";
  qglFlushBitmaps();
  const Lines want{"glDisable(2896)", "glEnable(3553)", "glTexEnvi(8960, 8704, 8448)", "glEnable(3042)",
                   "glBlendFunc(770, 771)", "glPushClientAttrib(2)", "glDisableClientState(32885)",
                   "glDisableClientState(32887)", "glDisableClientState(32889)", "glEnableClientState(32884)",
                   "glEnableClientState(32886)", "glColorPointer(4, 5121, 20, ptr)", "glEnableClientState(32888)",
                   "glTexCoordPointer(2, 5126, 20, ptr)", "glPopClientAttrib()",
                   // current colour and texture coordinate as the last immediate quad left them
                   "glColor4ub(255, 0, 0, 255)", "glTexCoord2f(0, 0)", "glDisable(3042)", "glDisable(3553)"};
  EXPECT_EQ(rec.calls(), want);  // glBindTexture, glVertexPointer, glDrawElements are the test's own
  ASSERT_EQ(gDrawn.size(), 1u);
  EXPECT_EQ(gDrawn[0].verts.size(), 12u);
  for (const TextVertex& v : gDrawn[0].verts) EXPECT_EQ(v.color, ColorI(255, 0, 0, 255));
}

TEST_F(DglBitmap, WhatEndsABatch) {
  struct Case {
    const char* name;
    std::function<void(TextureObject*, TextureObject*)> draw;
    std::vector<size_t> vertsPerDraw;
    std::vector<GLuint> textures;
  };
  auto at = [](S32 x) { return Point2I(x, 0); };
  const Case cases[] = {
      {"one texture", [&](TextureObject* a, TextureObject*) {
         for (S32 i = 0; i < 3; ++i) qglDrawBitmap(a, at(i));
       }, {18}, {7}},
      {"texture change", [&](TextureObject* a, TextureObject* b) {
         qglDrawBitmap(a, at(0)), qglDrawBitmap(b, at(1)), qglDrawBitmap(a, at(2));
       }, {6, 6, 6}, {7, 8, 7}},
      {"colour change stays in the batch", [&](TextureObject* a, TextureObject*) {
         qglDrawBitmap(a, at(0));
         qglSetModulationColor(ColorF(0, 1, 0, 1));
         qglDrawBitmap(a, at(1));
       }, {12}, {7}},
      {"silhouette on and off", [&](TextureObject* a, TextureObject*) {
         qglDrawBitmapStretch(a, RectI(0, 0, 4, 4));
         qglDrawBitmapStretch(a, RectI(0, 0, 4, 4), GFlip_None, 0, true);
         qglDrawBitmapStretch(a, RectI(0, 0, 4, 4), GFlip_None, 0, true);
         qglDrawBitmapStretch(a, RectI(0, 0, 4, 4));
       }, {6, 12, 6}, {7, 7, 7}},
      {"silhouette colour change", [&](TextureObject* a, TextureObject*) {
         qglDrawBitmapStretch(a, RectI(0, 0, 4, 4), GFlip_None, 0, true);
         qglSetModulationColor(ColorF(0, 1, 0, 1));
         qglDrawBitmapStretch(a, RectI(0, 0, 4, 4), GFlip_None, 0, true);
       }, {6, 6}, {7, 7}},
      {"any GL call between", [&](TextureObject* a, TextureObject*) {
         qglDrawBitmap(a, at(0));
         glEnable(GL_SCISSOR_TEST);
         qglDrawBitmap(a, at(1));
       }, {6, 6}, {7, 7}},
      {"rectangle, clip rectangle, text between", [&](TextureObject* a, TextureObject*) {
         qglDrawBitmap(a, at(0));
         qglDrawRectFill(RectI(0, 0, 4, 4), ColorI(1, 2, 3, 255));
         qglDrawBitmap(a, at(1));
         qglSetClipRect(RectI(0, 0, 64, 48));
         qglDrawBitmap(a, at(2));
         qglDrawText(nullptr, at(0), reinterpret_cast<const UTF8*>("x"));  // draws nothing: no break
         qglDrawBitmap(a, at(3));
       }, {6, 6, 12}, {7, 7, 7}},
      {"swap", [&](TextureObject* a, TextureObject*) {
         qglDrawBitmap(a, at(0));
         wglSwapBuffers(nullptr);
         qglDrawBitmap(a, at(1));
       }, {6, 6}, {7, 7}},
      {"a full batch", [&](TextureObject* a, TextureObject*) {
         for (S32 i = 0; i < 4097; ++i) qglDrawBitmap(a, at(i % 50));
       }, {4096 * 6, 6}, {7, 7}},
  };
  for (const Case& c : cases) {
    qglClearModulationColor();
    gDrawn.clear();
    c.draw(&tex, &other);
    qglFlushBitmaps();
    std::vector<size_t> sizes;
    std::vector<GLuint> textures;
    for (const Drawn& d : gDrawn) sizes.push_back(d.verts.size()), textures.push_back(d.texture);
    EXPECT_EQ(sizes, c.vertsPerDraw) << c.name;
    EXPECT_EQ(textures, c.textures) << c.name;
  }
}

TEST_F(DglBitmap, BatchReachesGLBeforeTheCallThatEndsIt) {
  rec.clear();
  qglDrawBitmap(&tex, Point2I(0, 0));
  qglDrawRectFill(RectI(0, 0, 4, 4), ColorI(1, 2, 3, 255));
  const Lines& calls = rec.calls();
  ASSERT_FALSE(calls.empty());
  // The bitmap's state goes first and is put back before the rectangle's.
  EXPECT_EQ(calls.front(), "glDisable(2896)");
  EXPECT_EQ(calls.back(), "glRecti(0, 0, 4, 4)");
  // Once drawn, later GL calls draw it no more.
  glEnable(GL_BLEND);
  glDisable(GL_BLEND);
  qglFlushBitmaps();
  EXPECT_EQ(gDrawn.size(), 1u);
}

TEST_F(DglBitmap, SilhouetteUsesTheModulationColourAndClearsIt) {
  static std::vector<std::vector<float>> sEnv;
  sEnv.clear();
  glTexEnvfv = [](GLenum, GLenum, const GLfloat* v) { sEnv.push_back({v[0], v[1], v[2], v[3]}); };
  rec.clear();
  qglSetModulationColor(ColorF(1, 0, 0, 1));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 4, 4), GFlip_None, 0, true);
  qglFlushBitmaps();
  EXPECT_EQ(rec.callsTo("glTexEnvi"), Lines{"glTexEnvi(8960, 8704, 3042)"});
  EXPECT_EQ(sEnv, (std::vector<std::vector<float>>{{1, 0, 0, 1}, {0, 0, 0, 0}}));
  ASSERT_EQ(gDrawn.size(), 1u);
  EXPECT_EQ(gDrawn[0].verts[0].color, ColorI(255, 0, 0, 255));
}

TEST_F(DglBitmap, NullTextureAndEmptyOrBadDestinationsIssueNoCalls) {
  rec.clear();
  qglDrawBitmap(nullptr, Point2I(0, 0));
  qglDrawBitmapStretch(nullptr, RectI(0, 0, 10, 10));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 0, 10));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 10, -1));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 10, 10), GFlip_None, std::numeric_limits<F32>::quiet_NaN());
  TextureObject empty;  // no size: no texture coordinates to compute
  qglDrawBitmapStretch(&empty, RectI(0, 0, 10, 10));
  qglFlushBitmaps();
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_TRUE(gDrawn.empty());
}

TEST_F(DglBitmap, QuadsOfATableThatWasReplacedAreDropped) {
  qglDrawBitmap(&tex, Point2I(0, 0));
  {
    GLRecorder inner;  // a new table: what waited is drawn into the old one first
  }
  EXPECT_EQ(gDrawn.size(), 1u);
  gDrawn.clear();
  const glEnable_t before = glEnable;
  qglDrawBitmap(&tex, Point2I(0, 0));
  glEnable = dllglEnable;  // the table swapped under the batch, as an unload does
  qglFlushBitmaps();
  glEnable = before;
  EXPECT_TRUE(gDrawn.empty());
}

}  // namespace
