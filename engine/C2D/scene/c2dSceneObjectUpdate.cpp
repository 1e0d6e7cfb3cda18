// What a scene object does in its scene graph's three tick passes and
// between ticks.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "C2D/sprites/c2dAnimatedSprite.h"
#include "C2D/sprites/c2dChunkedSprite.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/sprites/c2dShapeVector.h"
#include "C2D/sprites/c2dScroller.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "C2D/sprites/c2dTextObject.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"

namespace {
constexpr F32 kUpdateTol = c2dPhysics::Tolerance;
// Bodies are left this far apart after an impact.
constexpr F32 kMoveSeparation = 0.001f;
}  // namespace

void c2dSceneObject::classifyTickPasses() {
  // Only these classes are known to keep every pass, and what the passes
  // call, as the base has them; any other class gets the full passes.
  const std::type_info& type = typeid(*this);
  if (type == typeid(c2dSceneObject) || type == typeid(c2dStaticSprite) || type == typeid(c2dShapeVector) ||
      type == typeid(c2dChunkedSprite))
    mTickPasses = TickPassesBase;
  else if (type == typeid(c2dTileMap) || type == typeid(c2dTileLayer) || type == typeid(c2dAnimatedSprite) ||
           type == typeid(c2dParticleEffect) || type == typeid(c2dScroller) || type == typeid(c2dTextObject))
    mTickPasses = TickPassesBaseEnds;  // their own integrate pass only
  else
    mTickPasses = TickPassesOwn;
}

bool c2dSceneObject::hasBaseTickPasses() {
  if (mTickPasses == TickPassesUnknown) classifyTickPasses();
  return mTickPasses == TickPassesBase;
}

bool c2dSceneObject::integrateIsIdle() const {
  // integrateObject and integratePhysics, branch by branch: nothing moves,
  // turns, is pushed, follows a parent or a camera, meets a limit, expires,
  // collides or has a callback waiting, and the bounds are up to date.
  if (!mIntegrated || getIsMounted() || mAutoMountRotationActive || mWorldLimitMode != WORLD_LIMIT_OFF ||
      mLifetimeActive || !mMountedCameraWindow.isNull() ||
      (!mAttachedGuiControl.isNull() && !mAttachedGuiWindow.isNull()))
    return false;
  const c2dPhysics& body = mPhysics;
  if (body.mSpatialDirty || body.mPendingCallbacks || body.mAccumulatedForceActive ||
      body.mAccumulatedAngularForceActive || body.mLinearVelocityActive || body.mAngularVelocityActive ||
      body.mAutoRotationActive)
    return false;
  if (mCollisionActiveSend && !mCollisionSuppress) return false;
  const bool sceneForce = mSceneGraph && mSceneGraph->getConstantForceActive();
  return !((body.mConstantForceActive || sceneForce) && !body.mImmovable && std::fabs(body.mMass) >= kUpdateTol &&
           !body.mAtRest);
}

bool c2dSceneObject::tickPassIsIdle(U32 pass) {
  if (mTickPasses == TickPassesUnknown) classifyTickPasses();
  if (mTickPasses == TickPassesOwn) return false;
  if (pass == 0) return !getIsMounted();
  if (pass == 2) return !mSceneGraph || (!mUpdateCallback && getComponentCount() == 0);
  return (mTickPasses == TickPassesBase || (mTickPasses == TickPassesBaseEnds && ownIntegrateIsIdle())) &&
         integrateIsIdle();
}

namespace {
bool sameBits(F32 a, F32 b) { return std::bit_cast<U32>(a) == std::bit_cast<U32>(b); }
bool sameBits(const Point2F& a, const Point2F& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }
}  // namespace

