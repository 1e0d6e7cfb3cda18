// The canvas: window fitting, update regions, frames, content and dialog
// layers, the cursor, input routing and the canvas script interface.
#include "gui/core/guiCanvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "gui/core/guiTypes.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/screenCopyTexture.h"

// Set by createCanvas once registration has succeeded, and cleared when that canvas is removed or
// destroyed. Code that uses it must expect null.
GuiCanvas* Canvas = nullptr;

IMPLEMENT_CONOBJECT(GuiCanvas);

namespace {

// Routes an input event into a control, held for the whole call: a callback
// that deletes the control or its dialog leaves it readable until the
// handler returns, and the handler stops at isRemoved().
template <class Handler, class Arg>
auto routeEventTo(GuiControl* ctrl, Handler handler, const Arg& arg) {
  SimObject::Hold hold(ctrl);
  // The result is produced while the hold is still in place, so bool handlers can report whether
  // they took the event and void handlers pass through the same template.
  return (ctrl->*handler)(arg);
}


// X keeps no desktop-wide double-click time; this is the usual desktop
// default.
constexpr U32 kDoubleClickTimeMs = 500;
// Client size "createCanvas" asks for before the preferences pick the mode.

bool isModal(const GuiControl* ctrl) {
  // A null control and a control without a profile both count as not modal.
  const GuiControlProfile* profile = ctrl ? ctrl->getControlProfile() : nullptr;
  return profile && profile->mModal;
}

// A float cursor coordinate as an integer, truncated and held inside the
// S32 range (a script may put the cursor anywhere).
S32 toS32(F64 v) {
  // NaN is the one value that differs from itself. It has to be caught before the clamp, because
  // converting it to an integer is undefined.
  if (!(v == v)) return 0;
  // Both S32 limits are exact in F64, so the conversion cannot overflow: 3e9 becomes 2147483647,
  // and -2.7 becomes -2.
  return S32(std::clamp(v, F64(S32_MIN), F64(S32_MAX)));
}

// Unchecked: i must be below size(), and the cast relies on the canvas holding GuiControls.
GuiControl* childAt(const GuiCanvas* canvas, U32 i) { return static_cast<GuiControl*>(canvas->at(i)); }

// Gives a control back to "GuiGroup". Leaving the canvas puts it to sleep
// first, whose callbacks may delete it.
void giveBackToGuiGroup(GuiCanvas* canvas, GuiControl* ctrl) {
  SimObjectPtr<GuiControl> alive(ctrl);
  canvas->removeObject(ctrl);
  // The control may have been deleted during removal, or a callback may have put it in another
  // group. In both cases it is left alone.
  if (!alive || ctrl->getGroup()) return;
  if (SimGroup* guiGroup = Sim::getGuiGroup()) guiGroup->addObject(ctrl);
}

// The list is built on first use, so it exists before the first canvas constructor adds itself,
// whatever the order of static initialisation.
std::vector<GuiCanvas*>& canvasList() {
  static std::vector<GuiCanvas*> list;
  return list;
}

}  // namespace

const std::vector<GuiCanvas*>& GuiCanvas::getCanvases() { return canvasList(); }

GuiCanvas::GuiCanvas() {
  mBounds.extent.set(320, 320);
  mAwake = true;
  mDoubleClickWidth = Platform::getDoubleClickWidth();
  mDoubleClickHeight = Platform::getDoubleClickHeight();
  mDoubleClickTime = kDoubleClickTimeMs;
  mHoverStart = Platform::getRealMilliseconds();
  mHoverPos = getCursorPos();
  // Has to follow the setting of the extent, because the regions are copied from mBounds.
  resetUpdateRegions();
  canvasList().push_back(this);
}

// Repeats the clean-up of onRemove for a canvas that is deleted without having been registered, as
// when createCanvas fails to register its name. After a normal removal both steps find nothing to
// do.
GuiCanvas::~GuiCanvas() {
  if (Canvas == this) Canvas = nullptr;
  std::erase(canvasList(), this);
}

void GuiCanvas::onRemove() {
  Parent::onRemove();
  // Gone for scripts, though a hold may keep its memory a while: the
  // program stops drawing it and createCanvas may make the next one now.
  if (Canvas == this) Canvas = nullptr;
  std::erase(canvasList(), this);
}

// ---------------------------------------------------------------------------
// Window fitting and update regions

void GuiCanvas::maintainSizing() {
  S32 w = 0, h = 0;
  Platform::getWindowSize(w, h);
  // A window without area keeps the last layout instead of squeezing the children to nothing.
  if (w == 0 || h == 0) return;
  const Point2I size(w, h);
  mBounds.point.set(0, 0);
  mBounds.extent = size;
  bool changed = false;
  // A child's resize can run code that deletes the canvas, so the members are touched afterwards
  // only if this pointer still holds.
  SimObjectPtr<GuiControl> self(this);
  forEachChild([&](GuiControl* ctrl) {
    // This runs for each rendered frame, so children that already fill the window are skipped and
    // a steady window causes no resize calls.
    if (!ctrl->getPosition().isZero() || ctrl->getExtent() != size) {
      ctrl->resize(Point2I(0, 0), size);
      changed = true;
    }
  });
  if (changed && self) resetUpdateRegions();
}

namespace {
// The smallest rectangle holding both, worked out in 64 bits and pressed
// back into the S32 range: script positions and extents may be anything.
RectI unite(const RectI& a, const RectI& b) {
  // For example, x 2147483600 with width 100 has its right edge at 2147483700, which is beyond S32
  // but fits here.
  const S64 left = std::min<S64>(a.point.x, b.point.x), top = std::min<S64>(a.point.y, b.point.y);
  const S64 right = std::max(S64(a.point.x) + a.extent.x, S64(b.point.x) + b.extent.x);
  const S64 bottom = std::max(S64(a.point.y) + a.extent.y, S64(b.point.y) + b.extent.y);
  // Left and top are each one of the S32 inputs and fit as they are; the width and height can
  // exceed the range and are clamped.
  return RectI(S32(left), S32(top), Point2I::clampS64(right - left), Point2I::clampS64(bottom - top));
}
}  // namespace

