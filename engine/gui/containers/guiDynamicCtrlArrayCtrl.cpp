#include "gui/containers/guiDynamicCtrlArrayCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "gui/core/guiFieldClamps.h"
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
  // The column count divides by the cell width; a cell without size cannot
  // be laid out.
  if (mColSize <= 0 || mRowSize <= 0) {
    Con::errorf("GuiDynamicCtrlArrayControl::refresh - cell size %d x %d must be above 0", mColSize, mRowSize);
    return;
  }
  mResizing = true;
  mCols = std::max(1, getWidth() / mColSize);
  // Steps in 64 bits: sizes and spacings from a script may be anything.
  const S64 colStep = S64(mColSize) + guiClampSpacing(mColSpacing);
  const S64 rowStep = S64(mRowSize) + guiClampSpacing(mRowSpacing);
  const Point2I cell(guiClampCoord(mColSize), guiClampCoord(mRowSize));
  S32 n = 0;
  S32 lastRow = 0;
  forEach([&](SimObject* obj) {
    auto* child = dynamic_cast<GuiControl*>(obj);
    if (!child || !child->isVisible()) return;
    const S32 col = n % mCols;
    const S32 row = n / mCols;
    child->resize(Point2I(guiClampCoord64(col * colStep), guiClampCoord64(row * rowStep)), cell);
    lastRow = row;
    ++n;
  });
  mResizing = false;
  // Stored directly: no repaint and no parent notification.
  mBounds.extent.y = guiClampCoord64((lastRow + 1) * rowStep);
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
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  setUpdate();
  refresh();
}

void GuiDynamicCtrlArrayControl::addObject(SimObject* obj) {
  Parent::addObject(obj);
  refresh();
}

void GuiDynamicCtrlArrayControl::onChildResized(GuiControl* child) {
  Parent::onChildResized(child);
  refresh();
}

void GuiDynamicCtrlArrayControl::inspectPostApply() {
  resize(getPosition(), getExtent());
  Parent::inspectPostApply();
}

// Lays the children out again.
ConsoleMethod(GuiDynamicCtrlArrayControl, refresh, void, 0, 0, "") { object->refresh(); }
