// What a scene object does in its scene graph's three tick passes and
// between ticks.
#include <cmath>

#include "C2D/c2dSceneContainer.h"
#include "C2D/c2dSceneGraph.h"
#include "C2D/c2dSceneObject.h"
#include "C2D/c2dSceneWindow.h"
#include "console/console.h"

namespace {
constexpr F32 kTol = c2dPhysics::Tolerance;
}  // namespace

void c2dSceneObject::preIntegrate(F32, F32, c2dDebugStats&) {
  // A rigid mount moves with its parent, never by forces of its own.
  if (getIsMounted() && mMountForce < kTol) mPhysics.clearForces();
}

// The order matters: physics moves the body first, then the tick position, lifetime and world
// shape are brought up to date, and the mounted camera and attached control come last so that they
// follow the final position.
void c2dSceneObject::integrateObject(F32, F32 elapsed, c2dDebugStats& stats) {
  // Target callbacks and the lifetime may end this object.
  SimObjectPtr<c2dSceneObject> self(this);
  // mIntegrated is set further down, so while it is still false a call skips physics but does all
  // the rest. An object in no scene still integrates; a scene with updates suspended skips this
  // step for its objects.
  if (mIntegrated && !(mSceneGraph && mSceneGraph->getUpdateSuspend() > 0)) {
    integratePhysics(elapsed, stats);
    if (!self) return;
  }
  // The remainder keeps the angle within one turn and keeps its sign: a rate of 90 over 0.5 takes
  // 350 to 395, stored as 35.
  if (mAutoMountRotationActive) mMountRotation = std::fmod(mAutoMountRotation * elapsed + mMountRotation, 360.0f);
  if (!getIsMounted()) {
    mPhysics.updateTickPosition();
    mPhysics.updateTickRotation();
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
  // onUpdate may end this object, so mUpdateCallback may be read only after the check.
  SimObjectPtr<c2dSceneObject> self(this);
  onUpdate();
  if (!self) return;
  if (mUpdateCallback && getNamespace()) Con::executef(this, 1, "onUpdate");
}

void c2dSceneObject::integratePhysics(F32 elapsed, c2dDebugStats& stats) {
  SimObjectPtr<c2dSceneObject> self(this);
  {
    // Target callbacks wait until the body is done with this step.
    c2dPhysics::CallbackHold hold(mPhysics);
    const bool rigidMount = getIsMounted() && mMountForce < kTol;
    if (!rigidMount) {
      const c2dSceneGraph* scene = mSceneGraph;
      const bool sceneForce = scene && scene->getConstantForceActive();
      const F32 mass = mPhysics.getMass();
      if ((mPhysics.getConstantForceActive() || sceneForce) && !mPhysics.getImmovable() && std::fabs(mass) >= kTol &&
          !mPhysics.getAtRest()) {
        // A gravitic force is scaled by mass, a plain one is not: (0, 10) on mass 2 gives (0, 20)
        // or (0, 10). The scene's force follows its own flag.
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
  }
  // The hold's scope has just ended, so callbacks that waited may have run and deleted this
  // object.
  if (!self) return;
  updateSpatialConfig(false);
}

void c2dSceneObject::moveWithCollisions(F32 elapsed, c2dDebugStats&) {
  // With no contact in the way the step runs up to the position target.
  updateSpatialConfig(false);
  mPhysics.updateSpatial(mPhysics.getPositionTargetTime(elapsed), false);
}

void c2dSceneObject::interpolateTick(F32 delta) {
  if (mUsesPhysics || mPhysics.getSpatialDirty()) interpolateSpatial(delta);
  if (c2dSceneWindow* window = getMountedCameraWindow()) window->interpolateCameraMount(delta);
  if (!mAttachedGuiControl.isNull() && !mAttachedGuiWindow.isNull()) updateAttachedGui();
}

void c2dSceneObject::interpolateSpatial(F32 delta) {
  mPhysics.interpolatePosition(delta);
  mPhysics.interpolateRotation(delta);
  const F32 a = mPhysics.getRenderTickRotation() * F32(M_PI) / 180.0f;
  const c2dMatrix rotation(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
  // The corners are rebuilt from the render pose, not the tick pose, so the world area and clip
  // below match the interpolated position and rotation.
  c2dTransformRectangle(rotation, mLocalCorners, mPhysics.getRenderTickPosition(), mWorldCorners);
  Point2F lo = mWorldCorners[0], hi = mWorldCorners[0];
  for (const Point2F& c : mWorldCorners) {
    lo.set(std::min(lo.x, c.x), std::min(lo.y, c.y));
    hi.set(std::max(hi.x, c.x), std::max(hi.y, c.y));
  }
  mWorldArea.set(lo, hi - lo);
  // The clip order is min x, max x, min y, max y, unlike the area, which is set from a corner and
  // a size.
  mWorldClip[0] = lo.x;
  mWorldClip[1] = hi.x;
  mWorldClip[2] = lo.y;
  mWorldClip[3] = hi.y;
}
