#pragma once
// A container that stacks its visible children in a column (each as wide as
// the stack) or a row (each as tall as the stack) and grows to fit them.
#include <vector>

#include "gui/containers/guiContainerUtil.h"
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
  // A child appended to a stack whose last layout still holds (same
  // stacking, padding and extent, no child added, taken or changed through
  // its fields since, the previous last child as it was left) is placed
  // alone after the others, which is where the whole layout would put it:
  // adding n children one by one costs n placements, not n * n / 2.
  // Children taken out of an awake stack are laid out once, before the next
  // frame or by the next layout of any kind, rather than once per child.
  void updatePanes();
  // The layout owed for children taken out, if still owed.
  void layOutPending();
  // While frozen the layout does nothing (the inspector adds many fields).
  void freeze(bool frozen) { mResizing = frozen; }
  bool isFrozen() const { return mResizing; }

  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onChildResized(GuiControl* child) override;
  bool onWake() override;
  void onPreRender() override;
  void addObject(SimObject* obj) override;
  void removeObject(SimObject* obj) override;
  bool reOrder(SimObject* obj, SimObject* target = nullptr) override;

  S32 getStackingType() const { return mStackingType; }
  S32 getPadding() const { return mPadding; }

 protected:
  void stackFromLeft(bool reverse);
  void stackFromTop(bool reverse);
  // Places the children in a row or a column from the running total on and
  // returns the new total.
  S64 placeInRow(const std::vector<SimObjectPtr<GuiControl>>& children, S64 x);
  S64 placeInColumn(const std::vector<SimObjectPtr<GuiControl>>& children, S64 y);
  void fitRow(S64 total);
  void fitColumn(S64 total);
  // Whether the appended child can be placed alone, and doing it.
  bool appendHolds(SimObject* obj) const;
  void placeAppended(SimObject* obj);
  void noteLayout(U32 count, U64 lastSerial, S32 crossSize, S64 total);

  // What the last whole layout left; it holds only for the forward stackings.
  struct LaidOut {
    GuiAppendedLayout list;
    S32 type = 0;
    S32 padding = 0;
    Point2I extent;
    S64 total = 0;
  };
  LaidOut mLaidOut;

  S32 mStackingType = stackingTypeVert;
  S32 mStackHorizSizing = horizStackLeft;
  S32 mStackVertSizing = vertStackTop;
  S32 mPadding = 0;
  bool mResizing = false;  // laying out, or frozen
  bool mLayoutPending = false;  // children were taken out since the last layout
  U32 mLayoutEvent = 0;         // the queued event that lays them out
};
