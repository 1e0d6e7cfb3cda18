// The body's collision polygon (local and world forms), its line cast and
// point test.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"
#include "platform/platformString.h"

namespace {
constexpr F32 kShapeTol = c2dPhysics::Tolerance;
// Both comparisons treat values closer than the tolerance as equal, so a point a hair outside the
// circle's radius still counts as on it.
bool shapeLessEq(F32 a, F32 b) { return a < b || std::fabs(a - b) < kShapeTol; }
bool shapeGreaterEq(F32 a, F32 b) { return a > b || std::fabs(a - b) < kShapeTol; }
F32 shapeDot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }

// A zero vector comes back unchanged. A cast whose start and end are the same point has no
// direction, and this gives it a zero normal.
Point2F unit(Point2F v) {
  if (v.len() > 0.0f) v.normalize();
  return v;
}

// A readable form of a rejected point list for the console.
std::string describePoints(U32 count, const Point2F* points) {
  std::string text;
  char pair[128];
  for (U32 i = 0; i < count; ++i) {
    // %g prints six significant digits at most, so two numbers and the separator fit the buffer
    // easily whatever their size.
    Platform::sprintf(pair, sizeof pair, "%s%g %g", i ? ", " : "", points[i].x, points[i].y);
    text += pair;
  }
  return text;
}
}  // namespace

// Compares the sign of the cross product at each corner with the sign at the first, with indices
// wrapping round the end of the list. A product of 0 counts as negative, so lists of 0, 1 or 2
// points pass as convex with positive set to false. For (-1,-1), (1,-1), (1,1) the edges are (2,0)
// and (0,2), the product is 4 and the turn is positive.
bool c2dPhysics::isPolygonConvex(U32 count, const Point2F* points, bool* positive) {
  bool firstPositive = false;
  for (U32 i = 0; i < count; ++i) {
    const Point2F& a = points[i];
    const Point2F& b = points[(i + 1) % count];
    const Point2F& c = points[(i + 2) % count];
    const Point2F ab = b - a, bc = c - b;
    const bool turnPositive = ab.x * bc.y - ab.y * bc.x > 0.0f;
    if (i == 0)
      firstPositive = turnPositive;
    else if (turnPositive != firstPositive) {
      if (positive) *positive = firstPositive;
      return false;
    }
  }
  if (positive) *positive = firstPositive;
  return true;
}

// A count over the maximum leaves the present polygon in place. The points lie within -1 to 1 on
// both axes, and updateCollisionPolygon scales them to the body.
void c2dPhysics::setCollisionPolyPrimitive(U32 n) {
  touch();
  if (n > MaxPolygonPoints) {
    Con::warnf("c2dPhysics::setCollisionPolyPrimitive() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
               S32(n), S32(MaxPolygonPoints));
    return;
  }
  mLocalCollisionPolygon.setSize(n);
  if (n == 1) {
    mLocalCollisionPolygon[0].set(0.0f, 0.0f);
  } else if (n == 4) {
    // The general formula below would put a quad's corners at about 0.707 on each axis. Corners at
    // 1 let it fill the whole half size.
    mLocalCollisionPolygon[0].set(-1.0f, -1.0f);
    mLocalCollisionPolygon[1].set(1.0f, -1.0f);
    mLocalCollisionPolygon[2].set(1.0f, 1.0f);
    mLocalCollisionPolygon[3].set(-1.0f, 1.0f);
  } else if (n > 0) {
    const F32 step = 2.0f * F32(M_PI) / F32(n);
    // The loop adds a step before it uses the angle, so the first point lies one and a half steps
    // round. For n = 3 the points fall at 180, 300 and 420 degrees. Rising angles give the
    // positive turns castPolygon relies on.
    F32 angle = F32(M_PI) / F32(n);
    for (U32 i = 0; i < n; ++i) {
      angle += step;
      mLocalCollisionPolygon[i].set(std::cos(angle), std::sin(angle));
    }
  }
  updateCollisionPolygon();
}

void c2dPhysics::setCollisionPolyCustom(U32 count, const Point2F* points) {
  touch();
  if (count > MaxPolygonPoints) {
    Con::warnf("c2dPhysics::setCollisionPolyCustom() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
               S32(count), S32(MaxPolygonPoints));
    return;
  }
  bool positive = false;
  if (!isPolygonConvex(count, points, &positive)) {
    Con::warnf("c2dPhysics::setCollisionPolyCustom() - Polygon is not convex!  Defaulting to Quad! (%s)",
               describePoints(count, points).c_str());
    // Unlike too long a list, which keeps the old polygon, a list that is not convex replaces it
    // with the quad.
    setCollisionPolyPrimitive(4);
    return;
  }
  // Points in a line among the corners leave turns of 0, which read as
  // negative: turned round, such a polygon no longer passes its own test.
  std::vector<Point2F> oriented(count);
  // A list with negative turns is copied backwards, which turns its winding positive. castPolygon
  // takes its outward normals from that winding.
  for (U32 i = 0; i < count; ++i) oriented[i] = positive ? points[i] : points[count - 1 - i];
  if (count >= 3 && !isPolygonConvex(count, oriented.data(), nullptr)) {
    Con::warnf("c2dPhysics::setCollisionPolyCustom() - Polygon is not convex!  Defaulting to Quad! (%s)",
               describePoints(count, points).c_str());
    setCollisionPolyPrimitive(4);
    return;
  }
  mLocalCollisionPolygon.setSize(count);
  for (U32 i = 0; i < count; ++i) mLocalCollisionPolygon[i] = oriented[i];
  updateCollisionPolygon();
}

