#pragma once
// The console's command line: a text edit that completes names with Tab
// (Shift+Tab backwards) and hands page keys to the log's scroll control,
// found among its parent's members.
#include "gui/controls/guiTextEditCtrl.h"

class GuiScrollCtrl;

class GuiConsoleEditCtrl : public GuiTextEditCtrl {
  typedef GuiTextEditCtrl Parent;

 public:
  GuiConsoleEditCtrl();
  DECLARE_CONOBJECT(GuiConsoleEditCtrl);
  static void initPersistFields();

  bool onKeyDown(const GuiEvent& event) override;

  bool getUseSiblingScroller() const { return mUseSiblingScroller; }
  GuiScrollCtrl* getSiblingScroller() const;

 private:
  bool mUseSiblingScroller = true;
  SimObjectPtr<GuiControl> mSiblingScroller;
};
