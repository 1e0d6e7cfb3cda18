#pragma once
// Scrolls its child slowly upwards, credits style: after a start delay the
// child rises at a fixed speed until its bottom is inside the control, waits,
// and starts again from the top.
#include "gui/utility/guiTickCtrl.h"

class GuiAutoScrollCtrl : public GuiTickCtrl {
  typedef GuiTickCtrl Parent;

 public:
  GuiAutoScrollCtrl();
  DECLARE_CONOBJECT(GuiAutoScrollCtrl);
  static void initPersistFields();

  bool onAdd() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onChildResized(GuiControl* child) override;
  void onChildAdded(GuiControl* child) override;
  void onChildRemoved(GuiControl* child) override;
  void processTick() override;
  void advanceTime(F32 timeDelta) override;

  bool isScrolling() const { return mScrolling; }
  F32 getElapsed() const { return mElapsed; }

 protected:
  // Back at the top-left inside the border, as wide as the control allows.
  // Places the child at the border with the control's width less the
  // borders and the given height (one resize, none when it is there).
  void resetChild(GuiControl* child, S32 height);
  void resetChild(GuiControl* child) { resetChild(child, child->getHeight()); }
  static bool setChildBorder(ConsoleObject* obj, const char* data);

  F32 mStartDelay = 3.0f;
  F32 mResetDelay = 5.0f;
  S32 mChildBorder = 10;
  F32 mScrollSpeed = 1.0f;
  bool mTickCallback = false;

  bool mScrolling = false;
  F32 mElapsed = 0.0f;
  F32 mChildPos = 0.0f;  // the child's y with the fraction kept
  // Set while the control places a child: the child's resize notice needs
  // no second placing.
  bool mPlacing = false;
};
