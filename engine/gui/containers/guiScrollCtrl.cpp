/*
 * Shows a window onto its first child and moves its child controls when the content is scrolled by
 * bars, wheel, keys or script. computeSizes is the hub: it decides which bars take room, corrects
 * the child's position, and then has calcScrollRects and calcThumbs lay out arrows, troughs and
 * thumbs. A mouse press becomes a region in findHitRegion, and scrollByRegion turns a region into
 * movement through scrollDelta and scrollTo, which rely on the sizes computeSizes stored. An
 * enabled bar takes room and is drawn; the separate "has" flags say that the content is longer
 * than the view on that axis.
 */
#include "gui/containers/guiScrollCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"
#include "gui/core/guiTypes.h"
#include "console/mathTypes.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiScrollCtrl);

namespace {
const EnumTable::Enums kScrollBarEnums[] = {
    {GuiScrollCtrl::ScrollBarAlwaysOn, "alwaysOn"},
    {GuiScrollCtrl::ScrollBarAlwaysOff, "alwaysOff"},
    {GuiScrollCtrl::ScrollBarDynamic, "dynamic"},
};
const EnumTable kScrollBarTable(kScrollBarEnums);

// Milliseconds between repeats of a held arrow and of a held page region.
constexpr S32 kArrowRepeatMs = 20;
constexpr S32 kPageRepeatMs = 200;
// Delay before the first repeat.
constexpr U32 kRepeatDelayMs = 500;

// a * b / c without overflow; c must not be 0.
S32 mulDiv(S64 a, S64 b, S64 c) { return S32(a * b / c); }
}  // namespace

GuiScrollCtrl::GuiScrollCtrl() {
  mBounds.extent.set(200, 200);
  mIsContainer = true;
}

void GuiScrollCtrl::initPersistFields() {
  Parent::initPersistFields();
  // This flag decides whether onKeyDown scrolls on the arrow and page keys or leaves them to the
  // parent class.
  addField("willFirstRespond", TypeBool, Offset(mWillFirstRespond, GuiScrollCtrl));
  addField("hScrollBar", TypeEnum, Offset(mForceHScrollBar, GuiScrollCtrl), 1, &kScrollBarTable);
  addField("vScrollBar", TypeEnum, Offset(mForceVScrollBar, GuiScrollCtrl), 1, &kScrollBarTable);
  addField("constantThumbHeight", TypeBool, Offset(mUseConstantHeightThumb, GuiScrollCtrl));
  addProtectedField("childMargin", TypePoint2I, Offset(mChildMargin, GuiScrollCtrl),
                    guiSpacingPointField<GuiScrollCtrl, &GuiScrollCtrl::mChildMargin>, &defaultProtectedGetFn);
}

// ---------------------------------------------------------------------------
// Tree and life

// Waking or resizing the children runs script, which may delete this
// control: the sizes are worked out only when it is still there.
void GuiScrollCtrl::addObject(SimObject* obj) {
  SimObjectPtr<GuiScrollCtrl> self(this);
  Parent::addObject(obj);
  if (self) computeSizes();
}

void GuiScrollCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  SimObjectPtr<GuiScrollCtrl> self(this);
  Parent::resize(newPosition, newExtent);
  if (self) computeSizes();
}

void GuiScrollCtrl::onChildResized(GuiControl* child) {
  SimObjectPtr<GuiScrollCtrl> self(this);
  Parent::onChildResized(child);
  if (self) computeSizes();
}

bool GuiScrollCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // Worked out again at each wake, so a profile whose picture no longer has enough pieces falls
  // back to plain bars.
  mHasPieces = false;
  if (mProfile) {
    mTextureHandle = mProfile->mTextureHandle;
    if (mTextureHandle) mTextureHandle.setFilterNearest();
    const S32 count = mProfile->constructBitmapArray();
    // A short picture is refused whole: the bars then draw plain.
    if (count >= BmpCount && mTextureHandle) {
      const Vector<RectI>& r = mProfile->mBitmapArrayRects;
      mHasPieces = true;
      // The pictures set the bar sizes for both axes: arrow length from the up arrow, thickness
      // from the vertical page piece. The smallest thumb is its two end caps together, so that
      // they fit without overlapping. Without a usable picture these members keep the values they
      // had.
      mScrollBarArrowBtnLength = r[BmpUp].extent.y;
      mScrollBarThickness = r[BmpVPage].extent.x;
      mBaseThumbSize = r[BmpVThumbTopCap].extent.y + r[BmpVThumbBottomCap].extent.y;
    } else if (count > 0 || (mProfile->mBitmapName && *mProfile->mBitmapName) ||
               Con::getBoolVariable("$Con::notices", true)) {
      // A profile without a picture asks for plain bars: a game that says
      // so ($Con::notices = false) hears nothing about it.
      Con::errorf("GuiScrollCtrl::onWake - profile %s gives %d of the %d scroll bar pictures; bars are drawn plain",
                  mProfile->getName() ? mProfile->getName() : mProfile->getIdString(), count, S32(BmpCount));
    }
  }
  if (size() == 0)
    Con::errorf("GuiScrollCtrl::onWake - %s has no content control to scroll",
                getName() ? getName() : getIdString());
  // Comes after the pictures are read, because the thickness and arrow length found there change
  // the room left for the content.
  computeSizes();
  return true;
}

