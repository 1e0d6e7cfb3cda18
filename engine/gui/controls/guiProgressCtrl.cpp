/*
 * Holds a fraction and paints it as the filled part of a bar. The fraction comes from the script
 * value or from the bound variable, which onPreRender polls and which therefore replaces a value
 * set by script. Both ways in go through parseProgress, so onRender can scale the width without
 * checking the range.
 */
#include "gui/controls/guiProgressCtrl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiProgressCtrl);

F32 GuiProgressCtrl::parseProgress(const char* value) {
  if (!value || !value[0]) return 0.0f;
  const F32 v = F32(std::atof(value));
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}

const char* GuiProgressCtrl::getScriptValue() {
  std::snprintf(mValueText, sizeof(mValueText), "%g", double(mProgress));
  return mValueText;
}

void GuiProgressCtrl::setScriptValue(const char* value) {
  mProgress = parseProgress(value);
  setUpdate();
}

void GuiProgressCtrl::onPreRender() {
  const char* var = getVariable();
  if (!var) return;
  const F32 value = parseProgress(var);
  if (value != mProgress) {
    mProgress = value;
    setUpdate();
  }
}

void GuiProgressCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (mProfile) {
    // Cut to whole pixels: a width of 150 at 0.333 gives 49.95, drawn as 49.
    const S32 filled = S32(F32(getWidth()) * mProgress);
    if (filled > 0) qglDrawRectFill(RectI(offset.x, offset.y, filled, getHeight()), mProfile->mFillColor);
    if (mProfile->mBorder) qglDrawRect(RectI(offset, getExtent()), mProfile->mBorderColor);
  }
  Parent::onRender(offset, updateRect);
  renderChildControls(offset, updateRect);
}
