/*
 * Shows a scene graph through a camera inside a GUI control and passes mouse input to script and
 * to scene objects. The camera exists as current, source and target records: the setters fill
 * them, startCameraMove begins a blend from source to target, and the ticks carry it on in the
 * current record. While the camera is mounted, a scene object drives its position instead.
 * computeCameraView turns area, zoom and view limit into the visible rectangle and the world units
 * per pixel, which the point conversions then rely on, so it must run after a camera change.
 * Script callbacks can delete the window or its scene, so code that goes on after one holds safe
 * references.
 */
#include "C2D/scene/c2dSceneWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "gui/core/guiCanvas.h"
#include "math/mRandom.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(c2dSceneWindow);

namespace {

// Times, mount forces and shake magnitudes smaller than this count as zero, and a move whose
// fraction is this close to 1 counts as finished.
constexpr F32 kWindowTol = 0.0001f;
constexpr const char* kDefaultFontFace = "Lucida Console";
constexpr S32 kDefaultFontSize = 12;

// A static inside a function is built on first use, so the constructor can set it whatever the
// order of static initialisation. The safe pointer reads null once that window is deleted, even if
// older windows still exist.
SimObjectPtr<c2dSceneWindow>& lastWindow() {
  static SimObjectPtr<c2dSceneWindow> window;
  return window;
}

const char* fontCacheDirectory() { return Con::getVariable("$GUI::fontCacheDirectory"); }

// Converting a float outside the S32 range is undefined, so the ends are clamped first and NaN,
// the one value unequal to itself, becomes 0. The upper test uses 2147483520 because it is the
// largest float below 2^31; INT32_MAX itself would round up to 2^31.
S32 clampToS32(F32 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return S32(v);
}

}  // namespace

//-----------------------------------------------------------------------------
// Construction and registration

c2dSceneWindow::c2dSceneWindow() { lastWindow() = this; }

c2dSceneWindow::~c2dSceneWindow() {
  // A window that never registered may still be attached through setSceneGraph.
  if (mSceneGraph) mSceneGraph->detachWindow(this);
  mDebugFont.purge();
}

c2dSceneWindow* c2dSceneWindow::getLastSceneWindow() { return lastWindow(); }

void c2dSceneWindow::initPersistFields() {
  Parent::initPersistFields();
  addField("lockMouse", TypeBool, Offset(mLockMouse, c2dSceneWindow));
  addField("useWindowMouseEvents", TypeBool, Offset(mUseWindowMouseEvents, c2dSceneWindow));
  addField("useObjectMouseEvents", TypeBool, Offset(mUseObjectMouseEvents, c2dSceneWindow));
}

// Gives script the bit values for testing the modifier argument that windowCallback sends. Each
// combined value is the sum of its two sides, such as 4 + 8 = 12 for CTRL, so a bitwise and with
// it matches either key.
void c2dSceneWindow::consoleInit() {
  Con::setIntVariable("$EventModifier::LSHIFT", 1);
  Con::setIntVariable("$EventModifier::RSHIFT", 2);
  Con::setIntVariable("$EventModifier::SHIFT", 3);
  Con::setIntVariable("$EventModifier::LCTRL", 4);
  Con::setIntVariable("$EventModifier::RCTRL", 8);
  Con::setIntVariable("$EventModifier::CTRL", 12);
  Con::setIntVariable("$EventModifier::LALT", 16);
  Con::setIntVariable("$EventModifier::RALT", 32);
  Con::setIntVariable("$EventModifier::ALT", 48);
}

bool c2dSceneWindow::onAdd() {
  if (!Parent::onAdd()) return false;
  // Starts with an area of 100 by 75 centred on the origin, so its corner is (-50, -37.5). This
  // call and the zoom call also copy the current record to the target, so a move started before a
  // target is set finds nothing to do.
  setCurrentCameraPosition(0.0f, 0.0f, 100.0f, 75.0f);
  setCurrentCameraZoom(1.0f);
  mPreviousTickTime = mCurrentTickTime = mRenderTickTime = mAccumulatedTime = 0.0f;
  loadDefaultDebugFont();
  return true;
}

void c2dSceneWindow::onRemove() {
  // Lets go of the scene and the mounted object while the window is still registered, before the
  // parent takes it out.
  resetSceneGraph();
  Parent::onRemove();
}

void c2dSceneWindow::loadDefaultDebugFont() {
  mDebugFont.purge();
  mDebugFont = GFont::create(kDefaultFontFace, kDefaultFontSize, fontCacheDirectory(), 0);
}

void c2dSceneWindow::resize(const Point2I& newPosition, const Point2I& newExtent) {
  Parent::resize(newPosition, newExtent);
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%d %d %d %d", getLeft(), getTop(), getWidth(), getHeight());
  // The callback comes last because script may delete the window; no member is touched after it.
  Con::executef(this, 2, "onExtentChange", buffer);
}

//-----------------------------------------------------------------------------
// Scene

