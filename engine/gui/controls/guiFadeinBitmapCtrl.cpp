/*
 * Draws the picture through the parent class and covers it with a black rectangle whose alpha
 * depends on the time since waking. onWake() restarts the clock and clears mDone, onPreRender()
 * asks for a redraw each frame, and onRender() gets the alpha from overlayAlpha().
 */
#include "gui/controls/guiFadeinBitmapCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/platform.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiFadeinBitmapCtrl);

void GuiFadeinBitmapCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("fadeinTime", TypeS32, Offset(mFadeinTime, GuiFadeinBitmapCtrl));
  addField("waitTime", TypeS32, Offset(mWaitTime, GuiFadeinBitmapCtrl));
  addField("fadeoutTime", TypeS32, Offset(mFadeoutTime, GuiFadeinBitmapCtrl));
  addField("done", TypeBool, Offset(mDone, GuiFadeinBitmapCtrl));
}

bool GuiFadeinBitmapCtrl::onWake() {
  if (!Parent::onWake()) return false;
  mWakeTime = Platform::getRealMilliseconds();
  mDone = false;
  return true;
}

void GuiFadeinBitmapCtrl::onPreRender() {
  Parent::onPreRender();
  // Nothing else changes while the picture fades, so the redraw has to be requested.
  setUpdate();
}

// With the default times, 250 ms gives 255 - 63.75, cut to 191; 1000 to 2999 ms gives 0; 3500 ms
// gives 127.
U8 GuiFadeinBitmapCtrl::overlayAlpha(U32 elapsed) {
  // Negative times count as 0; sums in 64 bits so large ones cannot wrap.
  const S64 t = elapsed;
  // A phase of length 0 is skipped by the comparisons below, so its division is never reached.
  const S64 in = std::max(mFadeinTime, 0), wait = std::max(mWaitTime, 0), out = std::max(mFadeoutTime, 0);
  S64 alpha;
  if (t < in) alpha = S64(255.0 - F64(t) / F64(in) * 255.0);
  else if (t < in + wait) alpha = 0;
  else if (t < in + wait + out) alpha = S64(F64(t - in - wait) * 255.0 / F64(out));
  else {
    mDone = true;
    // Without a fade-out the picture stays visible at the end instead of turning black.
    alpha = out ? 255 : 0;
  }
  return U8(std::clamp<S64>(alpha, 0, 255));
}

void GuiFadeinBitmapCtrl::onRender(Point2I offset, const RectI& updateRect) {
  Parent::onRender(offset, updateRect);
  // An unsigned difference: right also when the tick count wraps.
  const U32 elapsed = Platform::getRealMilliseconds() - mWakeTime;
  const U8 alpha = overlayAlpha(elapsed);
  qglDrawRectFill(RectI(offset, getExtent()), ColorI(0, 0, 0, alpha));
}

void GuiFadeinBitmapCtrl::onMouseDown(const GuiEvent&) { Con::executef(this, 1, "click"); }

bool GuiFadeinBitmapCtrl::onKeyDown(const GuiEvent&) {
  Con::executef(this, 1, "click");
  return true;
}
