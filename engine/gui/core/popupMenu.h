#pragma once
// Script menus: pop-up menus and the titles of the main window's menu bar.
// Linux draws no native menus; the model keeps the items, their ids and
// states so scripts and the command routing behave the same, and showing a
// pop-up answers as a menu closed without a choice.
#include <string>
#include <deque>
#include <vector>

#include "console/simObject.h"
#include "console/simSet.h"
#include "util/dispatcher.h"

class PopupMenu : public SimObject, public virtual Dispatcher::IMessageListener {
  typedef SimObject Parent;

 public:
  struct Item {
    S32 id = 0;
    std::string text;  // "title\taccelerator"
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool radio = false;
    SimObjectPtr<SimObject> subMenu;  // a PopupMenu
  };

  PopupMenu();
  ~PopupMenu() override;
  DECLARE_CONOBJECT(PopupMenu);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;

  bool onMessageReceived(StringTableEntry queue, const char* event, const char* data) override;
  bool onMessageObjectReceived(StringTableEntry queue, Message* msg) override;

  // Ids are menu id x 100 + item number + 1; -1 when the insert is refused.
  S32 insertItem(S32 pos, const char* title, const char* accelerator);
  S32 insertSubMenu(S32 pos, const char* title, PopupMenu* subMenu);
  // False (with a console error) for a position that holds no item.
  bool removeItem(S32 pos);
  bool enableItem(S32 pos, bool enabled);
  bool checkItem(S32 pos, bool checked);
  bool checkRadioItem(S32 firstPos, S32 lastPos, S32 checkPos);
  bool isItemChecked(S32 pos) const;

  void attachToMenuBar(S32 pos, const char* title);
  void removeFromMenuBar();
  // No native menu: nothing is chosen.
  void showPopup(S32 x, S32 y);

  // Dispatches a choice; text null reads the item's own text and state.
  bool handleSelect(S32 id, const char* text);
  bool canHandleID(S32 id) const;

  S32 getMenuId() const { return mMenuId; }
  bool isPopup() const { return mIsPopup; }
  bool hasNativeMenu() const { return mNativeMenu; }
  // The submenu set is registered, so a script may delete it: it is made
  // again when next needed.
  SimSet* getSubmenus();
  const std::deque<Item>& getItems() const { return mItems; }

  // Menu-bar titles in order; a command id from the bar goes to the first
  // title's menu that owns it. False when no menu owns the id.
  struct BarTitle {
    PopupMenu* menu;
    std::string title;
  };
  static const std::vector<BarTitle>& getMenuBar();
  static bool handleMenuBarCommand(S32 id);

 private:
  bool checkPosition(const char* method, S32 pos) const;
  bool containsMenu(const PopupMenu* menu) const;
  // The submenus' members, empty when a script deleted the set.
  std::vector<PopupMenu*> submenuList() const;

  static S32 smNextMenuId;
  S32 mMenuId;
  S32 mNextItem = 0;
  bool mNativeMenu = false;
  bool mIsPopup = false;
  SimObjectPtr<SimSet> mSubmenus;
  std::deque<Item> mItems;  // a deque: scripts insert and remove at the front
};
