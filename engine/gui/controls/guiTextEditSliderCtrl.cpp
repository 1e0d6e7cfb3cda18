/*
 * Keeps a number and the text of a text edit in step. The value is read back from the text before
 * a key or mouse press changes it, then show() clamps it, formats it and writes it through the
 * parent's setText(). A press on an arrow makes one step at once and sets a mode and a rate; a
 * drag outside the control sets only the mode and rate. onRender() turns these into further steps
 * frame by frame, and onMouseUp() ends them.
 */
#include "gui/controls/guiTextEditSliderCtrl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/mathTypes.h"
#include "platform/platformInput.h"
#include "console/simEvents.h"
#include "core/stringTable.h"
#include "gui/core/guiCanvas.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(GuiTextEditSliderCtrl);

namespace {
const char* const kDefaultFormat = "%3.2f";
// The longest text shown, in bytes.
constexpr S32 kMaxShown = 19;
}  // namespace

GuiTextEditSliderCtrl::GuiTextEditSliderCtrl() { mFormat = StringTable->insert(kDefaultFormat); }

void GuiTextEditSliderCtrl::initPersistFields() {
  Parent::initPersistFields();
  // Protected so that a script's format goes through setFormat() and its check before it can reach
  // snprintf in show().
  addProtectedField("format", TypeString, Offset(mFormat, GuiTextEditSliderCtrl), &setFormatField,
                    &defaultProtectedGetFn);
  addField("range", TypePoint2F, Offset(mRange, GuiTextEditSliderCtrl));
  addField("increment", TypeF32, Offset(mIncAmount, GuiTextEditSliderCtrl));
}

// Walks the string and counts conversions: "%3.2f%%" passes with one, "%d" fails on its letter and
// "50%%" fails with none. A '*' width or a length letter such as 'l' is refused because it is not
// in the final set.
bool GuiTextEditSliderCtrl::isValidFormat(const char* format) {
  if (!format) return false;
  S32 conversions = 0;
  for (const char* p = format; *p; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) p++;
    while (std::isdigit(U8(*p))) p++;
    if (*p == '.') {
      p++;
      while (std::isdigit(U8(*p))) p++;
    }
    // The end of the string is tested first because strchr also finds the terminating 0 of its
    // set; without the test, a trailing '%' would pass and the loop would step beyond the string.
    if (!*p || !std::strchr("fFeEgG", *p)) return false;
    conversions++;
  }
  return conversions == 1;
}

bool GuiTextEditSliderCtrl::setFormat(const char* format) {
  // The format goes to printf with one float: anything else there would read
  // or write memory that is not ours.
  if (!isValidFormat(format)) {
    Con::errorf("GuiTextEditSliderCtrl::format - refused \"%s\": one conversion of f, e or g is allowed; keeping \"%s\"",
                format ? format : "", mFormat);
    return false;
  }
  // The text on display is not redone here; the new format applies from the next show().
  mFormat = StringTable->insert(format, true);
  return true;
}

bool GuiTextEditSliderCtrl::setFormatField(ConsoleObject* obj, const char* data) {
  static_cast<GuiTextEditSliderCtrl*>(obj)->setFormat(data);
  // False tells the field code not to store the raw string itself, which would bypass the check.
  return false;
}

F32 GuiTextEditSliderCtrl::readNumber(const char* text) {
  // strtod takes the leading number and ignores the rest, so "12abc" gives 12, while "abc" and an
  // empty text give 0.
  const F32 v = text ? F32(std::strtod(text, nullptr)) : 0.0f;
  // "nan" and "inf" read as numbers but are none.
  return std::isfinite(v) ? v : 0.0f;
}

void GuiTextEditSliderCtrl::show() {
  if (!std::isfinite(mValue)) mValue = 0.0f;
  // The upper bound is applied last and wins if the range is reversed: with a range of 5 to 1,
  // each value ends as 1.
  if (mValue < mRange.x) mValue = mRange.x;
  if (mValue > mRange.y) mValue = mRange.y;
  char text[kMaxShown + 1];
  std::snprintf(text, sizeof text, mFormat, double(mValue));
  text[cutLength(text, kMaxShown)] = 0;
  Parent::setText(text);
}

void GuiTextEditSliderCtrl::setText(const char* text) {
  mValue = readNumber(text);
  show();
}

bool GuiTextEditSliderCtrl::onKeyDown(const GuiEvent& event) {
  if (!mActive || event.modifier != 0 || (event.keyCode != KEY_UP && event.keyCode != KEY_DOWN))
    return Parent::onKeyDown(event);
  // Starting from the text makes typed digits count. It also takes over the rounding: 0.126 shown
  // as "0.13" steps on from 0.13.
  mValue = readNumber(mTextBuffer.getPtr8());
  mValue += event.keyCode == KEY_UP ? mIncAmount : -mIncAmount;
  show();
  // Runs script that may delete the control, so no member is touched after it.
  notifyTextChanged();
  return true;
}

void GuiTextEditSliderCtrl::onMouseDown(const GuiEvent& event) {
  mValue = readNumber(mTextBuffer.getPtr8());
  mMouseDownTime = Sim::getCurrentTime();
  if (!getParent()) return;
  const Point2I p = localToGlobalCoord(Point2I(0, 0));
  // The arrow column is the rightmost ARROW_WIDTH pixels. With the control at x 0 and 100 wide, x
  // up to 86 goes to the text edit and 87 onwards to the arrows.
  if (event.mousePoint.x <= p.x + getWidth() - ARROW_WIDTH) {
    Parent::onMouseDown(event);
    return;
  }
  if (event.mousePoint.y > p.y + getHeight() / 2) {
    mMouseDownMode = PressDown;
    mStepRate = -0.15f;
    mValue -= mIncAmount;
  } else {
    mMouseDownMode = PressUp;
    mStepRate = 0.15f;
    mValue += mIncAmount;
  }
  show();
  mouseLock();
}

