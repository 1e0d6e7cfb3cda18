// Script methods of GuiTreeViewCtrl.
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/stringStack.h"
#include "gui/controls/guiTreeViewCtrl.h"

namespace {
// "true" in any case, or a non-zero number.
bool treeFlagArg(const char* s) { return strcasecmp(s, "true") == 0 || std::atof(s) != 0.0; }

// Sixteen bytes hold the longest S32 in decimal: -2147483648 takes 11 characters plus the
// terminator.
const char* itemIdText(S32 id) {
  char* buf = Con::getReturnBuffer(16);
  std::snprintf(buf, 16, "%d", id);
  return buf;
}

typedef GuiTreeViewCtrl::TreeItem TreeItem;

// The item for a link lookup, or the method's invalid-id line.
TreeItem* itemOrError(GuiTreeViewCtrl* tree, const char* arg, const char* method) {
  // atoi turns text that is not a number into 0, so such an argument is looked up like id 0.
  TreeItem* item = tree->getItem(std::atoi(arg));
  // The null result still reaches the caller, which must test it before following a link; the four
  // link getters then answer 0.
  if (!item) Con::errorf("GuiTreeViewCtrl::%s: invalid item id!", method);
  return item;
}
}  // namespace

// The script's own arguments start at argv[2], and the two counts leave out the entries before
// them: two given arguments make argc 4, and six make it 8. Optional arguments are tested against
// argc on that basis throughout these methods.
ConsoleMethod(GuiTreeViewCtrl, insertItem, S32, 2, 6,
              "(parentId, text [, value, className, normalImage, expandedImage]) The new item's id, 0 on error.") {
  // Left-out strings become empty and left-out images become 0. Image numbers are narrowed to S8,
  // so they need to stay within -128 to 127.
  return object->insertItem(std::atoi(argv[2]), argv[3], argc > 4 ? argv[4] : "", argc > 5 ? argv[5] : "",
                            S8(argc > 6 ? std::atoi(argv[6]) : 0), S8(argc > 7 ? std::atoi(argv[7]) : 0));
}
// All three arguments are required, so argv[4] can be read without an argc test.
ConsoleMethod(GuiTreeViewCtrl, editItem, bool, 3, 3, "(id, text, value)") {
  return object->editItem(std::atoi(argv[2]), argv[3], argv[4]);
}
ConsoleMethod(GuiTreeViewCtrl, removeItem, bool, 1, 1, "(id) Id 0 clears the tree.") {
  return object->removeItem(std::atoi(argv[2]));
}
ConsoleMethod(GuiTreeViewCtrl, removeAllChildren, void, 1, 1, "(id)") {
  object->removeAllChildren(std::atoi(argv[2]));
}
ConsoleMethod(GuiTreeViewCtrl, clear, void, 0, 0, "()") { object->clearTree(); }
ConsoleMethod(GuiTreeViewCtrl, moveItemUp, void, 1, 1, "(id)") { object->moveItemUp(std::atoi(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, moveItemDown, void, 1, 1, "(id)") { object->moveItemDown(std::atoi(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, expandItem, bool, 1, 2, "(id [, expand])") {
  // Leaving out the flag means expand; collapsing needs an explicit argument such as false or 0.
  return object->setItemExpanded(std::atoi(argv[2]), argc > 3 ? treeFlagArg(argv[3]) : true);
}
ConsoleMethod(GuiTreeViewCtrl, buildVisibleTree, void, 1, 1, "(force)") { object->buildVisibleTree(treeFlagArg(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, getItemText, const char*, 1, 1, "(id)") {
  TreeItem* item = object->getItem(std::atoi(argv[2]));
  if (!item) {
    Con::errorf("GuiTreeViewCtrl::getItemText: invalid item id!");
    return "";
  }
  // An item with empty text gives the same result as an unknown id; the console message is what
  // tells the two apart.
  return Con::getReturnBuffer(item->getText());
}
ConsoleMethod(GuiTreeViewCtrl, getItemValue, const char*, 1, 1, "(id)") {
  TreeItem* item = object->getItem(std::atoi(argv[2]));
  if (!item) {
    Con::errorf("GuiTreeViewCtrl::getItemValue: invalid item id!");
    return "";
  }
  // An inspector item stands for a SimObject, so its value is that object's id as text rather than
  // a stored string. With no object behind it the result is empty, and no error is printed.
  if (item->isInspectorData()) {
    SimObject* obj = item->object;
    return obj ? itemIdText(S32(obj->getId())) : "";
  }
  return Con::getReturnBuffer(item->getValue());
}
ConsoleMethod(GuiTreeViewCtrl, getTextToRoot, const char*, 2, 2, "(id, delimiter)") {
  return object->getTextToRoot(std::atoi(argv[2]), argv[3]);
}
// Scripts can start a walk here and go on with getChild and getNextSibling until one of them
// returns 0.
ConsoleMethod(GuiTreeViewCtrl, getFirstRootItem, S32, 0, 0, "()") {
  return object->getRootItem() ? object->getRootItem()->id : 0;
}
// 0 covers both an unknown id and an item without children, but the unknown id also prints an
// error. The parent and sibling getters follow the same pattern.
ConsoleMethod(GuiTreeViewCtrl, getChild, S32, 1, 1, "(id)") {
  TreeItem* item = itemOrError(object, argv[2], "getChild");
  return item && item->firstChild ? item->firstChild->id : 0;
}
ConsoleMethod(GuiTreeViewCtrl, getParent, S32, 1, 1, "(id)") {
  TreeItem* item = itemOrError(object, argv[2], "getParent");
  return item && item->parent ? item->parent->id : 0;
}
ConsoleMethod(GuiTreeViewCtrl, getNextSibling, S32, 1, 1, "(id)") {
  TreeItem* item = itemOrError(object, argv[2], "getNextSibling");
  return item && item->nextSibling ? item->nextSibling->id : 0;
}
ConsoleMethod(GuiTreeViewCtrl, getPrevSibling, S32, 1, 1, "(id)") {
  TreeItem* item = itemOrError(object, argv[2], "getPrevSibling");
  return item && item->prevSibling ? item->prevSibling->id : 0;
}
ConsoleMethod(GuiTreeViewCtrl, getItemCount, S32, 0, 0, "()") { return object->getItemCount(); }
ConsoleMethod(GuiTreeViewCtrl, findItemByName, S32, 1, 1, "(text)") { return object->findItemByName(argv[2]); }
ConsoleMethod(GuiTreeViewCtrl, findItemByObjectId, S32, 1, 1, "(objectId)") {
  return object->findItemByObjectId(std::atoi(argv[2]));
}
ConsoleMethod(GuiTreeViewCtrl, addSelection, void, 1, 1, "(id)") { object->addSelection(std::atoi(argv[2])); }
ConsoleMethod(GuiTreeViewCtrl, removeSelection, void, 1, 1, "(id)") { object->removeSelection(std::atoi(argv[2])); }

namespace {
// The first direct child whose value equals `value` ignoring case.
S32 childByValue(GuiTreeViewCtrl* tree, const char* parentId, const char* value) {
  // An unknown parent gives 0 without a console message, unlike the link getters.
  TreeItem* parent = tree->getItem(std::atoi(parentId));
  if (!parent) return 0;
  // Siblings are visited in link order and grandchildren are not searched, so with duplicate
  // values the earliest child wins. Inspector items and empty values are passed over, which means
  // searching for an empty string finds nothing.
  for (TreeItem* c = parent->firstChild; c; c = c->nextSibling)
    if (!c->isInspectorData() && c->value && c->value[0] && strcasecmp(c->value, value) == 0) return c->id;
  return 0;
}
}  // namespace

ConsoleMethod(GuiTreeViewCtrl, addChildSelectionByValue, void, 2, 2, "(parentId, value)") {
  // A result of 0 means no match and leaves the selection as it was.
  if (const S32 id = childByValue(object, argv[2], argv[3])) object->addSelection(id);
}
ConsoleMethod(GuiTreeViewCtrl, removeChildSelectionByValue, void, 2, 2, "(parentId, value)") {
  if (const S32 id = childByValue(object, argv[2], argv[3])) object->removeSelection(id);
}
ConsoleMethod(GuiTreeViewCtrl, selectItem, bool, 1, 2, "(id [, select])") {
  // Without the second argument the item is selected; false or 0 deselects it.
  return object->setItemSelected(std::atoi(argv[2]), argc > 3 ? treeFlagArg(argv[3]) : true);
}
ConsoleMethod(GuiTreeViewCtrl, clearSelection, void, 0, 0, "()") { object->clearSelection(); }
ConsoleMethod(GuiTreeViewCtrl, deleteSelection, void, 0, 0, "()") { object->deleteSelection(); }
ConsoleMethod(GuiTreeViewCtrl, lockSelection, void, 0, 1, "([lock])") {
  // Called without an argument this locks; unlocking needs an explicit false or 0.
  object->lockSelection(argc > 2 ? treeFlagArg(argv[2]) : true);
}
ConsoleMethod(GuiTreeViewCtrl, getSelectedItem, S32, 0, 0, "()") { return object->getLastSelectedItemId(); }
ConsoleMethod(GuiTreeViewCtrl, getSelectedObject, S32, 0, 0, "()") {
  // The last selected id may not name an item, so the lookup result is tested before use.
  TreeItem* item = object->getItem(object->getLastSelectedItemId());
  SimObject* obj = item && item->isInspectorData() ? (SimObject*)item->object : nullptr;
  // No object is reported as -1 here, whereas the item getters use 0 for nothing. A selected item
  // that is not inspector data also gives -1.
  return obj ? S32(obj->getId()) : -1;
}
ConsoleMethod(GuiTreeViewCtrl, getSelectedItemsCount, S32, 0, 0, "()") {
  return S32(object->getSelectedItems().size());
}
ConsoleMethod(GuiTreeViewCtrl, getSelectedItemList, const char*, 0, 0, "()") {
  // The size given to getSelectedIdsText must match the size reserved here, because it is the
  // bound for writing the list.
  char* buf = Con::getReturnBuffer(1024);
  object->getSelectedIdsText(buf, 1024);
  return buf;
}
ConsoleMethod(GuiTreeViewCtrl, scrollVisible, void, 1, 1, "(id)") {
  // An unknown id is ignored without a message.
  if (TreeItem* item = object->getItem(std::atoi(argv[2]))) object->scrollVisible(item);
}
ConsoleMethod(GuiTreeViewCtrl, scrollVisibleByObjectId, S32, 1, 1, "(objectId) 1 when the object's row was found.") {
  return object->scrollVisibleByObjectId(std::atoi(argv[2]));
}
ConsoleMethod(GuiTreeViewCtrl, open, void, 1, 2, "(set [, movesEnabled]) Anything but a set opens the root group.") {
  // The cast gives null both when no object has that name and when the object is not a set, and
  // open receives that null.
  SimSet* set = dynamic_cast<SimSet*>(Sim::findObject(argv[2]));
  object->open(set, argc > 3 ? treeFlagArg(argv[3]) : true);
}
ConsoleMethod(GuiTreeViewCtrl, buildIconTable, bool, 1, 1, "(icons) Colon-separated texture names.") {
  return object->buildIconTable(argv[2]);
}
