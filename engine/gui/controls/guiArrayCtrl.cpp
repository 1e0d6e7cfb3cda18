/*
 * Keeps a grid of equal cells: turns canvas points into cells, moves the selection by mouse and
 * keys, and draws the cells that meet the update rectangle. Left presses and the movement keys end
 * in selectCell, which stores the cell, scrolls it into view and then raises onCellSelected, where
 * script runs. Script may delete the control there, so code that goes on afterwards first tests a
 * SimObjectPtr to itself. Hit testing, cell rectangles and drawing all work from mSize, mCellSize
 * and mHeaderDim, and (-1, -1) stands for no cell.
 */
#include "gui/controls/guiArrayCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "console/console.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiArrayCtrl);

GuiArrayCtrl::GuiArrayCtrl() {
  mActive = true;
  mIsContainer = true;
}

GuiArrayCtrl::~GuiArrayCtrl() { mFont.purge(); }

bool GuiArrayCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // Dropped first, so that without a profile the handle stays empty instead of keeping the font of
  // an earlier wake.
  mFont.purge();
  if (mProfile) mFont = mProfile->mFont;
  return true;
}

void GuiArrayCtrl::onSleep() {
  mFont.purge();
  Parent::onSleep();
}

S32 GuiArrayCtrl::spanOf(S32 count, S32 cell, S32 header) {
  // The product of two S32 values fits in 64 bits, so nothing wraps before the range tests. 30
  // rows of 30 pixels under a 20 pixel header give 920; 100000000 rows of 30 would give 3000000000
  // and are held at INT_MAX.
  const long long wide = (long long)count * cell + header;
  if (wide > INT_MAX) {
    Con::errorf("GuiArrayCtrl: a grid of %d cells of %d pixels is too large; held at %d", count, cell, INT_MAX);
    return INT_MAX;
  }
  if (wide < INT_MIN) return INT_MIN;
  return S32(wide);
}

void GuiArrayCtrl::setSize(Point2I newSize) {
  // Stored before the resize, so that code run by the resize already sees the new grid. 5 x 30
  // cells of 80 x 30 pixels without headers make a control of 400 x 900.
  mSize = newSize;
  resize(getPosition(), Point2I(spanOf(newSize.x, mCellSize.x, mHeaderDim.x),
                                spanOf(newSize.y, mCellSize.y, mHeaderDim.y)));
}

void GuiArrayCtrl::onCellSelected(Point2I cell) {
  // 16 bytes hold the longest S32 text: a sign, ten digits and the closing zero.
  char x[16], y[16];
  std::snprintf(x, sizeof(x), "%d", cell.x);
  std::snprintf(y, sizeof(y), "%d", cell.y);
  // onSelect may delete this control, so the console command runs only if it is still there.
  SimObjectPtr<GuiArrayCtrl> self(this);
  Con::executef(this, 3, "onSelect", x, y);
  if (self) execConsoleCallback();
}

// A hook for subclasses. The mouse handlers pass (-1, -1) when the pointer is over no cell.
void GuiArrayCtrl::onCellHighlighted(Point2I) {}

// The cell is stored and scrolled to before onCellSelected, so a callback that asks for the
// selection gets the new one. The result is true even when the callback deleted the control: a
// caller that goes on to use members must hold its own SimObjectPtr, as onMouseDown does. Clearing
// the selection raises no callback.
bool GuiArrayCtrl::selectCell(S32 x, S32 y) {
  if (x < 0 || x >= mSize.x || y < 0 || y >= mSize.y) {
    mSelectedCell.set(-1, -1);
    return false;
  }
  mSelectedCell.set(x, y);
  scrollSelectionVisible();
  SimObjectPtr<GuiArrayCtrl> self(this);
  onCellSelected(mSelectedCell);
  // The callback may have deleted the control.
  if (!self) return true;
  setUpdate();
  return true;
}

