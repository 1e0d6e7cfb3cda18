/*
 * Loads the pictures of a button from one base name and draws the one that fits its state.
 * setBitmap stores the name and, while the control is awake, fills four texture handles; onWake
 * calls it again with the stored name, and onSleep releases textures. Rendering goes from
 * drawState to a texture, and a null texture hands the drawing to the plain button in the base
 * class. The text variant adds the caption over the picture.
 */
#include "gui/buttons/guiBitmapButtonCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiTypes.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiBitmapButtonCtrl);
IMPLEMENT_CONOBJECT(GuiBitmapButtonTextCtrl);

namespace {
// The texture of `base` + `suffix`, or a null handle.
TextureHandle loadSuffixed(const char* base, const char* suffix) {
  char name[GuiBitmapButtonCtrl::NameBufferSize];
  Platform::sprintf(name, sizeof name, "%s%s", base, suffix);
  return TextureHandle(name, BitmapTexture, true);
}
}  // namespace

GuiBitmapButtonCtrl::GuiBitmapButtonCtrl() {
  mBounds.extent.set(140, 30);
  mBitmapName = StringTable->insert("");
}

void GuiBitmapButtonCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("bitmap", TypeFilename, Offset(mBitmapName, GuiBitmapButtonCtrl));
}

bool GuiBitmapButtonCtrl::onWake() {
  if (!Parent::onWake()) return false;
  setActive(true);
  // A name set while asleep was merely stored; this call loads its textures.
  setBitmap(mBitmapName);
  return true;
}

void GuiBitmapButtonCtrl::onSleep() {
  // The inactive picture is replaced at the next setBitmap.
  mTextureNormal.release();
  mTextureHilight.release();
  mTextureDepressed.release();
  Parent::onSleep();
}

void GuiBitmapButtonCtrl::inspectPostApply() {
  // The GUI editor's callback in the base may delete this control.
  SimObjectPtr<GuiBitmapButtonCtrl> alive(this);
  Parent::inspectPostApply();
  if (!alive) return;
  // A control with zero extent takes the size of its normal picture, so without that picture its
  // size stays as it is.
  if (mBounds.extent.isZero() && mTextureNormal) {
    TextureObject* tex = mTextureNormal.getObject();
    resize(mBounds.point, Point2I(S32(tex->bitmapWidth), S32(tex->bitmapHeight)));
  }
}

void GuiBitmapButtonCtrl::setBitmap(const char* name) {
  if (!name) name = "";
  // Every picture name is the base plus a two-letter suffix: a base that
  // leaves no room for one would name another file once cut.
  if (Platform::strLen(name) + 3 > NameBufferSize) {
    Con::errorf("GuiBitmapButtonCtrl::setBitmap - bitmap name too long (%u bytes, at most %d)",
                Platform::strLen(name), NameBufferSize - 3);
    return;
  }
  mBitmapName = StringTable->insert(name);
  // Asleep, the name is enough: onWake passes it back here to load the pictures.
  if (!mAwake) return;

  if (!*name) {
    mTextureNormal.release();
    mTextureHilight.release();
    mTextureDepressed.release();
    mTextureInactive.release();
  } else {
    mTextureNormal = TextureHandle(name, BitmapTexture, true);
    // The order matters, since each fallback copies a handle settled before it: highlight takes
    // normal, depressed takes highlight, inactive takes normal. With just "ok" and "ok_h" on disk,
    // the depressed state shows "ok_h" and the inactive one "ok".
    if (!mTextureNormal) mTextureNormal = loadSuffixed(name, "_n");
    mTextureHilight = loadSuffixed(name, "_h");
    if (!mTextureHilight) mTextureHilight = mTextureNormal;
    mTextureDepressed = loadSuffixed(name, "_d");
    if (!mTextureDepressed) mTextureDepressed = mTextureHilight;
    mTextureInactive = loadSuffixed(name, "_i");
    if (!mTextureInactive) mTextureInactive = mTextureNormal;
    if (!mTextureNormal)
      Con::errorf("GuiBitmapButtonCtrl::setBitmap - no picture \"%s\" or \"%s_n\"; drawn as a plain button", name,
                  name);
  }
  setUpdate();
}

const TextureHandle& GuiBitmapButtonCtrl::getTexture(DrawState state) const {
  switch (state) {
    case Highlight: return mTextureHilight;
    case Depressed: return mTextureDepressed;
    case Inactive: return mTextureInactive;
    default: return mTextureNormal;
  }
}

GuiBitmapButtonCtrl::DrawState GuiBitmapButtonCtrl::drawState() const {
  // The first match wins: inactive hides all else, and a toggle that is on looks depressed even
  // while the mouse is over it.
  if (!mActive) return Inactive;
  if (mDepressed || mStateOn) return Depressed;
  if (mMouseOver) return Highlight;
  return Normal;
}

TextureObject* GuiBitmapButtonCtrl::textureFor(DrawState state) const {
  switch (state) {
    case Highlight: return (mTextureHilight ? mTextureHilight : mTextureNormal).getObject();
    // Depressed needs no fallback at this point because setBitmap has already filled a missing one
    // from the highlight handle.
    case Depressed: return mTextureDepressed.getObject();
    case Inactive: return (mTextureInactive ? mTextureInactive : mTextureNormal).getObject();
    default: return mTextureNormal.getObject();
  }
}

void GuiBitmapButtonCtrl::onRender(Point2I offset, const RectI& updateRect) {
  TextureObject* texture = textureFor(drawState());
  if (!texture) {
    Parent::onRender(offset, updateRect);
    return;
  }
  // Removes a tint left by earlier drawing, which would otherwise colour the picture.
  qglClearModulationColor();
  qglDrawBitmapStretch(texture, RectI(offset, mBounds.extent));
  // The base onRender draws the children in the plain case; this path skips it and must draw them
  // itself.
  renderChildControls(offset, updateRect);
}

void GuiBitmapButtonTextCtrl::onRender(Point2I offset, const RectI& updateRect) {
  TextureObject* texture = nullptr;
  switch (drawState()) {
    case Normal: texture = mTextureNormal.getObject(); break;
    case Highlight: texture = mTextureHilight.getObject(); break;
    case Depressed: texture = mTextureDepressed.getObject(); break;
    case Inactive: texture = (mTextureInactive ? mTextureInactive : mTextureNormal).getObject(); break;
  }
  if (!texture) {
    Parent::onRender(offset, updateRect);
    return;
  }
  qglClearModulationColor();
  qglDrawBitmapStretch(texture, RectI(offset, mBounds.extent));
  if (mProfile) {
    Point2I textPos = offset + mProfile->mTextOffset;
    // Just a held press shifts the caption by a pixel; a button that is merely on shows the
    // depressed picture with its caption unmoved.
    if (mDepressed) textPos += Point2I(1, 1);
    setDrawColor(mProfile->mFontColor);
    renderJustifiedText(textPos, mBounds.extent, mButtonText);
  }
  renderChildControls(offset, updateRect);
}

ConsoleMethod(GuiBitmapButtonCtrl, setBitmap, void, 1, 1, "(name) Sets the base name of the button's pictures.") {
  object->setBitmap(argv[2]);
}
