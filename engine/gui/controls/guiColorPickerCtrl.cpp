/*
 * Paints the surface for the current mode and learns a colour by reading back the pixel it has
 * just drawn, so the picture itself is the colour model. Mouse handlers and scripts place the
 * selector through setSelectorPos(), which clamps it and raises mPositionChanged. The next
 * onRender() draws the surface, takes the colour into mPickColor, and only then draws the selector
 * lines and children over it. The action command runs on mouse release, or after each reading by
 * way of a posted event when mActionOnMove is set.
 */
#include "gui/controls/guiColorPickerCtrl.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/stringStack.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(GuiColorPickerCtrl);

namespace {
const EnumTable::Enums kModeEnums[] = {
    {GuiColorPickerCtrl::Pallet, "Pallet"},
    {GuiColorPickerCtrl::HorizColor, "HorizColor"},
    {GuiColorPickerCtrl::VertColor, "VertColor"},
    {GuiColorPickerCtrl::HorizBrightnessColor, "HorizBrightnessColor"},
    {GuiColorPickerCtrl::VertBrightnessColor, "VertBrightnessColor"},
    {GuiColorPickerCtrl::BlendColor, "BlendColor"},
    {GuiColorPickerCtrl::HorizAlpha, "HorizAlpha"},
    {GuiColorPickerCtrl::VertAlpha, "VertAlpha"},
    {GuiColorPickerCtrl::Dropper, "Dropper"},
};
const EnumTable kModeTable(kModeEnums);

// Seven stops make six spans; the last one fades from red to black. The length must match the
// count passed to rangeBox().
const ColorI kHueRange[7] = {{255, 0, 255, 255}, {0, 0, 255, 255},   {0, 255, 255, 255}, {0, 255, 0, 255},
                             {255, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}};
// The first two stops are both white, so the bar begins with a span of plain white before the hues
// start.
const ColorI kBrightnessRange[9] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 0, 255, 255},
                                    {0, 0, 255, 255},     {0, 255, 255, 255},   {0, 255, 0, 255},
                                    {255, 255, 0, 255},   {255, 0, 0, 255},     {0, 0, 0, 255}};
// kClear is black with alpha 0, so a blend from kClear to kBlack only darkens what lies beneath
// and adds no tint.
const ColorF kWhite(1, 1, 1, 1), kBlack(0, 0, 0, 1), kClear(0, 0, 0, 0);

bool noText(const char* s) { return !s || !*s; }

// Vertex alpha has to blend with what is already drawn, because the brightness modes lay a second
// box over the first. Texturing is off so that the vertex colours alone decide the pixel.
void beginShaded() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
}
void colour(const ColorF& c) { glColor4f(c.red, c.green, c.blue, c.alpha); }
void colour(const ColorI& c) { glColor4ub(c.red, c.green, c.blue, c.alpha); }

// The picker's action, run once the frame that read the colour is drawn: a
// script may delete controls, which it must not do in the middle of drawing.
class PickerActionEvent : public SimEvent {
 public:
  void process(SimObject* object) override {
    // A null target or one of another class is passed over.
    if (auto* picker = dynamic_cast<GuiColorPickerCtrl*>(object)) picker->onAction();
  }
};
}  // namespace

GuiColorPickerCtrl::GuiColorPickerCtrl() {
  mBounds.extent.set(140, 30);
  mActive = true;
}

void GuiColorPickerCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("ColorPicker");
  addField("BaseColor", TypeColorF, Offset(mBaseColor, GuiColorPickerCtrl));
  addField("PickColor", TypeColorF, Offset(mPickColor, GuiColorPickerCtrl));
  // The setter limits the value here because drawSelector() uses it without a check of its own.
  addProtectedField("SelectorGap", TypeS32, Offset(mSelectorGap, GuiColorPickerCtrl),
                    guiSpacingField<GuiColorPickerCtrl, &GuiColorPickerCtrl::mSelectorGap>, &defaultProtectedGetFn);
  addField("DisplayMode", TypeEnum, Offset(mDisplayMode, GuiColorPickerCtrl), 1, &kModeTable);
  addField("ActionOnMove", TypeBool, Offset(mActionOnMove, GuiColorPickerCtrl));
  endGroup("ColorPicker");
}