void c2dSceneWindow::setSceneGraph(c2dSceneGraph* scene) {
  // Runs for a null scene too, which makes null the way to detach. Passing the scene already
  // attached also dismounts the camera.
  resetSceneGraph();
  // These objects belong to the scene just left; keeping them would send them "onMouseLeave" from
  // events in the new one.
  mMouseOverObjects.clear();
  if (!scene) return;
  scene->attachWindow(this);
  mSceneGraph = scene;
}

void c2dSceneWindow::resetSceneGraph() {
  if (mSceneGraph) mSceneGraph->detachWindow(this);
  // The mounted object lives in the scene being left, so the camera must not go on following it.
  if (mCameraMounted) dismount();
  mSceneGraph = nullptr;
}

c2dSceneObject* c2dSceneWindow::getDontRenderObject() const { return mDontRenderObject; }

void c2dSceneWindow::setDontRenderObject(c2dSceneObject* object) { mDontRenderObject = object; }

//-----------------------------------------------------------------------------
// View

void c2dSceneWindow::computeCameraView(c2dCameraView& camera) const {
  // Zoom shrinks the area about its centre. With an area 100 wide starting at -50 and zoom 2, f is
  // 0.5 and dx is 25, so the view starts at -25 and is 50 wide.
  const F32 f = camera.zoom > 0.0f ? 1.0f / camera.zoom : camera.zoom;
  const F32 dx = (camera.area.extent.x - camera.area.extent.x * f) * 0.5f;
  const F32 dy = (camera.area.extent.y - camera.area.extent.y * f) * 0.5f;
  camera.view.set(Point2F(camera.area.point.x + dx, camera.area.point.y + dy),
                  Point2F(camera.area.extent.x - 2.0f * dx, camera.area.extent.y - 2.0f * dy));
  // A zoom of zero or less gives an empty or negative extent, and NaN fails the test as well. The
  // 1 by 1 view keeps the scale usable.
  if (!(camera.view.extent.x > 0.0f) || !(camera.view.extent.y > 0.0f)) camera.view.extent.set(1.0f, 1.0f);
  camera.viewMin = camera.view.point;
  camera.viewMax = camera.viewMin + camera.view.extent;

  if (mViewLimitActive) {
    auto limitAxis = [](F32& lo, F32& hi, F32 size, F32 limitMin, F32 limitMax, F32 limitSize) {
      // A view larger than the limit cannot fit inside it, so it is centred on the limit and shows
      // an equal margin at both ends.
      if (size > limitSize) {
        lo = limitMin + limitSize * 0.5f - size * 0.5f;
        hi = lo + size;
        return;
      }
      // The view fits here, so it can stick out at one end at most, and the shift keeps its size.
      // With a limit of -50 to 50 and a view of 30 to 80, over is -30 and the view becomes 0 to
      // 50.
      const F32 over = limitMax - hi;
      const F32 under = limitMin - lo;
      const F32 shift = (over < 0.0f ? over : 0.0f) + (under > 0.0f ? under : 0.0f);
      lo += shift;
      hi += shift;
    };
    limitAxis(camera.viewMin.x, camera.viewMax.x, camera.view.extent.x, mViewLimitMin.x, mViewLimitMax.x,
              mViewLimitSize.x);
    limitAxis(camera.viewMin.y, camera.viewMax.y, camera.view.extent.y, mViewLimitMin.y, mViewLimitMax.y,
              mViewLimitSize.y);
    camera.view.set(camera.viewMin, camera.viewMax - camera.viewMin);
  }

  // A window without area has no scale: its conversions stay neutral.
  if (hasArea()) {
    // World units per pixel: a view 100 wide in a window 800 wide gives 0.125.
    camera.scale.set((camera.viewMax.x - camera.viewMin.x) / F32(getWidth()),
                     (camera.viewMax.y - camera.viewMin.y) / F32(getHeight()));
  } else {
    camera.scale.set(0.0f, 0.0f);
  }
}

// Uses the scale and view corner last worked out by computeCameraView, so a changed camera shows
// here once that has run again. With scale 0.125 and a view starting at -50, pixel 400 maps to
// world 0.
Point2F c2dSceneWindow::windowToWorldPoint(const Point2F& point) const {
  const c2dCameraView& c = mCurrentCamera;
  return Point2F(c.scale.x * point.x + c.viewMin.x, c.scale.y * point.y + c.viewMin.y);
}

Point2F c2dSceneWindow::worldToWindowPoint(const Point2F& point) const {
  const c2dCameraView& c = mCurrentCamera;
  // A zero scale marks a window without area; dividing by it would give infinities or NaN.
  if (c.scale.x == 0.0f || c.scale.y == 0.0f) return Point2F(0.0f, 0.0f);
  return Point2F((point.x - c.viewMin.x) / c.scale.x, (point.y - c.viewMin.y) / c.scale.y);
}

Point2I c2dSceneWindow::toIntegerPoint(const Point2F& point) {
  return Point2I(clampToS32(point.x), clampToS32(point.y));
}

