/*
 * Splits its area into a grid, gives the nth child the nth cell counted along the rows, and lets
 * the user drag the dividers. An offset is where a column or row starts, and its divider fills the
 * mBorderWidth pixels before it; placing, hit testing and drawing all rely on that. computeSizes
 * turns the offsets into child bounds, and runs after columns or rows are added, removed, set or
 * dragged. mFrames holds each child's minimum size and drag permission. A press stores which
 * divider was hit and where it was grabbed, and the drag steps work from these until the release.
 */
#include "gui/containers/guiFrameCtrl.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiFrameSetCtrl);

namespace {
const EnumTable::Enums kFrameStates[] = {
    {GuiFrameSetCtrl::FRAME_STATE_ON, "alwaysOn"},
    {GuiFrameSetCtrl::FRAME_STATE_OFF, "alwaysOff"},
    {GuiFrameSetCtrl::FRAME_STATE_AUTO, "dynamic"},
};
const EnumTable gFrameStateTable(kFrameStates);

// The state named exactly (case counts), or -1.
S32 frameStateByName(const char* text) {
  for (const auto& e : kFrameStates)
    if (std::strcmp(text, e.label) == 0) return e.index;
  return -1;
}
}  // namespace

GuiFrameSetCtrl::GuiFrameSetCtrl() {
  mIsContainer = true;
  // One column and one row at 0 make a single cell. Entry 0 has no divider, which is why the hit
  // test and the drawing loops start at 1.
  mColumnOffsets.push_back(0);
  mRowOffsets.push_back(0);
}

GuiFrameSetCtrl::~GuiFrameSetCtrl() = default;

void GuiFrameSetCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("columns", TypeS32Vector, Offset(mColumnOffsets, GuiFrameSetCtrl));
  addField("rows", TypeS32Vector, Offset(mRowOffsets, GuiFrameSetCtrl));
  // Held where they are set, so what is read back and saved is what the
  // layout uses.
  addProtectedField("borderWidth", TypeS32, Offset(mBorderWidth, GuiFrameSetCtrl), &setBorderWidth,
                    &defaultProtectedGetFn);
  addField("borderColor", TypeColorI, Offset(mBorderColor, GuiFrameSetCtrl));
  addField("borderEnable", TypeEnum, Offset(mBorderEnable, GuiFrameSetCtrl), 1, &gFrameStateTable);
  addField("borderMovable", TypeEnum, Offset(mBorderMovable, GuiFrameSetCtrl), 1, &gFrameStateTable);
  addField("autoBalance", TypeBool, Offset(mAutoBalance, GuiFrameSetCtrl));
  addProtectedField("fudgeFactor", TypeS32, Offset(mFudgeFactor, GuiFrameSetCtrl),
                    guiSpacingField<GuiFrameSetCtrl, &GuiFrameSetCtrl::mFudgeFactor>, &defaultProtectedGetFn);
}

// Parses and clamps the value itself, then returns false, which tells the field system not to
// store the raw value over it: -3 is reported and kept as 0.
bool GuiFrameSetCtrl::setBorderWidth(ConsoleObject* obj, const char* data) {
  S32 width = 0;
  Con::setData(TypeS32, &width, 0, 1, &data);
  if (width < 0) Con::errorf("GuiFrameSetCtrl - borderWidth %d is negative, using 0", width);
  if (width > kGuiMaxSpacing) Con::errorf("GuiFrameSetCtrl - borderWidth %d is too large, using %d", width, kGuiMaxSpacing);
  static_cast<GuiFrameSetCtrl*>(obj)->mBorderWidth = std::clamp(width, 0, kGuiMaxSpacing);
  return false;
}

// ---------------------------------------------------------------------------
// Children and their frame details

void GuiFrameSetCtrl::addObject(SimObject* obj) {
  const U32 before = size();
  // Waking the child runs script, which may delete it or the frame set.
  SimObjectPtr<GuiFrameSetCtrl> self(this);
  SimObjectPtr<SimObject> added(obj);
  Parent::addObject(obj);
  if (!self || !added) return;
  if (size() == before || !isMember(obj) || detailFor(obj)) return;
  std::unique_ptr<FrameDetail> detail;
  if (auto* ctrl = dynamic_cast<GuiControl*>(obj)) {
    detail = std::make_unique<FrameDetail>();
    detail->minExtent = ctrl->getMinExtent();
  }
  // A child that is not a GuiControl gets an entry with a null detail, so mFrames still counts it.
  // The minimum size is a copy taken now; later it is changed through frameMinExtent, not through
  // the child.
  mFrames.push_back({obj, std::move(detail)});
  if (isAwake()) computeSizes(false);
}

