#pragma once
// Axis-aligned rectangles: a corner point and an extent. For RectI the right
// edge is point.x + extent.x - 1 and the bottom point.y + extent.y - 1.
#include "math/mPoint.h"

class RectI {
 public:
  Point2I point;
  Point2I extent;

  constexpr RectI() = default;
  constexpr RectI(const Point2I& p, const Point2I& e) : point(p), extent(e) {}
  constexpr RectI(S32 x, S32 y, S32 w, S32 h) : point(x, y), extent(w, h) {}
  void set(const Point2I& p, const Point2I& e) { point = p; extent = e; }
  void set(S32 x, S32 y, S32 w, S32 h) { point.set(x, y); extent.set(w, h); }

  bool isValidRect() const { return extent.x > 0 && extent.y > 0; }
  // Edges are worked out in 64 bits: a corner and an extent from a script
  // may each be at the end of the S32 range.
  bool pointInRect(const Point2I& p) const {
    return p.x >= point.x && S64(p.x) < S64(point.x) + extent.x && p.y >= point.y &&
           S64(p.y) < S64(point.y) + extent.y;
  }
  // The overlap of the two rectangles; false (out untouched) when they do not overlap.
  bool intersect(const RectI& other, RectI& out) const;
  // Clips the segment p1-p2 to this rectangle; false when it lies wholly
  // outside one edge.
  bool clipLine(const Point2I& p1, const Point2I& p2, Point2I& out1, Point2I& out2) const;

  bool operator==(const RectI& r) const { return point == r.point && extent == r.extent; }
  bool operator!=(const RectI& r) const { return !(*this == r); }
};

class RectF {
 public:
  Point2F point;
  Point2F extent;

  constexpr RectF() = default;
  constexpr RectF(const Point2F& p, const Point2F& e) : point(p), extent(e) {}
  constexpr RectF(F32 x, F32 y, F32 w, F32 h) : point(x, y), extent(w, h) {}
  void set(const Point2F& p, const Point2F& e) { point = p; extent = e; }
  void set(F32 x, F32 y, F32 w, F32 h) { point.set(x, y); extent.set(w, h); }
  bool isValidRect() const { return extent.x > 0.0f && extent.y > 0.0f; }
  bool pointInRect(const Point2F& p) const {
    return p.x >= point.x && p.x < point.x + extent.x && p.y >= point.y && p.y < point.y + extent.y;
  }
  bool operator==(const RectF& r) const { return point == r.point && extent == r.extent; }
  bool operator!=(const RectF& r) const { return !(*this == r); }
};
