/*
 * Keeps an ordered list of text rows with optional colour boxes, tracks which are selected, and
 * sizes the control to fit them. mItems owns the items; mSelectedItems and mLastClickItem hold
 * plain pointers to them, so code that removes an item must drop it there too. Clicks and index
 * calls change the selection and report it to script, and the callbacks may delete items or the
 * control, so code that goes on after one checks first. updateSize sets the row size that both
 * drawing and hit testing use.
 */
#include "gui/controls/guiListBoxCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "gui/containers/guiScrollCtrl.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiListBoxCtrl);

namespace {
// A colour component as a byte: held to 0..1 first.
U8 componentByte(F32 v) {
  // Written as a negated test so that a value that is not a number also gives 0; converting it to
  // an integer would be undefined.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  // Adding a half rounds to the nearest byte: 0.5 becomes 127.5, then 128.
  return U8(v * 255.0f + 0.5f);
}
}  // namespace

GuiListBoxCtrl::GuiListBoxCtrl() { mActive = true; }

GuiListBoxCtrl::~GuiListBoxCtrl() = default;

void GuiListBoxCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("AllowMultipleSelections", TypeBool, Offset(mMultipleSelections, GuiListBoxCtrl));
  addField("FitParentWidth", TypeBool, Offset(mFitParentWidth, GuiListBoxCtrl));
}

// ---- items

S32 GuiListBoxCtrl::indexOf(const ListBoxItem* item) const {
  // Only addresses are compared and the item is never read, so this may be asked about an item
  // that has since been deleted.
  if (!item) return -1;
  for (size_t i = 0; i < mItems.size(); i++)
    if (mItems[i].get() == item) return S32(i);
  return -1;
}

S32 GuiListBoxCtrl::insertItem(S32 index, const char* text, S32 itemData, const ColorF* color) {
  if (!text) {
    Con::warnf("GuiListBoxCtrl::insertItem - cannot add NULL string");
    return -1;
  }
  // This one colour is treated as no colour and refused; a row without a colour box is added by
  // passing a null pointer.
  if (color && *color == ColorF(-1.0f, -1.0f, -1.0f, 1.0f)) {
    Con::warnf("GuiListBoxCtrl::insertItem - cannot add NULL color");
    return -1;
  }
  auto item = std::make_unique<ListBoxItem>();
  item->itemText = StringTable->insert(text, true);
  item->itemData = itemData;
  if (color) {
    item->color = *color;
    item->hasColor = true;
  }
  // The index is held to the list: -5 inserts at the front, and 99 in a list of three appends and
  // returns 3.
  if (index < 0) index = 0;
  if (index > getItemCount()) index = getItemCount();
  // The cached width must take in the new text before updateSize reads it.
  noteItemWidth(item->itemText);
  mItems.insert(mItems.begin() + index, std::move(item));
  updateSize();
  return index;
}

void GuiListBoxCtrl::deleteItem(S32 index) {
  if (index < 0 || index >= getItemCount()) {
    Con::warnf("GuiListBoxCtrl::deleteItem - index out of range!");
    return;
  }
  ListBoxItem* item = mItems[size_t(index)].get();
  if (!item) {
    Con::warnf("GuiListBoxCtrl::deleteItem - Bad Item Data!");
    return;
  }
  // The selection must let go of the item before the erase below destroys it. The last entry fills
  // the gap, so the order of mSelectedItems is not kept. No onUnSelect is raised.
  auto sel = std::find(mSelectedItems.begin(), mSelectedItems.end(), item);
  if (sel != mSelectedItems.end()) {
    *sel = mSelectedItems.back();
    mSelectedItems.pop_back();
  }
  // A later item may be given the same address.
  if (mLastClickItem == item) mLastClickItem = nullptr;
  // This reads the item's text, so it has to come before the erase.
  forgetItemWidth(item->itemText);
  mItems.erase(mItems.begin() + index);
}

void GuiListBoxCtrl::clearItems() {
  // What deleting every item from the front leaves, without its quadratic
  // walks: no callbacks, no selection, no size update.
  mItems.clear();
  mSelectedItems.clear();
  mLastClickItem = nullptr;
  mWidestValid = false;
}

const char* GuiListBoxCtrl::getItemText(S32 index) const {
  const ListBoxItem* item = getItem(index);
  if (!item) {
    Con::warnf("GuiListBoxCtrl::getItemText - index out of range!");
    return "";
  }
  return item->itemText;
}