// In the control's own coordinates, headers included. With a (20, 10) header and 80 x 30 cells,
// cell (2, 1) starts at (180, 40).
RectI GuiArrayCtrl::cellRect(Point2I cell) const {
  return RectI(mHeaderDim.x + cell.x * mCellSize.x, mHeaderDim.y + cell.y * mCellSize.y, mCellSize.x, mCellSize.y);
}

void GuiArrayCtrl::scrollSelectionVisible() { scrollCellVisible(mSelectedCell); }

void GuiArrayCtrl::scrollCellVisible(Point2I cell) {
  auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
  // Scrolling needs a scroll control as the direct parent, and a negative index marks no cell.
  if (!scroll || cell.x < 0 || cell.y < 0) return;
  // The rectangle spans the header height above the cell, so the row never
  // ends up under the pinned header strip.
  scroll->scrollRectVisible(RectI(cell.x * mCellSize.x, cell.y * mCellSize.y, mCellSize.x,
                                  mCellSize.y + mHeaderDim.y));
}

// The inverse of cellRect: with a (20, 10) header and 80 x 30 cells, the local point (190, 45)
// becomes (170, 35) and gives cell (2, 1). The sign is tested before dividing because integer
// division rounds toward zero: -5 / 30 is 0, which would report a header point as row 0. There is
// no upper limit here, so callers follow up with cellInRange.
Point2I GuiArrayCtrl::hitCell(Point2I globalPoint, Point2I* local) const {
  Point2I p = globalToLocalCoord(globalPoint);
  p -= mHeaderDim;
  if (local) *local = p;
  return Point2I(p.x >= 0 ? p.x / cellW() : -1, p.y >= 0 ? p.y / cellH() : -1);
}

void GuiArrayCtrl::onMouseDown(const GuiEvent& event) {
  if (!mActive || !mAwake || !mVisible) return;
  const Point2I cell = hitCell(event.mousePoint);
  if (!cellInRange(cell)) return;
  // Read before selectCell overwrites it: the alternate command needs a double click on the cell
  // that was already selected, not just two quick presses.
  const Point2I before = mSelectedCell;
  SimObjectPtr<GuiArrayCtrl> self(this);
  selectCell(cell.x, cell.y);
  if (!self) return;
  if (event.mouseClickCount >= 2 && cell == before) {
    StringTableEntry alt = getAltConsoleCommand();
    if (alt && alt[0]) Con::evaluate(alt, false);
  }
}

