#include "gui/core/guiCanvas.h"

#include <algorithm>

#include "platform/platformInput.h"

GuiCanvas* Canvas = nullptr;

IMPLEMENT_CONOBJECT(GuiCanvas);

GuiCanvas::GuiCanvas() {
  mBounds.extent.set(320, 320);
  mAwake = true;
  mDoubleClickWidth = Platform::getDoubleClickWidth();
  mDoubleClickHeight = Platform::getDoubleClickHeight();
  mDoubleClickTime = 500;
  resetUpdateRegions();
}

GuiCanvas::~GuiCanvas() {
  if (Canvas == this) Canvas = nullptr;
}

void GuiCanvas::setFirstResponder(GuiControl* newResponder) {
  GuiControl* oldResponder = mFirstResponder;
  Parent::setFirstResponder(newResponder);
  if (oldResponder && oldResponder != mFirstResponder) oldResponder->onLoseFirstResponder();
}

void GuiCanvas::findMouseControl(const GuiEvent& event) { (void)event; }
void GuiCanvas::refreshMouseControl() {}
void GuiCanvas::renderFrame(bool preRenderOnly, bool bufferSwap) {
  (void)preRenderOnly;
  (void)bufferSwap;
}
void GuiCanvas::paint() {}

void GuiCanvas::addUpdateRegion(Point2I pos, Point2I ext) {
  if (mCurUpdateRect.extent.x == 0) {
    mCurUpdateRect.set(pos, ext);
    return;
  }
  S32 left = std::min(mCurUpdateRect.point.x, pos.x);
  S32 top = std::min(mCurUpdateRect.point.y, pos.y);
  S32 right = std::max(mCurUpdateRect.point.x + mCurUpdateRect.extent.x, pos.x + ext.x);
  S32 bottom = std::max(mCurUpdateRect.point.y + mCurUpdateRect.extent.y, pos.y + ext.y);
  mCurUpdateRect.set(left, top, right - left, bottom - top);
}

void GuiCanvas::resetUpdateRegions() {
  mOldUpdateRects[0] = mBounds;
  mOldUpdateRects[1] = mBounds;
  mCurUpdateRect = mBounds;
}

void GuiCanvas::buildUpdateUnion(RectI* updateUnion) {
  *updateUnion = mCurUpdateRect;
}

void GuiCanvas::swapBuffers() {}
void GuiCanvas::setContentControl(GuiControl* gui) { (void)gui; }
GuiControl* GuiCanvas::getContentControl() { return empty() ? nullptr : static_cast<GuiControl*>(at(0)); }
void GuiCanvas::pushDialogControl(GuiControl* gui, S32 layer) {
  (void)gui;
  (void)layer;
}
void GuiCanvas::popDialogControl(GuiControl* gui) { (void)gui; }
void GuiCanvas::popDialogLayer(S32 layer) { (void)layer; }
void GuiCanvas::setRenderFront(bool front) { mRenderFront = front; }
void GuiCanvas::setCursor(GuiCursor* cursor) { mDefaultCursor = cursor; }
bool GuiCanvas::isCursorON() { return mCursorEnabled; }
void GuiCanvas::setCursorON(bool onOff) {
  mCursorEnabled = onOff;
  if (!onOff) mMouseControl = nullptr;
}
void GuiCanvas::setCursorPos(const Point2I& pt) { mCursorPt.set(F32(pt.x), F32(pt.y)); }
Point2I GuiCanvas::getCursorPos() { return Point2I(S32(mCursorPt.x), S32(mCursorPt.y)); }
void GuiCanvas::showCursor(bool state) { mShowCursor = state; }
bool GuiCanvas::isCursorShown() { return mShowCursor; }
bool GuiCanvas::processInputEvent(const InputEvent& event) {
  (void)event;
  return false;
}
void GuiCanvas::processMouseMoveEvent(const MouseMoveEvent& event) { (void)event; }
void GuiCanvas::processScreenTouchEvent(const ScreenTouchEvent& event) { (void)event; }

void GuiCanvas::mouseLock(GuiControl* lockingControl) {
  if (mMouseCapturedControl) return;
  mMouseCapturedControl = lockingControl;
}

void GuiCanvas::mouseUnlock(GuiControl* lockingControl) {
  if (static_cast<GuiControl*>(mMouseCapturedControl) != lockingControl) return;
  mMouseCapturedControl = nullptr;
}

GuiControl* GuiCanvas::getMouseControl() { return mMouseControl; }
GuiControl* GuiCanvas::getMouseLockedControl() { return mMouseCapturedControl; }
bool GuiCanvas::isMouseButtonDown() { return mMouseButtonDown; }
bool GuiCanvas::isRightMouseButtonDown() { return mMouseRightButtonDown; }
void GuiCanvas::checkLockMouseMove(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootMouseUp(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootMouseDown(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootMouseMove(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootMouseDragged(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootScreenTouchUp(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootScreenTouchDown(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootScreenTouchMove(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootRightMouseDown(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootRightMouseUp(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootRightMouseDragged(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootMiddleMouseDown(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootMiddleMouseUp(const GuiEvent& event) { (void)event; }
void GuiCanvas::rootMiddleMouseDragged(const GuiEvent& event) { (void)event; }
bool GuiCanvas::rootMouseWheelUp(const GuiEvent& event) {
  (void)event;
  return false;
}
bool GuiCanvas::rootMouseWheelDown(const GuiEvent& event) {
  (void)event;
  return false;
}
bool GuiCanvas::tabNext() { return false; }
bool GuiCanvas::tabPrev() { return false; }

void GuiCanvas::addAcceleratorKey(GuiControl* ctrl, U32 index, U32 keyCode, U32 modifier) {
  if (!ctrl || keyCode == 0) return;
  AccKeyMap entry;
  entry.ctrl = ctrl;
  entry.index = index;
  entry.keyCode = keyCode;
  entry.modifier = modifier;
  mAcceleratorMap.push_back(entry);
}
