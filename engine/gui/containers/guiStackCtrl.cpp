#include "gui/containers/guiStackCtrl.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "gui/core/guiLimits.h"

IMPLEMENT_CONOBJECT(GuiStackControl);

namespace {
const EnumTable::Enums kStackTypes[] = {
    {GuiStackControl::stackingTypeVert, "Vertical"},
    {GuiStackControl::stackingTypeHoriz, "Horizontal"},
    {GuiStackControl::stackingTypeDyn, "Dynamic"},
};
const EnumTable gStackTypeTable(kStackTypes);

const EnumTable::Enums kHorizStacking[] = {
    {GuiStackControl::horizStackLeft, "Left to Right"},
    {GuiStackControl::horizStackRight, "Right to Left"},
};
const EnumTable gHorizStackingTable(kHorizStacking);

const EnumTable::Enums kVertStacking[] = {
    {GuiStackControl::vertStackTop, "Top to Bottom"},
    {GuiStackControl::vertStackBottom, "Bottom to Top"},
};
const EnumTable gVertStackingTable(kVertStacking);

// The visible control children in list order, or reversed.
std::vector<GuiControl*> visibleChildren(GuiStackControl* stack, bool reverse) {
  std::vector<GuiControl*> out;
  for (SimObject* obj : *stack)
    if (auto* ctrl = dynamic_cast<GuiControl*>(obj); ctrl && ctrl->isVisible()) out.push_back(ctrl);
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}
}  // namespace

GuiStackControl::GuiStackControl() {
  mMinExtent.set(24, 24);
  mIsContainer = true;
}

void GuiStackControl::initPersistFields() {
  // The stacking group comes first when fields are listed or written.
  addGroup("Stacking");
  addField("StackingType", TypeEnum, Offset(mStackingType, GuiStackControl), 1, &gStackTypeTable);
  addField("HorizStacking", TypeEnum, Offset(mStackHorizSizing, GuiStackControl), 1, &gHorizStackingTable);
  addField("VertStacking", TypeEnum, Offset(mStackVertSizing, GuiStackControl), 1, &gVertStackingTable);
  addField("Padding", TypeS32, Offset(mPadding, GuiStackControl));
  endGroup("Stacking");
  Parent::initPersistFields();
}

void GuiStackControl::updatePanes() {
  if (mResizing) return;
  mResizing = true;
  const Point2I extent = getExtent();
  bool horizontal = mStackingType == stackingTypeHoriz;
  bool vertical = mStackingType == stackingTypeVert;
  if (mStackingType == stackingTypeDyn) {
    horizontal = extent.x > extent.y;
    vertical = extent.y > extent.x;
  }
  if (horizontal) stackFromLeft(mStackHorizSizing == horizStackRight);
  else if (vertical) stackFromTop(mStackVertSizing == vertStackBottom);
  mResizing = false;
}

// Running totals are kept in 64 bits and placed within the coordinate range:
// a script can set the padding and the children's extents to anything.
void GuiStackControl::stackFromLeft(bool reverse) {
  const S32 padding = guiClampSpacing(mPadding);
  S64 x = 0;
  for (GuiControl* child : visibleChildren(this, reverse)) {
    const S32 width = child->getWidth();
    const RectI place(Point2I(guiClampCoord(Point2I::clampS64(x)), 0), Point2I(width, getHeight()));
    if (child->getBounds() != place) child->resize(place.point, place.extent);
    x += S64(width) + padding;
  }
  // Grows to hold its children, never shrinks across.
  const S32 total = guiClampCoord(Point2I::clampS64(x));
  if (total > getWidth()) resize(getPosition(), Point2I(total, getHeight()));
}

void GuiStackControl::stackFromTop(bool reverse) {
  const S32 padding = guiClampSpacing(mPadding);
  S64 total = 0;
  for (GuiControl* child : visibleChildren(this, reverse)) {
    const S32 height = child->getHeight();
    const RectI place(Point2I(0, guiClampCoord(Point2I::clampS64(total))), Point2I(getWidth(), height));
    if (child->getBounds() != place) child->resize(place.point, place.extent);
    total += S64(height) + padding;
  }
  const S32 y = guiClampCoord(Point2I::clampS64(total));
  if (y > getHeight()) resize(getPosition(), Point2I(getWidth(), y));
  else if (y < getHeight()) resize(getPosition(), Point2I(getWidth(), std::max(mMinExtent.y, y)));
}

void GuiStackControl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // The layout places the children, so they get no parent-resized call.
  setUpdate();
  mBounds.point = newPosition;
  mBounds.extent.set(std::max(newExtent.x, mMinExtent.x), std::max(newExtent.y, mMinExtent.y));
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  setUpdate();
  updatePanes();
}

void GuiStackControl::onChildResized(GuiControl* child) {
  Parent::onChildResized(child);
  updatePanes();
}

bool GuiStackControl::onWake() {
  if (!Parent::onWake()) return false;
  updatePanes();
  return true;
}

void GuiStackControl::addObject(SimObject* obj) {
  Parent::addObject(obj);
  updatePanes();
}

void GuiStackControl::removeObject(SimObject* obj) {
  Parent::removeObject(obj);
  updatePanes();
}

bool GuiStackControl::reOrder(SimObject* obj, SimObject* target) {
  if (!Parent::reOrder(obj, target)) return false;
  updatePanes();
  return true;
}

// Lays the children out again.
ConsoleMethod(GuiStackControl, updateStack, void, 0, 0, "") { object->updatePanes(); }
