#pragma once
// A container that arranges its visible children in equal cells, as many
// columns as fit its width, and takes the height of the rows it uses.
#include "gui/core/guiControl.h"

class GuiDynamicCtrlArrayControl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiDynamicCtrlArrayControl();
  DECLARE_CONOBJECT(GuiDynamicCtrlArrayControl);
  static void initPersistFields();

  // Places the children in their cells.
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
};
