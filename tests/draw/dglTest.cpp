// Flat draws, squares, clip rectangle, viewport, frustum and colours through
// the recording GL table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "testUtil.h"

using corvex::test::GLRecorder;

namespace {

// Runs the draw helpers and compares the GL calls they issue, as text and in order, with exact
// lists. A GLRecorder collects calls while it lives, and tests clear it before the step they
// check. Where the text is not enough, a test replaces single entries of the GL table after
// creating the recorder, to read the data behind a pointer or to feed a matrix back. Window size,
// frustum and modulation colour outlive a call, so tests put them back. This helper prepends the
// four state calls expected before flat geometry.
Lines flat(const char* color, Lines then) {
  Lines out{"glEnable(3042)", "glBlendFunc(770, 771)", "glDisable(3553)", std::string("glColor4ub(") + color + ")"};
  out.insert(out.end(), then.begin(), then.end());
  return out;
}

// The draw call is stored, not run, so the loop can clear the recorder just before it.
struct FlatCase {
  const char* name;
  std::function<void()> draw;
  Lines expected;
};

// Lines and outlines go through pixel centres, so 1 becomes 1.5 and -3 becomes -2.5. A 5 wide
// outline at 10 ends on its last pixel, 10 + 5 - 1 = 14, hence 14.5, while the corner form
// includes the given corner. Fills stay on whole numbers with an exclusive far edge: 10 + 30 = 40.
TEST(DglFlat, LinesAndRectanglesIssueExactCalls) {
  const ColorI red(255, 0, 0, 128);
  const FlatCase cases[] = {
      {"line", [&] { qglDrawLine(1, 2, 30, 40, red); },
       flat("255, 0, 0, 128", {"glBegin(1)", "glVertex2f(1.5, 2.5)", "glVertex2f(30.5, 40.5)", "glEnd()"})},
      {"line points", [&] { qglDrawLinePoints(Point2I(-3, 0), Point2I(0, -3), red); },
       flat("255, 0, 0, 128", {"glBegin(1)", "glVertex2f(-2.5, 0.5)", "glVertex2f(0.5, -2.5)", "glEnd()"})},
      {"outline", [&] { qglDrawRect(RectI(10, 10, 5, 5), red); },
       flat("255, 0, 0, 128", {"glBegin(2)", "glVertex2f(10.5, 10.5)", "glVertex2f(14.5, 10.5)",
                               "glVertex2f(14.5, 14.5)", "glVertex2f(10.5, 14.5)", "glEnd()"})},
      {"outline corners", [&] { qglDrawRectCorners(Point2I(0, 0), Point2I(2, 3), ColorI(1, 2, 3, 4)); },
       flat("1, 2, 3, 4", {"glBegin(2)", "glVertex2f(0.5, 0.5)", "glVertex2f(2.5, 0.5)", "glVertex2f(2.5, 3.5)",
                           "glVertex2f(0.5, 3.5)", "glEnd()"})},
      {"fill", [&] { qglDrawRectFill(RectI(10, 20, 30, 40), red); },
       flat("255, 0, 0, 128", {"glRecti(10, 20, 40, 60)"})},
      {"fill corners", [&] { qglDrawRectFillCorners(Point2I(5, 6), Point2I(7, 8), red); },
       flat("255, 0, 0, 128", {"glRecti(5, 6, 7, 8)"})},
  };
  GLRecorder rec;
  for (const FlatCase& c : cases) {
    rec.clear();
    c.draw();
    EXPECT_EQ(rec.calls(), c.expected) << c.name;
  }
}

// Size 4 puts the corners 2 from the centre. The first, (-2, -2), turns to (-2, 2) and lands on
// (8, 22). Were the angle taken as degrees, it would barely move and round to (8, 18).
TEST(DglSquare, SpinIsInRadians) {
  GLRecorder rec;
  qglDraw2DSquare(Point2F(10, 20), 4, std::numbers::pi_v<F32> / 2);
  // Quarter turn: (ox, oy) -> (oy, -ox).
  const Lines expected{"glBegin(6)",
                       "glTexCoord2f(0, 0)", "glVertex2f(8, 22)",
                       "glTexCoord2f(0, 1)", "glVertex2f(12, 22)",
                       "glTexCoord2f(1, 1)", "glVertex2f(12, 18)",
                       "glTexCoord2f(1, 0)", "glVertex2f(8, 18)",
                       "glEnd()"};
  Lines got = rec.calls();
  // cos(pi/2) is not exactly 0: round the printed vertices.
  for (std::string& l : got)
    if (l.rfind("glVertex2f(", 0) == 0) {
      float x, y;
      ASSERT_EQ(sscanf(l.c_str(), "glVertex2f(%f, %f)", &x, &y), 2);
      l = "glVertex2f(" + std::to_string(int(std::lround(x))) + ", " + std::to_string(int(std::lround(y))) + ")";
    }
  EXPECT_EQ(got, expected);

  rec.clear();
  // A NaN size or infinite spin must be refused before glBegin. NaN fails every ordered
  // comparison, so a plain test for size <= 0 would let it through.
  qglDraw2DSquare(Point2F(0, 0), std::numeric_limits<F32>::quiet_NaN(), 0);
  qglDraw2DSquare(Point2F(0, 0), 4, std::numeric_limits<F32>::infinity());
  EXPECT_TRUE(rec.calls().empty());
}

// The first argument holds half extents: 1 about centre x = 10 gives 9 to 11. In the corner
// numbers, bit 2 selects +y and bit 4 selects +x.
TEST(DglCube, SolidCubeFacesFromTheCornerTable) {
  GLRecorder rec;
  qglSolidCube(Point3F(1, 2, 3), Point3F(10, 0, 0));
  const Lines& calls = rec.calls();
  // Six faces, each a begin, four vertices and an end. This must stop the test on failure, because
  // the slice below needs six entries.
  ASSERT_EQ(calls.size(), 6u * 6u);
  // First face: corners 0, 2, 6, 4.
  EXPECT_EQ(Lines(calls.begin(), calls.begin() + 6),
            (Lines{"glBegin(6)", "glVertex3f(9, -2, -3)", "glVertex3f(9, 2, -3)", "glVertex3f(11, 2, -3)",
                   "glVertex3f(11, -2, -3)", "glEnd()"}));
  rec.clear();
  qglWireCube(Point3F(1, 1, 1), Point3F(0, 0, 0));
  ASSERT_FALSE(rec.calls().empty());
  EXPECT_EQ(rec.calls()[0], "glDisable(2884)");
  EXPECT_EQ(rec.callsTo("glBegin"), Lines(6, "glBegin(2)"));
}

// The window size is shared by the whole process. TearDown restores it even when an assertion ends
// a test early.
class DglWindow : public ::testing::Test {
 protected:
  void SetUp() override { Platform::getWindowSize(mOldW, mOldH); }
  void TearDown() override { Platform::setWindowSize(mOldW, mOldH); }
  S32 mOldW = 0, mOldH = 0;
};

// GL counts y from the bottom, so the viewport starts at 600 - (50 + 100) = 450. The translation
// by -50 lets callers keep using window coordinates inside the clip rectangle.
TEST_F(DglWindow, ClipRectFlipsAgainstTheWindowHeight) {
  Platform::setWindowSize(800, 600);
  GLRecorder rec;
  qglSetClipRect(RectI(100, 50, 200, 100));
  EXPECT_EQ(rec.calls(), (Lines{"glMatrixMode(5889)", "glLoadIdentity()", "glOrtho(100, 300, 100, 0, 0, 1)",
                                "glTranslatef(0, -50, 0)", "glMatrixMode(5888)", "glLoadIdentity()",
                                "glViewport(100, 450, 200, 100)"}));
  EXPECT_EQ(qglGetClipRect(), RectI(100, 50, 200, 100));
}

TEST_F(DglWindow, ViewportAndFrustumKeepTheWorldToScreenScale) {
  Platform::setWindowSize(800, 600);
  GLRecorder rec;
  // The frustum is set before the viewport, so the scale read below must reflect a viewport that
  // arrives later.
  qglSetFrustum(-2, 2, -1.5, 1.5, 0.5, 100, false);
  qglSetViewport(RectI(0, 100, 400, 300));
  EXPECT_EQ(rec.callsTo("glViewport"), Lines{"glViewport(0, 200, 400, 300)"});
  EXPECT_EQ(rec.callsTo("glFrustum"), Lines{"glFrustum(-2, 2, -1.5, 1.5, 0.5, 100)"});
  EXPECT_EQ(rec.callsTo("glMultMatrixf"), Lines{"glMultMatrixf(ptr)"});
  // Viewport width times near distance over frustum width: 400 * 0.5 / 4 = 50.
  EXPECT_FLOAT_EQ(qglGetWorldToScreenScale(), 400 * 0.5f / 4);
  RectI vp;
  qglGetViewport(&vp);
  EXPECT_EQ(vp, RectI(0, 100, 400, 300));

  // Without perspective the near distance drops out of the scale; with near at 0 the other formula
  // would give 0 instead of 50.
  qglSetFrustum(0, 8, 0, 6, 0, 1, true);
  EXPECT_TRUE(qglIsOrtho());
  EXPECT_FLOAT_EQ(qglGetWorldToScreenScale(), 400 / 8.0f);
  F64 l, r, b, t, n, f;
  qglGetFrustum(&l, &r, &b, &t, &n, &f);
  EXPECT_EQ((std::vector<F64>{l, r, b, t, n, f}), (std::vector<F64>{0, 8, 0, 6, 0, 1}));

  // A degenerate frustum gives scale 0, not infinity.
  qglSetFrustum(1, 1, 0, 1, 1, 2, false);
  EXPECT_EQ(qglGetWorldToScreenScale(), 0.0f);
  // The fixture restores only the window size, so an ordinary frustum is left here by hand.
  qglSetFrustum(-1, 1, -1, 1, 1, 100, false);
}

// Channels are clamped and rounded: 1.5 gives 255, 0.5 gives 127.5 and so 128, and both -1 and NaN
// give 0.
TEST(DglColor, ModulationAndAnchorColours) {
  qglSetModulationColor(ColorF(1.5f, 0.5f, -1.0f, std::numeric_limits<F32>::quiet_NaN()));
  ColorI c;
  qglGetModulationColorI(&c);
  EXPECT_EQ(c, ColorI(255, 128, 0, 0));
  // A blue anchor must not affect clearing, which returns to white.
  qglSetTextAnchorColor(ColorF(0, 0, 1, 1));
  qglClearModulationColor();
  qglGetModulationColorI(&c);
  EXPECT_EQ(c, ColorI(255, 255, 255, 255));
  ColorF f;
  qglSetModulationColor(ColorF(0.2f, 0.4f, 0.6f, 1.0f));
  qglGetModulationColorF(&f);
  EXPECT_NEAR(f.red, 51 / 255.0f, 1e-6);
  EXPECT_NEAR(f.blue, 153 / 255.0f, 1e-6);
  qglClearModulationColor();
}

TEST(DglMatrix, RowMajorMatricesAreTransposedForGL) {
  GLRecorder rec;
  Matrix4F m(true);
  m(0, 3) = 7.0f;  // translation x, row-major
  GLfloat seen[16] = {};
  // A lambda stored in a plain function pointer cannot capture, so it reaches the local array
  // through this static.
  static GLfloat* sSeen;
  sSeen = seen;
  glLoadMatrixf = [](const GLfloat* p) { std::copy(p, p + 16, sSeen); };
  qglLoadMatrix(&m);
  EXPECT_EQ(seen[12], 7.0f);  // GL keeps the translation in elements 12..14
  EXPECT_EQ(m(0, 3), 7.0f);

  // Each element holds its own index, so got(0, 1) must come from column 1, row 0: 1 * 4 + 0 = 4.
  glGetFloatv = [](GLenum, GLfloat* out) {
    for (int i = 0; i < 16; ++i) out[i] = F32(i);
  };
  Matrix4F got;
  qglGetModelview(&got);
  EXPECT_EQ(got(0, 1), 4.0f);
  EXPECT_EQ(got(3, 0), 3.0f);
}

}  // namespace