void GuiListBoxCtrl::setItemText(S32 index, const char* text) {
  if (!text || !*text) {
    Con::warnf("GuiListBoxCtrl::setItemText - Invalid Text Specified!");
    return;
  }
  if (!getItem(index)) {
    Con::warnf("GuiListBoxCtrl::setItemText - index out of range!");
    return;
  }
  // The old text leaves the width cache before the new one enters. With widths 40, 70 and 30,
  // changing the 70 to 20 drops the cache, noteItemWidth leaves it dropped, and the next
  // measurement finds 40.
  forgetItemWidth(mItems[size_t(index)]->itemText);
  mItems[size_t(index)]->itemText = StringTable->insert(text, true);
  noteItemWidth(mItems[size_t(index)]->itemText);
  setUpdate();
}

S32 GuiListBoxCtrl::findItemText(const char* text, bool caseSensitive) const {
  if (!text || !*text) {
    Con::warnf("GuiListBoxCtrl::findItemText - No Text Specified!");
    return -1;
  }
  for (size_t i = 0; i < mItems.size(); i++) {
    const char* t = mItems[i]->itemText;
    if (caseSensitive ? std::strcmp(t, text) == 0 : strcasecmp(t, text) == 0) return S32(i);
  }
  return -1;
}

void GuiListBoxCtrl::setItemColor(S32 index, const ColorF& color) {
  if (!getItem(index)) {
    Con::warnf("GuiListBoxCtrl::setItemColor - invalid index");
    return;
  }
  // Alpha is forced to 1 here, while a colour given to insertItem keeps its own.
  mItems[size_t(index)]->color = ColorF(color.red, color.green, color.blue, 1.0f);
  mItems[size_t(index)]->hasColor = true;
  setUpdate();
}

void GuiListBoxCtrl::clearItemColor(S32 index) {
  if (!getItem(index)) {
    Con::warnf("GuiListBoxCtrl::clearItemColor - invalid index");
    return;
  }
  // The colour itself stays stored; drawing looks only at this flag.
  mItems[size_t(index)]->hasColor = false;
  setUpdate();
}

// ---- selection

void GuiListBoxCtrl::selectionCallback(const char* method, S32 index, StringTableEntry text) {
  if (!isMethod(method)) return;
  // The longest 32-bit number, "-2147483648", needs 12 bytes with its terminator.
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%d", index);
  Con::executef(this, 3, method, buf, text);
}

void GuiListBoxCtrl::addSelection(ListBoxItem* item, S32 index) {
  if (mMultipleSelections) {
    // isSelected is set exactly while the item is in mSelectedItems.
    if (item->isSelected) return;
  } else {
    if (!mSelectedItems.empty() && mSelectedItems.front() == item) return;
    // Replacing the selection raises no onUnSelect for the old row; script hears only the onSelect
    // of the new one.
    clearSelection();
  }
  item->isSelected = true;
  mSelectedItems.push_front(item);
  setUpdate();
  // The callback comes last, when the flag and the list already agree, so script sees the new
  // selection. The item may be gone once it returns.
  selectionCallback("onSelect", index, item->itemText);
}

void GuiListBoxCtrl::removeSelection(ListBoxItem* item, S32 index) {
  if (!item->isSelected) return;
  auto it = std::find(mSelectedItems.begin(), mSelectedItems.end(), item);
  if (it == mSelectedItems.end()) return;
  mSelectedItems.erase(it);
  // The flag is cleared before the callback, so a script that asks for the selection no longer
  // finds this row.
  item->isSelected = false;
  setUpdate();
  selectionCallback("onUnSelect", index, item->itemText);
}

void GuiListBoxCtrl::addSelection(S32 index) {
  if (!getItem(index)) {
    Con::warnf("GuiListBoxCtrl::addSelection- index out of range!");
    return;
  }
  addSelection(mItems[size_t(index)].get(), index);
}

void GuiListBoxCtrl::removeSelection(S32 index) {
  if (!getItem(index)) {
    Con::warnf("GuiListBoxCtrl::removeSelection - index out of range!");
    return;
  }
  removeSelection(mItems[size_t(index)].get(), index);
}

// An index of -1 clears the selection, and lower ones are ignored without a warning. With multiple
// selection on, the row is added to those already selected.
void GuiListBoxCtrl::setCurSel(S32 index) {
  if (index >= getItemCount()) {
    Con::warnf("GuiListBoxCtrl::setCurSel - index out of range!");
    return;
  }
  if (index == -1) {
    clearSelection();
    return;
  }
  if (index < 0) return;
  addSelection(mItems[size_t(index)].get(), index);
}

