#pragma once
// A simple vertical list of text items with optional colour boxes, single or
// multiple selection and script callbacks. It sizes itself to its items (one
// row each) and is meant to sit inside a scroll control; it has no keys.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/stringTable.h"
#include "gui/core/guiControl.h"
#include "core/color.h"

class GFont;

class GuiListBoxCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  struct ListBoxItem {
    StringTableEntry itemText = nullptr;
    bool isSelected = false;
    S32 itemData = 0;
    ColorF color{0.0f, 0.0f, 0.0f, 1.0f};
    bool hasColor = false;
  };

  GuiListBoxCtrl();
  ~GuiListBoxCtrl() override;
  DECLARE_CONOBJECT(GuiListBoxCtrl);
  static void initPersistFields();

  void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;

  // ---- virtual operations, after GuiControl's
  virtual void onRenderItem(RectI itemRect, ListBoxItem* item);

  // ---- items
  // The new item's index, or -1 (with a warning) for a null text or colour.
  S32 insertItem(S32 index, const char* text, S32 itemData = 0, const ColorF* color = nullptr);
  void deleteItem(S32 index);
  void clearItems();
  S32 getItemCount() const { return S32(mItems.size()); }
  const ListBoxItem* getItem(S32 index) const {
    return index >= 0 && index < getItemCount() ? mItems[size_t(index)].get() : nullptr;
  }
  const char* getItemText(S32 index) const;
  void setItemText(S32 index, const char* text);
  S32 findItemText(const char* text, bool caseSensitive = false) const;
  void setItemColor(S32 index, const ColorF& color);
  void clearItemColor(S32 index);

  // ---- selection
  void setMultipleSelection(bool allow) { mMultipleSelections = allow; }
  bool getMultipleSelection() const { return mMultipleSelections; }
  void addSelection(S32 index);
  void removeSelection(S32 index);
  void setCurSel(S32 index);
  void setCurSelRange(S32 start, S32 end = 999999);
  void clearSelection();
  S32 getSelCount() const { return S32(mSelectedItems.size()); }
  S32 getSelectedItem() const;
  std::string getSelectedItems() const;
  const ListBoxItem* getLastClickItem() const { return mLastClickItem; }

  void updateSize();
  Point2I getItemSize() const { return mItemSize; }

 protected:
  S32 indexOf(const ListBoxItem* item) const;
  // Both raise onSelect / onUnSelect, which may delete items or the control.
  void addSelection(ListBoxItem* item, S32 index);
  void removeSelection(ListBoxItem* item, S32 index);
  void selectionCallback(const char* method, S32 index, StringTableEntry text);

  // The widest item text is kept as items come and measured again only when
  // the widest one goes or the font changes.
  S32 widestItem(GFont* font);
  void noteItemWidth(StringTableEntry text);
  void forgetItemWidth(StringTableEntry text);

  // A deque, so that inserting at the front stays cheap.
  std::deque<std::unique_ptr<ListBoxItem>> mItems;
  S32 mWidest = 1;
  bool mWidestValid = false;
  const void* mWidestFont = nullptr;  // the font mWidest was measured with
  // Most recent first; a deque, so that selecting a long range stays linear.
  std::deque<ListBoxItem*> mSelectedItems;
  bool mMultipleSelections = true;
  Point2I mItemSize{10, 20};
  bool mFitParentWidth = true;
  // Compared by identity only; deleting or clearing items forgets it.
  ListBoxItem* mLastClickItem = nullptr;
};
