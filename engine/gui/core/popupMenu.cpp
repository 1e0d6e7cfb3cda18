/*
 * Models script menus without drawing them: items, their states, submenus and the titles on the
 * menu bar. Ids route a choice: each menu claims a block of a hundred, a command goes to a menu
 * whose block or submenus hold it, and handleSelect then calls the script's onSelectItem with the
 * item's position and text. Positions shift as items come and go, while an item keeps its id. A
 * menu owns its submenus through a set that script can reach, and the menu bar holds plain
 * pointers, so a menu must leave the bar before it is gone.
 */
#include "gui/core/popupMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"
#include "util/message.h"

IMPLEMENT_CONOBJECT(PopupMenu);

// Shared by all menus, so every new menu takes the next number and with it the next block of item
// ids.
S32 PopupMenu::smNextMenuId = 0;

namespace {
// The entries do not own their menus; onRemove and the destructor take a menu off the list.
std::vector<PopupMenu::BarTitle> gMenuBar;
}

PopupMenu::PopupMenu() : mMenuId(smNextMenuId++) { getSubmenus(); }

SimSet* PopupMenu::getSubmenus() {
  if (!mSubmenus) {
    auto* set = new SimSet;
    // Before the simulation is up the set stays unregistered, and the destructor must then free it
    // with a plain delete.
    if (Sim::isInitialized()) set->registerObject();
    mSubmenus = set;
  }
  return mSubmenus;
}

// Returns a copy, so a caller may go on walking it while the set itself changes.
std::vector<PopupMenu*> PopupMenu::submenuList() const {
  std::vector<PopupMenu*> list;
  if (SimSet* set = mSubmenus)
    for (SimObject* o : *set) list.push_back(static_cast<PopupMenu*>(o));
  return list;
}

PopupMenu::~PopupMenu() {
  removeFromMenuBar();
  // Submenus are owned.
  if (SimSet* set = mSubmenus) {
    // Deleting a submenu takes it out of the set being walked and may run script that deletes
    // others, so the members are first gathered in pointers that turn null when their object goes.
    std::vector<SimObjectPtr<SimObject>> owned;
    for (SimObject* o : *set) owned.emplace_back(o);
    for (auto& o : owned)
      if (o) o->deleteObject();
    // Read again, because a script run by the deletions above may have deleted the set itself.
    if (SimSet* left = mSubmenus) {
      if (left->isProperlyAdded())
        left->deleteObject();
      else
        delete left;
    }
    mSubmenus = nullptr;
  }
}

void PopupMenu::initPersistFields() {
  Parent::initPersistFields();
  addField("isPopup", TypeBool, Offset(mIsPopup, PopupMenu), "A pop-up menu rather than a menu-bar menu");
}

bool PopupMenu::onAdd() {
  if (!Parent::onAdd()) return false;
  mNativeMenu = true;
  Con::executef(this, 1, "onAdd");
  return true;
}

void PopupMenu::onRemove() {
  // Script hears of the removal first, while the menu is still on the bar and in its message
  // queues.
  Con::executef(this, 1, "onRemove");
  // The menu bar offers no command to a menu gone for scripts.
  removeFromMenuBar();
  leaveAllQueues();
  Parent::onRemove();
}

bool PopupMenu::onMessageReceived(StringTableEntry queue, const char* event, const char* data) {
  return Platform::atob(Con::executef(this, 4, "onMessageReceived", queue, event, data));
}

bool PopupMenu::onMessageObjectReceived(StringTableEntry queue, Message* msg) {
  // Script receives the message object as its id in text form, in the place where the other
  // overload passes the event name.
  char id[16];
  snprintf(id, sizeof id, "%d", S32(msg->getId()));
  return Platform::atob(Con::executef(this, 3, "onMessageReceived", queue, id));
}

// Positions past the end (or negative) append, as a native insert by
// position does.
namespace {
// With three entries, -1 and 7 both give 3, the end, and 1 gives 1.
size_t insertIndex(S32 pos, size_t count) { return pos < 0 || size_t(pos) > count ? count : size_t(pos); }
}  // namespace

