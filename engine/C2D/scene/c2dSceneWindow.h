/*
 * Declares a window control whose camera state is kept as plain c2dCameraView values: a current, a
 * source and a target view, plus a history of earlier ones. Requests such as a move, a mount, a
 * view limit or a shake are recorded in members, and the control also takes ticks and between-tick
 * interpolation, so camera state can change with time as well as on a direct call. Point
 * conversions link window and world coordinates in both directions. Mouse handling has separate
 * switches and filters for the window and for scene objects.
 */
#pragma once
// A GUI control that shows one scene graph through a camera: placed, moved
// smoothly with an undo history, mounted on an object, limited and shaken;
// it turns the mouse into window and scene-object callbacks.
#include "console/simSet.h"
#include "core/iTickable.h"
#include "core/resManager.h"
#include "gui/core/guiControl.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class c2dSceneGraph;
class c2dSceneObject;
class GFont;

// A self-contained camera value with no pointers or owned memory, so an assignment copies the
// whole state. The defaults agree with each other: at zoom 1 the view equals the 10 by 10 area,
// and viewMin (0, 0) plus that extent gives viewMax (10, 10). Change one of these defaults and the
// others have to follow.
struct c2dCameraView {
  RectF area{0.0f, 0.0f, 10.0f, 10.0f};
  F32 zoom = 1.0f;
  RectF view{0.0f, 0.0f, 10.0f, 10.0f};
  Point2F viewMin{0.0f, 0.0f};
  Point2F viewMax{10.0f, 10.0f};
  Point2F scale{1.0f, 1.0f};
};

// ITickable is a virtual base, so a subclass that also reaches it virtually by another path shares
// one tick object. The most derived class constructs that base.
class c2dSceneWindow : public GuiControl, public virtual ITickable {
  // Torque's console class macros find the base class through the name Parent, so this must name
  // the direct console base.
  typedef GuiControl Parent;

 public:
  enum CameraInterpolationMode : S32 { LINEAR = 0, SIGMOID = 1 };
  static constexpr U32 MaxCameraHistory = 64;

  c2dSceneWindow();
  ~c2dSceneWindow() override;
  DECLARE_CONOBJECT(c2dSceneWindow);
  static void initPersistFields();
  static void consoleInit();

  bool onAdd() override;
  void onRemove() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  bool onMouseWheelUp(const GuiEvent& event) override;
  bool onMouseWheelDown(const GuiEvent& event) override;
  void onRightMouseDown(const GuiEvent& event) override;
  void onRightMouseUp(const GuiEvent& event) override;
  void onRightMouseDragged(const GuiEvent& event) override;
  // The four editor handlers return false to report the event as not handled, which leaves clicks
  // and drags in the GUI editor to the editor itself.
  bool onEditorMouseDown(const GuiEvent&, const Point2I&) override { return false; }
  bool onEditorMouseUp(const GuiEvent&, const Point2I&) override { return false; }
  bool onEditorRightMouseDown(const GuiEvent&, const Point2I&) override { return false; }
  bool onEditorMouseDragged(const GuiEvent&, const Point2I&) override { return false; }

  virtual void setSceneGraph(c2dSceneGraph* scene);
  virtual void resetSceneGraph();
  virtual void setCurrentCameraArea(const RectF& area);
  virtual void setCurrentCameraPosition(F32 x, F32 y, F32 width, F32 height);
  virtual void setTargetCameraArea(const RectF& area);
  virtual void setTargetCameraPosition(F32 x, F32 y, F32 width, F32 height);

