#include "gui/containers/guiStackCtrl.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/simEvents.h"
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

// The visible control children in list order, or reversed, held safely:
// placing each one runs script, which may delete any of them.
std::vector<SimObjectPtr<GuiControl>> visibleChildren(GuiStackControl* stack, bool reverse) {
  std::vector<SimObjectPtr<GuiControl>> out;
  out.reserve(stack->size());
  for (SimObject* obj : *stack)
    if (auto* ctrl = dynamic_cast<GuiControl*>(obj); ctrl && ctrl->isVisible()) out.emplace_back(ctrl);
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

// Lays out a stack whose children were taken out since its last layout.
class StackLayoutEvent : public SimEvent {
 public:
  void process(SimObject* object) override { static_cast<GuiStackControl*>(object)->layOutPending(); }
};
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
  mLayoutPending = false;
  mLaidOut.list.valid = false;
  SimObjectPtr<GuiStackControl> self(this);
  const Point2I extent = getExtent();
  bool horizontal = mStackingType == stackingTypeHoriz;
  bool vertical = mStackingType == stackingTypeVert;
  if (mStackingType == stackingTypeDyn) {
    horizontal = extent.x > extent.y;
    vertical = extent.y > extent.x;
  }
  if (horizontal) stackFromLeft(mStackHorizSizing == horizStackRight);
  else if (vertical) stackFromTop(mStackVertSizing == vertStackBottom);
  if (self) mResizing = false;
}

void GuiStackControl::layOutPending() {
  mLayoutEvent = 0;
  if (mLayoutPending) updatePanes();
}

// Running totals are kept in 64 bits and placed within the coordinate range:
// a script can set the padding and the children's extents to anything.
// Each resize may run script: a child deleted or taken out meanwhile is
// skipped, and the walk ends when the stack itself goes.
S64 GuiStackControl::placeInRow(const std::vector<SimObjectPtr<GuiControl>>& children, S64 x) {
  SimObjectPtr<GuiStackControl> self(this);
  for (const SimObjectPtr<GuiControl>& child : children) {
    if (!self) break;
    if (!child || child->getGroup() != this) continue;
    const S32 width = child->getWidth();
    const RectI place(Point2I(guiClampCoord(Point2I::clampS64(x)), 0), Point2I(width, getHeight()));
    x += S64(width) + guiClampSpacing(mPadding);
    if (child->getBounds() != place) child->resize(place.point, place.extent);
  }
  return x;
}