// The centre of the area, not of the view. Zoom keeps that centre, but an active view limit can
// shift what is shown away from it.
Point2F c2dSceneWindow::getCurrentCameraPosition() const {
  const RectF& a = mCurrentCamera.area;
  return Point2F(a.point.x + a.extent.x * 0.5f, a.point.y + a.extent.y * 0.5f);
}

//-----------------------------------------------------------------------------
// Placing the camera

void c2dSceneWindow::setCurrentCameraArea(const RectF& area) {
  // A mounted camera takes its position from the object, which would overwrite this area at the
  // next update. The zoom setters have no such check, since mounting leaves zoom alone.
  if (mCameraMounted) {
    Con::warnf("c2dSceneWindow::setCurrentCameraArea - Cannot use this command when camera is mounted!");
    return;
  }
  stopCameraMove();
  mCurrentCamera.area = area;
  // The target follows the current record, so a later startCameraMove does not head for an old
  // goal.
  mTargetCamera = mCurrentCamera;
}

void c2dSceneWindow::setCurrentCameraPosition(F32 x, F32 y, F32 width, F32 height) {
  if (mCameraMounted) {
    Con::warnf("c2dSceneWindow::setCurrentCameraPosition - Cannot use this command when camera is mounted!");
    return;
  }
  stopCameraMove();
  mCurrentCamera.area.set(Point2F(x - width * 0.5f, y - height * 0.5f), Point2F(width, height));
  mTargetCamera = mCurrentCamera;
}

void c2dSceneWindow::setCurrentCameraZoom(F32 zoom) {
  stopCameraMove();
  mCurrentCamera.zoom = zoom;
  mTargetCamera = mCurrentCamera;
}

void c2dSceneWindow::setTargetCameraZoom(F32 zoom) {
  // Must come before the new value is stored: stopping a running move copies the current record
  // over the target. With no move running it does nothing, so zoom and area targets can be set one
  // after the other.
  stopCameraMove();
  mTargetCamera.zoom = zoom;
}

void c2dSceneWindow::setTargetCameraArea(const RectF& area) {
  if (mCameraMounted) {
    Con::warnf("c2dSceneWindow::setTargetCameraArea - Cannot use this command when camera is mounted!");
    return;
  }
  stopCameraMove();
  mTargetCamera.area = area;
}

void c2dSceneWindow::setTargetCameraPosition(F32 x, F32 y, F32 width, F32 height) {
  if (mCameraMounted) {
    Con::warnf("c2dSceneWindow::setTargetCameraPosition - Cannot use this command when camera is mounted!");
    return;
  }
  stopCameraMove();
  mTargetCamera.area.set(Point2F(x - width * 0.5f, y - height * 0.5f), Point2F(width, height));
}

//-----------------------------------------------------------------------------
// Moving the camera

void c2dSceneWindow::startCameraMove(F32 seconds) {
  const RectF& cur = mCurrentCamera.area;
  const RectF& tgt = mTargetCamera.area;
  const bool areaDiffers = cur.point.x != tgt.point.x || cur.point.y != tgt.point.y ||
                           cur.extent.x != tgt.extent.x || cur.extent.y != tgt.extent.y;
  // The refusal depends on the area, so a mounted camera may still blend its zoom alone.
  if (mCameraMounted && areaDiffers) {
    Con::warnf("c2dSceneWindow::startCameraMove - Cannot use this command when camera is mounted!");
    return;
  }
  if (!areaDiffers && mCurrentCamera.zoom == mTargetCamera.zoom) {
    // Already at the goal: this ends a move without adding a history entry, so undoCameraMove has
    // no empty step to take back.
    mMovingCamera = false;
    return;
  }
  stopCameraMove();
  // stopCameraMove took the target back to the current record: keep the goal.
  const c2dCameraView goal = mTargetCamera;
  const c2dCameraView start = mCurrentCamera;
  mTargetCamera = goal;
  mSourceCamera = mCurrentCamera;
  mPreviousTickTime = mCurrentTickTime = mRenderTickTime = mAccumulatedTime = 0.0f;
  // A negative time would never reach its end.
  mCameraInterpolationTime = std::fabs(seconds);
  mMovingCamera = true;
  // The starting view goes on the history for undoCameraMove. Beyond mMaxCameraHistory the oldest
  // entry is dropped, so the most recent moves stay undoable.
  mCameraHistory.push_back(start);
  if (mCameraHistory.size() > mMaxCameraHistory) mCameraHistory.erase(0u);
  // A time of practically zero jumps to the goal now instead of waiting for a tick.
  if (std::fabs(seconds) < kWindowTol) completeCameraMove();
}

// Leaves the camera where the blend has brought it and gives up the goal by making the target
// equal to it. completeCameraMove is the counterpart that jumps to the goal.
void c2dSceneWindow::stopCameraMove() {
  if (!mMovingCamera) return;
  mPreviousTickTime = mCurrentTickTime = mRenderTickTime = mAccumulatedTime;
  mMovingCamera = false;
  mTargetCamera = mCurrentCamera;
}