void GuiTextEditSliderCtrl::onMouseDragged(const GuiEvent& event) {
  // A press that began on an arrow keeps its direction wherever the mouse goes.
  if (mMouseDownMode == PressUp || mMouseDownMode == PressDown) return;
  mMouseDownMode = PressDrag;
  const Point2I p = localToGlobalCoord(Point2I(0, 0));
  const S32 y = event.mousePoint.y, h = getHeight();
  F32 rate;
  if (y < p.y) {
    const S32 f = std::min(p.y, 100);
    // The rate is the distance above the top edge divided by the room there, at most 100 pixels.
    // With p.y 200 and y 150, f is 100 and the rate is 1 - 50/100 = 0.5.
    rate = p.y < 1 ? 1.0f : 1.0f - F32(y - (p.y - f)) / F32(f);
  } else if (y <= p.y + h) {
    mMouseDownMode = PressNone;
    Parent::onMouseDragged(event);
    return;
  } else {
    GuiCanvas* root = getRoot();
    const S32 g = (root ? root->getHeight() : 0) - h - p.y;
    // The same below the control, with a negative sign: a canvas 600 high, h 20 and p.y 200 leave
    // g at 380, so y 270 gives -50/100 = -0.5.
    rate = g > 0 ? -F32(y - h - p.y) / F32(std::min(g, 100)) : -1.0f;
  }
  mStepRate = std::clamp(rate, -1.0f, 1.0f);
}

void GuiTextEditSliderCtrl::onMouseUp(const GuiEvent& event) {
  // The command below may delete the control; the pointer then turns null and the mode is left
  // alone.
  SimObjectPtr<GuiTextEditSliderCtrl> self(this);
  mStepRate = 0.0f;
  mouseUnlock();
  Parent::onMouseUp(event);
  if (!cursorInControl() && mConsoleCommand && *mConsoleCommand) {
    Con::evaluate(mConsoleCommand);
    if (!self) return;
  }
  mMouseDownMode = PressNone;
}

void GuiTextEditSliderCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (mMouseDownMode != PressNone) {
    const U32 elapsed = Sim::getCurrentTime() - mMouseDownTime;
    if (elapsed > REPEAT_DELAY_MS || mMouseDownMode == PressDrag) {
      if (mMouseDownMode == PressUp || mMouseDownMode == PressDown) {
        // The rate grows by 0.15 for each full 750 ms held: 0.15 from the first period, 0.3 at
        // 1500 ms, and the limit of 1 at 5250 ms, when seven periods make 1.05.
        const U32 periods = elapsed / REPEAT_DELAY_MS;
        if (periods >= 1) {
          const F32 rate = F32(periods) * 0.15f;
          mStepRate = std::clamp(mMouseDownMode == PressUp ? rate : -rate, -1.0f, 1.0f);
        }
      }
      // The counter gathers fractions of a step per drawn frame. At a rate of 0.15 it passes 1 on
      // the seventh frame, and the remainder of 0.05 carries over to the next step.
      mIncCounter += mStepRate;
      if (mIncCounter >= 1.0f || mIncCounter <= -1.0f) {
        if (mStepRate > 0) {
          mValue += mIncAmount;
          mIncCounter -= 1.0f;
        } else {
          mValue -= mIncAmount;
          mIncCounter += 1.0f;
        }
        show();
      }
    }
  }

  Parent::onRender(offset, updateRect);
  if (!mProfile) return;

  const S32 x0 = offset.x + getWidth() - ARROW_WIDTH;
  const S32 y = offset.y, h = getHeight(), mid = y + h / 2;
  qglDrawRectFillCorners(Point2I(x0 + 1, y + 1), Point2I(x0 + 13, y + h - 1), mProfile->mFillColor);
  qglDrawLine(x0, y, x0, y + h, mProfile->mFontColor);
  qglDrawLine(x0, mid, x0 + ARROW_WIDTH, mid, mProfile->mFontColor);

  // The held arrow's triangle is one pixel larger at both ends.
  const bool upHeld = mMouseDownMode == PressUp, downHeld = mMouseDownMode == PressDown;
  // Three x, y pairs, apex first. With y 0 and h 20, holding moves the apex from 2 to 1 and the
  // base from 9 to 8.
  const F32 up[6] = {F32(x0 + 7), F32(y + (upHeld ? 1 : 2)),   F32(x0 + 11),
                     F32(mid - (upHeld ? 2 : 1)), F32(x0 + 3), F32(mid - (upHeld ? 2 : 1))};
  const F32 down[6] = {F32(x0 + 7), F32(y + h - (downHeld ? 1 : 2)), F32(x0 + 11),
                       F32(mid + (downHeld ? 3 : 2)), F32(x0 + 3), F32(mid + (downHeld ? 3 : 2))};
  qglFlushBitmaps();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4ub(0, 0, 0, 255);
  glBegin(GL_TRIANGLES);
  for (const F32* t : {up, down})
    for (S32 i = 0; i < 3; i++) glVertex2fv(t + 2 * i);
  glEnd();
}