S32 PopupMenu::insertItem(S32 pos, const char* title, const char* accelerator) {
  Item item;
  // With mMenuId 4 and mNextItem 2 the id is 403.
  item.id = mMenuId * 100 + mNextItem + 1;
  ++mNextItem;
  // A missing or empty title makes a separator, which still takes an id and a position.
  item.separator = !title || !*title;
  char text[1024];
  snprintf(text, sizeof text, "%s\t%s", title ? title : "", accelerator ? accelerator : "");
  item.text = text;
  mItems.insert(mItems.begin() + ptrdiff_t(insertIndex(pos, mItems.size())), item);
  return item.id;
}

// Searches the whole tree below this menu, itself included; insertSubMenu uses it to keep the tree
// free of cycles. If A holds B, putting A into B is refused because A already contains B.
bool PopupMenu::containsMenu(const PopupMenu* menu) const {
  if (menu == this) return true;
  for (PopupMenu* sub : submenuList())
    if (sub->containsMenu(menu)) return true;
  return false;
}

S32 PopupMenu::insertSubMenu(S32 pos, const char* title, PopupMenu* subMenu) {
  // A menu inside itself would own itself and select forever.
  if (!subMenu || subMenu->containsMenu(this)) {
    Con::errorf("PopupMenu::insertSubMenu - Invalid PopupMenu object specified for submenu");
    return -1;
  }
  if (getSubmenus()->isMember(subMenu)) {
    Con::errorf("PopupMenu::insertSubMenu - Attempting to add submenu twice");
    return -1;
  }
  Item item;
  item.id = mMenuId * 100 + mNextItem + 1;
  item.text = title ? title : "";
  item.subMenu = subMenu;
  mItems.insert(mItems.begin() + ptrdiff_t(insertIndex(pos, mItems.size())), item);
  getSubmenus()->addObject(subMenu);
  return item.id;
}

bool PopupMenu::checkPosition(const char* method, S32 pos) const {
  if (pos >= 0 && size_t(pos) < mItems.size()) return true;
  Con::errorf("PopupMenu::%s - item position %d is out of range (%d items)", method, pos, S32(mItems.size()));
  return false;
}

bool PopupMenu::removeItem(S32 pos) {
  if (!checkPosition("removeItem", pos)) return false;
  // Taken before the erase, which destroys the item holding it. The submenu leaves the set but is
  // not deleted, so from here on this menu no longer deletes it.
  SimObject* sub = mItems[size_t(pos)].subMenu;
  mItems.erase(mItems.begin() + pos);
  if (SimSet* set = mSubmenus; set && sub) set->removeObject(sub);
  return true;
}

bool PopupMenu::enableItem(S32 pos, bool enabled) {
  if (!checkPosition("enableItem", pos)) return false;
  mItems[size_t(pos)].enabled = enabled;
  return true;
}

bool PopupMenu::checkItem(S32 pos, bool checked) {
  if (!checkPosition("checkItem", pos)) return false;
  mItems[size_t(pos)].checked = checked;
  // A plain check mark replaces a radio mark left by checkRadioItem.
  mItems[size_t(pos)].radio = false;
  return true;
}

bool PopupMenu::checkRadioItem(S32 firstPos, S32 lastPos, S32 checkPos) {
  // All three positions are tested before any item changes, so a refused call leaves the marks
  // alone. For items 2 to 5 with 3 chosen, 3 is marked and 2, 4 and 5 are cleared.
  if (!checkPosition("checkRadioItem", firstPos) || !checkPosition("checkRadioItem", lastPos) ||
      !checkPosition("checkRadioItem", checkPos))
    return false;
  if (checkPos < firstPos || checkPos > lastPos) {
    Con::errorf("PopupMenu::checkRadioItem - item %d is not between %d and %d", checkPos, firstPos, lastPos);
    return false;
  }
  for (S32 i = firstPos; i <= lastPos; ++i) {
    mItems[size_t(i)].checked = i == checkPos;
    mItems[size_t(i)].radio = i == checkPos;
  }
  return true;
}

bool PopupMenu::isItemChecked(S32 pos) const {
  if (!checkPosition("isItemChecked", pos)) return false;
  return mItems[size_t(pos)].checked;
}

void PopupMenu::attachToMenuBar(S32 pos, const char* title) {
  BarTitle t{this, title ? title : ""};
  gMenuBar.insert(gMenuBar.begin() + ptrdiff_t(insertIndex(pos, gMenuBar.size())), t);
}

