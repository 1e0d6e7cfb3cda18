#pragma once
// A tool-palette button: a centred normal picture over a lowered or hover
// picture; a radio button by default.
#include "gui/buttons/guiButtonCtrl.h"
#include "qgl/textureManager.h"

class GuiToolboxButtonCtrl : public GuiButtonCtrl {
  typedef GuiButtonCtrl Parent;

 public:
  GuiToolboxButtonCtrl();
  DECLARE_CONOBJECT(GuiToolboxButtonCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onSleep() override;
  void inspectPostApply() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  void setNormalBitmap(const char* name);
  void setLoweredBitmap(const char* name);
  void setHoverBitmap(const char* name);
  const TextureHandle& getNormalTexture() const { return mTextureNormal; }

 protected:
  // Interns the name into the field and, while awake, loads or releases the
  // texture.
  void setPicture(StringTableEntry& field, TextureHandle& texture, const char* name);

  StringTableEntry mNormalBitmapName = nullptr;
  StringTableEntry mLoweredBitmapName = nullptr;
  StringTableEntry mHoverBitmapName = nullptr;
  TextureHandle mTextureNormal;
  TextureHandle mTextureLowered;
  TextureHandle mTextureHover;
};
