/*
 * Measures and draws the bitmap header that containers share, and remembers the state a whole
 * layout ended in. A container calls note after laying out and holdsFor once a child is appended;
 * a false answer means the whole list needs laying out again.
 */
#include "gui/containers/guiContainerUtil.h"

#include <algorithm>

#include "gui/core/guiFieldEpoch.h"
#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

Point2I guiHeaderThumbSize(GuiControlProfile* profile, GFont* font) {
  if (!profile || profile->mBitmapArrayRects.size() < 2) return Point2I(20, 20);
  const Vector<RectI>& r = profile->mBitmapArrayRects;
  Point2I size(std::max(r[0].extent.x, r[1].extent.x), std::max(r[0].extent.y, r[1].extent.y));
  if (font) size.y = std::max(size.y, S32(font->getHeight()));
  return size;
}

void guiRenderHeaderBar(GuiControlProfile* profile, S32 startX, S32 endX, S32 top, S32 headerHeight) {
  if (!profile || profile->mBitmapArrayRects.size() < 5 || !profile->mTextureHandle) return;
  const Vector<RectI>& r = profile->mBitmapArrayRects;
  TextureObject* texture = profile->mTextureHandle.getObject();
  // With top 0, a header 20 high and a middle piece 16 high, y is 10 - 8 = 2.
  const S32 y = top + headerHeight / 2 - r[3].extent.y / 2;
  qglClearModulationColor();
  qglDrawBitmapSubRect(texture, Point2I(startX, y), r[2]);
  const S32 middleX = startX + r[2].extent.x;
  const S32 rightX = endX - r[4].extent.x;
  // The outermost column on each side is left out of the stretched source: a piece 10 wide gives 8
  // columns.
  const RectI source(r[3].point.x + 1, r[3].point.y, r[3].extent.x - 2, r[3].extent.y);
  // When the end pieces meet or overlap, no width is left for the middle.
  if (rightX > middleX) qglDrawBitmapStretchSubRect(texture, RectI(middleX, y, rightX - middleX, r[3].extent.y), source);
  qglDrawBitmapSubRect(texture, Point2I(rightX, y), r[4]);
}

void GuiAppendedLayout::note(const GuiControl& container, U32 listCount, U64 lastObjSerial, bool settled) {
  SimObject* lastObj = container.last();
  // The size alone would miss one child swapped for another, so the last serial must match too.
  valid = settled && container.size() == listCount && (lastObj ? lastObj->getObjectSerial() : 0) == lastObjSerial;
  count = listCount;
  lastSerial = lastObjSerial;
  const auto* lastCtrl = valid ? dynamic_cast<const GuiControl*>(lastObj) : nullptr;
  lastBounds = lastCtrl ? lastCtrl->getBounds() : RectI();
  lastVisible = lastCtrl && lastCtrl->isVisible();
  fieldEpoch = GuiFieldEpoch::current();
}

bool GuiAppendedLayout::holdsFor(const GuiControl& container, SimObject* obj) const {
  const U32 n = container.size();
  if (!valid || n == 0 || container.at(n - 1) != obj) return false;
  SimObject* before = n > 1 ? container.at(n - 2) : nullptr;
  // After a layout of 3 children, the list must now hold 4, with the noted serial third.
  if (count != n - 1 || (before ? before->getObjectSerial() : 0) != lastSerial || fieldEpoch != GuiFieldEpoch::current()) return false;
  const auto* ctrl = dynamic_cast<const GuiControl*>(before);
  // A predecessor that is not a control has no bounds to compare.
  return !ctrl || (ctrl->getBounds() == lastBounds && ctrl->isVisible() == lastVisible);
}
