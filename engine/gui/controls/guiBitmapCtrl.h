#pragma once
// Shows one picture: stretched over the control, cut from a source
// rectangle, or tiled with a scrollable offset.
#include "gui/core/guiControl.h"
#include "qgl/textureManager.h"

class GuiBitmapCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiBitmapCtrl();
  DECLARE_CONOBJECT(GuiBitmapCtrl);
  static void initPersistFields();

  void inspectPostApply() override;
  bool onWake() override;
  void onSleep() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  void setBitmap(const char* name, bool resize = false);
  // The tiling offset, brought into 0 .. 255 after adding half the picture.
  void setValue(S32 x, S32 y);
  Point2I getStartPoint() const { return mStartPoint; }
  const TextureHandle& getTexture() const { return mTextureHandle; }

 protected:
  static bool setBitmapField(ConsoleObject* obj, const char* data);
  static const char* getBitmapField(ConsoleObject* obj, const char* data);
  bool sourceRectUsable() const {
    return mUseSourceRect && mSourceRect.extent.x > 0 && mSourceRect.extent.y > 0;
  }

  StringTableEntry mBitmapName = nullptr;
  TextureHandle mTextureHandle;
  Point2I mStartPoint{0, 0};
  bool mWrap = false;
  bool mUseSourceRect = false;
  RectI mSourceRect{0, 0, 0, 0};
};
