#pragma once
// The console's in-memory log as a one-column grid of lines coloured by
// level. Meant to sit in a scroll control: it follows new output while the
// view shows the last line and stays put when scrolled up.
#include "gui/controls/guiArrayCtrl.h"

class GuiConsole : public GuiArrayCtrl {
  typedef GuiArrayCtrl Parent;

 public:
  GuiConsole();
  ~GuiConsole() override;
  DECLARE_CONOBJECT(GuiConsole);

  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

 private:
  Resource<GFont> mConsoleFont;
  // The log's added-lines count when the rows were last laid out.
  U32 mLinesSeen = 0;
};
