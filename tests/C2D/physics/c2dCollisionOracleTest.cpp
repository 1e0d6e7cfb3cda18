// The swept tests against a brute-force oracle: random circles and convex
// polygons (turned, flipped, moving) are stepped finely through the tick with
// exact overlap measures, under each test's own motion model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/simTestUtil.h"

namespace c2dCollisionOracleTest {

using corvex::test::SimTest;

// Clear overlap and clear separation: the oracle judges nothing in between.
constexpr F32 kMargin = 0.01f;
constexpr int kSteps = 400;

enum Family { CircleCircle, CirclePolygon, PolygonCircle, PolygonPolygon, FullStaticDestination };
const char* const kFamilyNames[] = {"circle-circle", "circle-polygon", "polygon-circle", "polygon-polygon",
                                    "full-full"};

F32 dot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }

// The world outline of a body moved by `offset`.
std::vector<Point2F> outline(const c2dPhysics& b, const Point2F& offset) {
  std::vector<Point2F> out;
  for (const Point2F& p : b.getWorldCollisionPolygon()) out.push_back(b.getRotationMatrix() * p + b.getPosition() + offset);
  return out;
}

F32 segmentDistance(const Point2F& c, const Point2F& a, const Point2F& b) {
  const Point2F ab = b - a;
  const F32 lenSq = ab.lenSquared();
  F32 u = lenSq > 0 ? dot(c - a, ab) / lenSq : 0;
  u = std::clamp(u, 0.0f, 1.0f);
  return (a + ab * u - c).len();
}

// Distance from the circle's rim to the polygon outline: negative when the
// rim crosses it (a circle wholly inside counts as apart, as the tests see it).
F32 circlePolygonSeparation(const Point2F& c, F32 r, const std::vector<Point2F>& poly,
                            const Point2F& offset = Point2F(0, 0)) {
  F32 best = 1e30f;
  for (size_t i = 0; i < poly.size(); ++i)
    best = std::min(best, segmentDistance(c - offset, poly[i], poly[(i + 1) % poly.size()]));
  return best - r;
}

// Largest gap over both polygons' edge normals: positive when apart,
// minus the smallest penetration when overlapping.
// B is taken as moved by `shift` relative to A.
F32 polygonSeparation(const std::vector<Point2F>& a, const std::vector<Point2F>& b, const Point2F& shift) {
  F32 best = -1e30f;
  for (const std::vector<Point2F>* edges : {&a, &b}) {
    const std::vector<Point2F>& p = *edges;
    for (size_t i = 0; i < p.size(); ++i) {
      Point2F e = p[(i + 1) % p.size()] - p[i];
      Point2F n(-e.y, e.x);
      if (n.len() <= 0) continue;
      n /= n.len();
      F32 minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
      for (const Point2F& q : a) minA = std::min(minA, dot(q, n)), maxA = std::max(maxA, dot(q, n));
      for (const Point2F& q : b) minB = std::min(minB, dot(q, n)), maxB = std::max(maxB, dot(q, n));
      minB += dot(shift, n);
      maxB += dot(shift, n);
      best = std::max(best, std::max(minA - maxB, minB - maxA));
    }
  }
  return best;
}