// Does nothing for a menu that is not on the bar, so onRemove and the destructor can both call it.
void PopupMenu::removeFromMenuBar() {
  auto it = std::find_if(gMenuBar.begin(), gMenuBar.end(), [this](const BarTitle& t) { return t.menu == this; });
  if (it != gMenuBar.end()) gMenuBar.erase(it);
}

void PopupMenu::showPopup(S32, S32) {
  // The window repaints on request while a menu is up; with nothing drawn the
  // menu closes at once, without a choice.
  bool wasInactive = Platform::isWindowInactive();
  Platform::setWindowInactive(true);
  S32 chosen = 0;
  Platform::setWindowInactive(wasInactive);
  if (chosen != 0) handleSelect(chosen, nullptr);
}

// Tests the id block and not the items: menu 4 answers for 400 to 499, and for the blocks of its
// submenus at any depth.
bool PopupMenu::canHandleID(S32 id) const {
  for (PopupMenu* sub : submenuList())
    if (sub->canHandleID(id)) return true;
  return id >= mMenuId * 100 && id < mMenuId * 100 + 100;
}

// Submenus are asked first, and the one that claims the id has the final answer. The enabled state
// is tested only when text is null; a caller that passes its own text skips it.
bool PopupMenu::handleSelect(S32 id, const char* text) {
  for (PopupMenu* sub : submenuList())
    if (sub->canHandleID(id)) return sub->handleSelect(id, text);
  for (size_t pos = 0; pos < mItems.size(); ++pos) {
    const Item& item = mItems[pos];
    if (item.id != id) continue;
    if (!text) {
      if (!item.enabled) return false;
      // The script called below may remove the item, so the text is copied into the string table,
      // cut to 511 bytes, rather than passed from the item.
      text = StringTable->insert(item.text.substr(0, 511).c_str());
    }
    char position[16];
    snprintf(position, sizeof position, "%d", S32(pos));
    return Platform::atob(Con::executef(this, 3, "onSelectItem", position, text));
  }
  Con::errorf("PopupMenu::handleSelect - Could not find menu item position for ID %d ... this shouldn't happen!", id);
  return false;
}

const std::vector<PopupMenu::BarTitle>& PopupMenu::getMenuBar() { return gMenuBar; }

bool PopupMenu::handleMenuBarCommand(S32 id) {
  for (const BarTitle& t : gMenuBar)
    if (t.menu->canHandleID(id)) return t.menu->handleSelect(id, nullptr);
  return false;
}

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(PopupMenu, insertItem, S32, 1, 3, "(pos, [title], [accelerator])") {
  return object->insertItem(atoi(argv[2]), argc > 3 ? argv[3] : nullptr, argc > 4 ? argv[4] : nullptr);
}

ConsoleMethod(PopupMenu, removeItem, void, 1, 1, "(pos)") { object->removeItem(atoi(argv[2])); }

ConsoleMethod(PopupMenu, insertSubMenu, S32, 3, 3, "(pos, title, subMenu)") {
  // An argument that names no object, or one that is not a PopupMenu, arrives as null and is
  // refused with -1.
  return object->insertSubMenu(atoi(argv[2]), argv[3], dynamic_cast<PopupMenu*>(Sim::findObject(argv[4])));
}

ConsoleMethod(PopupMenu, enableItem, void, 2, 2, "(pos, enabled)") {
  object->enableItem(atoi(argv[2]), consoleTextToBool(argv[3]));
}

ConsoleMethod(PopupMenu, checkItem, void, 2, 2, "(pos, checked)") {
  object->checkItem(atoi(argv[2]), consoleTextToBool(argv[3]));
}

ConsoleMethod(PopupMenu, checkRadioItem, void, 3, 3, "(firstPos, lastPos, checkPos)") {
  object->checkRadioItem(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
}

ConsoleMethod(PopupMenu, isItemChecked, bool, 1, 1, "(pos)") { return object->isItemChecked(atoi(argv[2])); }

ConsoleMethod(PopupMenu, attachToMenuBar, void, 2, 2, "(pos, title)") {
  object->attachToMenuBar(atoi(argv[2]), argv[3]);
}

ConsoleMethod(PopupMenu, removeFromMenuBar, void, 0, 0, "()") { object->removeFromMenuBar(); }

ConsoleMethod(PopupMenu, showPopup, void, 0, 2, "([x], [y])") {
  object->showPopup(argc > 2 ? atoi(argv[2]) : -1, argc > 3 ? atoi(argv[3]) : -1);
}
