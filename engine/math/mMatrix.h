#pragma once
// The 4x4 transform, stored row by row: element (row, col) is m[row * 4 + col];
// the translation is elements 3, 7 and 11, element 15 is w.
#include "math/mMathFn.h"
#include "math/mPoint.h"

class Matrix4F {
 public:
  F32 m[16];

  // Uninitialised, as a plain value; Matrix4F(true) is the identity.
  Matrix4F() = default;
  explicit Matrix4F(bool identity) {
    if (identity) this->identity();
  }
  explicit Matrix4F(const Point3F& euler) { set(euler); }
  Matrix4F(const Point3F& euler, const Point3F& position) { set(euler, position); }

  static constexpr S32 idx(S32 row, S32 col) { return row * 4 + col; }
  F32& operator()(S32 row, S32 col) { return m[idx(row, col)]; }
  F32 operator()(S32 row, S32 col) const { return m[idx(row, col)]; }
  operator F32*() { return m; }
  operator const F32*() const { return m; }

  Matrix4F& identity() { MathFn::identityMatrix(m); return *this; }
  Matrix4F& set(const Point3F& euler) { MathFn::eulerToMatrix(&euler.x, m); return *this; }
  Matrix4F& set(const Point3F& euler, const Point3F& position) {
    MathFn::eulerPointToMatrix(&euler.x, &position.x, m);
    return *this;
  }
  // Inverse of the rotation part by cofactors and of the translation; a
  // singular rotation part leaves the matrix unchanged.
  Matrix4F& inverse() { MathFn::inverseMatrix(m); return *this; }
  Matrix4F& affineInverse() { MathFn::affineInverseMatrix(m); return *this; }
  Matrix4F& transpose() { MathFn::transposeMatrix(m); return *this; }
  void transposeTo(F32* out) const;
  Matrix4F& scale(const Point3F& s) { MathFn::scaleMatrix(m, &s.x); return *this; }
  Matrix4F& scale(F32 s);
  Matrix4F& normalize() { MathFn::orthonormalizeMatrix(m); return *this; }
  F32 determinant() const { return MathFn::matrixDeterminant(m); }
  // Inverse of all sixteen elements; false (unchanged) when nearly singular.
  bool fullInverse();
  bool isAffine() const;
  Point3F toEuler() const;
  // Prints the matrix column by column on the console.
  void dumpMatrix(const char* caption = nullptr) const;

  // this = this x a; this = a x b.
  Matrix4F& mul(const Matrix4F& a);
  Matrix4F& mul(const Matrix4F& a, const Matrix4F& b) {
    MathFn::multiplyMatrices(a.m, b.m, m);
    return *this;
  }
  // Rotation part x p + translation, in place or into out.
  void mulP(Point3F& p) const { Point3F r; mulP(p, &r); p = r; }
  void mulP(const Point3F& p, Point3F* out) const;
  // Rotation part x v.
  void mulV(Point3F& v) const { Point3F r; mulV(v, &r); v = r; }
  void mulV(const Point3F& v, Point3F* out) const;
  void mul(Point4F& p) const { Point4F r; MathFn::matrixTimesPoint4F(m, &p.x, &r.x); p = r; }

  void getColumn(S32 col, Point4F* out) const { out->set(m[col], m[col + 4], m[col + 8], m[col + 12]); }
  void getColumn(S32 col, Point3F* out) const { out->set(m[col], m[col + 4], m[col + 8]); }
  void setColumn(S32 col, const Point4F& v) { m[col] = v.x; m[col + 4] = v.y; m[col + 8] = v.z; m[col + 12] = v.w; }
  void setColumn(S32 col, const Point3F& v) { m[col] = v.x; m[col + 4] = v.y; m[col + 8] = v.z; }
  void getRow(S32 row, Point4F* out) const { out->set(m[row * 4], m[row * 4 + 1], m[row * 4 + 2], m[row * 4 + 3]); }
  void getRow(S32 row, Point3F* out) const { out->set(m[row * 4], m[row * 4 + 1], m[row * 4 + 2]); }
  void setRow(S32 row, const Point4F& v) { m[row * 4] = v.x; m[row * 4 + 1] = v.y; m[row * 4 + 2] = v.z; m[row * 4 + 3] = v.w; }
  void setRow(S32 row, const Point3F& v) { m[row * 4] = v.x; m[row * 4 + 1] = v.y; m[row * 4 + 2] = v.z; }
  Point3F getPosition() const { return {m[3], m[7], m[11]}; }
  void setPosition(const Point3F& p) { m[3] = p.x; m[7] = p.y; m[11] = p.z; }

  bool operator==(const Matrix4F& o) const;
  bool operator!=(const Matrix4F& o) const { return !(*this == o); }
};

// The engine's other name for the 4x4 transform.
using MatrixF = Matrix4F;
