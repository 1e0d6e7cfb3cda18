#pragma once
// A large picture drawn from 256 x 256 tiles, stretched over the control or
// repeated at its own size.
#include "gui/core/guiControl.h"
#include "qgl/chunkedTexture.h"

class GuiChunkedBitmapCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiChunkedBitmapCtrl();
  ~GuiChunkedBitmapCtrl() override;
  DECLARE_CONOBJECT(GuiChunkedBitmapCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onSleep() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  void setBitmap(const char* name);
  const ChunkedTextureHandle& getTexture() const { return mTexHandle; }
  // Draws the picture stretched into the rectangle.
  void renderRegion(const Point2I& offset, const Point2I& extent);

 private:
  StringTableEntry mBitmapName = nullptr;
  bool mUseVariable = false;
  bool mTile = false;
  ChunkedTextureHandle mTexHandle;
};
