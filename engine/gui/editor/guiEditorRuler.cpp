/*
 * Paints a white strip with black ticks whose values follow a scroll control, looked up by name on
 * each paint. onPreRender requests the redraw, then onRender takes the origin from scrollOrigin,
 * picks the axis from the longer side and asks tickStart about each visible pixel. No scroll
 * position is stored between frames.
 */
#include "gui/editor/guiEditorRuler.h"

#include <algorithm>
#include <utility>

#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "gui/containers/guiScrollCtrl.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiEditorRuler);

void GuiEditorRuler::initPersistFields() {
  Parent::initPersistFields();
  addField("refCtrl", TypeString, Offset(mRefCtrl, GuiEditorRuler));
}

// The scroll control can move at any time: redraw every frame.
void GuiEditorRuler::onPreRender() { setUpdate(); }

// Content scrolled by (30, 120) sits at (-30, -120); onRender subtracts this, so pixel column 0
// then stands for value 30.
Point2I GuiEditorRuler::scrollOrigin() const {
  if (!mRefCtrl || !*mRefCtrl) return Point2I(0, 0);
  GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::findObject(mRefCtrl));
  if (!scroll) return Point2I(0, 0);
  const Point2I scrolled = scroll->getScrollPosition();
  return Point2I(-scrolled.x, -scrolled.y);
}

// Lines run from the returned start to 10, so a smaller start is a longer tick: 200 gives 1, 40
// gives 4, 30 gives 6 and 35 gives 0.
S32 GuiEditorRuler::tickStart(S32 value) {
  if (value % 10 != 0) return 0;
  if (value % 100 == 0) return 1;
  return value % 20 == 0 ? 4 : 6;
}

void GuiEditorRuler::onRender(Point2I offset, const RectI& updateRect) {
  qglDrawRectFill(updateRect, ColorI(255, 255, 255, 255));
  const Point2I origin = scrollOrigin();
  const ColorI black(0, 0, 0, 255);
  const S32 width = getWidth(), height = getHeight();
  // Only the ticks inside the update rectangle: a ruler far longer than the
  // window would otherwise cost a line per unseen pixel.
  auto visible = [](S64 from, S64 length, S32 at, S32 size) {
    // With an update from 300 of length 50 and a ruler at 280, this yields 20 to 70. The max keeps
    // the upper clamp bound from falling below 0.
    return std::pair<S32, S32>(S32(std::clamp<S64>(from - at, 0, std::max(size, 0))),
                               S32(std::clamp<S64>(from + length - at, 0, std::max(size, 0))));
  };
  // A square ruler counts as vertical.
  if (width > height) {
    const auto [first, end] = visible(updateRect.point.x, updateRect.extent.x, offset.x, width);
    for (S32 c = first; c < end; c++)
      if (const S32 s = tickStart(S32(S64(c) - origin.x)))
        qglDrawLine(offset.x + c, offset.y + s, offset.x + c, offset.y + 10, black);
  } else {
    const auto [first, end] = visible(updateRect.point.y, updateRect.extent.y, offset.y, height);
    for (S32 r = first; r < end; r++)
      if (const S32 s = tickStart(S32(S64(r) - origin.y)))
        qglDrawLine(offset.x + s, offset.y + r, offset.x + 10, offset.y + r, black);
  }
}
