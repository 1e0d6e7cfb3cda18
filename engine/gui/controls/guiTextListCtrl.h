#pragma once
// A one-column grid whose rows are entries of text with an id and an active
// flag. A row's text may hold tab-separated columns drawn at fixed offsets.
// The pop-up lists and the menu bar's item list derive from it.
#include <deque>
#include <string>
#include <vector>

#include "core/tVector.h"
#include "gui/controls/guiArrayCtrl.h"

class GuiTextListCtrl : public GuiArrayCtrl {
  typedef GuiArrayCtrl Parent;

 public:
  struct Entry {
    std::string text;
    S32 id = 0;
    bool active = true;
    S32 width = -1;  // getRowWidth, measured with the current font; -1 unknown
  };

  GuiTextListCtrl();
  ~GuiTextListCtrl() override;
  DECLARE_CONOBJECT(GuiTextListCtrl);
  static void initPersistFields();

  void onCellSelected(Point2I cell) override;
  void setSize(Point2I newSize) override;
  void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
  bool onWake() override;
  void onRemove() override;
  bool onKeyDown(const GuiEvent& event) override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;

  // ---- virtual operations, after GuiArrayCtrl's
  virtual void setCellSize(const Point2I& size) { mCellSize = size; }
  virtual void getCellSize(Point2I& size) { size = mCellSize; }
  virtual void addEntry(S32 id, const char* text);
  virtual void insertEntry(S32 id, const char* text, S32 index);
  virtual void removeEntry(S32 index);
  virtual void sort(S32 column, bool increasing = true);
  virtual void sortNumerical(S32 column, bool increasing = true);

  U32 getEntryCount() const { return U32(mList.size()); }
  const Entry* getEntry(S32 row) const {
    return row >= 0 && size_t(row) < mList.size() ? &mList[size_t(row)] : nullptr;
  }
  void setEntry(S32 id, const char* text);
  void setEntryActive(S32 id, bool active);
  bool isEntryActive(S32 id) const;
  S32 findEntryById(S32 id) const;
  S32 findEntryByText(const char* text) const;
  void removeEntryById(S32 id);
  void clear();
  S32 getSelectedId() const;
  S32 getSelectedRow() const { return mSelectedCell.y; }
  const char* getSelectedText() const;
  S32 getRowWidth(const Entry& entry);
  const Vector<S32>& getColumns() const { return mColumnOffsets; }

 protected:
  void entriesChanged() { setSize(Point2I(1, S32(mList.size()))); }
  // Width bookkeeping: the widest row, and how many rows are that wide, are
  // kept as rows come, and measured again only when the last row that wide
  // goes or changes.
  void noteWidth(Entry& entry);
  void forgetWidth(const Entry& entry);
  S32 widestRow();

  // A deque, so that rows inserted or removed at the top stay cheap.
  std::deque<Entry> mList;
  bool mEnumerate = false;
  bool mResizeCell = true;
  Vector<S32> mColumnOffsets;
  bool mFitParentWidth = true;
  bool mClipColumnText = false;

  S32 mWidest = 1;
  S32 mWidestCount = 0;  // rows exactly mWidest wide
  bool mWidestValid = true;
  const void* mMeasuredWith = nullptr;  // the font the cached widths came from
};
