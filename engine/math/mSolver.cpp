#include "math/mSolver.h"

#include <cmath>

// The coefficients come in and the roots go out as F32; everything between
// is carried in double, as the published method computes, so that the 1e-8
// tests for zero mean something (in F32 a double root of the resolvent
// misses them by rounding alone and a quartic loses all its roots).
namespace {
bool isZero(F64 v) { return v > -1e-8 && v < 1e-8; }

constexpr F64 k2Over27 = F64(0.074074075f);
constexpr F64 kThird = F64(0.33333334f);
constexpr F64 kPiOver3 = 1.0471975511965976;

// Cube root keeping the sign.
F64 cubeRoot(F64 v) { return v < 0.0 ? -std::pow(-v, kThird) : std::pow(v, kThird); }

// Insertion sort: well defined whatever the values (NaN included).
void sortRoots(F32* x, U32 n) {
  for (U32 i = 1; i < n; ++i)
    for (U32 j = i; j > 0 && x[j] < x[j - 1]; --j) {
      const F32 t = x[j];
      x[j] = x[j - 1];
      x[j - 1] = t;
    }
}
}  // namespace

U32 mSolveLinear(F32 a, F32 b, F32* x) {
  if (isZero(a)) return 0;
  x[0] = -b / a;
  return 1;
}

U32 mSolveQuadraticC(F32 fa, F32 fb, F32 fc, F32* x) {
  const F64 a = fa, b = fb, c = fc;
  if (isZero(a)) {
    if (isZero(b)) return 0;
    x[0] = F32(-c / b);
    return 1;
  }
  const F64 D = b * b - 4.0 * a * c;
  if (isZero(D)) {
    x[0] = F32(-b / (2.0 * a));
    return 1;
  }
  if (D < 0.0) return 0;
  const F64 s = std::sqrt(D);
  x[0] = F32((s - b) / (2.0 * a));
  x[1] = F32((-b - s) / (2.0 * a));
  sortRoots(x, 2);
  return 2;
}

U32 mSolveCubicC(F32 fa, F32 fb, F32 fc, F32 fd, F32* x) {
  if (isZero(fa)) return mSolveQuadratic(fb, fc, fd, x);

  const F64 A = F64(fb) / fa, B = F64(fc) / fa, C = F64(fd) / fa;
  const F64 A2 = A * A;
  const F64 p = kThird * (B - kThird * A2);
  const F64 q = 0.5 * (k2Over27 * A * A2 - kThird * A * B + C);
  const F64 p3 = p * p * p;
  const F64 D = q * q + p3;

  F64 r[3];
  U32 n;
  if (isZero(D)) {
    if (isZero(q)) {
      r[0] = 0.0;
      n = 1;
    } else {
      const F64 u = cubeRoot(-q);
      r[0] = 2.0 * u;
      r[1] = -u;
      n = 2;
    }
  } else if (D < 0.0) {
    // Rounding can carry the cosine just past +-1.
    F64 cosine = -q / std::sqrt(-p3);
    cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
    const F64 phi = kThird * std::acos(cosine);
    const F64 t = 2.0 * std::sqrt(-p);
    r[0] = t * std::cos(phi);
    r[1] = -t * std::cos(phi + kPiOver3);
    r[2] = -t * std::cos(phi - kPiOver3);
    n = 3;
  } else {
    const F64 s = std::sqrt(D);
    r[0] = cubeRoot(s - q) - cubeRoot(s + q);
    n = 1;
  }

  const F64 sub = kThird * A;
  for (U32 i = 0; i < n; ++i) x[i] = F32(r[i] - sub);
  sortRoots(x, n);
  return n;
}

U32 mSolveQuarticC(F32 fa, F32 fb, F32 fc, F32 fd, F32 fe, F32* x) {
  if (isZero(fa)) return mSolveCubic(fb, fc, fd, fe, x);

  const F64 A = F64(fb) / fa, B = F64(fc) / fa, C = F64(fd) / fa, D = F64(fe) / fa;
  const F64 A2 = A * A;
  const F64 p = -3.0 / 8.0 * A2 + B;
  const F64 q = 1.0 / 8.0 * A2 * A - 0.5 * A * B + C;
  const F64 r = -3.0 / 256.0 * A2 * A2 + 1.0 / 16.0 * A2 * B - 0.25 * A * C + D;

  U32 n;
  if (isZero(r)) {
    n = mSolveCubic(1.0f, 0.0f, F32(p), F32(q), x);
    x[n++] = 0.0f;
  } else {
    // Any real root of the resolvent serves. The smallest is taken first;
    // when rounding alone puts u or v below zero for it (x^4 - 5x^2 + 4 does
    // that), the next root is tried before the quartic is said to have none.
    F32 zs[3];
    const U32 nz = mSolveCubic(1.0f, F32(-0.5 * p), F32(-r), F32(0.5 * r * p - 0.125 * q * q), zs);
    F64 z = 0.0, u = -1.0, v = -1.0;
    for (U32 i = 0; i < nz; ++i) {
      z = zs[i];
      u = z * z - r;
      v = 2.0 * z - p;
      if (isZero(u)) u = 0.0;
      if (isZero(v)) v = 0.0;
      if (u >= 0.0 && v >= 0.0) break;
    }
    if (!(u >= 0.0 && v >= 0.0)) return 0;
    u = std::sqrt(u);
    v = std::sqrt(v);
    const F64 sign = q < 0.0 ? -1.0 : 1.0;
    n = mSolveQuadratic(1.0f, F32(sign * v), F32(z - u), x);
    n += mSolveQuadratic(1.0f, F32(-sign * v), F32(z + u), x + n);
  }

  const F32 sub = F32(0.25 * A);
  for (U32 i = 0; i < n; ++i) x[i] -= sub;
  sortRoots(x, n);
  return n;
}

U32 (*mSolveQuadratic)(F32, F32, F32, F32*) = mSolveQuadraticC;
U32 (*mSolveCubic)(F32, F32, F32, F32, F32*) = mSolveCubicC;
U32 (*mSolveQuartic)(F32, F32, F32, F32, F32, F32*) = mSolveQuarticC;
