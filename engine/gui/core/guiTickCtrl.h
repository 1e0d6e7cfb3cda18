#pragma once
// Base of controls advanced by the 16 ms tick. The tick operations do nothing
// here; derived controls override them.
#include "core/iTickable.h"
#include "gui/core/guiControl.h"

class GuiTickCtrl : public GuiControl, public ITickable {
  typedef GuiControl Parent;

 public:
  GuiTickCtrl() = default;
  DECLARE_CONOBJECT(GuiTickCtrl);

 protected:
  void interpolateTick(F32 delta) override { (void)delta; }
  void processTick() override {}
  void advanceTime(F32 timeDelta) override { (void)timeDelta; }
};
