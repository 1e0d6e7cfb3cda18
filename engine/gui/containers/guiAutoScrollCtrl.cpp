#include "gui/containers/guiAutoScrollCtrl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/core/guiLimits.h"

IMPLEMENT_CONOBJECT(GuiAutoScrollCtrl);

GuiAutoScrollCtrl::GuiAutoScrollCtrl() {
  mIsContainer = true;
  setProcessTicks(true);
}

void GuiAutoScrollCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("startDelay", TypeF32, Offset(mStartDelay, GuiAutoScrollCtrl));
  addField("resetDelay", TypeF32, Offset(mResetDelay, GuiAutoScrollCtrl));
  addProtectedField("childBorder", TypeS32, Offset(mChildBorder, GuiAutoScrollCtrl), &setChildBorder,
                    &defaultProtectedGetFn);
  addField("scrollSpeed", TypeF32, Offset(mScrollSpeed, GuiAutoScrollCtrl));
  addField("tickCallback", TypeBool, Offset(mTickCallback, GuiAutoScrollCtrl));
}

bool GuiAutoScrollCtrl::onAdd() {
  mBounds.extent = guiCheckedExtent(this, "GuiAutoScrollCtrl::onAdd", mBounds.extent);
  return Parent::onAdd();
}

// Held where it is set, so what is read back and saved is what the layout
// uses.
bool GuiAutoScrollCtrl::setChildBorder(ConsoleObject* obj, const char* data) {
  S32 border = 0;
  Con::setData(TypeS32, &border, 0, 1, &data);
  const S32 used = std::clamp(border, 0, kGuiMaxSpacing);
  if (used != border) Con::errorf("GuiAutoScrollCtrl - invalid childBorder %d, using %d", border, used);
  static_cast<GuiAutoScrollCtrl*>(obj)->mChildBorder = used;
  return false;
}

void GuiAutoScrollCtrl::resetChild(GuiControl* child, S32 height) {
  const S32 border = mChildBorder;
  const Point2I pos(border, border);
  const Point2I ext(std::max(0, getWidth() - 2 * border), height);
  if (child->getPosition() != pos || child->getExtent() != ext) {
    // The child's resize may run script that deletes it or this control.
    SimObjectPtr<GuiAutoScrollCtrl> self(this);
    SimObjectPtr<GuiControl> alive(child);
    mPlacing = true;
    child->resize(pos, ext);
    if (!self) return;
    mPlacing = false;
    if (!alive || child->getParent() != this) return;
  }
  mElapsed = 0.0f;
  mChildPos = F32(child->getTop());
  mScrolling = F32(child->getHeight()) + F32(child->getTop()) > F32(getHeight());
}

void GuiAutoScrollCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // Each child is placed once: its height as the sizing rules give it, the
  // rest from the border (not resized by the rules first and placed again,
  // which doubles the work at every level of nesting).
  const Point2I oldExtent = getExtent();
  SimObjectPtr<GuiAutoScrollCtrl> self(this);
  if (!resizeOwnBounds(newPosition, guiCheckedExtent(this, "GuiAutoScrollCtrl::resize", newExtent))) return;
  GuiChildPlacing placing(this, getExtent() != oldExtent);
  if (!placing) return;
  std::vector<SimObjectPtr<GuiControl>> children;
  for (SimObject* obj : *this)
    if (GuiControl* child = dynamic_cast<GuiControl*>(obj)) children.emplace_back(child);
  for (SimObjectPtr<GuiControl>& child : children) {
    if (!self) return;
    if (!child || child->getParent() != this) continue;
    resetChild(child, child->boundsForParentResize(oldExtent, getExtent()).extent.y);
  }
}

void GuiAutoScrollCtrl::onChildResized(GuiControl* child) {
  Parent::onChildResized(child);
  if (!mPlacing) resetChild(child);
}

void GuiAutoScrollCtrl::onChildAdded(GuiControl* child) {
  Parent::onChildAdded(child);
  resetChild(child);
}

void GuiAutoScrollCtrl::onChildRemoved(GuiControl* child) {
  Parent::onChildRemoved(child);
  mScrolling = false;
}

void GuiAutoScrollCtrl::advanceTime(F32 timeDelta) {
  if (!mScrolling || empty()) return;
  GuiControl* child = dynamic_cast<GuiControl*>(first());
  if (!child) return;
  const F32 t = mElapsed + timeDelta;
  if (t < mStartDelay) {
    mElapsed = t;
    return;
  }
  if (S64(child->getTop()) + child->getHeight() >= S64(getHeight()) - mChildBorder) {
    // Kept within the range an integer position can hold, whatever the speed
    // (a speed that is not a number leaves the child where it is).
    const F32 next = mChildPos - mScrollSpeed * timeDelta;
    if (!std::isnan(next)) mChildPos = std::clamp(next, -F32(kGuiMaxCoord), F32(kGuiMaxCoord));
    child->setPosition(Point2I(child->getLeft(), guiFloatToCoord(mChildPos)));
    return;
  }
  mElapsed = t;
  if (mElapsed > mStartDelay + mResetDelay) resetChild(child);
}

void GuiAutoScrollCtrl::processTick() {
  if (mTickCallback) callIfDefined("onTick");
}
