#pragma once
// Shows the current value of a script expression, evaluated once per drawn
// frame into $temp. An expression that does not compile is reported once
// and shows nothing until it changes.
#include <string>

#include "core/resManager.h"
#include "gui/core/guiControl.h"

class GFont;

class GuiConsoleTextCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiConsoleTextCtrl();
  ~GuiConsoleTextCtrl() override;
  DECLARE_CONOBJECT(GuiConsoleTextCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;

  // ---- virtual operations, after GuiControl's
  virtual void setExpression(const char* text);

  const char* getResultText() const { return mResultText.c_str(); }

 private:
  // Checks that the expression compiles when it changed since the last check.
  void prepareCode();

  StringTableEntry mExpression = nullptr;
  StringTableEntry mCompiledFor = nullptr;  // the text last checked
  bool mCompiles = false;
  std::string mResultText;
  Resource<GFont> mFont;
};
