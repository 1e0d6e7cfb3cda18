/*
 * Draws a movable, resizable window from the bitmap pieces of its profile and runs its title
 * buttons, focus and tab order. onWake takes the title height and resize strips from those pieces,
 * and positionButtons places the buttons again after each resize. A mouse press picks one action
 * and locks the mouse, dragging applies it relative to the bounds saved at the press, and the
 * release carries out a button. Maximizing and minimizing share mStandardBounds, the rectangle to
 * return to, and set their flags after the resize, whose callbacks may delete the window.
 */
#include "gui/containers/guiWindowCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/core/guiCanvas.h"
#include "console/mathTypes.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiWindowCtrl);

GuiWindowCtrl::GuiWindowCtrl() {
  mBounds.extent.set(100, 200);
  mActive = true;
  mIsContainer = true;
  mCloseCommand = StringTable->insert("");
}

void GuiWindowCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("resizeWidth", TypeBool, Offset(mResizeWidth, GuiWindowCtrl));
  addField("resizeHeight", TypeBool, Offset(mResizeHeight, GuiWindowCtrl));
  addField("canMove", TypeBool, Offset(mCanMove, GuiWindowCtrl));
  addField("canClose", TypeBool, Offset(mCanClose, GuiWindowCtrl));
  addField("canMinimize", TypeBool, Offset(mCanMinimize, GuiWindowCtrl));
  addField("canMaximize", TypeBool, Offset(mCanMaximize, GuiWindowCtrl));
  addField("minSize", TypePoint2I, Offset(mMinSize, GuiWindowCtrl));
  addField("closeCommand", TypeString, Offset(mCloseCommand, GuiWindowCtrl));
}

bool GuiWindowCtrl::onAdd() {
  // An extent written straight into mBounds, as the constructor does, has not been through the
  // check in resize, so it is made here before the window is registered.
  mBounds.extent = guiCheckedExtent(this, "GuiWindowCtrl::onAdd", mBounds.extent);
  return Parent::onAdd();
}

bool GuiWindowCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // A missing profile counts as zero pieces and takes the same failure path as a bitmap with too
  // few.
  S32 pieces = mProfile ? mProfile->constructBitmapArray() : 0;
  if (pieces < BmpCount) {
    Con::errorf("GuiWindowCtrl::onWake - profile %s has %d of the %d bitmap pieces a window needs",
                mProfile && mProfile->getName() ? mProfile->getName() : "(none)", pieces, S32(BmpCount));
    // Undo what the text control took, so the failed wake leaves no reference.
    Parent::onSleep();
    return false;
  }
  mTextureHandle = mProfile->mTextureHandle;
  // The close button sets the scale: one 16 pixels high gives a title of 20 and resize strips of
  // 10 along the right and bottom edges.
  mTitleHeight = mProfile->mBitmapArrayRects[BmpClose].extent.y + 4;
  mResizeRightWidth = mTitleHeight / 2;
  mResizeBottomHeight = mTitleHeight / 2;
  positionButtons();

  // The index is this window's place among the siblings that have a first responder; a window
  // without one keeps -1 and is passed over by Ctrl+Tab. After one sibling with a responder and
  // one without, this window gets 1. The number is stored, so the reordering in selectWindow does
  // not change it.
  mTabIndex = -1;
  if (GuiControl* parent = getParent(); parent && mFirstResponder) {
    S32 index = 0;
    for (SimObject* obj : *parent) {
      if (obj == this) break;
      GuiWindowCtrl* win = dynamic_cast<GuiWindowCtrl*>(obj);
      if (win && win->getFirstResponder()) index++;
    }
    mTabIndex = index;
  }
  return true;
}

void GuiWindowCtrl::onSleep() {
  // The texture reference is dropped while asleep and taken again from the profile by the next
  // onWake.
  mTextureHandle = TextureHandle();
  Parent::onSleep();
}

