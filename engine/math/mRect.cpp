#include "math/mRect.h"

#include <algorithm>

bool RectI::intersect(const RectI& o, RectI& out) const {
  // In 64 bits: the edges of a rectangle near the ends of the range lie
  // outside it. The overlap lies inside both, so its corner and extent fit.
  const S64 right = S64(point.x) + extent.x - 1, bottom = S64(point.y) + extent.y - 1;
  const S64 oRight = S64(o.point.x) + o.extent.x - 1, oBottom = S64(o.point.y) + o.extent.y - 1;
  if (right < o.point.x || bottom < o.point.y || oRight < point.x || oBottom < point.y) return false;
  const S64 left = point.x > o.point.x ? point.x : o.point.x;
  const S64 top = point.y > o.point.y ? point.y : o.point.y;
  const S64 r = right < oRight ? right : oRight;
  const S64 b = bottom < oBottom ? bottom : oBottom;
  out.point.set(S32(left), S32(top));
  out.extent.set(Point2I::clampS64(r - left + 1), Point2I::clampS64(b - top + 1));
  return true;
}

bool RectI::clipLine(const Point2I& p1, const Point2I& p2, Point2I& out1, Point2I& out2) const {
  const S64 xEnd = S64(point.x) + extent.x, yEnd = S64(point.y) + extent.y;
  if ((p1.x < point.x && p2.x < point.x) || (p1.x >= xEnd && p2.x >= xEnd) || (p1.y < point.y && p2.y < point.y) ||
      (p1.y >= yEnd && p2.y >= yEnd))
    return false;

  F64 ax = p1.x, ay = p1.y, bx = p2.x, by = p2.y;
  const F64 left = point.x, right = F64(xEnd - 1), top = point.y, bottom = F64(yEnd - 1);
  // Moves the end point (x, y) along the segment to the line c = limit.
  auto clip = [](F64& x, F64& y, F64 ox, F64 oy, F64 limit, bool alongX) {
    // Both ends beyond the same line (a segment passing outside a corner)
    // leave nothing to interpolate: the end is pressed onto the line.
    if (alongX) {
      if (ox != x) y = y + (oy - y) * (limit - x) / (ox - x);
      x = limit;
    } else {
      if (oy != y) x = x + (ox - x) * (limit - y) / (oy - y);
      y = limit;
    }
  };
  if (ax < left) clip(ax, ay, bx, by, left, true);
  if (bx < left) clip(bx, by, ax, ay, left, true);
  if (ax > right) clip(ax, ay, bx, by, right, true);
  if (bx > right) clip(bx, by, ax, ay, right, true);
  if (ay < top) clip(ax, ay, bx, by, top, false);
  if (by < top) clip(bx, by, ax, ay, top, false);
  if (ay > bottom) clip(ax, ay, bx, by, bottom, false);
  if (by > bottom) clip(bx, by, ax, ay, bottom, false);

  // A rectangle with a negative extent can press an end outside the range.
  auto toS32 = [](F64 v) { return Point2I::clampS64(S64(std::clamp(v + 0.5, -2147483648.0, 2147483647.0))); };
  out1.set(toS32(ax), toS32(ay));
  out2.set(toS32(bx), toS32(by));
  return true;
}