void GuiScrollCtrl::onSleep() {
  // Own teardown first: the script's "onSleep" may delete the control.
  mTextureHandle.release();
  Parent::onSleep();
}

// ---------------------------------------------------------------------------
// Layout

bool GuiScrollCtrl::calcChildExtents() {
  // The first child alone defines the scrolled area; later children are merely moved along with
  // it. False means there is nothing to measure, and the stored extent and position stay as they
  // were.
  if (size() == 0) return false;
  GuiControl* child = dynamic_cast<GuiControl*>((*this)[0]);
  if (!child) return false;
  mChildExt = child->getExtent();
  mChildPos = child->getPosition();
  return true;
}

void GuiScrollCtrl::computeSizes() {
  // The margin and the profile's border from a script may be anything.
  mBorderThickness = mProfile ? guiClampSpacing(mProfile->mBorderThickness) : 1;
  const S32 b = mBorderThickness;
  const Point2I margin = guiClampSpacing(mChildMargin);
  mContentPos.set(b + margin.x, b + margin.y);
  mContentExt = mBounds.extent - margin * 2 - Point2I(2 * b, 2 * b);
  // Reset up front so that a control without a content child ends with nothing to scroll, even
  // when a forced bar is still drawn.
  mHasHScrollBar = mHasVScrollBar = false;
  mVBarEnabled = mForceVScrollBar == ScrollBarAlwaysOn;
  mHBarEnabled = mForceHScrollBar == ScrollBarAlwaysOn;
  setUpdate();

  if (calcChildExtents()) {
    const S32 t = mScrollBarThickness;
    // Forced bars take their room before the content is compared with the view, so the dynamic
    // tests below see the space that is really left.
    if (mVBarEnabled) mContentExt.x -= t;
    if (mHBarEnabled) mContentExt.y -= t;

    // The horizontal test comes first and may lower the view, which can in turn be what makes the
    // vertical bar necessary.
    if (mChildExt.x > mContentExt.x && mForceHScrollBar == ScrollBarDynamic) {
      mHBarEnabled = true;
      mContentExt.y -= t;
    }
    if (mChildExt.y > mContentExt.y && mForceVScrollBar == ScrollBarDynamic) {
      mVBarEnabled = true;
      mContentExt.x -= t;
      // The vertical bar narrows the view, so the width has to be tested again. With a 198 by 198
      // view, thickness 16 and a 190 by 300 child, the first width test passes, the height calls
      // for a vertical bar, the view becomes 182 wide, and 190 now needs a horizontal bar too.
      if (mChildExt.x > mContentExt.x && !mHBarEnabled && mForceHScrollBar == ScrollBarDynamic) {
        mHBarEnabled = true;
        mContentExt.y -= t;
      }
    }

    // Keep the child in place: never past the origin, and no gap at the far
    // edge while it can be avoided.
    Point2I delta(0, 0);
    // Example on one axis: the view runs from 1 to 199 and a child 230 long sits at -49, ending at
    // 181. The gap is 18 and the way back to the origin 50, so the child moves by 18 to -31. A
    // child 100 long would move by the full 50 and rest at 1.
    const Point2I contentEnd = mContentPos + mContentExt;
    const Point2I childEnd = mChildPos + mChildExt;
    if (mChildPos.x > mContentPos.x) delta.x = mContentPos.x - mChildPos.x;
    else if (childEnd.x < contentEnd.x) delta.x = std::min(mContentPos.x - mChildPos.x, contentEnd.x - childEnd.x);
    if (mChildPos.y > mContentPos.y) delta.y = mContentPos.y - mChildPos.y;
    else if (childEnd.y < contentEnd.y) delta.y = std::min(mContentPos.y - mChildPos.y, contentEnd.y - childEnd.y);
    if (!delta.isZero()) {
      // The child controls all shift by the same amount, which keeps the others in place relative
      // to the first.
      for (U32 i = 0; i < size(); ++i)
        if (GuiControl* ctrl = dynamic_cast<GuiControl*>((*this)[i]))
          ctrl->setPositionDirect(ctrl->getPosition() + delta);
      mChildPos += delta;
    }

    // Independent of whether a bar is shown. An "alwaysOff" axis with long content still counts as
    // scrollable, so wheel and keys work there, while an "alwaysOn" bar over short content is
    // drawn disabled.
    mHasHScrollBar = mContentExt.x < mChildExt.x;
    mHasVScrollBar = mContentExt.y < mChildExt.y;
    // The correction above leaves the child at or before the content origin, so the offset comes
    // out as 0 or more.
    mScrollOffset = mContentPos - mChildPos;
  }

  calcScrollRects();
  calcThumbs();
}