S64 GuiStackControl::placeInColumn(const std::vector<SimObjectPtr<GuiControl>>& children, S64 y) {
  SimObjectPtr<GuiStackControl> self(this);
  for (const SimObjectPtr<GuiControl>& child : children) {
    if (!self) break;
    if (!child || child->getGroup() != this) continue;
    const S32 height = child->getHeight();
    const RectI place(Point2I(0, guiClampCoord(Point2I::clampS64(y))), Point2I(getWidth(), height));
    y += S64(height) + guiClampSpacing(mPadding);
    if (child->getBounds() != place) child->resize(place.point, place.extent);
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
  SimObjectPtr<GuiStackControl> self(this);
  const U32 count = size();
  const U64 lastSerial = empty() ? 0 : last()->getObjectSerial();
  const S32 height = getHeight();
  const S64 total = placeInRow(visibleChildren(this, reverse), 0);
  if (!self) return;
  fitRow(total);
  if (self && !reverse) noteLayout(count, lastSerial, height, total);
}

void GuiStackControl::stackFromTop(bool reverse) {
  SimObjectPtr<GuiStackControl> self(this);
  const U32 count = size();
  const U64 lastSerial = empty() ? 0 : last()->getObjectSerial();
  const S32 width = getWidth();
  const S64 total = placeInColumn(visibleChildren(this, reverse), 0);
  if (!self) return;
  fitColumn(total);
  if (self && !reverse) noteLayout(count, lastSerial, width, total);
}

// Kept only when nothing moved under the layout: the children it placed are
// still the list, and the stack kept the cross size it gave them.
void GuiStackControl::noteLayout(U32 count, U64 lastSerial, S32 crossSize, S64 total) {
  const bool row = mStackingType == stackingTypeHoriz;
  mLaidOut.list.note(*this, count, lastSerial,
                     (row || mStackingType == stackingTypeVert) && (row ? getHeight() : getWidth()) == crossSize);
  mLaidOut.type = mStackingType;
  mLaidOut.padding = mPadding;
  mLaidOut.extent = getExtent();
  mLaidOut.total = total;
}

bool GuiStackControl::appendHolds(SimObject* obj) const {
  if (mResizing || mLayoutPending || !mLaidOut.list.holdsFor(*this, obj)) return false;
  if (mLaidOut.type != mStackingType || mLaidOut.padding != mPadding || mLaidOut.extent != getExtent()) return false;
  const bool row = mStackingType == stackingTypeHoriz;
  return row ? mStackHorizSizing == horizStackLeft : mStackVertSizing == vertStackTop;
}

void GuiStackControl::placeAppended(SimObject* obj) {
  mResizing = true;
  SimObjectPtr<GuiStackControl> self(this);
  std::vector<SimObjectPtr<GuiControl>> added;
  if (auto* ctrl = dynamic_cast<GuiControl*>(obj); ctrl && ctrl->isVisible()) added.emplace_back(ctrl);
  const bool row = mStackingType == stackingTypeHoriz;
  const U32 count = size();
  const U64 serial = obj->getObjectSerial();
  const S32 cross = row ? getHeight() : getWidth();
  const S64 total = row ? placeInRow(added, mLaidOut.total) : placeInColumn(added, mLaidOut.total);
  if (!self) return;
  if (row) fitRow(total);
  else fitColumn(total);
  if (!self) return;
  noteLayout(count, serial, cross, total);
  mResizing = false;
}

void GuiStackControl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // The layout places the children, so they get no parent-resized call.
  setUpdate();
  // Held within the coordinate range, as GuiControl::resize holds them.
  mBounds.point = guiClampCoord(newPosition);
  mBounds.extent = guiClampCoord(Point2I(std::max(newExtent.x, mMinExtent.x), std::max(newExtent.y, mMinExtent.y)));
  SimObjectPtr<GuiStackControl> self(this);
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  if (!self) return;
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
  SimObjectPtr<GuiStackControl> self(this);
  updatePanes();
  return self;
}

void GuiStackControl::onPreRender() {
  Parent::onPreRender();
  if (mLayoutPending) updatePanes();
}

void GuiStackControl::addObject(SimObject* obj) {
  SimObjectPtr<GuiStackControl> self(this);
  SimObjectPtr<SimObject> added(obj);
  Parent::addObject(obj);
  if (!self) return;
  if (added && appendHolds(obj)) placeAppended(obj);
  else updatePanes();
}

void GuiStackControl::removeObject(SimObject* obj) {
  SimObjectPtr<GuiStackControl> self(this);
  Parent::removeObject(obj);
  if (!self) return;
  // Awake, the children left are laid out once before the next frame
  // (or sooner, by anything else that lays the stack out): taking them out
  // one by one from the front would otherwise move every one left each
  // time. Asleep, the layout runs now (it runs again when the stack wakes).
  if (!isAwake()) {
    updatePanes();
    return;
  }
  // One event for each batch: one still queued lays this one out too.
  if (!mLayoutEvent) mLayoutEvent = Sim::postCurrentEvent(this, new StackLayoutEvent);
  mLayoutPending = true;
  mLaidOut.list.valid = false;
}

bool GuiStackControl::reOrder(SimObject* obj, SimObject* target) {
  if (!Parent::reOrder(obj, target)) return false;
  updatePanes();
  return true;
}

// Lays the children out again.
ConsoleMethod(GuiStackControl, updateStack, void, 0, 0, "") { object->updatePanes(); }