void GuiListBoxCtrl::setCurSelRange(S32 start, S32 end) {
  if (mItems.empty()) return;
  const S32 last = getItemCount() - 1;
  // std::clamp needs a lower bound no higher than the upper one, which is why an empty list
  // returned above. The ends may come in either order: 99 and -3 in a list of five select rows 0
  // to 4.
  start = std::clamp(start, 0, last);
  end = std::clamp(end, 0, last);
  const S32 lo = std::min(start, end), hi = std::max(start, end);
  SimObjectPtr<GuiListBoxCtrl> self(this);
  // onSelect may delete items or the control: the count is read again after
  // each one.
  for (S32 i = lo; i <= hi && i < getItemCount(); i++) {
    ListBoxItem* item = mItems[size_t(i)].get();
    if (mMultipleSelections) {
      if (item->isSelected) continue;
    } else {
      // In single mode each row replaces the one before it, so a range of 2 to 4 ends with only
      // row 4 selected, after an onSelect for each newly selected row.
      if (!mSelectedItems.empty() && mSelectedItems.front() == item) continue;
      clearSelection();
    }
    item->isSelected = true;
    mSelectedItems.push_front(item);
    setUpdate();
    selectionCallback("onSelect", i, item->itemText);
    if (!self) return;
  }
}

void GuiListBoxCtrl::clearSelection() {
  // The flags are reset through the stored pointers, so mSelectedItems must hold only live items.
  // No callback is raised.
  for (ListBoxItem* item : mSelectedItems) item->isSelected = false;
  mSelectedItems.clear();
  setUpdate();
}

// The topmost selected row is returned, which need not be the one selected last.
S32 GuiListBoxCtrl::getSelectedItem() const {
  for (size_t i = 0; i < mItems.size(); i++)
    if (mItems[i]->isSelected) return S32(i);
  return -1;
}

std::string GuiListBoxCtrl::getSelectedItems() const {
  // No selection gives "-1" and a single row a bare number such as "3". Rows 0 and 2 give "0 2 ",
  // in list order and with a trailing space.
  if (mSelectedItems.empty()) return "-1";
  if (mSelectedItems.size() == 1) return std::to_string(getSelectedItem());
  std::string out;
  for (size_t i = 0; i < mItems.size(); i++)
    if (mItems[i]->isSelected) out += std::to_string(i) + " ";
  return out;
}

// ---- size

void GuiListBoxCtrl::updateSize() {
  if (!mProfile) return;
  GFont* font = mProfile->mFont.getPointer();
  if (!font) return;  // nothing to measure with until the profile is in use
  S32 width = 1;
  auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
  if (mFitParentWidth && scroll) {
    width = scroll->getContentExtent().x;
  } else {
    // With a widest text of 80, a font height of 14 and ten rows, the control becomes 86 by 160.
    width = widestItem(font) + 6;
  }
  const S32 rowHeight = S32(font->getHeight()) + 2;
  mItemSize.set(width, rowHeight);
  // The product is formed in 64 bits and capped before it is narrowed, so a very long list cannot
  // overflow the height.
  const long long height = (long long)getItemCount() * rowHeight;
  resize(getPosition(), Point2I(width, S32(std::min<long long>(height, 0x3fffffff))));
}

S32 GuiListBoxCtrl::widestItem(GFont* font) {
  // The cache holds for one font only; another font makes every item be measured again. Otherwise
  // the call does not walk the list.
  if (!mWidestValid || mWidestFont != font) {
    mWidest = 1;
    for (const auto& item : mItems) mWidest = std::max(mWidest, S32(font->getStrWidth(item->itemText)));
    mWidestFont = font;
    mWidestValid = true;
  }
  return mWidest;
}

void GuiListBoxCtrl::noteItemWidth(StringTableEntry text) {
  GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
  // A single new width can be merged only into a maximum measured with the font now in use;
  // otherwise the next widestItem call measures everything.
  if (!mWidestValid || !font || mWidestFont != font) {
    mWidestValid = false;
    return;
  }
  mWidest = std::max(mWidest, S32(font->getStrWidth(text)));
}

void GuiListBoxCtrl::forgetItemWidth(StringTableEntry text) {
  GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
  // A text as wide as the maximum may be the one that set it, so the cache is dropped. With a
  // maximum of 70, losing a text of 40 changes nothing.
  if (!mWidestValid || !font || mWidestFont != font || S32(font->getStrWidth(text)) >= mWidest) mWidestValid = false;
}

void GuiListBoxCtrl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  Parent::onParentResized(oldParentExtent, newParentExtent);
  // With mFitParentWidth on, the row width follows the scroll control and has to be read again.
  updateSize();
}

bool GuiListBoxCtrl::onWake() {
  if (!Parent::onWake()) return false;
  updateSize();
  return true;
}

// ---- input

