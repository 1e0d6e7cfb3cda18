#pragma once
// A movable, resizable window inside another control: a title bar with the
// window's text and close, minimize and maximize buttons, a frame cut from the
// profile's bitmap array (23 pieces) and a client area holding the children.
// Minimized windows line up as small title bars along the bottom of the
// parent; maximized ones fill it; Ctrl+Tab cycles through sibling windows.
#include "gui/controls/guiTextCtrl.h"
#include "qgl/textureManager.h"

class GuiWindowCtrl : public GuiTextCtrl {
  typedef GuiTextCtrl Parent;

 public:
  // Pieces of the profile's bitmap array.
  enum BitmapPiece {
    BmpClose = 0,
    BmpMaximize = 3,
    BmpRestore = 6,
    BmpMinimize = 9,
    BmpTitleLeft = 12,
    BmpTitleRight = 13,
    BmpTitleMiddle = 14,
    BmpInactiveOffset = 3,  // title pieces 15-17 of an inactive window
    BmpLeft = 18,
    BmpRight = 19,
    BmpBottomLeft = 20,
    BmpBottom = 21,
    BmpBottomRight = 22,
    BmpCount = 23,
  };
  // Minimized windows are counted among the first this many children.
  enum { MaxMinimizeSlots = 32, MinimizedWidth = 98, MinimizedStep = 100 };

  GuiWindowCtrl();
  DECLARE_CONOBJECT(GuiWindowCtrl);
  static void initPersistFields();

  bool onAdd() override;
  bool onWake() override;
  void onSleep() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  GuiControl* findHitControl(const Point2I& pt, S32 initialLayer = -1) override;
  void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;
  GuiControl* findNextTabable(GuiControl* curResponder, bool firstCall = true) override;
  GuiControl* findPrevTabable(GuiControl* curResponder, bool firstCall = true) override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  bool isMinimized() const { return mMinimized; }
  bool isMaximized() const { return mMaximized; }
  S32 getMinimizeIndex() const { return mMinimizeIndex; }
  S32 getTabIndex() const { return mTabIndex; }
  S32 getTitleHeight() const { return mTitleHeight; }
  const RectI& getStandardBounds() const { return mStandardBounds; }
  const RectI& getCloseButton() const { return mCloseButton; }
  const RectI& getMinimizeButton() const { return mMinimizeButton; }
  const RectI& getMaximizeButton() const { return mMaximizeButton; }

  // What a click on each button does (also the tests' way in).
  void toggleMaximize();
  void toggleMinimize();

 protected:
  // Places the three buttons from piece 0's size and the profile's
  // justification and text offset (only while awake).
  void positionButtons();
  // Back to the standard bounds, kept inside the parent.
  void restore();
  // Moves the window to the front of its parent and gives focus to its
  // remembered first responder.
  void selectWindow();
  // The sibling window with this tab index, or null.
  GuiWindowCtrl* findSiblingByTabIndex(S32 index);
  // Pushes a platform resize cursor once; -1 pops the one pushed.
  static void setPlatformCursor(S32 cursorId);

  bool mResizeWidth = true;
  bool mResizeHeight = true;
  bool mCanMove = true;
  bool mCanClose = true;
  bool mCanMinimize = true;
  bool mCanMaximize = true;
  Point2I mMinSize{50, 50};  // stored only; dragging is limited by MinExtent
  StringTableEntry mCloseCommand = nullptr;

  S32 mTitleHeight = 20;
  S32 mResizeRightWidth = 10;
  S32 mResizeBottomHeight = 10;

  bool mCloseButtonPressed = false;
  bool mMinimizeButtonPressed = false;
  bool mMaximizeButtonPressed = false;
  bool mMouseMovingWin = false;
  bool mMouseResizeWidth = false;
  bool mMouseResizeHeight = false;
  bool mMinimized = false;
  bool mMaximized = false;

  Point2I mMouseDownPosition{0, 0};  // canvas coordinates
  RectI mOrigBounds;                 // bounds at the press
  RectI mStandardBounds;             // bounds before minimize or maximize

  RectI mCloseButton{80, 2, 16, 16};
  RectI mMinimizeButton{44, 2, 16, 16};
  RectI mMaximizeButton{62, 2, 16, 16};
  S32 mMinimizeIndex = -1;
  S32 mTabIndex = -1;

  TextureHandle mTextureHandle;
};
