/*
 * Keeps the state of one 2D body and carries it through a tick. The apply methods gather forces or
 * change velocity, integrateForces turns gathered forces into velocity, applyDamping slows it, and
 * updateSpatial turns velocity into rotation and then position. The setters also refresh what
 * depends on their value, such as inverse masses, matrices, circle radius and active flags, so a
 * direct write to a field leaves those stale. Reaching a target sets a pending bit, and the
 * owner's script hears of it when the outermost CallbackHold ends. The tick methods keep previous
 * and current placements for interpolated drawing.
 */
#include "C2D/physics/c2dPhysics.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/simObject.h"
#include "platform/platformString.h"

namespace {

constexpr F32 kPhysicsTol = c2dPhysics::Tolerance;

bool nearZero(F32 v) { return std::fabs(v) < kPhysicsTol; }
// Equality within the tolerance counts, so 1.00005 still passes as less than or equal to 1. The
// target tests rely on this slack at the ends of a step.
bool physicsLessEq(F32 a, F32 b) { return a < b || std::fabs(a - b) < kPhysicsTol; }
bool physicsGreaterEq(F32 a, F32 b) { return a > b || std::fabs(a - b) < kPhysicsTol; }
F32 physicsCross(const Point2F& a, const Point2F& b) { return a.x * b.y - a.y * b.x; }
F32 physicsDot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }

const EnumTable::Enums kDetectionModes[] = {
    {c2dPhysics::FULL_DETECTION, "FULL"},
    {c2dPhysics::CIRCLE_DETECTION, "CIRCLE"},
    {c2dPhysics::POLYGON_DETECTION, "POLYGON"},
    {c2dPhysics::CUSTOM_DETECTION, "CUSTOM"},
};
// NO_RESPONSE has no entry: its description is "" and no name yields it, yet setCollisionResponse
// accepts its value 0.
const EnumTable::Enums kResponseModes[] = {
    {c2dPhysics::RIGID_RESPONSE, "RIGID"},   {c2dPhysics::BOUNCE_RESPONSE, "BOUNCE"},
    {c2dPhysics::CLAMP_RESPONSE, "CLAMP"},   {c2dPhysics::STICKY_RESPONSE, "STICKY"},
    {c2dPhysics::KILL_RESPONSE, "KILL"},     {c2dPhysics::CUSTOM_RESPONSE, "CUSTOM"},
};

// Linear search that ignores case. The callers pass their INVALID value as the fallback, which
// lies one past the last mode, so the setters' range check refuses it.
U32 modeOf(const EnumTable& table, const char* name, U32 unknown) {
  for (S32 i = 0; i < table.size; ++i)
    if (Platform::strICmp(table.table[i].label, name) == 0) return U32(table.table[i].index);
  return unknown;
}

const char* modeName(const EnumTable& table, U32 mode) {
  for (S32 i = 0; i < table.size; ++i)
    if (U32(table.table[i].index) == mode) return table.table[i].label;
  return "";
}

}  // namespace

// The extern declarations in the header give these const tables external linkage; without them a
// const at this scope would be private to its source file.
const EnumTable gCollisionDetectionTable(kDetectionModes);
const EnumTable gCollisionResponseTable(kResponseModes);

U32 getCollisionDetectionEnum(const char* name) {
  return modeOf(gCollisionDetectionTable, name, c2dPhysics::INVALID_COLLISION_DETECTION);
}
U32 getCollisionResponseEnum(const char* name) {
  return modeOf(gCollisionResponseTable, name, c2dPhysics::INVALID_COLLISION_RESPONSE);
}
const char* getCollisionDetectionDescription(U32 mode) { return modeName(gCollisionDetectionTable, mode); }
const char* getCollisionResponseDescription(U32 mode) { return modeName(gCollisionResponseTable, mode); }

//-----------------------------------------------------------------------------
// Construction and binding

c2dPhysics::c2dPhysics() : mDebugName(StringTable->insert("")) { setSize(Point2F(10.0f, 10.0f)); }

c2dPhysics::~c2dPhysics() = default;

