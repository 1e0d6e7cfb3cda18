#pragma once
// A control that tells script of layout and focus changes: each flag, when
// set, raises the script callback of the same name on the control (when its
// namespaces define it) after the base control has done its part.
#include "gui/core/guiControl.h"

class GuiScriptNotifyCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(GuiScriptNotifyCtrl);
  static void initPersistFields();

  // "onResize": only when the extent changed, not for a move.
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onChildResized(GuiControl* child) override;
  void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
  void onChildRemoved(GuiControl* child) override;
  void onChildAdded(GuiControl* child) override;
  // "onGainFirstResponder": only when the control holds the canvas's focus afterwards.
  void setFirstResponder() override;
  void setFirstResponder(GuiControl* firstResponder) override;
  void onLoseFirstResponder() override;

 protected:
  bool mOnChildAdded = false;
  bool mOnChildRemoved = false;
  bool mOnResize = false;
  bool mOnChildResized = false;
  bool mOnParentResized = false;
  bool mOnLoseFirstResponder = false;
  bool mOnGainFirstResponder = false;

 private:
  void notify(bool flag, const char* callback, GuiControl* child = nullptr);
  void notifyGain();
};
