// Script functions of the math library: vector and transform arithmetic on
// text ("x y z"; transforms as "px py pz ax ay az angle"), the polynomial
// solvers and the scalar functions. A component missing from a text counts as 0.
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/stringStack.h"
#include "console/consoleTypes.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mSolver.h"
#include "console/mathTypes.h"

namespace {

Point3F readPoint3F(const char* text) {
  F32 v[3] = {0.0f, 0.0f, 0.0f};
  mScanFloats(text, v, 3);
  return {v[0], v[1], v[2]};
}

const char* printPoint(const Point3F& p) { return mFormatResult("%g %g %g", double(p.x), double(p.y), double(p.z)); }

// A transform text: position, axis and angle in radians.
Matrix4F readTransform(const char* text) {
  F32 v[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  mScanFloats(text, v, 7);
  Matrix4F m;
  AxisAngleF(Point3F(v[3], v[4], v[5]), v[6]).setMatrix(&m);
  m.setPosition(Point3F(v[0], v[1], v[2]));
  return m;
}

const char* printTransform(const Matrix4F& m) {
  AxisAngleF aa(m);
  aa.axis.normalize();
  const Point3F p = m.getPosition();
  return mFormatResult("%g %g %g %g %g %g %g", double(p.x), double(p.y), double(p.z), double(aa.axis.x),
                      double(aa.axis.y), double(aa.axis.z), double(aa.angle));
}

// A float result as an integer: NaN gives 0, the rest is held to 32 bits.
S32 toInt(F64 v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return S32_MAX;
  if (v <= -2147483648.0) return S32_MIN;
  return S32(v);
}


}  // namespace

//-----------------------------------------------------------------------------
// Vectors

// VectorAdd(a, b): a + b.
ConsoleFunction(VectorAdd, const char*, 2, 2, "") { return printPoint(readPoint3F(argv[1]) + readPoint3F(argv[2])); }

// VectorSub(a, b): a - b.
ConsoleFunction(VectorSub, const char*, 2, 2, "") { return printPoint(readPoint3F(argv[1]) - readPoint3F(argv[2])); }

// VectorScale(a, s): a times the number s.
ConsoleFunction(VectorScale, const char*, 2, 2, "") {
  return printPoint(readPoint3F(argv[1]) * mTextToFloat(argv[2]));
}

// VectorNormalize(a): a of length 1; a zero vector unchanged.
ConsoleFunction(VectorNormalize, const char*, 1, 1, "") {
  Point3F p = readPoint3F(argv[1]);
  const F32 len = p.len();
  if (len != 0.0f) p /= len;
  return printPoint(p);
}

// VectorDot(a, b).
ConsoleFunction(VectorDot, F32, 2, 2, "") { return mDot(readPoint3F(argv[1]), readPoint3F(argv[2])); }

// VectorCross(a, b).
ConsoleFunction(VectorCross, const char*, 2, 2, "") {
  return printPoint(mCross(readPoint3F(argv[1]), readPoint3F(argv[2])));
}

// VectorDist(a, b): the length of b - a.
ConsoleFunction(VectorDist, F32, 2, 2, "") { return (readPoint3F(argv[2]) - readPoint3F(argv[1])).len(); }

// VectorLen(a).
ConsoleFunction(VectorLen, F32, 1, 1, "") { return readPoint3F(argv[1]).len(); }

// VectorOrthoBasis("x y z angle"): the three columns of that rotation.
ConsoleFunction(VectorOrthoBasis, const char*, 1, 1, "") {
  F32 v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  mScanFloats(argv[1], v, 4);
  Matrix4F m;
  AxisAngleF(Point3F(v[0], v[1], v[2]), v[3]).setMatrix(&m);
  return mFormatResult("%g %g %g %g %g %g %g %g %g", double(m.m[0]), double(m.m[4]), double(m.m[8]), double(m.m[1]),
                      double(m.m[5]), double(m.m[9]), double(m.m[2]), double(m.m[6]), double(m.m[10]));
}

//-----------------------------------------------------------------------------
// Transforms

// MatrixCreate(position, "x y z angle") with the angle in degrees.
ConsoleFunction(MatrixCreate, const char*, 2, 2, "") {
  const Point3F p = readPoint3F(argv[1]);
  F32 v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  mScanFloats(argv[2], v, 4);
  return mFormatResult("%g %g %g %g %g %g %g", double(p.x), double(p.y), double(p.z), double(v[0]), double(v[1]),
                      double(v[2]), double(v[3] * F32(M_PI / 180.0)));
}

// MatrixCreateFromEuler("x y z"): the rotation of those Euler angles.
ConsoleFunction(MatrixCreateFromEuler, const char*, 1, 1, "") {
  const AxisAngleF aa(QuaternionF(readPoint3F(argv[1])));
  return mFormatResult("0 0 0 %g %g %g %g", double(aa.axis.x), double(aa.axis.y), double(aa.axis.z),
                      double(aa.angle));
}

// MatrixMultiply(left, right): the transform left x right.
ConsoleFunction(MatrixMultiply, const char*, 2, 2, "") {
  Matrix4F m;
  m.mul(readTransform(argv[1]), readTransform(argv[2]));
  return printTransform(m);
}

// MatrixMulVector(transform, v): the rotation applied to v.
ConsoleFunction(MatrixMulVector, const char*, 2, 2, "") {
  Point3F v = readPoint3F(argv[2]);
  readTransform(argv[1]).mulV(v);
  return printPoint(v);
}

// MatrixMulPoint(transform, p): rotated, then translated.
ConsoleFunction(MatrixMulPoint, const char*, 2, 2, "") {
  Point3F p = readPoint3F(argv[2]);
  readTransform(argv[1]).mulP(p);
  return printPoint(p);
}

// getBoxCenter("xMin yMin zMin xMax yMax zMax").
ConsoleFunction(getBoxCenter, const char*, 1, 1, "") {
  F32 v[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  mScanFloats(argv[1], v, 6);
  return printPoint(Box3F(v[0], v[1], v[2], v[3], v[4], v[5]).getCenter());
}

//-----------------------------------------------------------------------------
// Polynomial roots: the count, then every root slot (0 where none was found)

// mSolveQuadratic(a, b, c).
ConsoleFunction(mSolveQuadratic, const char*, 3, 3, "") {
  F32 x[2] = {0.0f, 0.0f};
  const U32 n = mSolveQuadratic(mTextToFloat(argv[1]), mTextToFloat(argv[2]), mTextToFloat(argv[3]), x);
  return mFormatResult("%d %g %g", S32(n), double(x[0]), double(x[1]));
}

// mSolveCubic(a, b, c, d).
ConsoleFunction(mSolveCubic, const char*, 4, 4, "") {
  F32 x[3] = {0.0f, 0.0f, 0.0f};
  const U32 n = mSolveCubic(mTextToFloat(argv[1]), mTextToFloat(argv[2]), mTextToFloat(argv[3]),
                            mTextToFloat(argv[4]), x);
  return mFormatResult("%d %g %g %g", S32(n), double(x[0]), double(x[1]), double(x[2]));
}

// mSolveQuartic(a, b, c, d, e).
ConsoleFunction(mSolveQuartic, const char*, 5, 5, "") {
  F32 x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const U32 n = mSolveQuartic(mTextToFloat(argv[1]), mTextToFloat(argv[2]), mTextToFloat(argv[3]),
                              mTextToFloat(argv[4]), mTextToFloat(argv[5]), x);
  return mFormatResult("%d %g %g %g %g", S32(n), double(x[0]), double(x[1]), double(x[2]), double(x[3]));
}

//-----------------------------------------------------------------------------
// Scalars

ConsoleFunction(mFloor, S32, 1, 1, "") { return toInt(std::floor(F64(mTextToFloat(argv[1])))); }

ConsoleFunction(mCeil, S32, 1, 1, "") { return toInt(std::ceil(F64(mTextToFloat(argv[1])))); }

// mRound(x): ceil from 0.5 up, else floor (2.3 gives 3, 0.4 gives 0).
ConsoleFunction(mRound, S32, 1, 1, "") {
  const F64 x = mTextToFloat(argv[1]);
  return toInt(x >= 0.5 ? std::ceil(x) : std::floor(x));
}

// mFloatLength(x, n): x with n decimals (9 when n is not 0 to 9).
ConsoleFunction(mFloatLength, const char*, 2, 2, "") {
  const U32 n = U32(mTextToInt(argv[2]));
  const char fmt[5] = {'%', '.', char('0' + (n <= 9 ? n : 9)), 'f', 0};
  char* buf = Con::getReturnBuffer(256);
  snprintf(buf, 256, fmt, double(mTextToFloat(argv[1])));
  return buf;
}

ConsoleFunction(mAbs, F32, 1, 1, "") { return std::fabs(mTextToFloat(argv[1])); }
ConsoleFunction(mSqrt, F32, 1, 1, "") { return std::sqrt(mTextToFloat(argv[1])); }
ConsoleFunction(mPow, F32, 2, 2, "") { return std::pow(mTextToFloat(argv[1]), mTextToFloat(argv[2])); }
ConsoleFunction(mLog, F32, 1, 1, "") { return F32(std::log(F64(mTextToFloat(argv[1])))); }
ConsoleFunction(mSin, F32, 1, 1, "") { return std::sin(mTextToFloat(argv[1])); }
ConsoleFunction(mCos, F32, 1, 1, "") { return std::cos(mTextToFloat(argv[1])); }
ConsoleFunction(mTan, F32, 1, 1, "") { return F32(std::tan(F64(mTextToFloat(argv[1])))); }
ConsoleFunction(mAsin, F32, 1, 1, "") { return F32(std::asin(F64(mTextToFloat(argv[1])))); }
ConsoleFunction(mAcos, F32, 1, 1, "") { return std::acos(mTextToFloat(argv[1])); }
// mAtan(x, y): atan2(x, y).
ConsoleFunction(mAtan, F32, 2, 2, "") { return std::atan2(mTextToFloat(argv[1]), mTextToFloat(argv[2])); }
ConsoleFunction(mRadToDeg, F32, 1, 1, "") { return F32(mTextToFloat(argv[1]) * (180.0 / M_PI)); }
ConsoleFunction(mDegToRad, F32, 1, 1, "") { return F32(mTextToFloat(argv[1]) * (M_PI / 180.0)); }

// mClamp(v, min, max): the smaller of v and max, then the larger of that and min.
ConsoleFunction(mClamp, F32, 3, 3, "") {
  F32 v = mTextToFloat(argv[1]);
  const F32 lo = mTextToFloat(argv[2]), hi = mTextToFloat(argv[3]);
  v = v < hi ? v : hi;
  return v > lo ? v : lo;
}