void c2dPhysics::initialise(c2dPhysicsOwner* owner, const char* debugName) {
  touch();
  mOwner = owner;
  mDebugName = StringTable->insert(debugName ? debugName : "");
  // Both targets go off before setPosition and setRotation below. Left on, a target near the
  // origin could count as reached and call the owner in the middle of the reset.
  mAtRest = false;
  mPositionTargetActive = false;
  mRotationTargetActive = false;
  mMinLinearVelocity = 0.0f;
  mMinAngularVelocity = 0.0f;
  mMaxLinearVelocity = 10000.0f;
  mMaxAngularVelocity = 10000.0f;
  mLinearVelocity.set(0.0f, 0.0f);
  mAngularVelocity = 0.0f;
  mLinearVelocityActive = mAngularVelocityActive = false;
  clearForces();
  mFriction = 0.3f;
  mRestitution = 1.0f;
  mForceScale = 1.0f;
  setDamping(0.0f);
  setPosition(Point2F(0.0f, 0.0f));
  setAutoRotation(0.0f);
  setRotation(0.0f);
  // The tick copies are taken from mPosition and mRotation, so these two calls must follow the
  // setters above.
  resetTickPosition();
  resetTickRotation();
  setConstantForce(Point2F(0.0f, 0.0f), false);
  setCollisionPolyPrimitive(4);
  mOverlapSeparation = true;
  mInitialised = true;
}

void c2dPhysics::wakeOwner() {
  // Cleared before the owner is told, so that a body method called from onPhysicsWake does not
  // wake it a second time through touch.
  mAsleep = false;
  if (mOwner) mOwner->onPhysicsWake();
}

//-----------------------------------------------------------------------------
// Derived values

void c2dPhysics::updateRotationMatrix(F32 degrees) {
  if (nearZero(degrees)) {
    mRotationMatrix.identity();
    mInverseRotationMatrix.identity();
    return;
  }
  const F32 a = degrees < 0.0f ? degrees + 360.0f : degrees;
  // The angle is negated: 90 degrees gives theta = -pi/2, so c = 0 and s = -1.
  const F32 theta = a * F32(M_PI) / -180.0f;
  const F32 c = std::cos(theta), s = std::sin(theta);
  mRotationMatrix = c2dMatrix(c, s, -s, c);
  // The transpose of a pure rotation is its inverse, so no general inversion is needed.
  mInverseRotationMatrix = mRotationMatrix.transpose();
}

void c2dPhysics::updateCircleRadius() {
  const F32 hx = mHalfSize.x, hy = mHalfSize.y, s = mCollisionCircleScale;
  if (!mCollisionCircleSuperscribed) {
    mCollisionCircleRadius = s * std::max(hx, hy);
    return;
  }
  // The larger half size times k is the half diagonal. Half sizes 3 and 4 give r = 0.75 and k =
  // 1.25, so the radius is 5 at scale 1. The division relies on setSize keeping both halves above
  // zero.
  const F32 r = std::min(hx, hy) / std::max(hx, hy);
  const F32 k = std::sqrt(r * r + 1.0f);
  mCollisionCircleRadius = std::max(s * k * hx, s * k * hy);
}

