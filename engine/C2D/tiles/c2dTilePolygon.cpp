// The polygon toolkit behind tile collision outlines.
#include "C2D/tiles/c2dTilePolygon.h"

#include <algorithm>
#include <cmath>

namespace {

// Points closer than this (in the clip's own units) are one point.
constexpr F32 kSamePoint = 1.0e-4f;
// A turn whose sine is below this is a straight line.
constexpr F32 kStraight = 1.0e-4f;

F32 dotOf(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }

bool listed(const Vector<Point2F>& list, const Point2F& p) {
  for (const Point2F& q : list)
    if (std::fabs(q.x - p.x) <= kSamePoint && std::fabs(q.y - p.y) <= kSamePoint) return true;
  return false;
}

void appendNew(Vector<Point2F>& list, const Point2F& p) {
  if (!listed(list, p)) list.push_back(p);
}

// Whether b lies on the straight line from a to c, going on past it.
bool straightAt(const Point2F& a, const Point2F& b, const Point2F& c) {
  const Point2F u = b - a, v = c - b;
  const F32 lu = u.len(), lv = v.len();
  if (lu <= kSamePoint || lv <= kSamePoint) return true;
  return std::fabs(mCross(u, v)) <= kStraight * lu * lv && dotOf(u, v) > 0.0f;
}

// A strict convexity test: every turn one way and once round in all, so a
// list that crosses itself or doubles back is refused. Two points or fewer
// and points on one line are convex.
bool convexList(const Vector<Point2F>& p) {
  const U32 n = p.size();
  if (n <= 2) return true;
  S32 sign = 0;
  double total = 0.0;
  bool turned = false;
  for (U32 i = 0; i < n; ++i) {
    const Point2F& a = p[i];
    const Point2F& b = p[(i + 1) % n];
    const Point2F& c = p[(i + 2) % n];
    if (straightAt(a, b, c)) continue;
    const Point2F u = b - a, v = c - b;
    const F32 turn = mCross(u, v);
    if (std::fabs(turn) <= kStraight * u.len() * v.len()) {
      // Doubling back along the line is only allowed when all points are on it.
      for (U32 k = 2; k < n; ++k) {
        const Point2F w = p[k] - p[0], d = p[1] - p[0];
        if (std::fabs(mCross(d, w)) > kStraight * d.len() * w.len()) return false;
      }
      return true;
    }
    const S32 s = turn > 0.0f ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
    turned = true;
    total += std::atan2(double(turn), double(dotOf(u, v)));
  }
  if (!turned) return true;
  return std::fabs(std::fabs(total) - 2.0 * M_PI) < 0.5;
}

}  // namespace

bool c2dPointInPolygon(F32 x, F32 y, const Vector<Point2F>& polygon) {
  const U32 n = polygon.size();
  bool inside = false;
  for (U32 i = 0, j = n - 1; i < n; j = i++) {
    const Point2F& pi = polygon[i];
    const Point2F& pj = polygon[j];
    if ((y >= pi.y && y < pj.y) || (y >= pj.y && y < pi.y)) {
      const F32 xc = (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y) + pi.x;
      if (x <= xc) inside = !inside;
    }
  }
  return inside;
}

S32 c2dSegmentPolygonIntersect(const Point2F& a, const Point2F& b, const Vector<Point2F>& polygon,
                               Vector<Point2F>& out) {
  const U32 n = polygon.size();
  S32 result = 0;
  const Point2F d = b - a;
  for (U32 i = 0; i < n; ++i) {
    const Point2F& pi = polygon[i];
    const Point2F& pj = polygon[(i + 1) % n];
    const Point2F e = pj - pi;
    const F32 q = d.x * e.y - d.y * e.x;
    const F32 r = e.x * (a.y - pi.y) - e.y * (a.x - pi.x);
    const F32 s = d.x * (a.y - pi.y) - d.y * (a.x - pi.x);
    if (std::fabs(q) < 0.0001f) {
      if (r == 0.0f || s == 0.0f) --result;
      continue;
    }
    const F32 ra = r / q, sa = s / q;
    if (ra >= 0.0f && ra <= 1.0f && sa >= 0.0f && sa <= 1.0f) {
      out.push_back(a + d * ra);
      ++result;
    }
  }
  return result;
}

U32 c2dClipPolygonToRect(F32 left, F32 top, F32 width, F32 height, const Vector<Point2F>& polygon,
                         Vector<Point2F>& out) {
  out.clear();
  const F32 right = left + width, bottom = top + height;
  const Point2F corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  // Round the rectangle's edges in order, each edge's crossings in order
  // along it, then the corner the edge ends in when the polygon holds it.
  Vector<Point2F> crossings;
  for (U32 edge = 0; edge < 4; ++edge) {
    const Point2F& from = corners[edge];
    const Point2F& to = corners[(edge + 1) % 4];
    crossings.clear();
    c2dSegmentPolygonIntersect(from, to, polygon, crossings);
    std::sort(crossings.begin(), crossings.end(), [&from](const Point2F& p, const Point2F& q) {
      return (p - from).lenSquared() < (q - from).lenSquared();
    });
    for (const Point2F& p : crossings) appendNew(out, p);
    if (c2dPointInPolygon(to.x, to.y, polygon)) appendNew(out, to);
  }
  // The polygon's own vertices inside, each where the list stays convex.
  for (const Point2F& v : polygon) {
    if (!(v.x >= left && v.x <= right && v.y >= top && v.y <= bottom) || listed(out, v)) continue;
    if (out.empty()) {
      out.push_back(v);
      continue;
    }
    for (U32 at = 0; at < out.size(); ++at) {
      out.insert(at, v);
      if (convexList(out)) break;
      out.erase(at);
    }
  }
  // Points on a straight line between their neighbours add nothing.
  for (U32 i = 0; out.size() >= 3 && i < out.size();) {
    const U32 n = out.size();
    if (straightAt(out[(i + n - 1) % n], out[i], out[(i + 1) % n])) {
      out.erase(i);
      i = 0;
    } else {
      ++i;
    }
  }
  if (out.size() < 3) out.clear();
  return out.size();
}
