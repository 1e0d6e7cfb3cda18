/*
 * Checks the behaviour of c2dPhysics in memory: setters and their limits, forces and impulses,
 * damping, automatic mass, integration, movement targets, tick interpolation, collision polygons
 * and line casts. Body initialises a c2dPhysics so that tests start from a 10 x 10 square of mass
 * 1, and ScriptOwner stands in for a scene object where callbacks matter. The longer runs go
 * through tick, which applies the constant force, integrates it, damps the velocity and then moves
 * the body, and compareRun holds the result of every tick against a table from physicsTables.inc.
 * Smaller cases use figures that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"
#include "console/simTestUtil.h"
#include "console/simManager.h"

namespace {
#include "C2D/physics/physicsTables.inc"

using corvex::test::SimTest;

// A body bound as the scene would bind it.
struct Body : c2dPhysics {
  // Without initialise the polygon is empty and overlap separation is off. Passing no owner is
  // allowed and suits tests that raise no callbacks.
  explicit Body(c2dPhysicsOwner* owner = nullptr) { initialise(owner); }
};

// An owner that is no scene object: the body knows it only through the owner
// interface, and its callbacks go to the object that interface names.
struct ScriptOwner : c2dPhysicsOwner {
  // Keeps a plain pointer and does not own the object, so the object has to outlive this owner.
  // The remaining hooks report false or do nothing, which leaves the body's built-in behaviour in
  // charge.
  explicit ScriptOwner(SimObject* object) : object(object) {}
  SimObject* getPhysicsOwnerObject() override { return object; }
  bool getPhysicsFlipX() const override { return false; }
  bool getPhysicsFlipY() const override { return false; }
  bool getPhysicsIsTrigger() const override { return false; }
  bool onCustomCollisionDetect(F32, c2dCollisionStatus&) override { return false; }
  void onCustomCollisionResponse(c2dCollisionStatus&) override {}
  void onKillResponse() override {}
  void onPhysicsWake() override {}
  SimObject* object;
};

// One tick as the owner runs it: its constant force (times the mass when
// gravitic), then the integration steps.
void tick(c2dPhysics& b, F32 dt) {
  // integrateForces divides by the mass, so multiplying a gravitic force by it first makes the
  // acceleration the same for light and heavy bodies. Static and resting bodies get no force at
  // all.
  if (b.getConstantForceActive() && !b.isStatic() && !b.getAtRest())
    b.applyForce(b.getConstantForce() * (b.getGraviticConstantForce() ? b.getMass() : 1.0f));
  // The order matters for the table runs: the velocity is updated and damped first, and
  // updateSpatial then moves the body with that new velocity in the same tick.
  b.integrateForces(dt);
  b.applyDamping(dt);
  b.updateSpatial(dt);
}

class C2DPhysics : public SimTest {};

TEST_F(C2DPhysics, DefaultsAfterConstructionAndInitialise) {
  c2dPhysics raw;
  EXPECT_FALSE(raw.getInitialised());
  EXPECT_FALSE(raw.getOverlapSeparation());
  // The raw inertia is a preset 16.6. After initialise it is computed from the shape: mass 1 times
  // (10² + 10²) / 12 gives 16.6667.
  EXPECT_FLOAT_EQ(raw.getInertialMoment(), 16.6f);
  EXPECT_TRUE(raw.getLocalCollisionPolygon().empty());
  EXPECT_TRUE(raw.getWorldCollisionPolygon().empty());
  EXPECT_EQ(raw.getHalfSize(), Point2F(5, 5));
  EXPECT_NEAR(raw.getCollisionCircleRadius(), 5 * std::sqrt(2.0f), 1e-5);

  Body b;
  EXPECT_TRUE(b.getInitialised());
  EXPECT_TRUE(b.getOverlapSeparation());
  EXPECT_EQ(b.getCollisionDetection(), c2dPhysics::POLYGON_DETECTION);
  EXPECT_EQ(b.getCollisionResponse(), c2dPhysics::CLAMP_RESPONSE);
  EXPECT_EQ(b.getLocalCollisionPolygon().size(), 4u);
  EXPECT_NEAR(b.getMass(), 1.0f, 1e-5);
  EXPECT_NEAR(b.getInertialMoment(), 16.6667f, 1e-3);
  EXPECT_EQ(b.getMaxLinearVelocity(), 10000.0f);
  EXPECT_FLOAT_EQ(b.getFriction(), 0.3f);
  EXPECT_STREQ(b.getDebugName(), "");
}

TEST_F(C2DPhysics, SetterEdgeCases) {
  Body b;
  // Each axis is raised separately to a minimum of 0.0002, so zero and negative sizes cannot
  // produce a half size of zero.
  b.setSize(Point2F(0, -3));
  EXPECT_EQ(b.getSize(), Point2F(0.0002f, 0.0002f));
  EXPECT_EQ(b.getHalfSize(), Point2F(0.0001f, 0.0001f));

  b.setRotation(-90);
  // The sign of the angle is kept and only whole turns are removed, so 725 becomes 5 while -90
  // stays -90. The matrix is the same for -90 and 270.
  EXPECT_EQ(b.getRotation(), -90.0f);
  const c2dMatrix& m = b.getRotationMatrix();  // that of 270
  EXPECT_NEAR(m.m00, 0, 1e-6);
  EXPECT_NEAR(m.m01, 1, 1e-6);
  EXPECT_NEAR(m.m10, -1, 1e-6);
  b.setRotation(725);
  EXPECT_FLOAT_EQ(b.getRotation(), 5.0f);
  b.setRotation(0.00005f);
  // An angle this close to zero gives an exactly zero sine entry, which keeps an almost unrotated
  // body aligned with the axes.
  EXPECT_EQ(b.getRotationMatrix().m01, 0.0f);

  b.setLinearVelocity(Point2F(20000, 0));
  EXPECT_FLOAT_EQ(b.getLinearVelocity().x, 10000);
  b.setMinLinearVelocity(5);
  // Speeds below the minimum become zero and are not raised to it: 3 is under 5, so the body
  // stops.
  b.setLinearVelocity(Point2F(3, 0));
  EXPECT_EQ(b.getLinearVelocity(), Point2F(0, 0));
  EXPECT_FALSE(b.getLinearVelocityActive());
  b.setAngularVelocity(-20000);
  EXPECT_EQ(b.getAngularVelocity(), -10000.0f);

  b.setMinLinearVelocity(0);
  b.setLinearVelocity(Point2F(3, 4));
  b.setMaxLinearVelocity(-4);
  EXPECT_EQ(b.getMaxLinearVelocity(), 0.0f);
  EXPECT_EQ(b.getLinearVelocity(), Point2F(3, 4));  // not re-clamped
  b.setLinearVelocity(Point2F(1, 1));
  EXPECT_EQ(b.getLinearVelocity(), Point2F(0, 0));
  b.setMaxLinearVelocity(20);
  // A minimum above the maximum is lowered to it, here from 50 to 20, so the two limits cannot
  // cross.
  b.setMinLinearVelocity(50);
  EXPECT_EQ(b.getMinLinearVelocity(), 20.0f);

  // The tolerance applies to the squared length: 0.005 squared is 0.000025 and counts as no force,
  // while 0.01 squared is about 0.0001 and is enough.
  b.setConstantForce(Point2F(0.005f, 0), false);
  EXPECT_FALSE(b.getConstantForceActive());  // squared length below the tolerance
  b.setConstantForce(Point2F(0.01f, 0), true);
  EXPECT_TRUE(b.getConstantForceActive());
  b.setAutoRotation(0.00005f);
  EXPECT_FALSE(b.getAutoRotationActive());
  // A mass this small gets an inverse mass of 0, and the body counts as static. That avoids a huge
  // inverse that would throw the body about at the slightest force.
  b.setMass(0.00001f);
  EXPECT_EQ(b.getInverseMass(), 0.0f);
  EXPECT_TRUE(b.isStatic());
  b.setMass(4);
  EXPECT_EQ(b.getInverseMass(), 0.25f);

  b.setPositionTarget(Point2F(1, 2), true, false, true, -0.0001f);
  EXPECT_EQ(b.getPositionTargetMargin(), 0.001f);
  // Unlike setRotation, a rotation target is brought into the range from 0 to 360, so -90 is
  // stored as 270. Its margin is kept as given, even when negative, while the position margin
  // above is raised to 0.001.
  b.setRotationTarget(-90, true, false, true, -3);
  EXPECT_EQ(b.getRotationTarget(), 270.0f);
  EXPECT_EQ(b.getRotationTargetMargin(), -3.0f);
  b.setRotationTarget(725, true, false, true, 1);
  EXPECT_FLOAT_EQ(b.getRotationTarget(), 5.0f);
}

TEST_F(C2DPhysics, ModesAndTheirNames) {
  Body b;
  // Every name is looked up in both lists, ignoring case. A name that a list does not know gives
  // the first number past its valid modes, 4 for detection and 7 for response; "custom" is in
  // both.
  struct Case {
    const char* name;
    U32 detection, response;
  } cases[] = {{"full", 0, 7}, {"CIRCLE", 1, 7}, {"Polygon", 2, 7}, {"custom", 3, 6},
               {"rigid", 4, 1}, {"BOUNCE", 4, 2}, {"clamp", 4, 3}, {"sticky", 4, 4}, {"KILL", 4, 5}, {"", 4, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(getCollisionDetectionEnum(c.name), c.detection) << c.name;
    EXPECT_EQ(getCollisionResponseEnum(c.name), c.response) << c.name;
  }
  EXPECT_STREQ(getCollisionDetectionDescription(3), "CUSTOM");
  EXPECT_STREQ(getCollisionResponseDescription(6), "CUSTOM");
  EXPECT_STREQ(getCollisionDetectionDescription(4), "");
  EXPECT_STREQ(getCollisionResponseDescription(0), "");

  b.setCollisionDetection(1);
  b.setCollisionResponse(0);  // the edge bodies' "no response"
  EXPECT_EQ(b.getCollisionResponse(), 0u);
  capture.clear();
  // 4 and 7 are the first invalid values. A refused mode logs a warning and leaves the previous
  // one, so the 1 and 0 set above must survive all six calls.
  for (U32 bad : {4u, 9u, 0xFFFFFFFFu}) b.setCollisionDetection(bad);
  for (U32 bad : {7u, 9u, 0xFFFFFFFFu}) b.setCollisionResponse(bad);
  EXPECT_EQ(b.getCollisionDetection(), 1u);
  EXPECT_EQ(b.getCollisionResponse(), 0u);
  EXPECT_EQ(linesWith("c2dPhysics::setCollisionDetection() - Invalid collision-detection mode!").size(), 3u);
  EXPECT_EQ(linesWith("c2dPhysics::setCollisionResponse() - Invalid collision-response mode!").size(), 3u);
  EXPECT_EQ(capture.lines()[0].substr(0, 2), "1 ");  // warning level
}

TEST_F(C2DPhysics, ForcesImpulsesAndImmovableBodies) {
  Body b;
  b.setMass(2);
  b.setInertialMoment(10);
  b.setForceScale(2);
  b.applyForce(Point2F(1, 0));
  // The force scale of 2 applies before the lever is taken, so (0, 1) counts as (0, 2). A positive
  // cross product gives a negative angular force, hence -6.
  b.applyForceAtPoint(Point2F(0, 1), Point2F(3, 0));  // lever (3, 0) x (0, 2) = 6
  EXPECT_EQ(b.getAccumulatedForce(), Point2F(2, 2));
  EXPECT_EQ(b.getAccumulatedAngularForce(), -6.0f);
  b.integrateForces(0.5f);
  EXPECT_EQ(b.getLinearVelocity(), Point2F(0.5f, 0.5f));  // divided by the mass
  // Angular force -6 divided by the inertia 10, over 0.5 s, gives -0.3. Integrating also clears
  // the accumulated force, so it cannot act again in the next step.
  EXPECT_EQ(b.getAngularVelocity(), -0.3f);
  EXPECT_FALSE(b.getAccumulatedForceActive());

  b.applyLinearImpulse(Point2F(1, 0));  // a velocity change: not divided by the mass
  EXPECT_EQ(b.getLinearVelocity(), Point2F(2.5f, 0.5f));
  b.applyAngularImpulse(1);
  // The force scale affects impulses too: 1 times 2 is taken from -0.3, which gives -2.3 without
  // dividing by the inertia.
  EXPECT_FLOAT_EQ(b.getAngularVelocity(), -2.3f);
  b.applyImpulseAtPoint(Point2F(0, -1), Point2F(0, 5));  // lever (0, 5) x (0, -2) = 0
  EXPECT_EQ(b.getLinearVelocity(), Point2F(2.5f, -1.5f));

  b.setAtRest(true);
  EXPECT_FALSE(b.getLinearVelocityActive());
  b.setAtRest(false);
  b.setLinearVelocity(Point2F(1, 1));
  b.setImmovable(true);
  EXPECT_EQ(b.getLinearVelocity(), Point2F(0, 0));
  b.applyForce(Point2F(5, 5));
  b.applyLinearImpulse(Point2F(5, 5));
  b.applyAngularImpulse(5);
  EXPECT_FALSE(b.getAccumulatedForceActive());
  EXPECT_FALSE(b.getLinearVelocityActive());
  // Setting a velocity directly is the one way left to try to move an immovable body.
  // updateSpatial must still leave the position alone.
  b.setLinearVelocity(Point2F(1, 0));
  b.updateSpatial(1);
  EXPECT_EQ(b.getPosition(), Point2F(0, 0));

  // At rest: forces are dropped without changing the velocity.
  Body r;
  r.setLinearVelocity(Point2F(1, 0));
  r.setAtRest(true);
  // Going to rest clears the velocity, so it is set again here. That does not wake the body: the
  // force of 100 is discarded and the velocity stays at 1.
  r.setLinearVelocity(Point2F(1, 0));
  r.applyForce(Point2F(100, 0));
  r.integrateForces(1);
  EXPECT_EQ(r.getLinearVelocity(), Point2F(1, 0));
  EXPECT_FALSE(r.getAccumulatedForceActive());
}

TEST_F(C2DPhysics, Damping) {
  Body b;
  b.setDamping(2);
  b.setLinearVelocity(Point2F(3, 4));
  b.setAngularVelocity(10);
  // Damping times time is 2, which would give a factor of 1 - 2 = -1 and reverse the motion. The
  // body stops instead.
  b.applyDamping(1);
  EXPECT_FALSE(b.getLinearVelocityActive());
  EXPECT_EQ(b.getAngularVelocity(), 0.0f);

  b.setDamping(0.5f);
  b.setLinearVelocity(Point2F(30, 40));
  b.setAngularVelocity(-20);
  // Here the factor is 1 - 0.5 * 0.1 = 0.95, which turns (30, 40) into (28.5, 38) and -20 into
  // -19.
  b.applyDamping(0.1f);
  EXPECT_NEAR(b.getLinearVelocity().x, 28.5f, 1e-4);
  EXPECT_NEAR(b.getLinearVelocity().y, 38.0f, 1e-4);
  EXPECT_NEAR(b.getAngularVelocity(), -19.0f, 1e-4);
}

TEST_F(C2DPhysics, AutomaticMassOfPrimitivesAndBoxes) {
  // A row holds six numbers: point count, width, height, density, expected mass and expected
  // inertia. Mass is recomputed after each of the setters below, so the final values reflect all
  // of them.
  const size_t rows = sizeof physicsTables::kMassCases / sizeof(double) / 6;
  for (size_t i = 0; i < rows; ++i) {
    const double* r = &physicsTables::kMassCases[i * 6];
    Body b;
    b.setCollisionPolyPrimitive(U32(r[0]));
    b.setSize(Point2F(F32(r[1]), F32(r[2])));
    b.setDensity(F32(r[3]));
    SCOPED_TRACE("points " + std::to_string(int(r[0])) + " size " + std::to_string(r[1]) + "x" +
                 std::to_string(r[2]));
    // Relative tolerance 1e-5 of F32 sums over at most eight edges.
    EXPECT_NEAR(b.getMass(), r[4], 1e-5 * std::max(1.0, r[4]));
    EXPECT_NEAR(b.getInertialMoment(), r[5], 1e-5 * std::max(1.0, r[5]));
    EXPECT_EQ(b.getInverseInertialMoment() == 0.0f, r[5] == 0.0);
  }

  // The worked figures: a 20 x 10 box, and the one- and two-point bodies.
  Body box;
  box.setSize(Point2F(20, 10));
  EXPECT_NEAR(box.getMass(), 2.0f, 1e-5);
  // Mass 2 times (20² + 10²) / 12 gives 83.3333.
  EXPECT_NEAR(box.getInertialMoment(), 83.3333f, 1e-3);
  Body seg;
  seg.setCollisionPolyPrimitive(2);
  EXPECT_NEAR(seg.getMass(), 0.05f, 1e-7);
  EXPECT_EQ(seg.getInertialMoment(), 0.0f);  // every point on one line through the centre
  EXPECT_EQ(seg.getInverseInertialMoment(), 0.0f);

  const Point2F line[3] = {{-1, -1}, {0, 0}, {1, 1}};
  Body collinear;
  collinear.setCollisionPolyCustom(3, line);
  // These points are kept although they enclose nothing; the fallback quad would have given mass
  // 1. With zero area the inertia formula must not divide zero by zero, which the NaN check
  // covers.
  EXPECT_EQ(collinear.getMass(), 0.0f);
  EXPECT_EQ(collinear.getInertialMoment(), 0.0f);
  EXPECT_FALSE(std::isnan(collinear.getInverseInertialMoment()));

  Body none;
  none.setDensity(0);
  EXPECT_EQ(none.getMass(), 0.0f);
  EXPECT_TRUE(none.isStatic());
  Body manual;
  manual.setAutoMassInertia(false);
  // With automatic mass on, 40 x 40 at the default density would weigh 16. Switched off, the mass
  // stays at the value it had before.
  manual.setSize(Point2F(40, 40));
  EXPECT_NEAR(manual.getMass(), 1.0f, 1e-5);
}

// Each table row per tick: position x, y, velocity x, y, rotation, angular
// velocity, targets reached. Positions and velocities agree within 1e-3 plus
// 1e-5 of their size (F32 sums over 60 ticks).
void compareRun(c2dPhysics& b, const double* table, size_t values, S32 reachedCount(c2dPhysics&)) {
  // A row has seven values. The body carries its state from row to row, so one wrong tick usually
  // makes later ones fail too; the trace shows which came first.
  const size_t ticks = values / 7;
  for (size_t i = 0; i < ticks; ++i) {
    tick(b, 0.016f);
    const double* r = &table[i * 7];
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-3 + 1e-5 * std::fabs(want)); };
    near(b.getPosition().x, r[0]);
    near(b.getPosition().y, r[1]);
    near(b.getLinearVelocity().x, r[2]);
    near(b.getLinearVelocity().y, r[3]);
    near(b.getRotation(), r[4]);
    near(b.getAngularVelocity(), r[5]);
    EXPECT_EQ(reachedCount(b), S32(r[6]));
  }
}

S32 noTargets(c2dPhysics&) { return 0; }
// A target switches itself off when it is reached, so an inactive one counts as reached. That
// holds only if the caller has set a target before the run.
S32 positionReached(c2dPhysics& b) { return b.getPositionTargetActive() ? 0 : 1; }
S32 rotationReached(c2dPhysics& b) { return b.getRotationTargetActive() ? 0 : 1; }

// Expands to two arguments, the table and its number of doubles. The name must be a real array,
// since sizeof on a pointer would give the wrong count.
#define RUN_TABLE(name) physicsTables::name, sizeof physicsTables::name / sizeof(double)

TEST_F(C2DPhysics, IntegrationRunsMatchTheModel) {
  {
    SCOPED_TRACE("constant force");
    Body b;
    b.setConstantForce(Point2F(2, -1), false);
    compareRun(b, RUN_TABLE(kRunConstantForce), noTargets);
  }
  {
    SCOPED_TRACE("gravitic force");
    Body b;
    // This size gives a mass of 2, so the run would go wrong if the gravitic force were not
    // multiplied by the mass: the body would accelerate at 4.9, not 9.8.
    b.setSize(Point2F(20, 10));
    b.setConstantForce(Point2F(0, 9.8f), true);
    b.setLinearVelocity(Point2F(3, 0));
    compareRun(b, RUN_TABLE(kRunGraviticForce), noTargets);
  }
  {
    SCOPED_TRACE("damping");
    Body b;
    b.setLinearVelocity(Point2F(30, 40));
    b.setAngularVelocity(90);
    b.setDamping(0.5f);
    compareRun(b, RUN_TABLE(kRunDamping), noTargets);
  }
  {
    SCOPED_TRACE("forward only");
    Body b;
    b.setRotation(45);
    b.setLinearVelocity(Point2F(10, 0));
    b.setAngularVelocity(30);
    b.setForwardMovementOnly(true);
    compareRun(b, RUN_TABLE(kRunForwardOnly), noTargets);
  }
  {
    SCOPED_TRACE("velocity limits");
    Body b;
    b.setMaxLinearVelocity(15);
    b.setMaxAngularVelocity(40);
    b.setAngularVelocity(90);  // clamped to 40 at once
    // At mass 1 a force of 100 adds 1.6 per tick, so the speed meets its limit of 15 in the tenth
    // tick.
    b.setConstantForce(Point2F(100, 0), false);
    compareRun(b, RUN_TABLE(kRunVelocityLimits), noTargets);
  }
  {
    SCOPED_TRACE("position target");
    Body b;
    b.setLinearVelocity(Point2F(7, 3));
    // The target is 0.7 times the velocity, so the path leads straight through it. After 43 ticks,
    // 0.688 s, the body is still about 0.09 away, outside the margin, and it arrives during tick
    // 44.
    b.setPositionTarget(Point2F(4.9f, 2.1f), true, false, true, 0.05f);
    compareRun(b, RUN_TABLE(kRunPositionTarget), positionReached);
  }
  {
    SCOPED_TRACE("rotation target across 0");
    Body b;
    b.setRotation(20);
    b.setAngularVelocity(-90);
    // From 20 down to 300 is 80 degrees through zero. At 90 per second that takes about 0.89 s, so
    // the target is reached in tick 56.
    b.setRotationTarget(300, true, false, true, 0.5f);
    compareRun(b, RUN_TABLE(kRunRotationTargetWrap), rotationReached);
  }
}

TEST_F(C2DPhysics, TargetsInsideOneStep) {
  // Distance 10 at 20 per second over 1 s: passed half-way, snapped onto it.
  Body b;
  b.setLinearVelocity(Point2F(20, 0));
  b.setPositionTarget(Point2F(10, 0), false, false, true, 0.1f);
  EXPECT_FLOAT_EQ(b.getPositionTargetTime(1), 0.5f);
  b.updateSpatial(1);
  EXPECT_FALSE(b.getPositionTargetActive());
  EXPECT_EQ(b.getPosition(), Point2F(10, 0));
  EXPECT_EQ(b.getLinearVelocity(), Point2F(20, 0));  // no auto stop

  // Without velocity the time is the whole step, never a division by zero.
  Body still;
  still.setPositionTarget(Point2F(10, 0), true, false, true, 0.1f);
  EXPECT_EQ(still.getPositionTargetTime(0.016f), 0.016f);
  Body missing;
  missing.setLinearVelocity(Point2F(20, 0));
  missing.setPositionTarget(Point2F(10, 5), true, false, true, 0.1f);
  // The path along y = 0 passes the target at a distance of 5, far outside the margin of 0.1, so
  // the whole step is returned.
  EXPECT_EQ(missing.getPositionTargetTime(1), 1.0f);
  // Setting the position onto the target reaches it at once.
  missing.setPosition(Point2F(10, 5.05f));
  // The new position is 0.05 from the target, inside the margin. Arriving this way also applies
  // the automatic stop, which clears the velocity.
  EXPECT_FALSE(missing.getPositionTargetActive());
  EXPECT_EQ(missing.getLinearVelocity(), Point2F(0, 0));

  // Rotation 10 to 350 at -30 per second over 1 s.
  Body r;
  r.setRotation(10);
  r.setAngularVelocity(-30);
  r.setRotationTarget(350, false, false, false, 0.1f);
  r.updateSpatial(1);
  EXPECT_FALSE(r.getRotationTargetActive());
  // The target lies 20 degrees away and is passed after two thirds of the step. Without snapping,
  // the body still turns the full 30 degrees and ends at -20.
  EXPECT_FLOAT_EQ(r.getRotation(), -20);
  Body snap;
  snap.setRotation(10);
  snap.setAutoRotation(-30);
  snap.setRotationTarget(350, true, false, true, 0.1f);
  snap.updateSpatial(1);
  EXPECT_FLOAT_EQ(snap.getRotation(), 350);
  // The turning here comes from auto rotation and not from angular velocity, and the automatic
  // stop has to switch that off as well.
  EXPECT_FALSE(snap.getAutoRotationActive());
  // A full turn within one step always arrives.
  Body spin;
  spin.setAngularVelocity(400);
  spin.setRotationTarget(123, false, false, true, 0);
  spin.updateSpatial(1);
  EXPECT_FALSE(spin.getRotationTargetActive());
}

TEST_F(C2DPhysics, TargetCallbacksGoToTheOwner) {
  Con::evaluate("new ScriptObject(BodyOwner); $hits = \"\";"
                "function BodyOwner::onPositionTarget(%this) { $hits = $hits @ \"p\" @ %this.getName(); }"
                "function BodyOwner::onRotationTarget(%this) { $hits = $hits @ \"r\"; }");
  SimObject* owner = Sim::findObject("BodyOwner");
  ASSERT_NE(owner, nullptr);
  // Declared before the body so that it is destroyed after it, as the body keeps using the owner
  // it was given.
  ScriptOwner scriptOwner(owner);
  Body b(&scriptOwner);
  b.setLinearVelocity(Point2F(20, 0));
  b.setPositionTarget(Point2F(10, 0), true, true, true, 0.1f);
  b.setAngularVelocity(90);
  b.setRotationTarget(45, true, true, true, 0.1f);
  b.updateSpatial(1);
  // Both targets are reached halfway through the same step. The string fixes the order, rotation
  // first and position second, and shows that %this is the owner's object.
  EXPECT_STREQ(Con::getVariable("$hits"), "rpBodyOwner");

  // Without an owner nothing is raised and nothing breaks.
  Body lone;
  lone.setLinearVelocity(Point2F(20, 0));
  lone.setPositionTarget(Point2F(10, 0), true, true, true, 0.1f);
  lone.updateSpatial(1);
  EXPECT_FALSE(lone.getPositionTargetActive());
  EXPECT_STREQ(Con::getVariable("$hits"), "rpBodyOwner");
}

TEST_F(C2DPhysics, TickInterpolation) {
  Body b;
  b.setPosition(Point2F(0, 0));
  b.resetTickPosition();
  b.setPosition(Point2F(10, -4));
  b.updateTickPosition();
  EXPECT_EQ(b.getPreTickPosition(), Point2F(0, 0));
  EXPECT_EQ(b.getRenderTickPosition(), Point2F(0, 0));
  b.interpolatePosition(0.25f);
  // The argument is the share of the previous tick that remains: 0.25 of (0, 0) plus 0.75 of (10,
  // -4) gives (7.5, -3). So 1 shows the old position and 0 the current one.
  EXPECT_EQ(b.getRenderTickPosition(), Point2F(7.5f, -3));
  b.moveTickPosition(Point2F(20, 0));
  EXPECT_EQ(b.getPreTickPosition(), Point2F(10, -4));
  EXPECT_EQ(b.getPosition(), Point2F(20, 0));

  // From 170 to -170 the short way goes through 180.
  b.setRotation(170);
  b.resetTickRotation();
  b.setRotation(-170);
  b.updateTickRotation();
  // The previous angle is shifted by a whole turn, from 170 to -190, so that it lies within 180
  // degrees of the new one. Blending 170 with -170 directly would swing the body through 0.
  EXPECT_EQ(b.getPreTickRotation(), -190.0f);
  b.interpolateRotation(0.5f);
  EXPECT_EQ(b.getRenderTickRotation(), -180.0f);
  // Interpolating also rebuilds the rotation matrix for the blended angle: the cosine of -180 is
  // -1, while the current angle of -170 would give about -0.985.
  EXPECT_NEAR(b.getRotationMatrix().m11, -1, 1e-6);
  b.interpolateRotation(0.25f);
  EXPECT_EQ(b.getRenderTickRotation(), -175.0f);
  b.moveTickRotation(175);
  EXPECT_EQ(b.getPreTickRotation(), 190.0f);
  EXPECT_EQ(b.getRotation(), 175.0f);
}

//-----------------------------------------------------------------------------
// Collision polygon

TEST_F(C2DPhysics, Primitives) {
  Body b;
  struct Case {
    U32 n;
    // Lists the points whose coordinates are compared. It is empty for 64 points, where only the
    // count, the convexity and the direction of turning are checked.
    std::vector<Point2F> first;
  } cases[] = {
      {1, {{0, 0}}},
      {2, {{0, -1}, {0, 1}}},
      {3, {{-1, 0}, {0.5f, -0.8660254f}, {0.5f, 0.8660254f}}},
      {4, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
      {64, {}},
  };
  for (const Case& c : cases) {
    b.setCollisionPolyPrimitive(c.n);
    const Vector<Point2F>& poly = b.getLocalCollisionPolygon();
    ASSERT_EQ(poly.size(), c.n);
    for (size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_NEAR(poly[U32(i)].x, c.first[i].x, 1e-6) << c.n;
      EXPECT_NEAR(poly[U32(i)].y, c.first[i].y, 1e-6) << c.n;
    }
    bool positive = false;
    if (c.n >= 3) {
      EXPECT_TRUE(c2dPhysics::isPolygonConvex(c.n, poly.address(), &positive)) << c.n;
      EXPECT_TRUE(positive) << c.n;
    }
    EXPECT_EQ(b.getWorldCollisionPolygon().size(), c.n);
  }
  // World points are the local ones times the half size of 5, since the body stands unrotated at
  // the origin.
  EXPECT_EQ(b.getWorldCollisionPolygon()[0].x, b.getLocalCollisionPolygon()[0].x * 5);

  capture.clear();
  b.setCollisionPolyPrimitive(65);
  // A count above 64 is refused with a warning and the previous polygon stays, whereas 0 below is
  // accepted and removes all points.
  EXPECT_EQ(b.getLocalCollisionPolygon().size(), 64u);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0],
            "1 c2dPhysics::setCollisionPolyPrimitive() - Cannot generate a 65 edged collision polygon.  Maximum is 64!");
  b.setCollisionPolyPrimitive(0);
  EXPECT_TRUE(b.getLocalCollisionPolygon().empty());
}

TEST_F(C2DPhysics, CustomPolygons) {
  Body b;
  b.setSize(Point2F(4, 2));
  b.setCollisionPolyScale(Point2F(0.5f, 1));
  const Point2F clockwise[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  b.setCollisionPolyCustom(4, clockwise);
  // A reference to the body's own list, so the checks further down see the polygon left by each
  // later call.
  const Vector<Point2F>& local = b.getLocalCollisionPolygon();
  ASSERT_EQ(local.size(), 4u);
  EXPECT_EQ(local[0], Point2F(1, -1));
  EXPECT_EQ(local[3], Point2F(-1, -1));
  EXPECT_EQ(b.getWorldCollisionPolygon()[0], Point2F(1, -1));  // half size 2 x 1, scale 0.5 x 1

  capture.clear();
  const Point2F bowTie[4] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
  b.setCollisionPolyCustom(4, bowTie);
  EXPECT_EQ(local[0], Point2F(-1, -1));
  // The second point tells the two apart: the bow-tie has (1, 1) there, the fallback quad (1, -1).
  EXPECT_EQ(local[1], Point2F(1, -1));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].find("1 c2dPhysics::setCollisionPolyCustom() - Polygon is not convex!  Defaulting to "
                                    "Quad! (-1 -1, 1 1, 1 -1, -1 1)"),
            0u);

  // A zero turn is not positive: a counter-clockwise list with a point on an
  // edge is not convex.
  const Point2F onEdge[5] = {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {-1, 1}};
  bool positive = true;
  EXPECT_FALSE(c2dPhysics::isPolygonConvex(5, onEdge, &positive));
  EXPECT_TRUE(c2dPhysics::isPolygonConvex(0, nullptr, &positive));
  EXPECT_FALSE(positive);

  std::vector<Point2F> many(65, Point2F(0, 0));
  capture.clear();
  b.setCollisionPolyCustom(65, many.data());
  EXPECT_EQ(local.size(), 4u);
  EXPECT_EQ(linesWith("Cannot generate a 65 edged collision polygon.  Maximum is 64!").size(), 1u);
}

TEST_F(C2DPhysics, LineCasts) {
  Body b;
  b.setPosition(Point2F(10, 0));  // a 10 x 10 box around (10, 0)
  b.setCollisionDetection(c2dPhysics::CIRCLE_DETECTION);
  Point2F normal;
  F32 fraction = -1;
  // From inside the circle: fraction 0.
  EXPECT_TRUE(b.castLine(Point2F(11, 1), Point2F(30, 1), normal, fraction));
  // The fraction started at -1, so 0 proves that it was written. A start inside the circle still
  // gives a normal of unit length, unlike the polygon case further down.
  EXPECT_EQ(fraction, 0.0f);
  EXPECT_NEAR(normal.len(), 1, 1e-6);
  // Missing it, and a point outside.
  EXPECT_FALSE(b.castLine(Point2F(0, 20), Point2F(20, 20), normal, fraction));
  EXPECT_FALSE(b.isPointInside(Point2F(0, 20)));
  EXPECT_TRUE(b.isPointInside(Point2F(10, 7)));  // inside the circle around the box

  b.setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
  // The circle around the box has a radius of about 7.07, so (10, 7) is inside it but 2 above the
  // box edge at y = 5.
  EXPECT_FALSE(b.isPointInside(Point2F(10, 7)));
  // Entering the left edge at x = 5.
  EXPECT_TRUE(b.castLine(Point2F(0, 1), Point2F(20, 1), normal, fraction));
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  EXPECT_NEAR(normal.x, -1, 1e-6);
  EXPECT_NEAR(normal.y, 0, 1e-6);
  // Parallel to the top edge, outside it and along it.
  EXPECT_FALSE(b.castLine(Point2F(0, -6), Point2F(20, -6), normal, fraction));
  EXPECT_TRUE(b.castLine(Point2F(0, -4), Point2F(20, -4), normal, fraction));
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  // Starting inside: fraction 0 and no entering edge.
  EXPECT_TRUE(b.castLine(Point2F(10, 0), Point2F(30, 0), normal, fraction));
  EXPECT_EQ(fraction, 0.0f);
  EXPECT_EQ(normal, Point2F(0, 0));
  // Stopping short of it.
  EXPECT_FALSE(b.castLine(Point2F(0, 0), Point2F(4, 0), normal, fraction));

  // Turned by 45 degrees the corner reaches x = 10 - 5 sqrt 2.
  b.setRotation(45);
  EXPECT_TRUE(b.castLine(Point2F(0, 0), Point2F(10, 0), normal, fraction));
  EXPECT_NEAR(fraction, (10 - 5 * std::sqrt(2.0f)) / 10, 1e-5);

  // FULL: the circle first, then the polygon's result.
  b.setRotation(0);
  b.setCollisionDetection(c2dPhysics::FULL_DETECTION);
  EXPECT_TRUE(b.castLine(Point2F(0, 1), Point2F(20, 1), normal, fraction));
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  // The start is inside the circle but above the box, so the circle test passes and the polygon
  // test decides that nothing is hit.
  EXPECT_FALSE(b.castLine(Point2F(10, 6.5f), Point2F(30, 6.5f), normal, fraction));
  b.setCollisionDetection(c2dPhysics::CUSTOM_DETECTION);
  EXPECT_FALSE(b.castLine(Point2F(0, 1), Point2F(20, 1), normal, fraction));

  // A body never given points has no area to meet.
  c2dPhysics empty;
  empty.setSize(Point2F(10, 10));
  EXPECT_FALSE(empty.isPointInside(Point2F(0, 0)));
  Body triangle;
  triangle.setCollisionPolyPrimitive(3);
  EXPECT_TRUE(triangle.isPointInside(Point2F(0, 0)));
  // The point lies within the 10 x 10 box but outside the triangle, so the real edges are tested
  // and not just the body's size.
  EXPECT_FALSE(triangle.isPointInside(Point2F(-4, -4)));
}

}  // namespace
