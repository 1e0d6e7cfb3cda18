/*
 * Defines how points add, scale, compare and measure themselves, with public components that
 * callers may change directly. Integer points calculate in 64 bits and clamp back to S32, while
 * float points follow ordinary floating-point rules, so dividing by zero gives infinities or NaN.
 * Components are consecutive members, because indexing and the kernels reach them from the address
 * of x. Dot and cross products are free functions at the end.
 */
#pragma once
// Small point and vector values: integer and float points in two, three and
// four dimensions, and the F64 forms the math kernels also work on.
#include <cmath>

#include "platform/types.h"

class Point2I {
 public:
  S32 x = 0;
  S32 y = 0;

  constexpr Point2I() = default;
  constexpr Point2I(S32 ix, S32 iy) : x(ix), y(iy) {}
  void set(S32 ix, S32 iy) { x = ix; y = iy; }
  // Works on each axis alone, so the result can mix two points: (1, 5) with (3, 2) gives (1, 2).
  // Folding points through this and setMax yields their bounds.
  void setMin(const Point2I& p) { x = p.x < x ? p.x : x; y = p.y < y ? p.y : y; }
  void setMax(const Point2I& p) { x = p.x > x ? p.x : x; y = p.y > y ? p.y : y; }
  bool isZero() const { return x == 0 && y == 0; }

  bool operator==(const Point2I& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point2I& p) const { return !(*this == p); }
  // Sums, differences and products saturate at the ends of the S32 range:
  // positions and extents come from scripts and may be anything.
  Point2I operator+(const Point2I& p) const { return {satAdd(x, p.x), satAdd(y, p.y)}; }
  Point2I operator-(const Point2I& p) const { return {satSub(x, p.x), satSub(y, p.y)}; }
  Point2I operator*(S32 s) const { return {satMul(x, s), satMul(y, s)}; }
  // Truncates towards zero, so -7 / 2 is -3; s must not be zero. The one quotient that leaves the
  // range, S32_MIN / -1, becomes S32_MAX.
  Point2I operator/(S32 s) const { return {satDiv(x, s), satDiv(y, s)}; }
  Point2I operator-() const { return {satSub(0, x), satSub(0, y)}; }
  // Each step saturates on its own, so the order of updates matters: at S32_MAX, adding 1 and then
  // subtracting 1 leaves S32_MAX - 1.
  Point2I& operator+=(const Point2I& p) { return *this = *this + p; }
  Point2I& operator-=(const Point2I& p) { return *this = *this - p; }
  Point2I& operator*=(S32 s) { return *this = *this * s; }

  // The bounds are tested before the cast, so the cast sees just values that fit. RectI uses it
  // too, for extents worked out in 64 bits.
  static constexpr S32 clampS64(S64 v) {
    return v > S64(S32_MAX) ? S32_MAX : v < S64(S32_MIN) ? S32_MIN : S32(v);
  }
  // Widening one operand makes the whole operation 64-bit, where no S32 sum, difference or product
  // can overflow: S32_MAX + 1 is 2147483648 there, then clamps to 2147483647.
  static constexpr S32 satAdd(S32 a, S32 b) { return clampS64(S64(a) + b); }
  static constexpr S32 satSub(S32 a, S32 b) { return clampS64(S64(a) - b); }
  static constexpr S32 satMul(S32 a, S32 b) { return clampS64(S64(a) * b); }
  static constexpr S32 satDiv(S32 a, S32 b) { return clampS64(S64(a) / b); }
};

class Point2F {
 public:
  F32 x = 0.0f;
  F32 y = 0.0f;

  constexpr Point2F() = default;
  constexpr Point2F(F32 fx, F32 fy) : x(fx), y(fy) {}
  void set(F32 fx, F32 fy) { x = fx; y = fy; }
  // Exact test: -0.0 counts as zero, a tiny remainder from rounding does not.
  bool isZero() const { return x == 0.0f && y == 0.0f; }
  F32 len() const { return std::sqrt(x * x + y * y); }
  // Spares the square root; a limit on length must be squared to match, such as 25 for a length of
  // 5.
  F32 lenSquared() const { return x * x + y * y; }
  // Divides by the length (the kernel leaves a zero vector unchanged).
  void normalize();
  void normalize(F32 length);

  bool operator==(const Point2F& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point2F& p) const { return !(*this == p); }
  Point2F operator+(const Point2F& p) const { return {x + p.x, y + p.y}; }
  Point2F operator-(const Point2F& p) const { return {x - p.x, y - p.y}; }
  Point2F operator*(F32 s) const { return {x * s, y * s}; }
  Point2F operator/(F32 s) const { return {x / s, y / s}; }
  Point2F operator-() const { return {-x, -y}; }
  Point2F& operator+=(const Point2F& p) { x += p.x; y += p.y; return *this; }
  Point2F& operator-=(const Point2F& p) { x -= p.x; y -= p.y; return *this; }
  Point2F& operator*=(F32 s) { x *= s; y *= s; return *this; }
  Point2F& operator/=(F32 s) { x /= s; y /= s; return *this; }
};

class Point2D {
 public:
  F64 x = 0.0;
  F64 y = 0.0;

