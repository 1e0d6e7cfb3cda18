#pragma once
// Frames its area with the eight pieces of its profile's bitmap array:
// corners unscaled, edges stretched.
#include "gui/core/guiControl.h"
#include "qgl/textureManager.h"

class GuiBitmapBorderCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum {
    TopLeft, TopRight, Top, Left, Right, BottomLeft, Bottom, BottomRight, PieceCount
  };
  DECLARE_CONOBJECT(GuiBitmapBorderCtrl);

  bool onWake() override;
  void onSleep() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

 protected:
  RectI mPieces[PieceCount];
  TextureHandle mTextureHandle;
};