void GuiArrayCtrl::onMouseMove(const GuiEvent& event) {
  const Point2I cell = hitCell(event.mousePoint);
  if (cell != mMouseOverCell) {
    // Only the cell left behind and the cell entered are marked for redrawing. Testing x alone is
    // enough, since a point outside the grid is stored as (-1, -1).
    if (mMouseOverCell.x != -1) {
      const RectI r = cellRect(mMouseOverCell);
      setUpdateRegion(r.point, r.extent);
    }
    if (!cellInRange(cell)) {
      mMouseOverCell.set(-1, -1);
    } else {
      const RectI r = cellRect(cell);
      setUpdateRegion(r.point, r.extent);
      mMouseOverCell = cell;
    }
  }
  // Called on each move, even when the cell is unchanged.
  onCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onMouseDragged(const GuiEvent& event) { onMouseMove(event); }

void GuiArrayCtrl::onMouseEnter(const GuiEvent& event) {
  Point2I local;
  const Point2I cell = hitCell(event.mousePoint, &local);
  if (local.x < 0 || !cellInRange(cell)) return;
  mMouseOverCell = cell;
  const RectI r = cellRect(cell);
  setUpdateRegion(r.point, r.extent);
  onCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onMouseLeave(const GuiEvent&) {
  const RectI r = cellRect(mMouseOverCell);
  setUpdateRegion(r.point, r.extent);
  mMouseOverCell.set(-1, -1);
  onCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onRightMouseDown(const GuiEvent& event) {
  if (!mActive || !mAwake || !mVisible) return;
  Point2I local;
  const Point2I cell = hitCell(event.mousePoint, &local);
  if (local.x < 0 || !cellInRange(cell)) return;
  // The pair needs at most 24 bytes: two numbers of 11 characters, a space and the closing zero.
  // The selection is left as it is; script gets column, row and the canvas point.
  char x[16], y[16], mouse[32];
  std::snprintf(x, sizeof(x), "%d", cell.x);
  std::snprintf(y, sizeof(y), "%d", cell.y);
  std::snprintf(mouse, sizeof(mouse), "%d %d", event.mousePoint.x, event.mousePoint.y);
  Con::executef(this, 4, "onRightMouseDown", x, y, mouse);
}

// One row less than fits in the parent, so a row of the old page stays in view. A parent 200
// pixels high with 30 pixel cells gives 200 / 30 - 1 = 5. The result is at least 1, so the page
// keys still move in a very low parent.
S32 GuiArrayCtrl::pageSize() const {
  GuiControl* parent = getParent();
  if (!parent || mCellSize.y < 1) return 1;
  const S32 rows = parent->getHeight() / mCellSize.y - 1;
  return rows < 1 ? 1 : rows;
}

void GuiArrayCtrl::moveSelection(S32 dx, S32 dy) {
  if (mSize.x <= 0 || mSize.y <= 0) return;
  // Without a selection the step is ignored and the first cell is taken.
  if (mSelectedCell.x == -1 || mSelectedCell.y == -1) {
    selectCell(0, 0);
    return;
  }
  // Wide sums: a huge page must not wrap around.
  long long x = (long long)mSelectedCell.x + dx, y = (long long)mSelectedCell.y + dy;
  // From row 27 of 30, a page of 5 gives 32 and is held at 29. The grid has at least one cell
  // here, so the limits cannot cross.
  if (x > mSize.x - 1) x = mSize.x - 1;
  if (y > mSize.y - 1) y = mSize.y - 1;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  selectCell(S32(x), S32(y));
}

bool GuiArrayCtrl::onKeyDown(const GuiEvent& event) {
  if (!mVisible || !mActive || !mAwake) return true;
  switch (event.keyCode) {
    case KEY_PAGE_DOWN: moveSelection(0, pageSize()); return true;
    case KEY_PAGE_UP: moveSelection(0, -pageSize()); return true;
    // In an empty grid the row is -1, which selectCell treats as out of range and clears the
    // selection.
    case KEY_END: selectCell(0, mSize.y - 1); return true;
    case KEY_HOME: selectCell(0, 0); return true;
    case KEY_LEFT: moveSelection(-1, 0); return true;
    case KEY_UP: moveSelection(0, -1); return true;
    case KEY_RIGHT: moveSelection(1, 0); return true;
    case KEY_DOWN: moveSelection(0, 1); return true;
    default: return Parent::onKeyDown(event);
  }
}

// The strip takes x from offset and y from the parent, so it scrolls sideways with the cells but
// stays at the top of the view.
void GuiArrayCtrl::onRenderColumnHeaders(Point2I offset, Point2I parentOffset, Point2I headerDim) {
  if (mProfile && mProfile->mBorder)
    qglDrawRectFill(RectI(offset.x + headerDim.x, parentOffset.y, getWidth() - headerDim.x, headerDim.y),
                    mProfile->mBorderColor);
}

void GuiArrayCtrl::onRenderRowHeader(Point2I offset, Point2I parentOffset, Point2I headerDim, Point2I cell) {
  const ColorI color = (cell.y % 2) ? ColorI(255, 0, 0, 255) : ColorI(0, 255, 0, 255);
  qglDrawRectFill(RectI(parentOffset.x, offset.y, headerDim.x, mCellSize.y), color);
}

// Default look for classes that do not draw their own cells: a pattern from the parity of column
// and row, so cell (1, 0) is (255, 0, 255). Selection wins over the mouse.
void GuiArrayCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) {
  ColorI color((cell.x % 2) ? 255 : 0, (cell.y % 2) ? 255 : 0, ((cell.x + cell.y) % 2) ? 255 : 0, 255);
  if (selected) color.set(255, 0, 0, 255);
  else if (mouseOver) color.set(0, 0, 255, 255);
  qglDrawRectFill(RectI(offset, mCellSize), color);
}

void GuiArrayCtrl::onRender(Point2I offset, const RectI& updateRect) {
  GuiControl* parent = getParent();
  if (!parent) return;
  const Point2I parentOffset = parent->localToGlobalCoord(Point2I(0, 0));
  RectI clipRect = updateRect;

  if (mHeaderDim.y > 0) {
    const RectI headerRect(parentOffset.x + mHeaderDim.x, parentOffset.y, updateRect.extent.x, mHeaderDim.y);
    RectI inter;
    if (headerRect.intersect(clipRect, inter)) {
      qglSetClipRect(inter);
      onRenderColumnHeaders(offset, parentOffset, mHeaderDim);
      // The bottom edge is kept before the top moves, so the clip area shrinks from above and
      // cells are not drawn over the header strip.
      const S32 bottom = clipRect.point.y + clipRect.extent.y;
      clipRect.point.y = inter.point.y + inter.extent.y - 1;
      clipRect.extent.y = bottom - clipRect.point.y;
    }
    offset.y += mHeaderDim.y;
  }
  if (mHeaderDim.x > 0) {
    const S32 left = std::max(clipRect.point.x, parentOffset.x + mHeaderDim.x);
    clipRect.extent.x -= left - clipRect.point.x;
    clipRect.point.x = left;
    offset.x += mHeaderDim.x;
  }

  const S32 ch = cellH(), cw = cellW();
  const S32 updateTop = updateRect.point.y, updateBottom = updateRect.point.y + updateRect.extent.y;
  const S32 updateLeft = updateRect.point.x, updateRight = updateRect.point.x + updateRect.extent.x;
  // Rows above the update rectangle are found by arithmetic, not walked.
  S32 firstRow = 0;
  // With rows of 30 from y 0 and an update starting at 100, skip is 100 / 30 - 1 = 2. Starting one
  // row early is harmless, as the loop passes over rows that end above the update.
  if (updateTop > offset.y + ch) {
    const long long skip = ((long long)updateTop - offset.y) / ch - 1;
    firstRow = skip > 0 ? S32(std::min<long long>(skip, mSize.y)) : 0;
  }
  for (S32 j = firstRow; j < mSize.y; j++) {
    // Row positions are computed wide because j * height can pass the S32 range in a long grid.
    // The narrowing below comes after both tests, when the row is known to lie near the update
    // rectangle.
    const long long rowTopWide = (long long)offset.y + (long long)j * mCellSize.y;
    if (rowTopWide >= updateBottom) break;
    if (rowTopWide + mCellSize.y < updateTop) continue;
    const S32 rowTop = S32(rowTopWide);
    if (mHeaderDim.x > 0) {
      RectI inter;
      if (RectI(parentOffset.x, rowTop, mHeaderDim.x, mCellSize.y).intersect(clipRect, inter)) {
        qglSetClipRect(inter);
        onRenderRowHeader(Point2I(0, rowTop), Point2I(parentOffset.x, rowTop), mHeaderDim, Point2I(0, j));
      }
    }
    for (S32 i = 0; i < mSize.x; i++) {
      const long long cellLeftWide = (long long)offset.x + (long long)i * mCellSize.x;
      if (cellLeftWide >= updateRight) break;
      if (cellLeftWide + cw < updateLeft) continue;
      const S32 cellLeft = S32(cellLeftWide);
      RectI inter;
      if (!RectI(cellLeft, rowTop, mCellSize.x, mCellSize.y).intersect(clipRect, inter)) continue;
      qglSetClipRect(inter);
      const Point2I cell(i, j);
      onRenderCell(Point2I(cellLeft, rowTop), cell, cell == mSelectedCell, cell == mMouseOverCell);
    }
  }
}
