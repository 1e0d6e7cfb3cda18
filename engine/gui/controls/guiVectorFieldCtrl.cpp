/*
 * Ties a vector field and a screen copy to the control's rectangle and tints that rectangle when
 * drawn. onAdd creates the field and the test texture; resize then moves the copy area and
 * regenerates the field with the swirl callback. Ticks queue the screen copy, which the canvas
 * carries out once its frame is drawn. The field doubles as the sign that the control has been
 * added.
 */
#include "gui/controls/guiVectorFieldCtrl.h"

#include <cmath>

#include "console/console.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(GuiVectorFieldCtrl);

GuiVectorFieldCtrl::GuiVectorFieldCtrl() = default;
GuiVectorFieldCtrl::~GuiVectorFieldCtrl() = default;

void GuiVectorFieldCtrl::swirl(S32 x, S32 y, VectorField* field, F32, F32, Point2F* vec) {
  const F32 w = F32(field->getWidth()), h = F32(field->getHeight());
  // Work relative to the texture centre (0.5, 0.5); the last two lines add the half back.
  const F32 pu = vec->x - 0.5f, pv = vec->y - 0.5f;
  const F32 dx = F32(x) - w * 0.5f, dy = F32(y) - h * 0.5f;
  // The angle grows by pi/64 for each grid step from the centre: 0 at the centre, where the
  // coordinate stays unchanged, and pi/2 at 32 steps.
  const F32 a = std::sqrt(dx * dx + dy * dy) * F32(M_PI) / 64.0f;
  const F32 u = pu * std::cos(a) - pv * std::sin(a);
  const F32 v = u * std::sin(a) + pv * std::cos(a);
  vec->x = u + 0.5f;
  vec->y = v + 0.5f;
}

bool GuiVectorFieldCtrl::onAdd() {
  if (!Parent::onAdd()) return false;
  // No callback is passed here; the swirl comes in with resize.
  mVectorField = std::make_unique<VectorField>(Point2I(16, 21), 1.0f, 1.0f, 0, nullptr);
  mTestTexture = std::make_unique<TextureHandle>("common/TestMap", BitmapTexture, false);
  if (mTestTexture->isNull()) Con::warnf("GuiVectorFieldCtrl: could not load common/TestMap; the field spans (1, 1)");
  mScreenCopy.setScreenRect(mBounds);
  mBorderColor[0] = 1;
  mBorderColor[1] = 0;
  mBorderColor[2] = 0;
  mBorderColor[3] = 1;
  return true;
}

void GuiVectorFieldCtrl::onRemove() {
  mVectorField.reset();
  mTestTexture.reset();
  Parent::onRemove();
}

void GuiVectorFieldCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  Parent::resize(newPosition, newExtent);
  if (!mVectorField) return;  // not added yet
  mScreenCopy.setScreenRect(mBounds);
  // Without the test texture the field spans (1, 1), as at add.
  F32 ex = 1.0f, ey = 1.0f;
  if (mTestTexture && !mTestTexture->isNull()) {
    const TextureObject* t = mTestTexture->getObject();
    // Zero texture sizes would divide by zero. A 200-pixel bitmap in a 256-pixel texture gives
    // 0.78125, the part that holds the image.
    if (t->texWidth && t->texHeight) {
      ex = F32(t->bitmapWidth) / F32(t->texWidth);
      ey = F32(t->bitmapHeight) / F32(t->texHeight);
    }
  }
  mVectorField->generateField(ex, ey, 0, &swirl);
}

void GuiVectorFieldCtrl::processTick() { mScreenCopy.addToPendingList(); }

void GuiVectorFieldCtrl::onRender(Point2I offset, const RectI&) {
  const Point2I ext = getExtent();
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  // A tenth of dark green added to what is there; no texture's parameters
  // change, and the blend state goes back to what GUI drawing expects.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (gGLState.blendColor) {
    glBlendEquationEXT(GL_FUNC_ADD_EXT);
    glBlendColorEXT(0.1f, 0.1f, 0.1f, 0.0f);
    glBlendFunc(GL_CONSTANT_COLOR_EXT, GL_ONE);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // no constant colour: an approximation
  }
  // Both paths add about 13 of 255 green: 128 * 0.1 with the constant colour, 128 * 26 / 255 with
  // alpha.
  glColor4ub(0, 128, 0, gGLState.blendColor ? 255 : 26);
  glRecti(offset.x, offset.y, offset.x + ext.x, offset.y + ext.y);
  if (gGLState.blendColor) {
    glBlendColorEXT(0.0f, 0.0f, 0.0f, 0.0f);
    glBlendEquationEXT(GL_FUNC_ADD_EXT);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
}