void c2dSceneWindow::completeCameraMove() {
  if (!mMovingCamera) return;
  mPreviousTickTime = mCurrentTickTime = mRenderTickTime = mAccumulatedTime;
  mMovingCamera = false;
  mCurrentCamera = mTargetCamera;
}

void c2dSceneWindow::undoCameraMove(F32 seconds) {
  if (mCameraMounted) {
    Con::warnf("c2dSceneWindow::undoCameraMove - Cannot use this command when camera is mounted!");
    return;
  }
  // Leaves before stopping anything, so an undo with no history does not interrupt a move in
  // progress.
  if (mCameraHistory.empty()) return;
  stopCameraMove();
  mCameraInterpolationTime = std::fabs(seconds);
  mPreviousTickTime = mCurrentTickTime = mRenderTickTime = mAccumulatedTime = 0.0f;
  mSourceCamera = mCurrentCamera;
  mMovingCamera = true;
  // Set after stopCameraMove, which may overwrite the target. The entry is removed and the undo
  // records none of its own, so repeated undos step further back instead of switching between two
  // views.
  mTargetCamera = mCameraHistory.last();
  mCameraHistory.pop_back();
  if (std::fabs(seconds) < kWindowTol) completeCameraMove();
}

// Blends by t in 0 to 1, either evenly or along an S curve that is slow at both ends.
F32 c2dSceneWindow::interpolate(F32 from, F32 to, F32 t) const {
  if (mInterpolationMode == LINEAR) {
    if (t <= 0.0f) return from;
    if (t >= 1.0f) return to;
    return (1.0f - t) * from + t * to;
  }
  // Maps t from 0..1 to -1..1 for the logistic curve: t = 0.5 gives s = 0 and w = 0.5. At t = 0
  // the weight is about 0.0000003 rather than exactly 0, and it falls equally short of 1 at the
  // end; completeCameraMove supplies the exact goal.
  const F32 s = std::clamp(2.0f * (t - 0.5f), -1.0f, 1.0f);
  const F32 w = std::clamp(1.0f / (std::pow(2.7182819843292236f, -15.0f * s) + 1.0f), 0.0f, 1.0f);
  return (1.0f - w) * from + w * to;
}

void c2dSceneWindow::updateCamera() {
  // A zero time has completed already; guard the division anyway.
  const F32 t = mCameraInterpolationTime > 0.0f ? mRenderTickTime / mCameraInterpolationTime : 1.0f;
  // The finish copies the target record, so rounding in the blend leaves no small error behind.
  // The tolerance catches accumulated tick times that stop just short of the full time.
  if (t > 1.0f || std::fabs(t - 1.0f) < kWindowTol) {
    completeCameraMove();
    return;
  }
  RectF& a = mCurrentCamera.area;
  const RectF& s = mSourceCamera.area;
  const RectF& g = mTargetCamera.area;
  a.point.x = interpolate(s.point.x, g.point.x, t);
  a.point.y = interpolate(s.point.y, g.point.y, t);
  a.extent.x = interpolate(s.extent.x, g.extent.x, t);
  a.extent.y = interpolate(s.extent.y, g.extent.y, t);
  mCurrentCamera.zoom = interpolate(mSourceCamera.zoom, mTargetCamera.zoom, t);
}

void c2dSceneWindow::processTick() {
  if (mMovingCamera) {
    mAccumulatedTime += TickSec;
    mPreviousTickTime = mCurrentTickTime;
    mCurrentTickTime = mAccumulatedTime;
    // Drawing starts from the previous tick's time, and interpolateTick then moves it towards the
    // current one. The shown camera thus runs up to one tick behind.
    mRenderTickTime = mPreviousTickTime;
    updateCamera();
  }
  if (mCameraShaking) {
    mShakeLife -= TickSec;
    // Life is tested before the fade, so a shake started with a zero or negative time stops here
    // at its first tick.
    if (mShakeLife <= 0.0f) {
      stopCameraShake();
    } else {
      mShakeMagnitude = std::max(0.0f, mShakeMagnitude - mShakeFade * TickSec);
    }
  }
}

void c2dSceneWindow::interpolateTick(F32 delta) {
  if (!mMovingCamera) return;
  // delta is the part of the tick still to come: 1 gives the previous tick's time and 0 the
  // current one. At 0.25 the result is three quarters of the current time plus one quarter of the
  // previous.
  mRenderTickTime = (1.0f - delta) * mCurrentTickTime + delta * mPreviousTickTime;
  updateCamera();
}

//-----------------------------------------------------------------------------
// Camera mount