// Derives mass and moment from the world polygon and the density, overwriting values set by hand
// while mAutoMassInertia is on. Corners at (±5, ±5) with density 0.01 give area2 = 4 * 50 = 200
// and mass 1; each edge weighs 50 + 0 + 50 = 100, so the moment is 1 / 6 * 100, about 16.67.
void c2dPhysics::computeMassInertia() {
  touch();
  if (!mAutoMassInertia) return;
  const U32 n = mWorldCollisionPolygon.size();
  const F32 rho = mDensity;
  // Without density or points the mass becomes 0, which isStatic reads as a body that cannot be
  // moved.
  if (rho <= 0.0f || n == 0) {
    mMass = mInverseMass = mInertialMoment = mInverseInertialMoment = 0.0f;
    return;
  }
  const Point2F* p = mWorldCollisionPolygon.address();
  F32 area2 = 0.0f;    // sum of |a x b| over the edges
  F32 weighted = 0.0f;  // sum of |a x b| (a.a + a.b + b.b)
  F32 spans = 0.0f;     // sum of |a| |b|, the largest |a x b| could be
  for (U32 i = 0; i < n && n >= 2; ++i) {
    // The first point is paired with the last, which closes the polygon.
    const Point2F& a = p[i == 0 ? n - 1 : i - 1];
    const Point2F& b = p[i];
    const F32 c = std::fabs(physicsCross(a, b));
    area2 += c;
    weighted += c * (physicsDot(a, a) + physicsDot(a, b) + physicsDot(b, b));
    spans += a.len() * b.len();
  }
  if (n == 1) {
    setMass(5.0f * rho);
    setInertialMoment(0.0f);
    return;
  }
  if (n == 2) {
    setMass(10.0f);
    setMass(10.0f * rho * 0.5f);
  } else {
    setMass(rho * 0.5f * area2);
  }
  // Points on one line through the centre span no area (only rounding of the
  // primitive's sines and cosines): no moment then, not 0 / 0.
  const bool flat = area2 <= 1e-6f * spans;
  setInertialMoment(flat ? 0.0f : (mMass / 6.0f) * weighted / area2);
}

//-----------------------------------------------------------------------------
// Setters

void c2dPhysics::setPosition(const Point2F& position) {
  touch();
  CallbackHold hold(*this);
  mPosition = position;
  mSpatialDirty = true;
  // A zero time asks for a distance test at the new place, so a body put directly onto its target
  // also counts as arrived.
  if (mPositionTargetActive && !mPositionTargetBusy) moveToPositionTarget(0.0f);
}

void c2dPhysics::setSize(const Point2F& size) {
  touch();
  mSize = size;
  // Zero and negative sizes become 0.0002 instead of being mirrored, so -5 does not turn into 5.
  // The half size must be stored before the radius is worked out from it.
  if (mSize.x < 0.0f || nearZero(mSize.x)) mSize.x = 0.0002f;
  if (mSize.y < 0.0f || nearZero(mSize.y)) mSize.y = 0.0002f;
  mHalfSize = mSize * 0.5f;
  updateCircleRadius();
  mSpatialDirty = true;
  updateCollisionPolygon();
}

void c2dPhysics::setRotation(F32 degrees) {
  touch();
  CallbackHold hold(*this);
  // fmod keeps the sign, so mRotation lies between -360 and 360, both excluded: -450 becomes -90.
  mRotation = std::fmod(degrees, 360.0f);
  updateRotationMatrix(mRotation);
  mSpatialDirty = true;
  // rotateToRotationTarget calls back into this method to store its angle; the busy flag stops
  // that inner call from running the arrival test again.
  if (mRotationTargetActive && !mRotationTargetBusy) rotateToRotationTarget(0.0f, 0.0f);
}

void c2dPhysics::setCollisionDetection(U32 mode) {
  touch();
  // The mode indexes the collision dispatch: only the four known ones pass.
  if (mode > CUSTOM_DETECTION) {
    Con::warnf("c2dPhysics::setCollisionDetection() - Invalid collision-detection mode!");
    return;
  }
  mCollisionDetection = mode;
  mSpatialDirty = true;
}

void c2dPhysics::setCollisionResponse(U32 mode) {
  touch();
  if (mode > CUSTOM_RESPONSE) {
    Con::warnf("c2dPhysics::setCollisionResponse() - Invalid collision-response mode!");
    return;
  }
  mCollisionResponse = mode;
}

void c2dPhysics::setCollisionCircleScale(F32 scale) {
  touch();
  mCollisionCircleScale = scale;
  updateCircleRadius();
  mSpatialDirty = true;
}

void c2dPhysics::setCollisionCircleSuperscribed(bool superscribed) {
  touch();
  mCollisionCircleSuperscribed = superscribed;
  updateCircleRadius();
  mSpatialDirty = true;
}

