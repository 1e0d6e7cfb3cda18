#pragma once
// Rotations: the quaternion (identity 0 0 0 1) and the axis-angle form
// (angle in radians). Euler angles are a Point3F of radians about x, y, z.
#include "math/mPoint.h"

class Matrix4F;
class AxisAngleF;

class QuaternionF {
 public:
  F32 x = 0.0f;
  F32 y = 0.0f;
  F32 z = 0.0f;
  F32 w = 1.0f;

  constexpr QuaternionF() = default;
  constexpr QuaternionF(F32 qx, F32 qy, F32 qz, F32 qw) : x(qx), y(qy), z(qz), w(qw) {}
  explicit QuaternionF(const Point3F& euler) { set(euler); }
  explicit QuaternionF(const Matrix4F& m) { set(m); }
  explicit QuaternionF(const AxisAngleF& a) { set(a); }

  QuaternionF& set(F32 qx, F32 qy, F32 qz, F32 qw) { x = qx; y = qy; z = qz; w = qw; return *this; }
  QuaternionF& identity() { return set(0.0f, 0.0f, 0.0f, 1.0f); }
  bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
  QuaternionF& set(const Point3F& euler);
  QuaternionF& set(const Matrix4F& m);
  QuaternionF& set(const AxisAngleF& a);
  // The rotation matrix (identity when the vector part is nearly zero).
  Matrix4F* setMatrix(Matrix4F* out) const;

  F32 dot(const QuaternionF& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
  F32 lenSquared() const { return dot(*this); }
  F32 len() const;
  QuaternionF& normalize();
  QuaternionF& inverse();
  QuaternionF& square();
  // this = a (x) b, the Hamilton product.
  QuaternionF& mul(const QuaternionF& a, const QuaternionF& b);
  // this = this (x) inverse(q).
  QuaternionF& div(const QuaternionF& q);
  // Spherical interpolation from this (or q1) towards q2.
  QuaternionF& interpolate(const QuaternionF& q2, F32 t) { return interpolate(*this, q2, t); }
  QuaternionF& interpolate(const QuaternionF& q1, const QuaternionF& q2, F32 t);
  QuaternionF& extrapolate(const QuaternionF& q1, const QuaternionF& q2, F32 t);
  // Rotates p as inverse(q) (x) (p, 0) (x) q.
  Point3F& mulP(const Point3F& p, Point3F* out) const;

  QuaternionF operator+(const QuaternionF& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
  QuaternionF operator-(const QuaternionF& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
  QuaternionF operator*(F32 s) const { return {x * s, y * s, z * s, w * s}; }
  QuaternionF operator/(F32 s) const { return {x / s, y / s, z / s, w / s}; }
  QuaternionF operator*(const QuaternionF& q) const { QuaternionF r; return r.mul(*this, q); }
  QuaternionF operator/(const QuaternionF& q) const { QuaternionF r = *this; return r.div(q); }
  QuaternionF& operator+=(const QuaternionF& q) { return *this = *this + q; }
  QuaternionF& operator-=(const QuaternionF& q) { return *this = *this - q; }
  QuaternionF& operator*=(F32 s) { return *this = *this * s; }
  QuaternionF& operator/=(F32 s) { return *this = *this / s; }
  QuaternionF& operator*=(const QuaternionF& q) { QuaternionF a = *this; return mul(a, q); }
  QuaternionF& operator/=(const QuaternionF& q) { return div(q); }
  bool operator==(const QuaternionF& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const QuaternionF& q) const { return !(*this == q); }
};

class AxisAngleF {
 public:
  Point3F axis;
  F32 angle = 0.0f;

  constexpr AxisAngleF() = default;
  constexpr AxisAngleF(const Point3F& a, F32 ang) : axis(a), angle(ang) {}
  explicit AxisAngleF(const QuaternionF& q) { set(q); }
  explicit AxisAngleF(const Matrix4F& m) { set(m); }

  AxisAngleF& set(const Point3F& a, F32 ang) { axis = a; angle = ang; return *this; }
  // angle = 2 acos(w); axis (1, 0, 0) when the rotation is none.
  AxisAngleF& set(const QuaternionF& q);
  AxisAngleF& set(const Matrix4F& m);
  // The rotation matrix (identity for a zero angle or axis).
  Matrix4F* setMatrix(Matrix4F* out) const;
};

// A rigid transform of a rotation and a translation applied to a point:
// rotated, divided by the product's length, then translated.
Point3F mTransformPoint(const QuaternionF& rotation, const Point3F& translation, const Point3F& p);