void c2dPhysics::getOwnerFlips(F32& fx, F32& fy) const {
  // A body with no owner (a probe, a test body) is never flipped.
  fx = mOwner && mOwner->getPhysicsFlipX() ? -1.0f : 1.0f;
  fy = mOwner && mOwner->getPhysicsFlipY() ? -1.0f : 1.0f;
}

// Builds the world form by scaling and mirroring the local points. It is neither rotated nor
// moved: castPolygon brings the line into this frame instead. Run it again after a change to the
// local points, half size, polygon scale or the owner's flips, or casts will meet the old shape.
void c2dPhysics::updateCollisionPolygon() {
  touch();
  const U32 n = mLocalCollisionPolygon.size();
  if (n == 0) return;
  F32 fx, fy;
  getOwnerFlips(fx, fy);
  // With a half size of 4 by 2, a polygon scale of 1 by 0.5 and a flip on x, sx is -4 and sy is 1,
  // so the local point (1,-1) becomes (-4,-1).
  const F32 sx = mHalfSize.x * mCollisionPolyScale.x * fx;
  const F32 sy = mHalfSize.y * mCollisionPolyScale.y * fy;
  // Mirroring on one axis turns the winding round: reverse to keep it positive.
  const bool reverse = (fx < 0.0f) != (fy < 0.0f);
  mWorldCollisionPolygon.setSize(n);
  for (U32 i = 0; i < n; ++i) {
    const Point2F& p = mLocalCollisionPolygon[reverse ? n - 1 - i : i];
    mWorldCollisionPolygon[i].set(p.x * sx, p.y * sy);
  }
  computeMassInertia();
}

// A start inside the circle hits at once with fraction 0. Otherwise the point of the line closest
// to the centre decides. The normal is the line's direction turned by a quarter, not a direction
// from the centre.
bool c2dPhysics::castCircle(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const {
  const Point2F d = end - start;
  const Point2F w = mPosition - start;
  if (shapeLessEq(w.len(), mCollisionCircleRadius)) {
    normal = unit(Point2F(-d.y, d.x));
    fraction = 0.0f;
    return true;
  }
  const F32 lenSq = d.lenSquared();
  // A start outside the circle that does not move meets nothing.
  if (lenSq <= 0.0f) return false;
  // The fraction at which the line passes closest to the centre. From (0,0) to (10,0) with the
  // centre at (4,1), it is 40 / 100 = 0.4, and the distance left to compare with the radius is 1.
  const F32 u = shapeDot(w, d) / lenSq;
  if (!shapeGreaterEq(u, 0.0f) || !shapeLessEq(u, 1.0f)) return false;
  if (!shapeLessEq((start + d * u - mPosition).len(), mCollisionCircleRadius)) return false;
  normal = unit(Point2F(-d.y, d.x));
  fraction = u;
  return true;
}

// Clips the line against the polygon's edges one by one. entry is the latest crossing inwards and
// exit the earliest crossing outwards; the line meets the polygon while entry does not pass exit.
// For a quad from -1 to 1 and a line from (-3,0) to (1,0), the left edge gives t = -4 / -8 = 0.5.
bool c2dPhysics::castPolygon(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const {
  const U32 n = mWorldCollisionPolygon.size();
  // A body without points has no area to meet.
  if (n == 0) return false;
  Point2F s, d;
  // Moving the line into the body's frame saves rotating the points. The direction d is only
  // rotated, since a shift of position does not change it.
  mRotationMatrix.mulVectorTranspose(start - mPosition, s);
  mRotationMatrix.mulVectorTranspose(end - start, d);
  const Point2F* p = mWorldCollisionPolygon.address();
  F32 entry = 0.0f, exit = 1.0f;
  Point2F entryNormal(0.0f, 0.0f);
  for (U32 i = 0; i < n; ++i) {
    const Point2F& prev = p[i == 0 ? n - 1 : i - 1];
    const Point2F e = p[i] - prev;
    // Points outwards as long as the polygon's turns are positive. It is not of unit length, but
    // that length cancels out in m / l.
    const Point2F edgeNormal(e.y, -e.x);
    const F32 l = shapeDot(d, edgeNormal);
    const F32 m = shapeDot(prev - s, edgeNormal);
    // A line parallel to the edge never crosses it, so the side its start lies on decides. A line
    // of no length lands here for all edges, which turns the cast into a point test that counts
    // the border as inside.
    if (std::fabs(l) < kShapeTol) {
      if (m < 0.0f) return false;
      continue;
    }
    const F32 t = m / l;
    if (l < 0.0f) {
      if (t > exit) return false;
      if (t > entry) {
        entry = t;
        // The normal goes back to world space. A start inside the polygon raises entry at no edge,
        // and so reports fraction 0 with a zero normal.
        entryNormal = unit(mRotationMatrix * edgeNormal);
      }
    } else {
      if (t < entry) return false;
      if (t < exit) exit = t;
    }
  }
  // Touching the polygon just at the line's far end is no hit.
  if (entry >= 1.0f) return false;
  fraction = entry;
  normal = entryNormal;
  return true;
}

bool c2dPhysics::castLine(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) {
  switch (mCollisionDetection) {
    case FULL_DETECTION:
      // The circle goes first as a quick rejection. The polygon then overwrites normal and
      // fraction, so the caller gets the polygon's values.
      return castCircle(start, end, normal, fraction) && castPolygon(start, end, normal, fraction);
    case CIRCLE_DETECTION:
      return castCircle(start, end, normal, fraction);
    case POLYGON_DETECTION:
      return castPolygon(start, end, normal, fraction);
    default:
      return false;
  }
}

// Casts a line of no length: castCircle then compares the distance with the radius, and
// castPolygon checks the side of each edge.
bool c2dPhysics::isPointInside(const Point2F& worldPoint) {
  Point2F normal;
  F32 fraction = 0.0f;
  return castLine(worldPoint, worldPoint, normal, fraction);
}