// Does nothing until the window is awake and has its pieces, so resize may call it at any time.
// The three places are worked out whether or not each button is enabled, so a disabled one leaves
// a gap.
void GuiWindowCtrl::positionButtons() {
  if (!mAwake || !mProfile || mProfile->mBitmapArrayRects.size() < U32(BmpCount)) return;
  const Point2I size = mProfile->mBitmapArrayRects[BmpClose].extent;
  const Point2I& textOffset = mProfile->mTextOffset;
  const S32 y = textOffset.y;
  const S32 step = size.x + 2;
  S32 closeX, minX, maxX;
  if (mProfile->mAlignment == GuiJustifyLeft) {
    // Title text on the left, buttons on the right.
    closeX = getWidth() - textOffset.x - size.x;
    maxX = closeX - step;
    minX = closeX - 2 * step;
  } else {
    closeX = textOffset.x;
    minX = closeX + step;
    maxX = closeX + 2 * step;
  }
  mCloseButton.set(closeX, y, size.x, size.y);
  mMinimizeButton.set(minX, y, size.x, size.y);
  mMaximizeButton.set(maxX, y, size.x, size.y);
}

void GuiWindowCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // The children's callbacks may delete the window.
  SimObjectPtr<GuiWindowCtrl> self(this);
  Parent::resize(newPosition, guiCheckedExtent(this, "GuiWindowCtrl::resize", newExtent));
  // The buttons may hang off the right edge, so they are placed after the width has changed.
  if (self) positionButtons();
}

GuiControl* GuiWindowCtrl::findHitControl(const Point2I& pt, S32 initialLayer) {
  // The children of a minimized window are not drawn, so they must not catch the mouse either.
  if (mMinimized) return this;
  return Parent::findHitControl(pt, initialLayer);
}

// ---------------------------------------------------------------------------
// Cursor

void GuiWindowCtrl::setPlatformCursor(S32 cursorId) {
  // The id remembers which cursor is pushed, with -1 for none. Since getCursor asks again and
  // again, an unchanged id must not push twice, and the old cursor is popped before another goes
  // on, which keeps pushes and pops in pairs.
  if (smPlatformCursorId == cursorId) return;
  if (smPlatformCursorId != -1) Platform::popCursor();
  if (cursorId != -1) Platform::pushCursor(cursorId);
  smPlatformCursorId = cursorId;
}

void GuiWindowCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent) {
  (void)cursor;
  (void)showCursor;
  // The strips are tested in canvas coordinates against the window's global
  // rectangle, so a window inside a moved parent gets its cursors right.
  const Point2I global = localToGlobalCoord(Point2I(0, 0));
  const Point2I& p = lastGuiEvent.mousePoint;
  const RectI right(global.x + getWidth() - mResizeRightWidth, global.y, mResizeRightWidth, getHeight());
  const RectI bottom(global.x, global.y + getHeight() - mResizeBottomHeight, getWidth(), mResizeBottomHeight);
  const bool inRight = right.pointInRect(p);
  const bool inBottom = bottom.pointInRect(p);
  // The corner lies in both strips, so it is tested first. If just one direction can be resized,
  // the corner falls through to that direction's cursor.
  if (inRight && inBottom && mResizeWidth && mResizeHeight)
    setPlatformCursor(CursorResizeNWSE);
  else if (inBottom && mResizeHeight)
    setPlatformCursor(4);  // north-south
  else if (inRight && mResizeWidth)
    setPlatformCursor(3);  // west-east
  else
    setPlatformCursor(-1);
}

// ---------------------------------------------------------------------------
// Mouse

void GuiWindowCtrl::selectWindow() {
  // Changes the window's place among its siblings, then gives the keyboard back to the control
  // that last had it in this window.
  if (GuiControl* parent = getParent()) parent->reOrder(this, nullptr);
  if (mFirstResponder) setFirstResponder(mFirstResponder);
}