bool c2dSceneObject::tickIsQuiet() {
  if (!hasBaseTickPasses() || getIsMounted() || (mSceneGraph && (mUpdateCallback || getComponentCount() != 0)) ||
      !integrateIsIdle() || !mLinkPoints.empty() || !mLinkPointAngleSet)
    return false;
  // integrateIdle would write what is there already.
  const c2dPhysics& body = mPhysics;
  return sameBits(body.mPreTickPosition, body.mPostTickPosition) &&
         sameBits(body.mRenderTickPosition, body.mPostTickPosition) &&
         sameBits(body.mPostTickPosition, body.mPosition) && sameBits(body.mPreTickRotation, body.mPostTickRotation) &&
         sameBits(body.mRenderTickRotation, body.mPostTickRotation) &&
         sameBits(body.mPostTickRotation, body.mRotation) && sameBits(body.mRotation + mMountRotation, mLinkPointAngle);
}

void c2dSceneObject::integrateIdle() {
  mPhysics.updateTickPosition();
  mPhysics.updateTickRotation();
  // The full pass makes these anew from the same angle: only link points to
  // place or a new angle change anything.
  const F32 angle = mPhysics.getRotation() + mMountRotation;
  if (!mLinkPoints.empty() || !mLinkPointAngleSet || !sameBits(angle, mLinkPointAngle)) updateLinkPointsWorld();
}

void c2dSceneObject::preIntegrate(F32, F32, c2dDebugStats&) {
  // A rigid mount moves with its parent, never by forces of its own.
  if (getIsMounted() && mMountForce < kUpdateTol) mPhysics.clearForces();
}

void c2dSceneObject::integrateObject(F32, F32 elapsed, c2dDebugStats& stats) {
  // Target callbacks and the lifetime may end this object.
  SimObjectPtr<c2dSceneObject> self(this);
  if (mIntegrated && !(mSceneGraph && mSceneGraph->getUpdateSuspend() > 0)) {
    integratePhysics(elapsed, stats);
    if (!self) return;
  }
  if (mAutoMountRotationActive) mMountRotation = std::fmod(mAutoMountRotation * elapsed + mMountRotation, 360.0f);
  if (getIsMounted()) {
    updateMount(elapsed);
  } else {
    mPhysics.updateTickPosition();
    mPhysics.updateTickRotation();
  }
  if (mWorldLimitMode != WORLD_LIMIT_OFF) {
    checkWorldLimits(elapsed);
    if (!self) return;
  }
  mIntegrated = true;
  if (mLifetimeActive) {
    updateLifetime(elapsed);
    if (!self) return;
  }
  updateSpatialConfig(true);
  if (c2dSceneWindow* window = getMountedCameraWindow()) window->updateCameraMount(elapsed);
  if (!mAttachedGuiControl.isNull() && !mAttachedGuiWindow.isNull()) updateAttachedGui();
}

void c2dSceneObject::postIntegrate(F32, F32, c2dDebugStats&) {
  if (!mSceneGraph) return;
  SimObjectPtr<c2dSceneObject> self(this);
  onUpdate();
  if (!self) return;
  if (mUpdateCallback && getNamespace()) Con::executef(this, 1, "onUpdate");
}

void c2dSceneObject::integratePhysics(F32 elapsed, c2dDebugStats& stats) {
  SimObjectPtr<c2dSceneObject> self(this);
  // Target callbacks wait until the body is done with this step.
  holdBodyCallbacks();
  const bool rigidMount = getIsMounted() && mMountForce < kUpdateTol;
  if (!rigidMount) {
    const c2dSceneGraph* scene = mSceneGraph;
    const bool sceneForce = scene && scene->getConstantForceActive();
    const F32 mass = mPhysics.getMass();
    if ((mPhysics.getConstantForceActive() || sceneForce) && !mPhysics.getImmovable() && std::fabs(mass) >= kUpdateTol &&
        !mPhysics.getAtRest()) {
      Point2F force = mPhysics.getConstantForce() * (mPhysics.getGraviticConstantForce() ? mass : 1.0f);
      if (sceneForce) force += scene->getConstantForce() * (scene->getGraviticConstantForce() ? mass : 1.0f);
      mPhysics.applyForce(force);
    }
    mPhysics.integrateForces(elapsed);
  }
  mPhysics.applyDamping(elapsed);
  if (!mCollisionActiveSend || mCollisionSuppress)
    mPhysics.updateSpatial(elapsed, false);
  else
    moveWithCollisions(elapsed, stats);
  // A collision callback may have deleted the object.
  if (!self) return;
  releaseBodyCallbacks();
  if (!self) return;
  updateSpatialConfig(false);
}

