#pragma once
// A container that arranges its children in a grid of rows of equal height
// and columns whose widths come from a list.
#include "core/tVector.h"
#include "gui/core/guiControl.h"

class GuiControlArrayControl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiControlArrayControl();
  DECLARE_CONOBJECT(GuiControlArrayControl);
  static void initPersistFields();

  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void inspectPostApply() override;

 protected:
  // Left edge and width of each column; false (with a console error) when
  // the settings cannot make a grid.
  bool buildColumns(Vector<S32>& left, Vector<S32>& width);

  S32 mCols = 0;
  Vector<S32> mColumnSizes;  // -1: the rest of the width
  S32 mRowSize = 30;
  S32 mRowSpacing = 2;
  S32 mColSpacing = 0;
};