void c2dPhysics::setCollisionPolyScale(const Point2F& scale) {
  touch();
  mCollisionPolyScale = scale;
  updateCollisionPolygon();
}

// Going to rest discards velocity and gathered forces, and clearing the flag later does not bring
// them back.
void c2dPhysics::setAtRest(bool atRest) {
  touch();
  mAtRest = atRest;
  if (atRest) stopMotion();
}

void c2dPhysics::setAutoRotation(F32 degreesPerSecond) {
  touch();
  mAutoRotation = degreesPerSecond;
  mAutoRotationActive = !nearZero(degreesPerSecond);
}

void c2dPhysics::setConstantForce(const Point2F& force, bool gravitic) {
  touch();
  mConstantForce = force;
  mGraviticConstantForce = gravitic;
  // The squared length is compared, so the force counts as active from a length of 0.01, not
  // 0.0001.
  mConstantForceActive = force.lenSquared() >= kPhysicsTol;
}

void c2dPhysics::setDensity(F32 density) {
  touch();
  mDensity = density;
  computeMassInertia();
}

void c2dPhysics::setMass(F32 mass) {
  touch();
  mMass = mass;
  // An inverse of 0 stands for a mass no force can move, and avoids dividing by zero.
  mInverseMass = nearZero(mass) ? 0.0f : 1.0f / mass;
}

void c2dPhysics::setInertialMoment(F32 inertia) {
  touch();
  mInertialMoment = inertia;
  mInverseInertialMoment = nearZero(inertia) ? 0.0f : 1.0f / inertia;
}

void c2dPhysics::setDamping(F32 damping) {
  touch();
  mDamping = damping;
  mDampingActive = !nearZero(damping);
}

void c2dPhysics::setImmovable(bool immovable) {
  touch();
  mImmovable = immovable;
  if (immovable) stopMotion();
}

// Too fast a velocity is scaled, keeping its direction: (300, 400) under a limit of 250 becomes
// (150, 200). Below the minimum, or within the tolerance of zero, it becomes exactly zero and
// inactive. Changed limits do not touch the present velocity; they apply at the next call here.
void c2dPhysics::setLinearVelocity(const Point2F& velocity) {
  touch();
  Point2F v = velocity;
  const F32 speed = v.len();
  if (speed > mMaxLinearVelocity && speed > 0.0f)
    v *= mMaxLinearVelocity / speed;
  else if (speed < mMinLinearVelocity)
    v.set(0.0f, 0.0f);
  mLinearVelocityActive = v.len() > kPhysicsTol;
  mLinearVelocity = mLinearVelocityActive ? v : Point2F(0.0f, 0.0f);
}

void c2dPhysics::setAngularVelocity(F32 w) {
  touch();
  if (std::fabs(w) > mMaxAngularVelocity)
    w = w < 0.0f ? -mMaxAngularVelocity : mMaxAngularVelocity;
  else if (std::fabs(w) < mMinAngularVelocity)
    w = 0.0f;
  mAngularVelocityActive = !nearZero(w);
  mAngularVelocity = mAngularVelocityActive ? w : 0.0f;
}

void c2dPhysics::setMinLinearVelocity(F32 v) {
  touch();
  // Capped by the maximum in force now, so a larger maximum has to be set first.
  mMinLinearVelocity = std::min(v, mMaxLinearVelocity);
}
void c2dPhysics::setMinAngularVelocity(F32 v) {
  touch();
  mMinAngularVelocity = std::min(v, mMaxAngularVelocity);
}
void c2dPhysics::setMaxLinearVelocity(F32 v) {
  touch();
  // A negative limit becomes 0, which makes setLinearVelocity reduce every velocity to zero.
  mMaxLinearVelocity = std::max(v, 0.0f);
}
void c2dPhysics::setMaxAngularVelocity(F32 v) {
  touch();
  mMaxAngularVelocity = std::max(v, 0.0f);
}

