// The screen-copy texture's side that knows GUI controls: an owner control
// is rendered into the window over its rectangle and copied from there.
#include <vector>

#include "gui/core/guiControl.h"
#include "qgl/dgl.h"
#include "qgl/screenCopyTexture.h"
#include "qgl/textureManager.h"

namespace {

RectI controlRect(GuiControl* control) { return RectI(control->getPosition(), control->getExtent()); }

}  // namespace

ScreenCopyTexture::ScreenCopyTexture(GuiControl* control) : ScreenCopyTexture() {
  if (control) setOwnerControl(control);
}

GuiControl* ScreenCopyTexture::getOwnerControl() const { return static_cast<GuiControl*>(mOwnerControl.getObject()); }

void ScreenCopyTexture::setOwnerControl(GuiControl* control) {
  if (!control) return;
  joinOwners();
  mOwnerControl = control;
}

void ScreenCopyTexture::renderControl(GuiControl* control, bool keepBackground) {
  if (control) mOwnerControl = control;
  GuiControl* owner = getOwnerControl();
  if (!owner) return;
  const RectI rect = controlRect(owner);
  setScreenRect(rect);
  if (keepBackground) {
    if (!mSecondaryCopy) mSecondaryCopy = std::make_unique<ScreenCopyTexture>(rect);
    mSecondaryCopy->copyScreen();
  }
  qglSetClipRect(rect);
  owner->onRender(rect.point, rect);
  copyScreen();
  if (keepBackground) {
    qglSetClipRect(rect);
    qglClearModulationColor();
    TextureHandle background = mSecondaryCopy->getTextureHandle();
    qglDrawBitmapStretch(background.getObject(), rect, GFlip_Y, 0.0f, false);
  }
}

void ScreenCopyTexture::refreshOwnerControls() {
  // Rendering runs control code: walk a snapshot and skip instances that
  // left the registry meanwhile.
  const std::vector<ScreenCopyTexture*> owners = ownerRegistry();
  for (ScreenCopyTexture* copy : owners) {
    if (!isOwner(copy)) continue;
    GuiControl* control = copy->getOwnerControl();
    if (!control) continue;
    const RectI rect = controlRect(control);
    copy->setScreenRect(rect);
    qglSetClipRect(rect);
    control->onRender(rect.point, rect);
    if (isOwner(copy)) copy->copyScreen();
  }
}
