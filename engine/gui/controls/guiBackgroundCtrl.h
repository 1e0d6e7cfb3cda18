#pragma once
// A plain container that draws only its children.
#include "gui/core/guiControl.h"

class GuiBackgroundCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiBackgroundCtrl() { mIsContainer = true; }
  DECLARE_CONOBJECT(GuiBackgroundCtrl);
  void onRender(Point2I offset, const RectI& updateRect) override { renderChildControls(offset, updateRect); }
};
