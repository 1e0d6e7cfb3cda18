#pragma once
// The base of controls advanced by the 16 ms tick: a control that is also a
// tickable, registered in the tick list from construction with ticking on.
// The tick operations do nothing here; derived controls override them.
#include "core/iTickable.h"
#include "gui/core/guiControl.h"

class GuiTickCtrl : public GuiControl, public virtual ITickable {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(GuiTickCtrl);

 protected:
  void interpolateTick(F32) override {}
  void processTick() override {}
  void advanceTime(F32) override {}
};
