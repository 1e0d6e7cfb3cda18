#pragma once
// A button with a profile frame, an icon and a text, each placed by a
// location setting and margins.
#include "gui/buttons/guiButtonCtrl.h"
#include "qgl/textureManager.h"

class GuiIconButtonCtrl : public GuiButtonCtrl {
  typedef GuiButtonCtrl Parent;

 public:
  enum IconLocation { IconLocLeft = 0, IconLocRight = 1, IconLocNone = 2 };
  enum TextLocation {
    TextLocNone = 0,
    TextLocBottom = 1,
    TextLocRight = 2,
    TextLocTop = 3,
    TextLocLeft = 4,
    TextLocCenter = 5,
  };
  // Full paths made for "setBitmap" must fit here.
  enum { FullPathSize = 512 };

  GuiIconButtonCtrl();
  DECLARE_CONOBJECT(GuiIconButtonCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onSleep() override;
  void inspectPostApply() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  void setIconBitmap(const char* name);
  const TextureHandle& getIconTexture() const { return mIconTexture; }

 protected:
  void renderBackground(const RectI& rect);

  Point2I mButtonMargin{4, 4};
  StringTableEntry mIconBitmapName = nullptr;
  S32 mIconLocation = IconLocLeft;
  bool mFitBitmapToButton = false;  // "sizeIconToButton"
  S32 mTextLocation = TextLocLeft;
  S32 mTextMargin = 4;
  TextureHandle mIconTexture;
};
