// Bitmap draws through the recording GL table: exact texture coordinates and
// vertices for stretches, flips, sub-rectangles and spins.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platformLinux/linuxGL.h"
#include "qgl/dgl.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"

using corvex::test::GLRecorder;
using Lines = std::vector<std::string>;

namespace {

// The calls of one textured quad: four (u, v, x, y) corners.
Lines quad(const char* color, std::vector<std::array<const char*, 4>> corners) {
  Lines out{"glDisable(2896)", "glEnable(3553)", "glBindTexture(3553, 7)", "glTexEnvi(8960, 8704, 8448)",
            "glEnable(3042)", "glBlendFunc(770, 771)", std::string("glColor4ub(") + color + ")", "glBegin(6)"};
  for (const auto& c : corners) {
    out.push_back(std::string("glTexCoord2f(") + c[0] + ", " + c[1] + ")");
    out.push_back(std::string("glVertex2f(") + c[2] + ", " + c[3] + ")");
  }
  out.insert(out.end(), {"glEnd()", "glDisable(3042)", "glDisable(3553)"});
  return out;
}

struct BitmapCase {
  const char* name;
  std::function<void(TextureObject*)> draw;
  Lines expected;
};

class DglBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    tex.glName = 7;
    tex.texWidth = tex.texHeight = 16;
    tex.bitmapWidth = tex.bitmapHeight = 10;
  }
  void TearDown() override { qglClearModulationColor(); }
  TextureObject tex;
};

TEST_F(DglBitmap, StretchFlipSubRectAndSpin) {
  const char* white = "255, 255, 255, 255";
  const BitmapCase cases[] = {
      {"bitmap", [](TextureObject* t) { qglDrawBitmap(t, Point2I(5, 6)); },
       quad(white, {{"0", "0.625", "5", "16"}, {"0.625", "0.625", "15", "16"},
                    {"0.625", "0", "15", "6"}, {"0", "0", "5", "6"}})},
      {"stretch flip 3", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 20), GFlip_X | GFlip_Y); },
       quad(white, {{"0.625", "0", "0", "20"}, {"0", "0", "20", "20"},
                    {"0", "0.625", "20", "0"}, {"0.625", "0.625", "0", "0"}})},
      {"flip x", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 20), GFlip_X); },
       quad(white, {{"0.625", "0.625", "0", "20"}, {"0", "0.625", "20", "20"},
                    {"0", "0", "20", "0"}, {"0.625", "0", "0", "0"}})},
      {"sub rect", [](TextureObject* t) { qglDrawBitmapSubRect(t, Point2I(1, 2), RectI(2, 4, 4, 8)); },
       quad(white, {{"0.125", "0.75", "1", "10"}, {"0.375", "0.75", "5", "10"},
                    {"0.375", "0.25", "5", "2"}, {"0.125", "0.25", "1", "2"}})},
      {"rect one to one", [](TextureObject* t) { qglDrawBitmapRect(t, RectI(3, 3, 8, 4)); },
       quad(white, {{"0", "0.25", "3", "7"}, {"0.5", "0.25", "11", "7"},
                    {"0.5", "0", "11", "3"}, {"0", "0", "3", "3"}})},
      // A quarter turn keeps each texture corner on its own picture corner:
      // the picture turns, it is not mirrored.
      {"spin 90", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 10), GFlip_None, 90); },
       quad(white, {{"0", "0.625", "15", "15"}, {"0.625", "0.625", "15", "-5"},
                    {"0.625", "0", "5", "-5"}, {"0", "0", "5", "15"}})},
      {"spin 180", [](TextureObject* t) { qglDrawBitmapStretch(t, RectI(0, 0, 20, 10), GFlip_None, 180); },
       quad(white, {{"0", "0.625", "20", "0"}, {"0.625", "0.625", "0", "0"},
                    {"0.625", "0", "0", "10"}, {"0", "0", "20", "10"}})},
  };
  GLRecorder rec;
  for (const BitmapCase& c : cases) {
    rec.clear();
    c.draw(&tex);
    Lines got = rec.calls();
    // Spins leave rounding noise such as 4e-07: round vertices to 1/1000.
    for (std::string& l : got) {
      float x, y;
      if (sscanf(l.c_str(), "glVertex2f(%f, %f)", &x, &y) != 2) continue;
      char buf[64];
      std::snprintf(buf, sizeof(buf), "glVertex2f(%g, %g)", std::round(x * 1000) / 1000 + 0.0,
                    std::round(y * 1000) / 1000 + 0.0);
      l = buf;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(DglBitmap, SpinJustAboveZeroLooksLikeNoSpin) {
  GLRecorder rec;
  qglDrawBitmapStretch(&tex, RectI(0, 0, 20, 10), GFlip_None, 0.001f);
  const Lines v = rec.callsTo("glVertex2f");
  ASSERT_EQ(v.size(), 4u);
  float x, y;
  ASSERT_EQ(sscanf(v[0].c_str(), "glVertex2f(%f, %f)", &x, &y), 2);
  EXPECT_NEAR(x, 0, 0.01);  // lower left, as unspun
  EXPECT_NEAR(y, 10, 0.01);
  EXPECT_EQ(rec.callsTo("glTexCoord2f")[0], "glTexCoord2f(0, 0.625)");
}

TEST_F(DglBitmap, SilhouetteUsesTheModulationColourAndClearsIt) {
  static std::vector<std::vector<float>> sEnv;
  sEnv.clear();
  GLRecorder rec;
  glTexEnvfv = [](GLenum, GLenum, const GLfloat* v) { sEnv.push_back({v[0], v[1], v[2], v[3]}); };
  qglSetModulationColor(ColorF(1, 0, 0, 1));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 4, 4), GFlip_None, 0, true);
  EXPECT_EQ(rec.callsTo("glTexEnvi"), Lines{"glTexEnvi(8960, 8704, 3042)"});
  EXPECT_EQ(sEnv, (std::vector<std::vector<float>>{{1, 0, 0, 1}, {0, 0, 0, 0}}));
  EXPECT_EQ(rec.callsTo("glColor4ub"), Lines{"glColor4ub(255, 0, 0, 255)"});
}

TEST_F(DglBitmap, NullTextureAndEmptyOrBadDestinationsIssueNoCalls) {
  GLRecorder rec;
  qglDrawBitmap(nullptr, Point2I(0, 0));
  qglDrawBitmapStretch(nullptr, RectI(0, 0, 10, 10));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 0, 10));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 10, -1));
  qglDrawBitmapStretch(&tex, RectI(0, 0, 10, 10), GFlip_None, std::numeric_limits<F32>::quiet_NaN());
  TextureObject empty;  // no size: no texture coordinates to compute
  qglDrawBitmapStretch(&empty, RectI(0, 0, 10, 10));
  EXPECT_TRUE(rec.calls().empty());
}

}  // namespace
