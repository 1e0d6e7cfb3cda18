#pragma once
// A container that stacks its visible children in a column (each as wide as
// the stack) or a row (each as tall as the stack) and grows to fit them.
#include "gui/core/guiControl.h"

class GuiStackControl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum StackingType : S32 {
    stackingTypeVert = 4,
    stackingTypeHoriz = 5,
    stackingTypeDyn = 6,
  };
  enum HorizStacking : S32 {
    horizStackLeft = 0,  // left to right
    horizStackRight = 1,  // right to left
  };
  enum VertStacking : S32 {
    vertStackTop = 2,  // top to bottom
    vertStackBottom = 3,  // bottom to top
  };

  GuiStackControl();
  DECLARE_CONOBJECT(GuiStackControl);
  static void initPersistFields();

  // Places the children; does nothing while frozen or already laying out.
  void updatePanes();
  // While frozen the layout does nothing (the inspector adds many fields).
  void freeze(bool frozen) { mResizing = frozen; }
  bool isFrozen() const { return mResizing; }

  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onChildResized(GuiControl* child) override;
  bool onWake() override;
  void addObject(SimObject* obj) override;
  void removeObject(SimObject* obj) override;
  bool reOrder(SimObject* obj, SimObject* target = nullptr) override;

  S32 getStackingType() const { return mStackingType; }
  S32 getPadding() const { return mPadding; }

 protected:
  void stackFromLeft(bool reverse);
  void stackFromTop(bool reverse);

  S32 mStackingType = stackingTypeVert;
  S32 mStackHorizSizing = horizStackLeft;
  S32 mStackVertSizing = vertStackTop;
  S32 mPadding = 0;
  bool mResizing = false;  // laying out, or frozen
};
