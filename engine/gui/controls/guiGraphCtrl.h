#pragma once
// Up to six series of recent samples over a translucent background, each
// scaled to its own running maximum; samples come from script or from a
// console variable read at a fixed interval while the control draws.
#include "core/tVector.h"
#include "gui/core/guiControl.h"

class GuiGraphCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum { MaxPlots = 6, MaxDataPoints = 200 };
  enum GraphType { Point = 0, Polyline = 1, Filled = 2, Bar = 3 };

  struct PlotInfo {
    StringTableEntry autoPlot = nullptr;
    S32 autoPlotDelay = 0;
    S32 autoPlotLastDisplay = 0;
    ColorF color;
    Vector<F32> data;  // newest first, always MaxDataPoints long
    F32 max = 1.0f;
    S32 type = Polyline;
  };

  GuiGraphCtrl();
  DECLARE_CONOBJECT(GuiGraphCtrl);

  bool onWake() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  void addDatum(S32 plot, F32 value);
  F32 getDatum(S32 plot, S32 sample) const;
  void addAutoPlot(S32 plot, const char* variable, S32 interval);
  void removeAutoPlot(S32 plot);
  void setGraphType(S32 plot, const char* type);
  // All listed plots take the largest maximum among them (at least 0).
  void matchScale(const S32* plots, S32 count);
  F32 getMax(S32 plot) const { return mPlots[plot].max; }

 private:
  PlotInfo mPlots[MaxPlots];
};
