#pragma once
// The plain text button, drawn from the profile's bitmap-array frames when the
// profile has them, else as a filled border; base of the picture buttons.
#include "gui/buttons/guiButtonBaseCtrl.h"

class GuiButtonCtrl : public GuiButtonBaseCtrl {
  typedef GuiButtonBaseCtrl Parent;

 public:
  GuiButtonCtrl();
  DECLARE_CONOBJECT(GuiButtonCtrl);

  bool onWake() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  bool hasBitmapArray() const { return mHasTheme; }

 protected:
  // Four nine-piece frames (normal, pressed, highlighted, inactive).
  static constexpr S32 kFrameRects = 36;
  bool mHasTheme = false;  // has-bitmap-array
};