void GuiWindowCtrl::onMouseDown(const GuiEvent& event) {
  setUpdate();
  // These two are the base for the whole drag: onMouseDragged measures from them and not from the
  // previous event.
  mOrigBounds = mBounds;
  mMouseDownPosition = event.mousePoint;
  selectWindow();

  const Point2I p = globalToLocalCoord(event.mousePoint);
  mMouseMovingWin = mMouseResizeWidth = mMouseResizeHeight = false;
  mCloseButtonPressed = mMaximizeButtonPressed = mMinimizeButtonPressed = false;
  // The title row offers buttons and moving, the area below it resizing, so the two groups of
  // flags cannot be set together. A disabled button does not take the press, which then moves the
  // window if that is allowed.
  if (p.y < mTitleHeight) {
    if (mCanClose && mCloseButton.pointInRect(p))
      mCloseButtonPressed = true;
    else if (mCanMaximize && mMaximizeButton.pointInRect(p))
      mMaximizeButtonPressed = true;
    else if (mCanMinimize && mMinimizeButton.pointInRect(p))
      mMinimizeButtonPressed = true;
    else
      mMouseMovingWin = mCanMove;
  } else {
    // Both flags may be set, which resizes from the corner. In a window 200 wide with a strip of
    // 10, the press must be beyond x 190.
    mMouseResizeWidth = mResizeWidth && p.x > getWidth() - mResizeRightWidth;
    mMouseResizeHeight = mResizeHeight && p.y > getHeight() - mResizeBottomHeight;
  }

  if (mCloseButtonPressed || mMaximizeButtonPressed || mMinimizeButtonPressed || mMouseMovingWin ||
      mMouseResizeWidth || mMouseResizeHeight) {
    // The lock keeps drag and release events coming here when the pointer leaves the window.
    mouseLock();
    return;
  }
  GuiControl* ctrl = findHitControl(p);
  // A press that starts no action goes on to the control under it. The test against this window
  // keeps the method from calling itself without end.
  if (ctrl && ctrl != this) ctrl->onMouseDown(event);
}

void GuiWindowCtrl::onMouseDragged(const GuiEvent& event) {
  if (!getRoot()) return;
  GuiControl* parent = getParent();
  const Point2I delta = event.mousePoint - mMouseDownPosition;
  Point2I newPosition = getPosition();
  Point2I newExtent = getExtent();
  bool changed = false;
  if (mMouseMovingWin && parent) {
    const Point2I& room = parent->getExtent();
    // Keeps the window inside its parent: from x 500 with a drag of 80, a 100 wide window in a 640
    // wide parent stops at 540. Zero is applied last, so a window larger than the parent stays at
    // the left or top edge. Because the drag is measured from its start, running into an edge does
    // not shift the window against the pointer for the rest of the drag.
    newPosition.x = std::max(0, std::min(mOrigBounds.point.x + delta.x, room.x - getWidth()));
    newPosition.y = std::max(0, std::min(mOrigBounds.point.y + delta.y, room.y - getHeight()));
    changed = true;
  } else if (mCloseButtonPressed || mMaximizeButtonPressed || mMinimizeButtonPressed) {
    // Nothing moves while a button is held; the repaint shows it pressed or released as the
    // pointer crosses its edge.
    setUpdate();
    return;
  } else {
    if (mMouseResizeWidth) {
      S32 width = mOrigBounds.extent.x + delta.x;
      if (parent) width = std::min(width, parent->getWidth());
      // The minimum is applied after the parent's width and so wins over it. From 200 wide, a drag
      // of -150 gives 50, which a minimum of 80 raises to 80.
      newExtent.x = std::max(0, std::max(width, mMinExtent.x));
      changed = true;
    }
    if (mMouseResizeHeight) {
      S32 height = mOrigBounds.extent.y + delta.y;
      if (parent) height = std::min(height, parent->getHeight());
      newExtent.y = std::max(0, std::max(height, mMinExtent.y));
      changed = true;
    }
  }
  if (!changed) return;
  setUpdate();  // the old rectangle
  resize(newPosition, newExtent);
}

void GuiWindowCtrl::onMouseUp(const GuiEvent& event) {
  // The flags are copied and cleared, and the mouse unlocked, before any action runs, so that
  // script called from here finds the window at rest and may delete it.
  const bool closing = mCloseButtonPressed;
  const bool maximizing = mMaximizeButtonPressed;
  const bool minimizing = mMinimizeButtonPressed;
  mCloseButtonPressed = mMaximizeButtonPressed = mMinimizeButtonPressed = false;
  mMouseMovingWin = mMouseResizeWidth = mMouseResizeHeight = false;
  mouseUnlock();
  if (!getParent()) return;

  const Point2I p = globalToLocalCoord(event.mousePoint);
  // A release away from the button that was pressed cancels the action.
  if (closing && mCloseButton.pointInRect(p)) {
    if (mCloseCommand && *mCloseCommand) Con::evaluate(mCloseCommand);
  } else if (maximizing && mMaximizeButton.pointInRect(p)) {
    toggleMaximize();
  } else if (minimizing && mMinimizeButton.pointInRect(p)) {
    toggleMinimize();
  }
}

