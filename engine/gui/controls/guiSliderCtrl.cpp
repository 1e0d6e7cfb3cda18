/*
 * Turns mouse positions, script values and the stored field into a number within the range, and
 * draws the slider for it. Mouse input goes through trackFraction to a value, then to updateThumb,
 * which the script value and waking also use; it is where value, thumb rectangle and bound
 * variable are brought into step. The mouse is locked from press to release, so a drag goes on
 * outside the control. Calls that may run script are followed by a check that the slider still
 * exists, or are the last thing done.
 */
#include "gui/controls/guiSliderCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/mathTypes.h"
#include "gui/core/guiDefaultControlRender.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "qgl/textureManager.h"

IMPLEMENT_CONOBJECT(GuiSliderCtrl);

GuiSliderCtrl::GuiSliderCtrl() { mActive = true; }

void GuiSliderCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("Slider");
  addField("range", TypePoint2F, Offset(mRange, GuiSliderCtrl));
  addField("ticks", TypeS32, Offset(mTicks, GuiSliderCtrl));
  addProtectedField("value", TypeF32, Offset(mValue, GuiSliderCtrl), &setValueField, &defaultProtectedGetFn);
  endGroup("Slider");
}

// A value that is not a finite number becomes the range's start.
bool GuiSliderCtrl::setValueField(ConsoleObject* obj, const char* data) {
  auto* slider = static_cast<GuiSliderCtrl*>(obj);
  const F32 v = F32(std::atof(data ? data : ""));
  // Stored without clamping and without moving the thumb; updateThumb does both when the control
  // wakes.
  slider->mValue = std::isfinite(v) ? v : slider->mRange.x;
  return false;
}

// Rounds to the nearest tick, where n ticks split the range into n + 1 steps. With range 0..1 and
// 10 ticks the step is 1/11, so 0.3 is 3.3 steps, plus 0.5 is 3.8, cut to 3, giving about 0.273. A
// value below the start comes out at or below it, which the clamp in updateThumb then holds.
F32 GuiSliderCtrl::snapped(F32 v) const {
  const F32 min = mRange.x, max = mRange.y;
  // The count is widened before adding 1, so the largest S32 cannot overflow.
  const F32 step = F32(F64(max - min) / (F64(tickCount()) + 1.0));
  // Equal or inverted ends give no step to snap to.
  if (!std::isfinite(step) || step <= 0.0f) return v;
  return std::trunc((v - min) / step + 0.5f) * step + min;
}

void GuiSliderCtrl::updateThumb(F32 v, bool snap, bool fromWake) {
  const F32 min = mRange.x, max = mRange.y;
  if (snap && tickCount() > 1) v = snapped(v);
  // Must precede the range tests: a NaN compares false with both and would reach mValue.
  if (!std::isfinite(v)) v = min;
  if (v < min) v = min;
  if (v > max) v = max;
  mValue = v;

  const S32 w = getWidth(), h = getHeight();
  const F32 span = max - min;
  // Equal ends: the thumb rests at the track's start.
  F32 along = (span != 0.0f && std::isfinite(span)) ? (v - min) / span : 0.0f;
  // An end at an infinity leaves no place along the track: the start.
  if (!std::isfinite(along)) along = 0.0f;
  if (w >= h) {
    // The thumb's x is relative to the track's start; onRender adds mShiftPoint. At width 100 the
    // travel is 100 - 9 = 91, so the far end gives a left edge of 87, drawn at 92, and the 8-pixel
    // thumb ends exactly at 100.
    const S32 x = S32(std::trunc(along * F32(w - (mShiftExtent + mThumbSize.x) / 2)));
    const S32 c = mDisplayValue ? mThumbSize.y / 2 : h / 2;
    mThumb = RectI(x - mThumbSize.x / 2, c - mThumbSize.y / 2, mThumbSize.x, mThumbSize.y);
  } else {
    const S32 y = S32(std::trunc(along * F32(h)));
    // Width and height of the thumb swap here. At width 30, x is 10 - 10 = 0, drawn from 5 to 25,
    // centred on the track line at 15.
    mThumb = RectI((w - (mShiftExtent + mThumbSize.x) / 2) / 2 - mThumbSize.y / 2, y - mThumbSize.x / 2,
                   mThumbSize.y, mThumbSize.x);
  }

  setFloatVariable(mValue);
  setUpdate();
  // Comes last so that AltCommand sees the finished state and may delete the slider without a
  // member being used afterwards.
  if (!fromWake) execAltConsoleCallback();
}

