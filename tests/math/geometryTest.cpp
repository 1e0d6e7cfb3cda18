// Geometric utilities, rectangles and boxes, spline patches, the processor
// routines and the multiply-divide back-end.
#include <gtest/gtest.h>

#include <cmath>

#include "math/mBox.h"
#include "math/mMathFn.h"
#include "math/mRect.h"
#include "math/mSplinePatch.h"
#include "math/mathUtils.h"
#include "platform/platformMath.h"

namespace {
// Checks geometry helpers, boxes, rectangles, spline patches and integer scaling against results
// that can be worked out by hand. Tests build their own inputs and share just this constant and
// expectPoint. Comparisons are exact where a result must land on a given or integer value, and use
// a tolerance where trigonometry rounds. The last test installs the plain C routines in the
// process-wide MathFn table and leaves them installed.
constexpr F32 kPi = 3.14159265f;

// The tolerance is absolute and applies to x, y and z separately, so it suits values of about unit
// size.
void expectPoint(const Point3F& got, const Point3F& want, F32 tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Geometry, OrientationFromDirection) {
  const Matrix4F up = MathUtils::createOrientFromDir(Point3F(0, 0, 1));
  Point3F c0, c1, c2;
  up.getColumn(0, &c0);
  up.getColumn(1, &c1);
  up.getColumn(2, &c2);
  // Column 1 holds the direction itself. A direction along z has a zero cross product with the z
  // axis, so the side vector is a matter of choice; the one expected here keeps the frame
  // right-handed, column 0 x column 1 = column 2.
  expectPoint(c0, Point3F(0, -1, 0));
  expectPoint(c1, Point3F(0, 0, 1));
  expectPoint(c2, Point3F(-1, 0, 0));

  const Matrix4F fwd = MathUtils::createOrientFromDir(Point3F(0, 1, 0));
  EXPECT_TRUE(fwd.isAffine());
  fwd.getColumn(0, &c0);
  expectPoint(c0, Point3F(1, 0, 0));
}

TEST(Geometry, AnglesAndVectors) {
  F32 yaw, pitch;
  MathUtils::getAnglesFromVector(Point3F(0, 1, 0), yaw, pitch);
  EXPECT_EQ(yaw, 0.0f);
  EXPECT_EQ(pitch, 0.0f);
  MathUtils::getAnglesFromVector(Point3F(-1, 0, 0), yaw, pitch);
  // Yaw runs from +y towards +x and is reported from 0 upwards, so -x is three quarters of a turn
  // and not -pi/2.
  EXPECT_NEAR(yaw, 3 * kPi / 2, 1e-5);
  MathUtils::getAnglesFromVector(Point3F(0, 1, -1), yaw, pitch);
  EXPECT_NEAR(pitch, -kPi / 4, 1e-5);

  Point3F v;
  MathUtils::getVectorFromAngles(v, 0, 0);
  expectPoint(v, Point3F(0, 1, 0));
  // Angles to a vector and back.
  MathUtils::getVectorFromAngles(v, 1.0f, 0.4f);
  expectPoint(v, Point3F(std::sin(1.0f) * std::cos(0.4f), std::cos(1.0f) * std::cos(0.4f), std::sin(0.4f)));
  MathUtils::getAnglesFromVector(v, yaw, pitch);
  EXPECT_NEAR(yaw, 1.0f, 1e-5);
}

TEST(Geometry, RandomDirectionsStayInTheirCone) {
  const Point3F axis(0, 0, 1);
  for (int i = 0; i < 200; ++i) {
    const Point3F d = MathUtils::randomDir(axis, 10.0f, 20.0f);
    // ASSERT ends the test at the first bad draw, so a broken routine does not report up to 200
    // failures.
    ASSERT_NEAR(d.len(), 1.0f, 1e-4);
    ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
  }
  // A cone of zero width is the axis itself.
  expectPoint(MathUtils::randomDir(Point3F(0, 1, 0), 0, 0, 0, 0), Point3F(0, 1, 0));
}

TEST(Geometry, TriangleAgainstBox) {
  const Point3F c(0, 0, 0), h(1, 1, 1);
  EXPECT_TRUE(MathUtils::triangleOverlapsBox(c, h, {0, 0, 0}, {5, 0, 0}, {0, 5, 0}));
  EXPECT_TRUE(MathUtils::triangleOverlapsBox(c, h, {-5, -5, 0.5f}, {5, -5, 0.5f}, {0, 5, 0.5f}));  // crosses the box
  EXPECT_FALSE(MathUtils::triangleOverlapsBox(c, h, {-5, -5, 2}, {5, -5, 2}, {0, 5, 2}));          // above it
  // In x and y the triangle spans 0.5 to 5, which overlaps the box's -1 to 1, and in z it spans
  // the whole box. Comparing extents along the axes therefore cannot reject it; the triangle's own
  // slanted plane is what separates the two.
  EXPECT_FALSE(MathUtils::triangleOverlapsBox(c, h, {2, 2, -5}, {5, 0.5f, 5}, {0.5f, 5, 5}));     // beside a corner
}

TEST(Geometry, Boxes) {
  const Box3F box(0, 0, 0, 2, 2, 2);
  EXPECT_EQ(box.getCenter(), Point3F(1, 1, 1));
  F32 t = -1;
  Point3F n;
  EXPECT_TRUE(box.collideLine({1, 1, 1}, {5, 1, 1}, &t, &n));
  EXPECT_EQ(t, 0.0f);  // starts inside
  EXPECT_TRUE(box.collideLine({-2, 1, 1}, {2, 1, 1}, &t, &n));
  // The line runs from x = -2 to 2 and enters at x = 0, so t = 2 / 4. The normal is that of the
  // face entered.
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_EQ(n, Point3F(-1, 0, 0));
  EXPECT_TRUE(box.collideLine({1, 4, 1}, {1, 0, 1}, &t, &n));
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_EQ(n, Point3F(0, 1, 0));
  EXPECT_FALSE(box.collideLine({-2, 1, 1}, {-1, 1, 1}));  // stops short
  EXPECT_FALSE(box.collideLine({-1, 3, 1}, {3, 3.5f, 1}));  // passes above
  // The line is above y = 2 from t = 0.2 on, but reaches x = 0 only at t = 0.4, so the two ranges
  // never meet.
  EXPECT_FALSE(box.collideLine({-1, 1.5f, 1}, {1.5f, 4, 1}));  // misses the corner

  Matrix4F at(true);
  at.setPosition(Point3F(3, 1, 1));
  // A half-width of 1.5 around x = 3 reaches down to 1.5, inside the box's edge at 2; a half-width
  // of 0.5 stops at 2.5.
  EXPECT_TRUE(box.overlapsOrientedBox(Point3F(1.5f, 0.5f, 0.5f), at));
  EXPECT_FALSE(box.overlapsOrientedBox(Point3F(0.5f, 0.5f, 0.5f), at));
  // Turned 45 degrees about z its corner reaches back into the box.
  Matrix4F turned(Point3F(0, 0, kPi / 4));
  // The turned corner reaches sqrt(2), about 1.414, towards the box: 3.3 - 1.414 = 1.886 is inside
  // the edge at 2, while 3.5 - 1.414 = 2.086 is not.
  turned.setPosition(Point3F(3.3f, 1, 1));
  EXPECT_TRUE(box.overlapsOrientedBox(Point3F(1, 1, 1), turned));
  turned.setPosition(Point3F(3.5f, 1, 1));
  EXPECT_FALSE(box.overlapsOrientedBox(Point3F(1, 1, 1), turned));
}

TEST(Geometry, Rectangles) {
  const RectI a(0, 0, 10, 10), b(20, 0, 5, 5), c(5, 5, 10, 10);
  RectI out(-1, -1, -1, -1);
  EXPECT_FALSE(a.intersect(b, out));
  // A miss leaves the output rectangle as the caller had it.
  EXPECT_EQ(out, RectI(-1, -1, -1, -1));
  EXPECT_TRUE(a.intersect(a, out));
  EXPECT_EQ(out, a);
  EXPECT_TRUE(a.intersect(c, out));
  EXPECT_EQ(out, RectI(5, 5, 5, 5));
  EXPECT_FALSE(a.intersect(RectI(10, 0, 5, 5), out));  // touching the right edge is outside

  Point2I p, q;
  EXPECT_FALSE(a.clipLine({-5, 2}, {-1, 8}, p, q));
  EXPECT_FALSE(a.clipLine({10, 2}, {12, 8}, p, q));
  EXPECT_TRUE(a.clipLine({-10, 5}, {20, 5}, p, q));
  EXPECT_EQ(p, Point2I(0, 5));
  // An extent of 10 covers columns 0 to 9, so the clipped end is 9 and not 10.
  EXPECT_EQ(q, Point2I(9, 5));
  EXPECT_TRUE(a.clipLine({5, 20}, {5, -20}, p, q));  // order of the given ends kept
  EXPECT_EQ(p, Point2I(5, 9));
  EXPECT_EQ(q, Point2I(5, 0));
  EXPECT_TRUE(a.clipLine({2, 3}, {4, 6}, p, q));
  EXPECT_EQ(p, Point2I(2, 3));
  EXPECT_EQ(q, Point2I(4, 6));
}

// Corners and extents at the ends of the S32 range: edges are worked out in
// 64 bits and results held inside the range (UBSan checks the arithmetic).
TEST(Geometry, RectanglesAndPointsAtTheIntegerLimits) {
  const S32 kMax = S32_MAX, kMin = S32_MIN;
  const RectI far(kMax, kMax, kMax, kMax), low(kMin, kMin, kMax, kMax), all(kMin, kMin, kMax, kMax);
  EXPECT_TRUE(far.pointInRect({kMax, kMax}));
  EXPECT_FALSE(far.pointInRect({kMax - 1, kMax}));
  EXPECT_TRUE(low.pointInRect({-2, -2}));  // the last column is kMin + kMax - 1
  EXPECT_FALSE(low.pointInRect({-1, -1}));

  RectI out;
  EXPECT_TRUE(far.intersect(RectI(kMax - 5, kMax - 5, 10, 10), out));
  // The second rectangle ends at kMax + 5, exclusive, which does not fit in 32 bits; the overlap
  // from kMax is 5 wide.
  EXPECT_EQ(out, RectI(kMax, kMax, 5, 5));
  EXPECT_FALSE(far.intersect(RectI(0, 0, kMax, kMax), out));
  EXPECT_FALSE(far.intersect(low, out));
  EXPECT_TRUE(all.intersect(RectI(-10, -10, kMax, kMax), out));
  // The far edge of `all` is kMin + kMax = -1, exclusive, so -10 up to -1 leaves 9.
  EXPECT_EQ(out, RectI(-10, -10, 9, 9));

  Point2I p, q;
  EXPECT_TRUE(RectI(0, 0, kMax, kMax).clipLine({kMin, 5}, {kMax, 5}, p, q));
  EXPECT_EQ(p, Point2I(0, 5));
  EXPECT_EQ(q, Point2I(kMax - 1, 5));
  EXPECT_TRUE(RectI(0, 0, 10, -kMax).clipLine({5, kMin}, {5, kMax}, p, q));  // pressed onto the range

  // Point sums, differences, products and negation saturate.
  EXPECT_EQ(Point2I(kMax, kMin) + Point2I(1, -1), Point2I(kMax, kMin));
  EXPECT_EQ(Point2I(kMin, kMax) - Point2I(1, -1), Point2I(kMin, kMax));
  EXPECT_EQ(Point2I(kMax, kMin) * 2, Point2I(kMax, kMin));
  // S32_MIN / -1 is 2147483648, one past S32_MAX, and a plain 32-bit division traps on it on x86.
  EXPECT_EQ(Point2I(kMin, 7) / -1, Point2I(kMax, -7));
  EXPECT_EQ(-Point2I(kMin, kMax), Point2I(kMax, -kMax));
  Point2I r(kMax - 1, 3);
  r += Point2I(5, 4);
  EXPECT_EQ(r, Point2I(kMax, 7));
}

TEST(Geometry, QuadPatch) {
  QuadPatch patch;
  const Point3F p0(0, 0, 0), p1(1, 2, 0), p2(4, 0, 1);
  SplCtrlPts pts;
  const Point3F arr[] = {p0, p1, p2};
  pts.submitPoints(arr, 3);
  EXPECT_EQ(pts.getNumPoints(), 3u);
  patch.submitControlPoints(pts);
  EXPECT_EQ(patch.getNumReqControlPoints(), 3);
  Point3F r;
  patch.calc(0.0f, r);
  EXPECT_EQ(r, p0);
  patch.calc(1.0f, r);
  EXPECT_EQ(r, p2);
  patch.calc(0.5f, r);
  // Weights of t squared on p2 - p1 and t on p1 - p0 fit all three samples. The midpoint is (1.25,
  // 0.5, 0.25): the curve meets p0 and p2 but p1 only pulls on it.
  expectPoint(r, (p2 - p1) * 0.25f + (p1 - p0) * 0.5f + p0);

  patch.setControlPoint(Point3F(9, 9, 9), 2);
  patch.calc(1.0f, r);
  EXPECT_EQ(r, Point3F(9, 9, 9));
  const Point3F other[] = {{1, 1, 1}, {2, 2, 2}, {5, 5, 5}};
  // This overload reads the points passed in, not the ones stored by submitControlPoints.
  patch.calc(other, 1.0f, r);
  EXPECT_EQ(r, Point3F(5, 5, 5));
}

TEST(Geometry, ProcessorRoutines) {
  EXPECT_EQ(mRoundUp(3.0f), 3.0f);
  EXPECT_EQ(mRoundUp(2.3f), 3.0f);
  EXPECT_EQ(mRoundDown(2.7f), 2.0f);
  // Rounds towards minus infinity, so -2.3 becomes -3; truncation would give -2.
  EXPECT_EQ(mRoundDown(-2.3f), -3.0f);
  EXPECT_EQ(mRoundUp(2.3), 3.0);
  EXPECT_EQ(mRoundDown(2.0), 2.0);
  // The remainder takes the sign of the dividend, as fmod does: -7 = -2 x 3 - 1.
  EXPECT_EQ(mRemainder(-7.0f, 3.0f), -1.0f);
  EXPECT_EQ(mRemainder(7.0f, -3.0f), 1.0f);
  EXPECT_EQ(mRemainder(7.5, 2.0), 1.5);
  F32 s, c;
  mSinCos(kPi / 2, s, c);
  EXPECT_NEAR(s, 1.0f, 1e-6);
  EXPECT_NEAR(c, 0.0f, 1e-6);

  // Twelve characters of vendor name and a terminator; the zero fill keeps strlen valid.
  char vendor[13] = {};
  U32 family = 0, features = 0;
  detectX86CPUInfo(vendor, &family, &features);
#if defined(__x86_64__)
  EXPECT_EQ(std::strlen(vendor), 12u);
  EXPECT_TRUE(features & (1u << 25));  // every x86-64 processor has SSE
#endif
}

TEST(Geometry, MulDiv) {
  // The product 3000000000 exceeds S32_MAX, so it has to be held in 64 bits before dividing by 7.
  EXPECT_EQ(Math::mulDivS(1000000, 3000, 7), 428571428);
  EXPECT_EQ(Math::mulDivS(-1000000, 3000, 7), -428571428);  // toward zero
  EXPECT_EQ(Math::mulDivS(S32_MIN, -1, 1), S32_MAX);         // quotient beyond 32 bits
  EXPECT_EQ(Math::mulDivS(S32_MIN, 1, -1), S32_MAX);
  EXPECT_EQ(Math::mulDivS(S32_MAX, S32_MAX, -1), S32_MIN);
  // With a zero divisor the sign of the product picks the limit, and a zero product gives 0.
  EXPECT_EQ(Math::mulDivS(5, 3, 0), S32_MAX);  // no trap on a zero divisor
  EXPECT_EQ(Math::mulDivS(-5, 3, 0), S32_MIN);
  EXPECT_EQ(Math::mulDivS(0, 3, 0), 0);
  EXPECT_EQ(Math::mulDivU(4000000000u, 4000000000u, 4000000000u), 4000000000u);
  EXPECT_EQ(Math::mulDivU(4000000000u, 2, 1), U32_MAX);
  EXPECT_EQ(Math::mulDivU(1, 1, 0), U32_MAX);
  EXPECT_EQ(mulDiv64S32(1000000, 3000, 7), 428571428);

  // The plain table slots wrap the 32-bit product, and do not trap either.
  installMathLibraryC();
  EXPECT_EQ(MathFn::mulDivS32(65536, 65536, 1), 0);
  EXPECT_EQ(MathFn::mulDivS32(S32_MIN, 1, -1), S32_MIN);
  EXPECT_EQ(MathFn::mulDivS32(1, 1, 0), 0);
  // 65536 x 65537 is 2^32 + 65536, and the wrap drops the 2^32. A zero divisor gives 0 here,
  // unlike Math::mulDivU.
  EXPECT_EQ(MathFn::mulDivU32(65536, 65537, 1), 65536u);
  EXPECT_EQ(MathFn::mulDivU32(1, 1, 0), 0u);
}

}  // namespace
