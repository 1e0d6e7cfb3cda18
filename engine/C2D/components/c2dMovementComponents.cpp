/*
 * Moves or turns an owner scene object on updates, and holds the base that the combat components
 * share. The base accepts only a c2dSceneObject as container and keeps it as the owner; each
 * update asks for the owner again, as it may have been deleted or replaced. The following
 * components look their target up by name, while the forward and wave movers work from the owner's
 * own rotation or position. The time helpers turn float milliseconds into integers within range.
 */
#include "C2D/components/c2dMovementComponents.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "core/stringTable.h"

namespace {
constexpr F32 kMovementDegreesPerRadian = 180.0f / F32(M_PI);
constexpr F32 kMoveRadiansPerDegree = F32(M_PI) / 180.0f;
}  // namespace

static_assert(std::is_standard_layout_v<SimObjectPtr<SimObject>>,
              "an object field read through its console type reads the pointer, which comes first");

//-----------------------------------------------------------------------------
// The shared frame

U32 c2dMillisecondsToU32(F32 value) {
  if (!(value > 0.0f)) return 0;  // NaN too
  // The limit is 2 to the power 32 because the largest U32 has no exact float; converting a float
  // out of range is undefined, so it is clamped first.
  if (value >= 4294967296.0f) return std::numeric_limits<U32>::max();
  return U32(value);
}

S32 c2dMillisecondsToS32(F32 value) {
  // NaN would fail both range tests below and reach the conversion, so it is caught first.
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<S32>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<S32>::min();
  return S32(value);
}

void c2dReadyComponent::initPersistFields() {
  Parent::initPersistFields();
  addProtectedField("Owner", TypeSimObjectPtr, Offset(mOwnerObject, c2dReadyComponent), &setOwnerField,
                    &defaultProtectedGetFn);
}

void c2dReadyComponent::setObjectField(SimObjectPtr<SimObject>& slot, const char* text) {
  slot = text && *text ? Sim::findObject(text) : nullptr;
}

bool c2dReadyComponent::setOwnerField(ConsoleObject* object, const char* data) {
  // Only another scene object can become the owner; any other text leaves it.
  if (auto* owner = dynamic_cast<c2dSceneObject*>(Sim::findObject(data)))
    static_cast<c2dReadyComponent*>(object)->mOwnerObject = owner;
  return false;
}

c2dSceneObject* c2dReadyComponent::getOwnerObject() const {
  return dynamic_cast<c2dSceneObject*>(mOwnerObject.getObject());
}

bool c2dReadyComponent::onComponentAdd(SimComponent* owner) {
  // The script callback may delete either of us.
  SimObjectPtr<c2dReadyComponent> self(this);
  SimObjectPtr<SimComponent> container(owner);
  if (!Parent::onComponentAdd(owner) || self.isNull() || container.isNull()) return false;
  auto* sceneObject = dynamic_cast<c2dSceneObject*>(owner);
  if (!sceneObject) {
    Con::warnf("%s::onComponentAdd - Must be added to a c2dSceneObject.", getClassName());
    return false;
  }
  // Stored before the hook runs, so an override of onOwnerAccepted can already use
  // getOwnerObject().
  mOwnerObject = sceneObject;
  onOwnerAccepted(sceneObject);
  return true;
}

//-----------------------------------------------------------------------------
// FaceObjectComponent

IMPLEMENT_CONOBJECT(FaceObjectComponent);

void FaceObjectComponent::initPersistFields() {
  Parent::initPersistFields();
  addField("object", TypeString, Offset(mObjectName, FaceObjectComponent));
  addField("turnspeed", TypeF32, Offset(mTurnSpeed, FaceObjectComponent));
  addField("rotationOffset", TypeF32, Offset(mRotationOffset, FaceObjectComponent));
}

void FaceObjectComponent::onOwnerAccepted(c2dSceneObject*) {
  // An empty name is only reported; the component is still added, and onUpdate does nothing until
  // a name is set.
  if (!mObjectName || !*mObjectName) Con::errorf("FaceObjectComponent has no object to follow");
}

void FaceObjectComponent::onPostUpdate() {
  if (c2dSceneObject* owner = getOwnerObject()) owner->setUsesPhysics(true);
}

void FaceObjectComponent::onUpdate() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner || !mObjectName || !*mObjectName) return;
  c2dSceneObject* target = lookUp(mTarget, mObjectName);
  if (!target) {
    Con::errorf("FaceObjectComponent invalid object (%s)", mObjectName);
    return;
  }
  const Point2F& from = owner->getPhysics().getPosition();
  const Point2F& to = target->getPhysics().getPosition();
  // atan2 gives 0 along positive x, while rotation 0 faces negative y, hence the 90: a target
  // straight along positive x gives 90, one at smaller y with the same x gives 0, both before the
  // offset.
  const F32 angle = std::atan2(to.y - from.y, to.x - from.x) * kMovementDegreesPerRadian + 90.0f + mRotationOffset;
  // A turn speed of 0 means no gradual turn: the angle is set at once.
  if (mTurnSpeed == 0.0f)
    owner->setRotation(angle);
  else
    owner->rotateTo(angle, mTurnSpeed, true, false, true, 0.1f);
}

//-----------------------------------------------------------------------------
// MoveForwardComponent

