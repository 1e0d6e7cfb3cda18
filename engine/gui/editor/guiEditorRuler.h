#pragma once
// A pixel ruler along the top or the left of the edited area. It follows the
// scrolling of the scroll control named by "refCtrl": ticks every 10 units,
// longer every 20 and 100.
#include "gui/core/guiControl.h"

class GuiScrollCtrl;

class GuiEditorRuler : public GuiControl {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(GuiEditorRuler);
  static void initPersistFields();

  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  // The scrolled content's position (0 or negative), (0, 0) without a
  // scroll control.
  Point2I scrollOrigin() const;
  // Where the tick of a ruler value starts (1, 4 or 6), 0 for no tick.
  static S32 tickStart(S32 value);

 private:
  StringTableEntry mRefCtrl = nullptr;
};
