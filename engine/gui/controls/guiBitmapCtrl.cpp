/*
 * Shows a picture stretched, cut from a source rectangle or tiled. The name is kept for the
 * control's whole life, but the texture only while it is needed: waking loads it through setBitmap
 * and sleeping releases it. Writing the bitmap field also goes through setBitmap, so name and
 * texture change together. Rendering picks the mode from mWrap and the source rectangle, then
 * draws the outline and the children on top.
 */
#include "gui/controls/guiBitmapCtrl.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "console/mathTypes.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiBitmapCtrl);

// An interned empty name rather than null, because setBitmap reads the first character without a
// null test.
GuiBitmapCtrl::GuiBitmapCtrl() { mBitmapName = StringTable->insert(""); }

void GuiBitmapCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("GuiBitmapCtrl");
  addProtectedField("bitmap", TypeFilename, Offset(mBitmapName, GuiBitmapCtrl), &setBitmapField, &getBitmapField);
  addField("wrap", TypeBool, Offset(mWrap, GuiBitmapCtrl));
  endGroup("GuiBitmapCtrl");
  addGroup("Misc");
  addField("useSourceRect", TypeBool, Offset(mUseSourceRect, GuiBitmapCtrl));
  addField("sourceRect", TypeRectI, Offset(mSourceRect, GuiBitmapCtrl));
  endGroup("Misc");
}

bool GuiBitmapCtrl::setBitmapField(ConsoleObject* obj, const char* data) {
  static_cast<GuiBitmapCtrl*>(obj)->setBitmap(data, false);
  return false;  // setBitmap stored the name
}

const char* GuiBitmapCtrl::getBitmapField(ConsoleObject* obj, const char*) {
  return static_cast<GuiBitmapCtrl*>(obj)->mBitmapName;
}

void GuiBitmapCtrl::setBitmap(const char* name, bool resize) {
  // Interned, so the control does not depend on the caller's buffer and has nothing to free.
  mBitmapName = StringTable->insert(name ? name : "");
  if (!*mBitmapName) {
    mTextureHandle.release();
  } else {
    // A name that does not load leaves no texture: the outline shows.
    mTextureHandle = TextureHandle(mBitmapName, BitmapTexture, true);
    if (mTextureHandle && resize) {
      Point2I ext(S32(mTextureHandle.getWidth()), S32(mTextureHandle.getHeight()));
      this->resize(getPosition(), ext);
      if (GuiControl* parent = getParent()) {
        // The parent has not changed size; passing its extent as both old and new makes the
        // control apply its sizing rules to the new extent.
        onParentResized(parent->getExtent(), parent->getExtent());
      } else {
        Con::errorf("GuiBitmapCtrl::setBitmap( %s ), trying to resize but object has no parent.", mBitmapName);
      }
    }
  }
  setUpdate();
}

void GuiBitmapCtrl::setValue(S32 x, S32 y) {
  // Wide sums and a true remainder: no overflow and no loop for any value.
  long long wx = x, wy = y;
  if (mTextureHandle) {
    wx += mTextureHandle.getWidth() / 2;
    wy += mTextureHandle.getHeight() / 2;
  }
  // The % operator keeps the sign of its left side, so 256 is added before the second remainder.
  // For a 64 x 64 picture, setValue(300, -40) gives 332 and -8 after the half picture is added,
  // stored as 76 and 248.
  auto wrap256 = [](long long v) { return S32(((v % 256) + 256) % 256); };
  mStartPoint.set(wrap256(wx), wrap256(wy));
}

bool GuiBitmapCtrl::onWake() {
  if (!Parent::onWake()) return false;
  setActive(true);
  // Loads the texture that onSleep released; the extent is left alone.
  setBitmap(mBitmapName, false);
  return true;
}

void GuiBitmapCtrl::onSleep() {
  mTextureHandle.release();
  Parent::onSleep();
}

void GuiBitmapCtrl::inspectPostApply() {
  // The GUI editor's callback in the base may delete this control.
  SimObjectPtr<GuiBitmapCtrl> alive(this);
  Parent::inspectPostApply();
  if (!alive) return;
  // Gives a control of no size the size of its picture. A tiled picture has no natural extent, so
  // it is left out.
  if (!mWrap && getExtent() == Point2I(0, 0) && mTextureHandle)
    resize(getPosition(), Point2I(S32(mTextureHandle.getWidth()), S32(mTextureHandle.getHeight())));
}

void GuiBitmapCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (mTextureHandle) {
    qglClearModulationColor();
    TextureObject* texture = mTextureHandle.getObject();
    const S32 tw = S32(mTextureHandle.getWidth()), th = S32(mTextureHandle.getHeight());
    // When tiling, the source rectangle is what each tile shows, but the tile keeps the size of
    // the full picture.
    const RectI source = sourceRectUsable() ? mSourceRect : RectI(0, 0, tw, th);
    if (mWrap && tw > 0 && th > 0) {
      // mStartPoint is never negative, so the shift lies in 0 .. tw - 1 and the first tile starts
      // at or left of the control.
      const S32 xShift = mStartPoint.x % tw, yShift = mStartPoint.y % th;
      // Columns i while i < width / tw + 1, rows likewise.
      const S32 cols = S32(std::ceil(double(getWidth()) / tw + 1.0));
      const S32 rows = S32(std::ceil(double(getHeight()) / th + 1.0));
      // Only the tiles that meet the update rectangle: a wide control with a
      // small picture would otherwise draw millions of unseen quads.
      const long long ux0 = updateRect.point.x, uy0 = updateRect.point.y;
      const long long ux1 = ux0 + updateRect.extent.x, uy1 = uy0 + updateRect.extent.y;
      const long long left = (long long)offset.x - xShift, top = (long long)offset.y - yShift;
      // Starts one tile early, since the loop skips tiles that end before the update; the clamp
      // covers an update outside the tiled area.
      const S32 i0 = S32(std::clamp<long long>((ux0 - left) / tw - 1, 0, cols));
      const S32 j0 = S32(std::clamp<long long>((uy0 - top) / th - 1, 0, rows));
      for (S32 j = j0; j < rows; j++) {
        const long long y = top + (long long)j * th;
        if (y >= uy1) break;
        if (y + th <= uy0) continue;
        for (S32 i = i0; i < cols; i++) {
          const long long x = left + (long long)i * tw;
          if (x >= ux1) break;
          if (x + tw <= ux0) continue;
          qglDrawBitmapStretchSubRect(texture, RectI(S32(x), S32(y), tw, th), source);
        }
      }
    } else if (sourceRectUsable()) {
      qglDrawBitmapStretchSubRect(texture, RectI(offset, getExtent()), mSourceRect);
    } else {
      qglDrawBitmapStretch(texture, RectI(offset, getExtent()));
    }
  }
  // The outline marks a control without a picture, and is otherwise drawn only if the profile asks
  // for a border.
  if (!mTextureHandle || (mProfile && mProfile->mBorder))
    qglDrawRect(RectI(offset, getExtent()), mProfile ? mProfile->mBorderColor : ColorI(0, 0, 0, 255));
  renderChildControls(offset, updateRect);
}
