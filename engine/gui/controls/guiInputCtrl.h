#pragma once
// An invisible control that captures the keyboard and mouse while it is
// awake and reports presses of keys and buttons, and releases of the
// modifier keys, to script through "onInputEvent" (a key-binding screen
// pushes one as a dialog and pops it from that callback).
#include "gui/core/guiControl.h"

class GuiInputCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(GuiInputCtrl);

  bool onWake() override;
  void onSleep() override;
  // True only when it raised the callback.
  bool onInputEvent(const InputEvent& event) override;
};