void GuiScrollCtrl::calcScrollRects() {
  const S32 t = mScrollBarThickness, a = mScrollBarArrowBtnLength, b = mBorderThickness;
  const Point2I& ext = mBounds.extent;
  // With a 200 by 200 control, border 1, both bars shown and thickness and arrow length 16, the
  // left arrow starts at x 1, the right arrow at 167, and the trough between them runs from 17 for
  // 150 pixels. The row lies at y 182.
  if (mHBarEnabled) {
    const S32 y = ext.y - t - b - 1;
    mLeftArrowRect.set(b, y, a, t);
    const S32 rightX = ext.x - a - (mVBarEnabled ? t : 0) - b;
    mRightArrowRect.set(rightX, y, a, t);
    mHTrackRect.set(b + a, y, rightX - b - a, t);
  }
  if (mVBarEnabled) {
    const S32 x = ext.x - t - b;
    mUpArrowRect.set(x, b, t, a);
    // When the horizontal bar is shown the column ends one pixel higher than its thickness alone
    // requires, because that bar's y is also raised by one. In the example above the down arrow
    // starts at 166 and ends at 182, where the horizontal row begins.
    const S32 downY = ext.y - a - (mHBarEnabled ? t + 1 : 0) - b;
    mDownArrowRect.set(x, downY, t, a);
    mVTrackRect.set(x, b + a, t, downY - b - a);
  }
}

// Thumb size and position along one axis, in signed arithmetic and kept
// inside the trough, also when the trough is shorter than the thumb.
static void thumbFor(S32 trackStart, S32 trackLength, S32 content, S32 child, S32 scroll, S32 base, bool constant,
                     S32& pos, S32& size) {
  // A trough can come out negative when the control is smaller than its arrows; it then counts as
  // empty, which keeps the bounds of the clamps below in order.
  const S32 length = std::max(trackLength, 0);
  // The thumb takes the share of the trough that the view takes of the content. A trough of 150, a
  // view of 100 and content of 300 give 50, unless the base size is larger. Testing the child
  // length first avoids a division by zero.
  size = constant || child <= 0 ? base : std::max(base, mulDiv(length, std::max(content, 0), child));
  size = std::clamp(size, 0, length);
  const S32 room = length - size;
  const S32 range = child - content;
  // The scroll range is mapped onto the free part of the trough. With the thumb of 50 above, room
  // is 100 and range 200, so a scroll of 50 puts the thumb 25 into the trough and a scroll of 200
  // puts it at the end.
  S32 along = room > 0 && range > 0 ? mulDiv(room, std::clamp(scroll, 0, range), range) : 0;
  pos = trackStart + std::clamp(along, 0, room);
}

void GuiScrollCtrl::calcThumbs() {
  // An axis without anything to scroll keeps its old thumb values, so readers must check the
  // matching "has" flag first.
  if (mHasVScrollBar)
    thumbFor(mVTrackRect.point.y, mVTrackRect.extent.y, mContentExt.y, mChildExt.y, mScrollOffset.y, mBaseThumbSize,
             mUseConstantHeightThumb, mVThumbPos, mVThumbSize);
  if (mHasHScrollBar)
    thumbFor(mHTrackRect.point.x, mHTrackRect.extent.x, mContentExt.x, mChildExt.x, mScrollOffset.x, mBaseThumbSize,
             mUseConstantHeightThumb, mHThumbPos, mHThumbSize);
}

// ---------------------------------------------------------------------------
// Scrolling