void GuiFrameSetCtrl::removeObject(SimObject* obj) {
  // The entry goes before the child does, so no Frame keeps a pointer to an object that has left.
  // Later children move up one index and take an earlier cell at the next layout.
  auto it = std::find_if(mFrames.begin(), mFrames.end(), [obj](const Frame& f) { return f.child == obj; });
  if (it != mFrames.end()) mFrames.erase(it);
  Parent::removeObject(obj);
}

// Searches by pointer because mFrames is in order of adding, which need not be the order of the
// child list. Null means either no entry or a child that is not a GuiControl.
GuiFrameSetCtrl::FrameDetail* GuiFrameSetCtrl::detailFor(const SimObject* child) {
  for (Frame& f : mFrames)
    if (f.child == child) return f.detail.get();
  return nullptr;
}

GuiFrameSetCtrl::FrameDetail* GuiFrameSetCtrl::getFrameDetail(S32 index) {
  if (index < 0 || index >= S32(size())) return nullptr;
  return detailFor(at(U32(index)));
}

// Cells are numbered along the rows: with 3 columns, row 1 and column 2 is child 5. The column
// must be checked, or column 3 of row 0 would read the start of row 1; a row past the last child
// gives an index that getFrameDetail refuses.
GuiFrameSetCtrl::FrameDetail* GuiFrameSetCtrl::cellDetail(S32 row, S32 col) {
  const S32 cols = getColumnCount();
  if (row < 0 || col < 0 || col >= cols) return nullptr;
  return getFrameDetail(row * cols + col);
}

// ---------------------------------------------------------------------------
// Layout

bool GuiFrameSetCtrl::offsetsValid(const Vector<S32>& offsets, S32 extent) const {
  // Offsets must lie from 0 to the extent and not fall; equal neighbours pass. With an extent of
  // 100, 0 50 50 is valid and 0 60 40 is not. An empty list is valid.
  for (U32 i = 0; i < offsets.size(); ++i) {
    if (offsets[i] < 0 || offsets[i] > extent) return false;
    if (i > 0 && offsets[i] < offsets[i - 1]) return false;
  }
  return true;
}

void GuiFrameSetCtrl::balanceOffsets(Vector<S32>& offsets, S32 extent) const {
  const S32 count = S32(offsets.size());
  if (count == 0) return;
  const F32 b = F32(mBorderWidth);
  // Shares out what the borders leave. With an extent of 98, a border of 4 and 3 cells, each gets
  // (98 - 8) / 3 = 30, the step is 34 and the offsets are 0, 34 and 68.
  const F32 step = b + (F32(extent) - F32(count - 1) * b) / F32(count);
  for (S32 i = 0; i < count; ++i) offsets[i] = guiFloatToCoord(step * F32(i));
}