void c2dSceneObject::moveWithCollisions(F32 elapsed, c2dDebugStats& stats) {
  // At most this many rounds a tick, whatever the script asked for.
  constexpr U32 kMaxRounds = 64;
  SimObjectPtr<c2dSceneObject> self(this);
  U32 max = std::clamp<U32>(mPhysics.getCollisionMaxIterations(), 1u, kMaxRounds);
  if (S32(mPhysics.getCollisionMaxIterations()) < 1) max = 1;
  if (mPhysics.getCollisionResponse() == c2dPhysics::RIGID_RESPONSE && max < 3) max = 3;
  F32 t = elapsed;
  U32 i = 0;
  bool finalStep = false;
  // Separating from an overlap moves the object without a sweep.
  const Point2F start = mPhysics.getPosition();
  bool separated = false;
  for (;;) {
    updateSpatialConfig(false);
    c2dCollisionStatus record;
    const bool found = checkCollisions(mPhysics.getPositionTargetTime(t), record, stats);
    if (!self) return;
    if (found && record.overlapped) separated = true;
    if (!found || !record.handled || mPhysics.isStatic() || !mUsesPhysics) {
      // An object that does not send physics has just resolved every contact of
      // this tick from here: a second search would report each one twice.
      if (!found && (!mCollisionPhysicsSend || mPhysics.getAtRest())) {
        const F32 target = mPhysics.getPositionTargetTime(t);
        mPhysics.updateSpatial(target, false);
        t = 0.0f;
        break;
      }
      finalStep = true;
      break;
    }
    if (!record.overlapped) {
      mPhysics.updateSpatial(record.collisionTime, true);
      t -= record.collisionTime;
    } else if (max == 1) {
      max = 2;
    }
    if (++i >= max || t <= 0.0f) break;
  }
  if (finalStep) {
    const F32 target = mPhysics.getPositionTargetTime(t);
    c2dCollisionStatus record;
    if (checkCollisions(target, record, stats) && record.overlapped) separated = true;
    if (!self) return;
    mPhysics.updateSpatial(target, false);
    t = 0.0f;
  }
  mPhysics.updateSpatial(t, true);
  if (separated) keepOutOfFixedBodies(start, elapsed);
}

