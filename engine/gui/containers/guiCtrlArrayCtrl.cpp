#include "gui/containers/guiCtrlArrayCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"

IMPLEMENT_CONOBJECT(GuiControlArrayControl);

GuiControlArrayControl::GuiControlArrayControl() { mIsContainer = true; }

void GuiControlArrayControl::initPersistFields() {
  Parent::initPersistFields();
  addField("colCount", TypeS32, Offset(mCols, GuiControlArrayControl));
  // Sizes and spacings from a script may be anything: each is held within
  // the range the layout can add up.
  addProtectedField("colSizes", TypeS32Vector, Offset(mColumnSizes, GuiControlArrayControl),
                    guiCoordListField<GuiControlArrayControl, &GuiControlArrayControl::mColumnSizes>,
                    &defaultProtectedGetFn);
  addProtectedField("rowSize", TypeS32, Offset(mRowSize, GuiControlArrayControl),
                    guiCoordField<GuiControlArrayControl, &GuiControlArrayControl::mRowSize>, &defaultProtectedGetFn);
  addProtectedField("rowSpacing", TypeS32, Offset(mRowSpacing, GuiControlArrayControl),
                    guiSpacingField<GuiControlArrayControl, &GuiControlArrayControl::mRowSpacing>,
                    &defaultProtectedGetFn);
  addProtectedField("colSpacing", TypeS32, Offset(mColSpacing, GuiControlArrayControl),
                    guiSpacingField<GuiControlArrayControl, &GuiControlArrayControl::mColSpacing>,
                    &defaultProtectedGetFn);
}

bool GuiControlArrayControl::buildColumns(Vector<S32>& left, Vector<S32>& width) {
  if (mRowSize <= 0) {
    Con::errorf("GuiControlArrayControl::resize - rowSize must be above 0 (is %d)", mRowSize);
    return false;
  }
  // Worked out in 64 bits: sizes and spacings from a script may be anything.
  const S32 spacing = guiClampSpacing(mColSpacing);
  S64 x = 0;
  bool rest = false;  // a -1 column took the rest of the width
  // Past the one that took the rest, only columns that children can fill
  // are listed.
  const S32 cols = std::min(mCols, S32(size()));
  for (S32 i = 0; i < mCols; ++i) {
    if (rest) {
      if (i >= cols) break;
      // Columns past the one that took the rest have no room: they sit at
      // the right edge.
      left.push_back(getWidth());
      width.push_back(0);
      continue;
    }
    if (i >= S32(mColumnSizes.size())) {
      Con::errorf("GuiControlArrayControl::resize - colSizes holds %d sizes for %d columns",
                  S32(mColumnSizes.size()), mCols);
      return false;
    }
    left.push_back(guiClampCoord64(x));
    if (mColumnSizes[i] == -1) {
      width.push_back(guiClampCoord64(getWidth() - x));
      rest = true;
    } else {
      width.push_back(guiClampCoord(mColumnSizes[i]));
      x += S64(mColumnSizes[i]) + spacing;
    }
  }
  return true;
}

void GuiControlArrayControl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  if (mCols <= 0 || empty() || mRowSize <= 0) {
    Parent::resize(newPosition, newExtent);
    return;
  }
  // The cells place every child: the sizing rules would only resize each
  // one a second time (twice per level of nesting).
  const Point2I oldExtent = getExtent();
  if (!resizeOwnBounds(newPosition, newExtent)) return;
  GuiChildPlacing placing(this, getExtent() != oldExtent);
  if (!placing) return;
  Vector<S32> left, width;
  if (!buildColumns(left, width)) return;
  const S64 rowStep = S64(mRowSize) + guiClampSpacing(mRowSpacing);
  const S32 rowSize = guiClampCoord(mRowSize);
  // The table was built for this many columns; each child's resize may run
  // script, which can change the settings, delete children or the array
  // (the walk then skips or ends).
  const S32 cols = mCols;
  S32 k = 0;
  forEachChild([&](GuiControl* child) {
    const S32 row = k / cols;
    const S32 col = k % cols;
    ++k;
    if (col >= S32(left.size())) return;
    const RectI cell(Point2I(left[col], guiClampCoord64(row * rowStep)), Point2I(width[col], rowSize));
    if (child->getBounds() != cell) child->resize(cell.point, cell.extent);
  });
}

void GuiControlArrayControl::inspectPostApply() { resize(getPosition(), getExtent()); }