void GuiFrameSetCtrl::computeSizes(bool balance) {
  const S32 width = getWidth();
  const S32 height = getHeight();
  const S32 b = mBorderWidth;

  // Balancing discards the present offsets for an even spread; otherwise they are kept, and
  // changed only where they are invalid or a minimum size needs room.
  if (balance) {
    balanceOffsets(mColumnOffsets, width);
    balanceOffsets(mRowOffsets, height);
  } else {
    // Offsets set by script may be out of order or outside the control.
    if (!offsetsValid(mColumnOffsets, width)) {
      Con::errorf("GuiFrameSetCtrl::computeSizes - invalid column offsets, spread evenly");
      balanceOffsets(mColumnOffsets, width);
    }
    if (!offsetsValid(mRowOffsets, height)) {
      Con::errorf("GuiFrameSetCtrl::computeSizes - invalid row offsets, spread evenly");
      balanceOffsets(mRowOffsets, height);
    }
    const S32 cols = getColumnCount();
    const S32 rows = getRowCount();
    // Minimum sizes are applied only when there is exactly one child entry per cell.
    if (cols > 0 && rows > 0 && S32(mFrames.size()) == cols * rows) {
      // Pull the last column back so that its frame in row 0 keeps its
      // minimum width, and each column before it in turn; no offset goes
      // below the left edge.
      auto minWidth = [&](S32 col) {
        FrameDetail* d = cellDetail(0, col);
        return d ? d->minExtent.x : 0;
      };
      // At width 200 with offsets 0 and 150 and both minimums 80, the last column overflows by 80
      // + 150 - 200 = 30 and moves to 120. Column 0 then gives 80 + 0 - 120 = -40, so the walk
      // ends. Each step measures against the offset just moved, which is how a push passes
      // leftwards.
      S32 k = cols - 1;
      S32 overflow = minWidth(k) + mColumnOffsets[k] - width;
      while (overflow > 0) {
        mColumnOffsets[k] = std::max(0, mColumnOffsets[k] - overflow);
        if (k == 0) break;
        overflow = minWidth(k - 1) + mColumnOffsets[k - 1] - mColumnOffsets[k];
        --k;
      }
      // Rows are judged by their frame in column 0 alone, as columns are by row 0; moveRow and
      // moveColumn look at each frame along the divider.
      auto minHeight = [&](S32 row) {
        FrameDetail* d = cellDetail(row, 0);
        return d ? d->minExtent.y : 0;
      };
      k = rows - 1;
      overflow = minHeight(k) + mRowOffsets[k] - height;
      while (overflow >= 1) {
        mRowOffsets[k] = std::max(0, mRowOffsets[k] - overflow);
        if (k == 0) break;
        overflow = minHeight(k - 1) + mRowOffsets[k - 1] - mRowOffsets[k];
        --k;
      }
    }
  }

  // A grid has at least one cell: with no columns (or rows) left the
  // children are placed as in one column (row) at 0.
  Vector<S32> cols = mColumnOffsets;
  // The walk uses copies, so script run by a child's resize can add or remove columns and rows
  // without upsetting its indexes.
  Vector<S32> rows = mRowOffsets;
  if (cols.empty()) cols.push_back(0);
  if (rows.empty()) rows.push_back(0);
  const S32 colCount = S32(cols.size());
  const S32 rowCount = S32(rows.size());
  S32 c = 0;
  S32 r = 0;
  // Each resize may run script: children deleted or taken out meanwhile are
  // skipped, and the walk ends when the frame set itself goes.
  forEachChild([&](GuiControl* child) {
    if (r < rowCount) {
      // A cell stops one border before the next column: at width 200, with offsets 0 and 104 and a
      // border of 4, the cells span 0 to 100 and 104 to 200.
      const S32 end = c == colCount - 1 ? width : cols[c + 1] - b;
      const S32 bottom = r == rowCount - 1 ? height : rows[r + 1] - b;
      const RectI frame(Point2I(cols[c], rows[r]), Point2I(end - cols[c], bottom - rows[r]));
      if (child->getBounds() != frame) child->resize(frame.point, frame.extent);
    } else {
      // More children than cells: out of sight.
      child->resize(Point2I(width, height), Point2I(64, 64));
    }
    if (++c >= colCount) {
      c = 0;
      ++r;
    }
  });
}

void GuiFrameSetCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // With mAutoBalance the offsets keep their proportions: a start at 100 in a width of 200 goes to
  // 150 in a width of 300. This has to happen before resizeOwnBounds, while getExtent still gives
  // the old size.
  if (mAutoBalance) {
    const Point2I oldExtent = getExtent();
    const Point2I extent(std::max(newExtent.x, mMinExtent.x), std::max(newExtent.y, mMinExtent.y));
    if (oldExtent.x > 0)
      for (U32 i = 1; i < mColumnOffsets.size(); ++i)
        mColumnOffsets[i] = guiFloatToCoord(F32(mColumnOffsets[i]) * F32(extent.x) / F32(oldExtent.x));
    if (oldExtent.y > 0)
      for (U32 i = 1; i < mRowOffsets.size(); ++i)
        mRowOffsets[i] = guiFloatToCoord(F32(mRowOffsets[i]) * F32(extent.y) / F32(oldExtent.y));
  }
  // The frames place every child: the sizing rules would only resize each
  // one a second time (twice per level of nesting).
  const Point2I oldExtent = getExtent();
  if (!resizeOwnBounds(newPosition, newExtent)) return;
  GuiChildPlacing placing(this, getExtent() != oldExtent);
  // Offsets scaled above are kept; without mAutoBalance the cells are spread evenly again, which
  // discards offsets that were set or dragged.
  if (placing) computeSizes(!mAutoBalance);
}