void c2dSceneObject::keepOutOfFixedBodies(const Point2F& from, F32 elapsed) {
  const Point2F to = mPhysics.getPosition();
  if (!(elapsed > 0.0f) || to == from || mIsTrigger || !respondsPhysically(true)) return;
  if (!mSceneGraph || !mSceneGraph->getContainerReady()) return;
  if (mPhysics.getCollisionDetection() == c2dPhysics::CUSTOM_DETECTION) return;
  // Everything the object's bounds passed over between the two positions
  // (the bounds brought up to the end position first).
  updateSpatialConfig(false);
  RectF area = getContainerBounds();
  const Point2F back = from - to;
  if (back.x < 0.0f) area.point.x += back.x;
  area.extent.x += std::fabs(back.x);
  if (back.y < 0.0f) area.point.y += back.y;
  area.extent.y += std::fabs(back.y);
  mCandidates.clear();
  mSceneGraph->getContainer().findInRect(
      area, getCollisionLayers(), getCollisionGroups(), true, false,
      [](c2dSceneObject* candidate, void* user) {
        static_cast<Vector<c2dSceneObject*>*>(user)->push_back(candidate);
      },
      &mCandidates, this);

  // An immovable body the object was clear of at the start may be neither
  // under its end nor between its two positions (the body is convex, and so
  // is the distance between two convex shapes along a straight move: backing
  // up to the first touch leaves the object outside every such body).
  F32 first = elapsed;
  bool wrong = false;
  auto test = [&](const Point2F& a, const Point2F& b, c2dSceneObject* candidate, c2dPhysics* body,
                  c2dCollisionStatus& record) {
    record = c2dCollisionStatus();
    record.srcObject = this;
    record.dstObject = candidate;
    record.dstPhysics = body;
    return mPhysics.sweepBetween(a, b, elapsed, record);
  };
  for (c2dSceneObject* candidate : mCandidates) {
    if (candidate->mCollisionSuppress || !candidate->mCollisionActiveReceive) continue;
    for (c2dPhysics* body : candidate->getCollisionAreaList(area)) {
      if (!body->getImmovable() || body->getCollisionDetection() == c2dPhysics::CUSTOM_DETECTION) continue;
      c2dCollisionStatus forward, end, backward;
      const bool hit = test(from, to, candidate, body, forward);
      const bool inside = test(to, to, candidate, body, end) && end.overlapped;
      if (hit && forward.overlapped) {
        // In it at the start already: the ordinary separation takes it out,
        // but this move may not take it deeper (overlap times are depths,
        // negative for polygons).
        if (inside && std::fabs(end.collisionTime) > std::fabs(forward.collisionTime) + kMoveSeparation) {
          wrong = true;
          first = 0.0f;
        }
        continue;
      }
      const bool crossed = !inside && hit && test(to, from, candidate, body, backward) && !backward.overlapped;
      if (!inside && !crossed) continue;
      wrong = true;
      first = std::min(first, hit ? std::max(forward.collisionTime, 0.0f) : 0.0f);
    }
  }
  mCandidates.clear();
  if (!wrong) return;
  // Back to just before the first touch along the move, as an impact leaves it.
  const Point2F step = (to - from) * (first / elapsed);
  const F32 length = step.len();
  const F32 kept = length > kMoveSeparation ? (length - kMoveSeparation) / length : 0.0f;
  mPhysics.setPosition(from + step * kept);
}

bool c2dSceneObject::respondsPhysically(bool send) const {
  if (!(send ? mCollisionPhysicsSend : mCollisionPhysicsReceive)) return false;
  if (mPhysics.getAtRest()) return false;
  if (getIsMounted() && mMountForce < kUpdateTol) return false;
  if (mPhysics.getImmovable()) return false;
  return std::fabs(mPhysics.getMass()) >= kUpdateTol;
}

bool c2dSceneObject::gatherCandidates(F32 time) {
  mCandidates.clear();
  if (!mSceneGraph || !mSceneGraph->getContainerReady()) return false;
  RectF swept;
  mSceneGraph->getContainer().findCollisionCandidates(
      this, time,
      [](c2dSceneObject* candidate, void* user) {
        static_cast<Vector<c2dSceneObject*>*>(user)->push_back(candidate);
      },
      &mCandidates, swept);
  mSwept = swept;
  return !mCandidates.empty();
}

void c2dSceneObject::testCandidates(F32 time, c2dCollisionStatus& status, bool skipDeletePending) {
  status.srcPhysics = &mPhysics;
  status.srcObject = this;
  for (c2dSceneObject* candidate : mCandidates) {
    if (candidate->mCollisionSuppress || !candidate->mCollisionActiveReceive) continue;
    if (skipDeletePending && candidate->getDeletePending()) continue;
    status.dstObject = candidate;
    for (c2dPhysics* body : candidate->getCollisionAreaList(mSwept)) {
      status.dstPhysics = body;
      if (c2dPhysics::calculateCollision(time, status)) mCollisionList.push_back(status);
    }
  }
}

