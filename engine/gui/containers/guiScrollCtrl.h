#pragma once
// A window onto a larger child control, with optional vertical and
// horizontal scroll bars drawn from the profile's bitmap array (37 pieces).
// Scrolling moves the children: the scroll position is the offset between
// the content origin and the first child's position.
#include "gui/core/guiControl.h"
#include "qgl/textureManager.h"

class GuiScrollCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum Region {
    UpArrow = 0,
    DownArrow = 1,
    LeftArrow = 2,
    RightArrow = 3,
    UpPage = 4,
    DownPage = 5,
    LeftPage = 6,
    RightPage = 7,
    VertThumb = 8,
    HorizThumb = 9,
    None = 10,
  };
  enum ScrollBarBehavior {
    ScrollBarAlwaysOn = 0,
    ScrollBarAlwaysOff = 1,
    ScrollBarDynamic = 2,
  };
  // Bitmap-array pieces; each arrow and trough has normal, pressed and
  // disabled, each thumb part normal and pressed.
  enum Piece {
    BmpUp = 0,
    BmpDown = 3,
    BmpVThumbTopCap = 6,
    BmpVThumb = 9,
    BmpVThumbBottomCap = 12,
    BmpVPage = 15,
    BmpLeft = 18,
    BmpRight = 21,
    BmpHThumbLeftCap = 24,
    BmpHThumb = 27,
    BmpHThumbRightCap = 30,
    BmpHPage = 33,
    BmpResize = 36,
    BmpCount = 37,
  };
  static constexpr S32 BmpDefault = 0, BmpHilite = 1, BmpDisabled = 2;

  GuiScrollCtrl();
  DECLARE_CONOBJECT(GuiScrollCtrl);
  static void initPersistFields();

  // ---- virtual operations added here, in slot order
  virtual bool calcChildExtents();
  virtual void calcScrollRects();
  virtual void drawBorder(const Point2I& offset, bool isFirstResponder);
  virtual void drawVScrollBar(const Point2I& offset);
  virtual void drawHScrollBar(const Point2I& offset);
  virtual void drawScrollCorner(const Point2I& offset);

  // ---- overrides
  void addObject(SimObject* obj) override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onChildResized(GuiControl* child) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  GuiControl* findHitControl(const Point2I& pt, S32 initialLayer = -1) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  bool onMouseWheelUp(const GuiEvent& event) override;
  bool onMouseWheelDown(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;

  // ---- used by the list controls inside scroll controls
  void scrollTo(S32 x, S32 y);
  void scrollDelta(S32 dx, S32 dy);
  // The least scrolling that shows the rectangle (content coordinates).
  void scrollRectVisible(RectI rect);
  void autoScroll(Region region) { scrollByRegion(region); }
  void computeSizes();

  Region findHitRegion(const Point2I& localPoint) const;
  void scrollByRegion(Region region);

  // ---- state, for the controls that embed one and for tests
  const Point2I& getScrollPosition() const { return mScrollOffset; }
  const Point2I& getContentPos() const { return mContentPos; }
  const Point2I& getContentExtent() const { return mContentExt; }
  const Point2I& getChildPos() const { return mChildPos; }
  const Point2I& getChildExtent() const { return mChildExt; }
  bool isHBarEnabled() const { return mHBarEnabled; }
  bool isVBarEnabled() const { return mVBarEnabled; }
  bool hasHScrollBar() const { return mHasHScrollBar; }
  bool hasVScrollBar() const { return mHasVScrollBar; }
  S32 getVThumbPos() const { return mVThumbPos; }
  S32 getVThumbSize() const { return mVThumbSize; }
  S32 getHThumbPos() const { return mHThumbPos; }
  S32 getHThumbSize() const { return mHThumbSize; }
  const RectI& getVTrackRect() const { return mVTrackRect; }
  const RectI& getHTrackRect() const { return mHTrackRect; }
  const RectI& getUpArrowRect() const { return mUpArrowRect; }
  const RectI& getDownArrowRect() const { return mDownArrowRect; }
  const RectI& getLeftArrowRect() const { return mLeftArrowRect; }
  const RectI& getRightArrowRect() const { return mRightArrowRect; }
  S32 getScrollBarThickness() const { return mScrollBarThickness; }
  const Point2I& getChildMargin() const { return mChildMargin; }
  S32 getArrowLength() const { return mScrollBarArrowBtnLength; }
  S32 getBaseThumbSize() const { return mBaseThumbSize; }
  Region getHitRegion() const { return mHitRegion; }
  bool isDepressed() const { return mDepressed; }
  // Whether the profile gave all 37 pieces at the last wake.
  bool hasBitmapPieces() const { return mHasPieces; }

 protected:
  void calcThumbs();
  bool pieceHeld(Region region) const { return mDepressed && mHitRegion == region; }
  void drawPiece(S32 piece, const Point2I& at);
  void drawPieceStretched(S32 piece, const RectI& dest);
  // Bars without pieces: plain rectangles in the profile's colours.
  void drawPlainBar(const Point2I& offset, bool vertical);

  // ---- fields
  bool mWillFirstRespond = true;
  S32 mForceHScrollBar = ScrollBarAlwaysOn;
  S32 mForceVScrollBar = ScrollBarAlwaysOn;
  bool mUseConstantHeightThumb = false;
  Point2I mChildMargin{0, 0};

  // ---- layout
  S32 mBorderThickness = 1;
  Point2I mContentPos{0, 0};
  Point2I mContentExt{0, 0};
  Point2I mChildPos{0, 0};
  Point2I mChildExt{0, 0};
  Point2I mScrollOffset{0, 0};
  bool mHBarEnabled = false;
  bool mVBarEnabled = false;
  bool mHasHScrollBar = false;
  bool mHasVScrollBar = false;
  RectI mUpArrowRect;
  RectI mDownArrowRect;
  RectI mLeftArrowRect;
  RectI mRightArrowRect;
  RectI mVTrackRect;
  RectI mHTrackRect;
  S32 mVThumbPos = 0;
  S32 mVThumbSize = 0;
  S32 mHThumbPos = 0;
  S32 mHThumbSize = 0;
  S32 mBaseThumbSize = 16;
  S32 mScrollBarThickness = 16;
  S32 mScrollBarArrowBtnLength = 16;
  S32 mScrollBarDragTolerance = 130;

  // ---- input
  Region mHitRegion = None;
  bool mDepressed = false;
  U32 mLastUpdated = 0;  // virtual milliseconds of the last repeat
  Point2I mChildRelPosAnchor{0, 0};
  S32 mThumbMouseDelta = 0;

  TextureHandle mTextureHandle;
  bool mHasPieces = false;
};
