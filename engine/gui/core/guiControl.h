#pragma once
// The base of every GUI element: a group whose members are its child
// controls, with a rectangle in its parent's coordinates, sizing rules,
// a profile, visibility, activity and awake state, script bindings (a
// variable, two commands, an accelerator, callbacks), tooltip settings and a
// language table. A control is awake exactly while it is in the canvas's tree.
#include <vector>

#include "console/simSet.h"
#include "gui/core/guiLimits.h"
#include "gui/core/guiTypes.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/event.h"
#include "platform/types.h"

class GuiCanvas;
class GuiCursor;
class GuiEditCtrl;
class LangTable;
class Stream;

// What the canvas hands to a control's input operations.
struct GuiEvent {
  U16 ascii = 0;
  U8 modifier = 0;       // $EventModifier:: bits as the input event carries them
  U8 keyCode = 0;        // engine key code
  Point2I mousePoint{0, 0};  // canvas coordinates
  U8 mouseClickCount = 0;
  S32 touchId = 0;       // 0 for mouse events
};

class GuiControl : public SimGroup {
  typedef SimGroup Parent;

 public:
  enum horizSizingOptions {
    horizResizeRight = 0,
    horizResizeWidth = 1,
    horizResizeLeft = 2,
    horizResizeCenter = 3,
    horizResizeRelative = 4,
  };
  enum vertSizingOptions {
    vertResizeBottom = 0,
    vertResizeHeight = 1,
    vertResizeTop = 2,
    vertResizeCenter = 3,
    vertResizeRelative = 4,
  };

  GuiControl();
  ~GuiControl() override;
  DECLARE_CONOBJECT(GuiControl);
  static void initPersistFields();

  // ---- class-wide state
  // Platform cursor pushed by a control for a resize or move cursor; -1 none.
  static S32 smPlatformCursorId;
  // Set while a GUI editor control is awake.
  static bool smDesignTime;
  static GuiEditCtrl* smEditorHandle;
  // Cursors of the tab-order searches.
  static GuiControl* smTabPrevCursor;
  static GuiControl* smTabNextCursor;

  // ---- overrides of the object and group operations
  bool onAdd() override;
  void onRemove() override;
  void inspectPreApply() override;
  void inspectPostApply() override;
  void write(Stream& stream, U32 tabStop, U32 flags = 0) override;
  void addObject(SimObject* obj) override;
  void removeObject(SimObject* obj) override;