// Takes a point in the control's own coordinates. A 140 by 30 control holds the selector to x
// 1..137 and y 1..28, while the dropper may use the full 0..139 and 0..29.
void GuiColorPickerCtrl::setSelectorPos(Point2I p) {
  S32 x0 = 1, y0 = 1, x1 = getExtent().x - 3, y1 = getExtent().y - 2;
  if (mDisplayMode == Dropper) {
    x0 = y0 = 0;
    x1 = getExtent().x - 1;
    y1 = getExtent().y - 1;
  }
  // A control too small for its range keeps the selector inside it.
  x1 = std::max(x1, std::min(x0, getExtent().x - 1));
  // The upper bound is raised first and the lower one then brought down to it, since std::clamp
  // needs low <= high. With a width of 2, x1 goes from -1 to 1 and the selector's x is 1.
  y1 = std::max(y1, std::min(y0, getExtent().y - 1));
  x0 = std::min(x0, x1);
  y0 = std::min(y0, y1);
  // An extent of 0 leaves both bounds at -1, and the max with 0 turns that into position 0.
  mSelector.set(std::clamp(p.x, std::max(x0, 0), std::max(x1, 0)), std::clamp(p.y, std::max(y0, 0), std::max(y1, 0)));
  // The colour is not known yet; onRender() reads it once the surface is on the back buffer.
  mPositionChanged = true;
  setUpdate();
}

// Not the mirror of setScriptValue(): that one writes the base colour in every mode, while this
// returns the picked colour in all modes but Pallet.
const char* GuiColorPickerCtrl::getScriptValue() {
  const ColorF& c = mDisplayMode == Pallet ? mBaseColor : mPickColor;
  char* buf = Con::getReturnBuffer(64);
  std::snprintf(buf, 64, "%f %f %f %f", c.red, c.green, c.blue, c.alpha);
  return buf;
}