  constexpr Point2D() = default;
  constexpr Point2D(F64 dx, F64 dy) : x(dx), y(dy) {}
  void set(F64 dx, F64 dy) { x = dx; y = dy; }
  F64 len() const { return std::sqrt(x * x + y * y); }
  void normalize();
  void normalize(F64 length);
  bool operator==(const Point2D& p) const { return x == p.x && y == p.y; }
};

class Point3F {
 public:
  F32 x = 0.0f;
  F32 y = 0.0f;
  F32 z = 0.0f;

  constexpr Point3F() = default;
  constexpr Point3F(F32 fx, F32 fy, F32 fz) : x(fx), y(fy), z(fz) {}
  void set(F32 fx, F32 fy, F32 fz) { x = fx; y = fy; z = fz; }
  // Per axis, like the integer form. A NaN in p fails the comparison, so the value already held
  // stays.
  void setMin(const Point3F& p) { x = p.x < x ? p.x : x; y = p.y < y ? p.y : y; z = p.z < z ? p.z : z; }
  void setMax(const Point3F& p) { x = p.x > x ? p.x : x; y = p.y > y ? p.y : y; z = p.z > z ? p.z : z; }
  bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
  F32 len() const { return std::sqrt(x * x + y * y + z * z); }
  F32 lenSquared() const { return x * x + y * y + z * z; }
  // Divides by the length; a zero vector becomes (0, 0, 1).
  void normalize();
  void normalize(F32 length);
  // Unchanged when every component is tiny; else divided by a length above 1e-4.
  void normalizeSafe();
  void neg() { x = -x; y = -y; z = -z; }
  // Component-wise product.
  void convolve(const Point3F& p) { x *= p.x; y *= p.y; z *= p.z; }
  void interpolate(const Point3F& a, const Point3F& b, F32 t);

  // Steps from x, so 0, 1 and 2 select x, y and z; the index is not range-checked.
  F32& operator[](int i) { return (&x)[i]; }
  const F32& operator[](int i) const { return (&x)[i]; }
  bool operator==(const Point3F& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const Point3F& p) const { return !(*this == p); }
  Point3F operator+(const Point3F& p) const { return {x + p.x, y + p.y, z + p.z}; }
  Point3F operator-(const Point3F& p) const { return {x - p.x, y - p.y, z - p.z}; }
  Point3F operator*(F32 s) const { return {x * s, y * s, z * s}; }
  Point3F operator/(F32 s) const { return {x / s, y / s, z / s}; }
  Point3F operator-() const { return {-x, -y, -z}; }
  Point3F& operator+=(const Point3F& p) { x += p.x; y += p.y; z += p.z; return *this; }
  Point3F& operator-=(const Point3F& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
  Point3F& operator*=(F32 s) { x *= s; y *= s; z *= s; return *this; }
  Point3F& operator/=(F32 s) { x /= s; y /= s; z /= s; return *this; }
};

inline Point3F operator*(F32 s, const Point3F& p) { return p * s; }

// Has no arithmetic operators, unlike Point3F: besides equality it offers length, normalising,
// interpolation and mDot.
class Point3D {
 public:
  F64 x = 0.0;
  F64 y = 0.0;
  F64 z = 0.0;

  constexpr Point3D() = default;
  constexpr Point3D(F64 dx, F64 dy, F64 dz) : x(dx), y(dy), z(dz) {}
  void set(F64 dx, F64 dy, F64 dz) { x = dx; y = dy; z = dz; }
  F64 len() const { return std::sqrt(x * x + y * y + z * z); }
  void normalize();
  void interpolate(const Point3D& a, const Point3D& b, F64 t);
  bool operator==(const Point3D& p) const { return x == p.x && y == p.y && z == p.z; }
};

class Point4F {
 public:
  F32 x = 0.0f;
  F32 y = 0.0f;
  F32 z = 0.0f;
  F32 w = 0.0f;

  constexpr Point4F() = default;
  constexpr Point4F(F32 fx, F32 fy, F32 fz, F32 fw) : x(fx), y(fy), z(fz), w(fw) {}
  void set(F32 fx, F32 fy, F32 fz, F32 fw) { x = fx; y = fy; z = fz; w = fw; }
  // Index 3 is w; as in Point3F, the caller keeps the index in range.
  F32& operator[](int i) { return (&x)[i]; }
  const F32& operator[](int i) const { return (&x)[i]; }
  bool operator==(const Point4F& p) const { return x == p.x && y == p.y && z == p.z && w == p.w; }
  bool operator!=(const Point4F& p) const { return !(*this == p); }
};

inline F32 mDot(const Point3F& a, const Point3F& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline F64 mDot(const Point3D& a, const Point3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline F32 mDot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }

// Perpendicular to both inputs, and swapping them flips the sign: x cross y is (0, 0, 1), y cross
// x is (0, 0, -1). Parallel vectors give zero.
inline Point3F mCross(const Point3F& a, const Point3F& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The product is complete before *out is written, so out may point at a or b.
inline void mCross(const Point3F& a, const Point3F& b, Point3F* out) { *out = mCross(a, b); }
// The z of the 3D cross product of two plane vectors.
inline F32 mCross(const Point2F& a, const Point2F& b) { return a.x * b.y - a.y * b.x; }

// Flips all three signs.
inline void neg(Point3F& p) { p.neg(); }

// Needs T to be copyable; swapping an object with itself leaves it unchanged.
template <typename T>
inline void mSwap(T& a, T& b) {
  T t = a;
  a = b;
  b = t;
}
