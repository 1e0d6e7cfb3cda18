/*
 * Draws a button as three layers: a background chosen by state, an optional icon, and an optional
 * caption placed relative to that icon. The icon's name is kept at all times, but its texture
 * exists just between onWake and onSleep, so setIconBitmap loads at once when awake and otherwise
 * leaves the loading to onWake. The background uses the profile's bitmap rectangles if there are
 * some and simple boxes if not. Nothing but child controls is drawn without a profile.
 */
#include "gui/buttons/guiIconButtonCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiTypes.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"
#include "console/mathTypes.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiIconButtonCtrl);

namespace {
const EnumTable::Enums kIconLocEnums[] = {
    {GuiIconButtonCtrl::IconLocLeft, "Left"},
    {GuiIconButtonCtrl::IconLocRight, "Right"},
    {GuiIconButtonCtrl::IconLocNone, "None"},
};
const EnumTable kIconLocTable(kIconLocEnums);

const EnumTable::Enums kTextLocEnums[] = {
    {GuiIconButtonCtrl::TextLocNone, "None"},   {GuiIconButtonCtrl::TextLocBottom, "Bottom"},
    {GuiIconButtonCtrl::TextLocRight, "Right"}, {GuiIconButtonCtrl::TextLocTop, "Top"},
    {GuiIconButtonCtrl::TextLocLeft, "Left"},   {GuiIconButtonCtrl::TextLocCenter, "Center"},
};
const EnumTable kTextLocTable(kTextLocEnums);
}  // namespace

GuiIconButtonCtrl::GuiIconButtonCtrl() {
  mBounds.extent.set(140, 30);
  mIconBitmapName = StringTable->insert("");
}

void GuiIconButtonCtrl::initPersistFields() {
  Parent::initPersistFields();
  // Margins from a script may be anything: held where they are set.
  addProtectedField("buttonMargin", TypePoint2I, Offset(mButtonMargin, GuiIconButtonCtrl),
                    guiSpacingPointField<GuiIconButtonCtrl, &GuiIconButtonCtrl::mButtonMargin>, &defaultProtectedGetFn);
  addField("iconBitmap", TypeFilename, Offset(mIconBitmapName, GuiIconButtonCtrl));
  addField("iconLocation", TypeEnum, Offset(mIconLocation, GuiIconButtonCtrl), 1, &kIconLocTable);
  addField("sizeIconToButton", TypeBool, Offset(mFitBitmapToButton, GuiIconButtonCtrl));
  addField("textLocation", TypeEnum, Offset(mTextLocation, GuiIconButtonCtrl), 1, &kTextLocTable);
  addProtectedField("textMargin", TypeS32, Offset(mTextMargin, GuiIconButtonCtrl),
                    guiSpacingField<GuiIconButtonCtrl, &GuiIconButtonCtrl::mTextMargin>, &defaultProtectedGetFn);
}

bool GuiIconButtonCtrl::onWake() {
  if (!Parent::onWake()) return false;
  setActive(true);
  // Loads the icon named while the control was asleep, or released by the last onSleep.
  setIconBitmap(mIconBitmapName);
  // Fills the rectangle list that renderBackground tests to choose between bitmap frames and
  // boxes.
  if (mProfile) mProfile->constructBitmapArray();
  return true;
}

void GuiIconButtonCtrl::onSleep() {
  mIconTexture.release();
  Parent::onSleep();
}

void GuiIconButtonCtrl::inspectPostApply() {
  // The GUI editor's callback in the base may delete this control.
  SimObjectPtr<GuiIconButtonCtrl> alive(this);
  Parent::inspectPostApply();
  if (!alive) return;
  // A control with zero extent is sized to its icon plus 4 pixels each way: a 32 by 32 icon gives
  // 36 by 36.
  if (mBounds.extent.isZero() && mIconTexture) {
    TextureObject* tex = mIconTexture.getObject();
    resize(mBounds.point, Point2I(S32(tex->bitmapWidth) + 4, S32(tex->bitmapHeight) + 4));
  }
}

void GuiIconButtonCtrl::setIconBitmap(const char* name) {
  // Null is stored as the empty name, which releases the icon when awake.
  mIconBitmapName = StringTable->insert(name ? name : "");
  if (mAwake) {
    if (*mIconBitmapName) {
      mIconTexture = TextureHandle(mIconBitmapName, BitmapTexture, true);
      // The name stays stored after a failed load, so the next onWake tries it again; until then
      // the button draws without an icon.
      if (!mIconTexture) Con::errorf("GuiIconButtonCtrl::setIconBitmap - no picture \"%s\"", mIconBitmapName);
    } else {
      mIconTexture.release();
    }
  }
  setUpdate();
}

