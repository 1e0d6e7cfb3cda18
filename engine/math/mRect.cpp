#include "math/mRect.h"

bool RectI::intersect(const RectI& o, RectI& out) const {
  const S32 right = point.x + extent.x - 1, bottom = point.y + extent.y - 1;
  const S32 oRight = o.point.x + o.extent.x - 1, oBottom = o.point.y + o.extent.y - 1;
  if (right < o.point.x || bottom < o.point.y || oRight < point.x || oBottom < point.y) return false;
  const S32 left = point.x > o.point.x ? point.x : o.point.x;
  const S32 top = point.y > o.point.y ? point.y : o.point.y;
  const S32 r = right < oRight ? right : oRight;
  const S32 b = bottom < oBottom ? bottom : oBottom;
  out.point.set(left, top);
  out.extent.set(r - left + 1, b - top + 1);
  return true;
}

bool RectI::clipLine(const Point2I& p1, const Point2I& p2, Point2I& out1, Point2I& out2) const {
  const S32 xEnd = point.x + extent.x, yEnd = point.y + extent.y;
  if ((p1.x < point.x && p2.x < point.x) || (p1.x >= xEnd && p2.x >= xEnd) || (p1.y < point.y && p2.y < point.y) ||
      (p1.y >= yEnd && p2.y >= yEnd))
    return false;

  F64 ax = p1.x, ay = p1.y, bx = p2.x, by = p2.y;
  const F64 left = point.x, right = xEnd - 1, top = point.y, bottom = yEnd - 1;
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

  out1.set(S32(ax + 0.5), S32(ay + 0.5));
  out2.set(S32(bx + 0.5), S32(by + 0.5));
  return true;
}
