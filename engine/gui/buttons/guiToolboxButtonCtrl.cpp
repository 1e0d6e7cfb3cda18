/*
 * Draws a button from up to three pictures: the lowered or hover one stretched over the whole
 * control, then the normal one centred on top at its own size. Without a normal texture the
 * button's text is drawn instead. The picture names persist as fields, while the textures are held
 * only between onWake, which loads them from those names, and onSleep, which releases them. The
 * setters all go through setPicture, so a name set on a sleeping control waits for the next wake.
 */
#include "gui/buttons/guiToolboxButtonCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiToolboxButtonCtrl);

GuiToolboxButtonCtrl::GuiToolboxButtonCtrl() {
  mBounds.extent.set(48, 48);
  mMinExtent.set(16, 16);
  mButtonType = ButtonTypeRadio;
  mHoverTime = 100;
  mNormalBitmapName = StringTable->insert("");
  mLoweredBitmapName = StringTable->insert("sceneeditor/client/images/buttondown");
  mHoverBitmapName = StringTable->insert("sceneeditor/client/images/buttonup");
}

void GuiToolboxButtonCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("normalBitmap", TypeFilename, Offset(mNormalBitmapName, GuiToolboxButtonCtrl));
  addField("loweredBitmap", TypeFilename, Offset(mLoweredBitmapName, GuiToolboxButtonCtrl));
  addField("hoverBitmap", TypeFilename, Offset(mHoverBitmapName, GuiToolboxButtonCtrl));
}

bool GuiToolboxButtonCtrl::onWake() {
  if (!Parent::onWake()) return false;
  setActive(true);
  // Each name is passed back through its own setter, which loads a texture only while mAwake is
  // set, so these calls must follow the parent's wake.
  setNormalBitmap(mNormalBitmapName);
  setLoweredBitmap(mLoweredBitmapName);
  setHoverBitmap(mHoverBitmapName);
  return true;
}

void GuiToolboxButtonCtrl::onSleep() {
  mTextureNormal.release();
  mTextureLowered.release();
  mTextureHover.release();
  Parent::onSleep();
}

void GuiToolboxButtonCtrl::inspectPostApply() {
  // The GUI editor's callback in the base may delete this control.
  SimObjectPtr<GuiToolboxButtonCtrl> alive(this);
  Parent::inspectPostApply();
  if (!alive) return;
  // Only a zero extent takes the picture's size, so 0 x 0 with a 32 x 32 picture becomes 32 x 32.
  // A sleeping control has released its texture and keeps its extent.
  if (mBounds.extent.isZero() && mTextureNormal) {
    TextureObject* tex = mTextureNormal.getObject();
    resize(mBounds.point, Point2I(S32(tex->bitmapWidth), S32(tex->bitmapHeight)));
  }
}

void GuiToolboxButtonCtrl::setPicture(StringTableEntry& field, TextureHandle& texture, const char* name) {
  // A null name counts as empty, and an empty name drops the texture held so far.
  field = StringTable->insert(name ? name : "");
  if (mAwake) {
    if (*field) texture = TextureHandle(field, BitmapTexture, true);
    else texture.release();
  }
  setUpdate();
}

void GuiToolboxButtonCtrl::setNormalBitmap(const char* name) { setPicture(mNormalBitmapName, mTextureNormal, name); }
void GuiToolboxButtonCtrl::setLoweredBitmap(const char* name) {
  setPicture(mLoweredBitmapName, mTextureLowered, name);
}
void GuiToolboxButtonCtrl::setHoverBitmap(const char* name) { setPicture(mHoverBitmapName, mTextureHover, name); }

void GuiToolboxButtonCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (mActive) {
    qglClearModulationColor();
    // Pressed or switched on wins over hovering, so a selected radio button keeps its lowered
    // picture under the mouse. The hover picture does not stand in for a missing lowered one.
    if (mDepressed || mStateOn) {
      if (mTextureLowered) qglDrawBitmapStretch(mTextureLowered.getObject(), RectI(offset, mBounds.extent));
    } else if (mMouseOver) {
      if (mTextureHover) qglDrawBitmapStretch(mTextureHover.getObject(), RectI(offset, mBounds.extent));
    }
  }
  if (mTextureNormal) {
    TextureObject* tex = mTextureNormal.getObject();
    // In a control 48 wide, a picture 32 wide starts at 24 - 16 = 8. One 64 wide starts at -8,
    // overhanging both sides equally.
    const Point2I at(offset.x + mBounds.extent.x / 2 - S32(tex->bitmapWidth) / 2,
                     offset.y + mBounds.extent.y / 2 - S32(tex->bitmapHeight) / 2);
    qglDrawBitmap(tex, at);
    renderChildControls(offset, updateRect);
    return;
  }
  if (mProfile) {
    Point2I textPos = offset + mProfile->mTextOffset;
    // The text shifts only while the button is held down, not while it is merely on.
    if (mDepressed) textPos += Point2I(1, 1);
    setDrawColor(mProfile->mFontColor);
    renderJustifiedText(textPos, mBounds.extent, mButtonText);
  }
}

ConsoleMethod(GuiToolboxButtonCtrl, setNormalBitmap, void, 1, 1, "(name) The centred picture.") {
  object->setNormalBitmap(argv[2]);
}
ConsoleMethod(GuiToolboxButtonCtrl, setLoweredBitmap, void, 1, 1, "(name) The picture behind a pressed button.") {
  object->setLoweredBitmap(argv[2]);
}
ConsoleMethod(GuiToolboxButtonCtrl, setHoverBitmap, void, 1, 1, "(name) The picture behind a hovered button.") {
  object->setHoverBitmap(argv[2]);
}
