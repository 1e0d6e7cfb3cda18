// The swept collision tests between two bodies: circle against circle,
// circle against polygon (either way round) and polygon against polygon,
// with the support points and contacts of the polygon test.
#include <cmath>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"

namespace {
constexpr F32 kTol = c2dPhysics::Tolerance;
// Impacts sooner than this count as at the start of the tick.
constexpr F32 kTimeSnap = 0.001f;
// Points this close to the deepest projection are support points.
constexpr F32 kSupportSlack = 0.001f;

bool lessEq(F32 a, F32 b) { return a < b || std::fabs(a - b) < kTol; }
F32 dot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }

Point2F unitOrZero(const Point2F& v) {
  const F32 l = v.len();
  return l > 0.0f ? v / l : Point2F(0.0f, 0.0f);
}
Point2F scaledTo(const Point2F& v, F32 length) {
  const F32 l = v.len();
  return l > 0.0f ? v * (length / l) : Point2F(0.0f, 0.0f);
}
// A time fraction over a span of no length is 0, never a division by zero.
F32 fractionOf(F32 time, F32 span) { return span > 0.0f ? time / span : 0.0f; }

// Scratch lists shared by every test; they only grow.
Vector<Point2F> gPolygonOffsets;
struct Axis {
  Point2F n;
  F32 time;
};
Vector<Axis> gAxes;

// The polygon's points rotated into world orientation, relative to its position.
const Point2F* rotatedPolygon(const c2dPhysics& body, U32& n) {
  const Vector<Point2F>& world = body.getWorldCollisionPolygon();
  n = world.size();
  if (gPolygonOffsets.size() < n) gPolygonOffsets.setSize(n);
  const c2dMatrix& m = body.getRotationMatrix();
  for (U32 i = 0; i < n; ++i) m.mulVector(world[i], gPolygonOffsets[i]);
  return gPolygonOffsets.address();
}

U32 prevIndex(U32 i, U32 n) { return i == 0 ? n - 1 : i - 1; }

// Outward normal at a vertex: the vertex itself for a segment, else the sum of
// the two edges' outward normals.
Point2F vertexNormal(const Point2F* p, U32 n, U32 i) {
  if (n == 2) return p[i];
  const Point2F e1 = p[prevIndex(i, n)] - p[i];
  const Point2F e2 = p[i] - p[(i + 1) % n];
  return unitOrZero(Point2F(-e1.y, e1.x)) + unitOrZero(Point2F(-e2.y, e2.x));
}

// a t^2 + b t + k = 0: the first root in [0, best]. A vanishing `a` means no
// motion across the feature, so no root.
bool solveQuadratic(F32 a, F32 b, F32 k, F32 best, F32& t) {
  if (a == 0.0f) return false;
  const F32 disc = b * b - 4.0f * a * k;
  if (disc < 0.0f) return false;
  const F32 q = -0.5f * (b + (b >= 0.0f ? 1.0f : -1.0f) * std::sqrt(disc));
  F32 r0 = 0.0f, r1 = 0.0f;  // q = 0 only for the double root 0
  if (q != 0.0f) {
    r0 = q / a;
    r1 = k / q;
    if (r0 > r1) std::swap(r0, r1);
  }
  if (r0 >= 0.0f && r0 <= best)
    t = r0;
  else if (r1 >= 0.0f && r1 <= best)
    t = r1;
  else
    return false;
  return std::isfinite(t);
}

void setTimes(c2dCollisionStatus& st, F32 time, F32 fraction) {
  st.collisionTime = time;
  st.fullTimeStep = fraction;
}

