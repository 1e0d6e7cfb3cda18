#pragma once
// The extended drop-down selector: the pop-up's appearance and script
// interface plus category rows (entries with id -1, headers that cannot be
// chosen) and "onHotTrackItem" reports of the row under the mouse. It opens
// without testing whether it is visible, active and awake.
#include "gui/controls/guiPopUpCtrl.h"

class GuiPopUpBackgroundCtrlEx : public GuiPopUpBackgroundBase {
  typedef GuiPopUpBackgroundBase Parent;

 public:
  DECLARE_CONOBJECT(GuiPopUpBackgroundCtrlEx);
};

class GuiPopupTextListCtrlEx : public GuiPopupListBase {
  typedef GuiPopupListBase Parent;

 public:
  DECLARE_CONOBJECT(GuiPopupTextListCtrlEx);
  // The grid's press selects, as in any text list.
  void onMouseDown(const GuiEvent& event) override { GuiArrayCtrl::onMouseDown(event); }
  void onMouseUp(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
};

class GuiPopUpMenuCtrlEx : public GuiPopUpMenuBase {
  typedef GuiPopUpMenuBase Parent;

 public:
  DECLARE_CONOBJECT(GuiPopUpMenuCtrlEx);
  static void initPersistFields();

 protected:
  bool isExtended() const override { return true; }
  GuiPopupListBase* newList() const override { return new GuiPopupTextListCtrlEx; }
  GuiPopUpBackgroundBase* newBackground() const override { return new GuiPopUpBackgroundCtrlEx; }

  bool mHotTrackCallback = false;  // stored only: the script's method decides
};