IMPLEMENT_CONOBJECT(MoveForwardComponent);

void MoveForwardComponent::initPersistFields() {
  Parent::initPersistFields();
  addField("speed", TypeF32, Offset(mSpeed, MoveForwardComponent));
  addField("angleOffset", TypeF32, Offset(mAngleOffset, MoveForwardComponent));
  addField("updateRate", TypeF32, Offset(mUpdateRate, MoveForwardComponent));
}

void MoveForwardComponent::onPostUpdate() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  owner->setUsesPhysics(true);
  // Zero makes the next onUpdate set the velocity without waiting.
  mNextUpdate = 0;
}

void MoveForwardComponent::onUpdate() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  const U32 now = Sim::getSimTime();
  if (mNextUpdate > now) return;
  const F32 a = std::fmod(owner->getPhysics().getRotation() + mAngleOffset, 360.0f) * kMoveRadiansPerDegree;
  // A turn between due updates does not steer the owner until the next one. Rotation 90 with no
  // offset and speed 5 gives (5, 0).
  owner->setLinearVelocity(Point2F(std::sin(a) * mSpeed, -std::cos(a) * mSpeed));
  mNextUpdate = c2dMillisecondsToU32(F32(now) + mUpdateRate * 1000.0f);
}

//-----------------------------------------------------------------------------
// MoveTowardComponent

IMPLEMENT_CONOBJECT(MoveTowardComponent);

void MoveTowardComponent::initPersistFields() {
  Parent::initPersistFields();
  addField("object", TypeString, Offset(mObjectName, MoveTowardComponent));
  addField("speed", TypeF32, Offset(mSpeed, MoveTowardComponent));
}

void MoveTowardComponent::onOwnerAccepted(c2dSceneObject*) {
  if (!mObjectName || !*mObjectName) Con::errorf("MoveTowardComponent has no object to follow");
}

void MoveTowardComponent::onPostUpdate() {
  if (c2dSceneObject* owner = getOwnerObject()) owner->setUsesPhysics(true);
}

void MoveTowardComponent::onUpdate() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner || !mObjectName || !*mObjectName) return;
  c2dSceneObject* target = lookUp(mTarget, mObjectName);
  if (!target) {
    Con::errorf("MoveTowardComponent invalid object (%s)", mObjectName);
    return;
  }
  // The move is issued again on each update, so the owner follows a target that moves.
  owner->moveTo(target->getPhysics().getPosition(), mSpeed, false, false, false, 0.1f);
}

//-----------------------------------------------------------------------------
// MoveWaveComponent

IMPLEMENT_CONOBJECT(MoveWaveComponent);

S32 MoveWaveComponent::smPhaseCounter = 0;

void MoveWaveComponent::initPersistFields() {
  Parent::initPersistFields();
  addProtectedField("direction", TypeString, Offset(mDirection, MoveWaveComponent), &setDirectionField,
                    &defaultProtectedGetFn);
  addField("speed", TypeF32, Offset(mSpeed, MoveWaveComponent));
  addField("useWaveOffset", TypeBool, Offset(mUseWaveOffset, MoveWaveComponent));
  addField("waveOffset", TypeS32, Offset(mWaveOffset, MoveWaveComponent));
}

bool MoveWaveComponent::setDirectionField(ConsoleObject* object, const char* data) {
  // Kept in its own letter case: "right" and "Right" go different ways, and
  // the shared interned copy would take whichever case came first.
  static_cast<MoveWaveComponent*>(object)->mDirection = StringTable->insert(data, true);
  return false;
}

void MoveWaveComponent::onOwnerAccepted(c2dSceneObject*) {
  // The counter is shared by all wave components, so those added one after another start out of
  // step: it runs 3, 6, 9, 12, 15, 0, giving phases 0.15 to 0.75 and then 0.
  smPhaseCounter += 3;
  if (smPhaseCounter > 15) smPhaseCounter = 0;
  mWavePhase = 0.05f * F32(smPhaseCounter);
  while (mWavePhase > 0.99f) mWavePhase -= 0.99f;
}

void MoveWaveComponent::onPostUpdate() {
  if (c2dSceneObject* owner = getOwnerObject()) owner->setUsesPhysics(true);
}

void MoveWaveComponent::updateMove() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  // Once the sign is 1 or -1 it is kept, so a later change of direction has no effect. The match
  // is exact in letter case: anything but "right" goes towards negative x.
  if (mDirectionSign != 1 && mDirectionSign != -1)
    mDirectionSign = mDirection && std::strcmp(mDirection, "right") == 0 ? 1 : -1;
  // The turn is made before the step, so a phase that has passed 0.99 is brought back, and it
  // swings between about -0.99 and 0.99.
  if (mWavePhase > 0.99f || mWavePhase < -0.99f) mPhaseStep = -mPhaseStep;
  mWavePhase += mPhaseStep;
  const Point2F& at = owner->getPhysics().getPosition();
  // The target is relative to the present position, so the sine sets how far y changes per move,
  // not the height itself: at (10, 5) with speed 4, sign 1 and phase 0 it is (14, 5).
  const Point2F target(at.x + F32(mDirectionSign) * mSpeed, at.y + std::sin(mWavePhase) * mSpeed);
  owner->moveTo(target, mSpeed, false, false, false, 0.1f);
}
