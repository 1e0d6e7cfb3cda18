// Matrices and rotations: cross-checked against numpy (mathTables.inc, made
// by genMathTables.py in float64 from float32 inputs), plus the edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "math/mBox.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mQuat.h"

namespace {
#include "math/mathTables.inc"
using namespace mathTables;

// Compares matrices, rotations and planes with float64 reference tables, and pins exact results
// for identities, zero vectors and singular input. Tables are flat arrays of doubles with 16 to a
// matrix; fromTable narrows a row to F32 for the code under test, and expectNear compares the
// outcome with the matching reference row. The MathFn routines are process-wide state, so the
// fixture installs the C set around each test and a switch to SSE stays within the test that makes
// it.
constexpr F32 kMatrixPi = 3.14159265f;

// The pointer must have 16 doubles behind it. They are copied in storage order, with no
// transposing.
Matrix4F fromTable(const double* v) {
  Matrix4F m;
  for (int i = 0; i < 16; ++i) m.m[i] = F32(v[i]);
  return m;
}

// Float32 arithmetic against float64 references: relative to the size of
// the values involved.
void expectNear(const Matrix4F& got, const double* want, double tol, const char* what, int index) {
  // The allowance grows with the reference: for a value of 100 and tol 1e-6 it is about 1e-4,
  // while near zero it stays 1e-6.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(got.m[i], want[i], tol * (1.0 + std::fabs(want[i]))) << what << " " << index << " element " << i;
}

class MathTable : public ::testing::Test {
 protected:
  void SetUp() override { installMathLibraryC(); }
  // Runs even when an ASSERT has ended the test early, so the SSE routines are taken out then too.
  void TearDown() override { installMathLibraryC(); }
};

TEST_F(MathTable, MultiplyMatchesNumpyInBothForms) {
  for (int form = 0; form < 2; ++form) {
    if (form == 1) installMathSSE();
    for (int i = 0; i < 8; ++i) {
      Matrix4F m;
      m.mul(fromTable(kMulA + 16 * i), fromTable(kMulB + 16 * i));
      expectNear(m, kMulProduct + 16 * i, 1e-6, form ? "SSE product" : "C product", i);
    }
  }
}

TEST_F(MathTable, SseMultiplyGivesTheSameSixteenValues) {
  for (int i = 0; i < 8; ++i) {
    const Matrix4F a = fromTable(kMulA + 16 * i), b = fromTable(kMulB + 16 * i);
    Matrix4F c, s;
    MathFn::multiplyMatricesC(a.m, b.m, c.m);
    MathFn::multiplyMatricesSSE(a.m, b.m, s.m);
    // A byte comparison is stricter than ==, as it tells 0 from -0. Both forms must round the same
    // way at each step to pass.
    EXPECT_EQ(std::memcmp(c.m, s.m, sizeof c.m), 0) << i;
    // In place, as Matrix4F::mul(a) does.
    Matrix4F inPlace = a;
    // The output is also the first input, so a routine that stored results over elements it still
    // had to read would fail here.
    MathFn::multiplyMatricesSSE(inPlace.m, b.m, inPlace.m);
    EXPECT_EQ(std::memcmp(c.m, inPlace.m, sizeof c.m), 0) << i;
  }
  // Through the table once the SSE form is installed.
  installMathSSE();
  Matrix4F t = fromTable(kMulA);
  t.mul(fromTable(kMulB));
  Matrix4F c;
  MathFn::multiplyMatricesC(fromTable(kMulA).m, fromTable(kMulB).m, c.m);
  EXPECT_EQ(std::memcmp(c.m, t.m, sizeof c.m), 0);
}

TEST_F(MathTable, InversesMatchNumpy) {
  for (int i = 0; i < 8; ++i) {
    Matrix4F m = fromTable(kAffine + 16 * i);
    m.inverse();
    expectNear(m, kAffineInverse + 16 * i, 2e-5, "affine inverse", i);

    Matrix4F f = fromTable(kFull + 16 * i);
    // fullInverse reports whether an inverse exists. The tolerance is wider than for products
    // because dividing by the determinant magnifies rounding.
    ASSERT_TRUE(f.fullInverse()) << i;
    expectNear(f, kFullInverse + 16 * i, 2e-5, "full inverse", i);
  }
}

TEST_F(MathTable, AffineInverseOfARotationIsItsInverse) {
  for (int i = 0; i < 8; ++i) {
    Matrix4F m;
    AxisAngleF(Point3F(F32(kAxes[3 * i]), F32(kAxes[3 * i + 1]), F32(kAxes[3 * i + 2])), F32(kAngles[i])).setMatrix(&m);
    m.setPosition(Point3F(1.0f, -2.0f, 3.0f));
    Matrix4F inv = m, aff = m;
    inv.inverse();
    // Agreement with the general inverse depends on m being a pure rotation and a translation,
    // since a rotation's inverse is its transpose; scaling would break that.
    aff.affineInverse();
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(inv.m[k], aff.m[k], 1e-5) << i << " " << k;
    Matrix4F product;
    product.mul(m, aff);
    EXPECT_TRUE(product.isAffine());
    // Elements 0, 5, 10 and 15 are the diagonal, hence k % 5 == 0.
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(product.m[k], (k % 5 == 0) ? 1.0 : 0.0, 1e-5) << i << " " << k;
  }
}

TEST_F(MathTable, RotationsMatchNumpy) {
  for (int i = 0; i < 8; ++i) {
    const Point3F axis(F32(kAxes[3 * i]), F32(kAxes[3 * i + 1]), F32(kAxes[3 * i + 2]));
    const AxisAngleF aa(axis, F32(kAngles[i]));
    Matrix4F m;
    aa.setMatrix(&m);
    expectNear(m, kAxisAngleMatrix + 16 * i, 1e-6, "axis-angle matrix", i);

    // Matrix to quaternion comes back as q or -q.
    const QuaternionF q(m);
    const double* want = kAxisAngleQuat + 4 * i;
    // Both signs describe the same rotation, so the reference is flipped when the w parts
    // disagree: 0.8 against -0.8 gives a negative product and sign -1.
    const double sign = (q.w * want[3] < 0) ? -1.0 : 1.0;
    EXPECT_NEAR(q.x, sign * want[0], 1e-5) << i;
    EXPECT_NEAR(q.y, sign * want[1], 1e-5) << i;
    EXPECT_NEAR(q.z, sign * want[2], 1e-5) << i;
    EXPECT_NEAR(q.w, sign * want[3], 1e-5) << i;

    // Axis and angle back from the matrix: the same rotation.
    AxisAngleF back(m);
    Matrix4F again;
    back.setMatrix(&again);
    // Matrices are compared because an axis and angle may both come back negated and still mean
    // the same rotation.
    expectNear(again, kAxisAngleMatrix + 16 * i, 1e-5, "axis-angle round trip", i);
  }
}

TEST_F(MathTable, EulerAnglesMatchNumpy) {
  for (int i = 0; i < 8; ++i) {
    const Point3F e(F32(kEuler[3 * i]), F32(kEuler[3 * i + 1]), F32(kEuler[3 * i + 2]));
    const Matrix4F m(e);
    expectNear(m, kEulerMatrix + 16 * i, 1e-6, "Euler matrix", i);

    // The quaternion of the same angles is the inverse rotation.
    Matrix4F fromQuat;
    QuaternionF(e).setMatrix(&fromQuat);
    expectNear(fromQuat, kEulerQuatMatrix + 16 * i, 1e-5, "Euler quaternion", i);

    // Many angle triples give the same matrix, so this holds only for table angles inside the
    // range toEuler returns.
    const Point3F back = m.toEuler();
    EXPECT_NEAR(back.x, e.x, 1e-4) << i;
    EXPECT_NEAR(back.y, e.y, 1e-4) << i;
    EXPECT_NEAR(back.z, e.z, 1e-4) << i;
  }
}

TEST_F(MathTable, SingleAxisEulerAndIdentities) {
  const Matrix4F z(Point3F(0.0f, 0.0f, kMatrixPi / 2));
  // The float pi / 2 is not exact, so its cosine is a tiny non-zero number and needs a tolerance,
  // while its sine rounds to exactly 1.
  EXPECT_NEAR(z.m[0], 0.0f, 1e-6);
  EXPECT_EQ(z.m[1], 1.0f);
  EXPECT_EQ(z.m[4], -1.0f);
  EXPECT_NEAR(z.m[5], 0.0f, 1e-6);
  EXPECT_EQ(z.m[10], 1.0f);
  EXPECT_EQ(Matrix4F(Point3F(0, 0, 0)), Matrix4F(true));

  Matrix4F m;
  QuaternionF().setMatrix(&m);
  EXPECT_EQ(m, Matrix4F(true));
  MathFn::quaternionToMatrix(0, 0, 0, 1, m.m);
  EXPECT_EQ(m, Matrix4F(true));
  EXPECT_EQ(QuaternionF(Matrix4F(true)), QuaternionF(0, 0, 0, 1));

  // The axis is not of unit length, but with a zero angle it must not affect the result.
  AxisAngleF(Point3F(3.0f, -1.0f, 7.0f), 0.0f).setMatrix(&m);
  EXPECT_EQ(m, Matrix4F(true));

  const AxisAngleF none(QuaternionF(0, 0, 0, 1));
  // No rotation has no axis of its own; x is given so that the axis is still a unit vector.
  EXPECT_EQ(none.axis, Point3F(1, 0, 0));
  EXPECT_EQ(none.angle, 0.0f);
}

TEST_F(MathTable, NormalisingZeroVectors) {
  Point3F z;
  z.normalize();
  // A zero 3D vector turns into +z, while the 2D ones below stay zero, so callers cannot count on
  // unit length there.
  EXPECT_EQ(z, Point3F(0, 0, 1));
  Point2F z2;
  z2.normalize();
  EXPECT_EQ(z2, Point2F(0, 0));
  z2.normalize(5.0f);
  EXPECT_EQ(z2, Point2F(0, 0));
  Point2D d2;
  d2.normalize();
  EXPECT_EQ(d2, Point2D(0, 0));
  Point2F v(3.0f, 4.0f);
  v.normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  Point3F safe(1e-3f, 0.0f, 0.0f);
  safe.normalizeSafe();
  // A length of 0.001 is too short for normalizeSafe, which leaves the vector alone.
  EXPECT_EQ(safe, Point3F(1e-3f, 0.0f, 0.0f));
}

TEST_F(MathTable, SingularMatricesStayFinite) {
  // A rotation part with no inverse is left as it is.
  Matrix4F scaled(true);
  // A zero scale in y makes the determinant 0. The position must stay as well, not come back
  // negated.
  scaled.scale(Point3F(1.0f, 0.0f, 1.0f));
  scaled.setPosition(Point3F(1, 2, 3));
  Matrix4F inv = scaled;
  inv.inverse();
  EXPECT_EQ(inv, scaled);

  Matrix4F zeros;
  std::memset(zeros.m, 0, sizeof zeros.m);
  Matrix4F copy = zeros;
  EXPECT_FALSE(copy.fullInverse());
  EXPECT_EQ(copy, zeros);

  Matrix4F nan(true);
  // A NaN here makes the determinant NaN, which compares unequal to 0, so a plain test for zero
  // would let it through.
  nan.m[5] = NAN;
  EXPECT_FALSE(nan.fullInverse());
}

TEST_F(MathTable, QuaternionArithmetic) {
  const QuaternionF a(QuaternionF(Point3F(0.3f, -0.2f, 1.0f)));
  const QuaternionF b(QuaternionF(Point3F(-1.0f, 0.5f, 0.1f)));
  for (F32 t : {0.0f, 0.3f, 1.0f}) {
    QuaternionF q;
    // Equal ends have no angle between them, and spherical interpolation would divide by sin(0) if
    // that case were not handled.
    q.interpolate(a, a, t);
    EXPECT_NEAR(q.x, a.x, 1e-6);
    EXPECT_NEAR(q.w, a.w, 1e-6);
  }
  QuaternionF half;
  half.interpolate(a, b, 0.0f);
  EXPECT_NEAR(half.dot(a), 1.0f, 1e-5);
  half.interpolate(a, b, 1.0f);
  // The absolute value allows the end to arrive as -b, which is the same rotation.
  EXPECT_NEAR(std::fabs(half.dot(b)), 1.0f, 1e-5);

  // q (x) inverse(q) is the identity; division undoes multiplication.
  QuaternionF inv = a;
  inv.inverse();
  const QuaternionF one = a * inv;
  EXPECT_NEAR(one.w, 1.0f, 1e-6);
  EXPECT_NEAR(one.x, 0.0f, 1e-6);
  const QuaternionF back = (a * b) / b;
  EXPECT_NEAR(back.x, a.x, 1e-5);
  EXPECT_NEAR(back.w, a.w, 1e-5);

  // Squaring a unit quaternion doubles its angle.
  QuaternionF sq = a;
  sq.square();
  const QuaternionF aa = a * a;
  EXPECT_NEAR(sq.x, aa.x, 1e-5);
  EXPECT_NEAR(sq.w, aa.w, 1e-5);

  // A zero quaternion has no direction to keep and becomes the identity.
  EXPECT_EQ(QuaternionF(0, 0, 0, 0).normalize(), QuaternionF(0, 0, 0, 1));

  // mulP rotates the way the quaternion's matrix does.
  Matrix4F m;
  a.setMatrix(&m);
  Point3F p(1.0f, 2.0f, 3.0f), viaMatrix, viaQuat;
  m.mulV(p, &viaMatrix);
  a.mulP(p, &viaQuat);
  EXPECT_NEAR(viaMatrix.x, viaQuat.x, 1e-5);
  EXPECT_NEAR(viaMatrix.y, viaQuat.y, 1e-5);
  EXPECT_NEAR(viaMatrix.z, viaQuat.z, 1e-5);

  // Extrapolating equal quaternions gives the same one back.
  QuaternionF ex;
  ex.extrapolate(a, a, 0.5f);
  EXPECT_NEAR(ex.x, a.x, 1e-5);
  EXPECT_NEAR(ex.w, a.w, 1e-5);
}

TEST_F(MathTable, OtherKernels) {
  Matrix4F m(true);
  m.m[1] = 2.0f;
  m.m[3] = 5.0f;
  m.m[13] = 7.0f;
  Matrix4F t = m;
  t.transpose();
  // Index 4 * row + column becomes 4 * column + row: 1 goes to 4, 3 to 12 and 13 to 7.
  EXPECT_EQ(t.m[4], 2.0f);
  EXPECT_EQ(t.m[12], 5.0f);
  EXPECT_EQ(t.m[7], 7.0f);
  F32 to[16];
  m.transposeTo(to);
  EXPECT_EQ(std::memcmp(to, t.m, sizeof to), 0);

  Matrix4F skew(true);
  skew.m[1] = 0.5f;
  skew.m[4] = 0.2f;
  // The rows start out neither perpendicular nor of unit length, with determinant 1 - 0.5 x 0.2 =
  // 0.9; normalising brings it to 1.
  skew.normalize();
  EXPECT_TRUE(skew.isAffine());
  EXPECT_NEAR(skew.determinant(), 1.0f, 1e-5);

  // The curve runs from the second control value to the third, so t = 0 gives 2 and t = 1 gives 3.
  EXPECT_FLOAT_EQ(MathFn::catmullRom(0.0f, 1, 2, 3, 4), 2.0f);
  EXPECT_FLOAT_EQ(MathFn::catmullRom(1.0f, 1, 2, 3, 4), 3.0f);

  // Points lie four floats apart. The 99s are filler that would show up in the sums if the stride
  // were ignored.
  const F32 pts[] = {1, 0, 0, 99, 0, 2, 0, 99, 0, 0, 3, 99};
  const F32 v[] = {1, 1, 1};
  F32 dots[3];
  MathFn::dotProducts3F(v, pts, 3, 4 * sizeof(F32), dots);
  EXPECT_EQ(dots[2], 3.0f);
  const U32 idx[] = {2, 0};
  MathFn::dotProductsIndexed3F(v, pts, 2, 4 * sizeof(F32), idx, dots);
  // Results are packed in index order: point 2 comes first with 3, then point 0 with 1.
  EXPECT_EQ(dots[0], 3.0f);
  EXPECT_EQ(dots[1], 1.0f);

  // A box turned a quarter about z and moved.
  Matrix4F r(Point3F(0, 0, kMatrixPi / 2));
  r.setPosition(Point3F(10, 0, 0));
  const F32 box[6] = {0, 0, 0, 1, 2, 3};
  F32 out[6];
  // The turn maps (x, y) to (y, -x). The y range 0 to 1 becomes 0 to -1, so the corners have to be
  // sorted again into minimum and maximum; x becomes 10 + 0 to 10 + 2.
  MathFn::transformBox(r.m, box, out);
  EXPECT_NEAR(out[0], 10.0f, 1e-5);
  EXPECT_NEAR(out[1], -1.0f, 1e-5);
  EXPECT_NEAR(out[3], 12.0f, 1e-5);
  EXPECT_NEAR(out[4], 0.0f, 1e-5);
  EXPECT_NEAR(out[5], 3.0f, 1e-5);

  Point4F p(1, 2, 3, 1);
  // With w = 1 the translation applies: (1, 2) turns to (2, -1) and moves to (12, -1).
  r.mul(p);
  EXPECT_NEAR(p.x, 12.0f, 1e-5);
  EXPECT_NEAR(p.y, -1.0f, 1e-5);
}

TEST_F(MathTable, PlanesThroughScaledTransforms) {
  const Plane4F ground(Point3F(0, 0, 2), Point3F(0, 0, 5));
  EXPECT_EQ(ground.normal(), Point3F(0, 0, 1));
  // The normal of length 5 is brought to unit length first, and d is minus its dot product with
  // the point.
  EXPECT_EQ(ground.d, -2.0f);

  ScaledPlaneTransform spt = ScaledPlaneTransform::getDefault();
  Matrix4F move(true);
  move.setPosition(Point3F(0, 0, 1));
  spt.set(move, Point3F(1, 1, 3));
  Plane4F out;
  spt.transformPlane(ground, &out);
  EXPECT_NEAR(out.z, 1.0f, 1e-6);
  EXPECT_NEAR(out.d, -7.0f, 1e-5);  // z = 2 scaled by 3, then moved up 1

  // The table routine takes the same plane as four plain floats and must agree with
  // ScaledPlaneTransform.
  F32 viaTable[4];
  const F32 plane[4] = {ground.x, ground.y, ground.z, ground.d};
  const F32 scale[3] = {1, 1, 3};
  MathFn::transformPlane(move.m, scale, plane, viaTable);
  EXPECT_NEAR(viaTable[3], -7.0f, 1e-5);
}

// The consumer is a plain function with no context argument, so the lines it receives go into this
// file-level vector.
std::vector<std::string> gDump;
void captureDump(S32, const char* text) { gDump.push_back(text); }

TEST_F(MathTable, DumpShowsColumns) {
  Con::init();
  Matrix4F m(true);
  m.setPosition(Point3F(1, 2, 3));
  gDump.clear();
  Con::addConsumer(captureDump);
  m.dumpMatrix("M");
  // Removed before the assertions, since a failing ASSERT returns at once and would leave the
  // consumer registered.
  Con::removeConsumer(captureDump);
  ASSERT_EQ(gDump.size(), 4u);
  EXPECT_EQ(gDump[0], "M = | 1.0000   0.0000   0.0000   0.0000   |");
  // Each printed line is a column, so the position appears across the last one. The name stands on
  // the first line only, and the rest are indented to match.
  EXPECT_EQ(gDump[3], "    | 1.0000   2.0000   3.0000   1.0000   |");
}

}  // namespace
