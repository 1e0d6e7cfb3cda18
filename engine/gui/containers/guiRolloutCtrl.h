#pragma once
// A captioned header over one child: it collapses to the header and expands
// to fit the child, animated over process ticks; clicking the header toggles
// it. The inspector groups of the GUI editors build on it.
#include "gui/utility/guiTickCtrl.h"

class GuiRolloutCtrl : public GuiTickCtrl {
  typedef GuiTickCtrl Parent;

 public:
  GuiRolloutCtrl();
  DECLARE_CONOBJECT(GuiRolloutCtrl);
  static void initPersistFields();

  // Header, frame and content heights from the profile and the first child.
  virtual void calculateHeights();
  // Expands at once with children, else collapses at once.
  virtual void sizeToContents();

  bool onAdd() override;
  bool onWake() override;
  void addObject(SimObject* obj) override;
  void removeObject(SimObject* obj) override;
  void onChildResized(GuiControl* child) override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void processTick() override;

  // Starts an animation towards the height (nothing while one runs).
  void animateTo(S32 height);
  void collapse() { animateTo(mHeader.extent.y); }
  void expand() { animateTo(mExpanded.extent.y); }
  void instantCollapse();
  void instantExpand();

  bool isExpanded() const { return mIsExpanded; }
  bool isAnimating() const { return mIsAnimating; }
  const RectI& getHeaderRect() const { return mHeader; }
  const RectI& getExpandedRect() const { return mExpanded; }

 protected:
  static bool setCollapsed(ConsoleObject* obj, const char* data);
  static const char* getCollapsed(ConsoleObject* obj, const char* data);
  static bool setMargin(ConsoleObject* obj, const char* data);
  static bool setDefaultHeight(ConsoleObject* obj, const char* data);
  GuiControl* firstChild() const;
  void animationFinished();
  // Resizes the rollout to the extent of its collapsed or expanded state.
  void fitTo(const Point2I& extent);

  StringTableEntry mCaption = nullptr;
  Point2I mMargin{2, 2};
  S32 mDefaultHeight = 40;
  bool mCanCollapse = true;  // "ClickCollapse"

  RectI mHeader{0, 0, 200, 20};
  RectI mExpanded{0, 0, 200, 60};
  RectI mChildRect;
  bool mIsExpanded = true;
  bool mIsAnimating = false;
  bool mCollapsing = false;
  S32 mAnimateDestHeight = 40;
  S32 mAnimateStep = 1;
  bool mHasTexture = false;
  bool mFitting = false;  // resized to its own contents: the child keeps its height
  bool mPlaceLater = false;  // waking inside a rollout that places it afterwards
  bool mChildPending = false;  // the child not placed since
};
