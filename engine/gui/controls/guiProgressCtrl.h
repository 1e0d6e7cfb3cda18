#pragma once
// A bar filled to a fraction 0..1 of its width, with the text control's text
// on top; the value is the script value or a bound variable.
#include "gui/controls/guiTextCtrl.h"

class GuiProgressCtrl : public GuiTextCtrl {
  typedef GuiTextCtrl Parent;

 public:
  DECLARE_CONOBJECT(GuiProgressCtrl);

  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  F32 getProgress() const { return mProgress; }
  // A value as text, held to 0..1 (non-numbers and anything not above 0 give 0).
  static F32 parseProgress(const char* value);

 private:
  F32 mProgress = 0.0f;
  char mValueText[32] = {};
};