class C2DCollisionOracle : public SimTest {
 protected:
  std::mt19937 rng;
  std::vector<Point2F> mOutlineA, mOutlineB;
  F32 uniform(F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // Both coordinates drawn in a fixed order.
  Point2F point(F32 lo, F32 hi) {
    const F32 x = uniform(lo, hi);
    return Point2F(x, uniform(lo, hi));
  }

  void shape(c2dSceneObject* o, bool polygon, bool full) {
    c2dPhysics& b = o->getPhysics();
    const bool flipX = pick(0, 1), flipY = pick(0, 1);
    o->setFlip(flipX, flipY);
    o->setSize(point(0.5f, 6));
    o->setRotation(uniform(0, 360));
    b.setCollisionDetection(full ? c2dPhysics::FULL_DETECTION
                                 : polygon ? c2dPhysics::POLYGON_DETECTION : c2dPhysics::CIRCLE_DETECTION);
    if (full) {
      b.setCollisionCircleSuperscribed(true);
      b.setCollisionCircleScale(1);
    } else {
      b.setCollisionCircleSuperscribed(pick(0, 1));
      b.setCollisionCircleScale(uniform(0.3f, 1));
    }
    b.setCollisionPolyScale(point(0.3f, 1));
    if (pick(0, 1)) {
      b.setCollisionPolyPrimitive(U32(pick(3, 12)));
    } else {
      // Points on the unit circle at sorted angles are convex; a random turn
      // direction exercises the reversal of clockwise lists.
      const int n = pick(3, 8);
      std::vector<F32> angles;
      while (int(angles.size()) < n) {
        const F32 a = uniform(0, 2 * F32(M_PI));
        bool spaced = true;
        for (F32 other : angles) spaced = spaced && std::fabs(std::remainder(a - other, 2 * F32(M_PI))) > 0.3f;
        if (spaced) angles.push_back(a);
      }
      std::sort(angles.begin(), angles.end());
      if (pick(0, 1)) std::reverse(angles.begin(), angles.end());
      std::vector<Point2F> pts;
      for (F32 a : angles) pts.emplace_back(std::cos(a), std::sin(a));
      b.setCollisionPolyCustom(U32(pts.size()), pts.data());
    }
  }

  // The overlap measure at time t, each body moved under the family's model.
  F32 separation(Family family, const c2dPhysics& a, const c2dPhysics& b, F32 t) {
    const Point2F moveA = a.getLinearVelocity() * t;
    // Circle against polygon sweeps the circle alone.
    const Point2F moveB = family == CirclePolygon ? Point2F(0, 0) : b.getLinearVelocity() * t;
    // The outlines at the start (mOutlineA, mOutlineB) are moved, not rebuilt.
    switch (family) {
      case CircleCircle:
        return (a.getPosition() + moveA - b.getPosition() - moveB).len() - a.getCollisionCircleRadius() -
               b.getCollisionCircleRadius();
      case CirclePolygon:
        return circlePolygonSeparation(a.getPosition() + moveA, a.getCollisionCircleRadius(), mOutlineB, moveB);
      case PolygonCircle:
        return circlePolygonSeparation(b.getPosition() + moveB, b.getCollisionCircleRadius(), mOutlineA, moveA);
      default:
        return polygonSeparation(mOutlineA, mOutlineB, moveB - moveA);
    }
  }

  // Along `n`, how far A's shape lies beyond B's at time t (negative when
  // A is behind B): a normal from B to A at the impact leaves A in front.
  F32 frontGap(Family family, const c2dPhysics& a, const c2dPhysics& b, F32 t, const Point2F& n) {
    const bool circleA = family == CircleCircle || family == CirclePolygon;
    const bool circleB = family == CircleCircle || family == PolygonCircle;
    const Point2F moveA = a.getLinearVelocity() * t;
    const Point2F moveB = family == CirclePolygon ? Point2F(0, 0) : b.getLinearVelocity() * t;
    F32 minA = 1e30f, maxB = -1e30f;
    if (circleA)
      minA = dot(a.getPosition() + moveA, n) - a.getCollisionCircleRadius();
    else
      for (const Point2F& p : outline(a, moveA)) minA = std::min(minA, dot(p, n));
    if (circleB)
      maxB = dot(b.getPosition() + moveB, n) + b.getCollisionCircleRadius();
    else
      for (const Point2F& p : outline(b, moveB)) maxB = std::max(maxB, dot(p, n));
    return minA - maxB;
  }

  // From B's middle to A's middle at time t.
  Point2F middle(Family family, const c2dPhysics& a, const c2dPhysics& b, F32 t) {
    auto mean = [](const std::vector<Point2F>& pts) {
      Point2F sum(0, 0);
      for (const Point2F& p : pts) sum += p;
      return sum / F32(pts.size());
    };
    const Point2F moveA = a.getLinearVelocity() * t;
    const Point2F moveB = family == CirclePolygon ? Point2F(0, 0) : b.getLinearVelocity() * t;
    const Point2F ma = family == CirclePolygon ? a.getPosition() + moveA : mean(outline(a, moveA));
    const Point2F mb = family == PolygonCircle ? b.getPosition() + moveB : mean(outline(b, moveB));
    return ma - mb;
  }

  void runFamily(Family family, unsigned seed, int cases) {
    rng.seed(seed);
    c2dSceneObject* objA = make<c2dSceneObject>();
    c2dSceneObject* objB = make<c2dSceneObject>();
    c2dPhysics& a = objA->getPhysics();
    c2dPhysics& b = objB->getPhysics();
    const bool full = family == FullStaticDestination;
    int failures = 0, hits = 0, overlaps = 0;
    std::string report;
    auto fail = [&](int index, const std::string& what) {
      if (++failures <= 5) report += "case " + std::to_string(index) + ": " + what + "\n";
    };
    for (int index = 0; index < cases; ++index) {
      shape(objA, family == PolygonCircle || family == PolygonPolygon, full);
      shape(objB, family == CirclePolygon || family == PolygonPolygon, full);
      const F32 dt = std::array<F32, 3>{0.016f, 0.1f, 0.5f}[pick(0, 2)];
      F32 sep0;
      do {
        objA->setPosition(point(-2, 2));
        objB->setPosition(point(-12, 12));
        // Aim roughly at the other body so that many cases meet.
        const Point2F toB = b.getPosition() - a.getPosition();
        const F32 reach = uniform(0, 2.5f) * toB.len() / dt;
        Point2F va = toB * (reach / std::max(toB.len(), 0.001f)) + point(-5, 5);
        if (va.len() < 0.5f) va.set(1, 0);
        a.setLinearVelocity(va);
        b.setLinearVelocity(full ? Point2F(0, 0) : point(-20, 20) * (0.1f / dt));
        mOutlineA = outline(a, Point2F(0, 0));
        mOutlineB = outline(b, Point2F(0, 0));
        sep0 = separation(family, a, b, 0);
      } while (std::fabs(sep0) < 2 * kMargin);

      F32 firstOverlap = -1, least = sep0;
      for (int k = 0; k <= kSteps; ++k) {
        const F32 t = dt * F32(k) / kSteps;
        const F32 s = separation(family, a, b, t);
        least = std::min(least, s);
        if (s < -kMargin) {
          firstOverlap = t;
          break;
        }
      }

      c2dCollisionStatus st;
      st.srcPhysics = &a;
      st.dstPhysics = &b;
      st.srcObject = objA;
      st.dstObject = objB;
      const bool hit = c2dPhysics::calculateCollision(dt, st);
      bool finite = std::isfinite(st.collisionTime) && std::isfinite(st.fullTimeStep) &&
                    std::isfinite(st.collisionNormal.x) && std::isfinite(st.collisionNormal.y);
      for (int i = 0; i < 2; ++i)
        finite = finite && std::isfinite(st.srcContacts[i].x) && std::isfinite(st.srcContacts[i].y) &&
                 std::isfinite(st.dstContacts[i].x) && std::isfinite(st.dstContacts[i].y);
      if (!finite) fail(index, "a value that is not finite");
      if (firstOverlap >= 0 && !hit)
        fail(index, "missed an overlap at t=" + std::to_string(firstOverlap) + " (dt " + std::to_string(dt) +
                        ", apart by " + std::to_string(sep0) + " at relative speed " +
                        std::to_string((a.getLinearVelocity() - b.getLinearVelocity()).len()) + ")");
      if (least > kMargin && hit) fail(index, "reported a hit that never comes closer than " + std::to_string(least));
      if (!hit) continue;
      ++hits;
      overlaps += st.overlapped;
      if (std::fabs(st.collisionNormal.len() - 1) > 1e-3f)
        fail(index, "normal of length " + std::to_string(st.collisionNormal.len()));
      if (st.overlapped && sep0 > kMargin) fail(index, "overlap reported for bodies apart at the start");
      if (!st.overlapped && firstOverlap >= 0 && st.collisionTime > firstOverlap + dt / kSteps + 1e-5f)
        fail(index, "impact at " + std::to_string(st.collisionTime) + " after the overlap at " +
                        std::to_string(firstOverlap));
      // Circle against polygon takes a vertex's own normal, which need not be
      // the exact contact direction but still points out of the polygon.
      if (!st.overlapped && (family == CirclePolygon || family == PolygonCircle
                                 ? dot(st.collisionNormal, middle(family, a, b, st.collisionTime)) <= 0
                                 : frontGap(family, a, b, st.collisionTime, st.collisionNormal) < -0.05f))
        fail(index, "the normal does not point from the destination to the source");
      if (!st.overlapped && (st.collisionTime < 0 || st.collisionTime > dt + 1e-5f))
        fail(index, "impact time " + std::to_string(st.collisionTime) + " outside the tick");
    }
    EXPECT_EQ(failures, 0) << kFamilyNames[family] << " seed " << seed << "\n" << report;
    // The generator must give the test something to judge.
    EXPECT_GT(hits, cases / 5) << kFamilyNames[family];
    EXPECT_GT(cases - hits, cases / 10) << kFamilyNames[family];
    (void)overlaps;
    objA->deleteObject();
    objB->deleteObject();
  }
};

TEST_F(C2DCollisionOracle, CircleAgainstCircle) { runFamily(CircleCircle, 11, 600); }
TEST_F(C2DCollisionOracle, CircleAgainstPolygon) { runFamily(CirclePolygon, 12, 600); }
TEST_F(C2DCollisionOracle, PolygonAgainstCircle) { runFamily(PolygonCircle, 13, 600); }
TEST_F(C2DCollisionOracle, PolygonAgainstPolygon) { runFamily(PolygonPolygon, 14, 600); }
TEST_F(C2DCollisionOracle, FullAgainstAStillFullBody) { runFamily(FullStaticDestination, 15, 400); }

}  // namespace c2dCollisionOracleTest
