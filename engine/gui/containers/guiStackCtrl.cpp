#include "gui/containers/guiStackCtrl.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/core/guiFieldClamps.h"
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
  addProtectedField("Padding", TypeS32, Offset(mPadding, GuiStackControl),
                    guiSpacingField<GuiStackControl, &GuiStackControl::mPadding>, &defaultProtectedGetFn);
  endGroup("Stacking");
  Parent::initPersistFields();
}

void GuiStackControl::updatePanes() {
  if (mResizing) return;
  mResizing = true;
  mLaidOut.list.valid = false;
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
S64 GuiStackControl::placeInRow(const std::vector<GuiControl*>& children, S64 x) {
  const S32 padding = guiClampSpacing(mPadding);
  for (GuiControl* child : children) {
    const S32 width = child->getWidth();
    const RectI place(Point2I(guiClampCoord(Point2I::clampS64(x)), 0), Point2I(width, getHeight()));
    if (child->getBounds() != place) child->resize(place.point, place.extent);
    x += S64(width) + padding;
  }
  return x;
}

S64 GuiStackControl::placeInColumn(const std::vector<GuiControl*>& children, S64 y) {
  const S32 padding = guiClampSpacing(mPadding);
  for (GuiControl* child : children) {
    const S32 height = child->getHeight();
    const RectI place(Point2I(0, guiClampCoord(Point2I::clampS64(y))), Point2I(getWidth(), height));
    if (child->getBounds() != place) child->resize(place.point, place.extent);
    y += S64(height) + padding;
  }
  return y;
}

// Grows to hold its children, never shrinks across.
void GuiStackControl::fitRow(S64 total) {
  const S32 x = guiClampCoord(Point2I::clampS64(total));
  if (x > getWidth()) resize(getPosition(), Point2I(x, getHeight()));
}

void GuiStackControl::fitColumn(S64 total) {
  const S32 y = guiClampCoord(Point2I::clampS64(total));
  if (y > getHeight()) resize(getPosition(), Point2I(getWidth(), y));
  else if (y < getHeight()) resize(getPosition(), Point2I(getWidth(), std::max(mMinExtent.y, y)));
}

void GuiStackControl::stackFromLeft(bool reverse) {
  const U32 count = size();
  SimObject* lastObj = last();
  const S32 height = getHeight();
  const S64 total = placeInRow(visibleChildren(this, reverse), 0);
  fitRow(total);
  if (!reverse) noteLayout(count, lastObj, height, total);
}

void GuiStackControl::stackFromTop(bool reverse) {
  const U32 count = size();
  SimObject* lastObj = last();
  const S32 width = getWidth();
  const S64 total = placeInColumn(visibleChildren(this, reverse), 0);
  fitColumn(total);
  if (!reverse) noteLayout(count, lastObj, width, total);
}

// Kept only when nothing moved under the layout: the children it placed are
// still the list, and the stack kept the cross size it gave them.
void GuiStackControl::noteLayout(U32 count, SimObject* lastObj, S32 crossSize, S64 total) {
  const bool row = mStackingType == stackingTypeHoriz;
  mLaidOut.list.note(*this, count, lastObj,
                     (row || mStackingType == stackingTypeVert) && (row ? getHeight() : getWidth()) == crossSize);
  mLaidOut.type = mStackingType;
  mLaidOut.padding = mPadding;
  mLaidOut.extent = getExtent();
  mLaidOut.total = total;
}

bool GuiStackControl::appendHolds(SimObject* obj) const {
  if (mResizing || !mLaidOut.list.holdsFor(*this, obj)) return false;
  if (mLaidOut.type != mStackingType || mLaidOut.padding != mPadding || mLaidOut.extent != getExtent()) return false;
  const bool row = mStackingType == stackingTypeHoriz;
  return row ? mStackHorizSizing == horizStackLeft : mStackVertSizing == vertStackTop;
}

void GuiStackControl::placeAppended(SimObject* obj) {
  mResizing = true;
  SimObjectPtr<GuiStackControl> self(this);
  std::vector<GuiControl*> added;
  if (auto* ctrl = dynamic_cast<GuiControl*>(obj); ctrl && ctrl->isVisible()) added.push_back(ctrl);
  const bool row = mStackingType == stackingTypeHoriz;
  const U32 count = size();
  const S32 cross = row ? getHeight() : getWidth();
  const S64 total = row ? placeInRow(added, mLaidOut.total) : placeInColumn(added, mLaidOut.total);
  if (!self) return;
  if (row) fitRow(total);
  else fitColumn(total);
  if (!self) return;
  noteLayout(count, obj, cross, total);
  mResizing = false;
}

void GuiStackControl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // The layout places the children, so they get no parent-resized call.
  setUpdate();
  // Held within the coordinate range, as GuiControl::resize holds them.
  mBounds.point = guiClampCoord(newPosition);
  mBounds.extent = guiClampCoord(Point2I(std::max(newExtent.x, mMinExtent.x), std::max(newExtent.y, mMinExtent.y)));
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  setUpdate();
  GuiChildPlacing placing(this, true);
  if (placing) updatePanes();
}

void GuiStackControl::onChildResized(GuiControl* child) {
  Parent::onChildResized(child);
  // A child awake in a stack still asleep is waking first: the stack lays
  // out when it wakes itself (each level of a nest laying out every level
  // above it would cost the square of the depth).
  if (!isAwake() && child->isAwake()) return;
  // A layout that resizes the stack tells its parent in turn: one level of
  // the depth limit.
  GuiChildPlacing placing(this, false);
  if (placing) updatePanes();
}

bool GuiStackControl::onWake() {
  if (!Parent::onWake()) return false;
  updatePanes();
  return true;
}

void GuiStackControl::addObject(SimObject* obj) {
  SimObjectPtr<GuiStackControl> self(this);
  Parent::addObject(obj);
  if (!self) return;
  if (appendHolds(obj)) placeAppended(obj);
  else updatePanes();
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