void GuiListBoxCtrl::onMouseDown(const GuiEvent& event) {
  // Without a measured row height no row can be hit, and the division below would have no valid
  // divisor.
  if (mItemSize.y <= 0) return;
  const Point2I local = globalToLocalCoord(event.mousePoint);
  if (local.y < 0) return;
  // With rows 16 high, a click at 37 falls in row 2.
  const S32 row = S32(std::floor(F32(local.y) / F32(mItemSize.y)));
  if (row >= getItemCount()) return;
  ListBoxItem* item = mItems[size_t(row)].get();
  if (!item) return;
  SimObjectPtr<GuiListBoxCtrl> self(this);
  // Callbacks may delete items or the control: the item counts only while
  // it is still in the list.
  auto stillThere = [&] { return self && indexOf(item) >= 0; };

  if (!mMultipleSelections) {
    // The selection before the click is read first, because setCurSel changes it and the
    // double-click tests below need the earlier state.
    const S32 prev = getSelectedItem();
    if (prev != -1 && prev != row) clearSelection();
    setCurSel(row);
    if (!self) return;
    // The first click of a pair selects the row, so the second finds it already selected and
    // counts as a double click.
    if (row == prev && event.mouseClickCount == 2) {
      callIfDefined("onDoubleClick");
      if (!self) return;
    }
    mLastClickItem = stillThere() ? item : nullptr;
    // The alternate command also runs on a third or later quick click, while onDoubleClick needs a
    // count of exactly two.
    if (row == prev && event.mouseClickCount > 1) {
      StringTableEntry alt = getAltConsoleCommand();
      if (alt && alt[0]) execAltConsoleCallback();
    }
    return;
  }

  if (event.modifier & (SI_LCTRL | SI_RCTRL)) {
    // Ctrl toggles the row. Deselecting returns early, so the start of the next Shift range stays
    // where it was.
    if (item->isSelected) {
      removeSelection(item, row);
      return;
    }
    addSelection(item, row);
  } else if (event.modifier & (SI_LSHIFT | SI_RSHIFT)) {
    // The range runs from the last clicked row and adds to the selection. A click on row 2 and a
    // Shift click on row 5 select 2 to 5, and the next Shift range starts from 5.
    if (mLastClickItem) setCurSelRange(std::max(indexOf(mLastClickItem), 0), row);
    else addSelection(item, row);
  } else {
    if (getSelectedItem() != row) clearSelection();
    addSelection(item, row);
  }
  // The selection callbacks have run by now; a pointer to a deleted item must not be kept as the
  // last click.
  if (!stillThere()) {
    if (self) mLastClickItem = nullptr;
    return;
  }
  // This compares with the previous click, so it must come before mLastClickItem is updated below.
  if (item == mLastClickItem && event.mouseClickCount == 2) {
    callIfDefined("onDoubleClick");
    if (!stillThere()) {
      if (self) mLastClickItem = nullptr;
      return;
    }
  }
  mLastClickItem = item;
}

void GuiListBoxCtrl::onMouseDragged(const GuiEvent& event) {
  SimObjectPtr<GuiListBoxCtrl> self(this);
  Parent::onMouseDragged(event);
  // The parent's handler may leave the control deleted, hence the check before the script call.
  if (self) callIfDefined("onMouseDragged");
}

// ---- drawing

void GuiListBoxCtrl::onRenderItem(RectI itemRect, ListBoxItem* item) {
  // The fill is drawn first so that the text lies on top of it.
  if (item->isSelected) qglDrawRectFill(itemRect, mProfile->mFillColor);
  const ColorI& c = mProfile->mFontColor;
  qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
  renderJustifiedText(Point2I(itemRect.point.x + 2, itemRect.point.y), itemRect.extent, item->itemText);
}

void GuiListBoxCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (!mProfile) return;
  const S32 updateBottom = updateRect.point.y + updateRect.extent.y;
  for (S32 i = 0; i < getItemCount(); i++) {
    // All rows have the same height, so rows above the update area are skipped and the first one
    // below ends the loop. With rows of 16 from 0 and an area from 40 to 80, rows 2, 3 and 4 are
    // drawn.
    const S32 rowTop = offset.y + i * mItemSize.y;
    if (rowTop + mItemSize.y <= updateRect.point.y) continue;
    if (rowTop >= updateBottom) break;
    ListBoxItem* item = mItems[size_t(i)].get();
    S32 textShift = 0;
    if (item->hasColor) {
      const RectI box(offset.x + mProfile->mTextOffset.x + 1, rowTop + 6, 5, 5);
      const ColorI fill(componentByte(item->color.red), componentByte(item->color.green),
                        componentByte(item->color.blue), componentByte(item->color.alpha));
      qglDrawRectFill(box, fill);
      // The black frame reaches one pixel past the 5 by 5 box on each side, hence 7 by 7.
      qglDrawRect(RectI(box.point.x - 1, box.point.y - 1, 7, 7), ColorI(0, 0, 0, 255));
      textShift = 6;
    }
    onRenderItem(RectI(offset.x + mProfile->mTextOffset.x + textShift, rowTop, mItemSize.x, mItemSize.y), item);
  }
  // The clip rectangle is left at the update area, whatever drawing the rows set it to.
  qglSetClipRect(updateRect);
}
