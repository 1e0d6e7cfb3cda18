#pragma once
// The root of the control tree and the bridge to the window: always awake,
// always as large as the window's client area. Its children are the content
// control (child 0) and the dialogs pushed above it in layers. Each frame it
// renders them, the tooltip and the cursor; it owns the cursor position, the
// mouse and keyboard routing state and the accelerator key map.
#include <memory>
#include <vector>

#include "console/simObject.h"
#include "core/tVector.h"
#include "gui/core/guiControl.h"
#include "platform/event.h"
#include "platform/types.h"

class GuiCursor;

// The size of a canvas's window before a script sets its resolution.
constexpr S32 kInitialCanvasSize = 320;

class GuiCanvas : public GuiControl {
  typedef GuiControl Parent;

 public:
  // A safe reference to an accelerator's control, shared by the consecutive
  // entries of one control: each safe reference is a record in the control's
  // notify list, and a menu bar with thousands of keys would otherwise make
  // every rebuild of the map walk thousands of records per key.
  class AccCtrlRef {
   public:
    AccCtrlRef() = default;
    explicit AccCtrlRef(GuiControl* ctrl) : mRef(std::make_shared<SimObjectPtr<GuiControl>>(ctrl)) {}
    GuiControl* getObject() const { return mRef ? mRef->getObject() : nullptr; }
    operator GuiControl*() const { return getObject(); }  // NOLINT: reads like a pointer

   private:
    std::shared_ptr<SimObjectPtr<GuiControl>> mRef;
  };
  struct AccKeyMap {
    // A control deleted between two rebuilds of the map simply stops
    // answering.
    AccCtrlRef ctrl;
    U32 index = 0;
    U32 keyCode = 0;
    U32 modifier = 0;
  };

  GuiCanvas();
  ~GuiCanvas() override;
  void onRemove() override;
  DECLARE_CONOBJECT(GuiCanvas);

  // Every canvas that exists (the program has one; tests may make more).
  static const std::vector<GuiCanvas*>& getCanvases();

  // Focus changes go through here (the control rule, then the old focus
  // loses it).
  using GuiControl::mouseLock;
  using GuiControl::mouseUnlock;
  using GuiControl::setFirstResponder;
  void setFirstResponder(GuiControl* firstResponder) override;

  // ---- virtual operations added by the canvas, in slot order
  virtual void findMouseControl(const GuiEvent& event);
  // findMouseControl; false when one of its callbacks deleted the canvas.
  bool findMouseControlSafely(const GuiEvent& event);
  virtual void refreshMouseControl();
  virtual void renderFrame(bool preRenderOnly, bool bufferSwap = true);
  virtual void paint();
  virtual void addUpdateRegion(Point2I pos, Point2I ext);
  virtual void resetUpdateRegions();
  virtual void buildUpdateUnion(RectI* updateUnion);
  virtual void swapBuffers();
  virtual void setContentControl(GuiControl* gui);
  virtual GuiControl* getContentControl();
  virtual void pushDialogControl(GuiControl* gui, S32 layer = 0);
  virtual void popDialogControl(GuiControl* gui = nullptr);
  virtual void popDialogLayer(S32 layer = 0);
  virtual void setRenderFront(bool front);
  virtual void setCursor(GuiCursor* cursor);
  virtual bool isCursorON();
  virtual void setCursorON(bool onOff);
  virtual void setCursorPos(const Point2I& pt);
  virtual Point2I getCursorPos();
  virtual void showCursor(bool state);
  virtual bool isCursorShown();
  // True when the GUI took the event (the action maps then skip it).
  virtual bool processInputEvent(const InputEvent& event);
  virtual void processMouseMoveEvent(const MouseMoveEvent& event);
  virtual void processScreenTouchEvent(const ScreenTouchEvent& event);
  virtual void mouseLock(GuiControl* lockingControl);
  virtual void mouseUnlock(GuiControl* lockingControl);
  virtual GuiControl* getMouseControl();
  virtual GuiControl* getMouseLockedControl();
  virtual bool isMouseButtonDown();
  virtual bool isRightMouseButtonDown();
  virtual void checkLockMouseMove(const GuiEvent& event);
  virtual void rootMouseUp(const GuiEvent& event);
  virtual void rootMouseDown(const GuiEvent& event);
  virtual void rootMouseMove(const GuiEvent& event);
  virtual void rootMouseDragged(const GuiEvent& event);
  virtual void rootScreenTouchUp(const GuiEvent& event);
  virtual void rootScreenTouchDown(const GuiEvent& event);
  virtual void rootScreenTouchMove(const GuiEvent& event);
  virtual void rootRightMouseDown(const GuiEvent& event);
  virtual void rootRightMouseUp(const GuiEvent& event);
  virtual void rootRightMouseDragged(const GuiEvent& event);
  virtual void rootMiddleMouseDown(const GuiEvent& event);
  virtual void rootMiddleMouseUp(const GuiEvent& event);
  virtual void rootMiddleMouseDragged(const GuiEvent& event);
  virtual bool rootMouseWheelUp(const GuiEvent& event);
  virtual bool rootMouseWheelDown(const GuiEvent& event);
  virtual bool tabNext();
  virtual bool tabPrev();
  // Ignored for a null control or key code 0.
  virtual void addAcceleratorKey(GuiControl* ctrl, U32 index, U32 keyCode, U32 modifier);