void c2dSceneWindow::mount(c2dSceneObject* object, const Point2F& offset, F32 force, bool sendToMount) {
  if (!object) return;
  if (mCameraMounted)
    dismount();
  else
    stopCameraMove();
  // One camera per object: a window already riding it lets go.
  if (c2dSceneWindow* other = object->getMountedCameraWindow(); other && other != this) other->dismount();
  mMountObject = object;
  mMountOffset = offset;
  mMountForce = force;
  // The camera follows a link point added to the object for this purpose; the id is kept to look
  // it up at each update and to remove it in dismount.
  mMountNodeId = object->addLinkPoint(offset);
  object->setMountedCameraWindow(this);
  mCameraMounted = true;
  RectF& area = mCurrentCamera.area;
  if (sendToMount) {
    // Jumps so that the area's centre lies on the link point. A point at (10, 5) with an area of
    // 100 by 75 puts the corner at (-40, -32.5).
    if (const c2dSceneObject::LinkPoint* node = object->findLinkPoint(mMountNodeId)) {
      area.point.set(node->worldPosition.x - area.extent.x * 0.5f, node->worldPosition.y - area.extent.y * 0.5f);
    }
  }
  // Both positions start equal, so interpolateCameraMount has no gap to blend across before the
  // first update.
  mPreviousMountPosition = mCurrentMountPosition = area.point;
}

// Called from the mounted object's integrate pass, after its link points have been brought up to
// date, so the camera follows this tick's position.
void c2dSceneWindow::updateCameraMount(F32 seconds) {
  c2dSceneObject* object = mMountObject;
  if (!mCameraMounted || !object) return;
  mPreviousMountPosition = mCurrentMountPosition;
  RectF& area = mCurrentCamera.area;
  // Interpolation left a position between two ticks here; the true tick position is restored
  // before the next step.
  area.point = mCurrentMountPosition;
  const c2dSceneObject::LinkPoint* node = object->findLinkPoint(mMountNodeId);
  if (!node) return;
  const Point2F goal(node->worldPosition.x - area.extent.x * 0.5f, node->worldPosition.y - area.extent.y * 0.5f);
  // Force times seconds is the share of the remaining gap closed in this step: force 5 over 0.1
  // seconds closes half of it. A force near zero means a rigid mount, and a share above 1 would
  // overshoot, so both go straight to the goal.
  if (std::fabs(mMountForce) >= kWindowTol && mMountForce * seconds <= 1.0f)
    mCurrentMountPosition = mPreviousMountPosition + (goal - mPreviousMountPosition) * (mMountForce * seconds);
  else
    mCurrentMountPosition = goal;
}

void c2dSceneWindow::interpolateCameraMount(F32 delta) {
  if (!mCameraMounted) return;
  // Uses the same direction as interpolateTick: delta 1 gives the previous position and 0 the
  // current one.
  mCurrentCamera.area.point = mCurrentMountPosition * (1.0f - delta) + mPreviousMountPosition * delta;
}

void c2dSceneWindow::dismount() {
  if (!mCameraMounted) return;
  // The object may have been deleted while mounted, which leaves this pointer null; the window's
  // own mount state is still cleared below.
  if (c2dSceneObject* object = mMountObject) {
    if (object->findLinkPoint(mMountNodeId)) object->removeMountNode(mMountNodeId);
    // Cleared if it still names this window, so a window that has since taken over the object
    // keeps its mount.
    if (object->getMountedCameraWindow() == this) object->setMountedCameraWindow(nullptr);
  }
  mPreviousMountPosition = mCurrentMountPosition = mCurrentCamera.area.point;
  mMountObject = nullptr;
  mCameraMounted = false;
}

void c2dSceneWindow::dismountMe(c2dSceneObject* object) {
  // Refuses an object other than the one being followed. With no mount at all the call falls
  // through, and dismount does nothing.
  if (mCameraMounted && mMountObject.getObject() != object) {
    Con::warnf("c2dSceneWindow::dismountMe() - Object is not mounted by the camera!");
    return;
  }
  dismount();
}

//-----------------------------------------------------------------------------
// View limit and shake

void c2dSceneWindow::setViewLimitOn(const Point2F& limitMin, const Point2F& limitMax) {
  mViewLimitMin = limitMin;
  mViewLimitMax = limitMax;
  // limitMin must hold the lower value on both axes. Swapped corners give a negative size, which
  // any view exceeds, so computeCameraView would centre the view instead of limiting it.
  mViewLimitSize = limitMax - limitMin;
  mViewLimitActive = true;
}

void c2dSceneWindow::startCameraShake(F32 magnitude, F32 seconds) {
  if (std::fabs(seconds) < kWindowTol && std::fabs(magnitude) < kWindowTol) {
    stopCameraShake();
    return;
  }
  mCameraShaking = true;
  mShakeLife = seconds;
  // The sign is dropped because the magnitude serves as the half-range of a random offset. The
  // fade brings it to zero just as the life runs out: 10 over 2 seconds loses 5 a second.
  mShakeMagnitude = std::fabs(magnitude);
  // A zero length ends at the next tick; it needs no fade.
  mShakeFade = seconds != 0.0f ? std::fabs(magnitude) / seconds : 0.0f;
}

void c2dSceneWindow::stopCameraShake() {
  mCameraShaking = false;
  mShakeOffset.set(0.0f, 0.0f);
}

//-----------------------------------------------------------------------------
// Rendering