  // ---- camera -------------------------------------------------------------------
  void setCurrentCameraZoom(F32 zoom);
  void setTargetCameraZoom(F32 zoom);
  void setCameraInterpolationTime(F32 seconds) { mCameraInterpolationTime = seconds; }
  void setCameraInterpolationMode(CameraInterpolationMode mode) { mInterpolationMode = mode; }
  // Takes its own duration, separate from the stored value that setCameraInterpolationTime changes
  // without starting a move.
  void startCameraMove(F32 seconds);
  void stopCameraMove();
  void completeCameraMove();
  void undoCameraMove(F32 seconds);
  void mount(c2dSceneObject* object, const Point2F& offset, F32 force, bool sendToMount);
  void dismount();
  void dismountMe(c2dSceneObject* object);
  void updateCameraMount(F32 seconds);
  void interpolateCameraMount(F32 delta);
  void setViewLimitOn(const Point2F& limitMin, const Point2F& limitMax);
  // Clears just the flag. The stored limit corners stay as they were, and turning the limit on
  // again takes new ones.
  void setViewLimitOff() { mViewLimitActive = false; }
  void startCameraShake(F32 magnitude, F32 seconds);
  void stopCameraShake();
  // Works on the camera passed in and writes the results there. The window itself is const here,
  // so the same routine can serve any of its views or a temporary copy.
  void computeCameraView(c2dCameraView& camera) const;
  // Neutral (the point itself, or view min) for a window without area.
  Point2F windowToWorldPoint(const Point2F& point) const;
  Point2F worldToWindowPoint(const Point2F& point) const;
  Point2F getCurrentCameraPosition() const;
  // Truncated to integers, far points clamped to the integer range first.
  static Point2I toIntegerPoint(const Point2F& point);
  // The Mode7 perspective the render multiplies its projection onto.
  static void setupMode7Projection(F32 fieldOfView, F32 aspect, F32 nearPlane, F32 farPlane);

  // ---- mouse ----------------------------------------------------------------------
  void setMousePosition(const Point2F& worldPoint);
  Point2F getMousePosition();
  void setDebugFont(const char* face, S32 size, const ColorF& textColour, const ColorF& bannerColour);

  // ---- state ----------------------------------------------------------------------
  c2dSceneGraph* getSceneGraph() const { return mSceneGraph; }
  // Returns a reference to the live camera, which changes as the window does. Copy the value to
  // keep a snapshot, for example to compare positions before and after a move.
  const c2dCameraView& getCurrentCamera() const { return mCurrentCamera; }
  const c2dCameraView& getTargetCamera() const { return mTargetCamera; }
  U32 getCameraHistorySize() const { return mCameraHistory.size(); }
  bool getIsCameraMoving() const { return mMovingCamera; }
  bool getIsCameraMounted() const { return mCameraMounted; }
  bool getIsCameraShaking() const { return mCameraShaking; }
  F32 getCameraShakeMagnitude() const { return mShakeMagnitude; }
  // The offset the current frame's shake moves the view by.
  Point2F getCameraShakeOffset() const { return mCameraShaking ? mShakeOffset : Point2F(0.0f, 0.0f); }
  F32 getCameraInterpolationTime() const { return mCameraInterpolationTime; }
  CameraInterpolationMode getCameraInterpolationMode() const { return mInterpolationMode; }
  U32 getRenderLayerMask() const { return mRenderLayerMask; }
  U32 getRenderGroupMask() const { return mRenderGroupMask; }
  // Replaces both masks together. To change one, pass the other's getter result back in:
  // setRenderMasks(0x5, getRenderGroupMask()) leaves the groups alone and sets layer bits 0 and 2.
  void setRenderMasks(U32 layers, U32 groups) {
    mRenderLayerMask = layers;
    mRenderGroupMask = groups;
  }
  // Hands out the window's own set, not a copy, so adding or removing members through it alters
  // the window's state.
  SimSet& getMouseOverObjects() { return mMouseOverObjects; }
  c2dSceneObject* getDontRenderObject() const;
  void setDontRenderObject(c2dSceneObject* object);
  void setMode7Camera(bool on) { mMode7Camera = on; }
  // Stores the tilt without switching the mode on; setMode7Camera does that. The axis is kept
  // exactly as passed, with no normalising here.
  void setMode7CameraAngle(F32 degrees, const Point3F& axis) {
    mMode7TiltAngle = degrees;
    mMode7TiltAxis = axis;
  }
  F32 getMode7TiltAngle() const { return mMode7TiltAngle; }
  const Point3F& getMode7TiltAxis() const { return mMode7TiltAxis; }
  const ColorF& getDebugTextColour() const { return mDebugTextColour; }
  const ColorF& getDebugBannerColour() const { return mDebugBannerColour; }

  // The most recently constructed window still alive, or none.
  static c2dSceneWindow* getLastSceneWindow();