void GuiWindowCtrl::restore() {
  GuiControl* parent = getParent();
  if (!parent) return;
  const Point2I& room = parent->getExtent();
  Point2I pos = mStandardBounds.point;
  // The parent may have shrunk since the bounds were saved. A 200 wide window saved at x 600 comes
  // back at 440 in a parent 640 wide, or at 0 if it no longer fits. The flags are left to the
  // callers, which must first test that the window survived the resize.
  pos.x = std::max(0, std::min(pos.x, room.x - mStandardBounds.extent.x));
  pos.y = std::max(0, std::min(pos.y, room.y - mStandardBounds.extent.y));
  resize(pos, mStandardBounds.extent);
}

void GuiWindowCtrl::toggleMaximize() {
  GuiControl* parent = getParent();
  if (!parent) return;
  SimObjectPtr<GuiWindowCtrl> self(this);
  if (mMaximized) {
    restore();
    if (self) mMaximized = false;
    return;
  }
  // Between minimized and maximized the standard bounds stay as they are.
  if (mMinimized) {
    // Leaving the minimized state frees its slot, and the standard bounds still hold the rectangle
    // from before minimizing, so a later restore returns there and not to the small title bar.
    mMinimized = false;
    mMinimizeIndex = -1;
  } else {
    mStandardBounds = mBounds;
  }
  resize(Point2I(0, 0), parent->getExtent());
  // Nothing may be written if the callbacks of the resize deleted the window.
  if (self) mMaximized = true;
}

void GuiWindowCtrl::toggleMinimize() {
  GuiControl* parent = getParent();
  if (!parent) return;
  SimObjectPtr<GuiWindowCtrl> self(this);
  if (mMinimized) {
    restore();
    if (!self) return;
    mMinimized = false;
    mMinimizeIndex = -1;
    return;
  }
  const Point2I& room = parent->getExtent();
  // A parent too small for one slot leaves the window as it is, before any state has changed.
  if (room.x < MinimizedStep || room.y < mTitleHeight + 3) return;

  bool used[MaxMinimizeSlots] = {};
  U32 counted = 0;
  for (SimObject* obj : *parent) {
    if (counted++ >= U32(MaxMinimizeSlots)) break;
    GuiWindowCtrl* win = dynamic_cast<GuiWindowCtrl*>(obj);
    // Hidden windows do not hold on to their slots, and this window is left out of the count. The
    // lowest free slot is taken below, so gaps left by restored windows are filled first.
    if (win && win != this && win->mMinimized && win->isVisible() && win->mMinimizeIndex >= 0 &&
        win->mMinimizeIndex < MaxMinimizeSlots)
      used[win->mMinimizeIndex] = true;
  }
  S32 slot = 0;
  while (slot < MaxMinimizeSlots && used[slot]) slot++;
  if (slot == MaxMinimizeSlots) return;  // every slot taken: stay as it is

  // The bounds of a maximized window are the parent's, so they are not saved; the standard bounds
  // from before maximizing are kept.
  if (mMaximized)
    mMaximized = false;
  else
    mStandardBounds = mBounds;

  // Only as many columns as fit across the parent: each slot is 100 wide.
  const S32 columns = std::max(1, room.x / MinimizedStep);
  // Slots fill from left to right and then upwards from the bottom. In a parent of 640 by 480 with
  // a title of 20 and a step of 100 there are 6 columns, so slot 7 is column 1 of the second row:
  // x is 102 and y is 480 - 2 * 22 - 2 = 434.
  const Point2I pos((slot % columns) * MinimizedStep + 2, room.y - (slot / columns + 1) * (mTitleHeight + 2) - 2);
  resize(pos, Point2I(MinimizedWidth, mTitleHeight));
  if (!self) return;
  // The slot is recorded after the resize, so a window deleted by its callbacks is not written to.
  mMinimizeIndex = slot;
  mMinimized = true;
}

// ---------------------------------------------------------------------------
// Keys and tab order

GuiWindowCtrl* GuiWindowCtrl::findSiblingByTabIndex(S32 index) {
  // The search goes through the parent's children and can therefore return this window itself,
  // which onKeyDown has to rule out.
  GuiControl* parent = getParent();
  if (!parent) return nullptr;
  for (SimObject* obj : *parent) {
    GuiWindowCtrl* win = dynamic_cast<GuiWindowCtrl*>(obj);
    if (win && win->mTabIndex == index) return win;
  }
  return nullptr;
}