namespace {

TEST(DglBillboard, FacesTheViewerThroughTheModelview) {
  GLRecorder rec;
  // A modelview turning a quarter about z: its transpose turns back.
  glGetFloatv = [](GLenum, GLfloat* out) {
    // An identity matrix would hide a missing transpose. With this one, the first vertex would
    // have y = 19 instead of 21.
    const GLfloat m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(m, m + 16, out);
  };
  static std::vector<std::vector<float>> sVerts;
  sVerts.clear();
  glVertex3fv = [](const GLfloat* v) { sVerts.push_back({v[0], v[1], v[2]}); };
  qglDrawBillboard(Point3F(10, 20, 30), 2, 0);
  // Corner (-1, 0, -1) becomes (0, 1, -1) under the transpose; then moved.
  const Lines tex = rec.callsTo("glTexCoord2f");
  EXPECT_EQ(tex, (Lines{"glTexCoord2f(0, 1)", "glTexCoord2f(0, 0)", "glTexCoord2f(1, 0)", "glTexCoord2f(1, 1)"}));
  ASSERT_EQ(sVerts.size(), 4u);
  EXPECT_EQ(sVerts[0], (std::vector<float>{10, 21, 29}));
  EXPECT_EQ(sVerts[2], (std::vector<float>{10, 19, 31}));
  EXPECT_EQ(rec.callsTo("glBegin"), Lines{"glBegin(6)"});
}

}  // namespace
