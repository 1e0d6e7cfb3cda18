/*
 * Checks the 2D helpers for splitting text into words, turning and clipping geometry, naming blend
 * factors and converting point lists to and from console text. Most cases are small tables of
 * input and expected result, run in a loop. The segment and box test is also compared with a
 * separate double precision clip over random input, leaving out segments too close to an edge to
 * judge in F32. The point list cases go through the console type system, so they need its type
 * registered, and they read warnings from a console capture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTestUtil.h"

namespace {

TEST(C2DStringElements, CountsWordsSeparatedByRunsOfBlanks) {
  // Blanks, tabs and newlines separate words, and a run of them counts once. A carriage return
  // does not separate: "\r" alone is one word.
  struct Case {
    const char* text;
    U32 count;
  } cases[] = {
      {"", 0}, {"   ", 0}, {" 1\t2 3\n", 3}, {" 1\t2\n3 ", 3}, {"10 20 30", 3}, {"a\t\t\nb", 2}, {"\r", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c2dGetStringElementCount(c.text), c.count) << "[" << c.text << "]";
}

TEST(C2DStringElements, ElementsAndVectors) {
  struct Case {
    const char* text;
    U32 index;
    const char* word;
  } cases[] = {
      {"10 20 30", 1, "20"}, {"10 20 30", 3, " "}, {"", 0, " "}, {"10 20 ", 1, "20"},
      {"\t a\nb ", 0, "a"},  {"\t a\nb ", 1, "b"}, {"x", 0, "x"},
  };
  // An index past the last word gives a single blank, not an empty string or null, so callers
  // cannot detect the end by testing for "".
  for (const Case& c : cases) EXPECT_STREQ(c2dGetStringElement(c.text, c.index), c.word) << c.text;

  // A word far longer than the usual buffer comes back whole.
  const std::string longWord(10000, 'w');
  const std::string text = "a " + longWord + " b";
  EXPECT_EQ(std::string(c2dGetStringElement(text.c_str(), 1)), longWord);
  // The previous result may be handed back in.
  const char* first = c2dGetStringElement("first second", 0);
  EXPECT_STREQ(c2dGetStringElement(first, 0), "first");

  struct VecCase {
    const char* text;
    U32 index;
    F32 x, y;
  } vecs[] = {{"5", 0, 0, 0}, {"1 2 3", 1, 2, 3}, {"1 2", 0, 1, 2}, {"a b", 0, 0, 0}, {"1 2", 1, 0, 0}};
  // The index counts words, not pairs: index 1 of "1 2 3" gives (2, 3). If the second word is
  // missing the whole result is (0, 0), so "5" does not become (5, 0).
  for (const VecCase& v : vecs) {
    Point2F p = c2dGetStringElementVector(v.text, v.index);
    EXPECT_EQ(p.x, v.x) << v.text;
    EXPECT_EQ(p.y, v.y) << v.text;
  }
}

TEST(C2DGeometry, TransformsAndBoxes) {
  const F32 a = 30.0f * F32(M_PI) / 180.0f;
  const c2dMatrix rot(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
  const Point2F t(3, -4), p(2, 5);
  Point2F moved = c2dTransformPoint(rot, p, t);
  // The inverse expects the caller to pass the transposed matrix, which for a pure rotation is its
  // inverse. Passing rot itself would turn the point a further 30 degrees instead of back.
  Point2F back = c2dInverseTransformPoint(rot.transpose(), moved, t);
  EXPECT_NEAR(back.x, p.x, 1e-5);
  EXPECT_NEAR(back.y, p.y, 1e-5);

  // (matrix, point, centre): a quarter turn of (2, 1) about (1, 1).
  const c2dMatrix quarter(0, -1, 1, 0);
  // The offset from the centre is (1, 0), the quarter turn makes it (0, 1), and adding the centre
  // back gives (1, 2).
  Point2F r = c2dRotatePointAround(quarter, Point2F(2, 1), Point2F(1, 1));
  EXPECT_FLOAT_EQ(r.x, 1);
  EXPECT_FLOAT_EQ(r.y, 2);

  Point2F corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, out[4];
  // Each corner is turned first and moved afterwards, and keeps its index: (-1, -1) turns to (1,
  // -1) and moves to (11, -1).
  c2dTransformRectangle(quarter, corners, Point2F(10, 0), out);
  EXPECT_EQ(out[0].x, 11);
  EXPECT_EQ(out[0].y, -1);
  EXPECT_EQ(out[2].x, 9);
  EXPECT_EQ(out[2].y, 1);

  Point2F v(1, 2), w;
  // This form writes to w and leaves v alone. It has to run before the one-argument form below,
  // which overwrites v in place.
  quarter.mulVectorTranspose(v, w);
  EXPECT_EQ(w.x, 2);
  EXPECT_EQ(w.y, -1);
  quarter.mulVector(v);
  EXPECT_EQ(v.x, -2);
  EXPECT_EQ(v.y, 1);

  // The upper corner comes before the lower one in this call, the reverse of the segment test
  // below. Points on the edge count as inside.
  EXPECT_TRUE(c2dPointInBox(Point2F(1, 1), Point2F(2, 2), Point2F(0, 0)));
  EXPECT_TRUE(c2dPointInBox(Point2F(2, 0), Point2F(2, 2), Point2F(0, 0)));
  EXPECT_FALSE(c2dPointInBox(Point2F(2.001f, 1), Point2F(2, 2), Point2F(0, 0)));

  F32 entry = -1;
  // The segment runs 4 units in x and meets the box after 1 of them, so the entry fraction is
  // 0.25. A start inside the box gives 0.
  EXPECT_TRUE(c2dLineRectangleIntersect(Point2F(-1, 0.5f), Point2F(3, 0.5f), Point2F(0, 0), Point2F(1, 1), &entry));
  EXPECT_FLOAT_EQ(entry, 0.25f);
  EXPECT_FALSE(c2dLineRectangleIntersect(Point2F(2, -1), Point2F(2, 3), Point2F(0, 0), Point2F(1, 1), &entry));
  EXPECT_TRUE(c2dLineRectangleIntersect(Point2F(0.5f, 0.5f), Point2F(9, 9), Point2F(0, 0), Point2F(1, 1), &entry));
  EXPECT_EQ(entry, 0.0f);
  // No movement: inside or out, and no division.
  EXPECT_TRUE(c2dLineRectangleIntersect(Point2F(0.5f, 0.5f), Point2F(0.5f, 0.5f), Point2F(0, 0), Point2F(1, 1)));
  EXPECT_FALSE(c2dLineRectangleIntersect(Point2F(5, 5), Point2F(5, 5), Point2F(0, 0), Point2F(1, 1)));
}

// Segment against box in double precision by the parametric form of the
// segment clipped to each of the four half-planes in turn.
bool clipReference(double sx, double sy, double ex, double ey, double x0, double y0, double x1, double y1,
                   double& t0) {
  double lo = 0, hi = 1;
  const double p[4] = {-(ex - sx), ex - sx, -(ey - sy), ey - sy};
  const double q[4] = {sx - x0, x1 - sx, sy - y0, y1 - sy};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge never crosses it, so it is either outside for its whole
    // length or not limited here. Handling it first also avoids dividing by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the segment is heading inward across this edge, so it raises the entry; a
    // positive one lowers the exit. From x -1 to 3 against 0..1, the entry becomes 0.25 and the
    // exit 0.5.
    if (p[i] < 0)
      lo = std::max(lo, r);
    else
      hi = std::min(hi, r);
    if (lo > hi) return false;
  }
  t0 = lo;
  return true;
}

TEST(C2DGeometry, LineRectangleIntersectMatchesAnIndependentClip) {
  std::mt19937 rng(2026);
  std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
  int hits = 0, compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const F32 ax = coord(rng), ay = coord(rng), bx = coord(rng), by = coord(rng);
    const Point2F bmin(std::min(ax, bx), std::min(ay, by)), bmax(std::max(ax, bx), std::max(ay, by));
    // Some segments move on one axis only.
    Point2F s(coord(rng), coord(rng)), e(coord(rng), coord(rng));
    if (i % 10 == 0) e.x = s.x;
    if (i % 10 == 1) e.y = s.y;
    double ref = 0;
    const bool refHit = clipReference(s.x, s.y, e.x, e.y, bmin.x, bmin.y, bmax.x, bmax.y, ref);
    // Near-grazing segments may fall either way in F32: compare only clear cases.
    double margin = 1e9;
    // Takes the smallest distance from an endpoint coordinate to one of the box's edge lines. It
    // skips more than strictly needed, since an endpoint level with an edge but far from the box
    // is dropped too.
    for (double m : {double(s.x) - bmin.x, double(s.x) - bmax.x, double(s.y) - bmin.y, double(s.y) - bmax.y,
                     double(e.x) - bmin.x, double(e.x) - bmax.x, double(e.y) - bmin.y, double(e.y) - bmax.y})
      margin = std::min(margin, std::fabs(m));
    double refAlt = 0;
    // If growing and shrinking the box by 0.001 changes the verdict, the segment passes close to a
    // corner or edge. The fractions go to refAlt so that ref keeps the result for the exact box.
    const bool grazes = clipReference(s.x, s.y, e.x, e.y, bmin.x - 1e-3, bmin.y - 1e-3, bmax.x + 1e-3,
                                      bmax.y + 1e-3, refAlt) != clipReference(s.x, s.y, e.x, e.y, bmin.x + 1e-3,
                                                                              bmin.y + 1e-3, bmax.x - 1e-3,
                                                                              bmax.y - 1e-3, refAlt);
    if (margin < 1e-3 || grazes) continue;
    F32 entry = -1;
    const bool hit = c2dLineRectangleIntersect(s, e, bmin, bmax, &entry);
    ++compared;
    ASSERT_EQ(hit, refHit) << i << ": (" << s.x << "," << s.y << ")-(" << e.x << "," << e.y << ")";
    if (hit) {
      ++hits;
      EXPECT_NEAR(entry, ref, 1e-4) << i;
    }
  }
  // Without these lower bounds, a filter that skipped nearly everything, or boxes that were hardly
  // ever hit, would still let the test pass.
  EXPECT_GT(compared, 15000);
  EXPECT_GT(hits, 3000);
}

TEST(C2DBlendFactors, LookupsBothWays) {
  struct Case {
    const char* name;
    // -1 means the name is not usable on that side: DST_COLOR is a source factor only, SRC_COLOR a
    // destination factor only.
    S32 src, dst;
  } cases[] = {
      {"ZERO", 0, 0},
      {"one", 1, 1},
      {"DST_COLOR", 774, -1},
      {"ONE_MINUS_DST_COLOR", 775, -1},
      {"SRC_COLOR", -1, 768},
      {"ONE_MINUS_SRC_COLOR", -1, 769},
      {"src_alpha", 770, 770},
      {"ONE_MINUS_SRC_ALPHA", 771, 771},
      {"DST_ALPHA", 772, 772},
      {"one_minus_dst_alpha", 773, 773},
      {"SRC_ALPHA_SATURATE", 776, -1},
      {"", -1, -1},
      {"BLEND", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c2dGetSrcBlendFactorEnum(c.name), c.src) << c.name;
    EXPECT_EQ(c2dGetDstBlendFactorEnum(c.name), c.dst) << c.name;
    std::string upper(c.name);
    // Lookup ignores case but descriptions come back in capitals, so "src_alpha" gives 770 and 770
    // gives "SRC_ALPHA".
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    if (c.src >= 0) {
      EXPECT_STREQ(c2dGetSrcBlendFactorDescription(c.src), upper.c_str());
    }
    if (c.dst >= 0) {
      EXPECT_STREQ(c2dGetDstBlendFactorDescription(c.dst), upper.c_str());
    }
  }
  // 768 is valid as a destination only and 776 as a source only; on the wrong side the description
  // is an empty string, never null.
  EXPECT_STREQ(c2dGetSrcBlendFactorDescription(768), "");
  EXPECT_STREQ(c2dGetDstBlendFactorDescription(776), "");
  EXPECT_STREQ(c2dGetDstBlendFactorDescription(-1), "");
}

TEST(C2DPointList, TextsReadAndWritten) {
  corvex::test::ConsoleCapture capture;
  ConsoleBaseType* type = ConsoleBaseType::getType(TypePoint2FVector);
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->getTypeClassName(), "point2FList");
  EXPECT_FALSE(type->isDatablock());

  struct Case {
    std::vector<const char*> args;
    // In a single text an odd last number keeps the previous y, so "1 2 3" ends with (3, 2), and
    // text with no number gives no points. As separate arguments an odd last one is dropped
    // instead, and words that are not numbers read as 0. The 3e38 case needs 39 digits before the
    // decimal point for each coordinate.
    const char* written;
  } cases[] = {
      {{"1 2 3 4"}, "1.000 2.000 3.000 4.000"},
      {{"1 2 3"}, "1.000 2.000 3.000 2.000"},
      {{"1 2  "}, "1.000 2.000"},
      // The reader steps over single spaces: a double one shifts the pairing.
      {{"1 2  3 4"}, "1.000 2.000 3.000 4.000 4.000 4.000"},
      {{"5"}, "5.000 0.000"},
      {{""}, ""},
      {{"x y"}, ""},
      {{"-1.5 2e3 0.0005 -0"}, "-1.500 2000.000 0.001 -0.000"},
      {{"1", "2", "3", "4"}, "1.000 2.000 3.000 4.000"},
      {{"1", "2", "3"}, "1.000 2.000"},
      {{"a", "b"}, "0.000 0.000"},
      {{"3e38 -3e38"}, "300000000549775575777803994281145270272.000 -300000000549775575777803994281145270272.000"},
  };
  for (const Case& c : cases) {
    Vector<Point2F> points;
    // The old point must disappear in every case, which shows that setting replaces the list and
    // does not append to it.
    points.push_back(Point2F(9, 9));
    Con::setData(TypePoint2FVector, &points, 0, S32(c.args.size()), const_cast<const char**>(c.args.data()));
    EXPECT_STREQ(Con::getData(TypePoint2FVector, &points, 0), c.written) << c.args[0];
  }

  capture.clear();
  Vector<Point2F> points;
  points.push_back(Point2F(9, 9));
  // Setting with no arguments empties the list and also prints a warning, so a caller loses the
  // old points.
  Con::setData(TypePoint2FVector, &points, 0, 0, nullptr);
  EXPECT_TRUE(points.empty());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "0 Vector<Point2F> must be set as { a, b, c, ... } or \"a b c ...\"");
}

}  // namespace
