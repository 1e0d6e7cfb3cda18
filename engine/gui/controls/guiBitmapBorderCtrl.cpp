/*
 * Draws a frame from eight bitmap pieces. Waking takes the texture and copies the piece rectangles
 * from the profile, and fails if there are too few; rendering then places the corners at their own
 * size and stretches the edges between them. Sleeping releases the texture, and without it no
 * frame is drawn.
 */
#include "gui/controls/guiBitmapBorderCtrl.h"

#include "console/console.h"
#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiBitmapBorderCtrl);

bool GuiBitmapBorderCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // No profile (GuiDefaultProfile deleted) gives no pieces: the wake fails
  // as it does for a bitmap of fewer than 8.
  if (mProfile) mTextureHandle = mProfile->mTextureHandle;
  if (!mProfile || mProfile->constructBitmapArray() < PieceCount) {
    Con::errorf("GuiBitmapBorderCtrl::onWake - %s: %s", getIdString(),
                mProfile ? "the profile's bitmap has fewer than 8 pieces" : "no profile to take the 8 pieces from");
    mTextureHandle.release();
    // Undo the base wake so that the profile count stays balanced.
    Parent::onSleep();
    return false;
  }
  // The index is both the enum value and the place in the profile's array, so the bitmap must hold
  // its pieces in enum order: both top corners, top, left, right, bottom left, bottom, bottom
  // right.
  for (S32 i = 0; i < PieceCount; i++) mPieces[i] = mProfile->mBitmapArrayRects[U32(i)];
  return true;
}

void GuiBitmapBorderCtrl::onSleep() {
  mTextureHandle.release();
  Parent::onSleep();
}

void GuiBitmapBorderCtrl::onRender(Point2I offset, const RectI& updateRect) {
  renderChildControls(offset, updateRect);
  // Drawing the children can leave a narrower clip rectangle behind, which would cut the frame.
  qglSetClipRect(updateRect);
  if (!mProfile || !mTextureHandle) return;
  const S32 w = getWidth(), h = getHeight();
  const RectI* p = mPieces;
  if (mProfile->mOpaque) {
    // The area inside the edges: a 100 x 60 control with edges 8 pixels thick leaves 84 x 44. A
    // control smaller than its edges gives no valid rectangle and is not filled.
    const RectI inner(offset.x + p[Left].extent.x, offset.y + p[Top].extent.y,
                      w - p[Right].extent.x - p[Left].extent.x, h - p[Bottom].extent.y - p[Top].extent.y);
    if (inner.isValidRect()) qglDrawRectFill(inner, mProfile->mFillColor);
  }
  qglClearModulationColor();
  TextureObject* t = mTextureHandle.getObject();
  qglDrawBitmapSubRect(t, offset, p[TopLeft]);
  qglDrawBitmapSubRect(t, Point2I(offset.x + w - p[TopRight].extent.x, offset.y), p[TopRight]);
  qglDrawBitmapSubRect(t, Point2I(offset.x, offset.y + h - p[BottomLeft].extent.y), p[BottomLeft]);
  qglDrawBitmapSubRect(t, Point2I(offset.x + w - p[BottomRight].extent.x, offset.y + h - p[BottomRight].extent.y),
                  p[BottomRight]);

  // Edges come from their piece less one pixel at both ends along the edge.
  // An edge with no room between its corners is not drawn.
  auto edge = [t](const RectI& dest, RectI src, bool horizontal) {
    if (!dest.isValidRect()) return;
    if (horizontal) {
      src.point.x += 1;
      src.extent.x -= 2;
    } else {
      src.point.y += 1;
      src.extent.y -= 2;
    }
    qglDrawBitmapStretchSubRect(t, dest, src);
  };
  // Each edge starts where one corner ends and stops at the next, so its length comes from the
  // corner sizes: 100 wide with 8 pixel corners leaves 84. Its thickness comes from the edge piece
  // itself.
  edge(RectI(offset.x + p[TopLeft].extent.x, offset.y, w - p[TopRight].extent.x - p[TopLeft].extent.x, p[Top].extent.y),
       p[Top], true);
  edge(RectI(offset.x, offset.y + p[TopLeft].extent.y, p[Left].extent.x,
             h - p[BottomLeft].extent.y - p[TopLeft].extent.y),
       p[Left], false);
  edge(RectI(offset.x + w - p[Right].extent.x, offset.y + p[TopRight].extent.y, p[Right].extent.x,
             h - p[BottomRight].extent.y - p[TopRight].extent.y),
       p[Right], false);
  edge(RectI(offset.x + p[BottomLeft].extent.x, offset.y + h - p[Bottom].extent.y,
             w - p[BottomRight].extent.x - p[BottomLeft].extent.x, p[Bottom].extent.y),
       p[Bottom], true);
}
