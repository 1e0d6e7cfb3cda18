#include "gui/containers/guiRolloutCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiLimits.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiRolloutCtrl);

GuiRolloutCtrl::GuiRolloutCtrl() {
  mBounds.set(0, 0, 200, 20);
  mCanSave = false;
  mIsContainer = true;
  mCaption = StringTable->insert("");
  setProcessTicks(true);
}

void GuiRolloutCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("Caption", TypeCaseString, Offset(mCaption, GuiRolloutCtrl));
  // Held where they are set, so what is read back and saved is what the
  // layout uses.
  addProtectedField("Margin", TypePoint2I, Offset(mMargin, GuiRolloutCtrl), &setMargin, &defaultProtectedGetFn);
  addProtectedField("DefaultHeight", TypeS32, Offset(mDefaultHeight, GuiRolloutCtrl), &setDefaultHeight,
                    &defaultProtectedGetFn);
  // Writing collapses or expands at once; the value itself is not stored.
  addProtectedField("Collapsed", TypeBool, Offset(mCollapsing, GuiRolloutCtrl), &setCollapsed, &getCollapsed);
  addField("ClickCollapse", TypeBool, Offset(mCanCollapse, GuiRolloutCtrl));
}

bool GuiRolloutCtrl::setCollapsed(ConsoleObject* obj, const char* data) {
  GuiRolloutCtrl* rollout = static_cast<GuiRolloutCtrl*>(obj);
  if (Platform::atob(data))
    rollout->instantCollapse();
  else
    rollout->instantExpand();
  return false;
}

bool GuiRolloutCtrl::setMargin(ConsoleObject* obj, const char* data) {
  GuiRolloutCtrl* rollout = static_cast<GuiRolloutCtrl*>(obj);
  Point2I m = rollout->mMargin;
  Con::setData(TypePoint2I, &m, 0, 1, &data);
  if (m.x < 0 || m.y < 0)
    Con::errorf("GuiRolloutCtrl - invalid Margin %d %d, negative parts count as 0", m.x, m.y);
  else if (m.x > kGuiMaxSpacing || m.y > kGuiMaxSpacing)
    Con::errorf("GuiRolloutCtrl - invalid Margin %d %d, parts above %d count as %d", m.x, m.y, kGuiMaxSpacing,
                kGuiMaxSpacing);
  rollout->mMargin.set(std::clamp(m.x, 0, kGuiMaxSpacing), std::clamp(m.y, 0, kGuiMaxSpacing));
  return false;
}

bool GuiRolloutCtrl::setDefaultHeight(ConsoleObject* obj, const char* data) {
  GuiRolloutCtrl* rollout = static_cast<GuiRolloutCtrl*>(obj);
  S32 h = 0;
  Con::setData(TypeS32, &h, 0, 1, &data);
  const S32 used = std::clamp(h, 0, kGuiMaxCoord);
  if (used != h) Con::errorf("GuiRolloutCtrl - invalid DefaultHeight %d, using %d", h, used);
  rollout->mDefaultHeight = used;
  return false;
}

const char* GuiRolloutCtrl::getCollapsed(ConsoleObject* obj, const char* data) {
  (void)data;
  return static_cast<GuiRolloutCtrl*>(obj)->mIsExpanded ? "0" : "1";
}

bool GuiRolloutCtrl::onAdd() {
  mBounds.extent = guiCheckedExtent(this, "GuiRolloutCtrl::onAdd", mBounds.extent);
  if (!Parent::onAdd()) return false;
  if (mProfile) mProfile->constructBitmapArray();
  mHasTexture = mProfile != nullptr;
  calculateHeights();
  return true;
}

bool GuiRolloutCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // The profile's bitmap is loaded now: cut it if that did not happen at add.
  if (mProfile) {
    mProfile->constructBitmapArray();
    mHasTexture = true;
  }
  if (mIsExpanded && !mIsAnimating) {
    // Children wake before their parents: inside a rollout still asleep this
    // one takes its height now and places its child when the outer one
    // places it, so that a nest of rollouts is placed once from the top
    // rather than once below each level as it wakes.
    const auto* outer = dynamic_cast<const GuiRolloutCtrl*>(getParent());
    SimObjectPtr<GuiRolloutCtrl> self(this);
    mPlaceLater = outer && !outer->isAwake();
    sizeToContents();
    if (!self) return false;
    mPlaceLater = false;
  }
  return true;
}