  // Fields reached by the script methods.
  bool mLockMouse = false;
  // Window events start enabled and object events disabled. They are separate flags, so either can
  // be on without the other.
  bool mUseWindowMouseEvents = true;
  bool mUseObjectMouseEvents = false;
  // Each filter is a 32-bit mask with every bit set at the start, so by default no group or layer
  // bit is excluded. A value of 0x3 would leave bits 0 and 1.
  U32 mMouseEventGroupFilter = 0xFFFFFFFFu;
  U32 mMouseEventLayerFilter = 0xFFFFFFFFu;
  bool mMouseEventInvisibleFilter = false;

 protected:
  void interpolateTick(F32 delta) override;
  void processTick() override;
  // Deliberately empty: this class does no work from elapsed time here, and its time-driven hooks
  // are processTick and interpolateTick.
  void advanceTime(F32) override {}

 private:
  void updateCamera();
  F32 interpolate(F32 from, F32 to, F32 t) const;
  void windowCallback(const char* name, const GuiEvent& event);
  void routeToObjects(const char* name, const GuiEvent& event);
  void loadDefaultDebugFont();
  // Both sides must be positive: a 640 by 0 window has no area although its width is valid.
  bool hasArea() const { return getWidth() > 0 && getHeight() > 0; }

  c2dCameraView mCurrentCamera;
  c2dCameraView mSourceCamera;
  c2dCameraView mTargetCamera;
  // Holds full copies, so later changes to the live cameras do not alter an entry. With 4-byte
  // floats a view takes 60 bytes, so 64 of them take 3840 bytes.
  Vector<c2dCameraView> mCameraHistory;
  U32 mMaxCameraHistory = MaxCameraHistory;
  F32 mCameraInterpolationTime = 2.0f;
  F32 mPreviousTickTime = 0.0f;
  F32 mCurrentTickTime = 0.0f;
  F32 mRenderTickTime = 0.0f;
  F32 mAccumulatedTime = 0.0f;
  bool mMovingCamera = false;

  bool mCameraMounted = false;
  // This pointer becomes null by itself when the object is deleted, but mCameraMounted is a
  // separate flag that does not follow it automatically. Test the pointer before using it, even
  // when the flag is set.
  SimObjectPtr<c2dSceneObject> mMountObject;
  Point2F mMountOffset{0.0f, 0.0f};
  S32 mMountNodeId = 0;
  F32 mMountForce = 0.0f;
  Point2F mPreviousMountPosition{0.0f, 0.0f};
  Point2F mCurrentMountPosition{0.0f, 0.0f};

  bool mViewLimitActive = false;
  Point2F mViewLimitMin{0.0f, 0.0f};
  Point2F mViewLimitMax{0.0f, 0.0f};
  Point2F mViewLimitSize{0.0f, 0.0f};

  bool mCameraShaking = false;
  F32 mShakeLife = 0.0f;
  F32 mShakeMagnitude = 0.0f;
  F32 mShakeFade = 0.0f;
  // Read it through getCameraShakeOffset, which gives (0, 0) while no shake runs, so a value left
  // from an earlier shake cannot move the view.
  Point2F mShakeOffset{0.0f, 0.0f};

  // A plain pointer, unlike the object pointers around it: deleting the scene does not clear it,
  // so it has to be reset before the scene goes away.
  c2dSceneGraph* mSceneGraph = nullptr;
  SimSet mMouseOverObjects;
  U32 mRenderLayerMask = 0xFFFFFFFFu;
  U32 mRenderGroupMask = 0xFFFFFFFFu;
  SimObjectPtr<c2dSceneObject> mDontRenderObject;

  // A counted handle to the font resource; destroying or reassigning it gives up this window's
  // reference.
  Resource<GFont> mDebugFont;
  ColorF mDebugTextColour{1.0f, 1.0f, 1.0f, 1.0f};
  ColorF mDebugBannerColour{0.0f, 0.0f, 1.0f, 0.5f};
  CameraInterpolationMode mInterpolationMode = SIGMOID;

  bool mMode7Camera = false;
  F32 mMode7TiltAngle = -45.0f;
  Point3F mMode7TiltAxis{1.0f, 0.0f, 0.0f};
};