// ---- circle against circle -------------------------------------------------------
bool circleCircle(F32 dt, c2dCollisionStatus& st) {
  st.collided = false;
  st.tickTime = dt;
  const c2dPhysics& a = *st.srcPhysics;
  const c2dPhysics& b = *st.dstPhysics;
  const F32 rA = a.getCollisionCircleRadius(), rB = b.getCollisionCircleRadius();
  const F32 r = rA + rB;
  const Point2F d = b.getPosition() - a.getPosition();
  const Point2F s = (a.getLinearVelocity() - b.getLinearVelocity()) * dt;
  const F32 dist = d.len();
  const F32 gap = dist - r;

  if (gap < 0.0f) {
    if (dist < kTol) {
      // Coincident centres: part them against the source's motion, or upwards.
      const F32 h = r * 0.5f;
      const Point2F v = a.getLinearVelocityActive() ? scaledTo(-a.getLinearVelocity(), h) : Point2F(0.0f, -h);
      st.srcContacts[0] = a.getPosition() - v;
      st.dstContacts[0] = b.getPosition() + v;
      st.collisionNormal = unitOrZero(v);
    } else {
      st.srcContacts[0] = a.getPosition() + d * (rA / dist);
      st.dstContacts[0] = b.getPosition() - d * (rB / dist);
      st.collisionNormal = -d / dist;
      setTimes(st, -gap, 0.0f);
    }
    st.contactCount = 1;
    st.collided = st.overlapped = true;
    return true;
  }

  const F32 travel = s.len();
  if (gap > travel || a.getLinearVelocity().len() < kTol) return false;
  // Equal velocities: the gap never closes.
  if (!(travel > 0.0f)) return false;
  const Point2F n = s / travel;
  const F32 along = dot(n, d);
  if (!(along > 0.0f) || std::fabs(along) < kTol) return false;
  const F32 f = d.lenSquared() - along * along;
  if (!(f < r * r) || std::fabs(f - r * r) < kTol) return false;
  const F32 dd = along - std::sqrt(r * r - f);
  if (dd > travel) return false;
  // The distance along the relative path over the relative travel, so that a
  // moving destination cannot put the impact after the tick.
  const F32 tau = dt * dd / travel;

  const Point2F aAt = a.getPosition() + a.getLinearVelocity() * tau;
  const Point2F bAt = b.getPosition() + b.getLinearVelocity() * tau;
  st.srcContacts[0] = aAt + scaledTo(bAt - aAt, rA);
  st.dstContacts[0] = bAt + scaledTo(aAt - bAt, rB);
  st.collisionNormal = unitOrZero(aAt - bAt);
  st.contactCount = 1;
  if (tau < kTimeSnap)
    setTimes(st, 0.0f, 0.0f);
  else
    setTimes(st, tau, tau / dt);
  st.collided = true;
  st.overlapped = false;
  return true;
}

// ---- circle against polygon, in the polygon's frame ---------------------------------
// Centre `c` and the polygon offsets are relative to the polygon's position.
bool circlePolygonStatic(const Point2F* p, U32 n, const Point2F& c, F32 radius, const Point2F& polyPos,
                         c2dCollisionStatus& st) {
  if (n == 0) return false;
  // A point or a segment has no inside to hold the centre.
  bool inside = n >= 3;
  for (U32 i = 0; inside && i < n; ++i) {
    const Point2F& prev = p[prevIndex(i, n)];
    if ((c.y - p[i].y) * (prev.x - p[i].x) - (prev.y - p[i].y) * (c.x - p[i].x) > 0.0f) inside = false;
  }
  F32 best = radius * radius;
  bool found = false;
  Point2F closest, featureNormal;
  for (U32 i = 0; i < n; ++i) {
    const Point2F e = p[prevIndex(i, n)] - p[i];
    const Point2F w = c - p[i];
    const F32 t = dot(w, e);
    const F32 lenSq = e.lenSquared();
    Point2F candidate, normal;
    F32 distSq;
    if (t < 0.0f) {
      candidate = p[i];
      distSq = w.lenSquared();
      normal = vertexNormal(p, n, i);
    } else if (lessEq(t, lenSq)) {
      // A point polygon has edges of no length: its candidate is the point.
      candidate = lenSq > 0.0f ? p[i] + e * (t / lenSq) : p[i];
      distSq = (candidate - c).lenSquared();
      normal.set(-e.y, e.x);
    } else {
      continue;
    }
    if (distSq < best) {
      best = distSq;
      closest = candidate;
      featureNormal = normal;
      found = true;
    }
  }
  if (!found) return false;

  const Point2F toClosest = closest - c;
  Point2F k;
  if (toClosest.len() > 0.0f) {
    k = toClosest * (radius / toClosest.len());
  } else {
    // A centre on the outline: go by the outward normal of the edge or vertex.
    const Point2F out = unitOrZero(featureNormal) * radius;
    k = inside ? out : -out;
  }
  st.srcContacts[0] = polyPos + (inside ? c - k : c + k);
  st.dstContacts[0] = polyPos + closest;
  st.contactCount = 1;
  st.fullTimeStep = 0.0f;
  const Point2F between = st.dstContacts[0] - st.srcContacts[0];
  st.collisionNormal = unitOrZero(between);
  const F32 depth = between.len();
  if (depth < kTimeSnap) {
    st.collisionTime = 0.0f;
    st.overlapped = false;
  } else {
    st.collisionTime = -depth;
    st.overlapped = true;
  }
  st.collided = true;
  return true;
}