GuiControl* GuiRolloutCtrl::firstChild() const { return empty() ? nullptr : dynamic_cast<GuiControl*>(first()); }

void GuiRolloutCtrl::calculateHeights() {
  const Vector<RectI>* rects = mProfile ? &mProfile->mBitmapArrayRects : nullptr;
  S32 frameHeight;
  if (mHasTexture && rects && rects->size() >= 12) {
    mHeader.set(0, 0, getWidth(), (*rects)[1].extent.y);
    frameHeight = (*rects)[9].extent.y + (*rects)[3].extent.y;
  } else {
    mHeader.set(0, 0, getWidth(), 20);
    frameHeight = 20;
  }
  S32 contentHeight;
  if (GuiControl* child = firstChild()) {
    contentHeight = child->getHeight() + 2 * mMargin.y;
  } else {
    contentHeight = mDefaultHeight;
  }
  mExpanded.set(0, 0, getWidth(), frameHeight + contentHeight);
}

void GuiRolloutCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // The child is placed once, with the height its sizing rules give it (not
  // resized by the rules and then placed again, twice per level of nesting).
  const Point2I oldExtent = getExtent();
  if (!resizeOwnBounds(newPosition, guiCheckedExtent(this, "GuiRolloutCtrl::resize", newExtent))) return;
  calculateHeights();
  if (mPlaceLater) {
    mChildPending = true;
    return;
  }
  GuiChildPlacing placing(this, getExtent() != oldExtent);
  if (!placing) return;
  mChildPending = false;
  if (GuiControl* child = firstChild()) {
    // The child keeps its own height; only its width follows the rollout.
    const Point2I margin = mMargin;
    // Sizing to the child keeps the child's height: stretching it by the
    // change would leave the rollout too small for it, and in a nest of
    // rollouts each level's fit would stretch every level below it.
    const S32 height = mFitting ? child->getHeight() : child->boundsForParentResize(oldExtent, getExtent()).extent.y;
    mChildRect.set(margin.x, mHeader.extent.y + margin.y, std::max(0, getWidth() - 2 * margin.x), height);
    const auto* inner = dynamic_cast<const GuiRolloutCtrl*>(child);
    if (child->getBounds() != mChildRect || (inner && inner->mChildPending))
      child->resize(mChildRect.point, mChildRect.extent);
  }
}

void GuiRolloutCtrl::sizeToContents() {
  calculateHeights();
  if (!empty())
    instantExpand();
  else
    instantCollapse();
}

void GuiRolloutCtrl::instantCollapse() {
  mAnimateDestHeight = mHeader.extent.y;
  mIsAnimating = false;
  mCollapsing = false;
  mIsExpanded = false;
  fitTo(mHeader.extent);
}

void GuiRolloutCtrl::instantExpand() {
  mAnimateDestHeight = mExpanded.extent.y;
  mIsExpanded = true;
  fitTo(mExpanded.extent);
}

void GuiRolloutCtrl::fitTo(const Point2I& extent) {
  SimObjectPtr<GuiRolloutCtrl> self(this);
  const bool outer = mFitting;
  mFitting = true;
  resize(getPosition(), extent);
  if (self) mFitting = outer;
}

// Waking or putting the child to sleep runs script, which may delete the
// rollout.
void GuiRolloutCtrl::addObject(SimObject* obj) {
  SimObjectPtr<GuiRolloutCtrl> self(this);
  Parent::addObject(obj);
  if (self) sizeToContents();
}

void GuiRolloutCtrl::removeObject(SimObject* obj) {
  SimObjectPtr<GuiRolloutCtrl> self(this);
  Parent::removeObject(obj);
  if (self) calculateHeights();
}

void GuiRolloutCtrl::onChildResized(GuiControl* child) {
  (void)child;
  calculateHeights();
}

// ---------------------------------------------------------------------------
// Animation