void c2dSceneWindow::setupMode7Projection(F32 fieldOfView, F32 aspect, F32 nearPlane, F32 farPlane) {
  // fieldOfView is the full vertical angle in degrees, so dividing by 360 gives half of it in
  // radians. 45 degrees with a near plane of 0.01 gives a top of about 0.00414.
  const F64 top = std::tan(F64(fieldOfView) * M_PI / 360.0) * F64(nearPlane);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Issued before glFrustum, so it acts on the projected result: the picture moves down by 1.05,
  // slightly more than half the viewport's height.
  glTranslatef(0.0f, -1.05f, 0.0f);
  glFrustum(-top * aspect, top * aspect, -top, top, nearPlane, farPlane);
}

void c2dSceneWindow::onRender(Point2I offset, const RectI& updateRect) {
  if (!mSceneGraph) return;
  // A window without area has no view to show.
  if (!hasArea() || updateRect.extent.x <= 0 || updateRect.extent.y <= 0) return;
  // Drawing the scene or the child controls can run script that deletes the window or the scene,
  // so both are held by safe references and tested before later use.
  SimObjectPtr<c2dSceneWindow> self(this);
  SimObjectPtr<c2dSceneGraph> scene(mSceneGraph);

  scene->setRenderingWindow(this);
  computeCameraView(mCurrentCamera);
  const c2dCameraView& cam = mCurrentCamera;

  glMatrixMode(GL_PROJECTION);
  // Both matrix stacks are pushed here and below and popped before the check for a deleted window,
  // so neither way out leaves them unbalanced.
  glPushMatrix();
  glLoadIdentity();
  if (mMode7Camera) setupMode7Projection(45.0f, 1.5f, 0.01f, 128.0f);

  RectI savedViewport;
  qglGetViewport(&savedViewport);

  if (mCameraShaking) {
    // Turns the magnitude from pixels into world units, half to each side. With a view 100 wide
    // over 800 pixels, magnitude 8 gives 0.5 units, or 4 pixels either way. A new offset is drawn
    // for each render.
    const F32 hx = mShakeMagnitude * (cam.view.extent.x / F32(updateRect.extent.x)) * 0.5f;
    const F32 hy = mShakeMagnitude * (cam.view.extent.y / F32(updateRect.extent.y)) * 0.5f;
    MRandomLCG& random = MRandom::platform();
    mShakeOffset.y = random.randF(-hy, hy);
    mShakeOffset.x = random.randF(-hx, hx);
  }
  const Point2F shake = mCameraShaking ? mShakeOffset : Point2F(0.0f, 0.0f);
  // A Mode7 view's perspective spans the whole window: one partly clipped
  // (in a scroll area, under the GUI editor) is drawn whole and cut to its
  // visible part, not squeezed into it.
  const bool cut = mMode7Camera && updateRect != RectI(offset, getExtent());
  const RectI drawRect = cut ? RectI(offset, getExtent()) : updateRect;
  GLint visible[4] = {0, 0, 0, 0};
  if (cut) {
    // Sets the clipped viewport just to read it back in GL's own window coordinates, which
    // glScissor needs, before the whole window's viewport replaces it.
    qglSetViewport(updateRect);
    glGetIntegerv(GL_VIEWPORT, visible);
  }
  const F32 sx = (cam.viewMax.x - cam.viewMin.x) / F32(getWidth());
  const F32 sy = (cam.viewMax.y - cam.viewMin.y) / F32(getHeight());
  // Works out the world range for the rectangle drawn, so a partly clipped window shows its own
  // slice at an unchanged scale. A rectangle starting 200 pixels into the window at 0.125 units
  // per pixel begins 25 units past viewMin.
  const F64 left = F64(F32(drawRect.point.x - offset.x) * sx + cam.viewMin.x + shake.x);
  const F64 right = F64(F32(drawRect.point.x + drawRect.extent.x - offset.x) * sx + cam.viewMin.x + shake.x);
  const F64 top = F64(F32(drawRect.point.y - offset.y) * sy + cam.viewMin.y + shake.y);
  const F64 bottom = F64(F32(drawRect.point.y + drawRect.extent.y - offset.y) * sy + cam.viewMin.y + shake.y);
  // top holds the smaller y, so world y grows down the screen as window y does.
  glOrtho(left, right, bottom, top, 0.0, 32.0);
  if (mMode7Camera) glRotatef(mMode7TiltAngle, mMode7TiltAxis.x, mMode7TiltAxis.y, mMode7TiltAxis.z);
  qglSetViewport(drawRect);
  if (cut) {
    glScissor(visible[0], visible[1], visible[2], visible[3]);
    glEnable(GL_SCISSOR_TEST);
  }

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);

  SimObjectPtr<c2dSceneObject> hidden;
  // An object already invisible is not remembered, so the restore after drawing cannot make it
  // visible.
  if (c2dSceneObject* dont = mDontRenderObject; dont && dont->getVisible()) {
    hidden = dont;
    dont->setVisible(false);
  }
  scene->renderView(cam.view, mRenderLayerMask, mRenderGroupMask, &scene->getDebugStats());
  // The scissor and the widened viewport apply to the scene alone; the child controls are drawn
  // with updateRect's viewport.
  if (cut) glDisable(GL_SCISSOR_TEST);
  qglSetViewport(updateRect);
  // "onUpdateScene" may have deleted the hidden object, the scene or this window.
  if (c2dSceneObject* dont = hidden) dont->setVisible(true);

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);

  // The scene may be gone, or another window may have taken over as its rendering window; that one
  // must not be cleared.
  if (scene && scene->getRenderingWindow() == this) scene->setRenderingWindow(nullptr);
  if (!self) {
    qglSetViewport(savedViewport);
    return;
  }
  renderChildControls(offset, updateRect);
  // Requests the next redraw, which keeps the view animating while a scene is attached.
  if (self) setUpdate();
  qglSetViewport(savedViewport);
}

