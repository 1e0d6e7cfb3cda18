/*
 * Carries out the Matrix4F operations that are too long for the header. Points are treated as
 * columns multiplied from the right. The matrix product goes through the MathFn table and so
 * follows the installed routine, while the other operations here compute directly on m.
 */
#include "math/mMatrix.h"

#include <cmath>
#include <cstring>

#include "core/frameAllocator.h"
#include "platform/logSink.h"

// out must not be this matrix's own m, as elements would be overwritten before they are read.
void Matrix4F::transposeTo(F32* out) const {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) out[col * 4 + row] = m[row * 4 + col];
}

// Scales all sixteen elements, translation and w included, unlike the per-axis overload.
Matrix4F& Matrix4F::scale(F32 s) {
  for (F32& v : m) v *= s;
  return *this;
}

Matrix4F& Matrix4F::mul(const Matrix4F& a) {
  F32 left[16];
  std::memcpy(left, m, sizeof left);
  // When a is this matrix, a.m is also the output, so any installed multiply has to finish reading
  // before it stores.
  MathFn::multiplyMatrices(left, a.m, m);
  return *this;
}

// The last row is ignored and there is no division by w. Building r first lets out point at p.
void Matrix4F::mulP(const Point3F& p, Point3F* out) const {
  Point3F r(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
  *out = r;
}

void Matrix4F::mulV(const Point3F& v, Point3F* out) const {
  Point3F r(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z);
  *out = r;
}

// Compares as floats rather than bytes: 0 equals -0, and a matrix holding NaN differs even from
// itself.
bool Matrix4F::operator==(const Matrix4F& o) const {
  for (int i = 0; i < 16; ++i)
    if (m[i] != o.m[i]) return false;
  return true;
}

namespace {
// Determinant of the 3x3 minor of `a` that leaves out row r and column c.
F64 minor3(const F32* a, int r, int c) {
  // F64 keeps the rounding of the products small.
  F64 v[9];
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0; j < 4; ++j) {
      if (j == c) continue;
      v[k++] = a[i * 4 + j];
    }
  }
  return v[0] * (v[4] * v[8] - v[5] * v[7]) - v[1] * (v[3] * v[8] - v[5] * v[6]) + v[2] * (v[3] * v[7] - v[4] * v[6]);
}
}  // namespace

bool Matrix4F::fullInverse() {
  F64 cof[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) cof[r * 4 + c] = ((r + c) & 1 ? -1.0 : 1.0) * minor3(m, r, c);
  // The limit below is absolute, not relative to the matrix's size: a uniform scale of 0.01 has
  // determinant 1e-6 and is refused.
  const F64 det = m[0] * cof[0] + m[1] * cof[1] + m[2] * cof[2] + m[3] * cof[3];
  // NaN fails the comparison too, so a matrix of NaN stays as it is.
  if (!(std::fabs(det) >= 1e-5)) return false;
  // The swapped indices cof[c * 4 + r] transpose the cofactors, as the inverse requires.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r * 4 + c] = F32(cof[c * 4 + r] / det);
  return true;
}

// Stricter than the name: the last row must be exactly 0 0 0 1, and rows and columns must have
// unit length within the tolerance, so a scale of 2 fails. The negated comparisons make NaN fail
// as well.
bool Matrix4F::isAffine() const {
  if (m[15] != 1.0f || m[12] != 0.0f || m[13] != 0.0f || m[14] != 0.0f) return false;
  const F32 tol = 1e-4f;
  for (int a = 0; a < 3; ++a) {
    Point3F colA(m[a], m[4 + a], m[8 + a]), rowA(m[a * 4], m[a * 4 + 1], m[a * 4 + 2]);
    if (!(std::fabs(1.0f - colA.lenSquared()) <= tol) || !(std::fabs(1.0f - rowA.lenSquared()) <= tol)) return false;
    for (int b = a + 1; b < 3; ++b) {
      Point3F colB(m[b], m[4 + b], m[8 + b]), rowB(m[b * 4], m[b * 4 + 1], m[b * 4 + 2]);
      if (!(mDot(colA, colB) <= tol) || !(mDot(rowA, rowB) <= tol)) return false;
    }
  }
  return true;
}

Point3F Matrix4F::toEuler() const {
  Point3F r;
  // Reverses eulerToMatrix, where m[6] is sin x. Expects a rotation: an element beyond 1 in size
  // makes asin return NaN.
  r.x = std::asin(m[6]);
  if (std::cos(r.x) == 0.0f) {
    r.y = 0.0f;
    r.z = std::atan2(m[1], m[0]);
  } else {
    // Both arguments carry the same factor cos x, which atan2 cancels.
    r.y = std::atan2(-m[2], m[10]);
    r.z = std::atan2(-m[4], m[5]);
  }
  return r;
}

void Matrix4F::dumpMatrix(const char* caption) const {
  if (!caption) caption = "";
  const size_t len = std::strlen(caption);
  FrameAllocatorMarker scratch;
  char* spaces = static_cast<char*>(scratch.alloc(U32(len + 1)));
  if (spaces) {
    std::memset(spaces, ' ', len);
    spaces[len] = 0;
  }
  // Blanks as wide as the caption line the later rows up under the first; if the allocation gives
  // null, only that alignment is lost.
  const char* pad = spaces ? spaces : "";
  Log::printf("%s = | %-8.4f %-8.4f %-8.4f %-8.4f |", caption, double(m[0]), double(m[4]), double(m[8]), double(m[12]));
  for (int col = 1; col < 4; ++col)
    Log::printf("%s   | %-8.4f %-8.4f %-8.4f %-8.4f |", pad, double(m[col]), double(m[col + 4]), double(m[col + 8]),
                double(m[col + 12]));
}