void GuiColorPickerCtrl::setScriptValue(const char* value) {
  // Missing components stay as they were.
  F32 v[4] = {mBaseColor.red, mBaseColor.green, mBaseColor.blue, mBaseColor.alpha};
  // Null is parsed as empty text and changes nothing. A new base colour does not cause a new
  // reading by itself; updateColor() or a selector move does.
  std::sscanf(value ? value : "", "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
  mBaseColor = ColorF(v[0], v[1], v[2], v[3]);
}

// ---- drawing

void GuiColorPickerCtrl::blendBox(const RectI& r, const ColorF& c1, const ColorF& c2, const ColorF& c3,
                                  const ColorF& c4) {
  // The corners run clockwise from the top left: c1 top left, c2 top right, c3 bottom right, c4
  // bottom left.
  beginShaded();
  const S32 x0 = r.point.x, y0 = r.point.y, x1 = r.point.x + r.extent.x - 1, y1 = r.point.y + r.extent.y - 1;
  // Each four vertices form one quad, and a colour stays current until the next call. The body
  // therefore starts with c1 still set and the bottom strip with c4; moving a colour() call
  // changes the vertices after it too.
  glBegin(GL_QUADS);
  // One-pixel top strip from c1 to c2.
  colour(c1);
  glVertex2i(x0, y0);
  colour(c2);
  glVertex2i(x1, y0);
  glVertex2i(x1, y0 + 1);
  colour(c1);
  glVertex2i(x0, y0 + 1);
  // The body.
  glVertex2i(x0, y0 + 1);
  colour(c2);
  glVertex2i(x1, y0 + 1);
  colour(c3);
  glVertex2i(x1, y1);
  colour(c4);
  glVertex2i(x0, y1);
  // One-pixel bottom strip from c4 to c3.
  glVertex2i(x0, y1);
  colour(c3);
  glVertex2i(x1, y1);
  glVertex2i(x1, y1 + 1);
  colour(c4);
  glVertex2i(x0, y1 + 1);
  glEnd();
}

void GuiColorPickerCtrl::rangeBox(const RectI& r, bool vertical, U32 count, const ColorI* colours) {
  // One colour has no span to fade across, and the division by n below would be by zero.
  if (count < 2) return;
  beginShaded();
  const S32 n = S32(count) - 1;
  const S32 x = r.point.x, y = r.point.y, w = r.extent.x, h = r.extent.y;
  // Whole pixels per span. For 9 colours on a width of 139 this is 138 / 8 = 17.
  const S32 step = std::max(((vertical ? h : w) - 1) / n, 0);
  glBegin(GL_QUADS);
  for (S32 i = 0; i < n; i++) {
    const S32 a = (vertical ? y : x) + i * step;
    // The last span takes the rounding remainder so the bar reaches its end: in the example above
    // it runs from 119 to 138 instead of stopping at 136.
    const S32 b = i == n - 1 ? (vertical ? y + h - 1 : x + w - 1) : a + step;
    // Both branches go round the quad from the top left. The colour changes once between the upper
    // and lower pair in a vertical bar, but twice in a horizontal one, where the left vertices
    // come first and last.
    if (vertical) {
      colour(colours[i]);
      glVertex2i(x, a);
      glVertex2i(x + w, a);
      colour(colours[i + 1]);
      glVertex2i(x + w, b);
      glVertex2i(x, b);
    } else {
      colour(colours[i]);
      glVertex2i(a, y);
      colour(colours[i + 1]);
      glVertex2i(b, y);
      glVertex2i(b, y + h);
      colour(colours[i]);
      glVertex2i(a, y + h);
    }
  }
  glEnd();
}

// Draws one line in two pieces, leaving an opening around the picked spot. A mSelectorGap of 1
// gives gap 2, so the upper piece of a vertical line ends at pos.y - 3 and the lower one starts at
// pos.y + 2.
void GuiColorPickerCtrl::drawSelector(const RectI& r, Point2I pos, bool vertical) {
  const ColorI c(255, 255, 255, 191);
  // Held within the spacing range where it is set.
  const S32 gap = 2 * mSelectorGap;
  if (vertical) {
    // At the selector's topmost position there is no room for a piece above it.
    if (pos.y != r.point.y + 1) qglDrawLine(pos.x, r.point.y, pos.x, pos.y - gap - 1, c);
    if (pos.y != r.point.y + r.extent.y) qglDrawLine(pos.x, pos.y + gap, pos.x, r.point.y + r.extent.y, c);
  } else if (pos.x != r.point.x) {
    // The colour is sampled one row above pos.y, so the horizontal pieces run along that row.
    qglDrawLine(r.point.x, pos.y - 1, pos.x - gap, pos.y - 1, c);
    qglDrawLine(pos.x + gap, pos.y - 1, r.point.x + r.extent.x, pos.y - 1, c);
  }
}

void GuiColorPickerCtrl::postAction() {
  Sim::postEvent(this, new PickerActionEvent, Sim::getCurrentTime());
}

void GuiColorPickerCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const RectI bounds(offset, getExtent());
  const RectI picker(offset.x + 1, offset.y + 1, getExtent().x - 1, getExtent().y - 1);
  // The screen position of the selector, shifted by the same one pixel as the picker rectangle.
  const Point2I pos(offset.x + mSelector.x + 1, offset.y + mSelector.y + 1);
  if (mProfile && mProfile->mBorder) qglDrawRect(bounds, mProfile->mBorderColor);

  S32 selector = -1;  // 0 horizontal, 1 vertical
  switch (mDisplayMode) {
    case Pallet:
      qglDrawRectFill(picker, ColorI(guiColorByte(mBaseColor.red), guiColorByte(mBaseColor.green),
                                     guiColorByte(mBaseColor.blue), guiColorByte(mBaseColor.alpha)));
      break;
    case HorizColor:
      // The hue changes along x, so a vertical line marks the place.
      rangeBox(picker, false, 7, kHueRange);
      selector = 1;
      break;
    case VertColor:
      rangeBox(picker, true, 7, kHueRange);
      selector = 0;
      break;
    case HorizBrightnessColor:
      rangeBox(picker, false, 9, kBrightnessRange);
      // The overlay must follow the hue bar, as it darkens the pixels already there, from
      // untouched at the top to black at the bottom.
      blendBox(RectI(picker.point.x, picker.point.y + 1, picker.extent.x, picker.extent.y - 2), kClear, kClear, kBlack,
               kBlack);
      // The overlay stops one row short of the picker's bottom; these two rows cover that
      // remainder, so the lowest position reads as black.
      qglDrawRect(RectI(picker.point.x, picker.point.y + picker.extent.y - 2, picker.extent.x, 2),
                  ColorI(0, 0, 0, 255));
      selector = 0;
      break;
    case VertBrightnessColor:
      rangeBox(picker, true, 9, kBrightnessRange);
      // The same layering turned sideways: the darkening grows from left to right.
      blendBox(picker, kClear, kBlack, kBlack, kClear);
      selector = 0;
      break;
    case BlendColor:
      // White at the top left, the base colour at the top right and black along the bottom: x sets
      // the saturation and y the darkness.
      blendBox(picker, kWhite, mBaseColor, kBlack, kBlack);
      selector = 0;
      break;
    case HorizAlpha:
      // An opaque grey ramp. The reading keeps only red, green and blue, so the alpha chosen here
      // is carried by the grey level.
      blendBox(picker, kBlack, kWhite, kWhite, kBlack);
      selector = 1;
      break;
    case VertAlpha:
      blendBox(picker, kBlack, kBlack, kWhite, kWhite);
      selector = 0;
      break;
    default:
      break;
  }

  // The colour is read from the frame being drawn, right after the surface
  // and before the selector lines: the presented frame may read black.
  if (mPositionChanged) {
    // Cleared before the checks below, so a request that falls outside the window is dropped and
    // not tried again each frame.
    mPositionChanged = false;
    if (mDisplayMode != Pallet) {
      S32 w = 0, h = 0;
      Platform::getWindowSize(w, h);
      // OpenGL counts rows from the bottom. In a window 600 high, a selector at y 120 from the top
      // is row 600 - 120 - 1 = 479.
      const S32 row = h - (offset.y + mSelector.y) - 1;
      // Pixels outside the window have no defined content; mPickColor then keeps its last value.
      if (pos.x >= 0 && pos.x < w && row >= 0 && row < h) {
        U8 rgb[3] = {0, 0, 0};
        qglFlushBitmaps();
        glReadBuffer(GL_BACK);
        glReadPixels(pos.x, row, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        mPickColor = ColorF(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
        if (mActionOnMove) postAction();
      }
    }
  }
  if (selector >= 0) drawSelector(picker, pos, selector == 1);
  renderChildControls(offset, updateRect);
}

// ---- mouse

void GuiColorPickerCtrl::onMouseDown(const GuiEvent& event) {
  // The dropper samples as the pointer moves and needs no press.
  if (!mActive || mDisplayMode == Dropper) return;
  mouseLock();
  if (mProfile && mProfile->mCanKeyFocus) setFirstResponder();
  if (mDisplayMode != Pallet) setSelectorPos(globalToLocalCoord(event.mousePoint));
  // Set for Pallet as well, so that clicking a swatch runs its action on release.
  mMouseDown = true;
}

void GuiColorPickerCtrl::onMouseDragged(const GuiEvent& event) {
  if (mActive && (mMouseDown || mDisplayMode == Dropper) && mDisplayMode != Pallet)
    setSelectorPos(globalToLocalCoord(event.mousePoint));
  // With mActionOnMove the action posted by onRender() already reports each move.
  if (!mActionOnMove && !noText(mAltConsoleCommand)) execAltConsoleCallback();
}

void GuiColorPickerCtrl::onMouseMove(const GuiEvent& event) {
  if (mActive && mDisplayMode == Dropper) setSelectorPos(globalToLocalCoord(event.mousePoint));
}

void GuiColorPickerCtrl::onMouseUp(const GuiEvent&) {
  SimObjectPtr<GuiColorPickerCtrl> self(this);
  // Unlocked before the mActive test, so a control switched off during a drag still lets go of the
  // mouse.
  mouseUnlock();
  if (!mActive) return;
  if (mMouseDown && mDisplayMode != Dropper) {
    // Cleared before the action, whose script may delete this control; no member is touched
    // afterwards.
    mMouseDown = false;
    onAction();
  } else if (mDisplayMode == Dropper && !noText(mAltConsoleCommand)) {
    execAltConsoleCallback();
  }
}
