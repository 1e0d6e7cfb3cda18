// Script methods of GuiGraphCtrl.
#include <cstdlib>

#include "console/console.h"
#include "gui/controls/guiGraphCtrl.h"

namespace {
// The plot id argument; an error line and false when it names no plot.
bool graphPlotArg(const char* s, S32& plot) {
  // atoi reads text without a number as 0, which is a valid plot, so only numbers out of range are
  // refused.
  plot = std::atoi(s);
  if (plot >= 0 && plot < GuiGraphCtrl::MaxPlots) return true;
  Con::errorf("Invalid plotID.");
  return false;
}
}  // namespace

ConsoleMethod(GuiGraphCtrl, addDatum, void, 2, 2, "(plot, value)") {
  S32 plot;
  if (graphPlotArg(argv[2], plot)) object->addDatum(plot, F32(std::atof(argv[3])));
}
ConsoleMethod(GuiGraphCtrl, getDatum, F32, 2, 2, "(plot, sample) The sample; -1 on an invalid plot or sample.") {
  S32 plot;
  if (!graphPlotArg(argv[2], plot)) return -1.0f;
  const S32 sample = std::atoi(argv[3]);
  // The range is checked here to give the script an error line; the object's own getDatum returns
  // -1 silently, and -1 can also be a stored sample.
  if (sample < 0 || sample >= GuiGraphCtrl::MaxDataPoints) {
    Con::errorf("Invalid sample.");
    return -1.0f;
  }
  return object->getDatum(plot, sample);
}
ConsoleMethod(GuiGraphCtrl, addAutoPlot, void, 3, 3, "(plot, variable, interval)") {
  S32 plot;
  if (graphPlotArg(argv[2], plot)) object->addAutoPlot(plot, argv[3], std::atoi(argv[4]));
}
ConsoleMethod(GuiGraphCtrl, removeAutoPlot, void, 1, 1, "(plot)") {
  S32 plot;
  if (graphPlotArg(argv[2], plot)) object->removeAutoPlot(plot);
}
ConsoleMethod(GuiGraphCtrl, setGraphType, void, 2, 2, "(plot, Point|Polyline|Filled|Bar)") {
  S32 plot;
  // An unknown type name changes nothing and prints no message.
  if (graphPlotArg(argv[2], plot)) object->setGraphType(plot, argv[3]);
}
// One to six plots: each plot at most once is all the array can hold.
ConsoleMethod(GuiGraphCtrl, matchScale, void, 1, GuiGraphCtrl::MaxPlots, "(plot [, plot ...])") {
  S32 plots[GuiGraphCtrl::MaxPlots];
  // argc includes the method name and the object. The declared limit of MaxPlots arguments keeps
  // the count within the array.
  const S32 count = argc - 2;
  for (S32 i = 0; i < count; i++) {
    plots[i] = std::atoi(argv[i + 2]);
    // matchScale does not check its indexes, so each is checked here. The call comes after the
    // loop, so one bad id leaves every plot's maximum as it was.
    if (plots[i] < 0 || plots[i] >= GuiGraphCtrl::MaxPlots) {
      Con::errorf("Invalid plotID.");
      return;
    }
  }
  object->matchScale(plots, count);
}