// The circle centre moves by `v` over the tick; times are tick fractions.
bool circlePolygonSwept(const Point2F* p, U32 n, const Point2F& c, F32 radius, const Point2F& v,
                        const Point2F& polyPos, c2dCollisionStatus& st) {
  F32 best = 1.0f;
  bool found = false;
  Point2F contact, normal;
  const F32 a = -v.lenSquared();
  const F32 rSq = radius * radius;
  for (U32 i = 0; i < n; ++i) {
    const Point2F e = p[prevIndex(i, n)] - p[i];
    const Point2F w = p[i] - c;
    const F32 b = 2.0f * dot(v, w);
    const F32 k = rSq - w.lenSquared();
    F32 t;
    if (solveQuadratic(a, b, k, best, t)) {
      best = t;
      contact = p[i];
      normal = vertexNormal(p, n, i);
      // A point polygon has no outline to take a normal from: use the centre.
      if (normal.lenSquared() == 0.0f) normal = c + v * t - p[i];
      found = true;
    }
    const F32 lenSq = e.lenSquared();
    if (lenSq <= 0.0f) continue;
    const F32 de = dot(v, e);
    const F32 we = dot(w, e);
    if (solveQuadratic(de * de + lenSq * a, lenSq * b - 2.0f * we * de, we * we + lenSq * k, best, t)) {
      const F32 along = de * t - we;
      if (along >= 0.0f && along <= lenSq) {
        best = t;
        contact = p[i] + e * (along / lenSq);
        normal.set(-e.y, e.x);
        found = true;
      }
    }
  }
  if (!found) return false;
  st.srcContacts[0] = st.dstContacts[0] = polyPos + contact;
  st.contactCount = 1;
  st.collisionNormal = unitOrZero(normal);
  const F32 tau = st.tickTime * best;
  if (tau < kTimeSnap)
    setTimes(st, 0.0f, 0.0f);
  else
    setTimes(st, tau, best);
  st.collided = true;
  st.overlapped = false;
  return true;
}

// circleIsSource: circle-polygon; else polygon-circle.
bool circlePolygon(F32 dt, c2dCollisionStatus& st, bool circleIsSource) {
  st.collided = false;
  st.tickTime = dt;
  const c2dPhysics& circle = circleIsSource ? *st.srcPhysics : *st.dstPhysics;
  const c2dPhysics& polygon = circleIsSource ? *st.dstPhysics : *st.srcPhysics;
  U32 n;
  const Point2F* p = rotatedPolygon(polygon, n);
  const Point2F c = circle.getPosition() - polygon.getPosition();
  const F32 radius = circle.getCollisionCircleRadius();
  bool hit = circlePolygonStatic(p, n, c, radius, polygon.getPosition(), st);
  if (!hit) {
    const Point2F v = circleIsSource
                          ? st.srcPhysics->getLinearVelocity() * dt
                          : (st.dstPhysics->getLinearVelocity() - st.srcPhysics->getLinearVelocity()) * dt;
    hit = circlePolygonSwept(p, n, c, radius, v, polygon.getPosition(), st);
  }
  if (hit && !circleIsSource) {
    st.collisionNormal = -st.collisionNormal;
    std::swap(st.srcContacts[0], st.dstContacts[0]);
  }
  return hit;
}