//-----------------------------------------------------------------------------
// Mouse

void c2dSceneWindow::windowCallback(const char* name, const GuiEvent& event) {
  // The camera may have moved since the last render, so the scale is brought up to date before the
  // mouse point is converted. Without a scene the point stays in window pixels.
  computeCameraView(mCurrentCamera);
  const Point2I local = globalToLocalCoord(event.mousePoint);
  Point2F world(F32(local.x), F32(local.y));
  if (mSceneGraph) world = windowToWorldPoint(world);
  char modifier[16], point[96], clicks[16];
  std::snprintf(modifier, sizeof(modifier), "%d", S32(event.modifier));
  std::snprintf(point, sizeof(point), "%f %f", world.x, world.y);
  std::snprintf(clicks, sizeof(clicks), "%d", S32(U8(event.mouseClickCount)));
  Con::executef(this, 4, name, modifier, point, clicks);
}

// Sends the event to locked objects first, wherever the pointer is, then compares what lies under
// it with the previous set to send leaves, enters and finally the event itself.
void c2dSceneWindow::routeToObjects(const char* name, const GuiEvent& event) {
  if (!mSceneGraph) return;
  SimObjectPtr<c2dSceneWindow> self(this);
  SimObjectPtr<c2dSceneGraph> scene(mSceneGraph);
  // After a callback, work goes on only while the window and the scene exist and the window still
  // shows that scene.
  auto alive = [&]() { return self && scene && mSceneGraph == scene.getObject(); };
  const Point2I local = globalToLocalCoord(event.mousePoint);
  const Point2F world = windowToWorldPoint(Point2F(F32(local.x), F32(local.y)));

  // Callbacks may change the locked set: walk a copy of safe references.
  Vector<SimObjectPtr<c2dSceneObject>> locked;
  for (SimObject* member : scene->getMouseLockedObjects())
    locked.push_back(static_cast<c2dSceneObject*>(member));
  for (const SimObjectPtr<c2dSceneObject>& object : locked) {
    if (object) object->onMouseEvent(name, event, world);
    if (!alive()) return;
  }

  if (scene->pickPoint(world, mMouseEventGroupFilter, mMouseEventLayerFilter, mMouseEventInvisibleFilter, nullptr) ==
      0) {
    Vector<SimObjectPtr<c2dSceneObject>> previous;
    for (SimObject* member : mMouseOverObjects) previous.push_back(static_cast<c2dSceneObject*>(member));
    // Emptied before the callbacks run, so an event routed from inside one of them does not send
    // the same leaves again.
    mMouseOverObjects.clear();
    for (const SimObjectPtr<c2dSceneObject>& object : previous) {
      if (object && object->isProperlyAdded() && object->getUseMouseEvents())
        object->onMouseEvent("onMouseLeave", event, world);
      if (!alive()) return;
    }
    return;
  }

  // Copied as safe references because a callback may delete objects or pick again and refill the
  // scene's list.
  Vector<SimObjectPtr<c2dSceneObject>> picked;
  for (c2dSceneObject* object : scene->getPickList()) picked.push_back(object);
  Vector<SimObjectPtr<c2dSceneObject>> previous;
  for (SimObject* member : mMouseOverObjects) previous.push_back(static_cast<c2dSceneObject*>(member));
  auto contains = [](const Vector<SimObjectPtr<c2dSceneObject>>& list, c2dSceneObject* object) {
    for (const SimObjectPtr<c2dSceneObject>& p : list)
      if (p.getObject() == object) return true;
    return false;
  };

  for (const SimObjectPtr<c2dSceneObject>& object : previous) {
    if (object && object->isProperlyAdded() && !contains(picked, object) && object->getUseMouseEvents())
      object->onMouseEvent("onMouseLeave", event, world);
    if (!alive()) return;
  }
  for (const SimObjectPtr<c2dSceneObject>& object : picked) {
    if (object && !contains(previous, object) && object->getUseMouseEvents())
      object->onMouseEvent("onMouseEnter", event, world);
    if (!alive()) return;
  }
  for (const SimObjectPtr<c2dSceneObject>& object : picked) {
    // Locked objects have had this event in the first loop, so they are left out here.
    if (object && object->getUseMouseEvents() && !object->getMouseLocked()) object->onMouseEvent(name, event, world);
    if (!alive()) return;
  }

  // Callbacks may have moved, added or deleted objects, so the set kept for the next event comes
  // from a fresh pick. Objects that take no mouse events stay out of it; one that turns them on
  // later under the pointer is then sent an enter.
  scene->pickPoint(world, mMouseEventGroupFilter, mMouseEventLayerFilter, mMouseEventInvisibleFilter, nullptr);
  mMouseOverObjects.clear();
  for (c2dSceneObject* object : scene->getPickList())
    if (object->getUseMouseEvents()) mMouseOverObjects.addObject(object);
  scene->clearPickLists();
}

