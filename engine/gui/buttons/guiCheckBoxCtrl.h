#pragma once
// A check box (a toggle by default) drawn from the profile's bitmap array:
// rectangles 0 off, 1 on, 2 off-pressed or inactive, 3 on-pressed. With
// "useInactiveState" the inactive flag is a third, indeterminate state.
#include "gui/buttons/guiButtonBaseCtrl.h"

class GuiCheckBoxCtrl : public GuiButtonBaseCtrl {
  typedef GuiButtonBaseCtrl Parent;

 public:
  GuiCheckBoxCtrl();
  DECLARE_CONOBJECT(GuiCheckBoxCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  const char* getScriptValue() override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onAction() override;

  // < 0 inactive (indeterminate), 0 off, > 0 on; without "useInactiveState"
  // only on or off.
  void setStateOn(S32 state);
  bool getUseInactiveState() const { return mUseInactiveState; }
  // Pixels between the left edge and the box.
  void setIndent(S32 indent) { mIndent = indent; }
  S32 getIndent() const { return mIndent; }

 protected:
  bool mUseInactiveState = false;
  S32 mIndent = 0;
};

// A check box that is a radio button.
class GuiRadioCtrl : public GuiCheckBoxCtrl {
  typedef GuiCheckBoxCtrl Parent;

 public:
  GuiRadioCtrl();
  DECLARE_CONOBJECT(GuiRadioCtrl);
};
