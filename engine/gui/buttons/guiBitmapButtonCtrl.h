#pragma once
// Buttons drawn from a set of pictures found from one base name by suffix:
// the name itself or "_n" (normal), "_h" (highlight), "_d" (depressed) and
// "_i" (inactive). Without any picture they draw as a plain button.
#include "gui/buttons/guiButtonCtrl.h"
#include "qgl/textureManager.h"

class GuiBitmapButtonCtrl : public GuiButtonCtrl {
  typedef GuiButtonCtrl Parent;

 public:
  enum DrawState { Normal = 0, Highlight = 1, Depressed = 2, Inactive = 3 };
  // Room for a name with its suffix.
  enum { NameBufferSize = 1024 };

  GuiBitmapButtonCtrl();
  DECLARE_CONOBJECT(GuiBitmapButtonCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onSleep() override;
  void inspectPostApply() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  void setBitmap(const char* name);
  StringTableEntry getBitmapName() const { return mBitmapName; }
  const TextureHandle& getTexture(DrawState state) const;

 protected:
  DrawState drawState() const;
  // The texture for a state, falling back as the plain bitmap button does.
  TextureObject* textureFor(DrawState state) const;

  StringTableEntry mBitmapName = nullptr;
  TextureHandle mTextureNormal;
  TextureHandle mTextureHilight;
  TextureHandle mTextureDepressed;
  TextureHandle mTextureInactive;
};

// The bitmap button with its caption drawn over the picture.
class GuiBitmapButtonTextCtrl : public GuiBitmapButtonCtrl {
  typedef GuiBitmapButtonCtrl Parent;

 public:
  DECLARE_CONOBJECT(GuiBitmapButtonTextCtrl);
  void onRender(Point2I offset, const RectI& updateRect) override;
};