bool GuiFrameSetCtrl::onWake() {
  if (!Parent::onWake()) return false;
  SimObjectPtr<GuiFrameSetCtrl> self(this);
  computeSizes(false);
  // Placing the children may run script that deletes the frame set; the wake then reports failure.
  return self;
}

void GuiFrameSetCtrl::addColumn() {
  // The 0 is overwritten at once, as balancing spreads all the columns, so dragged widths are
  // lost. Children change cells too: when a 2 by 2 grid gets a third column, child 2 goes from the
  // start of row 1 to the end of row 0.
  mColumnOffsets.push_back(0);
  computeSizes(true);
}

void GuiFrameSetCtrl::addRow() {
  mRowOffsets.push_back(0);
  computeSizes(true);
}

bool GuiFrameSetCtrl::removeColumn() {
  if (mColumnOffsets.empty()) {
    Con::errorf("No columns exist to remove");
    return false;
  }
  mColumnOffsets.pop_back();
  computeSizes(true);
  return true;
}

bool GuiFrameSetCtrl::removeRow() {
  if (mRowOffsets.empty()) {
    Con::errorf("No rows exist to remove");
    return false;
  }
  // Takes the last row, even the only one; children left without a cell are moved out of view.
  mRowOffsets.pop_back();
  computeSizes(true);
  return true;
}

bool GuiFrameSetCtrl::setColumnOffset(S32 index, S32 offset) {
  const S32 count = getColumnCount();
  if (index < 0 || index >= count) {
    Con::errorf("Column index out of range");
    return false;
  }
  // Between the neighbouring columns, and inside the control.
  const S32 lower = index > 0 ? mColumnOffsets[index - 1] : 0;
  // Both ends are allowed, and neither the border nor minimum sizes count here as they do in
  // moveColumn. computeSizes may still pull the offset back afterwards.
  const S32 upper = index < count - 1 ? mColumnOffsets[index + 1] : getWidth();
  if (offset < lower || offset > upper) {
    Con::errorf("Invalid column offset");
    return false;
  }
  mColumnOffsets[index] = offset;
  computeSizes(false);
  return true;
}

bool GuiFrameSetCtrl::setRowOffset(S32 index, S32 offset) {
  const S32 count = getRowCount();
  if (index < 0 || index >= count) {
    Con::errorf("Row index out of range");
    return false;
  }
  const S32 lower = index > 0 ? mRowOffsets[index - 1] : 0;
  const S32 upper = index < count - 1 ? mRowOffsets[index + 1] : getHeight();
  if (offset < lower || offset > upper) {
    Con::errorf("Invalid row offset");
    return false;
  }
  mRowOffsets[index] = offset;
  computeSizes(false);
  return true;
}

void GuiFrameSetCtrl::frameBorderEnable(S32 index, const char* state) {
  FrameDetail* detail = getFrameDetail(index);
  if (!detail) return;
  // A null state means dynamic, while an unknown name gives -1 and leaves the setting alone.
  const S32 value = state ? frameStateByName(state) : FRAME_STATE_AUTO;
  if (value >= 0) detail->borderEnable = value;
}

void GuiFrameSetCtrl::frameBorderMovable(S32 index, const char* state) {
  FrameDetail* detail = getFrameDetail(index);
  if (!detail) return;
  // Only alwaysOff matters to a drag: columnMovable and rowMovable treat the other two states
  // alike.
  const S32 value = state ? frameStateByName(state) : FRAME_STATE_AUTO;
  if (value >= 0) detail->borderMovable = value;
}

void GuiFrameSetCtrl::frameMinExtent(S32 index, const Point2I& extent) {
  FrameDetail* detail = getFrameDetail(index);
  if (!detail) return;
  // Runs no layout itself; the new minimum counts from the next computeSizes or drag step.
  detail->minExtent.set(std::clamp(extent.x, 0, kGuiMaxCoord), std::clamp(extent.y, 0, kGuiMaxCoord));
}

