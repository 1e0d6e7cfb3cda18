#pragma once
// A splash picture that fades in from black, stays, and fades out again;
// scripts poll `done`, and a click or key raises "click".
#include "gui/controls/guiBitmapCtrl.h"

class GuiFadeinBitmapCtrl : public GuiBitmapCtrl {
  typedef GuiBitmapCtrl Parent;

 public:
  DECLARE_CONOBJECT(GuiFadeinBitmapCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onMouseDown(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;

  // The black overlay's alpha `elapsed` ms after waking (sets `done` at the end).
  U8 overlayAlpha(U32 elapsed);
  bool isDone() const { return mDone; }

 private:
  U32 mWakeTime = 0;
  S32 mFadeinTime = 1000;
  S32 mWaitTime = 2000;
  S32 mFadeoutTime = 1000;
  bool mDone = false;
};
