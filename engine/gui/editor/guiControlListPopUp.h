#pragma once
// The GUI editor's list of control classes a user may add: every GuiControl
// class but the canvases and input captures, sorted by name.
#include "gui/controls/guiPopUpCtrl.h"

class GuiControlListPopUp : public GuiPopUpMenuCtrl {
  typedef GuiPopUpMenuCtrl Parent;

 public:
  DECLARE_CONOBJECT(GuiControlListPopUp);
  bool onAdd() override;
};