bool c2dSceneObject::checkCollisions(F32 time, c2dCollisionStatus& status, c2dDebugStats& stats) {
  SimObjectPtr<c2dSceneObject> self(this);
  for (U32 round = 0;; round++) {
    status.handled = false;
    status.collided = false;
    if (!gatherCandidates(time)) return false;
    mCollisionList.clear();
    stats.collisionCandidates += mCandidates.size();
    c2dCollisionStatus probe = status;
    testCandidates(time, probe, false);
    mCandidates.clear();
    // A trigger reports every contact and resolves none, so it neither
    // stops nor pushes anything.
    if (!mCollisionPhysicsSend || mPhysics.getAtRest() || mIsTrigger) {
      if (!mCollisionList.empty()) resolveCollisions(mCollisionList, stats);
      if (self) mCollisionList.clear();
      return false;
    }
    if (mCollisionList.empty()) return false;
    U32 best = 0;
    for (U32 k = 1; k < mCollisionList.size(); k++)
      if (mCollisionList[k].collisionTime < mCollisionList[best].collisionTime) best = k;
    status = mCollisionList[best];
    mCollisionList.clear();
    status.srcSolve = respondsPhysically(true);
    status.dstSolve = status.dstObject && status.dstObject->respondsPhysically(false);
    const bool rigidSrc = status.srcSolve && mPhysics.getCollisionResponse() == c2dPhysics::RIGID_RESPONSE;
    const bool rigidDst = status.dstSolve && status.dstPhysics &&
                          status.dstPhysics->getCollisionResponse() == c2dPhysics::RIGID_RESPONSE;
    if ((!rigidSrc && !rigidDst) || status.overlapped || status.collisionTime != 0.0f) {
      dispatchCollision(status, stats);
      return true;
    }
    // A resting rigid contact: take out the approach and step off the surface.
    c2dPhysics::respondClamp(rigidSrc, rigidDst, status, 0);
    c2dPhysics::pushAlongNormal(status);
    updateSpatialConfig(false);
    if (round >= 1) return true;
  }
}

namespace {
// The object registered under this id and serial when it is still the one
// kept (a later object may take a deleted one's id and address).
c2dSceneObject* stillAlive(SimObjectId id, U64 serial, const c2dSceneObject* object) {
  return object && Sim::findLiveObject(id, serial) == object ? const_cast<c2dSceneObject*>(object) : nullptr;
}

// After the callbacks: a destination they deleted is none in the record (its
// body went with it).
void forgetDeletedDestination(c2dCollisionStatus& status, const c2dSceneObject* dst) {
  if (dst) return;
  status.dstObject = nullptr;
  status.dstPhysics = nullptr;
}
}  // namespace

void c2dSceneObject::dispatchCollision(c2dCollisionStatus& status, c2dDebugStats& stats) {
  SimObjectPtr<c2dSceneObject> self(this);
  c2dSceneObject* dst = status.dstObject;
  const SimObjectId dstId = dst ? dst->getId() : 0;
  const U64 dstSerial = dst ? dst->getObjectSerial() : 0;
  stats.contactPoints += status.contactCount;
  if (mPhysics.getContactHistoryOn() && !status.overlapped &&
      !Con::getBoolVariable("$pref::C2D::contactHistorySolvedOnly", true))
    mPhysics.addContactHistory(status);
  if (status.srcSolve || status.dstSolve) {
    stats.collisionsHandled++;
    c2dPhysics::resolveCollision(status);
    if (!self) return;
    dst = stillAlive(dstId, dstSerial, dst);
    status.dstObject = dst;
  }
  if (mCollisionCallback) {
    onCollision(status);
    if (!self) return;
    dst = stillAlive(dstId, dstSerial, dst);
  }
  if (dst && dst->mCollisionCallback && Con::getBoolVariable("$pref::C2D::dualCollisionCallbacks", true)) {
    c2dCollisionStatus mirrored;
    c2dPhysics::mirrorCollisionStatus(status, mirrored);
    dst->onCollision(mirrored);
    if (!self) return;
    dst = stillAlive(dstId, dstSerial, dst);
  }
  // The record no longer names a destination its callbacks deleted.
  forgetDeletedDestination(status, dst);
  notifyCollision(&status);
  if (!self) return;
  dst = stillAlive(dstId, dstSerial, dst);
  if (dst) dst->notifyCollision(&status);
}