  // ---- virtual operations, in slot order
  virtual void setVisible(bool value);
  virtual void getScrollLineSizes(U32& rowHeight, U32& columnWidth);
  virtual void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent);
  virtual void resize(const Point2I& newPosition, const Point2I& newExtent);
  virtual void setPosition(const Point2I& newPosition);
  virtual void setExtent(const Point2I& newExtent);
  virtual void setBounds(const RectI& bounds);
  virtual void setLeft(S32 newLeft);
  virtual void setTop(S32 newTop);
  virtual void setWidth(S32 newWidth);
  virtual void setHeight(S32 newHeight);
  virtual void onChildResized(GuiControl* child);
  virtual void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent);
  // The rectangle the sizing rules give the control when its parent's
  // extent changes so (what onParentResized asks for).
  RectI boundsForParentResize(const Point2I& oldParentExtent, const Point2I& newParentExtent) const;
  virtual void onRender(Point2I offset, const RectI& updateRect);
  virtual bool renderTooltip(Point2I cursorPos, const char* tipText = nullptr);
  virtual void setUpdate();
  virtual bool onWake();
  virtual void onSleep();
  virtual void onPreRender();
  virtual void onChildRemoved(GuiControl* child);
  virtual void onChildAdded(GuiControl* child);
  virtual const char* getScriptValue();
  virtual void setScriptValue(const char* value);
  virtual bool pointInControl(const Point2I& parentCoordPoint);
  virtual GuiControl* findHitControl(const Point2I& pt, S32 initialLayer = -1);
  virtual bool onInputEvent(const InputEvent& event);
  virtual void onMouseUp(const GuiEvent& event);
  virtual void onMouseDown(const GuiEvent& event);
  virtual void onMouseMove(const GuiEvent& event);
  virtual void onMouseDragged(const GuiEvent& event);
  virtual void onMouseEnter(const GuiEvent& event);
  virtual void onMouseLeave(const GuiEvent& event);
  virtual bool onMouseWheelUp(const GuiEvent& event);
  virtual bool onMouseWheelDown(const GuiEvent& event);
  virtual void onRightMouseDown(const GuiEvent& event);
  virtual void onRightMouseUp(const GuiEvent& event);
  virtual void onRightMouseDragged(const GuiEvent& event);
  virtual void onMiddleMouseDown(const GuiEvent& event);
  virtual void onMiddleMouseUp(const GuiEvent& event);
  virtual void onMiddleMouseDragged(const GuiEvent& event);
  // Editor hooks: the GUI editor offers each mouse event to the control under
  // the mouse before its own handling; editorOffset is the editor's canvas
  // position. True when consumed.
  virtual bool onEditorMouseDown(const GuiEvent& event, const Point2I& editorOffset);
  virtual bool onEditorMouseUp(const GuiEvent& event, const Point2I& editorOffset);
  virtual bool onEditorRightMouseDown(const GuiEvent& event, const Point2I& editorOffset);
  virtual bool onEditorMouseDragged(const GuiEvent& event, const Point2I& editorOffset);
  virtual GuiControl* findFirstTabable();
  virtual GuiControl* findLastTabable(bool firstCall = true);
  virtual GuiControl* findPrevTabable(GuiControl* curResponder, bool firstCall = true);
  virtual GuiControl* findNextTabable(GuiControl* curResponder, bool firstCall = true);
  virtual bool controlIsChild(GuiControl* child);
  virtual void setFirstResponder();
  virtual void setFirstResponder(GuiControl* firstResponder);
  virtual void makeFirstResponder(bool value);
  virtual void onLoseFirstResponder();
  virtual void buildAcceleratorMap();
  // The control's own keys, added by the walk of buildAcceleratorMap.
  virtual void addAccelerators(GuiCanvas* root);
  virtual void acceleratorKeyPress(U32 index);
  virtual void acceleratorKeyRelease(U32 index);
  virtual bool onKeyDown(const GuiEvent& event);
  virtual bool onKeyUp(const GuiEvent& event);
  virtual bool onKeyRepeat(const GuiEvent& event);
  virtual void onAction();
  virtual void onMessage(GuiControl* sender, S32 message);
  virtual void onDialogPush();
  virtual void onDialogPop();

  // ---- tree
  GuiControl* getParent() const;
  // The canvas at the top of the tree, or null outside it (and for the canvas).
  GuiCanvas* getRoot() const;
  Point2I localToGlobalCoord(const Point2I& src) const;
  Point2I globalToLocalCoord(const Point2I& src) const;
  // Wakes the children, then the control; a failed wake deletes the control.
  void awaken();
  void sleep();
  void preRender();
  // Draws the visible children clipped to the update rectangle.
  void renderChildControls(Point2I offset, const RectI& updateRect);
  void setUpdateRegion(Point2I pos, Point2I ext);
  bool cursorInControl();
  void messageSiblings(S32 message);

  // Calls fn on each child control in list order; fn may run script.
  // Children that leave this control (or are deleted) before their turn are
  // skipped, children added wait for the next walk, and the walk ends when
  // this control itself is deleted.
  template <typename Fn>
  void forEachChild(Fn fn) {
    SimObjectPtr<GuiControl> self(this);
    std::vector<SimObjectPtr<GuiControl>> children;
    children.reserve(size());
    for (SimObject* obj : objectList)
      if (auto* child = dynamic_cast<GuiControl*>(obj)) children.emplace_back(child);
    for (const SimObjectPtr<GuiControl>& child : children) {
      if (!self) return;
      if (child && child->getGroup() == this) fn(child.getObject());
    }
  }

  // ---- mouse lock (through the root canvas)
  void mouseLock();
  void mouseLockFor(GuiControl* lockingControl);
  void mouseUnlock();
  bool isMouseLocked();

  // ---- focus
  void clearFirstResponder();
  bool isFirstResponder();
  GuiControl* getFirstResponder() const { return mFirstResponder; }

  // ---- state
  void setSizing(S32 horz, S32 vert);
  void setControlProfile(GuiControlProfile* prof);
  GuiControlProfile* getControlProfile() const { return mProfile; }
  void setActive(bool value);
  bool isActive() const { return mActive; }
  bool isVisible() const { return mVisible; }
  bool isAwake() const { return mAwake; }
  bool getCanSave() const { return mCanSave; }
  void setCanSave(bool value) { mCanSave = value; }
  bool getIsContainer() const { return mIsContainer; }
  void setIsContainer(bool value) { mIsContainer = value; }
  S32 getLayer() const { return mLayer; }
  void setLayer(S32 layer) { mLayer = layer; }
  const Point2I& getPosition() const { return mBounds.point; }
  const Point2I& getExtent() const { return mBounds.extent; }
  const Point2I& getMinExtent() const { return mMinExtent; }
  const RectI& getBounds() const { return mBounds; }
  S32 getLeft() const { return mBounds.point.x; }
  S32 getTop() const { return mBounds.point.y; }
  S32 getWidth() const { return mBounds.extent.x; }
  S32 getHeight() const { return mBounds.extent.y; }
  S32 getHorizSizing() const { return mHorizSizing; }
  S32 getVertSizing() const { return mVertSizing; }
  S32 getHoverTime() const { return mHoverTime; }
  StringTableEntry getTooltip() const { return mTooltip; }
  GuiControlProfile* getTooltipProfile() const { return mTooltipProfile; }
  StringTableEntry getScriptFile() const { return mScriptFile; }
  // Stores the position without resize, repaint or notification (within
  // the coordinate range).
  void setPositionDirect(const Point2I& pos) { mBounds.point = guiClampCoord(pos); }
  // Stores the extent the same way.
  void setExtentDirect(const Point2I& ext) { mBounds.extent = guiClampCoord(ext); }

  // Sets a persistent field through its console type; false when the
  // control has no field of that name.
  bool setFieldByName(const char* fieldName, const char* value);

  // ---- variable and command bindings
  void setVariable(const char* value);
  void setIntVariable(S32 value);
  void setFloatVariable(F32 value);
  const char* getVariable();
  S32 getIntVariable();
  F32 getFloatVariable();
  StringTableEntry getVariableName() const { return mConsoleVariable; }
  void setVariableName(const char* name);
  StringTableEntry getConsoleCommand() const { return mConsoleCommand; }
  StringTableEntry getAltConsoleCommand() const { return mAltConsoleCommand; }
  void setConsoleCommand(const char* command);
  void setAltConsoleCommand(const char* command);
  // Runs the command with "$ThisControl" set to the control's id.
  const char* execConsoleCallback();
  const char* execAltConsoleCallback();

  // ---- localisation
  LangTable* getGUILangTable();
  const UTF8* getLocalizedString(S32 id);
  void setLangTableMod(const char* name);

  // ---- text
  void renderJustifiedText(Point2I offset, Point2I extent, const char* text);

 protected:
  // Drops the canvas's keyboard focus when this control holds it.
  void releaseProgramFocus();
  // Releases a mouse lock this control holds on any canvas.
  void releaseMouseLock();
  // Calls the script method when the object's namespaces define it.
  const char* callIfDefined(const char* method);
  // resize without the children's onParentResized calls, for containers
  // that place their children themselves (once each, not twice per level).
  // False when a callback deleted the control.
  bool resizeOwnBounds(const Point2I& position, const Point2I& newExtent);
  // Stores a profile in mProfile or mTooltipProfile and keeps the control
  // told of the profile's deletion (no reference counting).
  void assignProfileSlot(GuiControlProfile*& slot, GuiControlProfile* profile);
  // A profile in use was deleted: its slots take the default profile.
  void onDeleteNotify(SimObject* object) override;

 private:
  template <GuiControlProfile* GuiControl::*Slot>
  static bool setProfileField(ConsoleObject* object, const char* data);

 protected:

  StringTableEntry mScriptFile = nullptr;
  GuiControlProfile* mProfile = nullptr;
  GuiControlProfile* mTooltipProfile = nullptr;
  S32 mHoverTime = 1000;
  bool mVisible = true;
  bool mActive = false;
  bool mAwake = false;
  bool mCanSave = true;
  bool mIsContainer = false;
  S32 mLayer = 0;
  RectI mBounds{0, 0, 64, 64};  // position and extent
  Point2I mMinExtent{8, 2};
  StringTableEntry mLangTableName = nullptr;
  // Scripts may delete the table or the control: both pointers clear
  // themselves. The Tab searches record controls outside this subtree, which
  // clearFirstResponder never visits.
  SimObjectPtr<LangTable> mLangTable;
  SimObjectPtr<GuiControl> mFirstResponder;
  S32 mHorizSizing = horizResizeRight;
  S32 mVertSizing = vertResizeBottom;
  StringTableEntry mConsoleVariable = nullptr;
  StringTableEntry mConsoleCommand = nullptr;
  StringTableEntry mAltConsoleCommand = nullptr;
  StringTableEntry mAcceleratorKey = nullptr;
  StringTableEntry mTooltip = nullptr;

 private:
  // The first tabbable control of this subtree as found during the current
  // wake walk, so that a wake costs time in proportion to the tree.
  GuiControl* mTabMemo = nullptr;
  U32 mTabMemoEpoch = 0;

  friend class GuiCanvas;
};
