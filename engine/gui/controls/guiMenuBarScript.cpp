// Script methods of the menu bar. Each prints its error line and changes
// nothing when a menu, item or submenu item is not found.
#include <cstdlib>

#include "console/console.h"
#include "gui/controls/guiMenuBar.h"
#include "platform/platformString.h"

namespace {
typedef GuiMenuBar::Menu Menu;
typedef GuiMenuBar::MenuItem MenuItem;
}  // namespace

ConsoleMethod(GuiMenuBar, clearMenus, void, 0, 0, "") { object->clearMenus(); }

// Script arguments begin at argv[2], so argc is two more than the number of arguments given. The
// two numbers after the return type are the least and most arguments and leave those two out:
// three margins arrive as argv[2] to argv[4].
ConsoleMethod(GuiMenuBar, setMenuMargins, void, 3, 3, "(horizontal, vertical, bitmapToText)") {
  object->setMargins(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
}

ConsoleMethod(GuiMenuBar, addMenu, void, 2, 2, "(text, id)") {
  // Lookups take an argument with a leading digit as an id, so a menu titled "3D" could not be
  // found again by its text. The test looks at the first character alone, and an empty title
  // passes it.
  if (GuiMenuBar::startsWithDigit(argv[2])) {
    Con::errorf("Cannot add menu %s (id = %s).  First character of a menu's text cannot be a digit.", argv[2],
                argv[3]);
    return;
  }
  // atoi gives 0 for an id that does not start with a number, so such menus share id 0 and a
  // lookup by that id finds the first of them.
  object->addMenu(argv[2], std::atoi(argv[3]));
}

ConsoleMethod(GuiMenuBar, addMenuItem, void, 3, 5, "(menu, text, id, [accelerator], [checkGroup])") {
  if (GuiMenuBar::startsWithDigit(argv[3])) {
    Con::errorf("Cannot add menu item %s (id = %s).  First character of a menu item's text cannot be a digit.",
                argv[3], argv[4]);
    return;
  }
  Menu* menu = object->findMenu(argv[2]);
  if (!menu) {
    Con::errorf("Cannot find menu %s for addMenuItem.", argv[2]);
    return;
  }
  // The accelerator and check group are optional. With three arguments argc is 5, so both tests
  // fail and the item gets an empty accelerator, meaning none, and group -1. With four, argc is 6
  // and argv[5] alone is read.
  object->addMenuItem(menu, argv[3], std::atoi(argv[4]), argc > 5 ? argv[5] : "", argc > 6 ? std::atoi(argv[6]) : -1);
}

namespace {
// Finds the menu and its item, or prints the method's error line.
bool findBoth(GuiMenuBar* bar, const char* menuArg, const char* itemArg, const char* method, Menu*& menu,
              MenuItem*& item, const char* itemWord = "menu item") {
  // The results go out through the two references. When the menu is missing, item is never
  // assigned, so a caller must return on false before it touches either pointer.
  menu = bar->findMenu(menuArg);
  if (!menu) {
    Con::errorf("Cannot find menu %s for %s.", menuArg, method);
    return false;
  }
  // Items are searched in this menu alone, so the same id or text may be used again under another
  // menu.
  item = GuiMenuBar::findMenuItem(menu, itemArg);
  if (!item) {
    Con::errorf("Cannot find %s %s for %s.", itemWord, itemArg, method);
    return false;
  }
  return true;
}
}  // namespace

ConsoleMethod(GuiMenuBar, setMenuItemEnable, void, 3, 3, "(menu, item, enabled)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "setMenuItemEnable", menu, item)) return;
  // The flag is written straight into the item, and the bar is not asked for a new layout.
  item->enabled = Platform::atob(argv[4]);
}

ConsoleMethod(GuiMenuBar, setCheckmarkBitmapIndex, void, 1, 1, "(index)") {
  object->setCheckmarkBitmapIndex(std::atoi(argv[2]));
}

ConsoleMethod(GuiMenuBar, setMenuItemChecked, void, 3, 3, "(menu, item, checked)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "setMenuItemChecked", menu, item)) return;
  // MenuItem has no checked flag, so there is no field to write here and the bar makes the change.
  // It gets the menu too, since the item's neighbours are reached from the menu's list.
  object->setMenuItemChecked(menu, item, Platform::atob(argv[4]));
}

ConsoleMethod(GuiMenuBar, setMenuText, void, 2, 2, "(menu, text)") {
  // The new text is tested before the lookup, so a bad name is reported even when the menu does
  // not exist, and the old text stays.
  if (GuiMenuBar::startsWithDigit(argv[3])) {
    Con::errorf("Cannot name menu %s to %s.  First character of a menu's text cannot be a digit.", argv[2], argv[3]);
    return;
  }
  Menu* menu = object->findMenu(argv[2]);
  if (!menu) {
    Con::errorf("Cannot find menu %s for setMenuText.", argv[2]);
    return;
  }
  menu->text = argv[3];
  // Menu titles belong to the bar's own layout, so a changed text must mark it dirty.
  // markLayoutDirty also asks for a redraw.
  object->markLayoutDirty();
}

ConsoleMethod(GuiMenuBar, setMenuBitmapIndex, void, 4, 4, "(menu, index, bitmapOnly, drawBorder)") {
  Menu* menu = object->findMenu(argv[2]);
  if (!menu) {
    Con::errorf("Cannot find menu %s for setMenuBitmapIndex.", argv[2]);
    return;
  }
  menu->bitmapIndex = std::atoi(argv[3]);
  // With both image and text settings changed together, one layout request after the last of them
  // is enough.
  menu->drawBitmapOnly = Platform::atob(argv[4]);
  menu->drawBorder = Platform::atob(argv[5]);
  object->markLayoutDirty();
}

ConsoleMethod(GuiMenuBar, setMenuVisible, void, 2, 2, "(menu, visible)") {
  Menu* menu = object->findMenu(argv[2]);
  if (!menu) {
    Con::errorf("Cannot find menu %s for setMenuVisible.", argv[2]);
    return;
  }
  menu->visible = Platform::atob(argv[3]);
  // Hiding or showing a menu changes which titles the bar lays out, hence the request for a new
  // layout.
  object->markLayoutDirty();
}

ConsoleMethod(GuiMenuBar, setMenuItemText, void, 3, 3, "(menu, item, text)") {
  if (GuiMenuBar::startsWithDigit(argv[4])) {
    Con::errorf("Cannot name menu item %s to %s.  First character of a menu item's text cannot be a digit.", argv[3],
                argv[4]);
    return;
  }
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "setMenuItemText", menu, item)) return;
  item->text = argv[4];
}