  // ---- plain accessors
  const std::vector<AccKeyMap>& getAcceleratorMap() const { return mAcceleratorMap; }
  void clearAcceleratorMap() { mAcceleratorMap.clear(); }
  GuiCursor* getDefaultCursor() const { return mDefaultCursor; }
  bool getRenderFront() const { return mRenderFront; }
  const GuiEvent& getLastEvent() const { return mLastEvent; }
  F32 getPixelsPerMickey() const { return mPixelsPerMickey; }
  U32 getDoubleClickTime() const { return mDoubleClickTime; }
  Point2I getDoubleClickMoveBuffer() const { return Point2I(mDoubleClickWidth, mDoubleClickHeight); }
  void setDoubleClickTime(U32 ms) { mDoubleClickTime = ms; }
  void setDoubleClickMoveBuffer(S32 width, S32 height) {
    mDoubleClickWidth = width;
    mDoubleClickHeight = height;
  }
  // Whether a tooltip was drawn in the last frame (tests and diagnostics).
  bool isTooltipShowing() const { return mTooltipShowing; }

  // Takes the window's client size: the canvas and every child fill it.
  void maintainSizing();

 protected:
  // The canvas's copy hook: pending screen copies are taken here, after the
  // frame is rendered and before the buffers are swapped.
  void copyPendingScreens();
  // The accelerator map from the top-most child down, stopping after the
  // first modal one (allLayers), or from the top-most child alone.
  void rebuildAcceleratorMap(bool allLayers);
  // Shared press, release and repeat handling of accelerators; true on a
  // match.
  bool fireAccelerator(const InputEvent& event, bool press);
  void countClick(bool& lastFlag);
  void dispatchMouseMove();

  F32 mPixelsPerMickey = 1.0f;
  bool mCursorEnabled = true;  // cursorON
  bool mShowCursor = true;
  bool mRenderFront = false;
  Point2F mCursorPt{0.0f, 0.0f};
  Point2I mLastCursorPt{0, 0};
  SimObjectPtr<GuiCursor> mDefaultCursor;
  SimObjectPtr<GuiCursor> mLastCursor;
  bool mLastCursorEnabled = false;
  SimObjectPtr<GuiControl> mMouseCapturedControl;  // mouseLockedControl
  SimObjectPtr<GuiControl> mMouseControl;
  bool mMouseControlClicked = false;
  bool mMouseButtonDown = false;
  bool mMouseRightButtonDown = false;
  bool mMouseMiddleButtonDown = false;
  GuiEvent mLastEvent;
  U8 mLastMouseClickCount = 0;  // clickCount
  U32 mLastMouseDownTime = 0;
  bool mLeftMouseLast = false;
  bool mMiddleMouseLast = false;
  bool mRightMouseLast = false;
  Point2F mLastMouseDownPt{0.0f, 0.0f};
  S32 mDoubleClickWidth = 0;
  S32 mDoubleClickHeight = 0;
  U32 mDoubleClickTime = 0;
  // A std::vector: it grows by doubling, so a long map fills in linear time.
  std::vector<AccKeyMap> mAcceleratorMap;
  U32 mHoverStart = 0;
  SimObjectPtr<GuiControl> mHoverControl;  // compared only, never called
  Point2I mHoverPos{0, 0};
  bool mTooltipShowing = false;
  U32 mTooltipHiddenTime = 0;
  // Update regions of the last three frames: oldest, middle, newest.
  RectI mOldUpdateRects[2];
  RectI mCurUpdateRect;
};

// The one canvas; null until script creates it.
extern GuiCanvas* Canvas;