void c2dSceneObject::resolveCollisions(Vector<c2dCollisionStatus>& list, c2dDebugStats& stats) {
  SimObjectPtr<c2dSceneObject> self(this);
  // Walk a copy: a callback may cast again and refill the list.
  mResolveList.clear();
  for (const c2dCollisionStatus& r : list) mResolveList.push_back(r);
  std::sort(mResolveList.begin(), mResolveList.end(),
            [](const c2dCollisionStatus& a, const c2dCollisionStatus& b) { return a.collisionTime < b.collisionTime; });
  mResolveIds.clear();
  for (const c2dCollisionStatus& r : mResolveList)
    mResolveIds.push_back(r.dstObject ? ResolveKey{r.dstObject->getId(), r.dstObject->getObjectSerial()}
                                      : ResolveKey{0, 0});
  const U32 count = mResolveList.size();
  for (U32 k = 0; k < count; k++) {
    if (!self) return;
    // A callback may also run this; the buffer is then someone else's.
    if (k >= mResolveList.size()) return;
    c2dCollisionStatus status = mResolveList[k];
    c2dSceneObject* dst = stillAlive(mResolveIds[k].id, mResolveIds[k].serial, status.dstObject);
    if (!dst) continue;
    status.srcSolve = false;
    status.dstSolve = !mIsTrigger && dst->respondsPhysically(false);
    stats.contactPoints += status.contactCount;
    if (mPhysics.getContactHistoryOn() && !status.overlapped &&
        !Con::getBoolVariable("$pref::C2D::contactHistorySolvedOnly", true))
      mPhysics.addContactHistory(status);
    if (status.dstSolve) {
      stats.collisionsHandled += count;
      // The source passes through its contacts: none of them carries it to its
      // impact, or it would run ahead by every contact's step.
      const Point2F before = mPhysics.getPosition();
      c2dPhysics::resolveCollision(status);
      if (!self) return;
      if (!(mPhysics.getPosition() == before)) mPhysics.setPosition(before);
      dst = stillAlive(mResolveIds[k].id, mResolveIds[k].serial, dst);
      status.dstObject = dst;
    }
    if (mCollisionCallback) {
      onCollision(status);
      if (!self) return;
      dst = stillAlive(mResolveIds[k].id, mResolveIds[k].serial, dst);
    }
    if (dst && dst->mCollisionCallback && Con::getBoolVariable("$pref::C2D::dualCollisionCallbacks", true)) {
      c2dCollisionStatus mirrored;
      c2dPhysics::mirrorCollisionStatus(status, mirrored);
      dst->onCollision(mirrored);
      if (!self) return;
      dst = stillAlive(mResolveIds[k].id, mResolveIds[k].serial, dst);
    }
    forgetDeletedDestination(status, dst);
    notifyCollision(&status);
    if (!self) return;
    dst = stillAlive(mResolveIds[k].id, mResolveIds[k].serial, dst);
    if (dst) dst->notifyCollision(&status);
  }
}

