#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simTestUtil.h"

namespace c2dCollisionTest {

using corvex::test::SimTest;

// A body bound as a scene binds it, placed and moving.
struct Body : c2dPhysics {
  Body(U32 mode, Point2F position, Point2F size, Point2F velocity = {0, 0}) {
    initialise(nullptr);
    setSize(size);
    setCollisionDetection(mode);
    setPosition(position);
    setLinearVelocity(velocity);
  }
};
// A circle of exactly this radius.
struct Circle : Body {
  Circle(F32 radius, Point2F position, Point2F velocity = {0, 0})
      : Body(CIRCLE_DETECTION, position, {2 * radius, 2 * radius}, velocity) {
    setCollisionCircleSuperscribed(false);
  }
};
struct Box : Body {
  Box(F32 half, Point2F position, Point2F velocity = {0, 0})
      : Body(POLYGON_DETECTION, position, {2 * half, 2 * half}, velocity) {}
};

c2dCollisionStatus between(c2dPhysics& src, c2dPhysics& dst) {
  c2dCollisionStatus st;
  st.srcPhysics = &src;
  st.dstPhysics = &dst;
  return st;
}

bool finite(const c2dCollisionStatus& st) {
  bool ok = std::isfinite(st.collisionTime) && std::isfinite(st.fullTimeStep) && std::isfinite(st.collisionNormal.x) &&
            std::isfinite(st.collisionNormal.y);
  for (int i = 0; i < 2; ++i)
    ok = ok && std::isfinite(st.srcContacts[i].x) && std::isfinite(st.srcContacts[i].y) &&
         std::isfinite(st.dstContacts[i].x) && std::isfinite(st.dstContacts[i].y);
  return ok;
}

#define EXPECT_POINT(p, X, Y)         \
  do {                                \
    EXPECT_NEAR((p).x, (X), 1e-4f);   \
    EXPECT_NEAR((p).y, (Y), 1e-4f);   \
  } while (0)

class C2DCollision : public SimTest {};

TEST_F(C2DCollision, CircleAgainstCircle) {
  // Radii 1 at distance 5, the source at 10 per second, dt 0.5.
  Circle a(1, {0, 0}, {10, 0}), b(1, {5, 0});
  c2dCollisionStatus st = between(a, b);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_TRUE(st.collided);
  EXPECT_FALSE(st.overlapped);
  EXPECT_FLOAT_EQ(st.collisionTime, 0.3f);
  EXPECT_FLOAT_EQ(st.fullTimeStep, 0.6f);
  EXPECT_FLOAT_EQ(st.tickTime, 0.5f);
  EXPECT_EQ(st.contactCount, 1);
  EXPECT_POINT(st.srcContacts[0], 4, 0);
  EXPECT_POINT(st.dstContacts[0], 4, 0);
  EXPECT_POINT(st.collisionNormal, -1, 0);

  // Reaching the other circle within 0.001 s: both time fields 0.
  Circle near(1, {0, 0}, {10, 0}), far(1, {2.005f, 0});
  st = between(near, far);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_EQ(st.collisionTime, 0.0f);
  EXPECT_EQ(st.fullTimeStep, 0.0f);

  // Overlapping at distance 1.5: the penetration, positive, from B to A.
  Circle o1(1, {0, 0}), o2(1, {1.5f, 0});
  st = between(o1, o2);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_TRUE(st.overlapped);
  EXPECT_FLOAT_EQ(st.collisionTime, 0.5f);
  EXPECT_EQ(st.fullTimeStep, 0.0f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
  EXPECT_POINT(st.srcContacts[0], 1, 0);
  EXPECT_POINT(st.dstContacts[0], 0.5f, 0);
}

// The impact time along the relative path: a moving destination is met
// inside the tick, touching, never after it.
TEST_F(C2DCollision, CircleImpactTimeWithAMovingDestination) {
  struct Case {
    F32 destinationSpeed;
    bool hit;
    F32 time;
    F32 touchX;  // where the two circles touch
  } cases[] = {
      {0, true, 0.3f, 4.0f},       // at rest: the value of A's own speed
      {-10, true, 0.15f, 2.5f},    // head-on
      {4, true, 0.5f, 6.0f},       // running away, caught at the end of the tick
      {5, false, 0, 0},            // running away too fast
  };
  for (const Case& c : cases) {
    Circle a(1, {0, 0}, {10, 0}), b(1, {5, 0}, {c.destinationSpeed, 0});
    c2dCollisionStatus st = between(a, b);
    EXPECT_EQ(c2dPhysics::calculateCollision(0.5f, st), c.hit) << c.destinationSpeed;
    if (!c.hit) continue;
    EXPECT_NEAR(st.collisionTime, c.time, 1e-5f) << c.destinationSpeed;
    EXPECT_LE(st.collisionTime, st.tickTime);
    EXPECT_POINT(st.srcContacts[0], c.touchX, 0);
    EXPECT_POINT(st.dstContacts[0], c.touchX, 0);
  }
}

TEST_F(C2DCollision, CircleDegenerateCasesStayFinite) {
  // Coincident centres: parted against the source's motion; times untouched.
  Circle a(1, {2, 2}, {3, 4}), b(1, {2, 2});
  c2dCollisionStatus st = between(a, b);
  st.collisionTime = 7;
  st.fullTimeStep = 0.7f;
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_TRUE(st.overlapped);
  EXPECT_POINT(st.collisionNormal, -0.6f, -0.8f);
  EXPECT_POINT(st.srcContacts[0], 2.6f, 2.8f);
  EXPECT_POINT(st.dstContacts[0], 1.4f, 1.2f);
  EXPECT_EQ(st.collisionTime, 7.0f);
  EXPECT_EQ(st.fullTimeStep, 0.7f);
  Circle still(1, {2, 2});
  st = between(still, b);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_POINT(st.collisionNormal, 0, -1);

  // Equal velocities never close the gap; a source at rest never sweeps.
  Circle p(1, {0, 0}, {5, 0}), q(1, {3, 0}, {5, 0});
  st = between(p, q);
  EXPECT_FALSE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_TRUE(finite(st));
  Circle rest(1, {0, 0}), runner(1, {3, 0}, {-50, 0});
  st = between(rest, runner);
  EXPECT_FALSE(c2dPhysics::calculateCollision(0.5f, st));

  // Nothing at all happens in no time.
  Circle m(1, {0, 0}, {10, 0}), n(1, {3, 0});
  st = between(m, n);
  EXPECT_FALSE(c2dPhysics::calculateCollision(0, st));
  EXPECT_TRUE(finite(st));
}

TEST_F(C2DCollision, CircleAgainstPolygon) {
  // Sweeping into the left face of a box of half size 5.
  Circle c(1, {-10, 0}, {20, 0});
  Box box(5, {0, 0});
  c2dCollisionStatus st = between(c, box);
  ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
  EXPECT_FALSE(st.overlapped);
  EXPECT_NEAR(st.collisionTime, 0.2f, 1e-5f);
  EXPECT_NEAR(st.fullTimeStep, 0.2f, 1e-5f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
  EXPECT_POINT(st.srcContacts[0], -5, 0);
  EXPECT_POINT(st.dstContacts[0], -5, 0);

  // The same pair the other way round: the normal still points at the source.
  Box mover(5, {-10, 0}, {20, 0});
  Circle target(1, {0, 0});
  st = between(mover, target);
  ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
  EXPECT_NEAR(st.collisionTime, 0.2f, 1e-5f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
  EXPECT_POINT(st.srcContacts[0], -5, 0);

  // Overlapping a face by 0.5: overlapped, collision time minus the depth.
  Circle dip(1, {-5.5f, 0});
  st = between(dip, box);
  ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
  EXPECT_TRUE(st.overlapped);
  EXPECT_NEAR(st.collisionTime, -0.5f, 1e-5f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
  EXPECT_POINT(st.srcContacts[0], -4.5f, 0);
  EXPECT_POINT(st.dstContacts[0], -5, 0);

  // Wholly inside a much larger polygon, touching no edge: nothing.
  Circle inner(1, {0, 0});
  Box huge(100, {0, 0});
  st = between(inner, huge);
  EXPECT_FALSE(c2dPhysics::calculateCollision(1, st));

  // No displacement and no contact: no hit and nothing divided by zero.
  Circle away(1, {-20, 0});
  st = between(away, box);
  EXPECT_FALSE(c2dPhysics::calculateCollision(1, st));
  EXPECT_TRUE(finite(st));
}

// A centre exactly on the outline or on a point polygon used to give a
// normal of 0/0.
TEST_F(C2DCollision, CircleCentreOnTheOutline) {
  Box box(5, {0, 0});
  struct Case {
    Point2F centre;
    Point2F normal;
  } cases[] = {{{5, 0}, {1, 0}}, {{0, -5}, {0, -1}}, {{-5, 2}, {-1, 0}}};
  for (const Case& k : cases) {
    Circle c(1, k.centre);
    c2dCollisionStatus st = between(c, box);
    ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
    EXPECT_TRUE(finite(st));
    EXPECT_TRUE(st.overlapped);
    EXPECT_NEAR(st.collisionTime, -1, 1e-5f);
    EXPECT_POINT(st.collisionNormal, k.normal.x, k.normal.y);
    EXPECT_POINT(st.dstContacts[0], k.centre.x, k.centre.y);
  }
  // On a corner: a unit normal out of that corner.
  Circle corner(1, {5, 5});
  c2dCollisionStatus st = between(corner, box);
  ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
  EXPECT_NEAR(st.collisionNormal.len(), 1, 1e-5f);
  EXPECT_GE(st.collisionNormal.x, 0);
  EXPECT_GE(st.collisionNormal.y, 0);

  // A one-point polygon: the normal points from it to the circle.
  Box dot(5, {0, 0});
  dot.setCollisionPolyPrimitive(1);
  Circle c(1, {0.5f, 0});
  st = between(c, dot);
  ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
  EXPECT_POINT(st.collisionNormal, 1, 0);
  EXPECT_NEAR(st.collisionTime, -0.5f, 1e-5f);
  Circle onIt(1, {0, 0}, {0, 5});
  st = between(onIt, dot);
  c2dPhysics::calculateCollision(1, st);
  EXPECT_TRUE(finite(st));
  // Swept onto the point: the normal faces the incoming circle.
  Circle in(1, {-5, 0}, {10, 0});
  st = between(in, dot);
  ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
  EXPECT_NEAR(st.collisionTime, 0.4f, 1e-5f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
}

TEST_F(C2DCollision, PolygonAgainstPolygon) {
  // Overlapping by 0.2 along x and by far more along y.
  Box a(5, {0, 0}), b(5, {9.8f, 0});
  c2dCollisionStatus st = between(a, b);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_TRUE(st.overlapped);
  EXPECT_NEAR(st.collisionTime, -0.2f, 1e-4f);
  EXPECT_NEAR(st.fullTimeStep, -0.4f, 2e-4f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
  ASSERT_EQ(st.contactCount, 2);
  EXPECT_POINT(st.srcContacts[0], 5, 5);
  EXPECT_POINT(st.dstContacts[0], 4.8f, 5);
  EXPECT_POINT(st.srcContacts[1], 5, -5);
  EXPECT_POINT(st.dstContacts[1], 4.8f, -5);

  // Face to face: two contacts, each pair on the shared face.
  Box m(5, {-12, 0}, {10, 0}), s(5, {0, 0});
  st = between(m, s);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_FALSE(st.overlapped);
  EXPECT_NEAR(st.collisionTime, 0.2f, 1e-5f);
  EXPECT_NEAR(st.fullTimeStep, 0.4f, 1e-5f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
  ASSERT_EQ(st.contactCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(st.srcContacts[i].x, -5, 1e-4f);
    EXPECT_NEAR(st.dstContacts[i].x, -5, 1e-4f);
    EXPECT_NEAR(st.srcContacts[i].y, st.dstContacts[i].y, 1e-4f);
    EXPECT_NEAR(std::fabs(st.srcContacts[i].y), 5, 1e-4f);
  }

  // A corner onto a face: one contact at the corner.
  Box tilted(5, {-14, 0}, {10, 0});
  tilted.setRotation(45);
  st = between(tilted, s);
  ASSERT_TRUE(c2dPhysics::calculateCollision(1, st));
  EXPECT_EQ(st.contactCount, 1);
  EXPECT_NEAR(st.collisionTime, (14 - 5 - 5 * std::sqrt(2.0f)) / 10, 1e-4f);
  EXPECT_POINT(st.collisionNormal, -1, 0);
  EXPECT_POINT(st.dstContacts[0], -5, 0);

  // Missing each other, and moving apart.
  Box miss(5, {-12, 20}, {10, 0}), apart(5, {-12, 0}, {-10, 0});
  st = between(miss, s);
  EXPECT_FALSE(c2dPhysics::calculateCollision(0.5f, st));
  st = between(apart, s);
  EXPECT_FALSE(c2dPhysics::calculateCollision(0.5f, st));

  // A fast box whose projections across its path start 0.0005 apart: that
  // axis is entered almost at once, which must not count as a miss.
  Box fast(1, {-10, 2.0005f}, {1000, -10}), still(1, {0, 0});
  st = between(fast, still);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.016f, st));
  EXPECT_NEAR(st.collisionTime, 0.008f, 1e-5f);
  EXPECT_POINT(st.collisionNormal, -1, 0);

  // A shape lying far from its body's position, turned: the normal is
  // oriented by where the shape really is, not by the position.
  Box offset(5, {0, 1}, {0, 10}), small(1, {0, 0});
  const Point2F strip[] = {{0.6f, -1}, {1, -1}, {1, 1}, {0.6f, 1}};
  offset.setCollisionPolyCustom(4, strip);
  offset.setRotation(-90);
  st = between(offset, small);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_NEAR(st.collisionTime, 0.1f, 1e-5f);
  EXPECT_POINT(st.collisionNormal, 0, -1);

  // Overlapping in no time: the fraction stays finite.
  st = between(a, b);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0, st));
  EXPECT_TRUE(finite(st));
  EXPECT_EQ(st.fullTimeStep, 0.0f);
}

TEST_F(C2DCollision, DispatchByModes) {
  // Two overlapping FULL bodies end with the polygon test's answer.
  Body a(c2dPhysics::FULL_DETECTION, {0, 0}, {10, 10}), b(c2dPhysics::FULL_DETECTION, {9.8f, 0}, {10, 10});
  c2dCollisionStatus st = between(a, b);
  ASSERT_TRUE(c2dPhysics::calculateCollision(0.5f, st));
  EXPECT_NEAR(st.collisionTime, -0.2f, 1e-4f);
  EXPECT_EQ(st.contactCount, 2);

  // FULL boxes whose circles meet but whose corners stay apart: no contact.
  Body c(c2dPhysics::FULL_DETECTION, {0, 0}, {10, 10}), d(c2dPhysics::FULL_DETECTION, {10.2f, 9.0f}, {10, 10});
  st = between(c, d);
  EXPECT_FALSE(c2dPhysics::calculateCollision(0.5f, st));

  // A CUSTOM destination never collides with a non-CUSTOM source.
  for (U32 mode : {0u, 1u, 2u}) {
    Body src(mode, {0, 0}, {10, 10}), dst(c2dPhysics::CUSTOM_DETECTION, {1, 0}, {10, 10});
    st = between(src, dst);
    EXPECT_FALSE(c2dPhysics::calculateCollision(0.5f, st)) << mode;
  }
  // handled is cleared by every test.
  st = between(a, b);
  st.handled = true;
  c2dPhysics::calculateCollision(0.5f, st);
  EXPECT_FALSE(st.handled);
}

// A scene object kind that detects its own contacts.
struct CustomDetector : c2dSceneObject {
  F32 seen = -1;
  bool onCustomCollisionDetect(F32 elapsed, c2dCollisionStatus& st) override {
    seen = elapsed;
    st.collided = true;
    return true;
  }
};

TEST_F(C2DCollision, CustomSourceAsksItsOwner) {
  CustomDetector* src = make<CustomDetector>();
  c2dSceneObject* plain = make<c2dSceneObject>();
  src->getPhysics().setCollisionDetection(c2dPhysics::CUSTOM_DETECTION);
  plain->setPosition(Point2F(100, 100));
  c2dCollisionStatus st = between(src->getPhysics(), plain->getPhysics());
  EXPECT_TRUE(c2dPhysics::calculateCollision(0.25f, st));
  EXPECT_EQ(src->seen, 0.25f);

  // The base scene object finds nothing.
  plain->getPhysics().setCollisionDetection(c2dPhysics::CUSTOM_DETECTION);
  st = between(plain->getPhysics(), src->getPhysics());
  EXPECT_FALSE(c2dPhysics::calculateCollision(0.25f, st));
  src->deleteObject();
  plain->deleteObject();
}

TEST_F(C2DCollision, RefusedInputs) {
  Circle a(1, {0, 0}, {10, 0}), b(1, {3, 0});
  c2dCollisionStatus st = between(a, b);
  st.collided = st.handled = true;
  capture.clear();
  EXPECT_FALSE(c2dPhysics::calculateCollision(-0.5f, st));
  EXPECT_FALSE(st.collided);
  EXPECT_FALSE(st.handled);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "1 c2dPhysics::calculateCollision() - Cannot process negative elapsed time! (-0.500000)");

  c2dPhysics raw;
  for (int side = 0; side < 2; ++side) {
    capture.clear();
    st = side ? between(a, raw) : between(raw, a);
    EXPECT_FALSE(c2dPhysics::calculateCollision(0.5f, st));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "1 c2dPhysics::calculateCollision() - Cannot proceed without initialisation!");
  }
}

// Flipping one axis reverses the world polygon's points; flipping both keeps
// the order, so the tests always see positive turns.
TEST_F(C2DCollision, FlippedPolygonsKeepTheirWinding) {
  c2dSceneObject* o = make<c2dSceneObject>();
  const Point2F tri[] = {{-1, -1}, {1, -1}, {0, 1}};
  o->getPhysics().setCollisionPolyCustom(3, tri);
  for (int flips = 0; flips < 4; ++flips) {
    o->setFlip(flips & 1, flips & 2);
    const Vector<Point2F>& w = o->getPhysics().getWorldCollisionPolygon();
    bool positive = false;
    EXPECT_TRUE(c2dPhysics::isPolygonConvex(w.size(), w.address(), &positive));
    EXPECT_TRUE(positive) << flips;
    // The apex follows the vertical flip.
    bool apexUp = false;
    for (const Point2F& p : w)
      if (std::fabs(p.x) < 1e-4f) apexUp = p.y > 0;
    EXPECT_EQ(apexUp, !(flips & 2)) << flips;
  }
  o->deleteObject();
}

#undef EXPECT_POINT

}  // namespace c2dCollisionTest
