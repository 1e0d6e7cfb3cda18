/*
 * Draws a caption over the profile's themed frames or, lacking those, over a filled border. onWake
 * decides once whether the theme has enough rectangles, and onRender follows that result.
 */
#include "gui/buttons/guiButtonCtrl.h"

#include "core/stringTable.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiTypes.h"

IMPLEMENT_CONOBJECT(GuiButtonCtrl);

GuiButtonCtrl::GuiButtonCtrl() {
  mBounds.extent.set(140, 30);
  mButtonText = StringTable->insert("", true);
}

bool GuiButtonCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // Four frames of nine pieces need 36 rectangles; a profile with 35 counts as having no theme.
  mHasTheme = mProfile && mProfile->constructBitmapArray() >= kFrameRects;
  return true;
}

void GuiButtonCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const RectI rect(offset, mBounds.extent);
  if (mProfile) {
    const ColorI& fontColor =
        mActive ? (mMouseOver ? mProfile->mFontColorHL : mProfile->mFontColor) : mProfile->mFontColorNA;
    S32 state = 4;
    // Hover is tested first, so a button held down under the mouse draws frame 3 and shows the
    // press by its shifted caption.
    if (mMouseOver) state = 3;
    else if (mDepressed || mStateOn) state = 2;
    else if (mActive) state = 1;
    if (mHasTheme) {
      renderSizableBitmapBordersFilled(rect, state, mProfile);
    } else if (mProfile->mBorder != 0) {
      const bool down = mDepressed || mStateOn;
      renderFilledBorderColors(rect, down ? mProfile->mBorderColorHL : mProfile->mBorderColor,
                               down ? mProfile->mFillColorHL : mProfile->mFillColor);
    }
    Point2I textPos = offset;
    if (mDepressed) textPos += Point2I(1, 1);
    setDrawColor(fontColor);
    renderJustifiedText(textPos, mBounds.extent, mButtonText);
  }
  renderChildControls(offset, updateRect);
}
