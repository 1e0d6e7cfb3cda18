#pragma once
// A container of tab pages that shows one page at a time beside a strip of
// tabs labelled with the pages' texts. Tabs wrap into further rows (or
// columns) and full rows are widened to fill the strip.
#include <vector>

#include "core/tVector.h"
#include "gui/core/guiControl.h"

class GuiTabPageCtrl;

class GuiTabBookCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum TabPosition : S32 {
    AlignTop = 0,
    AlignBottom = 1,
    AlignLeft = 2,
    AlignRight = 3,
  };

  struct TabHeaderInfo {
    GuiTabPageCtrl* page = nullptr;
    S32 tabRow = -1;
    S32 tabColumn = -1;
    RectI tabRect{0, 0, 0, 0};  // relative to the book
  };

  GuiTabBookCtrl();
  DECLARE_CONOBJECT(GuiTabBookCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onChildResized(GuiControl* child) override;
  void onChildAdded(GuiControl* child) override;
  void onChildRemoved(GuiControl* child) override;
  void removeObject(SimObject* obj) override;
  void setUpdate() override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  bool onEditorMouseDown(const GuiEvent& event, const Point2I& editorOffset) override;

  // Makes the page active and visible, hides the others and raises
  // "onTabSelected" with its text; false when a callback deleted the book.
  bool selectPage(GuiTabPageCtrl* page);
  // False with a console error when there is no page of that index.
  bool selectPage(S32 index);
  // Shows every page whose text is `name` (no case); false with a console
  // error when none has it.
  bool selectPageName(const char* name);
  // Creates a page with the tab page profile and adds it.
  GuiTabPageCtrl* addPage();

  // Places the tabs and computes the strip and page rectangles.
  void computeTabRects();
  // The page whose tab holds the local point, or null.
  GuiTabPageCtrl* findHitTab(const Point2I& localPoint);

  GuiTabPageCtrl* getActivePage() const { return mActivePage; }
  GuiTabPageCtrl* getHoverTab() const { return mHoverTab; }
  const Vector<TabHeaderInfo>& getTabHeaders() const { return mPages; }
  const RectI& getTabStripRect() const { return mTabRect; }
  const RectI& getPageRect() const { return mPageRect; }

 protected:
  std::vector<SimObjectPtr<GuiTabPageCtrl>> pagesHeld() const;
  S32 tabLength(GuiTabPageCtrl* page);
  // Spreads the room left in a full row (column) over its tabs [first, end).
  void widenRow(S32 first, S32 end, bool horizontal);
  void removeHeader(SimObject* obj);
  void renderTab(const RectI& rect, const TabHeaderInfo& header);

  S32 mTabPosition = AlignTop;
  S32 mTabHeight = 24;
  S32 mTabMargin = 7;
  S32 mMinTabWidth = 64;

  Vector<TabHeaderInfo> mPages;
  GuiTabPageCtrl* mActivePage = nullptr;
  GuiTabPageCtrl* mHoverTab = nullptr;
  RectI mTabRect{0, 0, 0, 0};
  RectI mPageRect{0, 0, 0, 0};
  S32 mLastTabPosition = AlignTop;
  S32 mLastTabHeight = 24;
  // Text width used for a page without text (or a profile without a font).
  S32 mFallbackTabWidth = 0;
  S32 mLastFallbackTabWidth = 0;
  bool mHasTexture = false;
};
