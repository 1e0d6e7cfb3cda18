/*
 * Holds a list of rows, each an id and a text whose tabs split it into columns, and draws them as
 * the cells of a grid one cell wide. Edits go through noteWidth() and forgetWidth(), which keep a
 * running record of the widest row, so that setSize() can often size the cell without measuring
 * the whole list again. When that record is lost or the font changes, widestRow() rebuilds it on
 * demand. Selection is by row number, and scripts hear of it through onCellSelected() and of some
 * keys through onKeyDown().
 */
#include "gui/controls/guiTextListCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiTextListCtrl);

GuiTextListCtrl::GuiTextListCtrl() {
  // One column at offset 0, so a text without tabs is measured and drawn without any setup.
  mColumnOffsets.push_back(0);
  mSize.set(1, 0);
  mActive = true;
}

GuiTextListCtrl::~GuiTextListCtrl() = default;

void GuiTextListCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("enumerate", TypeBool, Offset(mEnumerate, GuiTextListCtrl));
  addField("resizeCell", TypeBool, Offset(mResizeCell, GuiTextListCtrl));
  // Offsets from a script may be anything: held within the coordinate range.
  addProtectedField("columns", TypeS32Vector, Offset(mColumnOffsets, GuiTextListCtrl),
                    guiCoordListField<GuiTextListCtrl, &GuiTextListCtrl::mColumnOffsets>, &defaultProtectedGetFn);
  addField("fitParentWidth", TypeBool, Offset(mFitParentWidth, GuiTextListCtrl));
  addField("clipColumnText", TypeBool, Offset(mClipColumnText, GuiTextListCtrl));
}

// ---- entries

void GuiTextListCtrl::addEntry(S32 id, const char* text) { insertEntry(id, text, S32(mList.size())); }

// The index is held within 0 to the row count, so a negative one inserts at the front and a large
// one appends. Ids are not checked for duplicates; lookups by id find the first row that has it.
void GuiTextListCtrl::insertEntry(S32 id, const char* text, S32 index) {
  if (index < 0) index = 0;
  if (size_t(index) > mList.size()) index = S32(mList.size());
  Entry e;
  e.text = text ? text : "";
  e.id = id;
  noteWidth(e);
  mList.insert(mList.begin() + index, std::move(e));
  entriesChanged();
}

void GuiTextListCtrl::removeEntry(S32 index) {
  if (index < 0 || size_t(index) >= mList.size()) return;
  // Must come before the erase, while the row's cached width can still be compared with the
  // widest.
  forgetWidth(mList[size_t(index)]);
  mList.erase(mList.begin() + index);
  entriesChanged();
  // Rows after the removed one move up by one, so the selection is dropped whichever row went.
  setSelectedCell(Point2I(-1, -1));
}

// Changes the first row with this id, or appends a new one if there is none.
void GuiTextListCtrl::setEntry(S32 id, const char* text) {
  const S32 row = findEntryById(id);
  if (row < 0) {
    addEntry(id, text);
    return;
  }
  Entry& e = mList[size_t(row)];
  // The old width has to leave the record before it is overwritten; noteWidth() then enters the
  // new one.
  forgetWidth(e);
  e.text = text ? text : "";
  e.width = -1;
  noteWidth(e);
  entriesChanged();
  setUpdate();
}

void GuiTextListCtrl::setEntryActive(S32 id, bool active) {
  const S32 row = findEntryById(id);
  if (row < 0 || mList[size_t(row)].active == active) return;
  mList[size_t(row)].active = active;
  // An inactive row may not stay selected.
  if (!active && row == mSelectedCell.y) setSelectedCell(Point2I(-1, -1));
  setUpdate();
}

bool GuiTextListCtrl::isEntryActive(S32 id) const {
  const S32 row = findEntryById(id);
  return row >= 0 && mList[size_t(row)].active;
}

S32 GuiTextListCtrl::findEntryById(S32 id) const {
  for (size_t i = 0; i < mList.size(); i++)
    if (mList[i].id == id) return S32(i);
  return -1;
}

S32 GuiTextListCtrl::findEntryByText(const char* text) const {
  if (!text) return -1;
  for (size_t i = 0; i < mList.size(); i++)
    if (strcasecmp(mList[i].text.c_str(), text) == 0) return S32(i);
  return -1;
}

// An unknown id becomes index -1, which removeEntry() ignores.
void GuiTextListCtrl::removeEntryById(S32 id) { removeEntry(findEntryById(id)); }

