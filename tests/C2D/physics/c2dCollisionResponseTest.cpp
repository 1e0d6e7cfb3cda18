/*
 * Checks what happens to two bodies once a collision between them is known. The tests fill in
 * collision records by hand, so no sweep runs, and pass them to the static steps of c2dPhysics.
 * Some call applyResponse, which answers by the response mode of each side being solved; others
 * call resolveCollision, which also moves the source to the impact or out of an overlap and can
 * add the contact to the history. The last tests read records back as mirrored data, a console
 * line and recorded GL calls. Preferences are console variables that outlive a single check, so a
 * test that sets one blanks it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simTestUtil.h"
#include "qgl/glRecorder.h"

namespace c2dCollisionResponseTest {

using corvex::test::GLRecorder;
using corvex::test::SimTest;

// A physics body with no scene object behind it, for tests that need only motion and response. The
// setters run after initialise, so the values passed in are the ones the test starts from.
// Trigger, kill and custom cases need an owner and use scene objects instead.
struct Body : c2dPhysics {
  Body(Point2F position, Point2F velocity, U32 response = RIGID_RESPONSE) {
    initialise(nullptr);
    setPosition(position);
    setLinearVelocity(velocity);
    setCollisionResponse(response);
  }
};

// A contact at `point` with the normal from the destination to the source.
c2dCollisionStatus contact(c2dPhysics& src, c2dPhysics& dst, Point2F point, Point2F normal, bool srcSolve = true,
                           bool dstSolve = true) {
  // The record holds plain pointers to both bodies, so they must outlive it. After a KILL response
  // it must be built again before further use.
  c2dCollisionStatus st;
  st.collided = true;
  st.srcSolve = srcSolve;
  st.dstSolve = dstSolve;
  st.srcPhysics = &src;
  st.dstPhysics = &dst;
  // A Body has a null owner, and dynamic_cast of null gives null, so the object pointers stay null
  // for it.
  st.srcObject = dynamic_cast<c2dSceneObject*>(src.getOwner());
  st.dstObject = dynamic_cast<c2dSceneObject*>(dst.getOwner());
  st.collisionNormal = normal;
  st.contactCount = 1;
  // Both sides share one contact point, which leaves no separation to undo. The overlap tests move
  // one of the points afterwards.
  st.srcContacts[0] = st.dstContacts[0] = point;
  st.tickTime = 0.016f;
  return st;
}

// The tolerance is ten times finer than the 0.001 separation gap, so a missing gap fails the
// check. The argument p is evaluated once per coordinate and must have no side effects; the
// do/while makes the pair a single statement.
#define EXPECT_POINT(p, X, Y)        \
  do {                               \
    EXPECT_NEAR((p).x, (X), 1e-4f);  \
    EXPECT_NEAR((p).y, (Y), 1e-4f);  \
  } while (0)

class C2DCollisionResponse : public SimTest {};

// Two like bodies meet at the origin. With restitution 1 the speeds 5 and -5 are exchanged, with 0
// both bodies stop, and against an immovable body 5 becomes -5. A pair already separating must be
// left alone, or the impulse would pull it back together.
TEST_F(C2DCollisionResponse, RigidImpulses) {
  struct Case {
    const char* what;
    Point2F srcVelocity, dstVelocity;
    F32 restitution;
    bool dstImmovable;
    Point2F srcAfter, dstAfter;
  } cases[] = {
      {"head-on, restitution 1", {5, 0}, {-5, 0}, 1, false, {-5, 0}, {5, 0}},
      {"head-on, restitution 0", {5, 0}, {-5, 0}, 0, false, {0, 0}, {0, 0}},
      {"already separating", {-5, 0}, {5, 0}, 1, false, {-5, 0}, {5, 0}},
      {"immovable destination", {5, 0}, {0, 0}, 1, true, {-5, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    Body a({-5, 0}, c.srcVelocity), b({5, 0}, c.dstVelocity);
    a.setRestitution(c.restitution);
    b.setImmovable(c.dstImmovable);
    // Pins the default moment of inertia, so a changed default body is reported here and not as a
    // puzzling impulse.
    ASSERT_NEAR(a.getInertialMoment(), 16.67f, 0.01f);
    c2dCollisionStatus st = contact(a, b, {0, 0}, {-1, 0}, true, !c.dstImmovable);
    c2dPhysics::resolveCollision(st);
    EXPECT_TRUE(st.handled) << c.what;
    EXPECT_POINT(a.getLinearVelocity(), c.srcAfter.x, c.srcAfter.y);
    EXPECT_POINT(b.getLinearVelocity(), c.dstAfter.x, c.dstAfter.y);
    // The arms lie along the normal: no spin.
    EXPECT_EQ(a.getAngularVelocity(), 0.0f) << c.what;
    EXPECT_EQ(b.getAngularVelocity(), 0.0f) << c.what;
  }

  // Friction and an off-centre contact: a glancing hit spins both bodies.
  Body a({-5, 0}, {5, 2}), b({5, 0}, {-5, 0});
  // The arm from a to the contact is (5, 3). Its cross product with the normal (-1, 0) is 5 * 0 -
  // 3 * -1 = 3, not zero, so the impulse also turns the body. Friction acts against the sliding
  // speed, which is why a's y velocity must fall below 2.
  c2dCollisionStatus st = contact(a, b, {0, 3}, {-1, 0});
  c2dPhysics::resolveCollision(st);
  EXPECT_LT(a.getLinearVelocity().x, 0);
  EXPECT_LT(a.getLinearVelocity().y, 2);
  EXPECT_NE(a.getAngularVelocity(), 0.0f);
  EXPECT_NE(b.getAngularVelocity(), 0.0f);
}

// A massless body against an immovable one (a RIGID world limit on an object
// without mass) used to divide by zero.
TEST_F(C2DCollisionResponse, RigidWithNothingToMoveGivesNoImpulse) {
  Body a({-5, 0}, {5, 0}), wall({5, 0}, {0, 0});
  a.setAutoMassInertia(false);
  a.setMass(0);
  a.setInertialMoment(0);
  wall.setImmovable(true);
  c2dCollisionStatus st = contact(a, wall, {0, 0}, {-1, 0}, true, false);
  c2dPhysics::respondRigid(true, false, st, 0);
  // The contact counts as handled even though the speed of 5 into the wall remains: neither side
  // has a mass that an impulse could act on.
  EXPECT_TRUE(st.handled);
  EXPECT_POINT(a.getLinearVelocity(), 5, 0);
  EXPECT_TRUE(std::isfinite(a.getAngularVelocity()));
}

// The first two rows move at -4 along the normal (0, 1). CLAMP removes just that part and leaves
// (3, 0). BOUNCE mirrors the velocity to (3, 4) and scales all of it by the restitution 0.5,
// giving (1.5, 2), so the sliding speed shrinks too.
TEST_F(C2DCollisionResponse, BounceAndClamp) {
  struct Case {
    U32 mode;
    Point2F velocity;
    Point2F after;
  } cases[] = {
      {c2dPhysics::BOUNCE_RESPONSE, {3, -4}, {1.5f, 2}},
      {c2dPhysics::CLAMP_RESPONSE, {3, -4}, {3, 0}},
      {c2dPhysics::BOUNCE_RESPONSE, {3, 4}, {3, 4}},  // already leaving
      {c2dPhysics::CLAMP_RESPONSE, {3, 4}, {3, 4}},
  };
  for (const Case& c : cases) {
    Body a({0, 0}, c.velocity, c.mode), floor({0, 10}, {0, 0}, c.mode);
    a.setRestitution(0.5f);
    // The spin is there to show that neither mode touches it.
    a.setAngularVelocity(30);
    c2dCollisionStatus st = contact(a, floor, {0, 5}, {0, 1}, true, false);
    c2dPhysics::applyResponse(st);
    EXPECT_TRUE(st.handled);
    EXPECT_POINT(a.getLinearVelocity(), c.after.x, c.after.y);
    EXPECT_EQ(a.getAngularVelocity(), 30.0f);
  }
  // The destination answers along the reversed normal with its own restitution.
  Body a({0, 0}, {0, 0}, c2dPhysics::BOUNCE_RESPONSE), b({0, 10}, {0, -4}, c2dPhysics::BOUNCE_RESPONSE);
  // Along the reversed normal (0, 1) b moves at -4; mirrored to 4 and scaled by 0.25 this gives 1.
  b.setRestitution(0.25f);
  c2dCollisionStatus st = contact(a, b, {0, 5}, {0, -1}, false, true);
  c2dPhysics::applyResponse(st);
  EXPECT_POINT(b.getLinearVelocity(), 0, 1);
}

// Scene objects that remember the custom response they were given.
struct Recorder : c2dSceneObject {
  int custom = 0;
  void onCustomCollisionResponse(c2dCollisionStatus& st) override {
    ++custom;
    // Passing the call on keeps the ordinary handling, so the counter only observes.
    c2dSceneObject::onCustomCollisionResponse(st);
  }
};

TEST_F(C2DCollisionResponse, StickyKillCustomAndMixedModes) {
  Recorder* a = make<Recorder>();
  Recorder* b = make<Recorder>();
  a->setLinearVelocity(Point2F(3, 0));
  a->setAngularVelocity(10);
  b->setLinearVelocity(Point2F(-3, 0));
  a->getPhysics().setCollisionResponse(c2dPhysics::STICKY_RESPONSE);
  b->getPhysics().setCollisionResponse(c2dPhysics::STICKY_RESPONSE);
  c2dCollisionStatus st = contact(a->getPhysics(), b->getPhysics(), {0, 0}, {-1, 0});
  c2dPhysics::applyResponse(st);
  EXPECT_TRUE(st.handled);
  // Sticking shows as linear motion being switched off, so the flag is checked and not the stored
  // velocity.
  EXPECT_FALSE(a->getPhysics().getLinearVelocityActive());
  EXPECT_EQ(a->getPhysics().getAngularVelocity(), 0.0f);
  EXPECT_FALSE(b->getPhysics().getLinearVelocityActive());

  // Source CUSTOM, destination KILL: the source hears, the destination goes.
  SimObjectPtr<c2dSceneObject> victim(b);
  a->getPhysics().setCollisionResponse(c2dPhysics::CUSTOM_RESPONSE);
  b->getPhysics().setCollisionResponse(c2dPhysics::KILL_RESPONSE);
  // A fresh record is needed because the STICKY answer marked the last one as handled.
  st = contact(a->getPhysics(), b->getPhysics(), {0, 0}, {-1, 0});
  c2dPhysics::applyResponse(st);
  EXPECT_EQ(a->custom, 1);
  // SimObjectPtr turns null when its object is deleted, so the kill can be seen without touching
  // b, which dangles from here on.
  EXPECT_TRUE(victim.isNull());

  // Source KILL, destination RIGID: the destination's impulse would read the
  // deleted source, so it is skipped.
  Recorder* c = make<Recorder>();
  Recorder* d = make<Recorder>();
  SimObjectPtr<c2dSceneObject> cPtr(c);
  c->setLinearVelocity(Point2F(5, 0));
  d->setLinearVelocity(Point2F(-5, 0));
  c->getPhysics().setCollisionResponse(c2dPhysics::KILL_RESPONSE);
  d->getPhysics().setCollisionResponse(c2dPhysics::RIGID_RESPONSE);
  st = contact(c->getPhysics(), d->getPhysics(), {0, 0}, {-1, 0});
  c2dPhysics::applyResponse(st);
  EXPECT_TRUE(cPtr.isNull());
  // An impulse between bodies closing at 5 and -5 would have changed this velocity; the untouched
  // -5 shows that none was applied.
  EXPECT_POINT(d->getPhysics().getLinearVelocity(), -5, 0);

  // Mixed BOUNCE and CLAMP: each side by its own mode.
  Body p({0, 0}, {0, 4}, c2dPhysics::BOUNCE_RESPONSE), q({0, 10}, {2, -4}, c2dPhysics::CLAMP_RESPONSE);
  st = contact(p, q, {0, 5}, {0, -1});
  c2dPhysics::applyResponse(st);
  EXPECT_TRUE(st.handled);
  // The default restitution gives back the full speed, so 4 becomes -4. The other body is clamped
  // along the reversed normal (0, 1): it loses its -4 and keeps its sliding speed of 2.
  EXPECT_POINT(p.getLinearVelocity(), 0, -4);
  EXPECT_POINT(q.getLinearVelocity(), 2, 0);

  // Only one side responds: its mode alone; an unknown mode does nothing.
  Body r({0, 0}, {0, 4}, c2dPhysics::STICKY_RESPONSE), s({0, 10}, {0, -4}, c2dPhysics::NO_RESPONSE);
  st = contact(r, s, {0, 5}, {0, -1}, false, true);
  c2dPhysics::applyResponse(st);
  // The STICKY side is not being solved and the solved side has NO_RESPONSE, so nobody handles the
  // contact.
  EXPECT_FALSE(st.handled);
  EXPECT_POINT(s.getLinearVelocity(), 0, -4);
  EXPECT_POINT(r.getLinearVelocity(), 0, 4);
  // The KILL responses have already deleted b and c; deleting them here would be a second delete.
  a->deleteObject();
  d->deleteObject();
}

TEST_F(C2DCollisionResponse, MovingToTheImpactAndOutOfOverlaps) {
  Body a({0, 0}, {10, 0}, c2dPhysics::CLAMP_RESPONSE), b({10, 0}, {0, 0});
  a.setPositionTarget(Point2F(100, 0), false, false, false, 1);
  c2dCollisionStatus st = contact(a, b, {5, 0}, {-1, 0}, true, false);
  st.collisionTime = 0.3f;
  c2dPhysics::resolveCollision(st);
  // The body travels 10 * 0.3 = 3 to the impact and stops 0.001 short, so it does not start the
  // next step touching.
  EXPECT_POINT(a.getPosition(), 2.999f, 0);
  EXPECT_FALSE(a.getPositionTargetActive());
  EXPECT_POINT(a.getLinearVelocity(), 0, 0);  // clamped against the face

  // An overlap: pushed so that the contacts meet, plus the separation gap.
  Body o({0, 0}, {0, 0}), p({1, 0}, {0, 0});
  st = contact(o, p, {0.6f, 0}, {-1, 0}, true, false);
  st.dstContacts[0].set(0.4f, 0);
  st.overlapped = true;
  st.collisionTime = -0.2f;
  c2dPhysics::resolveCollision(st);
  EXPECT_TRUE(st.handled);
  // The source contact at 0.6 has to meet the destination contact at 0.4, a shift of -0.2, and the
  // gap adds 0.001 along the normal.
  EXPECT_POINT(o.getPosition(), -0.201f, 0);
  // The negative time of the overlap is reset, since the bodies now stand where the contact is
  // answered.
  EXPECT_EQ(st.collisionTime, 0.0f);

  // With no separation and no normal there is nowhere to go, and no NaN.
  Body z({0, 0}, {0, 0});
  st = contact(z, p, {0, 0}, {0, 0}, true, false);
  c2dPhysics::separateOverlap(st, 0);
  c2dPhysics::pushAlongNormal(st);
  // Compared exactly: normalising a zero vector would put NaN into the position, and NaN equals
  // nothing.
  EXPECT_EQ(z.getPosition(), Point2F(0, 0));
  st.collisionNormal.set(0, -2);
  c2dPhysics::pushAlongNormal(st);
  // The normal has length 2 but the push is still 0.001, so it is normalised first.
  EXPECT_POINT(z.getPosition(), 0, -0.001f);

  // Two contacts are answered once, at their mean.
  st = contact(z, p, {0, 1}, {-1, 0});
  st.contactCount = 2;
  st.srcContacts[1].set(0, 3);
  st.dstContacts[1].set(2, 3);
  c2dPhysics::averageContacts(st);
  EXPECT_EQ(st.contactCount, 1);
  EXPECT_POINT(st.srcContacts[0], 0, 2);
  EXPECT_POINT(st.dstContacts[0], 1, 2);
}

// The same overlap is resolved with the flag on and off. An ordinary object is shifted by -1 and
// the 0.001 gap and loses its speed into the wall; a trigger keeps its position, its speed of 5
// and an unhandled record.
TEST_F(C2DCollisionResponse, TriggersAreNeitherSeparatedNorAnswered) {
  for (bool trigger : {true, false}) {
    c2dSceneObject* t = make<c2dSceneObject>();
    c2dSceneObject* wall = make<c2dSceneObject>();
    EXPECT_FALSE(t->getIsTrigger());
    t->setIsTrigger(trigger);
    t->setLinearVelocity(Point2F(5, 0));
    c2dCollisionStatus st = contact(t->getPhysics(), wall->getPhysics(), {1, 0}, {-1, 0}, true, false);
    st.dstContacts[0].set(0, 0);
    st.overlapped = true;
    c2dPhysics::resolveCollision(st);
    EXPECT_EQ(st.handled, !trigger);
    EXPECT_POINT(t->getPhysics().getPosition(), trigger ? 0 : -1.001f, 0);
    EXPECT_POINT(t->getPhysics().getLinearVelocity(), trigger ? 5 : 0, 0);
    t->deleteObject();
    wall->deleteObject();
  }
}

TEST_F(C2DCollisionResponse, MirroredRecord) {
  Body a({0, 0}, {1, 0}), b({5, 0}, {0, 0});
  c2dCollisionStatus st = contact(a, b, {1, 2}, {-1, 0});
  st.overlapped = true;
  st.collisionTime = 0.25f;
  st.fullTimeStep = 0.5f;
  st.contactCount = 2;
  st.dstContacts[0].set(3, 4);
  st.srcContacts[1].set(5, 6);
  st.dstContacts[1].set(7, 8);
  c2dCollisionStatus out;
  c2dPhysics::mirrorCollisionStatus(st, out);
  EXPECT_TRUE(out.collided);
  // The overlap flag is not carried over, although the original record has it set.
  EXPECT_FALSE(out.overlapped);
  EXPECT_EQ(out.srcPhysics, &b);
  EXPECT_EQ(out.dstPhysics, &a);
  // Bodies and contacts trade places but the normal does not turn, so in the mirrored record it
  // points from source to destination. Code that reads such a record must allow for this.
  EXPECT_EQ(out.collisionNormal, Point2F(-1, 0));  // not negated
  EXPECT_EQ(out.collisionTime, 0.25f);
  EXPECT_EQ(out.fullTimeStep, 0.5f);
  EXPECT_EQ(out.tickTime, 0.016f);
  EXPECT_EQ(out.contactCount, 2);
  EXPECT_EQ(out.srcContacts[0], Point2F(3, 4));
  EXPECT_EQ(out.dstContacts[0], Point2F(1, 2));
  EXPECT_EQ(out.srcContacts[1], Point2F(7, 8));
  EXPECT_EQ(out.dstContacts[1], Point2F(5, 6));
}

// A limit of "0" or an empty one still keeps one record, and a limit above the number of contacts
// keeps them all. Neither side is solved here, which shows that recording does not depend on a
// response.
TEST_F(C2DCollisionResponse, ContactHistory) {
  struct Case {
    const char* max;
    int resolved;
    U32 kept;
  } cases[] = {{"3", 5, 3}, {"0", 1, 1}, {"0", 4, 1}, {"", 3, 1}, {"10", 4, 4}};
  for (const Case& c : cases) {
    Con::setVariable("$pref::C2D::contactHistoryMax", c.max);
    Body a({0, 0}, {0, 0}), b({5, 0}, {0, 0});
    a.setContactHistoryOn(true);
    for (int i = 0; i < c.resolved; ++i) {
      // The contact's x is the loop index, so a record tells which pass made it.
      c2dCollisionStatus st = contact(a, b, {F32(i), 0}, {-1, 0}, false, false);
      c2dPhysics::resolveCollision(st);
    }
    ASSERT_EQ(a.getContactHistory().size(), c.kept) << c.max;
    // The newest records are the ones kept.
    EXPECT_EQ(a.getContactHistory().last().srcContacts[0].x, F32(c.resolved - 1)) << c.max;
  }
  Con::setVariable("$pref::C2D::contactHistoryMax", "");

  // Flag off: nothing kept; "solved only" false: the pipeline records instead.
  Body a({0, 0}, {0, 0}), b({5, 0}, {0, 0});
  c2dCollisionStatus st = contact(a, b, {0, 0}, {-1, 0});
  c2dPhysics::resolveCollision(st);
  EXPECT_TRUE(a.getContactHistory().empty());
  a.setContactHistoryOn(true);
  // With this preference at "0" resolveCollision leaves the history alone and the caller has to
  // use addContactHistory.
  Con::setVariable("$pref::C2D::contactHistorySolvedOnly", "0");
  c2dPhysics::resolveCollision(st);
  EXPECT_TRUE(a.getContactHistory().empty());
  a.addContactHistory(st);
  EXPECT_EQ(a.getContactHistory().size(), 1u);
  a.clearContactHistory();
  EXPECT_TRUE(a.getContactHistory().empty());
  Con::setVariable("$pref::C2D::contactHistorySolvedOnly", "");
}

// Only the source's motion is printed, and both contact slots appear whatever the count: here the
// count is 1 and the second slot prints as zeros.
TEST_F(C2DCollisionResponse, DumpLine) {
  Body a({1, 2}, {3, 4}), b({5, 0}, {0, 0});
  c2dCollisionStatus st = contact(a, b, {0.5f, 0.25f}, {0, -1});
  st.collisionTime = 0.125f;
  st.dstContacts[0].set(-1, -2);
  capture.clear();
  c2dPhysics::dumpCollisionStatus("probe", st);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0],
            "0 probe - ColStat> SrcColPos(1.000000,2.000000) / Vel(3.000000,4.000000) / Norm(0.000000,-1.000000) / "
            "Col-Time(0.125000) / Tick-Time(0.016000) / Contacts:(1) / SrcContact#0(0.500000,0.250000) / "
            "DstContact#0(-1.000000,-2.000000) / SrcContact#1(0.000000,0.000000) / DstContact#1(0.000000,0.000000)");
}

TEST_F(C2DCollisionResponse, CollisionBoundsDrawing) {
  GLRecorder gl;
  Body b({10, 20}, {0, 0});
  b.setSize(Point2F(4, 2));
  b.setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
  b.renderCollisionBounds();
  // The outline in one batch, then a yellow square with a green outline per vertex.
  ASSERT_EQ(gl.callsTo("glBegin").size(), 9u);
  // Mode 1 is GL_LINES, so the four edges take eight vertices and the last one returns to the
  // first corner. Modes 7 and 2 further down are GL_QUADS and GL_LINE_LOOP.
  EXPECT_EQ(gl.calls()[0], "glBegin(1)");
  EXPECT_EQ(gl.calls()[1], "glVertex2f(8, 19)");
  EXPECT_EQ(gl.calls()[2], "glVertex2f(12, 19)");
  EXPECT_EQ(gl.calls()[8], "glVertex2f(8, 19)");
  EXPECT_EQ(gl.calls()[9], "glEnd()");
  EXPECT_EQ(gl.calls()[10], "glColor3f(1, 1, 0)");
  EXPECT_EQ(gl.calls()[11], "glBegin(7)");
  // The marker reaches 0.4 to each side of the corner (8, 19).
  EXPECT_EQ(gl.calls()[12], "glVertex2f(7.6, 18.6)");
  EXPECT_EQ(gl.calls()[17], "glColor3f(0, 1, 0)");
  EXPECT_EQ(gl.calls()[18], "glBegin(2)");

  // Turned by 90 degrees, the outline turns with the body.
  gl.clear();
  b.setRotation(90);
  b.renderCollisionBounds();
  // The corner (-2, -1) relative to the centre turns to (1, -2), which lands at (11, 18).
  EXPECT_EQ(gl.calls()[1], "glVertex2f(11, 18)");

  // The circle: one-degree strokes from the top point, the first of no length.
  gl.clear();
  b.setCollisionDetection(c2dPhysics::CIRCLE_DETECTION);
  b.setCollisionCircleSuperscribed(false);
  b.renderCollisionBounds();
  ASSERT_EQ(gl.callsTo("glBegin").size(), 1u);
  // There are 361 strokes of two vertices each: 360 for the full turn and the empty first one.
  EXPECT_EQ(gl.callsTo("glVertex2f").size(), 722u);
  // The radius is 2, half the longer side of 4, so the top point is at 20 + 2.
  EXPECT_EQ(gl.calls()[1], "glVertex2f(10, 22)");

  gl.clear();
  b.setCollisionDetection(c2dPhysics::FULL_DETECTION);
  b.renderCollisionBounds();
  // FULL draws both shapes: nine batches for the polygon and one for the circle.
  EXPECT_EQ(gl.callsTo("glBegin").size(), 10u);
  gl.clear();
  b.setCollisionDetection(c2dPhysics::CUSTOM_DETECTION);
  b.renderCollisionBounds();
  EXPECT_TRUE(gl.calls().empty());
}

TEST_F(C2DCollisionResponse, ContactHistoryDrawing) {
  GLRecorder gl;
  Body a({0, 0}, {0, 0}), b({5, 0}, {0, 0});
  a.renderContactHistory();
  EXPECT_TRUE(gl.calls().empty());

  Con::setVariable("$pref::C2D::contactHistoryMax", "2");
  a.setContactHistoryOn(true);
  c2dCollisionStatus st = contact(a, b, {1, 1}, {0, -1});
  // Moving the destination contact away keeps its X apart from the square around the source
  // contact.
  st.dstContacts[0].set(1, 3);
  a.addContactHistory(st);
  st.overlapped = true;
  a.addContactHistory(st);
  Con::setVariable("$pref::C2D::contactHistoryArrowLength", "20");
  a.renderContactHistory();
  ASSERT_EQ(gl.callsTo("glBegin").size(), 1u);
  EXPECT_EQ(gl.calls()[1], "glColor3f(0, 255, 0)");
  // Shaft from the source contact along the normal, then the two head strokes.
  EXPECT_EQ(gl.calls()[2], "glVertex2f(1, 1)");
  EXPECT_EQ(gl.calls()[3], "glVertex2f(1, -19)");
  EXPECT_EQ(gl.calls()[4], "glVertex2f(1, -19)");
  // Square of half size 2 around the source contact, X over the destination one.
  EXPECT_EQ(gl.calls()[8], "glVertex2f(-1, -1)");
  EXPECT_EQ(gl.calls()[16], "glVertex2f(-1, 1)");
  EXPECT_EQ(gl.calls()[17], "glVertex2f(3, 5)");
  // The overlapped record in red.
  EXPECT_EQ(gl.calls()[20], "glColor3f(255, 0, 0)");
  // Each record takes 18 vertices: 2 for the shaft, 4 for the head, 8 for the square and 4 for the
  // X. Both records share one glBegin.
  EXPECT_EQ(gl.callsTo("glVertex2f").size(), 36u);
  // The head strokes point back along the shaft, 30 degrees either side.
  const auto vertex = [&](size_t i) {
    Point2F p;
    // The head ends are not round numbers, so they are read back from the recorded text and
    // compared with a tolerance.
    sscanf(gl.calls()[i].c_str(), "glVertex2f(%f, %f)", &p.x, &p.y);
    return p;
  };
  // A head stroke is 6 long: 30 degrees off the shaft it goes back 6 * cos(30) = 5.196 from the
  // tip at -19 and 6 * sin(30) = 3 sideways.
  EXPECT_NEAR(vertex(5).y, -19 + 6 * std::cos(F32(M_PI) / 6), 1e-3f);
  EXPECT_NEAR(std::fabs(vertex(5).x - 1), 3, 1e-3f);
  EXPECT_NEAR(vertex(7).x - 1, -(vertex(5).x - 1), 1e-3f);

  // Short arrows: the length and marker size never drop below 1.
  gl.clear();
  Con::setVariable("$pref::C2D::contactHistoryArrowLength", "0.5");
  a.renderContactHistory();
  // The length 0.5 is raised to 1, so the tip is at 1 - 1 = 0; the square's half size is 1 as
  // well.
  EXPECT_EQ(gl.calls()[3], "glVertex2f(1, 0)");
  EXPECT_EQ(gl.calls()[8], "glVertex2f(0, 0)");
  Con::setVariable("$pref::C2D::contactHistoryArrowLength", "");
  Con::setVariable("$pref::C2D::contactHistoryMax", "");
}

#undef EXPECT_POINT

}  // namespace c2dCollisionResponseTest