void c2dSceneWindow::onMouseDown(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  // Locks before any callback, since script may delete the window. The same order holds for the
  // unlock on release, and self is tested before members are read again.
  if (mLockMouse) mouseLock();
  if (mUseWindowMouseEvents) windowCallback("onTouchDown", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onTouchDown", event);
}

void c2dSceneWindow::onMouseUp(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  if (mLockMouse) mouseUnlock();
  if (mUseWindowMouseEvents) windowCallback("onTouchUp", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onTouchUp", event);
}

void c2dSceneWindow::onMouseMove(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  if (mUseWindowMouseEvents) windowCallback("onTouchMoved", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onTouchMoved", event);
}

void c2dSceneWindow::onMouseDragged(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  if (mUseWindowMouseEvents) windowCallback("onTouchDragged", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onTouchDragged", event);
}

void c2dSceneWindow::onRightMouseDown(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  if (mLockMouse) mouseLock();
  if (mUseWindowMouseEvents) windowCallback("onRightMouseDown", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onRightMouseDown", event);
}

void c2dSceneWindow::onRightMouseUp(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  if (mLockMouse) mouseUnlock();
  if (mUseWindowMouseEvents) windowCallback("onRightMouseUp", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onRightMouseUp", event);
}

void c2dSceneWindow::onRightMouseDragged(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  if (mUseWindowMouseEvents) windowCallback("onRightMouseDragged", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onRightMouseDragged", event);
}

bool c2dSceneWindow::onMouseWheelUp(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  Parent::onMouseWheelUp(event);
  if (self && mUseWindowMouseEvents) windowCallback("onMouseWheelUp", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onMouseWheelUp", event);
  // Reports the wheel event as handled whatever the parent returned and whether or not script was
  // called.
  return true;
}

bool c2dSceneWindow::onMouseWheelDown(const GuiEvent& event) {
  SimObjectPtr<c2dSceneWindow> self(this);
  Parent::onMouseWheelDown(event);
  if (self && mUseWindowMouseEvents) windowCallback("onMouseWheelDown", event);
  if (self && mUseObjectMouseEvents) routeToObjects("onMouseWheelDown", event);
  return true;
}

// Entering and leaving the window reach script whatever mUseWindowMouseEvents says, and are not
// routed to scene objects.
void c2dSceneWindow::onMouseEnter(const GuiEvent& event) { windowCallback("onMouseEnter", event); }

void c2dSceneWindow::onMouseLeave(const GuiEvent& event) { windowCallback("onMouseLeave", event); }

void c2dSceneWindow::setMousePosition(const Point2F& worldPoint) {
  GuiCanvas* canvas = getRoot();
  if (!canvas) return;
  if (!mSceneGraph) {
    Con::warnf("c2dSceneWindow::setMousePosition() - No scene graph attached!");
    return;
  }
  // Goes from world to window to canvas coordinates. The integer step clamps, so a point far
  // outside the view gives an extreme position rather than an undefined conversion.
  const Point2I window = toIntegerPoint(worldToWindowPoint(worldPoint));
  canvas->setCursorPos(localToGlobalCoord(window));
}

Point2F c2dSceneWindow::getMousePosition() {
  computeCameraView(mCurrentCamera);
  GuiCanvas* canvas = getRoot();
  if (!canvas) return Point2F(0.0f, 0.0f);
  const Point2I local = globalToLocalCoord(canvas->getCursorPos());
  const Point2F point(F32(local.x), F32(local.y));
  return mSceneGraph ? windowToWorldPoint(point) : point;
}

void c2dSceneWindow::setDebugFont(const char* face, S32 size, const ColorF& textColour, const ColorF& bannerColour) {
  mDebugFont.purge();
  // A size of zero or less would become a huge value as U32. Skipping creation leaves the handle
  // empty, which selects the default font below; the colours are applied in either case.
  if (size > 0) mDebugFont = GFont::create(face, U32(size), fontCacheDirectory(), 0);
  if (mDebugFont.isNull()) {
    loadDefaultDebugFont();
    Con::warnf("c2dSceneWindow::setDebugFont() - Invalid font selected! '%s' (%d). (Using default)", face, size);
  }
  mDebugTextColour = textColour;
  mDebugBannerColour = bannerColour;
}
