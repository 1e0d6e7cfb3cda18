/*
 * Draws a lowered band two pixels thick in one of three layouts: horizontal and broken by a
 * caption, plain horizontal at mid-height, or vertical at mid-width. The caption layout needs the
 * horizontal type, a non-empty caption and a profile with a font; without a caption or font a
 * horizontal separator falls back to the plain band. The fields set by script are read afresh at
 * each render, so no layout is stored.
 */
#include "gui/controls/guiSeparatorCtrl.h"

#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"
#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiSeparatorCtrl);

namespace {
const EnumTable::Enums kSeparatorTypeEnums[] = {
    {GuiSeparatorCtrl::separatorTypeVertical, "Vertical"},
    {GuiSeparatorCtrl::separatorTypeHorizontal, "Horizontal"},
};
const EnumTable kSeparatorTypeTable(kSeparatorTypeEnums);
}  // namespace

GuiSeparatorCtrl::GuiSeparatorCtrl() {
  mText = StringTable->insert("");
  mBounds.extent.set(12, 35);
}

void GuiSeparatorCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("Caption", TypeString, Offset(mText, GuiSeparatorCtrl));
  addField("Type", TypeEnum, Offset(mSeparatorType, GuiSeparatorCtrl), 1, &kSeparatorTypeTable);
  // Margins from a script may be anything: held where they are set.
  addProtectedField("BorderMargin", TypeS32, Offset(mMargin, GuiSeparatorCtrl),
                    guiSpacingField<GuiSeparatorCtrl, &GuiSeparatorCtrl::mMargin>, &defaultProtectedGetFn);
  addField("Invisible", TypeBool, Offset(mInvisible, GuiSeparatorCtrl));
  addProtectedField("LeftMargin", TypeS32, Offset(mTextLeftMargin, GuiSeparatorCtrl),
                    guiSpacingField<GuiSeparatorCtrl, &GuiSeparatorCtrl::mTextLeftMargin>, &defaultProtectedGetFn);
}

void GuiSeparatorCtrl::onRender(Point2I offset, const RectI& updateRect) {
  Parent::onRender(offset, updateRect);
  // Leaving here skips the renderChildControls call at the end as well as the band.
  if (mInvisible || !mProfile) return;
  const Point2I ext = getExtent();
  const S32 margin = mMargin;
  const S32 textLeftMargin = mTextLeftMargin;
  if (mSeparatorType == separatorTypeHorizontal && mText && mText[0] && !mProfile->mFont.isNull()) {
    GFont* font = mProfile->mFont.getPointer();
    // Centres the band on the text line: a font 14 high gives (14 - 2) / 2 = 6, so the band covers
    // rows 6 and 7.
    const S32 y = offset.y + (S32(font->getHeight()) - 2) / 2;
    S32 x = offset.x + margin;
    if (textLeftMargin > 0) {
      renderSlightlyLoweredBox(RectI(x, y, textLeftMargin, 2), mProfile);
      x += textLeftMargin;
    }
    qglSetModulationColor(ColorF(mProfile->mFontColor.red / 255.0f, mProfile->mFontColor.green / 255.0f,
                                 mProfile->mFontColor.blue / 255.0f, mProfile->mFontColor.alpha / 255.0f));
    const S32 textWidth = S32(qglDrawText(font, Point2I(x, offset.y), mText, mProfile->mFontColors, 9));
    // With margin 2, left margin 10 and a caption 40 wide, the first piece covers 2 to 12, the
    // text 12 to 52, and the second piece runs from 52 to the control's right edge. A caption that
    // reaches that edge leaves no second piece.
    const S32 start = x + textWidth;
    const S32 right = offset.x + ext.x;
    if (right > start) renderSlightlyLoweredBox(RectI(start, y, right - start, 2), mProfile);
  } else if (mSeparatorType == separatorTypeHorizontal) {
    renderSlightlyLoweredBox(RectI(offset.x + margin, offset.y + ext.y / 2, ext.x - 2 * margin, 2), mProfile);
  } else {
    // At the default 12 by 35 with margin 2, the band starts at (6, 2) and is 31 high.
    renderSlightlyLoweredBox(RectI(offset.x + ext.x / 2, offset.y + margin, 2, ext.y - 2 * margin), mProfile);
  }
  renderChildControls(offset, updateRect);
}