// ---------------------------------------------------------------------------
// Dragging the dividers

GuiFrameSetCtrl::Region GuiFrameSetCtrl::findHitRegion(const Point2I& point) {
  // Offsets set by script are checked only at the next layout: compared in
  // 64 bits.
  const S64 b = mBorderWidth;
  mCurHitCol = -1;
  mCurHitRow = -1;
  // With an offset of 104 and a border of 4, x from 100 to 103 hits the divider and 104 is already
  // the cell. mLocOnDivider keeps how far into the strip the pointer is, here 0 to 3. A border of
  // 0 cannot be hit.
  if (point.y >= 0 && point.y < getHeight())
    for (S32 c = 1; c < getColumnCount(); ++c)
      if (point.x >= mColumnOffsets[c] - b && point.x < mColumnOffsets[c]) {
        mCurHitCol = c;
        mLocOnDivider.x = S32(point.x - (mColumnOffsets[c] - b));
        break;
      }
  if (point.x >= 0 && point.x < getWidth())
    for (S32 r = 1; r < getRowCount(); ++r)
      if (point.y >= mRowOffsets[r] - b && point.y < mRowOffsets[r]) {
        mCurHitRow = r;
        mLocOnDivider.y = S32(point.y - (mRowOffsets[r] - b));
        break;
      }
  if (mCurHitCol >= 0 && mCurHitRow >= 0) return DIVIDER_INTERSECTION;
  if (mCurHitCol >= 0) return VERTICAL_DIVIDER;
  if (mCurHitRow >= 0) return HORIZONTAL_DIVIDER;
  return NONE;
}

bool GuiFrameSetCtrl::columnMovable(S32 col) {
  // One fixed frame on either side, in whichever row, holds the whole divider. The max covers an
  // empty row list, which is still laid out as one row.
  for (S32 r = 0; r < std::max(getRowCount(), 1); ++r)
    for (S32 c : {col - 1, col})
      if (FrameDetail* d = cellDetail(r, c); d && d->borderMovable == FRAME_STATE_OFF) return false;
  return true;
}

bool GuiFrameSetCtrl::rowMovable(S32 row) {
  for (S32 c = 0; c < getColumnCount(); ++c)
    for (S32 r : {row - 1, row})
      if (FrameDetail* d = cellDetail(r, c); d && d->borderMovable == FRAME_STATE_OFF) return false;
  return true;
}

void GuiFrameSetCtrl::moveColumn(S32 col, S32 offset) {
  const S32 b = mBorderWidth;
  const S32 count = getColumnCount();
  // The limits leave room for the border and the minimum width on each side. At width 300 with
  // offsets 0, 100 and 200, a border of 4 and minimums of 20, column 1 may start from 4 + 20 = 24
  // to 196 - 20 = 176. At 176 its frame spans 176 to 196, exactly 20.
  const S32 lowBase = col > 1 ? guiClampCoord64(S64(mColumnOffsets[col - 1]) + b) : b;
  const S32 highBase = col < count - 1 ? guiClampCoord64(S64(mColumnOffsets[col + 1]) - b) : getWidth();
  S32 lower = lowBase;
  S32 upper = highBase;
  for (S32 r = 0; r < std::max(getRowCount(), 1); ++r) {
    if (FrameDetail* d = cellDetail(r, col - 1)) lower = std::max(lower, lowBase + d->minExtent.x);
    if (FrameDetail* d = cellDetail(r, col)) upper = std::min(upper, highBase - d->minExtent.x);
  }
  // No room between the neighbours' minimum sizes: the divider stays.
  if (lower > upper) return;
  mColumnOffsets[col] = std::clamp(offset, lower, upper);
}

void GuiFrameSetCtrl::moveRow(S32 row, S32 offset) {
  const S32 b = mBorderWidth;
  const S32 count = getRowCount();
  const S32 lowBase = row > 1 ? guiClampCoord64(S64(mRowOffsets[row - 1]) + b) : b;
  const S32 highBase = row < count - 1 ? guiClampCoord64(S64(mRowOffsets[row + 1]) - b) : getHeight();
  S32 lower = lowBase;
  S32 upper = highBase;
  for (S32 c = 0; c < getColumnCount(); ++c) {
    if (FrameDetail* d = cellDetail(row - 1, c)) lower = std::max(lower, lowBase + d->minExtent.y);
    if (FrameDetail* d = cellDetail(row, c)) upper = std::min(upper, highBase - d->minExtent.y);
  }
  if (lower > upper) return;
  // Clamped, not refused as in setRowOffset, so a fast drag still takes the divider up to its
  // limit.
  mRowOffsets[row] = std::clamp(offset, lower, upper);
}