void c2dSceneObject::onCollision(const c2dCollisionStatus& status) {
  if (!getNamespace()) return;
  const std::string dstId = std::to_string(status.dstObject ? S32(status.dstObject->getId()) : 0);
  const char* srcName = status.srcPhysics && status.srcPhysics->getDebugName() ? status.srcPhysics->getDebugName() : "";
  const char* dstName = status.dstPhysics && status.dstPhysics->getDebugName() ? status.dstPhysics->getDebugName() : "";
  char time[64], normal[128];
  std::snprintf(time, sizeof(time), "%f", status.collisionTime);
  std::snprintf(normal, sizeof(normal), "%f %f", status.collisionNormal.x, status.collisionNormal.y);
  const std::string contactCount = std::to_string(status.contactCount);
  // Large contacts overflow a fixed text: format them whole.
  std::string contacts;
  char one[96];
  if (status.contactCount == 1 || status.contactCount == 2) {
    for (S32 c = 0; c < status.contactCount; c++) {
      std::snprintf(one, sizeof(one), c ? " %f %f" : "%f %f", status.srcContacts[c].x, status.srcContacts[c].y);
      contacts += one;
    }
  }
  // Copies: the callback may change the record's owners.
  const std::string src(srcName), dstn(dstName);
  Con::executef(this, 8, "onCollision", dstId.c_str(), src.c_str(), dstn.c_str(), time, normal, contactCount.c_str(),
                contacts.c_str());
}

bool c2dSceneObject::castCollision(F32 time, c2dCollisionStatus& status) {
  if (!mSceneGraph) return false;
  status.collided = false;
  if (!gatherCandidates(time)) return false;
  mCollisionList.clear();
  c2dCollisionStatus probe = status;
  testCandidates(time, probe, true);
  mCandidates.clear();
  if (mCollisionList.empty()) return false;
  U32 best = 0;
  for (U32 k = 1; k < mCollisionList.size(); k++)
    if (mCollisionList[k].collisionTime <= mCollisionList[best].collisionTime) best = k;
  status = mCollisionList[best];
  mCollisionList.clear();
  return true;
}

bool c2dSceneObject::castCollisionList(F32 time) {
  mCollisionList.clear();
  if (!mSceneGraph) return false;
  if (!gatherCandidates(time)) return false;
  c2dCollisionStatus probe;
  testCandidates(time, probe, false);
  mCandidates.clear();
  std::sort(mCollisionList.begin(), mCollisionList.end(),
            [](const c2dCollisionStatus& a, const c2dCollisionStatus& b) { return a.collisionTime < b.collisionTime; });
  return !mCollisionList.empty();
}

const char* c2dSceneObject::getCollisionPoly() {
  const Vector<Point2F>& poly = mPhysics.getLocalCollisionPolygon();
  const U32 size = 18 * poly.size() + 1;
  char* buffer = Con::getReturnBuffer(size);
  if (!buffer) {
    Con::printf("c2dSceneObject::getCollisionPoly() - Unable to allocate buffer!");
    return "";
  }
  buffer[0] = 0;
  U32 used = 0;
  for (U32 k = 0; k < poly.size(); k++) {
    const S32 n = std::snprintf(buffer + used, size - used, "%0.5f %0.5f ", poly[k].x, poly[k].y);
    if (n < 0 || U32(n) >= size - used) {
      Con::warnf("c2dSceneObject::getCollisionPoly() - Error writing to buffer!");
      break;
    }
    used += U32(n);
  }
  return buffer;
}

void c2dSceneObject::interpolateTick(F32 delta) {
  if (mUsesPhysics || mPhysics.getSpatialDirty()) interpolateSpatial(delta);
  if (c2dSceneWindow* window = getMountedCameraWindow()) window->interpolateCameraMount(delta);
  // The attached control follows after the scene's whole walk: resizing it
  // may run script (its "onResize", a scene window's "onExtentChange").
}

void c2dSceneObject::interpolateSpatial(F32 delta) {
  mPhysics.interpolatePosition(delta);
  mPhysics.interpolateRotation(delta);
  const F32 a = mPhysics.getRenderTickRotation() * F32(M_PI) / 180.0f;
  const c2dMatrix rotation(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
  placeWorldCorners(rotation, mPhysics.getRenderTickPosition());
}