void GuiScrollCtrl::scrollTo(S32 x, S32 y) {
  if (size() == 0) return;
  setUpdate();
  // Uses the extents stored by the last computeSizes rather than asking the child, so a change of
  // the child's size has to pass through there first. Content that fits gives a limit of 0.
  const S32 maxX = std::max(mChildExt.x - mContentExt.x, 0);
  const S32 maxY = std::max(mChildExt.y - mContentExt.y, 0);
  const Point2I target(std::clamp(x, 0, maxX), std::clamp(y, 0, maxY));
  const Point2I d = target - mScrollOffset;
  if (!d.isZero()) {
    mScrollOffset += d;
    // The child moves against the scroll direction: a larger offset shifts it left or up. Both
    // stored values change together so that offset and position keep adding up to the content
    // origin.
    mChildPos -= d;
    for (U32 i = 0; i < size(); ++i)
      if (GuiControl* ctrl = dynamic_cast<GuiControl*>((*this)[i]))
        ctrl->setPositionDirect(ctrl->getPosition() - d);
  }
  calcThumbs();
}

void GuiScrollCtrl::scrollDelta(S32 dx, S32 dy) {
  // Widened so that a delta from far away cannot wrap.
  auto add = [](S32 a, S32 b) { return S32(std::clamp<S64>(S64(a) + b, INT32_MIN, INT32_MAX)); };
  scrollTo(add(mScrollOffset.x, dx), add(mScrollOffset.y, dy));
}

void GuiScrollCtrl::scrollRectVisible(RectI rect) {
  // The rectangle is in the content's coordinates. Cutting it to the view makes an oversized one
  // settle with its top left corner at the edge, instead of scrolling past its beginning to show
  // its end.
  rect.extent.x = std::min(rect.extent.x, mContentExt.x);
  rect.extent.y = std::min(rect.extent.y, mContentExt.y);
  Point2I delta(0, 0);
  if (rect.point.x < mScrollOffset.x) delta.x = rect.point.x - mScrollOffset.x;
  else if (rect.point.x + rect.extent.x > mScrollOffset.x + mContentExt.x)
    delta.x = rect.point.x + rect.extent.x - mScrollOffset.x - mContentExt.x;
  // With a view 100 high at offset 50, a rectangle at 140 that is 30 high ends at 170, which is 20
  // beyond the view, so the offset becomes 70. A rectangle already in view causes no movement.
  if (rect.point.y < mScrollOffset.y) delta.y = rect.point.y - mScrollOffset.y;
  else if (rect.point.y + rect.extent.y > mScrollOffset.y + mContentExt.y)
    delta.y = rect.point.y + rect.extent.y - mScrollOffset.y - mContentExt.y;
  if (!delta.isZero()) scrollTo(mScrollOffset.x + delta.x, mScrollOffset.y + delta.y);
}

