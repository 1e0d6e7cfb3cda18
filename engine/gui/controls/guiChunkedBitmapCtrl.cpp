/*
 * Draws a large picture that is held as a grid of 256 pixel tiles. The texture is loaded and
 * locked on waking and let go on sleeping, so a new name takes effect through a sleep and wake.
 * onRender calls renderRegion once to stretch the picture over the control, or once for each
 * visible copy when tiling.
 */
#include "gui/controls/guiChunkedBitmapCtrl.h"

#include <algorithm>

#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiChunkedBitmapCtrl);

GuiChunkedBitmapCtrl::GuiChunkedBitmapCtrl() { mBitmapName = StringTable->insert(""); }

GuiChunkedBitmapCtrl::~GuiChunkedBitmapCtrl() { mTexHandle.unlock(); }

void GuiChunkedBitmapCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("GuiChunkedBitmapCtrl");
  addField("bitmap", TypeFilename, Offset(mBitmapName, GuiChunkedBitmapCtrl));
  addField("useVariable", TypeBool, Offset(mUseVariable, GuiChunkedBitmapCtrl));
  addField("tile", TypeBool, Offset(mTile, GuiChunkedBitmapCtrl));
  endGroup("GuiChunkedBitmapCtrl");
}

bool GuiChunkedBitmapCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // The variable is read only here, so a later change to it shows at the next wake.
  const char* name = mUseVariable ? getVariable() : mBitmapName;
  ChunkedTextureHandle loaded(name && name[0] ? ChunkedTextureManager::loadTexture(name) : nullptr);
  // The new picture is locked before the old one is unlocked, so loading the same picture again
  // does not leave it unlocked in between.
  loaded.lock();
  mTexHandle.unlock();
  mTexHandle = loaded;
  return true;
}

void GuiChunkedBitmapCtrl::onSleep() {
  mTexHandle.unlock();
  mTexHandle = ChunkedTextureHandle();
  Parent::onSleep();
}

void GuiChunkedBitmapCtrl::setBitmap(const char* name) {
  const bool awake = isAwake();
  // Sleeping and waking again is what reloads the texture. A sleeping control only stores the name
  // and loads it when it wakes.
  if (awake) sleep();
  mBitmapName = StringTable->insert(name ? name : "");
  if (awake) awaken();
  setUpdate();
}

void GuiChunkedBitmapCtrl::renderRegion(const Point2I& offset, const Point2I& extent) {
  const U32 cols = mTexHandle.getTextureCountWidth(), rows = mTexHandle.getTextureCountHeight();
  const U32 texW = mTexHandle.getWidth(), texH = mTexHandle.getHeight();
  if (!cols || !rows || !texW || !texH) return;
  const F32 sx = F32(extent.x) / F32(texW), sy = F32(extent.y) / F32(texH);
  qglSetModulationColor(ColorF(1, 1, 1, 1));
  for (U32 j = 0; j < rows; j++) {
    // Both edges of a tile come from the same formula as its neighbours' edges, so rounding leaves
    // no gap or overlap. The last tile ends exactly at the extent, as it may be narrower than 256:
    // a picture 600 wide drawn at 300 has its edges at 0, 128, 256 and 300.
    const S32 y0 = offset.y + S32(256 * j * sy);
    const S32 y1 = j + 1 == rows ? offset.y + extent.y : offset.y + S32(256 * (j + 1) * sy);
    for (U32 i = 0; i < cols; i++) {
      TextureHandle tile = mTexHandle.getSubTexture(S32(i), S32(j));
      if (!tile) continue;
      const S32 x0 = offset.x + S32(256 * i * sx);
      const S32 x1 = i + 1 == cols ? offset.x + extent.x : offset.x + S32(256 * (i + 1) * sx);
      qglDrawBitmapStretch(tile.getObject(), RectI(x0, y0, x1 - x0, y1 - y0));
    }
  }
}

void GuiChunkedBitmapCtrl::onRender(Point2I offset, const RectI& updateRect) {
  // Without a picture the base class draws the control.
  if (mTexHandle.isNull()) {
    Parent::onRender(offset, updateRect);
    return;
  }
  const Point2I ext = getExtent();
  if (!mTile) {
    renderRegion(offset, ext);
  } else {
    const S32 w = S32(mTexHandle.getWidth()), h = S32(mTexHandle.getHeight());
    // Only the copies that meet the update rectangle.
    const S64 ux = S64(updateRect.point.x) - offset.x, uy = S64(updateRect.point.y) - offset.y;
    const S64 xEnd = std::min<S64>(ext.x, ux + updateRect.extent.x);
    const S64 yEnd = std::min<S64>(ext.y, uy + updateRect.extent.y);
    // Rounds down to the start of a copy: with a height of 100 and an update starting 250 into the
    // control, the first copy is at 200. An update that begins above the control starts at 0.
    for (S64 y = std::max<S64>(0, uy / h * h); y < yEnd; y += h)
      for (S64 x = std::max<S64>(0, ux / w * w); x < xEnd; x += w)
        renderRegion(Point2I(offset.x + S32(x), offset.y + S32(y)), Point2I(w, h));
  }
  renderChildControls(offset, updateRect);
}