void GuiFrameSetCtrl::endDrag() {
  mCurHitRegion = NONE;
  mCurHitCol = -1;
  mCurHitRow = -1;
  mouseUnlock();
  setUpdate();
}

void GuiFrameSetCtrl::onMouseDown(const GuiEvent& event) {
  if (mBorderEnable == FRAME_STATE_OFF || mBorderMovable == FRAME_STATE_OFF) return;
  mCurHitRegion = findHitRegion(globalToLocalCoord(event.mousePoint));
  if (mCurHitRegion == NONE) return;
  mouseLock();
  setFirstResponder();
  setUpdate();
}

void GuiFrameSetCtrl::onMouseDragged(const GuiEvent& event) {
  if (mCurHitRegion == NONE) return;
  // A divider moves only when no frame beside it is fixed; at a crossing
  // the free direction goes on alone.
  switch (mCurHitRegion) {
    case VERTICAL_DIVIDER:
      if (!columnMovable(mCurHitCol)) mCurHitRegion = NONE;
      break;
    case HORIZONTAL_DIVIDER:
      if (!rowMovable(mCurHitRow)) mCurHitRegion = NONE;
      break;
    case DIVIDER_INTERSECTION: {
      // Tested again at each drag step, since script may fix a frame meanwhile. A crossing once
      // narrowed to one direction stays so until the next press.
      const bool colFree = columnMovable(mCurHitCol);
      const bool rowFree = rowMovable(mCurHitRow);
      if (!colFree && !rowFree) mCurHitRegion = NONE;
      else if (!colFree) mCurHitRegion = HORIZONTAL_DIVIDER;
      else if (!rowFree) mCurHitRegion = VERTICAL_DIVIDER;
      break;
    }
    case NONE:
      break;
  }
  if (mCurHitRegion == NONE) {
    endDrag();
    return;
  }
  // The divider's start follows the pointer, less where it was grabbed.
  const Point2I local = globalToLocalCoord(event.mousePoint);
  // The border is added because an offset marks the end of the strip, not its start. A divider at
  // 104 with a border of 4, grabbed at 102, has a grab point of 2; with the pointer at 152 it goes
  // to 152 - 2 + 4 = 154, the same 50 as the pointer moved.
  if (mCurHitRegion == VERTICAL_DIVIDER || mCurHitRegion == DIVIDER_INTERSECTION)
    moveColumn(mCurHitCol, guiClampCoord64(S64(local.x) - mLocOnDivider.x + mBorderWidth));
  if (mCurHitRegion == HORIZONTAL_DIVIDER || mCurHitRegion == DIVIDER_INTERSECTION)
    moveRow(mCurHitRow, guiClampCoord64(S64(local.y) - mLocOnDivider.y + mBorderWidth));
  computeSizes(false);
}

void GuiFrameSetCtrl::onMouseUp(const GuiEvent&) {
  if (mCurHitRegion == NONE) return;
  endDrag();
}

void GuiFrameSetCtrl::getCursor(GuiCursor*&, bool&, const GuiEvent& lastGuiEvent) {
  Region region = mCurHitRegion;
  if (region == NONE) {
    // Only the kind of divider matters here: keep the drag state as it is.
    const S32 col = mCurHitCol, row = mCurHitRow;
    const Point2I loc = mLocOnDivider;
    region = findHitRegion(globalToLocalCoord(lastGuiEvent.mousePoint));
    mCurHitCol = col;
    mCurHitRow = row;
    mLocOnDivider = loc;
  }
  S32 wanted = -1;
  if (region == VERTICAL_DIVIDER) wanted = CursorResizeVert;
  else if (region == HORIZONTAL_DIVIDER) wanted = CursorResizeHorz;
  else if (region == DIVIDER_INTERSECTION) wanted = CursorResizeAll;
  // smPlatformCursorId is the cursor pushed from here, or -1 for none. Returning when nothing
  // changes, and popping before a new push, keeps pushes and pops paired.
  if (wanted == smPlatformCursorId) return;
  if (smPlatformCursorId != -1) Platform::popCursor();
  smPlatformCursorId = wanted;
  if (wanted != -1) Platform::pushCursor(wanted);
}