bool GuiWindowCtrl::onKeyDown(const GuiEvent& event) {
  // A hidden, inactive or sleeping window reports the key as handled and passes it no further.
  if (!mVisible || !mActive || !mAwake) return true;
  if (event.keyCode == KEY_TAB && (event.modifier & (SI_LCTRL | SI_RCTRL))) {
    // With windows 0, 1 and 2, Ctrl+Tab in window 2 looks for 3, finds none and wraps to 0. A
    // window with index -1 looks for 0 and so goes to the first. If the wrap leads back to this
    // window, the key goes to the parent class.
    GuiWindowCtrl* next = findSiblingByTabIndex(mTabIndex + 1);
    if (!next) {
      next = findSiblingByTabIndex(0);
      if (next == this) next = nullptr;
    }
    if (next) {
      next->selectWindow();
      return true;
    }
  }
  return Parent::onKeyDown(event);
}

GuiControl* GuiWindowCtrl::findNextTabable(GuiControl* curResponder, bool firstCall) {
  if (!curResponder || !controlIsChild(curResponder)) return nullptr;
  // The cursor carries the search from child to child, so it is reset at the outermost call alone;
  // the children are asked with false to keep it.
  if (firstCall) smTabNextCursor = nullptr;
  for (SimObject* obj : *this) {
    GuiControl* child = dynamic_cast<GuiControl*>(obj);
    if (!child) continue;
    if (GuiControl* found = child->findNextTabable(curResponder, false)) {
      // Remembered so that selectWindow can give the focus back to this control later.
      mFirstResponder = found;
      return found;
    }
  }
  // Past the last one: wrap around inside the window.
  return findFirstTabable();
}

GuiControl* GuiWindowCtrl::findPrevTabable(GuiControl* curResponder, bool firstCall) {
  if (!curResponder || !controlIsChild(curResponder)) return nullptr;
  if (firstCall) smTabPrevCursor = nullptr;
  for (SimObject* obj : *this) {
    GuiControl* child = dynamic_cast<GuiControl*>(obj);
    if (!child) continue;
    if (GuiControl* found = child->findPrevTabable(curResponder, false)) {
      mFirstResponder = found;
      return found;
    }
  }
  // No control comes before the current one, so the search wraps to the last one inside the
  // window.
  return findLastTabable();
}

// ---------------------------------------------------------------------------
// Rendering

