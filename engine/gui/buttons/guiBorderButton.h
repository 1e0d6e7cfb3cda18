#pragma once
// A frame-only button: outlines in the highlight font colour show hovering and
// pressing; no caption, no fill.
#include "gui/buttons/guiButtonBaseCtrl.h"

class GuiBorderButtonCtrl : public GuiButtonBaseCtrl {
  typedef GuiButtonBaseCtrl Parent;

 public:
  DECLARE_CONOBJECT(GuiBorderButtonCtrl);
  void onRender(Point2I offset, const RectI& updateRect) override;
};
