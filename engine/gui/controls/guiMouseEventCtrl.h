#pragma once
// An invisible control that reports every mouse event reaching it to script
// with the modifier bits, the canvas position and the click count; with
// `lockMouse` it holds the mouse while a button is down.
#include "gui/core/guiControl.h"

class GuiMouseEventCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(GuiMouseEventCtrl);
  static void initPersistFields();
  static void consoleInit();

  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  void onRightMouseDown(const GuiEvent& event) override;
  void onRightMouseUp(const GuiEvent& event) override;
  void onRightMouseDragged(const GuiEvent& event) override;

 private:
  void sendEvent(const char* method, const GuiEvent& event);

  bool mLockMouse = false;
};
