#pragma once
// A horizontal bar of menus whose items open in drop-down lists. Scripts
// build the menus through script methods and hear the choices through
// callbacks. The drop-down controls (a list in a small container above a
// full-canvas background) are made by the bar when a menu opens and retired
// when it closes; they are never scriptable.
#include <memory>
#include <string>

#include "console/simObject.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/utility/guiTickCtrl.h"

class GuiMenuBar;
class GuiMenuBackgroundCtrl;

class GuiMenuTextListCtrl : public GuiTextListCtrl {
  typedef GuiTextListCtrl Parent;

 public:
  enum { MaxRowText = 512 };

  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;
  void onCellHighlighted(Point2I cell) override;
  void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
  void setColumns(S32 a, S32 b, S32 c) {
    mColumnOffsets.clear();
    mColumnOffsets.push_back(a);
    mColumnOffsets.push_back(b);
    mColumnOffsets.push_back(c);
  }

  SimObjectPtr<GuiMenuBar> mMenuBar;
  bool mIsSubmenu = false;
};

class GuiMenuBackgroundCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiMenuBackgroundCtrl() { mActive = true; }
  void onMouseDown(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;

  SimObjectPtr<GuiMenuBar> mMenuBar;
  SimObjectPtr<GuiMenuTextListCtrl> mTextList;
};

class GuiSubmenuBackgroundCtrl : public GuiMenuBackgroundCtrl {
  typedef GuiMenuBackgroundCtrl Parent;

 public:
  bool pointInControl(const Point2I& parentCoordPoint) override;
  void onMouseDown(const GuiEvent& event) override;
};

class GuiMenuBar : public GuiTickCtrl {
  typedef GuiTickCtrl Parent;

 public:
  struct Menu;
  struct MenuItem {
    std::string text;
    S32 id = 0;
    std::string accelerator;  // empty: none
    S32 acceleratorIndex = 0;
    bool enabled = true;
    bool visible = true;
    S32 bitmapIndex = -1;
    S32 checkGroup = -1;
    std::unique_ptr<MenuItem> next;
    bool isSubmenu = false;
    std::unique_ptr<MenuItem> firstSubmenuItem;
    MenuItem* lastSubmenuItem = nullptr;  // so that appending does not walk
    Menu* submenuParentMenu = nullptr;
  };
  struct Menu {
    std::string text;
    S32 id = 0;
    RectI bounds;
    bool visible = true;
    S32 bitmapIndex = -1;
    bool drawBitmapOnly = false;
    bool drawBorder = true;
    std::unique_ptr<Menu> next;
    std::unique_ptr<MenuItem> firstItem;
    MenuItem* lastItem = nullptr;  // so that appending does not walk
  };

  GuiMenuBar();
  ~GuiMenuBar() override;
  DECLARE_CONOBJECT(GuiMenuBar);
  static void initPersistFields();

  void onRemove() override;
  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  void buildAcceleratorMap() override;
  void addAccelerators(GuiCanvas* root) override;
  void acceleratorKeyPress(U32 index) override;
  void onAction() override;
  void processTick() override;

  // ---- menus and items (lookups: an argument starting with a digit is an
  // id, anything else a text compared without case; the first match wins)
  Menu* findMenu(const char* idOrText) const;
  static MenuItem* findMenuItem(Menu* menu, const char* idOrText);
  static MenuItem* findSubmenuItem(MenuItem* item, const char* idOrText);
  Menu* addMenu(const char* text, S32 id);
  MenuItem* addMenuItem(Menu* menu, const char* text, S32 id, const char* accelerator, S32 checkGroup);
  MenuItem* addSubmenuItem(Menu* menu, MenuItem* item, const char* text, S32 id, const char* accelerator,
                           S32 checkGroup);
  void removeMenu(Menu* menu);
  void removeMenuItem(Menu* menu, MenuItem* item);
  void clearMenuItems(Menu* menu);
  void clearSubmenuItems(MenuItem* item);
  void clearMenus();
  void setMenuItemChecked(Menu* menu, MenuItem* item, bool checked);
  void setSubmenuItemChecked(MenuItem* parent, MenuItem* item, bool checked);
  void setMargins(S32 horizontal, S32 vertical, S32 bitmapToText);
  void setCheckmarkBitmapIndex(S32 index) { mCheckmarkBitmapIndex = index; }
  void markLayoutDirty() { mLayoutDirty = true; setUpdate(); }
  Menu* firstMenu() const { return mMenuList.get(); }
  // The menu's position in the list, -1 when it is not there.
  bool hasMenu(const Menu* menu) const;
  static bool menuHasItem(const Menu* menu, const MenuItem* item);

  // ---- drop-downs
  void closeMenu();
  // Closes the drop-downs with nothing chosen (removals, sleep).
  void closeMenuWithoutChoice();
  void closeSubmenu();
  void rowHighlighted(S32 row, Point2I listPos, Point2I listExtent, Point2I cellSize);
  void switchMenuUnderPointer(const GuiEvent& event);
  Menu* getMouseDownMenu() const { return mMouseDownMenu; }
  Menu* getMouseOverMenu() const { return mMouseOverMenu; }
  GuiMenuBackgroundCtrl* getOpenBackground() const { return mBackground; }
  GuiMenuTextListCtrl* getOpenList() const { return mTextList; }
  GuiMenuBackgroundCtrl* getOpenSubmenuBackground() const { return mSubmenuBackground; }
  GuiMenuTextListCtrl* getOpenSubmenuList() const { return mSubmenuTextList; }
  S32 getBitmapWidth() const { return mBitmapWidth; }
  S32 getBitmapHeight() const { return mBitmapHeight; }
  S32 getRestCount() const { return mRestCount; }
  // True when all three rectangles of the bitmap index are in the profile.
  bool bitmapIndexValid(S32 index) const;

  static bool startsWithDigit(const char* text) { return text && text[0] >= '0' && text[0] <= '9'; }

 private:
  Menu* hitMenu(Point2I globalPoint) const;
  void openSubmenu(MenuItem* item, S32 row, Point2I listPos, Point2I listExtent, Point2I cellSize);
  // Fills a drop-down list with the visible items from `first`.
  void fillList(GuiMenuTextListCtrl* list, MenuItem* first, bool submenu);
  // Takes the controls off the canvas now; deletes them after the event.
  static void retire(GuiMenuBackgroundCtrl* background);
  void chooseItem(Menu* menu, MenuItem* item);
  MenuItem* visibleItemAt(MenuItem* first, S32 row) const;
  void mouseInMenu(bool in);

  std::unique_ptr<Menu> mMenuList;
  Menu* mLastMenu = nullptr;  // so that appending does not walk
  Menu* mMouseDownMenu = nullptr;
  Menu* mMouseOverMenu = nullptr;
  bool mLayoutDirty = true;
  S32 mCheckmarkBitmapIndex = 0;
  S32 mPadding = 0;
  S32 mHorizontalMargin = 6;
  S32 mVerticalMargin = 1;
  S32 mBitmapMargin = 2;
  S32 mBitmapWidth = 0;
  S32 mBitmapHeight = 0;
  S32 mNextAccelIndex = 1;
  S32 mRestCount = 0;
  bool mPointerInBar = false;
  S32 mRestThreshold = 30;

  SimObjectPtr<GuiMenuBackgroundCtrl> mBackground;
  SimObjectPtr<GuiMenuTextListCtrl> mTextList;
  SimObjectPtr<GuiMenuBackgroundCtrl> mSubmenuBackground;
  SimObjectPtr<GuiMenuTextListCtrl> mSubmenuTextList;
  MenuItem* mSubmenuParentItem = nullptr;
};
