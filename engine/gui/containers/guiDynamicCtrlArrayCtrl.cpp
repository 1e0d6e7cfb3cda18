#include "gui/containers/guiDynamicCtrlArrayCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/core/guiLimits.h"

IMPLEMENT_CONOBJECT(GuiDynamicCtrlArrayControl);

GuiDynamicCtrlArrayControl::GuiDynamicCtrlArrayControl() { mIsContainer = true; }

void GuiDynamicCtrlArrayControl::initPersistFields() {
  Parent::initPersistFields();
  addField("colCount", TypeS32, Offset(mCols, GuiDynamicCtrlArrayControl));
  // Sizes and spacings from a script may be anything: each is held within
  // the range the layout can add up.
  addProtectedField("colSize", TypeS32, Offset(mColSize, GuiDynamicCtrlArrayControl),
                    guiCoordField<GuiDynamicCtrlArrayControl, &GuiDynamicCtrlArrayControl::mColSize>,
                    &defaultProtectedGetFn);
  addProtectedField("rowSize", TypeS32, Offset(mRowSize, GuiDynamicCtrlArrayControl),
                    guiCoordField<GuiDynamicCtrlArrayControl, &GuiDynamicCtrlArrayControl::mRowSize>,
                    &defaultProtectedGetFn);
  addProtectedField("rowSpacing", TypeS32, Offset(mRowSpacing, GuiDynamicCtrlArrayControl),
                    guiSpacingField<GuiDynamicCtrlArrayControl, &GuiDynamicCtrlArrayControl::mRowSpacing>,
                    &defaultProtectedGetFn);
  addProtectedField("colSpacing", TypeS32, Offset(mColSpacing, GuiDynamicCtrlArrayControl),
                    guiSpacingField<GuiDynamicCtrlArrayControl, &GuiDynamicCtrlArrayControl::mColSpacing>,
                    &defaultProtectedGetFn);
}

void GuiDynamicCtrlArrayControl::refresh() {
  if (mResizing) return;
  mLaidOut.list.valid = false;
  // The column count divides by the cell width; a cell without size cannot
  // be laid out.
  if (mColSize <= 0 || mRowSize <= 0) {
    Con::errorf("GuiDynamicCtrlArrayControl::refresh - cell size %d x %d must be above 0", mColSize, mRowSize);
    return;
  }
  mResizing = true;
  SimObjectPtr<GuiDynamicCtrlArrayControl> self(this);
  const U32 count = size();
  const U64 lastSerial = empty() ? 0 : last()->getObjectSerial();
  mCols = std::max(1, getWidth() / mColSize);
  S32 n = 0;
  S32 lastRow = 0;
  // Each placing may run script: the walk skips children deleted or taken
  // out meanwhile and ends when the array itself goes.
  forEachChild([&](GuiControl* child) { placeChild(child, n, lastRow); });
  if (!self) return;
  mResizing = false;
  finishLayout(lastRow);
  noteLayout(count, lastSerial, n, lastRow);
}

// Puts the n-th visible child in its cell; others are skipped.
void GuiDynamicCtrlArrayControl::placeChild(SimObject* obj, S32& n, S32& lastRow) {
  auto* child = dynamic_cast<GuiControl*>(obj);
  if (!child || !child->isVisible()) return;
  // Steps in 64 bits: sizes and spacings from a script may be anything.
  const S64 colStep = S64(mColSize) + guiClampSpacing(mColSpacing);
  const S64 rowStep = S64(mRowSize) + guiClampSpacing(mRowSpacing);
  // A script run by an earlier placing may have set the column count.
  const S32 cols = std::max(1, mCols);
  const S32 col = n % cols;
  const S32 row = n / cols;
  lastRow = row;
  ++n;
  child->resize(Point2I(guiClampCoord64(col * colStep), guiClampCoord64(row * rowStep)),
                Point2I(guiClampCoord(mColSize), guiClampCoord(mRowSize)));
}

void GuiDynamicCtrlArrayControl::finishLayout(S32 lastRow) {
  // Stored directly: no repaint and no parent notification.
  const S64 rowStep = S64(mRowSize) + guiClampSpacing(mRowSpacing);
  mBounds.extent.y = guiClampCoord64((lastRow + 1) * rowStep);
}

void GuiDynamicCtrlArrayControl::noteLayout(U32 count, U64 lastSerial, S32 placed, S32 lastRow) {
  mLaidOut.list.note(*this, count, lastSerial, true);
  mLaidOut.width = getWidth();
  mLaidOut.colSize = mColSize;
  mLaidOut.rowSize = mRowSize;
  mLaidOut.rowSpacing = mRowSpacing;
  mLaidOut.colSpacing = mColSpacing;
  mLaidOut.placed = placed;
  mLaidOut.lastRow = lastRow;
}

bool GuiDynamicCtrlArrayControl::appendHolds(SimObject* obj) const {
  if (mResizing || !mLaidOut.list.holdsFor(*this, obj)) return false;
  return mLaidOut.width == getWidth() && mLaidOut.colSize == mColSize && mLaidOut.rowSize == mRowSize &&
         mLaidOut.rowSpacing == mRowSpacing && mLaidOut.colSpacing == mColSpacing &&
         mCols == std::max(1, getWidth() / mColSize);
}

void GuiDynamicCtrlArrayControl::placeAppended(SimObject* obj) {
  SimObjectPtr<GuiDynamicCtrlArrayControl> self(this);
  mResizing = true;
  const U32 count = size();
  const U64 serial = obj->getObjectSerial();
  S32 n = mLaidOut.placed;
  S32 lastRow = mLaidOut.lastRow;
  placeChild(obj, n, lastRow);
  if (!self) return;
  mResizing = false;
  finishLayout(lastRow);
  noteLayout(count, serial, n, lastRow);
}

void GuiDynamicCtrlArrayControl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  if (empty()) {
    Parent::resize(newPosition, newExtent);
    return;
  }
  setUpdate();
  // Held within the coordinate range, as GuiControl::resize holds them.
  mBounds.point = guiClampCoord(newPosition);
  mBounds.extent = guiClampCoord(Point2I(std::max(newExtent.x, mMinExtent.x), std::max(newExtent.y, mMinExtent.y)));
  SimObjectPtr<GuiDynamicCtrlArrayControl> self(this);
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  if (!self) return;
  setUpdate();
  GuiChildPlacing placing(this, true);
  if (placing) refresh();
}

void GuiDynamicCtrlArrayControl::addObject(SimObject* obj) {
  SimObjectPtr<GuiDynamicCtrlArrayControl> self(this);
  SimObjectPtr<SimObject> added(obj);
  Parent::addObject(obj);
  if (!self) return;
  if (added && appendHolds(obj)) placeAppended(obj);
  else refresh();
}

void GuiDynamicCtrlArrayControl::onChildResized(GuiControl* child) {
  Parent::onChildResized(child);
  GuiChildPlacing placing(this, false);
  if (placing) refresh();
}

void GuiDynamicCtrlArrayControl::inspectPostApply() {
  SimObjectPtr<GuiDynamicCtrlArrayControl> self(this);
  resize(getPosition(), getExtent());
  if (self) Parent::inspectPostApply();
}

// Lays the children out again.
ConsoleMethod(GuiDynamicCtrlArrayControl, refresh, void, 0, 0, "") { object->refresh(); }