void GuiTextListCtrl::clear() {
  // All at once: removing row by row re-sizes after each row.
  mList.clear();
  // The state of an empty list: width 1, the least a row can have, held by no row. It is valid as
  // it stands, so no measuring is needed.
  mWidest = 1;
  mWidestCount = 0;
  mWidestValid = true;
  entriesChanged();
  mSelectedCell.set(-1, -1);
  setSelectedCell(Point2I(-1, -1));
}

S32 GuiTextListCtrl::getSelectedId() const {
  const Entry* e = getEntry(mSelectedCell.y);
  return e ? e->id : -1;
}

// Null when no row is selected. The pointer leads into the row's own string, so it must not be
// kept across a change to the list.
const char* GuiTextListCtrl::getSelectedText() const {
  const Entry* e = getEntry(mSelectedCell.y);
  return e ? e->text.c_str() : nullptr;
}

// ---- widths

S32 GuiTextListCtrl::getRowWidth(const Entry& entry) {
  // The result is the furthest right edge of a column, not a sum. With offsets 0 and 100 and parts
  // 12 and 30 wide, it is 130. Parts beyond the last offset are not counted, just as they are not
  // drawn.
  S32 width = 1;
  if (mFont.isNull()) return width;
  const char* p = entry.text.c_str();
  for (U32 i = 0; i < mColumnOffsets.size(); i++) {
    const char* tab = std::strchr(p, '\t');
    const U32 n = tab ? U32(tab - p) : U32(std::strlen(p));
    const S32 w = S32(mFont->getStrNWidthUTF8(p, n));
    const S32 col = mColumnOffsets[i];
    // A negative offset hides the column. The sum is made in 64 bits since offsets come from
    // scripts, and the cap leaves room for the 8 that setSize() adds.
    if (col >= 0 && (long long)col + w > width) width = S32(std::min<long long>((long long)col + w, 0x3fffffff));
    if (!tab) break;
    p = tab + 1;
  }
  return width;
}

// Measures the row and enters it in the record of the widest. Without a font, or with widths taken
// in another font, the row is marked unmeasured with -1 and the record is given up until
// widestRow() runs.
void GuiTextListCtrl::noteWidth(Entry& entry) {
  if (mFont.isNull() || mMeasuredWith != mFont.getPointer()) {
    entry.width = -1;
    mWidestValid = false;
    return;
  }
  entry.width = getRowWidth(entry);
  if (!mWidestValid) return;
  if (entry.width > mWidest) {
    mWidest = entry.width;
    mWidestCount = 1;
  } else if (entry.width == mWidest) {
    mWidestCount++;
  }
}

// Call it while the row still has its old width. With widths 40, 40 and 25, dropping the 25
// changes nothing, dropping one 40 lowers the count to 1, and dropping the other invalidates the
// record, since the next widest is unknown.
void GuiTextListCtrl::forgetWidth(const Entry& entry) {
  // Another row as wide keeps the widest width.
  if (mWidestValid && entry.width == mWidest && mWidestCount > 1) mWidestCount--;
  else if (entry.width < 0 || entry.width >= mWidest) mWidestValid = false;
}

// Returns the greatest row width, at least 1. A rebuild measures just the rows marked -1 and
// compares the rest by their cached widths, so losing the widest row costs a pass over the list
// but no new text measuring.
S32 GuiTextListCtrl::widestRow() {
  if (mFont.isNull()) return 1;
  if (mMeasuredWith != mFont.getPointer()) {
    // Another font: every cached width is stale.
    mMeasuredWith = mFont.getPointer();
    for (Entry& e : mList) e.width = -1;
    mWidestValid = false;
  }
  if (!mWidestValid) {
    mWidest = 1;
    mWidestCount = 0;
    for (Entry& e : mList) {
      if (e.width < 0) e.width = getRowWidth(e);
      if (e.width > mWidest) {
        mWidest = e.width;
        mWidestCount = 1;
      } else if (e.width == mWidest) {
        mWidestCount++;
      }
    }
    mWidestValid = true;
  }
  return mWidest;
}

void GuiTextListCtrl::setSize(Point2I newSize) {
  mSize = newSize;
  if (!mFont.isNull()) {
    if (newSize.x == 1 && mFitParentWidth) {
      // With fitParentWidth a single column takes the scroll control's content width, and no row
      // is measured. Under another kind of parent the cell width stays as it was.
      if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) mCellSize.x = scroll->getContentExtent().x;
    } else {
      // The text is drawn 4 pixels in from its column, so 8 leaves the same margin on both sides.
      mCellSize.x = 8 + widestRow();
    }
    mCellSize.y = S32(mFont->getHeight()) + 2;
  }
  // The extent follows from the cell size, so this comes after the cell size is set.
  resize(getPosition(), Point2I(spanOf(mSize.x, mCellSize.x, mHeaderDim.x),
                                spanOf(mSize.y, mCellSize.y, mHeaderDim.y)));
}