// ---- polygon against polygon --------------------------------------------------------
struct Support {
  Point2F point[2];
  F32 side[2];
  U32 count = 0;
};

// The body's points deepest along `normal` (world), at time t of the tick.
void supportPoints(const c2dPhysics& body, const Point2F& normal, F32 t, Support& out) {
  out.count = 0;
  const Vector<Point2F>& p = body.getWorldCollisionPolygon();
  const U32 n = p.size();
  if (n == 0) return;
  const c2dMatrix& m = body.getRotationMatrix();
  Point2F local;
  m.mulVectorTranspose(normal, local);
  F32 dmin = dot(p[0], local);
  for (U32 i = 1; i < n; ++i) dmin = std::min(dmin, dot(p[i], local));
  const Point2F sideAxis(-normal.y, normal.x);
  for (U32 i = 0; i < n; ++i) {
    if (!(dot(p[i], local) < dmin + kSupportSlack)) continue;
    Point2F world = m * p[i] + body.getPosition();
    if (t > 0.0f) world += body.getLinearVelocity() * t;
    const F32 side = dot(world, sideAxis);
    if (out.count < 2) {
      out.point[out.count] = world;
      out.side[out.count++] = side;
      continue;
    }
    const U32 lo = out.side[0] <= out.side[1] ? 0 : 1;
    const U32 hi = 1 - lo;
    if (side < out.side[lo]) {
      out.point[lo] = world;
      out.side[lo] = side;
    } else if (side > out.side[hi]) {
      out.point[hi] = world;
      out.side[hi] = side;
    }
  }
}

Point2F projectOnSegment(const Point2F& p, const Point2F& s0, const Point2F& s1) {
  const Point2F seg = s1 - s0;
  const F32 lenSq = seg.lenSquared();
  F32 u = lenSq > 0.0f ? dot(p - s0, seg) / lenSq : 0.0f;
  if (!(u > 0.0f)) u = 0.0f;
  if (u > 1.0f) u = 1.0f;
  return s0 + seg * u;
}

bool polygonContacts(c2dCollisionStatus& st) {
  const F32 t = st.collisionTime;
  const Point2F& normal = st.collisionNormal;
  Support a, b;
  supportPoints(*st.srcPhysics, normal, t, a);
  supportPoints(*st.dstPhysics, -normal, t, b);
  if (a.count == 0 || b.count == 0) return false;
  if (a.count == 1 && b.count == 1) {
    st.srcContacts[0] = a.point[0];
    st.dstContacts[0] = b.point[0];
    st.contactCount = 1;
    return true;
  }
  // Both sides measured across the record's normal (B's points were found
  // along the reversed one). Point 0 gets the smaller side coordinate; a
  // single point is both ends of its segment.
  const Point2F across(-normal.y, normal.x);
  auto order = [&across](Support& s) {
    s.side[0] = dot(s.point[0], across);
    if (s.count == 1) {
      s.point[1] = s.point[0];
      s.side[1] = s.side[0];
    } else {
      s.side[1] = dot(s.point[1], across);
      if (s.side[1] < s.side[0]) {
        std::swap(s.point[0], s.point[1]);
        std::swap(s.side[0], s.side[1]);
      }
    }
  };
  order(a);
  order(b);
  const F32 minA = a.side[0], maxA = a.side[1], minB = b.side[0], maxB = b.side[1];
  if ((minA > maxB || minB > maxA) && t >= 0.0f) return false;
  if (minA > minB) {
    st.srcContacts[0] = a.point[0];
    st.dstContacts[0] = projectOnSegment(a.point[0], b.point[0], b.point[1]);
  } else {
    st.dstContacts[0] = b.point[0];
    st.srcContacts[0] = projectOnSegment(b.point[0], a.point[0], a.point[1]);
  }
  st.contactCount = 1;
  if (minA == maxA || minB == maxB) return true;
  if (maxB > maxA) {
    st.srcContacts[1] = a.point[1];
    st.dstContacts[1] = projectOnSegment(a.point[1], b.point[0], b.point[1]);
  } else {
    st.dstContacts[1] = b.point[1];
    st.srcContacts[1] = projectOnSegment(b.point[1], a.point[0], a.point[1]);
  }
  st.contactCount = 2;
  return true;
}

