#pragma once
// A text control that pops up a bubble with its text when clicked; the next
// click anywhere closes it.
#include "gui/controls/guiTextCtrl.h"

class GuiMLTextCtrl;

class GuiBubbleTextCtrl : public GuiTextCtrl {
  typedef GuiTextCtrl Parent;

 public:
  DECLARE_CONOBJECT(GuiBubbleTextCtrl);
  ~GuiBubbleTextCtrl() override;

  void onMouseDown(const GuiEvent& event) override;
  void onSleep() override;

  bool isPopped() const { return mInAction; }
  GuiControl* getBubble() const { return mBubble; }

 private:
  void popBubble();

  bool mInAction = false;
  SimObjectPtr<GuiControl> mDlg;
  SimObjectPtr<GuiControl> mBubble;
  SimObjectPtr<GuiMLTextCtrl> mMLText;
};
