#pragma once
// A text edit holding a number within a range, shown through a printf-style
// format, with a column of up and down arrows at its right edge. A held arrow
// repeats, faster the longer it is held; dragging above or below the control
// changes the value at a rate that grows with the distance.
#include "gui/controls/guiTextEditCtrl.h"

class GuiTextEditSliderCtrl : public GuiTextEditCtrl {
  typedef GuiTextEditCtrl Parent;

 public:
  enum PressMode { PressNone = 0, PressDrag = 1, PressUp = 2, PressDown = 3 };
  enum { ARROW_WIDTH = 14, REPEAT_DELAY_MS = 750 };

  GuiTextEditSliderCtrl();
  DECLARE_CONOBJECT(GuiTextEditSliderCtrl);
  static void initPersistFields();

  void setText(const char* text) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  // Up and Down step the value as the arrows do; other keys as a text edit.
  bool onKeyDown(const GuiEvent& event) override;

  // Whether `format` is one floating-point conversion with optional flags,
  // width and precision, plus any number of "%%".
  static bool isValidFormat(const char* format);
  // Takes the format when it is valid; else a console error and false.
  bool setFormat(const char* format);

  F32 getValue() const { return mValue; }
  F32 getStepRate() const { return mStepRate; }
  S32 getPressMode() const { return mMouseDownMode; }

 private:
  // Clamps the value, formats it and hands the text to the text edit.
  void show();
  static F32 readNumber(const char* text);
  static bool setFormatField(ConsoleObject* obj, const char* data);

  Point2F mRange{0.0f, 1.0f};
  F32 mIncAmount = 1.0f;  // the increment
  F32 mValue = 0.0f;
  F32 mIncCounter = 0.0f;
  F32 mStepRate = 0.0f;
  StringTableEntry mFormat = nullptr;
  U32 mMouseDownTime = 0;
  S32 mMouseDownMode = PressNone;
};
