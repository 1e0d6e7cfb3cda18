#pragma once
// A separating band, vertical or horizontal, optionally with a caption at the
// left of a horizontal one.
#include "gui/core/guiControl.h"

class GuiSeparatorCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum SeparatorType { separatorTypeVertical = 0, separatorTypeHorizontal = 1 };

  GuiSeparatorCtrl();
  DECLARE_CONOBJECT(GuiSeparatorCtrl);
  static void initPersistFields();

  void onRender(Point2I offset, const RectI& updateRect) override;

 private:
  StringTableEntry mText = nullptr;
  S32 mSeparatorType = separatorTypeVertical;
  S32 mMargin = 2;
  bool mInvisible = false;
  S32 mTextLeftMargin = 0;
};
