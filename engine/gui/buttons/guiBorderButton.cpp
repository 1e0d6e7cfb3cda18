/*
 * Draws nothing but outlines and child controls; an inactive button or one without a profile shows
 * just its children.
 */
#include "gui/buttons/guiBorderButton.h"

#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiBorderButtonCtrl);

namespace {
// Shrinks by d on each side: 140 by 30 with d 2 becomes 136 by 26.
RectI insetBy(const RectI& r, S32 d) { return RectI(r.point.x + d, r.point.y + d, r.extent.x - 2 * d, r.extent.y - 2 * d); }
}  // namespace

void GuiBorderButtonCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const RectI rect(offset, mBounds.extent);
  if (mActive && mProfile) {
    const ColorI& color = mProfile->mFontColorHL;
    if (mMouseOver) {
      qglDrawRect(insetBy(rect, 2), color);
    }
    if (mStateOn || mDepressed) {
      qglDrawRect(rect, color);
      qglDrawRect(insetBy(rect, 1), color);
    }
  }
  renderChildControls(offset, updateRect);
}