// ---- sorting

namespace {
// The column'th tab-separated part of the text, "" when it has fewer.
std::string columnKey(const std::string& text, S32 column) {
  // For "a\tb\tc" and column 1, start moves to 2, the next tab is at 3, and the result is "b". A
  // negative column gives the first part, as the loop does not run.
  size_t start = 0;
  for (S32 i = 0; i < column; i++) {
    const size_t tab = text.find('\t', start);
    if (tab == std::string::npos) return std::string();
    start = tab + 1;
  }
  const size_t end = text.find('\t', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
}  // namespace

void GuiTextListCtrl::sort(S32 column, bool increasing) {
  if (mList.size() < 2) return;
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(mList.size());
  // Keys are cut out once, before sorting, rather than in each comparison. The index beside each
  // key says which row to move afterwards.
  for (size_t i = 0; i < mList.size(); i++) keys.emplace_back(columnKey(mList[i].text, column), i);
  // Stable: equal keys keep their order.
  std::stable_sort(keys.begin(), keys.end(), [increasing](const auto& a, const auto& b) {
    const int c = strcasecmp(a.first.c_str(), b.first.c_str());
    return increasing ? c < 0 : c > 0;
  });
  std::deque<Entry> sorted;
  // Each index occurs once, so no row is moved from twice. Cached widths travel with the rows, and
  // the record of the widest stays true.
  for (const auto& k : keys) sorted.push_back(std::move(mList[k.second]));
  mList.swap(sorted);
  setUpdate();
}

// Like sort(), but compares values: "9" comes before "10" here, while sort() puts "10" first. A
// part that does not start with a number counts as 0.
void GuiTextListCtrl::sortNumerical(S32 column, bool increasing) {
  if (mList.size() < 2) return;
  std::vector<std::pair<double, size_t>> keys;
  keys.reserve(mList.size());
  for (size_t i = 0; i < mList.size(); i++)
    keys.emplace_back(std::strtod(columnKey(mList[i].text, column).c_str(), nullptr), i);
  std::stable_sort(keys.begin(), keys.end(), [increasing](const auto& a, const auto& b) {
    return increasing ? a.first < b.first : a.first > b.first;
  });
  std::deque<Entry> sorted;
  for (const auto& k : keys) sorted.push_back(std::move(mList[k.second]));
  mList.swap(sorted);
  setUpdate();
}

// ---- events

void GuiTextListCtrl::onCellSelected(Point2I cell) {
  const Entry* e = getEntry(cell.y);
  if (!e) return;
  char id[16];
  std::snprintf(id, sizeof(id), "%d", e->id);
  // Id and text are copied because onSelect may change the list and leave e pointing at a row that
  // is gone.
  const std::string text = e->text;
  SimObjectPtr<GuiTextListCtrl> self(this);
  Con::executef(this, 3, "onSelect", id, text.c_str());
  // onSelect may delete the control.
  if (!self) return;
  StringTableEntry cmd = getConsoleCommand();
  if (cmd && cmd[0]) Con::evaluate(cmd, false);
}

bool GuiTextListCtrl::onKeyDown(const GuiEvent& event) {
  // Returning true uses up the key, so a hidden, inactive or sleeping list does not pass it on.
  if (!mVisible || !mActive || !mAwake) return true;
  const S32 count = S32(mList.size());
  S32 delta = 0;
  switch (event.keyCode) {
    case KEY_RETURN: {
      StringTableEntry alt = getAltConsoleCommand();
      // The script may delete the control, so the method returns without touching a member.
      if (alt && alt[0]) Con::evaluate(alt, false);
      return true;
    }
    case KEY_END:
      if (count > 0) mSelectedCell.y = count - 1;
      // One pixel more than all rows together: 100 rows of 18 pixels give 1801. The product is
      // made in 64 bits and capped to fit the S32 delta.
      delta = S32(std::min<long long>((long long)count * mCellSize.y + 1, 0x3fffffff));
      break;
    case KEY_HOME:
      if (count > 0) mSelectedCell.y = 0;
      delta = -S32(std::min<long long>((long long)count * mCellSize.y + 1, 0x3fffffff));
      break;
    case KEY_LEFT:
    case KEY_UP:
      // With nothing selected the row is -1, so Up does nothing, while Down below goes to row 0 if
      // the list has one.
      if (mSelectedCell.y >= 1) {
        mSelectedCell.y--;
        delta = -mCellSize.y;
      }
      break;
    case KEY_RIGHT:
    case KEY_DOWN:
      if (mSelectedCell.y < count - 1) {
        mSelectedCell.y++;
        delta = mCellSize.y;
      }
      break;
    case KEY_DELETE:
      // The row is not removed here; the script gets its id and decides.
      if (const Entry* e = getEntry(mSelectedCell.y)) {
        char id[16];
        std::snprintf(id, sizeof(id), "%d", e->id);
        Con::executef(this, 2, "onDeleteKey", id);
      }
      return true;
    default:
      return Parent::onKeyDown(event);
  }
  if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) scroll->scrollDelta(0, delta);
  setUpdate();
  return true;
}

bool GuiTextListCtrl::onWake() {
  if (!Parent::onWake()) return false;
  mMeasuredWith = nullptr;  // measure every row with the woken font
  // The font is available only from here on, so sizes set earlier are worked out again with the
  // same cell counts.
  setSize(mSize);
  return true;
}

void GuiTextListCtrl::onRemove() {
  clear();
  Parent::onRemove();
}

const char* GuiTextListCtrl::getScriptValue() { return getSelectedText(); }

// Selects the first row whose whole text, tabs included, matches without regard to case. No match,
// or null, clears the selection.
void GuiTextListCtrl::setScriptValue(const char* value) {
  const S32 row = findEntryByText(value);
  if (row >= 0) setSelectedCell(Point2I(0, row));
  else setSelectedCell(Point2I(-1, -1));
}

// ---- drawing

void GuiTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) {
  const Entry* e = getEntry(cell.y);
  if (!e || !mProfile) return;
  ColorI color;
  // Inactive is tested first, so such a row gets neither a highlight box nor a highlight colour.
  // For the others, the mouse alone brings the box only if the profile asks for it; otherwise it
  // changes just the text colour.
  if (!e->active) {
    color = mProfile->mFontColorNA;
  } else if (selected || (mouseOver && mProfile->mMouseOverSelected)) {
    // The box reaches one pixel into the rows above and below.
    const RectI box(offset.x, offset.y - 1, mCellSize.x, mCellSize.y + 2);
    qglDrawRectFill(box, mProfile->mFillColorHL);
    qglDrawRect(box, mProfile->mBorderColorHL);
    color = mProfile->mFontColorHL;
  } else if (mouseOver) {
    color = mProfile->mFontColorHL;
  } else {
    color = mProfile->mFontColor;
  }
  qglSetModulationColor(ColorF(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f));
  if (mFont.isNull()) return;

  const char* p = e->text.c_str();
  const U32 columns = mColumnOffsets.size();
  for (U32 i = 0; i < columns; i++) {
    const char* tab = std::strchr(p, '\t');
    const U32 n = tab ? U32(tab - p) : U32(std::strlen(p));
    const S32 col = mColumnOffsets[i];
    if (col >= 0) {
      const Point2I at(offset.x + col + 4, offset.y);
      S32 clipWidth = -1;
      if (mClipColumnText && i + 1 < columns) {
        // A next column left of this one, or hidden, leaves this one
        // unclipped up to the cell's right edge.
        const S32 next = mColumnOffsets[i + 1];
        // The text starts 4 pixels into its column and may run up to the next one: offsets 0 and
        // 100 give a width of 96. The last column is not clipped here.
        clipWidth = next - col - 4;
        if (next < 0 || clipWidth < 0) clipWidth = offset.x + mCellSize.x - at.x;
      }
      if (clipWidth >= 0) {
        const RectI saved = qglGetClipRect();
        RectI clip;
        // Intersecting keeps the text within the clip area already in force; if nothing of the
        // column lies inside it, the drawing is skipped.
        if (saved.intersect(RectI(at.x, offset.y, clipWidth, mCellSize.y), clip) && clip.isValidRect()) {
          qglSetClipRect(clip);
          qglDrawTextNUTF8(mFont.getPointer(), at, p, n, mProfile->mFontColors);
        }
        // Restored even when nothing was drawn, so the narrow clip does not reach later columns or
        // cells.
        qglSetClipRect(saved);
      } else {
        qglDrawTextNUTF8(mFont.getPointer(), at, p, n, mProfile->mFontColors);
      }
    }
    // Reached for hidden columns too: their text is stepped over, so the following parts keep
    // their own offsets.
    if (!tab) break;
    p = tab + 1;
  }
}
