#pragma once
// Draws one of nine colour surfaces (a swatch, hue bars, brightness ramps, a
// saturation box, alpha ramps, or nothing for the dropper), lets the user
// place a selector on it and picks the colour under the selector by reading
// the drawn pixel back. Pickers talk to each other through their commands
// and script values.
#include "gui/core/guiControl.h"

class GuiColorPickerCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum PickMode {
    Pallet = 0,
    HorizColor,
    VertColor,
    HorizBrightnessColor,
    VertBrightnessColor,
    BlendColor,
    HorizAlpha,
    VertAlpha,
    Dropper,
  };

  GuiColorPickerCtrl();
  DECLARE_CONOBJECT(GuiColorPickerCtrl);
  static void initPersistFields();

  void onRender(Point2I offset, const RectI& updateRect) override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;

  void setSelectorPos(Point2I pos);
  Point2I getSelectorPos() const { return mSelector; }
  void updateColor() { mPositionChanged = true; }
  ColorF getPickColor() const { return mPickColor; }
  ColorF getBaseColor() const { return mBaseColor; }
  S32 getDisplayMode() const { return mDisplayMode; }
  void setDisplayMode(S32 mode) { mDisplayMode = mode; }

  // The drawing routines, also used by the tests.
  static void blendBox(const RectI& r, const ColorF& c1, const ColorF& c2, const ColorF& c3, const ColorF& c4);
  static void rangeBox(const RectI& r, bool vertical, U32 count, const ColorI* colours);

 private:
  void drawSelector(const RectI& r, Point2I pos, bool vertical);
  void postAction();

  ColorF mPickColor{0, 0, 0, 1};
  ColorF mBaseColor{1, 0, 1, 1};
  S32 mDisplayMode = Pallet;
  Point2I mSelector{0, 0};
  bool mPositionChanged = false;
  bool mMouseDown = false;
  bool mActionOnMove = false;
  S32 mSelectorGap = 1;
};
