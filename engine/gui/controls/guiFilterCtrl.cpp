/*
 * Edits a curve over 0..1 given by evenly spaced points held in mFilter. Dragging a point, a
 * script value or the fields change the points, and curveValue() turns them into a smooth line for
 * drawing. mControlPoints is the wanted number of points; syncPoints() compares it with the real
 * one on waking and before each frame, and falls back to the straight line when they differ.
 * mAcceptedPoints remembers the last permitted number.
 */
#include "gui/controls/guiFilterCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(GuiFilterCtrl);

GuiFilterCtrl::GuiFilterCtrl() { identity(); }

void GuiFilterCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("controlPoints", TypeS32, Offset(mControlPoints, GuiFilterCtrl));
  addProtectedField("filter", TypeF32Vector, Offset(mFilter, GuiFilterCtrl), &setFilterField, &defaultProtectedGetFn);
}

namespace {
// A point's value as the curve and the drawing use it: within 0..1, and 0
// for a value that is not finite.
F32 filterPointValue(F32 v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// Values are held to 0..1 where they are set, so what is read back and saved
// is what is drawn.
bool GuiFilterCtrl::setFilterField(ConsoleObject* obj, const char* data) {
  Vector<F32> values;
  // Parsed into a temporary, so the control's points are replaced only by limited values.
  Con::setData(TypeF32Vector, &values, 0, 1, &data);
  for (F32& v : values) v = filterPointValue(v);
  static_cast<GuiFilterCtrl*>(obj)->mFilter = values;
  // False tells the console that the field is already stored and must not be written again.
  return false;
}

void GuiFilterCtrl::onStaticModified(const char* slotName, const char* newValue) {
  Parent::onStaticModified(slotName, newValue);
  if (!slotName || strcasecmp(slotName, "controlPoints") != 0) return;
  // The field has been written by the time this runs, so a refused number is undone from
  // mAcceptedPoints.
  if (mControlPoints < minPoints || mControlPoints > maxPoints) {
    Con::errorf("GuiFilterCtrl: %d control points refused (%d to %d)", mControlPoints, minPoints, maxPoints);
    mControlPoints = mAcceptedPoints;
    return;
  }
  mAcceptedPoints = mControlPoints;
}

void GuiFilterCtrl::identity() {
  const S32 count = std::clamp(mControlPoints, minPoints, maxPoints);
  mFilter.setSize(U32(count));
  // Five points become 0, 0.25, 0.5, 0.75 and 1.
  for (S32 i = 0; i < count; i++) mFilter[U32(i)] = F32(i) / F32(count - 1);
}

// A changed number of points discards the shaped curve. True tells the caller to redraw.
bool GuiFilterCtrl::syncPoints() {
  if (S32(mFilter.size()) == mControlPoints) return false;
  identity();
  return true;
}

bool GuiFilterCtrl::setValues(const Vector<F32>& values) {
  const S32 count = S32(values.size());
  if (count < minPoints || count > maxPoints) {
    Con::errorf("GuiFilterCtrl::setValue: %d values refused (%d to %d)", count, minPoints, maxPoints);
    return false;
  }
  mFilter = values;
  for (F32& v : mFilter) v = filterPointValue(v);
  // Both counts follow the new values; otherwise syncPoints() would replace them with the straight
  // line.
  mControlPoints = mAcceptedPoints = count;
  return true;
}

F32 GuiFilterCtrl::value(S32 i) const {
  if (i < 0 || i >= S32(mFilter.size())) return 0.0f;
  return mFilter[U32(i)];
}

// A Catmull-Rom spline, which passes through each point. For five points on the straight line, x =
// 0.3 gives pos 1.2, segment 1 and t 0.2; the cubic and square terms cancel and the result is 0.3.
F32 GuiFilterCtrl::curveValue(F32 x) const {
  const S32 count = S32(mFilter.size());
  if (count <= 1) return 0.0f;
  // Written as a negation so that NaN becomes 0 too.
  if (!(x > 0.0f)) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  const F32 pos = F32(count - 1) * x;
  S32 i = S32(std::floor(pos));
  if (i > count - 2) i = count - 2;  // x = 1 lies at the end of the last segment
  const F32 t = pos - F32(i);
  const F32 p1 = value(i), p2 = value(i + 1);
  // The ends lack an outer neighbour, so one is extended in a straight line from the two nearest
  // points, which keeps a straight curve straight up to its ends.
  const F32 p0 = i > 0 ? value(i - 1) : 2 * p1 - p2;
  const F32 p3 = i + 2 < count ? value(i + 2) : 2 * p2 - p1;
  const F32 v = 0.5f * ((3 * p1 - 3 * p2 + p3 - p0) * t * t * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                        (p2 - p0) * t + 2 * p1);
  // The spline can swing past its points between them.
  return std::clamp(v, 0.0f, 1.0f);
}

bool GuiFilterCtrl::onWake() {
  if (!Parent::onWake()) return false;
  syncPoints();
  return true;
}

void GuiFilterCtrl::onPreRender() {
  if (syncPoints()) setUpdate();
}

void GuiFilterCtrl::dragTo(Point2I local) {
  const S32 h = getHeight();
  if (h <= 0 || mCurKnot < 0 || mCurKnot >= S32(mFilter.size())) return;
  const S32 y = std::min(std::max(local.y, 0), h);
  // The top is 1 and the bottom 0: y 25 in a height of 100 gives 0.75.
  mFilter[U32(mCurKnot)] = 1.0f - F32(y) / F32(h);
  setUpdate();
}

void GuiFilterCtrl::onMouseDown(const GuiEvent& event) {
  mouseLock();
  setFirstResponder();
  const S32 count = S32(mFilter.size());
  if (count < 2) return;
  const Point2I local = globalToLocalCoord(event.mousePoint);
  const F32 step = F32(getWidth() - 4) / F32(count - 1);
  S32 knot = 0;
  if (step > 0.0f) {
    // Adding half a step picks the nearest point. A width of 104 with five points has step 25, so
    // x 37 picks point 1 and x 40 picks point 2.
    const F32 k = std::trunc((F32(local.x) + step / 2) / step);
    // Limited while still a float, before the conversion to an integer.
    knot = k < 0.0f ? 0 : (k > F32(count - 1) ? count - 1 : S32(k));
  } else {
    // No room between points: the right half of the control is the last one.
    knot = local.x >= getWidth() / 2 ? count - 1 : 0;
  }
  mCurKnot = knot;
  dragTo(local);
}

void GuiFilterCtrl::onMouseDragged(const GuiEvent& event) {
  mouseLock();
  setFirstResponder();
  // The point chosen on the press stays the one moved, even when the pointer passes over others.
  dragTo(globalToLocalCoord(event.mousePoint));
}

void GuiFilterCtrl::onMouseUp(const GuiEvent&) {
  mouseUnlock();
  // Run on release only, not during the drag, and last, since the script may delete this control.
  if (mConsoleCommand && mConsoleCommand[0]) Con::evaluate(mConsoleCommand, false);
}

void GuiFilterCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const Point2I ext = getExtent();
  const RectI whole(offset, ext);
  qglDrawRectFill(whole, ColorI(255, 255, 255, 255));
  qglDrawRect(whole, ColorI(0, 0, 0, 255));

  const S32 ix = offset.x + 2, iy = offset.y + 2, W = ext.x - 4, H = ext.y - 4;
  qglFlushBitmaps();
  glDisable(GL_TEXTURE_2D);
  // The light diagonal shows the unchanged curve for comparison.
  glColor4f(0.9f, 0.9f, 0.9f, 1.0f);
  glBegin(GL_LINES);
  glVertex2i(ix, iy + H);
  glVertex2i(ix + W, iy);
  glEnd();
  glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
  // Only the columns the update rectangle shows (and one beyond each side):
  // a curve far wider than the window would otherwise cost a vertex per
  // unseen pixel.
  const S32 first = S32(std::clamp<S64>(S64(updateRect.point.x) - ix - 1, 0, std::max(W, 0)));
  const S32 end = S32(std::clamp<S64>(S64(updateRect.point.x) + updateRect.extent.x - ix + 1, 0, std::max(W, 0)));
  glBegin(GL_LINE_STRIP);
  for (S32 i = first; i < end; i++)
    glVertex2i(ix + i, iy + S32(std::trunc((1.0f - curveValue(F32(i) / F32(W))) * F32(H))));
  glEnd();

  const S32 count = S32(mFilter.size());
  if (count >= 2) {
    for (S32 k = 0; k < count; k++) {
      // Measured from offset, not from ix: the square is 5 wide, so its middle falls 2 pixels in,
      // right on the curve.
      const S32 x = offset.x + S32(std::trunc(F32(W) / F32(count - 1) * F32(k)));
      const S32 y = offset.y + S32(std::trunc(F32(H) - value(k) * F32(H)));
      qglDrawRectFill(RectI(x, y, 5, 5), ColorI(255, 0, 0, 255));
    }
  }
  renderChildControls(offset, updateRect);
}
