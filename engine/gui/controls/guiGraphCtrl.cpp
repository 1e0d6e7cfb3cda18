/*
 * Keeps a rolling history of samples for each plot and draws the histories as points, lines,
 * filled areas or bars. Samples enter through addDatum, called directly or by onRender, which
 * polls the console variable bound to a plot once its interval has passed. addDatum also raises
 * the plot's running maximum, and onRender derives the vertical scale from it; matchScale evens
 * the maxima out so that plots can be compared. Polling is part of drawing, so a control that is
 * not drawn takes no samples from its variables.
 */
#include "gui/controls/guiGraphCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/simEvents.h"
#include "gui/core/guiLimits.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(GuiGraphCtrl);

namespace {
const ColorF kPlotColors[GuiGraphCtrl::MaxPlots] = {ColorF(1, 1, 1, 1), ColorF(1, 0, 0, 1), ColorF(0, 1, 0, 1),
                                                    ColorF(0, 0, 1, 1), ColorF(0, 1, 1, 1), ColorF(0, 0, 0, 1)};
}  // namespace

GuiGraphCtrl::GuiGraphCtrl() {
  for (S32 i = 0; i < MaxPlots; i++) {
    mPlots[i].color = kPlotColors[i];
    // The history starts at full length and filled with zeros, so getDatum reads 0 for samples
    // that have not arrived yet and the drawing code needs no case for a short history.
    mPlots[i].data.setSize(MaxDataPoints);
    for (U32 k = 0; k < MaxDataPoints; k++) mPlots[i].data[k] = 0.0f;
  }
}

bool GuiGraphCtrl::onWake() {
  if (!Parent::onWake()) return false;
  setActive(true);
  return true;
}

void GuiGraphCtrl::addDatum(S32 plot, F32 value) {
  if (plot < 0 || plot >= MaxPlots) return;
  // Samples that are not finite count as 0.
  if (!std::isfinite(value)) value = 0.0f;
  PlotInfo& p = mPlots[plot];
  // The newest sample goes to index 0, so an index is the sample's age; the oldest falls off the
  // far end.
  p.data.push_front(value);
  while (p.data.size() > MaxDataPoints) p.data.pop_back();
  // The maximum does not fall when its sample leaves the history, so the scale stays steady after
  // a peak. It starts at 1, so smaller samples alone do not fill the height.
  if (value > p.max) p.max = value;
}

F32 GuiGraphCtrl::getDatum(S32 plot, S32 sample) const {
  if (plot < 0 || plot >= MaxPlots || sample < 0 || sample >= S32(mPlots[plot].data.size())) return -1.0f;
  return mPlots[plot].data[U32(sample)];
}

void GuiGraphCtrl::addAutoPlot(S32 plot, const char* variable, S32 interval) {
  if (plot < 0 || plot >= MaxPlots) return;
  // The string table's copy is kept, so the plot does not depend on the caller's buffer.
  mPlots[plot].autoPlot = StringTable->insert(variable);
  mPlots[plot].autoPlotDelay = interval;
  Con::setVariable(variable, "0");
}

void GuiGraphCtrl::removeAutoPlot(S32 plot) {
  // A null name is what turns polling off in onRender; the samples and the maximum stay.
  if (plot >= 0 && plot < MaxPlots) mPlots[plot].autoPlot = nullptr;
}

void GuiGraphCtrl::setGraphType(S32 plot, const char* type) {
  if (plot < 0 || plot >= MaxPlots) return;
  // The names stand in the order of the GraphType values, because the index found is stored as the
  // type. An unknown name leaves the type as it was.
  static const char* const names[] = {"Point", "Polyline", "Filled", "Bar"};
  for (S32 i = 0; i < 4; i++)
    if (strcasecmp(type, names[i]) == 0) mPlots[plot].type = i;
}

// The plot numbers are used as indexes without a check, so the caller must have checked them.
// Maxima of 2, 10 and 5 all become 10.
void GuiGraphCtrl::matchScale(const S32* plots, S32 count) {
  F32 max = 0.0f;
  for (S32 i = 0; i < count; i++) max = std::max(max, mPlots[plots[i]].max);
  for (S32 i = 0; i < count; i++) mPlots[plots[i]].max = max;
}

void GuiGraphCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const S32 w = getWidth(), h = getHeight();
  if (mProfile && mProfile->mBorder) qglDrawRect(RectI(offset, getExtent()), mProfile->mBorderColor);

  qglFlushBitmaps();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4ub(255, 255, 255, 128);
  glRecti(updateRect.point.x, updateRect.point.y, updateRect.point.x + updateRect.extent.x,
          updateRect.point.y + updateRect.extent.y);
  // Blending ends with the background, so the plots are drawn opaque whatever their alpha.
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);

  const S32 bottom = offset.y + h;
  // The console calls of a poll can end with this control deleted; self then reads as null, and
  // drawing stops before it touches another member.
  SimObjectPtr<GuiGraphCtrl> self(this);
  for (S32 k = 0; k < MaxPlots; k++) {
    PlotInfo& p = mPlots[k];
    if (p.autoPlot) {
      const U32 now = U32(Sim::getCurrentTime());
      // The unsigned difference gives the elapsed time even when the 32-bit clock has wrapped
      // round.
      if (now - U32(p.autoPlotLastDisplay) > U32(p.autoPlotDelay)) {
        p.autoPlotLastDisplay = S32(now);
        const char* text = Con::getVariable(p.autoPlot);
        addDatum(k, text[0] ? F32(std::atof(text)) : 0.0f);
        // The variable starts again from 0 after each poll, so a script that adds to it gets a
        // count per interval.
        Con::setVariable(p.autoPlot, "0");
        if (!self) return;
      }
    }
    // A maximum not above 0 leaves every sample at the bottom.
    const F32 scale = p.max > 0.0f ? F32(h) / (p.max * 1.05f) : 0.0f;
    // The 1.05 in the scale leaves headroom: with a height of 105 and a maximum of 10 the scale is
    // 10, so the peak stands 100 above the bottom.
    const S32 samples = S32(p.data.size());
    const S32 n = std::min(w, samples);
    // A control wider than the history spreads the samples out: at width 400, sample 3 of 200
    // lands 6 from the left. A narrower one gives each sample one pixel and shows only the newest.
    auto xAt = [&](S32 j) { return offset.x + (samples < w ? S32(F32(w) / F32(samples) * F32(j)) : j); };
    // Far samples (a large negative one under a small maximum) are held
    // inside the coordinate range.
    auto yAt = [&](S32 j) { return guiFloatToCoord(F32(bottom) - std::trunc(p.data[U32(j)] * scale)); };
    glColor4f(p.color.red, p.color.green, p.color.blue, p.color.alpha);
    switch (p.type) {
      case Point:
        glBegin(GL_POINTS);
        for (S32 j = 0; j < n; j++) glVertex2i(xAt(j), yAt(j));
        glEnd();
        break;
      case Polyline:
        glBegin(GL_LINE_STRIP);
        for (S32 j = 0; j < n; j++) glVertex2i(xAt(j), yAt(j));
        glEnd();
        break;
      case Bar:
        glBegin(GL_QUADS);
        for (S32 j = 0; j < n; j++) {
          const S32 x0 = j > 0 ? xAt(j - 1) : offset.x, x1 = xAt(j), y = yAt(j);
          glVertex2i(x0, y);
          glVertex2i(x1, y);
          glVertex2i(x1, bottom);
          glVertex2i(x0, bottom);
        }
        glEnd();
        break;
      case Filled:
        // One quad per pair of held samples: never past the last one.
        glBegin(GL_QUADS);
        for (S32 j = 0; j + 1 < n; j++) {
          const S32 x0 = j > 0 ? xAt(j - 1) : offset.x, x1 = xAt(j);
          glVertex2i(x0, yAt(j));
          glVertex2i(x1, yAt(j + 1));
          glVertex2i(x1, bottom);
          glVertex2i(x0, bottom);
        }
        glEnd();
        break;
    }
  }
  renderChildControls(offset, updateRect);
}
