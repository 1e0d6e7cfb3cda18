// The plain implementations of the math function table.
#include <cmath>
#include <cstring>

#include "math/mMathFn.h"
#include "platform/logSink.h"

namespace {

// a x b wrapped to 32 bits, widened, divided by c; a zero divisor gives 0.
S32 mulDivS32C(S32 a, S32 b, S32 c) {
  if (c == 0) return 0;
  // Multiplying as U32 makes the wrap well defined. The S64 quotient has room for -2147483648 /
  // -1, which would overflow a 32-bit division.
  const S64 product = S32(U32(a) * U32(b));
  return S32(U64(product / c));
}

// The product keeps only its low 32 bits before the division: 65536 x 65536 gives 0 whatever c is.
U32 mulDivU32C(U32 a, U32 b, U32 c) {
  if (c == 0) return 0;
  return (a * b) / c;
}

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the slopes there, (p2
// - p0) / 2 at p1.
F32 catmullRomC(F32 t, F32 p0, F32 p1, F32 p2, F32 p3) {
  return 0.5f * ((3.0f * p1 - 3.0f * p2 + p3 - p0) * t * t * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                 (p2 - p0) * t + 2.0f * p1);
}

// Scales an N-component vector to the length `to`. A zero vector has no
// direction: in 2D it stays as it is rather than fill with NaN; in 3D it
// becomes (0, 0, to).
template <typename T, int N>
void normalizeTo(T* v, T to) {
  T sq = 0;
  for (int i = 0; i < N; ++i) sq += v[i] * v[i];
  // Guards the division below. The test is on the squared length, so components so small that
  // their squares underflow to 0 count as a zero vector too.
  if (sq == T(0)) {
    if constexpr (N == 3) {
      v[0] = v[1] = T(0);
      v[2] = to;
    }
    return;
  }
  // (3, 4) scaled to length 10 has sq = 25 and f = 2, giving (6, 8).
  const T f = to / std::sqrt(sq);
  for (int i = 0; i < N; ++i) v[i] *= f;
}

// These wrappers fix the type, size and default length so that each has the exact signature of its
// table slot.
void normalize2FC(F32* v) { normalizeTo<F32, 2>(v, 1.0f); }
void normalize2FToC(F32* v, F32 to) { normalizeTo<F32, 2>(v, to); }
void normalize2DC(F64* v) { normalizeTo<F64, 2>(v, 1.0); }
void normalize2DToC(F64* v, F64 to) { normalizeTo<F64, 2>(v, to); }
void normalize3FC(F32* v) { normalizeTo<F32, 3>(v, 1.0f); }
void normalize3FToC(F32* v, F32 to) { normalizeTo<F32, 3>(v, to); }
void normalize3DC(F64* v) { normalizeTo<F64, 3>(v, 1.0); }
void normalize3DToC(F64* v, F64 to) { normalizeTo<F64, 3>(v, to); }

// Weighting both ends returns exactly a at t = 0 and b at t = 1 for finite values. t isn't
// clamped, so values outside 0..1 extrapolate. Each component is read before it is written, so out
// may be a or b.
void interpolate3FC(const F32* a, const F32* b, F32 t, F32* out) {
  const F32 s = 1.0f - t;
  out[0] = a[0] * s + b[0] * t;
  out[1] = a[1] * s + b[1] * t;
  out[2] = a[2] * s + b[2] * t;
}

void interpolate3DC(const F64* a, const F64* b, F64 t, F64* out) {
  const F64 s = 1.0 - t;
  out[0] = a[0] * s + b[0] * t;
  out[1] = a[1] * s + b[1] * t;
  out[2] = a[2] * s + b[2] * t;
}

// The stride counts bytes, not floats, so points can sit inside larger vertex records. Widening i
// first keeps the offset from wrapping at 32 bits where size_t is 64 bits.
const F32* pointAt(const F32* points, U32 i, U32 stride) {
  return reinterpret_cast<const F32*>(reinterpret_cast<const U8*>(points) + size_t(i) * stride);
}

void dotProducts3FC(const F32* v, const F32* points, U32 count, U32 stride, F32* out) {
  for (U32 i = 0; i < count; ++i) {
    const F32* p = pointAt(points, i, stride);
    out[i] = v[0] * p[0] + v[1] * p[1] + v[2] * p[2];
  }
}

// Results follow the order of the indices, not of the points: with indices {5, 2}, out[0] belongs
// to point 5 and out[1] to point 2.
void dotProductsIndexed3FC(const F32* v, const F32* points, U32 count, U32 stride, const U32* indices, F32* out) {
  for (U32 i = 0; i < count; ++i) {
    const F32* p = pointAt(points, indices[i], stride);
    out[i] = v[0] * p[0] + v[1] * p[1] + v[2] * p[2];
  }
}

// Expects a unit quaternion; another length gives a matrix that is no pure rotation. The signs
// match eulerToMatrixC: a quarter turn about x (x = w = 0.7071) gives m[6] = 1 and m[9] = -1, as
// the Euler angle does.
void quaternionToMatrixC(F32 x, F32 y, F32 z, F32 w, F32* m) {
  const F32 xs = x * 2.0f, ys = y * 2.0f, zs = z * 2.0f;
  const F32 wx = w * xs, wy = w * ys, wz = w * zs;
  const F32 xx = x * xs, xy = x * ys, xz = x * zs;
  const F32 yy = y * ys, yz = y * zs, zz = z * zs;
  m[0] = 1.0f - (yy + zz);
  m[1] = xy + wz;
  m[2] = xz - wy;
  m[3] = 0.0f;
  m[4] = xy - wz;
  m[5] = 1.0f - (xx + zz);
  m[6] = yz + wx;
  m[7] = 0.0f;
  m[8] = xz + wy;
  m[9] = yz - wx;
  m[10] = 1.0f - (xx + yy);
  m[11] = 0.0f;
  m[12] = m[13] = m[14] = 0.0f;
  m[15] = 1.0f;
}

void identityMatrixC(F32* m) {
  std::memset(m, 0, 16 * sizeof(F32));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void eulerToMatrixC(const F32* e, F32* m) {
  // The branches below write only the elements their rotation changes, so they rely on the
  // identity for the rest, including the translation and last row.
  identityMatrixC(m);
  const bool ex = e[0] != 0.0f, ey = e[1] != 0.0f, ez = e[2] != 0.0f;
  if (!ex && !ey && !ez) return;
  const F32 cx = std::cos(e[0]), sx = std::sin(e[0]);
  const F32 cy = std::cos(e[1]), sy = std::sin(e[1]);
  const F32 cz = std::cos(e[2]), sz = std::sin(e[2]);
  // The single-axis cases are the general formula with the other sines 0 and cosines 1, so they
  // save work without changing the convention.
  if (ex && !ey && !ez) {
    m[5] = cx;
    m[6] = sx;
    m[9] = -sx;
    m[10] = cx;
  } else if (!ex && ey && !ez) {
    m[0] = cy;
    m[2] = -sy;
    m[8] = sy;
    m[10] = cy;
  } else if (!ex && !ey && ez) {
    m[0] = cz;
    m[1] = sz;
    m[4] = -sz;
    m[5] = cz;
  } else {
    // This is the product Y x X x Z of the three single-axis matrices above: a column point is
    // turned about z first, then x, then y. Matrix4F::toEuler depends on this order, reading the x
    // angle from m[6], so change both together.
    m[0] = cz * cy - sz * sy * sx;
    m[1] = cz * sy * sx + sz * cy;
    m[2] = -sy * cx;
    m[4] = -sz * cx;
    m[5] = cz * cx;
    m[6] = sx;
    m[8] = sz * cy * sx + cz * sy;
    m[9] = sz * sy - cz * cy * sx;
    m[10] = cy * cx;
  }
}

void eulerPointToMatrixC(const F32* e, const F32* p, F32* m) {
  // The rotation has to come first, because it resets the whole matrix and would wipe a
  // translation written earlier.
  eulerToMatrixC(e, m);
  m[3] = p[0];
  m[7] = p[1];
  m[11] = p[2];
}

// Covers the upper-left 3x3 only, expanded along the first row; translation and last row play no
// part. A diagonal of 2, 3, 4 gives 24.
F32 matrixDeterminantC(const F32* m) {
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
         m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// A singular rotation part has no inverse: the matrix is left as it is.
void inverseMatrixC(F32* m) {
  const F32 det = matrixDeterminantC(m);
  // Written as a negated comparison so that a NaN determinant is turned away along with zero.
  if (!(std::fabs(det) > 0.0f) || !std::isfinite(det)) return;
  const F32 inv = 1.0f / det;
  F32 r[9];
  // Cofactors in transposed order, divided by the determinant. They go into r because each formula
  // still needs the old elements of m.
  r[0] = (m[5] * m[10] - m[6] * m[9]) * inv;
  r[1] = (m[2] * m[9] - m[1] * m[10]) * inv;
  r[2] = (m[1] * m[6] - m[2] * m[5]) * inv;
  r[3] = (m[6] * m[8] - m[4] * m[10]) * inv;
  r[4] = (m[0] * m[10] - m[2] * m[8]) * inv;
  r[5] = (m[2] * m[4] - m[0] * m[6]) * inv;
  r[6] = (m[4] * m[9] - m[5] * m[8]) * inv;
  r[7] = (m[1] * m[8] - m[0] * m[9]) * inv;
  r[8] = (m[0] * m[5] - m[1] * m[4]) * inv;
  const F32 tx = m[3], ty = m[7], tz = m[11];
  m[0] = r[0];
  m[1] = r[1];
  m[2] = r[2];
  m[4] = r[3];
  m[5] = r[4];
  m[6] = r[5];
  m[8] = r[6];
  m[9] = r[7];
  m[10] = r[8];
  // Undoing p' = R p + t gives p = R' p' - R' t, with R' the inverse. For a uniform scale of 2 and
  // a translation of 4 in x, the new m[3] is -2. Elements 12 to 15 aren't touched, so the last row
  // is taken to be 0 0 0 1.
  m[3] = -(r[0] * tx + r[1] * ty + r[2] * tz);
  m[7] = -(r[3] * tx + r[4] * ty + r[5] * tz);
  m[11] = -(r[6] * tx + r[7] * ty + r[8] * tz);
}

// Uses the transpose as the inverse, which holds only for a rotation part with unit, mutually
// perpendicular axes. A scale of 2 would come out as 2 rather than 0.5; such matrices need
// inverseMatrixC.
void affineInverseMatrixC(F32* m) {
  F32 r[9] = {m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]};
  // The translation is saved because m[3] is overwritten before the lines for m[7] and m[11] need
  // its old value.
  const F32 tx = m[3], ty = m[7], tz = m[11];
  m[0] = r[0];
  m[1] = r[1];
  m[2] = r[2];
  m[4] = r[3];
  m[5] = r[4];
  m[6] = r[5];
  m[8] = r[6];
  m[9] = r[7];
  m[10] = r[8];
  m[3] = -(r[0] * tx + r[1] * ty + r[2] * tz);
  m[7] = -(r[3] * tx + r[4] * ty + r[5] * tz);
  m[11] = -(r[6] * tx + r[7] * ty + r[8] * tz);
}

void swapF(F32& a, F32& b) {
  const F32 t = a;
  a = b;
  b = t;
}

// Swaps the six pairs across the diagonal, so the translation in 3, 7 and 11 moves to the last
// row.
void transposeMatrixC(F32* m) {
  swapF(m[1], m[4]);
  swapF(m[2], m[8]);
  swapF(m[3], m[12]);
  swapF(m[6], m[9]);
  swapF(m[7], m[13]);
  swapF(m[11], m[14]);
}

// Scales the first three columns, which is m x diag(s): a point is scaled before the matrix acts
// on it, and the translation in the fourth column stays the same.
void scaleMatrixC(F32* m, const F32* s) {
  for (int row = 0; row < 4; ++row) {
    m[row * 4 + 0] *= s[0];
    m[row * 4 + 1] *= s[1];
    m[row * 4 + 2] *= s[2];
  }
}

// out must not be a or b, since out[0] is written before a[0] and b[0] are read for the other
// components.
void crossC(const F32* a, const F32* b, F32* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The first column keeps its direction, the third is made perpendicular to the first two, and the
// second is rebuilt from those. The third column's old value is never read, so a mirrored matrix
// loses its mirroring: diag(1, 1, -1) becomes the identity. Translation and last row are kept.
void orthonormalizeMatrixC(F32* m) {
  F32 col0[3] = {m[0], m[4], m[8]};
  F32 col1[3] = {m[1], m[5], m[9]};
  F32 col2[3];
  normalize3FC(col0);
  crossC(col0, col1, col2);
  normalize3FC(col2);
  crossC(col2, col0, col1);
  normalize3FC(col1);
  for (int row = 0; row < 3; ++row) {
    m[row * 4 + 0] = col0[row];
    m[row * 4 + 1] = col1[row];
    m[row * 4 + 2] = col2[row];
  }
}

void matrixTimesPoint4FC(const F32* m, const F32* p, F32* out) {
  // Collected in r so that out may be the same array as p.
  F32 r[4];
  for (int row = 0; row < 4; ++row)
    r[row] = m[row * 4] * p[0] + m[row * 4 + 1] * p[1] + m[row * 4 + 2] * p[2] + m[row * 4 + 3] * p[3];
  std::memcpy(out, r, sizeof r);
}

// The plane through the scaled, transformed plane point, facing the normal
// carried by the inverse transpose.
void transformPlaneC(const F32* m, const F32* scale, const F32* plane, F32* out) {
  F32 nt[16];
  std::memcpy(nt, m, sizeof nt);
  // The scale must go in before the transpose, because scaleMatrixC works on columns. The inverse
  // transpose keeps the normal perpendicular to the surface under uneven scaling.
  scaleMatrixC(nt, scale);
  transposeMatrixC(nt);
  inverseMatrixC(nt);
  F32 n[3] = {nt[0] * plane[0] + nt[1] * plane[1] + nt[2] * plane[2],
              nt[4] * plane[0] + nt[5] * plane[1] + nt[6] * plane[2],
              nt[8] * plane[0] + nt[9] * plane[1] + nt[10] * plane[2]};
  normalize3FC(n);
  // For a unit normal, normal x -d is a point on the plane. The scale is applied here by hand
  // because m itself doesn't contain it. With an identity m and scale (1, 1, 2), the plane (0, 0,
  // 1, -5) has q = (0, 0, 10) and becomes (0, 0, 1, -10).
  const F32 q[3] = {plane[0] * -plane[3] * scale[0], plane[1] * -plane[3] * scale[1], plane[2] * -plane[3] * scale[2]};
  F32 p[3];
  for (int row = 0; row < 3; ++row)
    p[row] = m[row * 4] * q[0] + m[row * 4 + 1] * q[1] + m[row * 4 + 2] * q[2] + m[row * 4 + 3];
  out[0] = n[0];
  out[1] = n[1];
  out[2] = n[2];
  out[3] = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
}

// Arvo's method: box is min x y z then max x y z, as is out.
void transformBoxC(const F32* m, const F32* box, F32* out) {
  F32 r[6];
  for (int row = 0; row < 3; ++row) {
    // Both bounds start at the translation, and each matrix element then adds its smaller product
    // to the minimum and its larger to the maximum. An element of -1 with a box from 1 to 3 gives
    // the products -1 and -3, so the range becomes -3 to -1 with no need to transform eight
    // corners.
    r[row] = r[row + 3] = m[row * 4 + 3];
    for (int col = 0; col < 3; ++col) {
      const F32 a = m[row * 4 + col] * box[col];
      const F32 b = m[row * 4 + col] * box[col + 3];
      r[row] += a < b ? a : b;
      r[row + 3] += a < b ? b : a;
    }
  }
  // Copied at the end, so out may be the input box.
  std::memcpy(out, r, sizeof r);
}

}  // namespace

namespace MathFn {

// Applied to a column point, the result acts as b first and then a. The local r lets out be either
// operand.
void multiplyMatricesC(const F32* a, const F32* b, F32* out) {
  F32 r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
  std::memcpy(out, r, sizeof r);
}

// Function addresses are constant initialisers, so the slots are filled before any constructor of
// a static object runs.
S32 (*mulDivS32)(S32, S32, S32) = mulDivS32C;
U32 (*mulDivU32)(U32, U32, U32) = mulDivU32C;
F32 (*catmullRom)(F32, F32, F32, F32, F32) = catmullRomC;
void (*normalize2F)(F32*) = normalize2FC;
void (*normalize2FTo)(F32*, F32) = normalize2FToC;
void (*normalize2D)(F64*) = normalize2DC;
void (*normalize2DTo)(F64*, F64) = normalize2DToC;
void (*normalize3F)(F32*) = normalize3FC;
void (*normalize3FTo)(F32*, F32) = normalize3FToC;
void (*interpolate3F)(const F32*, const F32*, F32, F32*) = interpolate3FC;
void (*normalize3D)(F64*) = normalize3DC;
// Slot 11 holds its routine from the start; the installer leaves it alone.
void (*normalize3DTo)(F64*, F64) = normalize3DToC;
void (*interpolate3D)(const F64*, const F64*, F64, F64*) = interpolate3DC;
void (*dotProducts3F)(const F32*, const F32*, U32, U32, F32*) = dotProducts3FC;
void (*dotProductsIndexed3F)(const F32*, const F32*, U32, U32, const U32*, F32*) = dotProductsIndexed3FC;
void (*quaternionToMatrix)(F32, F32, F32, F32, F32*) = quaternionToMatrixC;
void (*eulerToMatrix)(const F32*, F32*) = eulerToMatrixC;
void (*eulerPointToMatrix)(const F32*, const F32*, F32*) = eulerPointToMatrixC;
void (*identityMatrix)(F32*) = identityMatrixC;
void (*inverseMatrix)(F32*) = inverseMatrixC;
void (*affineInverseMatrix)(F32*) = affineInverseMatrixC;
void (*transposeMatrix)(F32*) = transposeMatrixC;
void (*scaleMatrix)(F32*, const F32*) = scaleMatrixC;
void (*orthonormalizeMatrix)(F32*) = orthonormalizeMatrixC;
F32 (*matrixDeterminant)(const F32*) = matrixDeterminantC;
void (*multiplyMatrices)(const F32*, const F32*, F32*) = multiplyMatricesC;
void (*matrixTimesPoint4F)(const F32*, const F32*, F32*) = matrixTimesPoint4FC;
void (*transformPlane)(const F32*, const F32*, const F32*, F32*) = transformPlaneC;
void (*transformBox)(const F32*, const F32*, F32*) = transformBoxC;

}  // namespace MathFn

// Must run before a processor-specific installer: it also resets multiplyMatrices, so a later call
// would undo installMathSSE.
void installMathLibraryC() {
  using namespace MathFn;
  mulDivS32 = mulDivS32C;
  mulDivU32 = mulDivU32C;
  catmullRom = catmullRomC;
  normalize2F = normalize2FC;
  normalize2FTo = normalize2FToC;
  normalize2D = normalize2DC;
  normalize2DTo = normalize2DToC;
  normalize3F = normalize3FC;
  normalize3FTo = normalize3FToC;
  interpolate3F = interpolate3FC;
  normalize3D = normalize3DC;
  interpolate3D = interpolate3DC;
  dotProducts3F = dotProducts3FC;
  dotProductsIndexed3F = dotProductsIndexed3FC;
  quaternionToMatrix = quaternionToMatrixC;
  eulerToMatrix = eulerToMatrixC;
  eulerPointToMatrix = eulerPointToMatrixC;
  identityMatrix = identityMatrixC;
  inverseMatrix = inverseMatrixC;
  affineInverseMatrix = affineInverseMatrixC;
  transposeMatrix = transposeMatrixC;
  scaleMatrix = scaleMatrixC;
  orthonormalizeMatrix = orthonormalizeMatrixC;
  matrixDeterminant = matrixDeterminantC;
  multiplyMatrices = multiplyMatricesC;
  matrixTimesPoint4F = matrixTimesPoint4FC;
  transformPlane = transformPlaneC;
  transformBox = transformBoxC;
}

// Only logs; the routines already in the table stay in use.
void installMathAltivec() { Log::warnf("Cannot use altivec math, this build does not support altivec."); }