void GuiCanvas::addUpdateRegion(Point2I pos, Point2I ext) {
  // A width of 0 marks the rectangle as empty, which is how buildUpdateUnion leaves it. The first
  // region then replaces it, so its stored position at the origin does not stretch the result.
  if (mCurUpdateRect.extent.x == 0) {
    mCurUpdateRect.set(pos, ext);
    return;
  }
  // One bounding rectangle is kept, not a list: (0,0) 10x10 joined with (90,90) 10x10 becomes
  // (0,0) 100x100, including the unchanged space between.
  mCurUpdateRect = unite(mCurUpdateRect, RectI(pos, ext));
}

// Fills the current rectangle and both old ones, so the next union covers the whole canvas
// whatever was recorded before.
void GuiCanvas::resetUpdateRegions() {
  mOldUpdateRects[0] = mBounds;
  mOldUpdateRects[1] = mBounds;
  mCurUpdateRect = mBounds;
}

void GuiCanvas::buildUpdateUnion(RectI* updateUnion) {
  // Empty rectangles count at their stored position too.
  *updateUnion = unite(unite(mOldUpdateRects[0], mOldUpdateRects[1]), mCurUpdateRect);
  // The rectangles move down one place per call. A region therefore takes part in three unions: as
  // the current one, then as entry 1, then as entry 0.
  mOldUpdateRects[0] = mOldUpdateRects[1];
  mOldUpdateRects[1] = mCurUpdateRect;
  mCurUpdateRect.set(0, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Frames

void GuiCanvas::paint() {
  // Done before the render test, so a repaint that is skipped below still leaves the whole canvas
  // marked for redrawing.
  resetUpdateRegions();
  // A deactivated game that drew nothing keeps its window as it is.
  if (Game && !Game->isRenderEnabled()) return;
  renderFrame(false, true);
}

void GuiCanvas::copyPendingScreens() {
  // Screen-copy textures take their pixels from the finished frame here.
  ScreenCopyTexture::copyPendingScreens();
}

// Draws one frame: fit the children, clear, prepare the controls, work out the update area, draw
// children, tooltip and cursor, then copy the screen and swap. With preRenderOnly it stops after
// the preparation, with nothing drawn, copied or swapped.
void GuiCanvas::renderFrame(bool preRenderOnly, bool bufferSwap) {
  glDrawBuffer(mRenderFront ? GL_FRONT : GL_BACK);

  S32 width = 0, height = 0;
  Platform::getWindowSize(width, height);
  if (width <= 0 || height <= 0) return;

  // Callbacks of the controls may delete the canvas at any step.
  SimObjectPtr<GuiControl> self(this);
  // Sizes are settled before preRender, so controls prepare themselves for the rectangle they will
  // be drawn in.
  maintainSizing();
  if (!self) return;

  if (mProfile) {
    // Colour bytes are scaled to the 0 to 1 range OpenGL takes, for example 128 to about 0.502.
    // Without a profile the background is opaque black.
    const ColorI& c = mProfile->mFillColor;
    glClearColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
  } else {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  glClear(GL_COLOR_BUFFER_BIT);

  preRender();
  if (!self || preRenderOnly) return;

  // The clear wiped the whole buffer, so the whole canvas has to be drawn again. This also
  // replaces any smaller regions that were added during preRender.
  resetUpdateRegions();

  // The cursor a control asks for, else the canvas's own.
  GuiCursor* cursor = nullptr;
  bool show = true;
  // A control that has captured the mouse decides the cursor even while the pointer is over
  // another one.
  if (GuiControl* over = mMouseCapturedControl ? mMouseCapturedControl.getObject() : mMouseControl.getObject())
    over->getCursor(cursor, show, mLastEvent);
  if (!cursor) cursor = mDefaultCursor;

  // The place where the cursor was last frame needs redrawing as well as its new place, or an
  // image of it could stay behind.
  if (mLastCursorEnabled && mLastCursor) {
    const Point2I& spot = mLastCursor->getHotSpot();
    const Point2I& ext = mLastCursor->getExtent();
    addUpdateRegion(mLastCursorPt - spot - Point2I(2, 2), ext + Point2I(4, 4));
  }
  const Point2I cursorPos = getCursorPos();
  if (show && cursor) {
    const Point2I& spot = cursor->getHotSpot();
    const Point2I& ext = cursor->getExtent();
    // The margin is two pixels on each side. With the pointer at (100, 50), hot spot (3, 3) and
    // extent 16x16, the region starts at (95, 45) and is 20x20.
    addUpdateRegion(cursorPos - spot - Point2I(2, 2), ext + Point2I(4, 4));
  }
  // Kept for the next frame, which uses these values to cover the old cursor position. The cursor
  // may be null, which is why both the flag and the pointer are tested above.
  mLastCursorEnabled = show;
  mLastCursorPt = cursorPos;
  mLastCursor = cursor;

  RectI updateUnion;
  buildUpdateUnion(&updateUnion);
  RectI screen(0, 0, width, height);
  // When there is nothing to draw inside the window, the drawing is skipped, but the screen copies
  // and the swap below still happen.
  if (updateUnion.intersect(screen, updateUnion)) {
    // Children of the canvas draw whether or not they are visible.
    forEachChild([&](GuiControl* ctrl) {
      // Set again for each child, because the one drawn before it may have changed the clip
      // rectangle.
      qglSetClipRect(updateUnion);
      glDisable(GL_CULL_FACE);
      ctrl->onRender(ctrl->getPosition(), updateUnion);
    });
    if (!self) return;

    if (GuiControl* over = mMouseControl) {
      const U32 now = Platform::getRealMilliseconds();
      const U32 hover = U32(over->getHoverTime());
      // The hover clock runs for one control at a time. Moving to another control hides the
      // tooltip and restarts the clock, so a new tooltip appears on a later frame at the earliest.
      if (mHoverControl == over) {
        if (mTooltipShowing) {
          mTooltipShowing = over->renderTooltip(mHoverPos, nullptr);
        } else if (now - mHoverStart >= hover || now - mTooltipHiddenTime <= hover) {
          // The position is fixed when the tooltip first shows; later frames reuse it, so the
          // tooltip does not follow the pointer.
          mHoverPos = cursorPos;
          mTooltipShowing = over->renderTooltip(mHoverPos, nullptr);
        }
      } else {
        if (mTooltipShowing) {
          mTooltipHiddenTime = now;
          mTooltipShowing = false;
        }
        mHoverControl = over;
        mHoverStart = now;
      }
    }

    // The children and the tooltip may have left another clip rectangle behind.
    qglSetClipRect(updateUnion);
    // Without a cursor object a 2x2 red square marks the pointer.
    if (mCursorEnabled && mShowCursor) {
      if (cursor)
        cursor->render(cursorPos - cursor->getHotSpot());
      else
        qglDrawRectFill(RectI(cursorPos.x, cursorPos.y, 2, 2), ColorI(255, 0, 0, 255));
    }
  }

  // Must come before the swap: the contents of the back buffer are undefined once it has been
  // swapped.
  copyPendingScreens();
  if (bufferSwap) swapBuffers();
}

void GuiCanvas::swapBuffers() {
  // Front-buffer drawing is already on the screen, so there is nothing to swap.
  if (!mRenderFront) Video::swapBuffers();
}

// ---------------------------------------------------------------------------
// Content and dialog layers

GuiControl* GuiCanvas::getContentControl() { return empty() ? nullptr : childAt(this, 0); }

// Collects accelerators from the top-most child downwards. With allLayers it goes on through the
// lower children and stops after the first modal one, so keys beneath a modal dialog do not fire.
// Without it just the top-most child is asked, even if that child is not modal.
void GuiCanvas::rebuildAcceleratorMap(bool allLayers) {
  mAcceleratorMap.clear();
  for (S32 i = S32(size()) - 1; i >= 0; --i) {
    GuiControl* ctrl = childAt(this, U32(i));
    ctrl->buildAcceleratorMap();
    if (!allLayers || isModal(ctrl)) break;
  }
}

// Each step may run callbacks that delete the new content, the canvas or
// other children; the steps after such a deletion are left out.
void GuiCanvas::setContentControl(GuiControl* gui) {
  // Setting the current content again does nothing at all, so no sleep or wake callbacks run for
  // it.
  if (!gui || gui == this || (!empty() && at(0) == gui)) return;
  SimObjectPtr<GuiControl> self(this), content(gui);

  // The old content and every other dialog on layer 0 go back to GuiGroup.
  forEachChild([&](GuiControl* ctrl) {
    // Controls on other layers stay where they are. If a callback deletes the new content midway,
    // the remaining children are left in place.
    if (content && ctrl != gui && ctrl->getLayer() == 0) giveBackToGuiGroup(this, ctrl);
  });
  if (!self || !content) return;

  // A control that is still asleep ignores this; it finds its first
  // tabbable control itself when it wakes.
  if (GuiControl* tab = gui->findFirstTabable()) tab->setFirstResponder();
  if (!self || !content) return;

  if (empty() || at(0) != gui) {
    addObject(gui);
    if (!self) return;
    // The content has to sit below the dialogs that stayed, so it is moved in front of the current
    // first child. The membership test covers callbacks that took it out again.
    if (content && isMember(gui) && size() >= 2 && at(0) != gui) reOrder(gui, at(0));
  }

  resetUpdateRegions();
  rebuildAcceleratorMap(true);
  // This can run enter and leave callbacks, hence the test of self before the final sizing.
  refreshMouseControl();
  if (self) maintainSizing();
}

void GuiCanvas::pushDialogControl(GuiControl* gui, S32 layer) {
  if (!gui || gui == this) return;
  SimObjectPtr<GuiControl> self(this), dialog(gui);
  gui->setLayer(layer);
  addObject(gui);
  if (!self || !dialog || !isMember(gui)) return;

  // Ordered by layer, and within a layer by the time of the push.
  for (U32 i = 0; i < size(); ++i) {
    GuiControl* ctrl = childAt(this, i);
    // Finding the first higher layer puts the new dialog after those on its own layer. With layers
    // 0, 0, 50, pushing layer 10 gives 0, 0, 10, 50. If no layer is higher, the order is left as
    // addObject made it.
    if (ctrl->getLayer() > gui->getLayer()) {
      reOrder(gui, ctrl);
      break;
    }
  }

  // Read before onDialogPush, because that callback may delete the dialog while the answer is
  // still needed at the end.
  const bool modal = isModal(gui);
  gui->onDialogPush();
  // From here on the canvas and the dialog are checked separately: a dialog deleted by its own
  // callback loses its focus step, but the regions, accelerators and mouse control are still
  // brought up to date.
  if (!self) return;
  if (dialog)
    if (GuiControl* tab = gui->findFirstTabable()) tab->setFirstResponder();
  if (!self) return;

  resetUpdateRegions();
  rebuildAcceleratorMap(false);
  refreshMouseControl();
  if (modal) Platform::pushCursor(0);
}

void GuiCanvas::popDialogControl(GuiControl* gui) {
  if (empty()) return;
  if (gui) {
    if (isModal(gui)) Platform::popCursor();
    if (!isMember(gui)) return;
  } else {
    // Without an argument the top-most child is popped, whatever its layer.
    gui = childAt(this, size() - 1);
  }

  SimObjectPtr<GuiControl> self(this), dialog(gui);
  gui->onDialogPop();
  // The pop callback may have moved or deleted it, or the canvas.
  if (!self) return;
  // A callback that has already removed the dialog is respected, so it is not moved to GuiGroup a
  // second time.
  if (dialog && isMember(gui)) giveBackToGuiGroup(this, gui);
  if (!self) return;

  if (empty()) {
    setFirstResponder(nullptr);
  } else if (GuiControl* focus = childAt(this, size() - 1)->getFirstResponder()) {
    // Focus returns to the control that the uncovered top child remembers as its first responder.
    // If it remembers none, this step leaves the focus alone.
    focus->setFirstResponder();
  }
  if (!self) return;

  resetUpdateRegions();
  // The uncovered child becomes the single source of accelerators, because allLayers is false.
  rebuildAcceleratorMap(false);
  refreshMouseControl();
}

void GuiCanvas::popDialogLayer(S32 layer) {
  // A layer with no control on it pops nothing.
  for (S32 i = S32(size()) - 1; i >= 0; --i) {
    GuiControl* ctrl = childAt(this, U32(i));
    if (ctrl->getLayer() == layer) {
      // One call pops one control, the top-most on that layer. The loop must end here, since the
      // pop changes the child list and may delete the canvas.
      popDialogControl(ctrl);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Cursor

void GuiCanvas::setRenderFront(bool front) { mRenderFront = front; }

void GuiCanvas::setCursor(GuiCursor* cursor) {
  mDefaultCursor = cursor;
  // The canvas draws the cursor itself, so the platform's own is hidden to avoid showing two.
  if (mShowCursor) Platform::showCursor(false);
}

bool GuiCanvas::isCursorON() { return mCursorEnabled; }

void GuiCanvas::setCursorON(bool onOff) {
  mCursorEnabled = onOff;
  // Turning the cursor off forgets the control under the mouse without sending it onMouseLeave.
  // Mouse input is ignored from then on until the cursor is turned on again.
  if (!onOff) mMouseControl = nullptr;
}

void GuiCanvas::setCursorPos(const Point2I& pt) {
  // The canvas keeps its own float position and moves the platform cursor to match; both have to
  // change together.
  mCursorPt.set(F32(pt.x), F32(pt.y));
  Platform::setCursorPos(pt.x, pt.y);
}

Point2I GuiCanvas::getCursorPos() { return Point2I(toS32(mCursorPt.x), toS32(mCursorPt.y)); }

void GuiCanvas::showCursor(bool state) {
  mShowCursor = state;
  Platform::showCursor(state);
}

bool GuiCanvas::isCursorShown() { return mShowCursor; }

// ---------------------------------------------------------------------------
// Focus, mouse control and mouse lock

void GuiCanvas::setFirstResponder(GuiControl* newResponder) {
  GuiControl* oldResponder = mFirstResponder;
  Parent::setFirstResponder(newResponder);
  // The old control is told after the switch, so its callback already sees the new focus. Nothing
  // is sent if the focus stayed where it was.
  if (oldResponder && oldResponder != mFirstResponder) oldResponder->onLoseFirstResponder();
}

void GuiCanvas::findMouseControl(const GuiEvent& event) {
  if (empty()) {
    mMouseControl = nullptr;
    return;
  }
  SimObjectPtr<GuiControl> self(this), hit = findHitControl(event.mousePoint, -1);
  // Enter and leave are sent just when the control under the pointer changes, not for each
  // movement inside it.
  if (hit == mMouseControl.getObject()) return;
  // The leave callback may delete the control under the mouse or the canvas.
  if (GuiControl* old = mMouseControl) routeEventTo(old, &GuiControl::onMouseLeave, event);
  if (!self) return;
  // hit is a safe pointer, so if the leave callback deleted that control, null is stored and no
  // enter is sent.
  mMouseControl = hit.getObject();
  if (hit) routeEventTo(hit, &GuiControl::onMouseEnter, event);
}

// Returns false when a callback deleted the canvas. The caller must then return without touching a
// member.
bool GuiCanvas::findMouseControlSafely(const GuiEvent& event) {
  SimObjectPtr<GuiControl> self(this);
  findMouseControl(event);
  return self;
}

void GuiCanvas::refreshMouseControl() {
  // Works on a copy of the last event with the current cursor position, so a change of layers can
  // move the mouse control without a real mouse event and without altering mLastEvent.
  GuiEvent event = mLastEvent;
  event.mousePoint = getCursorPos();
  findMouseControl(event);
}

void GuiCanvas::mouseLock(GuiControl* lockingControl) {
  // The first lock wins: a second request is ignored until the holder unlocks.
  if (mMouseCapturedControl || !lockingControl) return;
  mMouseCapturedControl = lockingControl;
  GuiControl* over = mMouseControl;
  // Events now go to the locking control, so another control under the pointer is told that the
  // mouse has left. The locking control itself gets no leave.
  if (over && over != lockingControl) {
    GuiEvent event = mLastEvent;
    event.mousePoint = getCursorPos();
    routeEventTo(over, &GuiControl::onMouseLeave, event);
  }
}

void GuiCanvas::mouseUnlock(GuiControl* lockingControl) {
  // Just the control that holds the lock can release it.
  if (!lockingControl || mMouseCapturedControl.getObject() != lockingControl) return;
  GuiEvent event = mLastEvent;
  event.mousePoint = getCursorPos();
  GuiControl* hit = findHitControl(event.mousePoint, -1);
  SimObjectPtr<GuiControl> self(this);
  // The pointer may have ended over another control during the lock. That control becomes the
  // mouse control and gets its enter callback while the capture is still set; the capture is
  // cleared afterwards.
  if (hit != lockingControl) {
    mMouseControl = hit;
    mMouseControlClicked = false;
    if (hit) routeEventTo(hit, &GuiControl::onMouseEnter, event);
    if (!self) return;
  }
  mMouseCapturedControl = nullptr;
}

GuiControl* GuiCanvas::getMouseControl() { return mMouseControl; }
GuiControl* GuiCanvas::getMouseLockedControl() { return mMouseCapturedControl; }
bool GuiCanvas::isMouseButtonDown() { return mMouseButtonDown; }
bool GuiCanvas::isRightMouseButtonDown() { return mMouseRightButtonDown; }

// During a lock mMouseControl still follows the pointer, but just the locked control hears about
// it: a leave when the pointer moves off it and an enter when it comes back. Moving between two
// other controls updates the record silently.
void GuiCanvas::checkLockMouseMove(const GuiEvent& event) {
  GuiControl* locked = mMouseCapturedControl;
  GuiControl* hit = findHitControl(event.mousePoint, -1);
  if (hit == mMouseControl.getObject()) return;
  SimObjectPtr<GuiControl> self(this), stillHit(hit);
  if (mMouseControl.getObject() == locked) {
    if (locked) routeEventTo(locked, &GuiControl::onMouseLeave, event);
  } else if (hit == locked && locked) {
    routeEventTo(locked, &GuiControl::onMouseEnter, event);
  }
  // stillHit turns null if a callback deleted the control, so no dangling pointer is stored.
  if (self) mMouseControl = stillHit.getObject();
}

// ---------------------------------------------------------------------------
// Root mouse and touch handlers

void GuiCanvas::rootMouseDown(const GuiEvent& event) {
  // Set before any routing, so handlers that ask see the button as down, and later movement is
  // sent as a drag.
  mMouseButtonDown = true;
  SimObjectPtr<GuiControl> self(this);
  if (GuiControl* locked = mMouseCapturedControl) {
    routeEventTo(locked, &GuiControl::onMouseDown, event);
  } else {
    // The top-most child with an active or modal hit takes the press.
    for (S32 i = S32(size()) - 1; i >= 0; --i) {
      if (U32(i) >= size()) continue;
      GuiControl* ctrl = childAt(this, U32(i));
      // The point is made relative to the child before the hit test: a press at (120, 80) on a
      // child at (100, 50) is tested at (20, 30).
      GuiControl* hit = ctrl->findHitControl(event.mousePoint - ctrl->getPosition(), -1);
      // An inactive control that is not modal does not take the press, and the search goes on with
      // the child below. A modal hit stops it even if inactive.
      if (hit && (hit->isActive() || isModal(hit))) {
        routeEventTo(hit, &GuiControl::onMouseDown, event);
        break;
      }
    }
  }
  if (self && mMouseControl) mMouseControlClicked = true;
}

void GuiCanvas::rootMouseUp(const GuiEvent& event) {
  mMouseButtonDown = false;
  // A locked control receives the release wherever the pointer is; otherwise the control under the
  // pointer does, after the mouse control has been updated.
  if (GuiControl* locked = mMouseCapturedControl) {
    routeEventTo(locked, &GuiControl::onMouseUp, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onMouseUp, event);
}

// The move and drag handlers share this shape. Under a lock, enter and leave are worked out first
// and the locked control is then read again, because those callbacks may have released the lock or
// deleted the control.
void GuiCanvas::rootMouseMove(const GuiEvent& event) {
  if (mMouseCapturedControl) {
    checkLockMouseMove(event);
    if (GuiControl* locked = mMouseCapturedControl) routeEventTo(locked, &GuiControl::onMouseMove, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onMouseMove, event);
}

void GuiCanvas::rootMouseDragged(const GuiEvent& event) {
  if (mMouseCapturedControl) {
    checkLockMouseMove(event);
    if (GuiControl* locked = mMouseCapturedControl) routeEventTo(locked, &GuiControl::onMouseDragged, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onMouseDragged, event);
}

// Right and middle presses go to the control under the pointer. Unlike a left press, they do not
// search lower children for an active or modal hit.
void GuiCanvas::rootRightMouseDown(const GuiEvent& event) {
  mMouseRightButtonDown = true;
  if (GuiControl* locked = mMouseCapturedControl) {
    routeEventTo(locked, &GuiControl::onRightMouseDown, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onRightMouseDown, event);
}

void GuiCanvas::rootRightMouseUp(const GuiEvent& event) {
  mMouseRightButtonDown = false;
  if (GuiControl* locked = mMouseCapturedControl) {
    routeEventTo(locked, &GuiControl::onRightMouseUp, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onRightMouseUp, event);
}

void GuiCanvas::rootRightMouseDragged(const GuiEvent& event) {
  if (mMouseCapturedControl) {
    checkLockMouseMove(event);
    if (GuiControl* locked = mMouseCapturedControl) routeEventTo(locked, &GuiControl::onRightMouseDragged, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onRightMouseDragged, event);
}

void GuiCanvas::rootMiddleMouseDown(const GuiEvent& event) {
  mMouseMiddleButtonDown = true;
  if (GuiControl* locked = mMouseCapturedControl) {
    routeEventTo(locked, &GuiControl::onMiddleMouseDown, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onMiddleMouseDown, event);
}

void GuiCanvas::rootMiddleMouseUp(const GuiEvent& event) {
  mMouseMiddleButtonDown = false;
  if (GuiControl* locked = mMouseCapturedControl) {
    routeEventTo(locked, &GuiControl::onMiddleMouseUp, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onMiddleMouseUp, event);
}

void GuiCanvas::rootMiddleMouseDragged(const GuiEvent& event) {
  if (mMouseCapturedControl) {
    checkLockMouseMove(event);
    if (GuiControl* locked = mMouseCapturedControl) routeEventTo(locked, &GuiControl::onMiddleMouseDragged, event);
    return;
  }
  if (!findMouseControlSafely(event)) return;
  if (GuiControl* over = mMouseControl) routeEventTo(over, &GuiControl::onMiddleMouseDragged, event);
}

bool GuiCanvas::rootMouseWheelUp(const GuiEvent& event) {
  if (GuiControl* locked = mMouseCapturedControl) return routeEventTo(locked, &GuiControl::onMouseWheelUp, event);
  // If the canvas was deleted on the way, the wheel event counts as handled.
  if (!findMouseControlSafely(event)) return true;
  if (GuiControl* over = mMouseControl) return routeEventTo(over, &GuiControl::onMouseWheelUp, event);
  return false;
}

bool GuiCanvas::rootMouseWheelDown(const GuiEvent& event) {
  if (GuiControl* locked = mMouseCapturedControl) return routeEventTo(locked, &GuiControl::onMouseWheelDown, event);
  if (!findMouseControlSafely(event)) return true;
  if (GuiControl* over = mMouseControl) return routeEventTo(over, &GuiControl::onMouseWheelDown, event);
  return false;
}

// A touch is handled as a left press, but the hit control receives it even when another control
// holds the mouse lock; the lock holder is sent a leave instead.
void GuiCanvas::rootScreenTouchDown(const GuiEvent& event) {
  mMouseButtonDown = true;
  SimObjectPtr<GuiControl> self(this);
  for (S32 i = S32(size()) - 1; i >= 0; --i) {
    // Callbacks from an earlier round may have removed children, so the index is checked again
    // before use.
    if (U32(i) >= size()) continue;
    GuiControl* ctrl = childAt(this, U32(i));
    SimObjectPtr<GuiControl> hit = ctrl->findHitControl(event.mousePoint - ctrl->getPosition(), -1);
    GuiControl* locked = mMouseCapturedControl;
    // The leave callback may delete the hit control or the canvas.
    if (locked && hit != locked) routeEventTo(locked, &GuiControl::onMouseLeave, event);
    if (!self) return;
    if (hit && (hit->isActive() || isModal(hit))) {
      routeEventTo(hit, &GuiControl::onMouseDown, event);
      break;
    }
  }
  if (self && mMouseControl) mMouseControlClicked = true;
}

void GuiCanvas::rootScreenTouchUp(const GuiEvent& event) {
  mMouseButtonDown = false;
  // The release is matched by its own hit test, so it can reach another control than the touch
  // down did if the finger has moved.
  for (S32 i = S32(size()) - 1; i >= 0; --i) {
    if (U32(i) >= size()) continue;
    GuiControl* ctrl = childAt(this, U32(i));
    GuiControl* hit = ctrl->findHitControl(event.mousePoint - ctrl->getPosition(), -1);
    if (hit && (hit->isActive() || isModal(hit))) {
      routeEventTo(hit, &GuiControl::onMouseUp, event);
      break;
    }
  }
}

// Moves follow the drag path, which respects the mouse lock.
void GuiCanvas::rootScreenTouchMove(const GuiEvent& event) { rootMouseDragged(event); }

// ---------------------------------------------------------------------------
// Tab navigation and accelerators

bool GuiCanvas::tabNext() {
  if (empty()) return false;
  // Tabbing stays within the top-most child, so focus cannot move into a layer below a dialog.
  GuiControl* root = childAt(this, size() - 1);
  GuiControl* current = mFirstResponder;
  GuiControl* next = root->findNextTabable(current, true);
  // Past the last control the search wraps to the first. If that is the current control again,
  // nothing changes and the key is free for an accelerator.
  if (!next) next = root->findFirstTabable();
  if (!next || next == current) return false;
  next->setFirstResponder();
  return true;
}

bool GuiCanvas::tabPrev() {
  if (empty()) return false;
  GuiControl* root = childAt(this, size() - 1);
  // Safe: the old control's callbacks may delete it.
  SimObjectPtr<GuiControl> current = mFirstResponder;
  GuiControl* prev = root->findPrevTabable(current, true);
  if (!prev) prev = root->findLastTabable(true);
  if (!prev || prev == current) return false;
  prev->setFirstResponder();
  // Going back tells the old control again: the switch above has already
  // told it once, so it hears onLoseFirstResponder twice.
  if (current) current->onLoseFirstResponder();
  return true;
}

void GuiCanvas::addAcceleratorKey(GuiControl* ctrl, U32 index, U32 keyCode, U32 modifier) {
  // Key code 0 means no key and is not recorded.
  if (!ctrl || keyCode == 0) return;
  AccKeyMap entry;
  // Consecutive entries of the same control reuse the reference of the entry before. Just the last
  // entry is compared, which suffices when a control adds its keys in a row.
  const bool sameAsLast = !mAcceleratorMap.empty() && mAcceleratorMap.back().ctrl.getObject() == ctrl;
  entry.ctrl = sameAsLast ? mAcceleratorMap.back().ctrl : AccCtrlRef(ctrl);
  entry.index = index;
  entry.keyCode = keyCode;
  entry.modifier = modifier;
  mAcceleratorMap.push_back(entry);
}

bool GuiCanvas::fireAccelerator(const InputEvent& event, bool press) {
  // Either key of a modifier pair matches an accelerator that names it.
  U32 modifier = event.modifier;
  // Widens a single left or right key to the full mask. After this the comparison below is exact,
  // so an accelerator for Ctrl+S does not fire on Ctrl+Shift+S.
  if (modifier & SI_SHIFT) modifier |= SI_SHIFT;
  if (modifier & SI_CTRL) modifier |= SI_CTRL;
  if (modifier & SI_ALT) modifier |= SI_ALT;
  for (U32 i = 0; i < mAcceleratorMap.size(); ++i) {
    const AccKeyMap& entry = mAcceleratorMap[i];
    if (entry.keyCode != event.objInst || entry.modifier != modifier) continue;
    GuiControl* ctrl = entry.ctrl;
    // Entries whose control has been deleted stay in the map and are passed over.
    if (!ctrl) continue;
    if (press)
      routeEventTo(ctrl, &GuiControl::acceleratorKeyPress, entry.index);
    else
      routeEventTo(ctrl, &GuiControl::acceleratorKeyRelease, entry.index);
    // The first live match takes the key, so entries added earlier win when two use the same
    // combination.
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Input events

void GuiCanvas::countClick(bool& lastFlag) {
  const U32 now = Platform::getVirtualMilliseconds();
  if (!lastFlag) {
    lastFlag = true;
    mLastMouseClickCount = 1;
  } else if (now - mLastMouseDownTime > mDoubleClickTime) {
    mLastMouseClickCount = 1;
  } else {
    ++mLastMouseClickCount;
  }
  mLastMouseDownTime = now;
  mLastEvent.mouseClickCount = mLastMouseClickCount;
}

// With several buttons down the left one decides the kind of drag, then the right, then the
// middle.
void GuiCanvas::dispatchMouseMove() {
  if (mMouseButtonDown)
    rootMouseDragged(mLastEvent);
  else if (mMouseRightButtonDown)
    rootRightMouseDragged(mLastEvent);
  else if (mMouseMiddleButtonDown)
    rootMiddleMouseDragged(mLastEvent);
  else
    rootMouseMove(mLastEvent);
}

bool GuiCanvas::processInputEvent(const InputEvent& event) {
  // A key callback that deletes the canvas ends the routing: the event is taken.
  SimObject::Hold hold(this);
  SimObjectPtr<GuiControl> self(this);
  // The focused control sees the raw event first, whatever the device, and can end the routing by
  // returning true.
  if (GuiControl* focus = mFirstResponder; focus && routeEventTo(focus, &GuiControl::onInputEvent, event)) return true;
  if (!self) return true;

  if (event.deviceType == KeyboardDeviceType) {
    mLastEvent.ascii = event.ascii;
    mLastEvent.modifier = event.modifier;
    // Handlers get the key cut to eight bits; fireAccelerator compares the full objInst of the
    // original event.
    mLastEvent.keyCode = U8(event.objInst);

    switch (event.action) {
      case SI_MAKE:
        if (GuiControl* focus = mFirstResponder; focus && routeEventTo(focus, &GuiControl::onKeyDown, mLastEvent)) return true;
        if (!self) return true;
        // Tab moves the focus if the focused control did not take the key. Tab alone goes forward
        // and with Shift goes back; other modifiers, or a tab with nowhere to go, fall through to
        // the accelerators.
        if (mCursorEnabled && event.objInst == KEY_TAB && !empty()) {
          if (event.modifier & SI_SHIFT) {
            if (tabPrev() || !self) return true;
          } else if (event.modifier == 0) {
            if (tabNext() || !self) return true;
          }
        }
        return fireAccelerator(event, true);
      case SI_BREAK:
        if (GuiControl* focus = mFirstResponder; focus && routeEventTo(focus, &GuiControl::onKeyUp, mLastEvent)) return true;
        if (!self) return true;
        return fireAccelerator(event, false);
      case SI_REPEAT:
        // Every repeat is the GUI's, handled or not.
        if (!fireAccelerator(event, true) && self)
          if (GuiControl* focus = mFirstResponder) routeEventTo(focus, &GuiControl::onKeyRepeat, mLastEvent);
        return true;
      default:
        return false;
    }
  }

  if (event.deviceType == MouseDeviceType) {
    // With the cursor off the GUI leaves mouse events unhandled, so they stay available to other
    // input code.
    if (!mCursorEnabled) return false;
    mLastEvent.modifier = event.modifier;

    if (event.objType == SI_BUTTON) {
      mLastEvent.touchId = 0;
      mLastEvent.mousePoint = getCursorPos();
      // Recorded for releases as well as presses. processMouseMoveEvent measures from this point
      // to decide whether the next press can still be part of a double click.
      mLastMouseDownPt = mCursorPt;
      const bool make = event.action == SI_MAKE;
      switch (event.objInst) {
        case KEY_BUTTON0:
          if (make) {
            countClick(mLeftMouseLast);
            rootMouseDown(mLastEvent);
          } else {
            rootMouseUp(mLastEvent);
          }
          return true;
        case KEY_BUTTON1:
          if (make) {
            countClick(mRightMouseLast);
            rootRightMouseDown(mLastEvent);
          } else {
            rootRightMouseUp(mLastEvent);
          }
          return true;
        case KEY_BUTTON2:
          if (make) {
            countClick(mMiddleMouseLast);
            rootMiddleMouseDown(mLastEvent);
          } else {
            rootMiddleMouseUp(mLastEvent);
          }
          return true;
        default:
          return false;
      }
    }

    if (event.objType == SI_XAXIS || event.objType == SI_YAXIS) {
      const bool xAxis = event.objType == SI_XAXIS;
      F32& coord = xAxis ? mCursorPt.x : mCursorPt.y;
      const S32 limit = (xAxis ? mBounds.extent.x : mBounds.extent.y) - 1;
      const S32 old = toS32(coord);
      S32 moved = toS32(F64(mPixelsPerMickey) * event.fValue + coord);
      // With an extent of 800 the limit is 799, so 790 moved by 20 ends at 799. The max is
      // outermost, so an extent of 0, whose limit is -1, still gives 0.
      moved = std::max(0, std::min(moved, limit));
      coord = F32(moved);
      // A movement too small to reach another whole pixel is taken without calling any handler.
      if (moved == old) return true;
      mLastEvent.touchId = 0;
      mLastEvent.mousePoint = getCursorPos();
      // During journal playback the platform cursor is moved along with the recorded motion.
      if (Game && Game->getJournalMode() == GameInterface::JournalPlay)
        Platform::setCursorPos(mLastEvent.mousePoint.x, mLastEvent.mousePoint.y);
      dispatchMouseMove();
      return true;
    }

    if (event.objType == SI_ZAXIS) {
      mLastEvent.touchId = 0;
      mLastEvent.mousePoint = getCursorPos();
      if (event.fValue < 0.0f)
        rootMouseWheelDown(mLastEvent);
      else
        rootMouseWheelUp(mLastEvent);
      // The action maps see the wheel as well.
      return false;
    }
    return false;
  }
  return false;
}

void GuiCanvas::processMouseMoveEvent(const MouseMoveEvent& event) {
  if (!mCursorEnabled) return;
  mLastEvent.modifier = event.modifier;

  Point2F old = mCursorPt;
  // The factor scales the step from the old position: from 100 to a reported 110, a factor of 1
  // gives 110 and 0.5 gives 105.
  mCursorPt.x = old.x + (F32(event.xPos) - old.x) * mPixelsPerMickey;
  mCursorPt.y = old.y + (F32(event.yPos) - old.y) * mPixelsPerMickey;

  // Unset, the preference leaves the cursor free to leave the canvas.
  if (!Con::getBoolVariable("$pref::Gui::noClampCorvexCursorToWindow", true)) {
    S32 x = std::max(0, std::min(toS32(mCursorPt.x), mBounds.extent.x - 1));
    S32 y = std::max(0, std::min(toS32(mCursorPt.y), mBounds.extent.y - 1));
    mCursorPt.set(F32(x), F32(y));
  }

  mLastEvent.touchId = 0;
  mLastEvent.mousePoint = getCursorPos();

  // Once the pointer is further from the last button event than the allowed distance on either
  // axis, all three flags are cleared and the next press starts at one. The difference is widened
  // to S64 because the absolute value of the lowest S32 does not fit in S32.
  if (std::abs(S64(toS32(F64(mCursorPt.x) - mLastMouseDownPt.x))) > mDoubleClickWidth ||
      std::abs(S64(toS32(F64(mCursorPt.y) - mLastMouseDownPt.y))) > mDoubleClickHeight) {
    mLeftMouseLast = mRightMouseLast = mMiddleMouseLast = false;
  }
  dispatchMouseMove();
}

void GuiCanvas::processScreenTouchEvent(const ScreenTouchEvent& event) {
  // The touch position goes into the event alone. mCursorPt is not moved, so getCursorPos does not
  // follow the finger.
  mLastEvent.mousePoint.set(event.xPos, event.yPos);
  mLastEvent.touchId = S32(event.touchID);
  // The click count carries the number of touches here, and countClick is not involved.
  mLastEvent.mouseClickCount = event.numTouches;
  switch (event.action) {
    case ScreenTouchDown:
      mLastMouseDownTime = Platform::getVirtualMilliseconds();
      rootScreenTouchDown(mLastEvent);
      break;
    case ScreenTouchMoved: rootScreenTouchMove(mLastEvent); break;
    case ScreenTouchUp: rootScreenTouchUp(mLastEvent); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Script interface

// Opens the window with the title and makes the one canvas, "Canvas".
ConsoleFunction(createCanvas, bool, 1, 1, "(title)") {
  if (Canvas) {
    Con::errorf("CreateCanvas: canvas has already been instantiated");
    return false;
  }
  Platform::initWindow(kInitialCanvasSize, kInitialCanvasSize, argv[1]);
  if (!Video::getResolutionList()) return false;
  auto* canvas = new GuiCanvas;
  if (!canvas->registerObjectNamed("Canvas")) {
    // The failed canvas was never stored in Canvas; its destructor takes it out of the canvas
    // list.
    delete canvas;
    return false;
  }
  Canvas = canvas;
  return true;
}

ConsoleFunction(setCanvasTitle, void, 1, 1, "(title)") { Platform::setWindowTitle(argv[1]); }

namespace {

// The control a script names, or null after the message the canvas methods
// print for anything else.
GuiControl* scriptControl(const char* method, const char* name) {
  auto* ctrl = dynamic_cast<GuiControl*>(Sim::findObject(name));
  // A canvas is itself a GuiControl, so it needs its own test to keep it from being used as
  // content or as a dialog.
  if (!ctrl || dynamic_cast<GuiCanvas*>(ctrl)) {
    Con::errorf("%s(): Invalid control: %s", method, name);
    return nullptr;
  }
  return ctrl;
}

}  // namespace

// Id of the content control, -1 when there is none.
ConsoleMethod(GuiCanvas, getContent, S32, 0, 0, "()") {
  GuiControl* content = object->getContentControl();
  return content ? S32(content->getId()) : -1;
}

// Makes the control the content; an empty argument does nothing.
ConsoleMethod(GuiCanvas, setContent, void, 1, 1, "(control)") {
  // The empty argument is filtered out before the lookup, so it prints no invalid-control message.
  if (!argv[2][0] || !Canvas) return;
  if (GuiControl* gui = scriptControl(argv[0], argv[2])) Canvas->setContentControl(gui);
}

ConsoleMethod(GuiCanvas, pushDialog, void, 1, 2, "(control [, layer])") {
  // An invalid name is reported even when there is no canvas, because the lookup comes first.
  GuiControl* gui = scriptControl(argv[0], argv[2]);
  if (!gui || !Canvas) return;
  S32 layer = argc > 3 ? Platform::atoi(argv[3]) : 0;
  Canvas->pushDialogControl(gui, layer);
}

// With a control, pops it; without, the top-most control on layer 0.
ConsoleMethod(GuiCanvas, popDialog, void, 0, 1, "([control])") {
  if (argc > 2) {
    GuiControl* gui = scriptControl(argv[0], argv[2]);
    if (gui && Canvas) Canvas->popDialogControl(gui);
    return;
  }
  // Goes through the layer search, so with dialogs on higher layers the one on layer 0 is popped
  // and the others stay.
  if (Canvas) Canvas->popDialogLayer(0);
}

ConsoleMethod(GuiCanvas, popLayer, void, 0, 1, "([layer])") {
  if (Canvas) Canvas->popDialogLayer(argc > 2 ? Platform::atoi(argv[2]) : 0);
}

ConsoleMethod(GuiCanvas, cursorOn, void, 0, 0, "()") {
  if (Canvas) Canvas->setCursorON(true);
}

ConsoleMethod(GuiCanvas, cursorOff, void, 0, 0, "()") {
  if (Canvas) Canvas->setCursorON(false);
}

// An empty argument clears the default cursor.
ConsoleMethod(GuiCanvas, setCursor, void, 1, 1, "(cursor)") {
  if (!Canvas) return;
  // An empty name is a valid request, so it has to be handled before the lookup that would report
  // it as an error.
  if (!argv[2][0]) {
    Canvas->setCursor(nullptr);
    return;
  }
  auto* cursor = dynamic_cast<GuiCursor*>(Sim::findObject(argv[2]));
  if (!cursor) {
    Con::errorf("%s is not a valid cursor.", argv[2]);
    return;
  }
  Canvas->setCursor(cursor);
}

ConsoleMethod(GuiCanvas, renderFront, void, 1, 1, "(bool)") {
  if (Canvas) Canvas->setRenderFront(Platform::atob(argv[2]));
}

ConsoleMethod(GuiCanvas, showCursor, void, 0, 0, "()") {
  if (Canvas) Canvas->showCursor(true);
}

ConsoleMethod(GuiCanvas, hideCursor, void, 0, 0, "()") {
  if (Canvas) Canvas->showCursor(false);
}

ConsoleMethod(GuiCanvas, isCursorOn, bool, 0, 0, "()") { return Canvas && Canvas->isCursorON(); }

ConsoleMethod(GuiCanvas, setDoubleClickDelay, void, 1, 1, "(ms)") {
  if (Canvas) Canvas->setDoubleClickTime(U32(Platform::atoi(argv[2])));
}

ConsoleMethod(GuiCanvas, setDoubleClickMoveBuffer, void, 2, 2, "(width, height)") {
  if (Canvas) Canvas->setDoubleClickMoveBuffer(toS32(Platform::atof(argv[2])), toS32(Platform::atof(argv[3])));
}

ConsoleMethod(GuiCanvas, repaint, void, 0, 0, "()") {
  if (Canvas) Canvas->paint();
}

ConsoleMethod(GuiCanvas, reset, void, 0, 0, "()") {
  if (Canvas) Canvas->resetUpdateRegions();
}

ConsoleMethod(GuiCanvas, getCursorPos, const char*, 0, 0, "()") {
  Point2I pos = Canvas ? Canvas->getCursorPos() : Point2I(0, 0);
  // Two S32 values need at most 11 characters each, plus the space and the terminator: 24 of the
  // 32 bytes.
  char* buf = Con::getReturnBuffer(32);
  Platform::sprintf(buf, 32, "%d %d", pos.x, pos.y);
  return buf;
}

// "x y" in one argument, or x and y.
ConsoleMethod(GuiCanvas, setCursorPos, void, 1, 2, "(\"x y\" or x, y)") {
  Point2I pos(0, 0);
  // One script argument makes argc 3. Parts that cannot be read from the string keep their
  // starting 0, so "40" gives (40, 0).
  if (argc == 3) {
    Platform::sscanf(argv[2], "%d %d", &pos.x, &pos.y);
  } else {
    pos.set(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
  }
  if (Canvas) Canvas->setCursorPos(pos);
}

// Id of the control under the mouse, 0 when none.
ConsoleMethod(GuiCanvas, getMouseControl, S32, 0, 0, "()") {
  GuiControl* over = object->getMouseControl();
  return over ? S32(over->getId()) : 0;
}