void GuiScrollCtrl::scrollByRegion(Region region) {
  setUpdate();
  if (size() == 0) return;
  GuiControl* content = dynamic_cast<GuiControl*>((*this)[0]);
  if (!content) return;
  U32 rowHeight = 0, columnWidth = 0;
  // The content decides how far one arrow step goes on each axis. A size left at 0 makes the
  // arrows do nothing.
  content->getScrollLineSizes(rowHeight, columnWidth);
  const S32 row = S32(std::min<U32>(rowHeight, INT32_MAX));
  const S32 column = S32(std::min<U32>(columnWidth, INT32_MAX));
  // A page is one row less than the view, so the last visible row remains as context: a view of
  // 182 with rows of 20 moves by 162. When a row fills the view or more, the step falls to 1 pixel
  // so that paging still moves.
  const S32 pageHeight = row < mContentExt.y ? mContentExt.y - row : 1;
  const S32 pageWidth = column < mContentExt.x ? mContentExt.x - column : 1;
  // Tests the content rather than the bar, so an axis whose bar is hidden can still be scrolled.
  // Thumb regions match no case and cause no movement.
  if (mHasVScrollBar) {
    switch (region) {
      case UpArrow: scrollDelta(0, -row); break;
      case DownArrow: scrollDelta(0, row); break;
      case UpPage: scrollDelta(0, -pageHeight); break;
      case DownPage: scrollDelta(0, pageHeight); break;
      default: break;
    }
  }
  if (mHasHScrollBar) {
    switch (region) {
      case LeftArrow: scrollDelta(-column, 0); break;
      case RightArrow: scrollDelta(column, 0); break;
      case LeftPage: scrollDelta(-pageWidth, 0); break;
      case RightPage: scrollDelta(pageWidth, 0); break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------
// Input

GuiScrollCtrl::Region GuiScrollCtrl::findHitRegion(const Point2I& pt) const {
  // Both flags are needed: a hidden bar has no current rectangles, and a disabled one has no valid
  // thumb and must not react.
  if (mVBarEnabled && mHasVScrollBar) {
    if (mUpArrowRect.pointInRect(pt)) return UpArrow;
    if (mDownArrowRect.pointInRect(pt)) return DownArrow;
    if (mVTrackRect.pointInRect(pt)) {
      if (pt.y < mVThumbPos) return UpPage;
      // The thumb's end is exclusive, so the pixel right after it already belongs to the page
      // region.
      if (pt.y < mVThumbPos + mVThumbSize) return VertThumb;
      return DownPage;
    }
  }
  if (!(mHBarEnabled && mHasHScrollBar)) return None;
  if (mLeftArrowRect.pointInRect(pt)) return LeftArrow;
  if (mRightArrowRect.pointInRect(pt)) return RightArrow;
  if (mHTrackRect.pointInRect(pt)) {
    if (pt.x < mHThumbPos) return LeftPage;
    if (pt.x < mHThumbPos + mHThumbSize) return HorizThumb;
    return RightPage;
  }
  return None;
}

GuiControl* GuiScrollCtrl::findHitControl(const Point2I& pt, S32 initialLayer) {
  const S32 b = mBorderThickness;
  const S32 right = mBounds.extent.x - b - (mVBarEnabled ? mScrollBarThickness : 0);
  const S32 bottom = mBounds.extent.y - b - (mHBarEnabled ? mScrollBarThickness : 0);
  // Points on the border or in a bar's strip belong to this control, so a child that extends
  // beneath a bar does not take clicks meant for it.
  if (pt.x < b || pt.y < b || pt.x >= right || pt.y >= bottom) return this;
  return Parent::findHitControl(pt, initialLayer);
}

void GuiScrollCtrl::onMouseDown(const GuiEvent& event) {
  mouseLock();
  setUpdate();
  const Point2I pt = globalToLocalCoord(event.mousePoint);
  mHitRegion = findHitRegion(pt);
  mDepressed = true;
  // Set into the future. onPreRender waits for the repeat interval on top of this, so a held arrow
  // first repeats just over 520 ms after the press and a page region just over 700 ms.
  mLastUpdated = Platform::getVirtualMilliseconds() + kRepeatDelayMs;
  scrollByRegion(mHitRegion);
  if (mHitRegion == VertThumb) {
    // The offset at the start of the drag is kept so that the content can return to it, and the
    // pointer's distance from the thumb's start is kept so that the thumb does not jump to the
    // pointer.
    mChildRelPosAnchor = mScrollOffset;
    mThumbMouseDelta = pt.y - mVThumbPos;
  } else if (mHitRegion == HorizThumb) {
    mChildRelPosAnchor = mScrollOffset;
    mThumbMouseDelta = pt.x - mHThumbPos;
  }
}

// Whether v lies in [start - tolerance, start + length + tolerance - 1].
static bool withinTolerance(S32 v, S32 start, S32 length, S32 tolerance) {
  return v >= start - tolerance && v <= start + length + tolerance - 1;
}

void GuiScrollCtrl::onMouseDragged(const GuiEvent& event) {
  setUpdate();
  const Point2I pt = globalToLocalCoord(event.mousePoint);
  if (mHitRegion != VertThumb && mHitRegion != HorizThumb) {
    // For arrows and page regions, sliding off the pressed region pauses the repeats and sliding
    // back resumes them. The pressed region itself stays the same until release.
    mDepressed = findHitRegion(pt) == mHitRegion;
    return;
  }
  const bool vertical = mHitRegion == VertThumb;
  const RectI& track = vertical ? mVTrackRect : mHTrackRect;
  const S32 tol = mScrollBarDragTolerance;
  // The tolerance applies along the bar as well as across it, so dragging far beyond either end
  // also restores the old position.
  if (!withinTolerance(pt.x, track.point.x, track.extent.x, tol) ||
      !withinTolerance(pt.y, track.point.y, track.extent.y, tol)) {
    // Too far from the bar: the content goes back to where it was.
    scrollTo(mChildRelPosAnchor.x, mChildRelPosAnchor.y);
    return;
  }
  const S32 newThumbPos = (vertical ? pt.y : pt.x) - mThumbMouseDelta;
  const S32 thumbPos = vertical ? mVThumbPos : mHThumbPos;
  if (newThumbPos == thumbPos) return;
  const S32 trackStart = vertical ? track.point.y : track.point.x;
  const S32 room = (vertical ? track.extent.y - mVThumbSize : track.extent.x - mHThumbSize);
  // A thumb that fills its trough cannot be dragged.
  if (room <= 0) return;
  const S32 range = vertical ? mChildExt.y - mContentExt.y : mChildExt.x - mContentExt.x;
  // The reverse of thumbFor. With the trough starting at 17, room 100 and range 200, a thumb
  // dragged to 42 is 25 into the trough and gives a scroll of 50. Values outside the range are
  // clamped by scrollTo.
  const S32 scroll = mulDiv(range, S64(newThumbPos) - trackStart, room);
  if (vertical) scrollTo(mChildRelPosAnchor.x, scroll);
  else scrollTo(scroll, mChildRelPosAnchor.y);
}

void GuiScrollCtrl::onMouseUp(const GuiEvent&) {
  mouseUnlock();
  setUpdate();
  mHitRegion = None;
  mDepressed = false;
}

void GuiScrollCtrl::onPreRender() {
  Parent::onPreRender();
  // Depends on the order of the Region values: those above RightPage do not repeat, and below,
  // those up to RightArrow get the short arrow interval.
  if (!mDepressed || mHitRegion > RightPage) return;
  const U32 now = Platform::getVirtualMilliseconds();
  // Signed: the first repeat time lies in the future.
  const S32 since = S32(now - mLastUpdated);
  const S32 interval = mHitRegion <= RightArrow ? kArrowRepeatMs : kPageRepeatMs;
  if (since > 0 && since > interval) {
    // Counting from now rather than from the time the repeat was due means that a long frame
    // yields one step, not a burst of missed ones.
    mLastUpdated = now;
    scrollByRegion(mHitRegion);
  }
}

static bool controlHeld(const GuiEvent& event) { return (event.modifier & SI_CTRL) != 0; }

bool GuiScrollCtrl::onMouseWheelUp(const GuiEvent& event) {
  if (!mAwake || !mVisible) return false;
  const Point2I before = mScrollOffset;
  scrollByRegion(controlHeld(event) ? UpPage : UpArrow);
  // Hover states follow the content that moved under the pointer.
  for (U32 i = 0; i < size(); ++i)
    if (GuiControl* ctrl = dynamic_cast<GuiControl*>((*this)[i])) ctrl->onMouseMove(event);
  // Nothing moved, either because the end was reached or because the content fits, so the event
  // goes to the parent. This lets an outer scroll control take over from a nested one.
  if (before == mScrollOffset) {
    if (GuiControl* parent = getParent()) return parent->onMouseWheelUp(event);
  }
  return true;
}

bool GuiScrollCtrl::onMouseWheelDown(const GuiEvent& event) {
  if (!mAwake || !mVisible) return false;
  const Point2I before = mScrollOffset;
  scrollByRegion(controlHeld(event) ? DownPage : DownArrow);
  for (U32 i = 0; i < size(); ++i)
    if (GuiControl* ctrl = dynamic_cast<GuiControl*>((*this)[i])) ctrl->onMouseMove(event);
  if (before == mScrollOffset) {
    if (GuiControl* parent = getParent()) return parent->onMouseWheelDown(event);
  }
  return true;
}

bool GuiScrollCtrl::onKeyDown(const GuiEvent& event) {
  if (!mWillFirstRespond) return Parent::onKeyDown(event);
  switch (event.keyCode) {
    // Reported as handled even when the content is already at its end, unlike the wheel, which
    // passes on what it could not use.
    case KEY_PAGE_DOWN: scrollByRegion(DownPage); return true;
    case KEY_PAGE_UP: scrollByRegion(UpPage); return true;
    case KEY_LEFT: scrollByRegion(LeftArrow); return true;
    case KEY_RIGHT: scrollByRegion(RightArrow); return true;
    case KEY_UP: scrollByRegion(UpArrow); return true;
    case KEY_DOWN: scrollByRegion(DownArrow); return true;
    default: return Parent::onKeyDown(event);
  }
}

// ---------------------------------------------------------------------------
// Drawing

void GuiScrollCtrl::drawPiece(S32 piece, const Point2I& at) {
  // Callers must have checked mHasPieces, since the profile, its rectangles and the texture are
  // used here without a test. Clearing the modulation draws the picture in its own colours.
  qglClearModulationColor();
  qglDrawBitmapSubRect(mTextureHandle.getObject(), at, mProfile->mBitmapArrayRects[piece]);
}

void GuiScrollCtrl::drawPieceStretched(S32 piece, const RectI& dest) {
  // Page areas shrink to nothing when the thumb touches an arrow, and a thumb cut to a short
  // trough may leave no room between its caps.
  if (dest.extent.x <= 0 || dest.extent.y <= 0) return;
  qglClearModulationColor();
  qglDrawBitmapStretchSubRect(mTextureHandle.getObject(), dest, mProfile->mBitmapArrayRects[piece]);
}

void GuiScrollCtrl::drawPlainBar(const Point2I& offset, bool vertical) {
  if (!mProfile) return;
  auto box = [&](const RectI& r, const ColorI& fill) {
    if (r.extent.x <= 0 || r.extent.y <= 0) return;
    const RectI at(r.point + offset, r.extent);
    qglDrawRectFill(at, fill);
    qglDrawRect(at, mProfile->mBorderColor);
  };
  const bool has = vertical ? mHasVScrollBar : mHasHScrollBar;
  const RectI& track = vertical ? mVTrackRect : mHTrackRect;
  if (track.extent.x > 0 && track.extent.y > 0) qglDrawRectFill(RectI(track.point + offset, track.extent), mProfile->mFillColorNA);
  box(vertical ? mUpArrowRect : mLeftArrowRect, mProfile->mFillColorHL);
  box(vertical ? mDownArrowRect : mRightArrowRect, mProfile->mFillColorHL);
  // A bar shown with nothing to scroll gets its arrows and trough but no thumb, whose stored
  // values may be out of date.
  if (has) {
    const RectI thumb = vertical ? RectI(track.point.x, mVThumbPos, track.extent.x, mVThumbSize)
                                 : RectI(mHThumbPos, track.point.y, mHThumbSize, track.extent.y);
    box(thumb, mProfile->mFillColorHL);
  }
}

void GuiScrollCtrl::drawBorder(const Point2I&, bool) {}

void GuiScrollCtrl::drawVScrollBar(const Point2I& offset) {
  if (!mHasPieces) {
    drawPlainBar(offset, true);
    return;
  }
  const Vector<RectI>& r = mProfile->mBitmapArrayRects;
  Point2I pos = offset + mUpArrowRect.point;
  // Each arrow and page picture is chosen as a base index plus a state: disabled without anything
  // to scroll, highlighted while held, otherwise default.
  drawPiece(!mHasVScrollBar ? BmpUp + BmpDisabled : BmpUp + (pieceHeld(UpArrow) ? BmpHilite : BmpDefault), pos);
  pos.y += mScrollBarArrowBtnLength;

  // Without a thumb, one disabled page piece is stretched all the way from the up arrow to the
  // down arrow.
  S32 end = offset.y + (mHasVScrollBar ? mVThumbPos : mDownArrowRect.point.y);
  S32 piece = !mHasVScrollBar ? BmpVPage + BmpDisabled : BmpVPage + (pieceHeld(UpPage) ? BmpHilite : BmpDefault);
  drawPieceStretched(piece, RectI(pos.x, pos.y, r[piece].extent.x, end - pos.y));
  pos.y = end;

  if (mHasVScrollBar) {
    const S32 s = pieceHeld(VertThumb) ? 1 : 0;
    drawPiece(BmpVThumbTopCap + s, pos);
    pos.y += r[BmpVThumbTopCap + s].extent.y;
    // The middle piece is stretched to fill what the caps leave, so the drawn thumb matches the
    // size that findHitRegion tests against.
    end = offset.y + mVThumbPos + mVThumbSize - r[BmpVThumbBottomCap + s].extent.y;
    drawPieceStretched(BmpVThumb + s, RectI(pos.x, pos.y, r[BmpVThumb + s].extent.x, end - pos.y));
    pos.y = end;
    drawPiece(BmpVThumbBottomCap + s, pos);
    pos.y += r[BmpVThumbBottomCap + s].extent.y;

    piece = BmpVPage + (pieceHeld(DownPage) ? BmpHilite : BmpDefault);
    end = offset.y + mVTrackRect.point.y + mVTrackRect.extent.y - 1;
    drawPieceStretched(piece, RectI(pos.x, pos.y, r[piece].extent.x, end - pos.y));
    pos.y = end;
    drawPiece(BmpDown + (pieceHeld(DownArrow) ? BmpHilite : BmpDefault), pos);
  } else {
    drawPiece(BmpDown + BmpDisabled, Point2I(pos.x, offset.y + mDownArrowRect.point.y));
  }
}

void GuiScrollCtrl::drawHScrollBar(const Point2I& offset) {
  if (!mHasPieces) {
    drawPlainBar(offset, false);
    return;
  }
  const Vector<RectI>& r = mProfile->mBitmapArrayRects;
  Point2I pos = offset + mLeftArrowRect.point;
  drawPiece(!mHasHScrollBar ? BmpLeft + BmpDisabled : BmpLeft + (pieceHeld(LeftArrow) ? BmpHilite : BmpDefault),
            pos);
  pos.x += mScrollBarArrowBtnLength;

  // Same sequence as the vertical bar with x and y exchanged: the left page ends at the thumb, or
  // at the right arrow when the bar is disabled.
  S32 end = offset.x + (mHasHScrollBar ? mHThumbPos : mRightArrowRect.point.x);
  S32 piece = !mHasHScrollBar ? BmpHPage + BmpDisabled : BmpHPage + (pieceHeld(LeftPage) ? BmpHilite : BmpDefault);
  drawPieceStretched(piece, RectI(pos.x, pos.y, end - pos.x, r[piece].extent.y));
  pos.x = end;

  if (mHasHScrollBar) {
    const S32 s = pieceHeld(HorizThumb) ? 1 : 0;
    drawPiece(BmpHThumbLeftCap + s, pos);
    pos.x += r[BmpHThumbLeftCap + s].extent.x;
    end = offset.x + mHThumbPos + mHThumbSize - r[BmpHThumbRightCap + s].extent.x;
    drawPieceStretched(BmpHThumb + s, RectI(pos.x, pos.y, end - pos.x, r[BmpHThumb + s].extent.y));
    pos.x = end;
    drawPiece(BmpHThumbRightCap + s, pos);
    pos.x += r[BmpHThumbRightCap + s].extent.x;

    piece = BmpHPage + (pieceHeld(RightPage) ? BmpHilite : BmpDefault);
    end = offset.x + mHTrackRect.point.x + mHTrackRect.extent.x - 1;
    drawPieceStretched(piece, RectI(pos.x, pos.y, end - pos.x, r[piece].extent.y));
    pos.x = end;
    drawPiece(BmpRight + (pieceHeld(RightArrow) ? BmpHilite : BmpDefault), pos);
  } else {
    drawPiece(BmpRight + BmpDisabled, Point2I(offset.x + mRightArrowRect.point.x, pos.y));
  }
}

void GuiScrollCtrl::drawScrollCorner(const Point2I& offset) {
  if (!mHasPieces) {
    if (mProfile)
      qglDrawRectFill(RectI(offset.x + mRightArrowRect.point.x + mRightArrowRect.extent.x,
                            offset.y + mRightArrowRect.point.y, mScrollBarThickness, mScrollBarThickness),
                      mProfile->mFillColorNA);
    return;
  }
  // The corner begins at the right edge of the right arrow, which calcScrollRects has already
  // moved left by the vertical bar's thickness, so it fills the square where the two bars meet.
  drawPiece(BmpResize, Point2I(offset.x + mRightArrowRect.point.x + mRightArrowRect.extent.x,
                               offset.y + mRightArrowRect.point.y));
}

void GuiScrollCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const RectI rect(offset, mBounds.extent);
  if (mProfile) {
    if (mProfile->mOpaque) qglDrawRectFill(rect, mProfile->mFillColor);
    // A profile with a border also gets its inside filled, one pixel in from each edge, even when
    // it is not opaque.
    if (mProfile->mBorder != 0) {
      qglDrawRect(rect, mProfile->mBorderColor);
      qglDrawRectFill(RectI(rect.point.x + 1, rect.point.y + 1, rect.extent.x - 2, rect.extent.y - 2),
                      mProfile->mFillColor);
    }
  }
  if (mVBarEnabled) drawVScrollBar(offset);
  if (mHBarEnabled) drawHScrollBar(offset);
  if (mVBarEnabled && mHBarEnabled) drawScrollCorner(offset);

  RectI contentRect(offset + mContentPos, mContentExt);
  RectI clipped;
  // Children are clipped to the view so that scrolled content cannot paint over the bars. The
  // plain control offset is passed because scrolling has already changed the children's own
  // positions.
  if (contentRect.intersect(updateRect, clipped)) renderChildControls(offset, clipped);
}

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(GuiScrollCtrl, scrollToTop, void, 0, 0, "() Scrolls to the top left.") { object->scrollTo(0, 0); }

ConsoleMethod(GuiScrollCtrl, scrollToBottom, void, 0, 0, "() Scrolls to the bottom, keeping x at 0.") {
  // The largest S32 stands for the end; scrollTo clamps it to the real limit.
  object->scrollTo(0, 0x7fffffff);
}

ConsoleMethod(GuiScrollCtrl, setScrollPosition, void, 2, 2, "(x, y) Scrolls to the position, kept in range.") {
  object->scrollTo(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}

ConsoleMethod(GuiScrollCtrl, getScrollPositionX, S32, 0, 0, "() Horizontal scroll position.") {
  return object->getScrollPosition().x;
}

ConsoleMethod(GuiScrollCtrl, getScrollPositionY, S32, 0, 0, "() Vertical scroll position.") {
  return object->getScrollPosition().y;
}