ConsoleMethod(GuiMenuBar, setMenuItemVisible, void, 3, 3, "(menu, item, visible)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "setMenuItemVisible", menu, item)) return;
  item->visible = Platform::atob(argv[4]);
}

ConsoleMethod(GuiMenuBar, setMenuItemBitmap, void, 3, 3, "(menu, item, index)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "setMenuItemBitmap", menu, item)) return;
  item->bitmapIndex = std::atoi(argv[4]);
}

ConsoleMethod(GuiMenuBar, removeMenuItem, void, 2, 2, "(menu, item)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "removeMenuItem", menu, item)) return;
  // The menu's list owns its items through unique_ptr, so the item pointer must not be used after
  // this call.
  object->removeMenuItem(menu, item);
}

ConsoleMethod(GuiMenuBar, clearMenuItems, void, 1, 1, "(menu)") {
  // An unknown menu is passed over in silence here, as in removeMenu.
  if (Menu* menu = object->findMenu(argv[2])) object->clearMenuItems(menu);
}

ConsoleMethod(GuiMenuBar, removeMenu, void, 1, 1, "(menu)") {
  if (Menu* menu = object->findMenu(argv[2])) object->removeMenu(menu);
}

ConsoleMethod(GuiMenuBar, setMenuItemSubmenuState, void, 3, 3, "(menu, item, isSubmenu)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "setMenuItemSubmenuState", menu, item, "menuitem")) return;
  // Only the flag changes. Submenu items already attached stay in the item's list, and
  // addSubmenuItem and clearSubmenuItems refuse to work on the item while the flag is false.
  item->isSubmenu = Platform::atob(argv[4]);
}

ConsoleMethod(GuiMenuBar, addSubmenuItem, void, 4, 6, "(menu, item, text, id, [accelerator], [checkGroup])") {
  if (GuiMenuBar::startsWithDigit(argv[4])) {
    Con::errorf("Cannot add submenu item %s (id = %s).  First character of a menu item's text cannot be a digit.",
                argv[4], argv[5]);
    return;
  }
  Menu* menu = object->findMenu(argv[2]);
  if (!menu) {
    Con::errorf("Cannot find menu %s for addMenuItem.", argv[2]);
    return;
  }
  MenuItem* item = GuiMenuBar::findMenuItem(menu, argv[3]);
  if (!item) {
    Con::errorf("Cannot find menuitem %s for addSubmenuItem.", argv[3]);
    return;
  }
  // setMenuItemSubmenuState must have turned the item into a submenu first; adding an entry does
  // not do so by itself.
  if (!item->isSubmenu) {
    Con::errorf("GuiMenuBar::addSubmenuItem: Attempting to add menuitem '%s' to an invalid submenu", argv[3]);
    return;
  }
  // The optional arguments sit one place later than in addMenuItem, because the parent item comes
  // before the text.
  object->addSubmenuItem(menu, item, argv[4], std::atoi(argv[5]), argc > 6 ? argv[6] : "",
                         argc > 7 ? std::atoi(argv[7]) : -1);
}

ConsoleMethod(GuiMenuBar, clearSubmenuItems, void, 2, 2, "(menu, item)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "clearSubmenuItems", menu, item, "menuitem")) return;
  if (!item->isSubmenu) {
    Con::errorf("GuiMenuBar::clearSubmenuItems: Attempting to clear an invalid submenu");
    return;
  }
  object->clearSubmenuItems(item);
}

ConsoleMethod(GuiMenuBar, setSubmenuItemChecked, void, 4, 4, "(menu, item, submenuItem, checked)") {
  Menu* menu;
  MenuItem* item;
  if (!findBoth(object, argv[2], argv[3], "setSubmenuItemChecked", menu, item)) return;
  // The lookup has two levels: findBoth finds the parent in the menu, then the third argument is
  // matched against that parent's submenu entries only.
  MenuItem* sub = GuiMenuBar::findSubmenuItem(item, argv[4]);
  if (!sub) {
    Con::errorf("Cannot find submenu item %s for setSubmenuItemChecked.", argv[4]);
    return;
  }
  object->setSubmenuItemChecked(item, sub, Platform::atob(argv[5]));
}
