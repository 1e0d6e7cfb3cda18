#pragma once
// Shows the current value of a script expression, evaluated once per drawn
// frame into $temp. The expression is compiled once each time it changes and
// the compiled code runs each frame; one that does not compile is reported
// once and shows nothing until it changes.
#include <string>

#include "console/rerunnableCode.h"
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
  // Compiles since construction (each change of the expression costs one).
  U32 getCompileCount() const { return mCompileCount; }

 private:
  // Compiles the expression when it changed since the last compile.
  void prepareCode();

  StringTableEntry mExpression = nullptr;
  StringTableEntry mCompiledFor = nullptr;  // the text last compiled
  RerunnableCode mCode;
  U32 mCompileCount = 0;
  std::string mResultText;
  Resource<GFont> mFont;
};