// Does not snap, so a script can set a value between ticks; it is still clamped and runs
// AltCommand.
void GuiSliderCtrl::setScriptValue(const char* value) {
  updateThumb(F32(std::atof(value ? value : "")), false, false);
}

bool GuiSliderCtrl::onWake() {
  if (!Parent::onWake()) return false;
  GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
  const S32 fontHeight = font ? S32(font->getHeight()) : 0;
  // Decided before updateThumb, which uses it to place the thumb. A font 14 high needs a control
  // at least 20 + 14 - 4 = 30 high.
  mDisplayValue = getHeight() >= mThumbSize.y + fontHeight - 4;
  SimObjectPtr<GuiSliderCtrl> self(this);
  updateThumb(mValue, false, true);
  if (!self) return false;
  mHasTexture = mProfile && mProfile->constructBitmapArray() > 4;
  return true;
}

// The result is not held to 0..1, as a locked mouse can be outside the control; callers clamp. At
// width 110 the track is 100 long, so x = 30 gives (30 - 5) / 100 = 0.25.
F32 GuiSliderCtrl::trackFraction(const GuiEvent& event) const {
  const Point2I p = globalToLocalCoord(event.mousePoint);
  if (isVertical()) return F32(p.y) / F32(getHeight());
  const S32 length = getWidth() - mShiftExtent;
  // A control too narrow for a track has no place along it.
  if (length <= 0) return 0.0f;
  return F32(p.x - mShiftPoint) / F32(length);
}

void GuiSliderCtrl::onMouseDown(const GuiEvent& event) {
  if (!mActive || !mAwake || !mVisible) return;
  SimObjectPtr<GuiSliderCtrl> self(this);
  mouseLock();
  setFirstResponder();
  if (!self) return;
  mDepressed = true;
  const F32 f = trackFraction(event);
  // Holding Shift turns snapping off.
  updateThumb(mRange.x + (mRange.y - mRange.x) * f, !(event.modifier & SI_SHIFT), false);
}

void GuiSliderCtrl::onMouseDragged(const GuiEvent& event) {
  if (!mActive || !mAwake || !mVisible) return;
  const F32 min = mRange.x, max = mRange.y;
  F32 v = trackFraction(event) * (max - min) + min;
  if (v < min) v = min;
  if (v > max) v = max;
  const bool snap = !(event.modifier & SI_SHIFT);
  if (snap && tickCount() > 2) v = snapped(v);
  SimObjectPtr<GuiSliderCtrl> self(this);
  // Runs before updateThumb, so the script still finds the previous value in the slider.
  callIfDefined("onMouseDragged");
  if (!self) return;
  updateThumb(v, snap, false);
}

void GuiSliderCtrl::onMouseUp(const GuiEvent&) {
  if (!mActive || !mAwake || !mVisible) return;
  mDepressed = false;
  mouseUnlock();
  execConsoleCallback();
}

void GuiSliderCtrl::onMouseEnter(const GuiEvent&) {
  setUpdate();
  // A drag coming back over the control restores the pressed state without playing the hover
  // sound.
  if (isMouseLocked()) {
    mDepressed = true;
    mMouseOver = true;
    return;
  }
  if (mActive && mProfile)
    if (AudioProfile* sound = mProfile->mSoundButtonOver.getObject())
      alxPlayHandle(alxCreateSourceFromProfile(sound));
  mMouseOver = true;
}

void GuiSliderCtrl::onMouseLeave(const GuiEvent&) {
  setUpdate();
  if (isMouseLocked()) mDepressed = false;
  mMouseOver = false;
}

namespace {

// Calls draw(i, position) for the tick positions start + trunc(step x i),
// i = 0 .. ticks + 1, but at most once per pixel between the first and the
// last: a huge tick count must not cost a line per tick.
template <typename Draw>
void forEachTick(S32 start, S32 span, S32 ticks, Draw draw) {
  const F64 step = F64(span) / (F64(ticks) + 1.0);
  // A span of 99 with 10 ticks has 12 positions, 9 pixels apart, and takes this branch; 200 ticks
  // would need 202 lines and fall through to one per pixel, 100 in all.
  if (F64(ticks) + 2.0 <= F64(std::abs(span)) + 1.0) {
    for (S32 i = 0; i <= ticks + 1; i++) draw(start + S32(std::trunc(step * i)));
    return;
  }
  // The span is negative when the control is narrower than mShiftExtent, hence the ordering of the
  // ends.
  const S32 from = std::min(start, start + span), to = std::max(start, start + span);
  for (S32 at = from; at <= to; at++) draw(at);
}

}  // namespace

void GuiSliderCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (!mProfile) return;
  const S32 w = getWidth(), h = getHeight();
  const S32 x0 = offset.x + mShiftPoint;
  const S32 length = w - mShiftExtent;
  const S32 ticks = tickCount();
  const ColorI black(0, 0, 0, 255);

  // Piece 4 is the highest index read below, so the count is tested again at each draw.
  if (mHasTexture && mProfile->mBitmapArrayRects.size() > 4) {
    if (ticks > 0) {
      const S32 top = offset.y + h / 2 + mShiftPoint, bottom = offset.y + h / 2 + 2 + 2 * mShiftPoint;
      forEachTick(x0 + 1, length + 1, ticks, [&](S32 x) { qglDrawLine(x, top, x, bottom, black); });
      const ColorI grey(229, 229, 229, 255);
      forEachTick(x0 + 1, length + 1, ticks, [&](S32 x) { qglDrawLine(x + 1, top + 1, x + 1, bottom + 2, grey); });
    }
    qglClearModulationColor();
    TextureObject* texture = mProfile->mTextureHandle.getObject();
    const RectI* pieces = mProfile->mBitmapArrayRects.address();
    const S32 y = offset.y + h / 4;
    qglDrawBitmapSubRect(texture, Point2I(offset.x, y), pieces[0]);
    qglDrawBitmapSubRect(texture, Point2I(offset.x + w - pieces[2].extent.x, y), pieces[2]);
    RectI middle = pieces[1];
    middle.point.x += 1;
    middle.extent.x -= 2;
    qglDrawBitmapStretchSubRect(
        texture, RectI(offset.x + pieces[0].extent.x, y, w - pieces[2].extent.x - pieces[0].extent.x, pieces[1].extent.y),
        middle);
    // Only the thumb's x is used here; the piece is drawn at the control's top.
    qglDrawBitmapSubRect(texture, Point2I(x0 + mThumb.point.x, offset.y), pieces[mMouseOver ? 4 : 3]);
  } else {
    if (!isVertical()) {
      const S32 y = offset.y + (mDisplayValue ? mThumbSize.y / 2 : h / 2);
      qglDrawLine(x0, y, x0 + length, y, black);
      forEachTick(x0, length - 1, ticks,
                  [&](S32 x) { qglDrawLine(x, y - mShiftPoint, x, y + mShiftPoint, black); });
    } else {
      const S32 x = x0 + length / 2;
      qglDrawLine(x, offset.y, x, offset.y + h, black);
      forEachTick(offset.y, h - 1, ticks, [&](S32 y) { qglDrawLine(x - mShiftPoint, y, x + mShiftPoint, y, black); });
      // Cleared ahead of the text test below, so a vertical slider drawn with lines shows no
      // number.
      mDisplayValue = false;
    }
    renderRaisedBox(RectI(x0 + mThumb.point.x, offset.y + mThumb.point.y, mThumb.extent.x, mThumb.extent.y), mProfile);
  }

  GFont* font = mProfile->mFont.getPointer();
  if (mDisplayValue && font) {
    char text[32];
    // Three significant digits: 0.54545 shows as 0.545.
    std::snprintf(text, sizeof text, "%0.3g", double(mValue));
    const S32 textWidth = S32(font->getStrWidth(text));
    S32 x = x0 + mThumb.point.x + S32(std::trunc(mThumb.extent.x * 0.5f)) - textWidth / 2;
    // The left edge is tested last, so text wider than the control keeps its beginning in view.
    if (x + textWidth > offset.x + w) x = offset.x + w - textWidth;
    if (x < offset.x) x = offset.x;
    const ColorI& c = mProfile->mFontColor;
    qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
    qglDrawText(font, Point2I(x, offset.y + mThumb.point.y + mThumb.extent.y - 2), text, mProfile->mFontColors);
  }
  renderChildControls(offset, updateRect);
}