// Arms the target without testing it; arrival is looked for at the next setPosition or moving
// updateSpatial.
void c2dPhysics::setPositionTarget(const Point2F& target, bool autoStop, bool callback, bool snap, F32 margin) {
  touch();
  mPositionTarget = target;
  mPositionTargetAutoStop = autoStop;
  mPositionTargetCallback = callback;
  mPositionTargetSnap = snap;
  mPositionTargetMargin = std::max(std::fabs(margin), 0.001f);
  mPositionTargetActive = true;
}

void c2dPhysics::setRotationTarget(F32 angle, bool autoStop, bool callback, bool snap, F32 margin) {
  touch();
  // Brings the target into 0 up to 360, the range the wrap tests in rotateToRotationTarget expect:
  // -90 becomes 270 and 450 becomes 90.
  angle = std::fmod(angle, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  mRotationTarget = angle;
  mRotationTargetAutoStop = autoStop;
  mRotationTargetCallback = callback;
  mRotationTargetSnap = snap;
  mRotationTargetMargin = margin;
  mRotationTargetActive = true;
}

void c2dPhysics::setAccumulatedForce(const Point2F& force) {
  touch();
  // A total within the tolerance is dropped, so forces that small do not build up over several
  // calls.
  mAccumulatedForceActive = force.len() > kPhysicsTol;
  mAccumulatedForce = mAccumulatedForceActive ? force : Point2F(0.0f, 0.0f);
}

void c2dPhysics::setAccumulatedAngularForce(F32 force) {
  touch();
  mAccumulatedAngularForceActive = std::fabs(force) > kPhysicsTol;
  mAccumulatedAngularForce = mAccumulatedAngularForceActive ? force : 0.0f;
}

//-----------------------------------------------------------------------------
// Motion, forces and impulses

void c2dPhysics::stopMotion() {
  touch();
  stopLinearMotion();
  stopRotation();
}

// The gathered force goes too, or the next integrateForces would set the body moving again.
void c2dPhysics::stopLinearMotion() {
  touch();
  mLinearVelocity.set(0.0f, 0.0f);
  mLinearVelocityActive = false;
  mAccumulatedForce.set(0.0f, 0.0f);
  mAccumulatedForceActive = false;
}

// Auto-rotation is left alone: updateSpatial goes on turning a body whose mAutoRotation is active.
void c2dPhysics::stopRotation() {
  touch();
  mAngularVelocity = 0.0f;
  mAngularVelocityActive = false;
  mAccumulatedAngularForce = 0.0f;
  mAccumulatedAngularForceActive = false;
}

void c2dPhysics::clearForces() {
  touch();
  mAccumulatedForce.set(0.0f, 0.0f);
  mAccumulatedForceActive = false;
  mAccumulatedAngularForce = 0.0f;
  mAccumulatedAngularForceActive = false;
}

bool c2dPhysics::isStatic() const { return mImmovable || nearZero(mMass); }

void c2dPhysics::applyForce(const Point2F& force) {
  touch();
  if (isStatic()) return;
  // Scaled as it is added, so a later change of mForceScale does not affect forces already
  // gathered.
  setAccumulatedForce(mAccumulatedForce + force * mForceScale);
}

void c2dPhysics::applyAngularForce(F32 torque) {
  touch();
  if (isStatic()) return;
  setAccumulatedAngularForce(mAccumulatedAngularForce - mForceScale * torque);
}

void c2dPhysics::applyForceAtPoint(const Point2F& force, const Point2F& worldPoint) {
  touch();
  if (isStatic()) return;
  const Point2F f = force * mForceScale;
  setAccumulatedForce(mAccumulatedForce + f);
  // The turning part is subtracted, as in applyAngularForce. A force of (0, 10) applied 2 to the
  // right of the position has cross product 20 and adds -20; one acting through the position adds
  // no turn.
  setAccumulatedAngularForce(mAccumulatedAngularForce - physicsCross(worldPoint - mPosition, f));
}

void c2dPhysics::applyLinearImpulse(const Point2F& impulse) {
  touch();
  if (isStatic()) return;
  // The impulse is added as a change of velocity, without dividing by mass, and the speed limits
  // apply at once.
  setLinearVelocity(mLinearVelocity + impulse * mForceScale);
}

void c2dPhysics::applyAngularImpulse(F32 impulse) {
  touch();
  if (isStatic()) return;
  setAngularVelocity(mAngularVelocity - mForceScale * impulse);
}

void c2dPhysics::applyImpulseAtPoint(const Point2F& impulse, const Point2F& worldPoint) {
  touch();
  if (isStatic()) return;
  const Point2F j = impulse * mForceScale;
  setLinearVelocity(mLinearVelocity + j);
  setAngularVelocity(mAngularVelocity - physicsCross(worldPoint - mPosition, j));
}

//-----------------------------------------------------------------------------
// Integration

void c2dPhysics::integrateForces(F32 dt) {
  touch();
  if (!mAccumulatedForceActive && !mAccumulatedAngularForceActive) return;
  // A body at rest ignores its gathered forces but still loses them below, so they cannot burst
  // out when it is released. Since each step empties the totals, a lasting force has to be applied
  // every tick.
  if (!mAtRest) {
    setLinearVelocity(mLinearVelocity + mAccumulatedForce * (mInverseMass * dt));
    setAngularVelocity(mAngularVelocity + mInverseInertialMoment * dt * mAccumulatedAngularForce);
  }
  clearForces();
}

void c2dPhysics::applyDamping(F32 dt) {
  touch();
  if (!mDampingActive) return;
  const F32 d = mDamping * dt;
  if (mLinearVelocityActive) {
    const F32 speed = mLinearVelocity.len();
    F32 s = speed - speed * d;
    // Strong damping stops the body rather than reversing it. At speed 50 and dt 0.1, damping 2
    // leaves 40, while damping 20 would give -50 and is held at 0. The sign test below does the
    // same for rotation.
    if (s <= 0.0f) s = 0.0f;
    setLinearVelocity(speed > 0.0f ? mLinearVelocity * (s / speed) : Point2F(0.0f, 0.0f));
  }
  if (mAngularVelocityActive) {
    const F32 w = mAngularVelocity - mAngularVelocity * d;
    const bool sameSign = (mAngularVelocity > 0.0f && w > 0.0f) || (mAngularVelocity < 0.0f && w < 0.0f);
    setAngularVelocity(sameSign ? w : 0.0f);
  }
}

void c2dPhysics::updateSpatial(F32 dt, bool skipLinear) {
  touch();
  if (isStatic()) return;
  // Keeps the rotation callback back until the position is done too; the owner may delete the body
  // in it. Rotation comes first because forward movement reads the new matrix.
  CallbackHold hold(*this);
  if (mAngularVelocityActive || mAutoRotationActive) {
    // Auto-rotation replaces the angular velocity; the two are not added.
    const F32 rate = mAutoRotationActive ? mAutoRotation : mAngularVelocity;
    if (mRotationTargetActive)
      rotateToRotationTarget(rate, dt);
    else
      setRotation(mRotation + rate * dt);
  }
  if (skipLinear || !mLinearVelocityActive) return;
  Point2F step;
  // Turns the velocity to the body's own -y direction at unchanged speed. This branch comes before
  // the position target, which is then tested just at the end of the step, inside setPosition.
  if (mForwardMovementOnly) {
    const F32 speed = mLinearVelocity.len();
    setLinearVelocity(mRotationMatrix * Point2F(0.0f, -speed));
    step = mRotationMatrix * Point2F(0.0f, -speed);
  } else if (mPositionTargetActive) {
    moveToPositionTarget(dt);
    return;
  } else {
    step = mLinearVelocity;
  }
  setPosition(mPosition + step * dt);
}

F32 c2dPhysics::getPositionTargetTime(F32 dt) {
  if (!mPositionTargetActive || mPositionTargetBusy) return dt;
  if (nearZero(dt) && physicsLessEq((mPositionTarget - mPosition).len(), mPositionTargetMargin)) return dt;
  const Point2F step = mLinearVelocity * dt;
  const F32 stepSq = step.lenSquared();
  // A body that does not move reaches nothing within the step.
  if (stepSq <= 0.0f) return dt;
  // u is the fraction of the step at which the body passes closest to the target. With step (10,
  // 0) and the target 4 ahead, u = 40 / 100 = 0.4, so a dt of 0.1 gives 0.04. A target off to the
  // side by more than the margin gives the full dt.
  const F32 u = physicsDot(step, mPositionTarget - mPosition) / stepSq;
  if (physicsGreaterEq(u, 0.0f) && physicsLessEq(u, 1.0f) &&
      physicsLessEq((mPosition + step * u - mPositionTarget).len(), mPositionTargetMargin))
    return u * dt;
  return dt;
}

// Tests the whole path of the step, so a fast body cannot jump over its target. It still travels
// the full step when the target lies midway; snapping is what brings it back. Callers must have a
// CallbackHold open, since its end is what delivers the callback.
void c2dPhysics::moveToPositionTarget(F32 dt) {
  if (!mPositionTargetActive || mPositionTargetBusy) return;
  mPositionTargetBusy = true;
  bool reached = false;
  if (nearZero(dt)) {
    reached = physicsLessEq((mPositionTarget - mPosition).len(), mPositionTargetMargin);
  } else {
    const Point2F old = mPosition;
    const Point2F step = mLinearVelocity * dt;
    mPosition = old + step;
    mSpatialDirty = true;
    const F32 stepSq = step.lenSquared();
    if (stepSq > 0.0f) {
      const F32 u = physicsDot(step, mPositionTarget - old) / stepSq;
      if (physicsGreaterEq(u, 0.0f) && physicsLessEq(u, 1.0f))
        reached = physicsLessEq((old + step * u - mPositionTarget).len(), mPositionTargetMargin);
    } else {
      reached = physicsLessEq((mPositionTarget - old).len(), mPositionTargetMargin);
    }
  }
  if (reached) positionTargetReached();
  mPositionTargetBusy = false;
}

void c2dPhysics::positionTargetReached() {
  // Disarmed first, so one target is reported once; setPositionTarget arms it again.
  mPositionTargetActive = false;
  if (mPositionTargetAutoStop) setLinearVelocity(Point2F(0.0f, 0.0f));
  if (mPositionTargetSnap) {
    mPosition = mPositionTarget;
    mSpatialDirty = true;
  }
  if (mPositionTargetCallback) raiseCallback(PendingPositionTarget);
}

void c2dPhysics::rotateToRotationTarget(F32 rate, F32 dt) {
  if (!mRotationTargetActive || mRotationTargetBusy) return;
  mRotationTargetBusy = true;
  const F32 m = mRotationTargetMargin, target = mRotationTarget;
  bool reached = false;
  if (nearZero(dt) || nearZero(rate)) {
    reached = physicsLessEq(std::fabs(mRotation - target), m);
  } else {
    // Saved because setRotation overwrites mRotation with the wrapped angle, while the tests need
    // the unwrapped sweep from old to r.
    const F32 old = mRotation;
    const F32 step = rate * dt;
    const F32 r = old + step;
    setRotation(r);
    // A sweep of a full turn meets any target. Past either end the sweep splits in two: from 10 by
    // -30, r is -20, and targets up to 10 or from 340 are met. From 350 by 30, r is 380, and
    // targets from 350 or up to 20 are met.
    if (physicsGreaterEq(std::fabs(m + step), 360.0f))
      reached = true;
    else if (r < 0.0f)
      reached = physicsLessEq(target, old + m) || physicsGreaterEq(target, r - m + 360.0f);
    else if (r > 360.0f)
      reached = physicsGreaterEq(target, old - m) || physicsLessEq(target, r + m - 360.0f);
    else
      reached = physicsGreaterEq(target, std::min(old, r) - m) && physicsLessEq(target, std::max(old, r) + m);
  }
  if (reached) rotationTargetReached();
  mRotationTargetBusy = false;
}

void c2dPhysics::rotationTargetReached() {
  mRotationTargetActive = false;
  // Both sources of turning are stopped, since either may have been driving the body.
  if (mRotationTargetAutoStop) {
    setAngularVelocity(0.0f);
    setAutoRotation(0.0f);
  }
  if (mRotationTargetSnap) setRotation(mRotationTarget);
  if (mRotationTargetCallback) raiseCallback(PendingRotationTarget);
}

void c2dPhysics::raiseCallback(U8 which) {
  if (mOwner) mPendingCallbacks |= which;
}

void c2dPhysics::flushCallbacks() {
  // Copied and cleared before any call, so a callback that moves the body does not deliver the
  // same bits again. From the first call on, just locals are used; the SimObjectPtr turns null if
  // the owner is deleted.
  const U8 pending = mPendingCallbacks;
  mPendingCallbacks = 0;
  // The owner (and this body with it) may be gone after any callback.
  SimObjectPtr<SimObject> owner(mOwner ? mOwner->getPhysicsOwnerObject() : nullptr);
  if ((pending & PendingRotationTarget) && owner) Con::executef(owner, 1, "onRotationTarget");
  if ((pending & PendingPositionTarget) && owner) Con::executef(owner, 1, "onPositionTarget");
}

//-----------------------------------------------------------------------------
// Tick interpolation

void c2dPhysics::resetTickPosition() {
  touch();
  mPreTickPosition = mPostTickPosition = mRenderTickPosition = mPosition;
}

// Shifts the last tick's end into the start of the new one, so it belongs once per tick, after the
// body has moved.
void c2dPhysics::updateTickPosition() {
  touch();
  mPreTickPosition = mPostTickPosition;
  mRenderTickPosition = mPostTickPosition;
  mPostTickPosition = mPosition;
}

void c2dPhysics::moveTickPosition(const Point2F& position) {
  touch();
  mPreTickPosition = mPostTickPosition;
  mRenderTickPosition = mPostTickPosition;
  mPostTickPosition = position;
  // Comes last because a target callback raised here may delete the body.
  setPosition(position);
}

void c2dPhysics::interpolatePosition(F32 t) {
  // t is the share of the tick still to go: 1 draws the previous position, 0 the current one. From
  // 0 to 10, t = 0.25 gives 7.5. Drawing does not call touch, so a sleeping body stays asleep.
  mRenderTickPosition = mPostTickPosition * (1.0f - t) + mPreTickPosition * t;
}

void c2dPhysics::resetTickRotation() {
  touch();
  mPreTickRotation = mPostTickRotation = mRenderTickRotation = mRotation;
}

namespace {
// Keeps the previous angle within 180 degrees of the current one, so the
// interpolation turns the short way.
void unwrapPrevious(F32& previous, F32 current) {
  // From 350 to 10 the previous angle becomes -10, so halfway is 0 instead of 180.
  if (previous - current > 180.0f)
    previous -= 360.0f;
  else if (current - previous > 180.0f)
    previous += 360.0f;
}
}  // namespace

void c2dPhysics::updateTickRotation() {
  touch();
  mPreTickRotation = mPostTickRotation;
  mRenderTickRotation = mPostTickRotation;
  mPostTickRotation = mRotation;
  // Shifts mPreTickRotation alone, possibly outside one turn; the next tick replaces it from
  // mPostTickRotation, so the shifts do not add up.
  unwrapPrevious(mPreTickRotation, mPostTickRotation);
}

void c2dPhysics::moveTickRotation(F32 degrees) {
  touch();
  mPreTickRotation = mPostTickRotation;
  mRenderTickRotation = mPostTickRotation;
  mPostTickRotation = degrees;
  unwrapPrevious(mPreTickRotation, mPostTickRotation);
  setRotation(degrees);
}

void c2dPhysics::interpolateRotation(F32 t) {
  mRenderTickRotation = std::fmod((1.0f - t) * mPostTickRotation + t * mPreTickRotation, 360.0f);
  // The matrices now follow the drawn angle, not mRotation, until setRotation or another call here
  // rebuilds them.
  updateRotationMatrix(mRenderTickRotation);
}
