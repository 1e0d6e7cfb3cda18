#pragma once
// Planes (n . p + d = 0) and the transform that carries them through a
// scaled transform.
#include "math/mMatrix.h"
#include "math/mPoint.h"

class Plane4F {
 public:
  F32 x = 0.0f;
  F32 y = 0.0f;
  F32 z = 0.0f;
  F32 d = 0.0f;

  constexpr Plane4F() = default;
  constexpr Plane4F(F32 nx, F32 ny, F32 nz, F32 dist) : x(nx), y(ny), z(nz), d(dist) {}
  // Through `point`, facing `normal` (normalised).
  Plane4F(const Point3F& point, const Point3F& normal) { set(point, normal); }
  void set(const Point3F& point, const Point3F& normal);
  Point3F normal() const { return {x, y, z}; }
  F32 distToPlane(const Point3F& p) const { return x * p.x + y * p.y + z * p.z + d; }
};

class ScaledPlaneTransform {
 public:
  Matrix4F transform{true};
  Point3F scale{1.0f, 1.0f, 1.0f};
  Matrix4F normalTransform{true};

  void set(const Matrix4F& xform, const Point3F& s);
  void transformPlane(const Plane4F& plane, Plane4F* out) const;
  // The identity transform with unit scale, built on first use.
  static const ScaledPlaneTransform& getDefault();
};