Point2F centroid(const c2dPhysics& body) {
  const Vector<Point2F>& p = body.getWorldCollisionPolygon();
  Point2F sum(0.0f, 0.0f);
  for (U32 i = 0; i < p.size(); ++i) sum += p[i];
  // The world polygon turns with the body, so its mean does too.
  return body.getRotationMatrix() * (sum / F32(p.size())) + body.getPosition();
}

bool polygonPolygon(F32 dt, c2dCollisionStatus& st) {
  st.collided = false;
  st.tickTime = dt;
  const c2dPhysics& bodyA = *st.srcPhysics;
  const c2dPhysics& bodyB = *st.dstPhysics;
  const Vector<Point2F>& a = bodyA.getWorldCollisionPolygon();
  const Vector<Point2F>& b = bodyB.getWorldCollisionPolygon();
  const U32 na = a.size(), nb = b.size();
  // A body without points has nothing to meet.
  if (na == 0 || nb == 0) return false;

  const c2dMatrix& mA = bodyA.getRotationMatrix();
  const c2dMatrix& mB = bodyB.getRotationMatrix();
  const c2dMatrix q = mA * mB.transpose();
  Point2F o, v;
  mB.mulVectorTranspose(bodyA.getPosition() - bodyB.getPosition(), o);
  mB.mulVectorTranspose(bodyA.getLinearVelocity() - bodyB.getLinearVelocity(), v);

  gAxes.clear();
  auto addAxis = [](const Point2F& n) { gAxes.push_back(Axis{n, 0.0f}); };
  if (v.lenSquared() > kTol) addAxis(Point2F(-v.y, v.x));
  if (na > 1)
    for (U32 j = 0; j < na; ++j) {
      const Point2F e = a[j] - a[prevIndex(j, na)];
      addAxis(q * Point2F(-e.y, e.x));
    }
  if (nb > 1)
    for (U32 j = 0; j < nb; ++j) {
      const Point2F e = b[j] - b[prevIndex(j, nb)];
      addAxis(Point2F(-e.y, e.x));
    }
  if (nb == 2) addAxis(b[1] - b[0]);
  if (na == 2) addAxis(q * (a[1] - a[0]));

  for (U32 i = 0; i < gAxes.size(); ++i) {
    Axis& axis = gAxes[i];
    Point2F nA;
    q.mulVectorTranspose(axis.n, nA);
    F32 minA = dot(a[0], nA), maxA = minA;
    for (U32 j = 1; j < na; ++j) {
      const F32 d = dot(a[j], nA);
      minA = std::min(minA, d);
      maxA = std::max(maxA, d);
    }
    const F32 shift = dot(o, axis.n);
    minA += shift;
    maxA += shift;
    F32 minB = dot(b[0], axis.n), maxB = minB;
    for (U32 j = 1; j < nb; ++j) {
      const F32 d = dot(b[j], axis.n);
      minB = std::min(minB, d);
      maxB = std::max(maxB, d);
    }
    const F32 d0 = minA - maxB, d1 = minB - maxA;
    if (d0 <= -kTol && d1 <= -kTol) {
      axis.time = std::max(d0, d1);
      continue;
    }
    const F32 vn = dot(v, axis.n);
    if (std::fabs(vn) < kTol) return false;
    F32 t0 = -d0 / vn, t1 = d1 / vn;
    if (t0 > t1) std::swap(t0, t1);
    // An entry time ahead, however near, is an approach; only an exit that is
    // (almost) over separates. Rejecting a near entry would let a fast body
    // whose projections merely start close on this axis pass straight through.
    if (t0 > 0.0f) {
      axis.time = t0;
      if (axis.time > dt) return false;
    } else {
      axis.time = t1;
      if (axis.time < kTol || axis.time > dt) return false;
    }
  }
  if (gAxes.empty()) return false;

  S32 chosen = -1;
  F32 time = 0.0f;
  for (U32 i = 0; i < gAxes.size(); ++i)
    if (gAxes[i].time > 0.0f && (chosen < 0 || gAxes[i].time > time)) {
      chosen = S32(i);
      time = gAxes[i].time;
    }
  if (chosen < 0) {
    for (U32 i = 0; i < gAxes.size(); ++i) {
      const F32 len = gAxes[i].n.len();
      if (!(len > 0.0f)) continue;
      const F32 value = gAxes[i].time / len;
      if (chosen < 0 || value > time) {
        chosen = S32(i);
        time = value;
      }
    }
    if (chosen < 0) return false;
  }
  if (time >= 0.0f && time <= kTimeSnap) time = 0.0f;
  st.collisionTime = time;
  st.overlapped = time < 0.0f;
  st.fullTimeStep = fractionOf(time, dt);

  Point2F normal = unitOrZero(mB * gAxes[chosen].n);
  if (dot(normal, centroid(bodyA) - centroid(bodyB)) < 0.0f) normal = -normal;
  st.collisionNormal = normal;
  if (!polygonContacts(st)) return false;
  st.collided = true;
  return true;
}

