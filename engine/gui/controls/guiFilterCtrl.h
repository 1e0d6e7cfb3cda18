#pragma once
// A response curve on the unit square: evenly spaced control points, each
// with a value from 0 to 1, joined by a Catmull-Rom spline. The mouse drags
// points up and down; scripts read and write the values.
#include "core/tVector.h"
#include "gui/core/guiControl.h"

class GuiFilterCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  // Counts outside this range are refused: below 2 there is no segment, and
  // the list is sized by the count.
  static constexpr S32 minPoints = 2;
  static constexpr S32 maxPoints = 1024;

  GuiFilterCtrl();
  DECLARE_CONOBJECT(GuiFilterCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onStaticModified(const char* slotName, const char* newValue) override;

  void identity();
  F32 curveValue(F32 x) const;
  // Point i's value; 0 outside the list.
  F32 value(S32 i) const;
  U32 pointCount() const { return mFilter.size(); }
  // Takes the values, each held to 0..1 (a value that is not finite reads
  // as 0), and their count; false (with a console error) when the count is
  // refused.
  bool setValues(const Vector<F32>& values);

 private:
  static bool setFilterField(ConsoleObject* obj, const char* data);
  // Makes the list match controlPoints; true when it changed.
  bool syncPoints();
  void dragTo(Point2I local);

  S32 mControlPoints = 7;
  S32 mAcceptedPoints = 7;
  Vector<F32> mFilter;
  S32 mCurKnot = 0;
};