// ---------------------------------------------------------------------------
// Drawing

void GuiFrameSetCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const RectI bounds(offset, getExtent());
  if (mProfile && mProfile->mOpaque) qglDrawRectFill(bounds, mProfile->mFillColor);
  if (mBorderEnable != FRAME_STATE_OFF) {
    // Offsets set by script are checked only at the next layout.
    const S32 b = mBorderWidth;
    const S32 fudge = mFudgeFactor;
    // Fills the same strip that findHitRegion tests. The fudge factor is taken off both ends: at
    // height 100 and a factor of 3 the bar starts 3 down and is 94 long.
    for (S32 c = 1; c < getColumnCount(); ++c)
      qglDrawRectFill(RectI(guiClampCoord64(S64(offset.x) + mColumnOffsets[c] - b), offset.y + fudge, b,
                            getHeight() - 2 * fudge),
                      mBorderColor);
    for (S32 r = 1; r < getRowCount(); ++r)
      qglDrawRectFill(RectI(offset.x + fudge, guiClampCoord64(S64(offset.y) + mRowOffsets[r] - b),
                            getWidth() - 2 * fudge, b),
                      mBorderColor);
  }
  if (mProfile && mProfile->mBorder != 0) qglDrawRect(bounds, mProfile->mBorderColor);
  renderChildControls(offset, updateRect);
}

// ---------------------------------------------------------------------------
// Script methods (a frame index counts the children in list order)

ConsoleMethod(GuiFrameSetCtrl, frameBorder, void, 1, 2, "") {
  object->frameBorderEnable(Platform::atoi(argv[2]), argc > 3 ? argv[3] : nullptr);
}
ConsoleMethod(GuiFrameSetCtrl, frameMovable, void, 1, 2, "") {
  object->frameBorderMovable(Platform::atoi(argv[2]), argc > 3 ? argv[3] : nullptr);
}
ConsoleMethod(GuiFrameSetCtrl, frameMinExtent, void, 3, 3, "") {
  object->frameMinExtent(Platform::atoi(argv[2]), Point2I(Platform::atoi(argv[3]), Platform::atoi(argv[4])));
}
ConsoleMethod(GuiFrameSetCtrl, addColumn, void, 0, 0, "") { object->addColumn(); }
ConsoleMethod(GuiFrameSetCtrl, addRow, void, 0, 0, "") { object->addRow(); }
ConsoleMethod(GuiFrameSetCtrl, removeColumn, void, 0, 0, "") { object->removeColumn(); }
ConsoleMethod(GuiFrameSetCtrl, removeRow, void, 0, 0, "") { object->removeRow(); }
ConsoleMethod(GuiFrameSetCtrl, getColumnCount, S32, 0, 0, "") { return object->getColumnCount(); }
ConsoleMethod(GuiFrameSetCtrl, getRowCount, S32, 0, 0, "") { return object->getRowCount(); }
ConsoleMethod(GuiFrameSetCtrl, getColumnOffset, S32, 1, 1, "") {
  const S32 index = Platform::atoi(argv[2]);
  // The list is indexed directly, so the range is checked here. The 0 returned for a bad index can
  // also be a real offset; the console message tells them apart.
  if (index < 0 || index >= object->getColumnCount()) {
    Con::errorf("Column index out of range");
    return 0;
  }
  return object->getColumnOffsets()[index];
}
ConsoleMethod(GuiFrameSetCtrl, getRowOffset, S32, 1, 1, "") {
  const S32 index = Platform::atoi(argv[2]);
  if (index < 0 || index >= object->getRowCount()) {
    Con::errorf("Row index out of range");
    return 0;
  }
  return object->getRowOffsets()[index];
}
ConsoleMethod(GuiFrameSetCtrl, setColumnOffset, void, 2, 2, "") {
  // The result is dropped, so a refused offset shows only as a console error.
  object->setColumnOffset(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}
ConsoleMethod(GuiFrameSetCtrl, setRowOffset, void, 2, 2, "") {
  object->setRowOffset(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}