bool customDetect(F32 dt, c2dCollisionStatus& st) {
  c2dPhysicsOwner* owner = st.srcPhysics->getOwner();
  return owner ? owner->onCustomCollisionDetect(dt, st) : false;
}
}  // namespace

bool c2dPhysics::calculateCollision(F32 dt, c2dCollisionStatus& st) {
  st.handled = false;
  st.collided = false;
  if (dt < 0.0f) {
    Con::warnf("c2dPhysics::calculateCollision() - Cannot process negative elapsed time! (%f)", dt);
    return false;
  }
  if (!st.srcPhysics || !st.dstPhysics || !st.srcPhysics->getInitialised() || !st.dstPhysics->getInitialised()) {
    Con::warnf("c2dPhysics::calculateCollision() - Cannot proceed without initialisation!");
    return false;
  }
  const U32 src = st.srcPhysics->getCollisionDetection();
  const U32 dst = st.dstPhysics->getCollisionDetection();
  if (src == CUSTOM_DETECTION) return customDetect(dt, st);
  if (dst == CUSTOM_DETECTION) return false;

  // Each test of a chain runs only when the one before it found a contact.
  switch (src) {
    case FULL_DETECTION:
      switch (dst) {
        case FULL_DETECTION:
          return circleCircle(dt, st) && circlePolygon(dt, st, true) && circlePolygon(dt, st, false) &&
                 polygonPolygon(dt, st);
        case CIRCLE_DETECTION:
          return circleCircle(dt, st) && circlePolygon(dt, st, false);
        case POLYGON_DETECTION:
          return circlePolygon(dt, st, true) && polygonPolygon(dt, st);
      }
      break;
    case CIRCLE_DETECTION:
      switch (dst) {
        case FULL_DETECTION:
          return circleCircle(dt, st) && circlePolygon(dt, st, true);
        case CIRCLE_DETECTION:
          return circleCircle(dt, st);
        case POLYGON_DETECTION:
          return circlePolygon(dt, st, true);
      }
      break;
    case POLYGON_DETECTION:
      switch (dst) {
        case FULL_DETECTION:
          return circlePolygon(dt, st, false) && polygonPolygon(dt, st);
        case CIRCLE_DETECTION:
          return circlePolygon(dt, st, false);
        case POLYGON_DETECTION:
          return polygonPolygon(dt, st);
      }
      break;
  }
  return false;
}

bool c2dPhysics::sweepBetween(const Point2F& from, const Point2F& to, F32 dt, c2dCollisionStatus& status) {
  const Point2F position = mPosition, velocity = mLinearVelocity;
  const bool active = mLinearVelocityActive;
  mPosition = from;
  mLinearVelocity = (to - from) / dt;
  mLinearVelocityActive = mLinearVelocity.len() > kTol;
  status.srcPhysics = this;
  const bool hit = calculateCollision(dt, status);
  mPosition = position;
  mLinearVelocity = velocity;
  mLinearVelocityActive = active;
  return hit;
}
