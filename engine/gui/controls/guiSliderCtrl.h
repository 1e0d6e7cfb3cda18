#pragma once
// A horizontal or vertical slider (taller than wide is vertical): a thumb
// on a track with tick marks, holding a number within a range. Every change
// writes the bound variable and runs AltCommand; releasing the mouse runs
// Command. With five or more bitmap pieces in its profile it draws them;
// otherwise lines and a raised box.
#include "gui/core/guiControl.h"

class GuiSliderCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiSliderCtrl();
  DECLARE_CONOBJECT(GuiSliderCtrl);
  static void initPersistFields();

  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void setScriptValue(const char* value) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;

  // Snaps (when asked), clamps, places the thumb, writes the variable,
  // redraws and, unless from wake, runs AltCommand.
  void updateThumb(F32 value, bool snap, bool fromWake);

  F32 getValue() const { return mValue; }
  const RectI& getThumb() const { return mThumb; }
  bool isVertical() const { return getWidth() < getHeight(); }
  bool showsValue() const { return mDisplayValue; }
  bool usesBitmap() const { return mHasTexture; }

 private:
  // The mouse's place along the track, 0 at its start.
  F32 trackFraction(const GuiEvent& event) const;
  F32 snapped(F32 value) const;
  S32 tickCount() const { return mTicks < 0 ? 0 : mTicks; }
  static bool setValueField(ConsoleObject* obj, const char* data);

  Point2F mRange{0.0f, 1.0f};
  S32 mTicks = 10;
  F32 mValue = 0.5f;
  RectI mThumb{0, 0, 0, 0};
  Point2I mThumbSize{8, 20};
  S32 mShiftPoint = 5;    // the track's start from the left edge
  S32 mShiftExtent = 10;  // width taken from the control for the track
  bool mDisplayValue = false;
  bool mDepressed = false;
  bool mMouseOver = false;
  bool mHasTexture = false;
};
