#pragma once
// A container that arranges its visible children in equal cells, as many
// columns as fit its width, and takes the height of the rows it uses.
#include "gui/containers/guiContainerUtil.h"
#include "gui/core/guiControl.h"

class GuiDynamicCtrlArrayControl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiDynamicCtrlArrayControl();
  DECLARE_CONOBJECT(GuiDynamicCtrlArrayControl);
  static void initPersistFields();

  // Places the children in their cells. A child appended to an array whose
  // last layout still holds (same width, cells and spacing, no child added,
  // taken or changed through its fields since, the previous last child as it
  // was left) is placed alone
  // in the next cell, where the whole layout would put it, so adding n
  // children one by one costs n placements.
  void refresh();

  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void addObject(SimObject* obj) override;
  void onChildResized(GuiControl* child) override;
  void inspectPostApply() override;

  S32 getColCount() const { return mCols; }

 protected:
  S32 mCols = 0;  // recomputed by every layout
  S32 mColSize = 64;
  S32 mRowSize = 64;
  S32 mRowSpacing = 0;
  S32 mColSpacing = 0;
  bool mResizing = false;

 private:
  void placeChild(SimObject* obj, S32& n, S32& lastRow);
  void finishLayout(S32 lastRow);
  bool appendHolds(SimObject* obj) const;
  void placeAppended(SimObject* obj);
  void noteLayout(U32 count, U64 lastSerial, S32 placed, S32 lastRow);

  // What the last whole layout left.
  struct LaidOut {
    GuiAppendedLayout list;
    S32 width = 0, colSize = 0, rowSize = 0, rowSpacing = 0, colSpacing = 0;
    S32 placed = 0;  // visible children placed
    S32 lastRow = 0;
  };
  LaidOut mLaidOut;
};