void GuiWindowCtrl::onRender(Point2I offset, const RectI& updateRect) {
  GFont* font = getFont();
  // The pieces are indexed directly below, so without a full set, a font or a texture the plain
  // drawing of the parent class is used.
  if (!mProfile || !font || mProfile->mBitmapArrayRects.size() < U32(BmpCount) || !mTextureHandle) {
    Parent::onRender(offset, updateRect);
    return;
  }
  const Vector<RectI>& r = mProfile->mBitmapArrayRects;
  TextureObject* texture = mTextureHandle.getObject();
  const Point2I& ext = getExtent();

  GuiCanvas* root = getRoot();
  GuiControl* focus = root ? root->getFirstResponder() : nullptr;
  // With no focus anywhere the window counts as active. The inactive look changes the three title
  // pieces alone; the other edges and corners are shared.
  const bool isActive = !focus || controlIsChild(focus);
  const S32 titleBase = isActive ? 0 : S32(BmpInactiveOffset);
  const RectI& titleLeft = r[BmpTitleLeft + titleBase];
  const RectI& titleRight = r[BmpTitleRight + titleBase];
  const RectI& titleMiddle = r[BmpTitleMiddle + titleBase];

  // Client area.
  qglDrawRectFill(RectI(offset.x + r[BmpLeft].extent.x, offset.y + titleMiddle.extent.y,
                        ext.x - r[BmpLeft].extent.x - r[BmpRight].extent.x,
                        ext.y - r[BmpBottom].extent.y - titleMiddle.extent.y),
                  mProfile->mFillColor);

  // Frame: edges are stretched from their sources less one pixel at each end.
  qglClearModulationColor();
  qglDrawBitmapSubRect(texture, offset, titleLeft);
  qglDrawBitmapSubRect(texture, Point2I(offset.x + ext.x - titleRight.extent.x, offset.y), titleRight);
  // Trimming leaves out the border pixels of a piece: a source 10 wide from x 5 becomes 8 wide
  // from x 6. The corners are drawn unstretched, and each edge is stretched over what lies between
  // them.
  auto trimX = [](RectI src) { return RectI(src.point.x + 1, src.point.y, src.extent.x - 2, src.extent.y); };
  auto trimY = [](RectI src) { return RectI(src.point.x, src.point.y + 1, src.extent.x, src.extent.y - 2); };
  qglDrawBitmapStretchSubRect(texture,
                              RectI(offset.x + titleLeft.extent.x, offset.y,
                                    ext.x - titleLeft.extent.x - titleRight.extent.x, titleMiddle.extent.y),
                              trimX(titleMiddle));
  qglDrawBitmapStretchSubRect(texture,
                              RectI(offset.x, offset.y + titleLeft.extent.y, r[BmpLeft].extent.x,
                                    ext.y - titleLeft.extent.y - r[BmpBottomLeft].extent.y),
                              trimY(r[BmpLeft]));
  qglDrawBitmapStretchSubRect(texture,
                              RectI(offset.x + ext.x - r[BmpRight].extent.x, offset.y + titleRight.extent.y,
                                    r[BmpRight].extent.x, ext.y - titleRight.extent.y - r[BmpBottomRight].extent.y),
                              trimY(r[BmpRight]));
  qglDrawBitmapSubRect(texture, Point2I(offset.x, offset.y + ext.y - r[BmpBottomLeft].extent.y), r[BmpBottomLeft]);
  qglDrawBitmapSubRect(texture,
                       Point2I(offset.x + ext.x - r[BmpBottomRight].extent.x,
                               offset.y + ext.y - r[BmpBottomRight].extent.y),
                       r[BmpBottomRight]);
  qglDrawBitmapStretchSubRect(texture,
                              RectI(offset.x + r[BmpBottomLeft].extent.x, offset.y + ext.y - r[BmpBottom].extent.y,
                                    ext.x - r[BmpBottomLeft].extent.x - r[BmpBottomRight].extent.x,
                                    r[BmpBottom].extent.y),
                              trimX(r[BmpBottom]));

  // Title.
  qglSetModulationColor(guiColorF(mProfile->mFontColor));
  const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(mText)));
  const S32 clientWidth = ext.x - r[BmpLeft].extent.x - r[BmpRight].extent.x;
  S32 justifyOffset = 0;
  // With 4 pixel edges on a window 200 wide the room is 192, so a 92 pixel title moves by 100 when
  // right justified and by 50 when centred. A title too wide for the room is not shifted, which
  // keeps its beginning at the text offset.
  if (textWidth <= clientWidth) {
    if (mProfile->mAlignment == GuiJustifyRight)
      justifyOffset = clientWidth - textWidth;
    else if (mProfile->mAlignment == GuiJustifyCenter)
      justifyOffset = (clientWidth - textWidth) / 2;
  }
  qglDrawText(font, offset + mProfile->mTextOffset + Point2I(justifyOffset, 0), reinterpret_cast<const UTF8*>(mText),
              mProfile->mFontColors);

  // Buttons, pressed while the pointer is still on them.
  qglClearModulationColor();
  // Button rectangles are relative to the window, so the pointer is converted to match. Without a
  // canvas a point above and to the left of the window takes its place.
  const Point2I cursor = root ? globalToLocalCoord(root->getCursorPos()) : Point2I(-1, -1);
  if (mCanClose) {
    // The pressed look of a button is the piece right after its normal one. It is shown while the
    // pointer is over the button, matching the release test in onMouseUp.
    S32 piece = BmpClose + (mCloseButtonPressed && mCloseButton.pointInRect(cursor) ? 1 : 0);
    qglDrawBitmapSubRect(texture, offset + mCloseButton.point, r[piece]);
  }
  if (mCanMaximize) {
    // A maximized window shows the restore piece here, because the same button then brings back
    // the standard bounds; the minimize button does likewise.
    S32 piece = (mMaximized ? BmpRestore : BmpMaximize) +
                (mMaximizeButtonPressed && mMaximizeButton.pointInRect(cursor) ? 1 : 0);
    qglDrawBitmapSubRect(texture, offset + mMaximizeButton.point, r[piece]);
  }
  if (mCanMinimize) {
    S32 piece = (mMinimized ? BmpRestore : BmpMinimize) +
                (mMinimizeButtonPressed && mMinimizeButton.pointInRect(cursor) ? 1 : 0);
    qglDrawBitmapSubRect(texture, offset + mMinimizeButton.point, r[piece]);
  }

  if (!mMinimized) renderChildControls(offset, updateRect);
}
