#pragma once
// Axis-aligned box between two corners.
#include "math/mPoint.h"

class Matrix4F;

class Box3F {
 public:
  Point3F min;
  Point3F max;

  constexpr Box3F() = default;
  constexpr Box3F(const Point3F& lo, const Point3F& hi) : min(lo), max(hi) {}
  constexpr Box3F(F32 x0, F32 y0, F32 z0, F32 x1, F32 y1, F32 z1) : min(x0, y0, z0), max(x1, y1, z1) {}
  void set(const Point3F& lo, const Point3F& hi) { min = lo; max = hi; }

  Point3F getCenter() const { return (min + max) * 0.5f; }
  void getCenter(Point3F* center) const { *center = getCenter(); }
  F32 len_x() const { return max.x - min.x; }
  F32 len_y() const { return max.y - min.y; }
  F32 len_z() const { return max.z - min.z; }
  bool isContained(const Point3F& p) const {
    return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y && p.z >= min.z && p.z < max.z;
  }
  bool isOverlapped(const Box3F& b) const {
    return !(b.min.x > max.x || b.min.y > max.y || b.min.z > max.z || min.x > b.max.x ||
             min.y > b.max.y || min.z > b.max.z);
  }

  // Slab test of the segment start-end: on a hit t (0 at start, 1 at end)
  // and the normal of the entered face; a start inside the box hits at 0.
  bool collideLine(const Point3F& start, const Point3F& end, F32* t = nullptr, Point3F* normal = nullptr) const;
  // Separating-axis test against a box of half extents `halfExtents` placed
  // by `transform` relative to this box's frame.
  bool overlapsOrientedBox(const Point3F& halfExtents, const Matrix4F& transform) const;

  bool operator==(const Box3F& b) const { return min == b.min && max == b.max; }
  bool operator!=(const Box3F& b) const { return !(*this == b); }
};