void GuiRolloutCtrl::animateTo(S32 height) {
  if (mIsAnimating) return;
  if (getHeight() == height) {
    // Already there: a rollout at its header height is collapsed.
    mIsExpanded = height != mHeader.extent.y;
    return;
  }
  mAnimateDestHeight = height;
  mCollapsing = height < getHeight();
  mAnimateStep = S32(std::abs(getHeight() - height) * 0.5f);
  mIsAnimating = true;
}

void GuiRolloutCtrl::processTick() {
  if (!mIsAnimating) return;
  if (mAnimateStep == 0) mAnimateStep = 1;
  S32& height = mBounds.extent.y;  // written directly, no resize
  bool finished = false;
  if (mCollapsing) {
    if (height - mAnimateStep < mAnimateDestHeight) height = mAnimateDestHeight;
    if (height == mAnimateDestHeight)
      finished = true;
    else
      height -= mAnimateStep;
  } else {
    if (height + mAnimateStep > mAnimateDestHeight) height = mAnimateDestHeight;
    if (height == mAnimateDestHeight)
      finished = true;
    else
      height += mAnimateStep;
  }

  SimObjectPtr<GuiRolloutCtrl> self(this);
  if (finished) animationFinished();
  if (!self) return;
  if (GuiControl* parent = getParent()) {
    parent->onChildResized(this);
    if (!self) return;
    if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(parent->getParent())) scroll->scrollRectVisible(getBounds());
  }
}

void GuiRolloutCtrl::animationFinished() {
  mIsAnimating = false;
  mIsExpanded = !mCollapsing;
  SimObjectPtr<GuiRolloutCtrl> self(this);
  callIfDefined(mCollapsing ? "onCollapsed" : "onExpanded");
  if (self) calculateHeights();
}

// ---------------------------------------------------------------------------
// Mouse

void GuiRolloutCtrl::onMouseDown(const GuiEvent& event) {
  (void)event;
  mouseLock();
}

void GuiRolloutCtrl::onMouseUp(const GuiEvent& event) {
  const Point2I p = globalToLocalCoord(event.mousePoint);
  if (mCanCollapse && mHeader.pointInRect(p) && !mIsAnimating && isMouseLocked()) {
    if (mIsExpanded)
      animateTo(mHeader.extent.y);
    else
      animateTo(mExpanded.extent.y);
  }
  mouseUnlock();
}

// ---------------------------------------------------------------------------
// Rendering

void GuiRolloutCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (!mProfile || !mProfile->mFont || mProfile->mBitmapArrayRects.size() < 12) return;
  ColorF previous;
  qglGetModulationColorF(&previous);
  qglSetModulationColor(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
  const RectI bounds(offset, getExtent());
  if (mIsExpanded)
    renderSizableBitmapBordersFilledIndex(bounds, 3, mProfile);
  else
    renderFixedBitmapBordersFilled(bounds, 1, mProfile);

  qglSetModulationColor(guiColorF(mProfile->mFontColor));
  renderJustifiedText(offset + mHeader.point + mProfile->mTextOffset, mHeader.extent, mCaption);
  qglSetModulationColor(previous);

  if (GuiControl* child = firstChild(); child && child->isVisible() != mIsExpanded) child->setVisible(mIsExpanded);
  renderChildControls(offset, updateRect);
}

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(GuiRolloutCtrl, isExpanded, bool, 0, 0, "() Whether the rollout is expanded.") {
  return object->isExpanded();
}
ConsoleMethod(GuiRolloutCtrl, collapse, void, 0, 0, "() Animates to the header height.") { object->collapse(); }
ConsoleMethod(GuiRolloutCtrl, expand, void, 0, 0, "() Animates to the expanded height.") { object->expand(); }
ConsoleMethod(GuiRolloutCtrl, instantCollapse, void, 0, 0, "() Collapses at once.") { object->instantCollapse(); }
ConsoleMethod(GuiRolloutCtrl, instantExpand, void, 0, 0, "() Expands at once.") { object->instantExpand(); }
ConsoleMethod(GuiRolloutCtrl, sizeToContents, void, 0, 0, "() Expands to fit the child, or collapses without one.") {
  object->sizeToContents();
}