// Reads mProfile without a test; onRender calls it after ruling out null.
void GuiIconButtonCtrl::renderBackground(const RectI& rect) {
  const bool down = mDepressed || mStateOn;
  if (mProfile->mBitmapArrayRects.empty()) {
    if (down) renderLoweredBox(rect, mProfile);
    else if (mMouseOver && mActive) renderRaisedBox(rect, mProfile);
    else renderFilledBorderColors(rect, mProfile->mBorderColorNA, mProfile->mFillColorNA);
    return;
  }
  // Frame numbers differ from GuiButtonCtrl's: here 2 is hover and 3 is pressed. Pressed or on is
  // tested first and so wins over hover, and hover counts just while the button is active.
  S32 state = 4;
  if (down) state = 3;
  else if (mMouseOver && mActive) state = 2;
  else if (mActive) state = 1;
  // A border value of -2 selects the sizable frame drawing; other values use the fixed one.
  if (mProfile->mBorder == -2) renderSizableBitmapBordersFilled(rect, state, mProfile);
  else renderFixedBitmapBordersFilled(rect, state, mProfile);
}

void GuiIconButtonCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (!mProfile) {
    renderChildControls(offset, updateRect);
    return;
  }
  const RectI rect(offset, mBounds.extent);
  const ColorI& fontColor = mActive ? mProfile->mFontColor : mProfile->mFontColorNA;
  renderBackground(rect);

  // With the location set to none the icon counts as absent, so the caption leaves no room for it
  // either.
  TextureObject* icon = mIconLocation != IconLocNone ? mIconTexture.getObject() : nullptr;
  S32 iconWidth = 0;
  if (icon) {
    qglClearModulationColor();
    if (mFitBitmapToButton) {
      // The margin is taken off both sides: a 140 by 30 button with margins of 4 leaves the icon
      // 132 by 22, whatever its own proportions. The icon location plays no part in this case.
      qglDrawBitmapStretch(icon, RectI(offset + mButtonMargin, mBounds.extent - mButtonMargin * 2));
    } else {
      const Point2I size(S32(icon->bitmapWidth), S32(icon->bitmapHeight));
      Point2I at = offset + mButtonMargin;
      // Right means the lower right corner: a 16 by 16 icon with margins of 4 in a 140 by 30
      // button lands at 120, 10. The left position starts at the margin from the top left.
      if (mIconLocation == IconLocRight) at = offset + mBounds.extent - size - mButtonMargin;
      qglDrawBitmapStretch(icon, RectI(at, size));
    }
    iconWidth = S32(icon->bitmapWidth);
  }

  GFont* font = mProfile->mFont.getPointer();
  if (mTextLocation != TextLocNone && font && mButtonText) {
    const S32 textY = offset.y + (mBounds.extent.y - S32(font->getHeight())) / 2;
    bool draw = true;
    S32 textX = 0;
    if (mTextLocation == TextLocRight) {
      // With a text margin of 4, an icon 16 wide and a button margin of 4, the text starts 24 from
      // the left edge; without an icon it starts at 4.
      textX = offset.x + mTextMargin + (icon ? iconWidth + mButtonMargin.x : 0);
    } else if (mTextLocation == TextLocCenter) {
      const S32 textWidth = S32(font->getStrWidth(mButtonText));
      // Centres icon width and text together, then steps past the icon: for a width of 140, an
      // icon of 16 and a text of 60, the text starts at 32 + 16 = 48. Without the icon it starts
      // at 40.
      textX = icon ? offset.x + (mBounds.extent.x - iconWidth - textWidth) / 2 + iconWidth
                   : offset.x + (mBounds.extent.x - textWidth) / 2;
    } else {
      draw = false;  // "Bottom", "Top" and "Left" place no text
    }
    if (draw) {
      setDrawColor(fontColor);
      qglDrawText(font, Point2I(textX, textY), mButtonText, mProfile->mFontColors, 9);
    }
  }
  renderChildControls(offset, updateRect);
}

ConsoleMethod(GuiIconButtonCtrl, setBitmap, void, 1, 1, "(path) Sets the icon, relative to the current folder.") {
  char full[GuiIconButtonCtrl::FullPathSize];
  Platform::makeFullPath(argv[2], full, sizeof full);
  // A cut path would name another file.
  if (Platform::strLen(full) + 1 >= sizeof full) {
    Con::errorf("GuiIconButtonCtrl::setBitmap - path too long: %.64s...", argv[2]);
    return;
  }
  object->setIconBitmap(full);
}
