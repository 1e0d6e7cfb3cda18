/*
 * Shows a tree whose items are either plain text with a value or views of live SimObjects. Items
 * come from a pool, are addressed by small ids and are linked by parent and sibling pointers.
 * buildVisibleTree flattens the expanded part into mVisibleItems, filling in rows for set members
 * on the way, and drawing and hit testing work on that list. Moving an item changes its links
 * first and then the SimSets behind them. Script callbacks may delete items or the control itself,
 * so methods carry ids and a weak self pointer across them and look items up again.
 */
#include "gui/controls/guiTreeViewCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiLimits.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(GuiTreeViewCtrl);

namespace {
// The order fixes the slots in mIconTable: onRenderCell uses slots 1 and 2 for parents and 3 and 4
// for the instant group. The closing colon adds no sixth icon, because buildIconTable stops at an
// empty tail.
const char* const kDefaultIcons =
    "common/gui/images/default:common/gui/images/simgroup:common/gui/images/simgroupClosed:"
    "common/gui/images/simgroupSelected:common/gui/images/simgroupSelectedClosed:";

// Null becomes an empty string, so an item filled through this has a real buffer. The caller owns
// the copy and must free it with delete[].
char* dupText(const char* s) {
  if (!s) s = "";
  const size_t n = std::strlen(s);
  char* out = new char[n + 1];
  std::memcpy(out, s, n + 1);
  return out;
}

// Length of s held to max bytes, cut before a partial UTF-8 character.
size_t cutUtf8(const char* s, size_t max) {
  size_t n = std::strlen(s);
  if (n <= max) return n;
  // s[n] is the first byte to be dropped. While it is a continuation byte the cut lies inside a
  // character and moves back. For the bytes 61 C3 A9 and a max of 2, s[2] is A9, so n becomes 1
  // and only the "a" is kept.
  n = max;
  while (n > 0 && (U8(s[n]) & 0xC0) == 0x80) n--;
  return n;
}

// Null counts as false, which covers a script callback that returned nothing.
bool flagText(const char* s) { return s && (strcasecmp(s, "true") == 0 || std::atof(s) != 0.0); }
}  // namespace

// ---- item accessors

const char* GuiTreeViewCtrl::TreeItem::getText() const {
  // An item is of one of two kinds, told apart by the InspectorData state. Text, value and images
  // belong to plain items and the object to inspector items; an accessor used on the wrong kind
  // logs an error and changes nothing.
  if (isInspectorData()) {
    Con::errorf("Tried to get the text for item %d, which is InspectorData!", id);
    return "";
  }
  return text ? text : "";
}

void GuiTreeViewCtrl::TreeItem::setText(const char* t) {
  if (isInspectorData()) {
    Con::errorf("Tried to set text for item %d, which is InspectorData!", id);
    return;
  }
  delete[] text;
  text = dupText(t);
  // The cached width must follow the text, since hitTest uses it for the text zone and
  // addItemToVisible for the column width.
  measure();
}

const char* GuiTreeViewCtrl::TreeItem::getValue() const {
  if (isInspectorData()) {
    Con::errorf("Tried to get the value for item %d, which is InspectorData!", id);
    return "";
  }
  return value ? value : "";
}

void GuiTreeViewCtrl::TreeItem::setValue(const char* v) {
  if (isInspectorData()) {
    Con::errorf("Tried to set value for item %d, which is InspectorData!", id);
    return;
  }
  delete[] value;
  value = dupText(v);
  measure();
}

S8 GuiTreeViewCtrl::TreeItem::getNormalImage() const {
  if (isInspectorData()) {
    Con::errorf("Tried to get the normal image for item %d, which is InspectorData!", id);
    return 0;
  }
  return normalImage;
}

S8 GuiTreeViewCtrl::TreeItem::getExpandedImage() const {
  if (isInspectorData()) {
    Con::errorf("Tried to get the expanded image for item %d, which is InspectorData!", id);
    return 0;
  }
  return expandedImage;
}

void GuiTreeViewCtrl::TreeItem::setNormalImage(S8 image) {
  if (isInspectorData()) {
    Con::errorf("Tried to set normal image %d for item %d, which is InspectorData!", image, id);
    return;
  }
  normalImage = image;
}

void GuiTreeViewCtrl::TreeItem::setExpandedImage(S8 image) {
  if (isInspectorData()) {
    Con::errorf("Tried to set expanded image %d for item %d, which is InspectorData!", image, id);
    return;
  }
  expandedImage = image;
}

// The mirror case of the text accessors: only inspector items have an object. The result can be
// null even for those, once the object has been deleted.
SimObject* GuiTreeViewCtrl::TreeItem::getObject() const {
  if (!isInspectorData()) {
    Con::errorf("Tried to get the object for item %d, which is not InspectorData!", id);
    return nullptr;
  }
  return object;
}

// The InspectorData state has to be set before this is called, as addObjectItem does; otherwise
// the object is refused.
void GuiTreeViewCtrl::TreeItem::setObject(SimObject* obj) {
  if (!isInspectorData()) {
    Con::errorf("Tried to set the object for item %d, which is not InspectorData!", id);
    return;
  }
  object = obj;
  measure();
}

// Returns the item's own text or buf, so the result must not outlive either. The object form is
// built on each call, so it follows renames: "1204: SimGroup - Props" with a name, "1204: SimGroup
// [props]" with only an internal name, "1204: SimGroup" with neither. Longer results are cut to
// size, which must be at least 1.
const char* GuiTreeViewCtrl::TreeItem::getDisplayText(char* buf, U32 size) const {
  if (!isInspectorData()) return text ? text : "";
  SimObject* obj = object;
  if (!obj) {
    buf[0] = 0;
    return buf;
  }
  const char* cls = obj->getClassName();
  if (obj->getName() && obj->getName()[0])
    std::snprintf(buf, size, "%d: %s - %s", S32(obj->getId()), cls, obj->getName());
  else if (obj->getInternalName() && obj->getInternalName()[0])
    std::snprintf(buf, size, "%d: %s [%s]", S32(obj->getId()), cls, obj->getInternalName());
  else
    std::snprintf(buf, size, "%d: %s", S32(obj->getId()), cls);
  return buf;
}

// Leaves 0 when there is no profile or font yet. addItemToVisible reads 0 as "not measured" and
// tries again, and onWake measures every item once the font is there.
void GuiTreeViewCtrl::TreeItem::measure() {
  textWidth = 0;
  GuiControlProfile* p = profile;
  if (!p || p->mFont.isNull()) return;
  char buf[512];
  textWidth = S32(p->mFont->getStrWidth(getDisplayText(buf, sizeof(buf))));
}

// ---- the control

GuiTreeViewCtrl::GuiTreeViewCtrl() {
  mActive = true;
  // A list without rows still needs a cell height, because row positions are multiples of it.
  mCellSize.set(1, mItemHeight);
  Parent::setSize(Point2I(1, 0));
}

// Only the item records are freed; the SimObjects they show are left alone.
GuiTreeViewCtrl::~GuiTreeViewCtrl() { clearTree(); }

void GuiTreeViewCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("TreeView");
  // Indents, gaps and row heights are kept to a range the layout can add up.
  addProtectedField("tabSize", TypeS32, Offset(mTabSize, GuiTreeViewCtrl),
                    &guiSetClampedS32<GuiTreeViewCtrl, &GuiTreeViewCtrl::mTabSize, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addProtectedField("textOffset", TypeS32, Offset(mTextOffset, GuiTreeViewCtrl),
                    &guiSetClampedS32<GuiTreeViewCtrl, &GuiTreeViewCtrl::mTextOffset, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addField("fullRowSelect", TypeBool, Offset(mFullRowSelect, GuiTreeViewCtrl));
  addProtectedField("itemHeight", TypeS32, Offset(mItemHeight, GuiTreeViewCtrl),
                    &guiSetClampedS32<GuiTreeViewCtrl, &GuiTreeViewCtrl::mItemHeight, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addField("destroyTreeOnSleep", TypeBool, Offset(mDestroyOnSleep, GuiTreeViewCtrl));
  addField("MouseDragging", TypeBool, Offset(mSupportMouseDragging, GuiTreeViewCtrl));
  addField("MultipleSelections", TypeBool, Offset(mMultipleSelections, GuiTreeViewCtrl));
  addField("DeleteObjectAllowed", TypeBool, Offset(mDeleteObjectAllowed, GuiTreeViewCtrl));
  addField("DragToItemAllowed", TypeBool, Offset(mDragToItemAllowed, GuiTreeViewCtrl));
  endGroup("TreeView");
}

void GuiTreeViewCtrl::raise(const char* name) { Con::executef(this, 1, name); }

// The count passed to executef includes the callback's name, hence 2 for one argument. Sixteen
// bytes hold any 32-bit number with its sign and terminator.
void GuiTreeViewCtrl::raise(const char* name, S32 arg) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%d", arg);
  Con::executef(this, 2, name, buf);
}

// ---- the pool

GuiTreeViewCtrl::TreeItem* GuiTreeViewCtrl::createItem(S32 icon) {
  // An item's id is its index in mItems plus one, which leaves 0 free to mean "none". Freed
  // records are reused before the vector grows and keep their id: after item 2 of 3 is freed, the
  // next item is 2 again and the one after it is 4. The callers check MaxItems first, since
  // nothing here stops the id from running past its type.
  TreeItem* item;
  if (mFreeList) {
    item = mFreeList;
    // The free list is chained through nextSibling, so the next link must be read before the
    // fields are reset below.
    mFreeList = item->nextSibling;
    mItems[size_t(item->id) - 1] = item;
  } else {
    item = new TreeItem;
    item->profile = mProfile;
    mItems.push_back(item);
    item->id = S16(mItems.size());
  }
  item->icon = icon ? icon : DefaultIcon;
  // A reused record still holds its last user's state and links. Its text, value and object were
  // already cleared by freeItem, and its id and profile are meant to stay.
  item->state = 0;
  item->tabLevel = 0;
  item->textWidth = 0;
  item->normalImage = item->expandedImage = 0;
  item->parent = item->firstChild = item->nextSibling = item->prevSibling = nullptr;
  mItemCount++;
  return item;
}

// The map takes several items for one object, since the same object may be shown in more than one
// place; findObjectItem chooses among them.
void GuiTreeViewCtrl::noteObject(TreeItem* item) {
  if (SimObject* obj = item->object) mObjectItems.emplace(obj->getId(), item->id);
}

void GuiTreeViewCtrl::forgetObject(TreeItem* item) {
  // The key is the id the object had; the map is searched by item id, since
  // the object may be gone.
  if (!item->isInspectorData()) return;
  // freeItem calls this before it drops the object, so normally only the entries under one object
  // id are searched. The scan of the whole map below is for an object that has already been
  // deleted.
  SimObject* obj = item->object;
  if (obj) {
    auto range = mObjectItems.equal_range(obj->getId());
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == item->id) {
        mObjectItems.erase(it);
        return;
      }
  }
  // Object gone: the entry is found by item id.
  for (auto it = mObjectItems.begin(); it != mObjectItems.end(); ++it)
    if (it->second == item->id) {
      mObjectItems.erase(it);
      return;
    }
}

// The steps depend on each other: the map entry goes while the object is still known, the owner is
// looked up while the parent link still exists, and only then is the item unlinked. Children must
// be gone already, because firstChild is simply dropped here.
void GuiTreeViewCtrl::freeItem(TreeItem* item) {
  if (item->isInspectorData()) {
    SimObject* obj = item->object;
    forgetObject(item);
    // An item without a parent never has its object deleted, so closing the opened set's own row
    // cannot destroy the set.
    if (obj && obj->isProperlyAdded() && item->parent) {
      // Only what the browsed group owns is deleted: plain sets, the opened
      // set itself and objects that moved elsewhere only lose their row.
      TreeItem* owner = item->parent;
      while (owner && !owner->isInspectorData()) owner = owner->parent;
      SimObject* ownerObj = owner ? (SimObject*)owner->object : nullptr;
      // The deletion is only queued. Running it here would start script callbacks while the tree
      // is half changed; removeItem and removeAllChildren call deletePending when the links are
      // whole again.
      if (ownerObj && (SimObject*)obj->getGroup() == ownerObj) mPendingDeletes.emplace_back(obj);
    }
    item->object = nullptr;
  } else {
    delete[] item->text;
    delete[] item->value;
    item->text = item->value = nullptr;
  }
  // unlink clears nextSibling, which is reused below for the free list, so it has to come first.
  unlink(item);
  // An empty slot marks the id as unused until createItem puts the record back.
  mItems[size_t(item->id) - 1] = nullptr;
  item->parent = item->firstChild = nullptr;
  item->nextSibling = mFreeList;
  mFreeList = item;
  mItemCount--;
}

// Deletes the record itself, unlike freeItem, which keeps it for reuse. Both pointers may be null,
// as they are for object items and pooled records.
void GuiTreeViewCtrl::destroyRecord(TreeItem* item) {
  delete[] item->text;
  delete[] item->value;
  delete item;
}

void GuiTreeViewCtrl::deletePending() {
  // The queue is moved to a local vector first, so a removal made from a callback works on a fresh
  // queue and cannot disturb this loop. The weak pointers turn null for objects that a callback
  // has already deleted.
  std::vector<SimObjectPtr<SimObject>> pending;
  pending.swap(mPendingDeletes);
  // Deleting runs script callbacks, which may delete the others or the tree.
  for (auto& p : pending)
    if (SimObject* obj = p) obj->deleteObject();
}

// Deletes each record, so any TreeItem pointer held across a call to this is dead; that is why the
// other methods look items up by id after a callback. Live records are found through mItems and
// pooled ones through mFreeList. A record is never in both, because freeItem empties its slot.
void GuiTreeViewCtrl::clearTree() {
  for (TreeItem* item : mItems)
    if (item) destroyRecord(item);
  while (mFreeList) {
    TreeItem* next = mFreeList->nextSibling;
    destroyRecord(mFreeList);
    mFreeList = next;
  }
  mItems.clear();
  mVisibleItems.clear();
  mSelectedItems.clear();
  mObjectItems.clear();
  mRoot = nullptr;
  mItemCount = 0;
  mLastSelectedItemId = 0;
  // Object entries of deleted objects can never come back.
  mSelectedIds.erase(std::remove_if(mSelectedIds.begin(), mSelectedIds.end(),
                                    [](const SelectedId& e) { return e.isObject && !Sim::findLiveObject(SimObjectId(e.id), e.serial); }),
                     mSelectedIds.end());
  Parent::setSize(Point2I(1, 0));
}

void GuiTreeViewCtrl::onRemove() {
  clearTree();
  Parent::onRemove();
}

// ---- links

void GuiTreeViewCtrl::unlink(TreeItem* item) {
  if (item->prevSibling) item->prevSibling->nextSibling = item->nextSibling;
  if (item->nextSibling) item->nextSibling->prevSibling = item->prevSibling;
  if (item->parent && item->parent->firstChild == item) item->parent->firstChild = item->nextSibling;
  if (mRoot == item) mRoot = item->nextSibling;
  item->prevSibling = item->nextSibling = nullptr;
  item->parent = nullptr;
}

// A null parent means the top level. The item must be unlinked, because its own nextSibling and,
// for an only child, its prevSibling are not touched. The search for the last sibling makes the
// cost grow with the number of siblings.
void GuiTreeViewCtrl::appendChild(TreeItem* parent, TreeItem* item) {
  item->parent = parent;
  TreeItem* last = parent ? parent->firstChild : mRoot;
  if (!last) {
    if (parent) parent->firstChild = item;
    else mRoot = item;
    return;
  }
  while (last->nextSibling) last = last->nextSibling;
  last->nextSibling = item;
  item->prevSibling = last;
}

void GuiTreeViewCtrl::insertBefore(TreeItem* target, TreeItem* item) {
  item->parent = target->parent;
  item->prevSibling = target->prevSibling;
  item->nextSibling = target;
  // The new item takes over whatever pointed to the target: the previous sibling, the parent's
  // first child, or mRoot for the first item of the top level. This needs an item that unlink has
  // already detached.
  if (target->prevSibling) target->prevSibling->nextSibling = item;
  else if (target->parent) target->parent->firstChild = item;
  else mRoot = item;
  target->prevSibling = item;
}

// Neither firstChild nor mRoot can change here, because the target stays in front of the new item.
void GuiTreeViewCtrl::insertAfter(TreeItem* target, TreeItem* item) {
  item->parent = target->parent;
  item->prevSibling = target;
  item->nextSibling = target->nextSibling;
  if (target->nextSibling) target->nextSibling->prevSibling = item;
  target->nextSibling = item;
}

// ---- state

bool GuiTreeViewCtrl::isExpanded(const TreeItem* item) const {
  // For an object the flag is kept in the SimObject itself, so it survives a cleared tree and is
  // shared by each item that shows the object. An item whose object is gone counts as collapsed.
  if (item->isInspectorData()) {
    SimObject* obj = item->object;
    return obj && obj->isExpanded();
  }
  return (item->state & TreeItem::Expanded) != 0;
}

// Changes the flag alone. The rows follow only at the next buildVisibleTree, so a caller that
// wants to see the result must cause one.
void GuiTreeViewCtrl::setExpandedFlag(TreeItem* item, bool on) {
  if (item->isInspectorData()) {
    if (SimObject* obj = item->object) obj->setExpanded(on);
  } else if (on) {
    item->state |= TreeItem::Expanded;
  } else {
    item->state &= ~TreeItem::Expanded;
  }
}

bool GuiTreeViewCtrl::isParent(const TreeItem* item) const {
  // A set with members counts as a parent before any row for them exists, because the rows are
  // made only when it is expanded. Without this a collapsed set would show no glyph to open it
  // with.
  if (item->state & TreeItem::SetContainer) {
    auto* set = dynamic_cast<SimSet*>((SimObject*)item->object);
    if (set && !set->empty()) return true;
  }
  return item->firstChild != nullptr;
}

// Class names are compared exactly, including case. A null, empty or unlisted name gets
// DefaultIcon. The numbers are slots of mIconTable, and onRenderCell draws nothing for a slot that
// has no texture.
S32 GuiTreeViewCtrl::iconForClass(const char* name) {
  static const struct {
    const char* name;
    S32 icon;
  } table[] = {{"Sky", 23},
               {"Sun", 25},
               {"Lightning", 13},
               {"Water", 28},
               {"WaterBlock", 28},
               {"Terrain", 26},
               {"TerrainBlock", 26},
               {"AudioEmitter", 5},
               {"Precipitation", 21},
               {"ParticleEmitter", 17},
               {"ParticleEmitterNode", 17},
               {"fxSunLight", 10},
               {"fxLight", 8},
               {"fxShapeReplicator", 9},
               {"fxFoliageReplicator", 7},
               {"MissionArea", 16},
               {"Path", 18},
               {"PathMarker", 19},
               {"Marker", 19},
               {"Trigger", 27},
               {"PhysicalZone", 20},
               {"Camera", 6},
               {"SimGroup", 1},
               {"Interior", 12},
               {"InteriorInstance", 12},
               {"TSStatic", 24},
               {"Item", 22}};
  if (!name || !name[0]) return DefaultIcon;
  for (const auto& e : table)
    if (std::strcmp(e.name, name) == 0) return e.icon;
  return DefaultIcon;
}

// ---- insertion, editing, removal

S32 GuiTreeViewCtrl::insertItem(S32 parentId, const char* text, const char* value, const char* className,
                                S8 normalImage, S8 expandedImage) {
  // Parent id 0 asks for a top-level item. Each failure returns 0, which is never a real item id.
  if (parentId < 0 || size_t(parentId) > mItems.size()) {
    Con::errorf("GuiTreeViewCtrl::insertItem: invalid parent id!");
    return 0;
  }
  TreeItem* parent = nullptr;
  if (parentId > 0) {
    parent = getItem(parentId);
    if (!parent) {
      Con::errorf("GuiTreeViewCtrl::insertItem: parent item invalid!");
      return 0;
    }
  }
  // The limit matters only when the pool would grow; a freed record can be reused even when mItems
  // is full.
  if (!mFreeList && mItems.size() >= size_t(MaxItems)) {
    Con::errorf("GuiTreeViewCtrl::insertItem: too many items");
    return 0;
  }
  TreeItem* item = createItem(iconForClass(className));
  item->text = dupText(text);
  item->value = dupText(value);
  item->normalImage = normalImage;
  item->expandedImage = expandedImage;
  item->measure();
  appendChild(parent, item);
  // A child added under a collapsed parent changes no visible row, so adding many of them costs no
  // rebuilds, unless one was already pending.
  if (!parent || isExpanded(parent)) mTreeFlags |= RebuildPending;
  // The id is copied out because the rebuild may change the tree; the caller gets the id and not a
  // pointer.
  const S32 id = item->id;
  if (mTreeFlags & RebuildPending) buildVisibleTree(false);
  return id;
}

bool GuiTreeViewCtrl::editItem(S32 id, const char* text, const char* value) {
  TreeItem* item = getItem(id);
  if (!item) {
    Con::errorf("GuiTreeViewCtrl::editItem: invalid item id!");
    return false;
  }
  // An object's row shows the object's own names, so there is no text here that could be edited.
  if (item->isInspectorData()) {
    Con::errorf("GuiTreeViewCtrl::editItem: item %d is inspector data and may not be modified!", id);
    return false;
  }
  delete[] item->text;
  delete[] item->value;
  item->text = dupText(text);
  item->value = dupText(value);
  item->measure();
  // The new text may widen or narrow the column, and the widest row is worked out only in a
  // rebuild.
  buildVisibleTree(false);
  return true;
}

void GuiTreeViewCtrl::freeDescendants(TreeItem* item) {
  // Post-order without recursion: children go before their parents, so the
  // deletion rule still sees each item's ancestors.
  TreeItem* node = item->firstChild;
  // The walk goes down to a leaf, frees it and goes on with its next sibling or, after the last
  // one, its parent. By then the parent has lost its children and is freed as a leaf. For an item
  // with children A (holding A1) and B the order is A1, A, B.
  while (node) {
    if (node->firstChild) {
      node = node->firstChild;
      continue;
    }
    // Has to be read before freeItem, which clears both links.
    TreeItem* next = node->nextSibling ? node->nextSibling : node->parent;
    freeItem(node);
    // Reaching the starting item means all below it is gone; the item itself is left to the
    // caller.
    if (next == item) break;
    node = next;
  }
}

bool GuiTreeViewCtrl::removeItem(S32 id) {
  // Id 0 stands for the whole tree. This path deletes no objects, whereas removing a single item
  // may delete those its parent group owns.
  if (id == 0) {
    clearTree();
    return true;
  }
  TreeItem* item = getItem(id);
  if (!item) return false;
  freeDescendants(item);
  freeItem(item);
  buildVisibleTree(false);
  // addItemToVisible calls removeItem for rows whose object has gone. Deleting objects at that
  // point could run scripts that change the tree under the walk, so the queue is left for a later
  // removal.
  if (!(mTreeFlags & Rebuilding)) deletePending();
  return true;
}

// Keeps the item itself. As with removeItem, objects owned by the group that shows them are
// deleted along with their rows.
void GuiTreeViewCtrl::removeAllChildren(S32 id) {
  TreeItem* item = getItem(id);
  if (!item) return;
  freeDescendants(item);
  buildVisibleTree(false);
  if (!(mTreeFlags & Rebuilding)) deletePending();
}

// The search starts with the given item itself, so callers pass the item's parent to learn which
// set the item sits in. Null means there is no set above.
SimSet* GuiTreeViewCtrl::owningSet(TreeItem* from) const {
  // Object items that are no sets (or whose object is gone) are passed: an
  // object moved under one stays in the set above it.
  for (TreeItem* p = from; p; p = p->parent)
    if (p->isInspectorData())
      if (auto* set = dynamic_cast<SimSet*>((SimObject*)p->object)) return set;
  return nullptr;
}

bool GuiTreeViewCtrl::moveItemUp(S32 id) {
  TreeItem* item = getItem(id);
  if (!item) {
    Con::errorf("GuiTreeViewCtrl::moveItemUp: invalid item id!");
    return false;
  }
  // Both pointers are read before unlink, which clears them. Items of the top level are refused
  // because there is no parent to order them under.
  TreeItem* prev = item->prevSibling;
  if (!prev || !item->parent) {
    Con::errorf("GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!");
    return false;
  }
  unlink(item);
  insertBefore(prev, item);
  // The set keeps the shown order: the object goes before the next object
  // item below it.
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  SimSet* set = owningSet(item->parent);
  if (obj && set) {
    // Plain text items have no place in the set and are skipped. Only the nearest object item is
    // tried: if it is not a member of the same set, the set's order stays as it is.
    for (TreeItem* s = item->nextSibling; s; s = s->nextSibling)
      if (s->isInspectorData()) {
        SimObject* other = s->object;
        if (other && set->isMember(obj) && set->isMember(other)) set->reOrder(obj, other);
        break;
      }
  }
  buildVisibleTree(false);
  return true;
}

// The mirror of moveItemUp. The object's neighbour is sought above the new place, and reOrder is
// called with the two swapped, which puts the neighbour in front of the moved object.
bool GuiTreeViewCtrl::moveItemDown(S32 id) {
  TreeItem* item = getItem(id);
  if (!item) {
    Con::errorf("GuiTreeViewCtrl::moveItemDown: invalid item id!");
    return false;
  }
  TreeItem* next = item->nextSibling;
  if (!next) {
    Con::errorf("GuiTreeViewCtrl::moveItemDown: no next sibling?");
    return false;
  }
  if (!item->parent) {
    Con::errorf("GuiTreeViewCtrl::moveItemDown: Unable to move item down, bad data!");
    return false;
  }
  unlink(item);
  insertAfter(next, item);
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  SimSet* set = owningSet(item->parent);
  if (obj && set) {
    for (TreeItem* s = item->prevSibling; s; s = s->prevSibling)
      if (s->isInspectorData()) {
        SimObject* other = s->object;
        if (other && set->isMember(obj) && set->isMember(other)) set->reOrder(other, obj);
        break;
      }
  }
  buildVisibleTree(false);
  return true;
}

// Opening an item also opens its ancestors, since a row can show only if each of them is expanded;
// closing touches the item alone. An item already in the wanted state returns at once, without
// looking at its ancestors. The rows are not rebuilt here.
bool GuiTreeViewCtrl::setItemExpanded(S32 id, bool expand) {
  TreeItem* item = getItem(id);
  if (!item) {
    Con::errorf("GuiTreeViewCtrl::setItemExpanded: invalid item id!");
    return false;
  }
  if (isExpanded(item) == expand) return true;
  if (expand) {
    for (TreeItem* p = item; p; p = p->parent) {
      if (p->state & TreeItem::SetContainer) onItemExpanding(p);
      setExpandedFlag(p, true);
    }
  } else {
    if (item->state & TreeItem::SetContainer) onItemCollapsing(item);
    setExpandedFlag(item, false);
  }
  return true;
}

// These two hooks do nothing themselves. setItemExpanded calls them for set items only, before the
// flag changes, and ignores what they return.
bool GuiTreeViewCtrl::onItemExpanding(TreeItem*) { return true; }
bool GuiTreeViewCtrl::onItemCollapsing(TreeItem*) { return true; }

// ---- visible rows

void GuiTreeViewCtrl::buildVisibleTree(bool force) {
  // Filling a set adds items and a dead object removes some, and both ask for a rebuild in turn.
  // The flag makes those nested calls return at once, so mVisibleItems is never cleared in the
  // middle of the walk.
  if (mTreeFlags & Rebuilding) return;
  mTreeFlags |= Rebuilding;
  mTreeFlags &= ~RebuildPending;
  mMaxTextWidth = 0;
  mVisibleItems.clear();
  for (TreeItem* item = mRoot; item;) {
    // Read before the visit, which may free the item and clear its links.
    TreeItem* next = item->nextSibling;
    addItemToVisible(item, 0, force);
    item = next;
  }
  mCellSize.set(mMaxTextWidth + 1, getItemHeight());
  Parent::setSize(Point2I(1, S32(mVisibleItems.size())));
  // Comes after the walk because it looks at the visible rows, including those just made for set
  // members.
  syncSelection();
  mTreeFlags &= ~Rebuilding;
}

// Walks depth first with a stack of its own, so a deep tree cannot exhaust the call stack. Each
// frame holds the next sibling to visit and its level. With force set, collapsed items are walked
// as well.
void GuiTreeViewCtrl::addItemToVisible(TreeItem* start, S32 startLevel, bool force) {
  if (!mActive || !mVisible || !mProfile) return;
  const S32 glyph0 = bitmapWidth(0);
  struct Frame {
    TreeItem* next;
    S32 level;
  };
  std::vector<Frame> stack;
  // Visits one item; true when its children should be walked.
  auto visit = [&](TreeItem* item, S32 level) -> bool {
    if (item->isInspectorData() && !item->object) {
      removeItem(item->id);
      return false;
    }
    if (item->state & TreeItem::SetContainer) {
      const S32 id = item->id;
      // Refreshing may remove the item, after which its slot is empty or holds another record.
      // Comparing the lookup with the pointer catches both cases before the item is used again.
      if (!refreshObjectChildren(item, force) || getItem(id) != item) return false;
    }
    item->tabLevel = U16(std::min(level, 65535));
    mVisibleItems.push_back(item);
    if (mFont) {
      if (!item->textWidth) item->measure();
      // Leaves room for one indent and one square icon per level, plus the glyph. Text of 100 at
      // level 2 with tab 16, glyph 16 and height 20 needs 100 + 48 + 16 + 60 = 224. The sum is
      // made in 64 bits and capped, so extreme settings cannot overflow it.
      const long long w = (long long)item->textWidth + (long long)(level + 1) * mTabSize + glyph0 +
                          (long long)(level + 1) * getItemHeight();
      mMaxTextWidth = S32(std::min<long long>(std::max<long long>(mMaxTextWidth, w), 0x3fffffff));
    }
    return isExpanded(item) || force;
  };
  // visit must come first: when it returns false the item may have been freed, and its firstChild
  // must not be read.
  if (visit(start, startLevel) && start->firstChild) stack.push_back({start->firstChild, startLevel + 1});
  while (!stack.empty()) {
    Frame& f = stack.back();
    TreeItem* item = f.next;
    if (!item) {
      stack.pop_back();
      continue;
    }
    // Advanced before the visit, since the item may be removed by it. The level is copied for a
    // similar reason: push_back may move the frames and leave f dangling.
    f.next = item->nextSibling;
    const S32 level = f.level;
    if (visit(item, level) && item->firstChild) stack.push_back({item->firstChild, level + 1});
  }
}

// Marks rows whose id was selected before the row existed, for example a set member selected while
// its group was closed. An entry may name an item or an object, so both are compared, and an entry
// already served by a selected item is skipped so that it does not select a second row.
void GuiTreeViewCtrl::syncSelection() {
  if (mSelectedIds.empty()) return;
  for (TreeItem* row : mVisibleItems) {
    SimObject* obj = row->isInspectorData() ? (SimObject*)row->object : nullptr;
    for (const SelectedId& e : mSelectedIds) {
      bool match = false;
      if (row->id == e.id) {
        match = std::none_of(mSelectedItems.begin(), mSelectedItems.end(),
                             [&](const TreeItem* s) { return s->id == e.id; });
      } else if (obj && S32(obj->getId()) == e.id) {
        match = std::none_of(mSelectedItems.begin(), mSelectedItems.end(), [&](const TreeItem* s) {
          if (s->isInspectorData()) {
            SimObject* o = s->object;
            return o && S32(o->getId()) == e.id;
          }
          return s->id == e.id;
        });
      }
      if (match) {
        row->state |= TreeItem::Selected;
        mSelectedItems.insert(mSelectedItems.begin(), row);
        break;
      }
    }
  }
}

// ---- lookups

GuiTreeViewCtrl::TreeItem* GuiTreeViewCtrl::findObjectItem(S32 objectId) const {
  TreeItem* best = nullptr;
  auto range = mObjectItems.equal_range(SimObjectId(objectId));
  for (auto it = range.first; it != range.second; ++it) {
    TreeItem* item = getItem(it->second);
    if (!item || !item->isInspectorData()) continue;
    SimObject* obj = item->object;
    if (!obj || S32(obj->getId()) != objectId) continue;
    if (!best || item->id < best->id) best = item;
  }
  return best;
}

// Gives -1 when nothing is found, while findItemByName gives 0; callers must test for the right
// one.
S32 GuiTreeViewCtrl::findItemByObjectId(S32 objectId) const {
  TreeItem* item = findObjectItem(objectId);
  return item ? item->id : -1;
}

// Compares the stored text of plain items only, exactly and with case. With duplicates the lowest
// id is returned, as mItems is in id order.
S32 GuiTreeViewCtrl::findItemByName(const char* text) const {
  for (TreeItem* item : mItems)
    if (item && !item->isInspectorData() && item->text && std::strcmp(item->text, text) == 0) return item->id;
  return 0;
}

const char* GuiTreeViewCtrl::getTextToRoot(S32 id, const char* delimiter) {
  TreeItem* item = getItem(id);
  if (!item) {
    Con::errorf("GuiTreeViewCtrl::getTextToRoot: invalid start item id!");
    return "";
  }
  if (item->isInspectorData()) {
    Con::errorf("GuiTreeViewCtrl::getTextToRoot: cannot get text to root of inspector data items");
    return "";
  }
  // The path is built from the item towards the root by putting each ancestor in front: "c", then
  // "b/c", then "a/b/c" with "/" as delimiter. An ancestor gives at most 127 bytes and the whole
  // at most 1023. When it is too long the end is lost, which is the part nearest the item.
  std::string text(item->getText(), cutUtf8(item->getText(), 1023));
  for (TreeItem* p = item->parent; p; p = p->parent) {
    // An object item among the ancestors adds no text, but its delimiter is still written.
    const char* t = p->isInspectorData() ? "" : p->getText();
    std::string joined(t, cutUtf8(t, 127));
    joined += delimiter ? delimiter : "";
    joined += text;
    text.assign(joined.c_str(), cutUtf8(joined.c_str(), 1023));
  }
  // The string table keeps the text, so the pointer stays usable after the local string is gone.
  return StringTable->insert(text.c_str());
}

// ---- selection

bool GuiTreeViewCtrl::inSelected(const TreeItem* item) const {
  return std::any_of(mSelectedItems.begin(), mSelectedItems.end(),
                     [&](const TreeItem* s) { return s->id == item->id; });
}

// Compares pointers and never reads the item, so it can be called with a record that has already
// been freed.
void GuiTreeViewCtrl::eraseSelected(const TreeItem* item) {
  auto it = std::find(mSelectedItems.begin(), mSelectedItems.end(), item);
  if (it != mSelectedItems.end()) mSelectedItems.erase(it);
}

// An id is held once. mayBeObject is set only when no item has this id; the serial is then stored
// so that the object can later be told from another with the same number.
void GuiTreeViewCtrl::insertSelectedId(S32 id, bool mayBeObject) {
  for (const SelectedId& e : mSelectedIds)
    if (e.id == id) return;
  SimObject* obj = mayBeObject ? Sim::findObject(SimObjectId(id)) : nullptr;
  mSelectedIds.insert(mSelectedIds.begin(), SelectedId{id, obj != nullptr, obj ? obj->getObjectSerial() : 0});
}

void GuiTreeViewCtrl::removeSelectedIdEntry(S32 id, const TreeItem* item) {
  // An item may have been selected by its own id or by its object's id, so either entry counts as
  // a match. Without an object, -1 keeps the second test off.
  S32 objectId = -1;
  if (item && item->isInspectorData()) {
    SimObject* obj = item->object;
    if (obj) objectId = S32(obj->getId());
  }
  for (auto it = mSelectedIds.begin(); it != mSelectedIds.end(); ++it)
    if (it->id == id || (objectId >= 0 && it->id == objectId)) {
      mSelectedIds.erase(it);
      return;
    }
}

// Tells scripts about an item that is already selected. They get the object id for an object row
// and the item id for a text row. onInspect follows only for items without children. The item is
// looked up again in between, since onSelect may have removed it.
void GuiTreeViewCtrl::notifyItemSelected(TreeItem* item) {
  const S32 id = item->id;
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  const S32 arg = obj ? S32(obj->getId()) : id;
  if (item->isInspectorData() && !obj) {
    mLastSelectedItemId = id;
    return;
  }
  raise("onSelect", arg);
  if (!self) return;
  item = getItem(id);
  if (item && !isParent(item)) {
    raise("onInspect", arg);
    if (!self) return;
  }
  mLastSelectedItemId = id;
}

// The id is first taken as an item id and then as an object id. If it is neither, it is remembered
// so that syncSelection can select the row once it appears.
void GuiTreeViewCtrl::addSelection(S32 id) {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  TreeItem* item = getItem(id);
  if (!item) {
    item = findObjectItem(id);
    if (item && inSelected(item)) return;
    if (!item) {
      if (!mMultipleSelections) {
        clearSelection();
        if (!self) return;
      }
      insertSelectedId(id, true);
      return;
    }
  } else {
    if (!mMultipleSelections) {
      // Clearing must come before the id is recorded, because it empties mSelectedIds as well. Its
      // callbacks may remove the item or the control, hence the two checks.
      clearSelection();
      if (!self) return;
      item = getItem(id);
      if (!item) return;
    }
    insertSelectedId(id, false);
  }
  const S32 itemId = item->id;
  item->state |= TreeItem::Selected;
  // Opens the ancestors and may rebuild the rows, which can free the item; from here on it is
  // known only by its id.
  scrollVisible(item);
  item = getItem(itemId);
  if (!item) return;
  // The rebuild inside scrollVisible may already have added the item through syncSelection. New
  // items go to the front, so the front is the latest one, which a shift click uses as its anchor.
  if (!inSelected(item)) mSelectedItems.insert(mSelectedItems.begin(), item);
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  if (obj) raise("onAddSelection", S32(obj->getId()));
}

void GuiTreeViewCtrl::removeSelection(S32 id) {
  TreeItem* item = getItem(id);
  // The remembered id is dropped even when no item exists; otherwise a row made later would be
  // selected by syncSelection.
  removeSelectedIdEntry(id, item);
  if (!item) {
    item = findObjectItem(id);
    if (!item) return;
  }
  item->state &= ~TreeItem::Selected;
  eraseSelected(item);
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  if (obj) raise("onRemoveSelection", S32(obj->getId()));
}

// Adds the onSelect, onInspect and onUnSelect callbacks to the plain change of state. It returns
// false when the id names no item, although the remembered ids have been changed by then, so the
// call still has its effect when a matching row appears.
bool GuiTreeViewCtrl::setItemSelected(S32 id, bool select) {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  TreeItem* item = getItem(id);
  if (select) insertSelectedId(id, item == nullptr);
  else removeSelectedIdEntry(id, item);
  if (!item) {
    item = findObjectItem(id);
    if (!item) return false;
  }
  const S32 itemId = item->id;
  if (select) {
    // In single-selection mode this clears the old selection first and records the id again
    // afterwards.
    addSelection(itemId);
    if (!self) return true;
    item = getItem(itemId);
    if (item) notifyItemSelected(item);
    if (!self) return true;
  } else {
    item->state &= ~TreeItem::Selected;
    SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
    raise("onUnSelect", obj ? S32(obj->getId()) : itemId);
    if (!self) return true;
    // The callback may have cleared the tree: drop the entry by value only.
    eraseSelected(item);
  }
  setUpdate();
  return true;
}

void GuiTreeViewCtrl::clearSelection() {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  // Works from the back through setItemSelected, so each item gets its onUnSelect callback. The
  // list is read afresh each time round because callbacks may change it.
  while (!mSelectedItems.empty()) {
    TreeItem* last = mSelectedItems.back();
    const bool ok = setItemSelected(last->id, false);
    if (!self) return;
    // A failed unselect, or a callback that put the item back, must not loop.
    if (!mSelectedItems.empty() && mSelectedItems.back() == last) mSelectedItems.pop_back();
    (void)ok;
  }
  mSelectedItems.clear();
  mSelectedIds.clear();
  raise("onClearSelection");
}

// With selected items their rows are removed, and removeItem decides whether the objects go too.
// With no item selected, the remembered objects are deleted directly. Scripts hear
// onDeleteSelection before anything is touched and onObjectDeleteCompleted at the end.
void GuiTreeViewCtrl::deleteSelection() {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  raise("onDeleteSelection");
  if (!self) return;
  if (!mSelectedItems.empty()) {
    std::vector<S32> ids;
    // Ids are gathered first because each removal may run callbacks that free other items of the
    // selection.
    for (TreeItem* item : mSelectedItems) ids.push_back(item->id);
    mSelectedItems.clear();
    for (S32 id : ids) {
      if (!getItem(id)) continue;
      setItemSelected(id, false);
      if (!self) return;
      TreeItem* item = getItem(id);
      // Items of the top level are unselected but kept, so the opened set cannot be removed this
      // way.
      if (item && item->parent) {
        removeItem(id);
        if (!self) return;
      }
    }
  } else {
    // Only entries that named objects: item ids would name unrelated ones.
    std::vector<SelectedId> entries = mSelectedIds;
    for (const SelectedId& e : entries) {
      if (!e.isObject) continue;
      if (SimObject* obj = Sim::findLiveObject(SimObjectId(e.id), e.serial)) {
        obj->deleteObject();
        if (!self) return;
      }
    }
  }
  mSelectedIds.clear();
  mSelectedItems.clear();
  raise("onObjectDeleteCompleted");
}

void GuiTreeViewCtrl::lockSelection(bool lock) {
  // The objects are collected before any is changed, so the selection is not being walked while
  // setLocked runs. The weak pointers skip objects deleted in the meantime.
  std::vector<SimObjectPtr<SimObject>> objects;
  for (TreeItem* item : mSelectedItems)
    if (item->isInspectorData() && item->object) objects.emplace_back(item->object);
  for (auto& p : objects)
    if (SimObject* obj = p) obj->setLocked(lock);
}

// Writes the ids with a space after each, as in "12 345 ", and returns the length. buf must hold
// at least one byte. The list ends at a whole id, never inside one.
S32 GuiTreeViewCtrl::getSelectedIdsText(char* buf, U32 size) const {
  U32 len = 0;
  buf[0] = 0;
  for (const SelectedId& e : mSelectedIds) {
    char one[16];
    const int n = std::snprintf(one, sizeof(one), "%d ", e.id);
    // The comparison with >= keeps one byte for the terminator. With size 8, "12 " and "345 " come
    // to 7 and fit; one more digit would make 8 and be refused.
    if (len + U32(n) >= std::min<U32>(size, 1024)) {
      Con::errorf("GuiTreeViewCtrl::getSelectedItemList - Not enough room to return our object list");
      break;
    }
    std::memcpy(buf + len, one, size_t(n) + 1);
    len += U32(n);
  }
  return S32(len);
}

bool GuiTreeViewCtrl::scrollVisible(TreeItem* item) {
  const S32 id = item->id;
  // Expands the ancestors only; the item's own state stays as it is. Without a scroll control as
  // parent the method leaves before the rebuild, so the change then shows at the next one.
  for (TreeItem* p = item->parent; p; p = p->parent) setExpandedFlag(p, true);
  auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
  if (!scroll) {
    Con::warnf("GuiTreeViewCtrl::scrollVisible - parent control is not a GuiScrollCtrl!");
    return false;
  }
  buildVisibleTree(false);
  // The rebuild may have freed the item, so the row is searched for only if its id still gives
  // one.
  item = getItem(id);
  S32 row = -1;
  if (item)
    for (size_t i = 0; i < mVisibleItems.size(); i++)
      if (mVisibleItems[i] == item) {
        row = S32(i);
        break;
      }
  if (row < 0) {
    Con::errorf("GuiTreeViewCtrl::scrollVisible - was unable to find specified item in visible list!");
    return false;
  }
  const S32 h = getItemHeight();
  // The row's place is its index times the height, so row 10 at height 20 starts at 200. The
  // product is made in 64 bits and capped to stay within S32.
  scroll->scrollRectVisible(RectI(0, S32(std::min<long long>((long long)row * h, 0x3fffffff)), mMaxTextWidth, h));
  return true;
}

// Returns 0 when the object does not exist, has no group, or has no group above it in this tree.
// It returns 1 once an item was found, whether or not scrolling succeeded.
S32 GuiTreeViewCtrl::scrollVisibleByObjectId(S32 objectId) {
  TreeItem* item = findObjectItem(objectId);
  if (!item) {
    SimObject* obj = Sim::findObject(SimObjectId(objectId));
    if (!obj || !obj->getGroup()) return 0;
    // Up the chain of groups to the first that has an item; every group on
    // the way is expanded (in the object), then one rebuild fills them in.
    std::vector<SimObjectPtr<SimObject>> chain;
    TreeItem* top = nullptr;
    for (SimObject* g = obj->getGroup(); g; g = g->getGroup()) {
      top = findObjectItem(S32(g->getId()));
      if (top) break;
      chain.emplace_back(g);
    }
    if (!top) return 0;
    for (TreeItem* p = top; p; p = p->parent) setExpandedFlag(p, true);
    for (auto& g : chain)
      if (SimObject* o = g) o->setExpanded(true);
    buildVisibleTree(false);
    // The groups were opened above, so the rebuild has made rows for their members. The object can
    // still lack one, for instance when the item limit was reached.
    item = findObjectItem(objectId);
    if (!item) return 0;
  }
  scrollVisible(item);
  return 1;
}

// ---- object browsing

bool GuiTreeViewCtrl::subtreeHas(TreeItem* root, SimObject* object) const {
  auto range = mObjectItems.equal_range(object->getId());
  for (auto it = range.first; it != range.second; ++it) {
    TreeItem* item = getItem(it->second);
    if (!item || (SimObject*)item->object != object) continue;
    for (TreeItem* p = item->parent; p; p = p->parent)
      if (p == root) return true;
  }
  return false;
}

GuiTreeViewCtrl::TreeItem* GuiTreeViewCtrl::addObjectItem(TreeItem* parent, SimObject* object) {
  // Checked before createItem, which grows the pool without asking. Null tells
  // refreshObjectChildren to stop adding.
  if (!mFreeList && mItems.size() >= size_t(MaxItems)) {
    Con::errorf("GuiTreeViewCtrl::insertItem: too many items");
    return nullptr;
  }
  TreeItem* item = createItem(iconForClass(object->getClassName()));
  // The order matters: setObject refuses items without this state, and noteObject reads the object
  // that setObject stored.
  item->state |= TreeItem::InspectorData;
  if (dynamic_cast<SimSet*>(object)) item->state |= TreeItem::SetContainer;
  item->setObject(object);
  noteObject(item);
  if (parent) {
    appendChild(parent, item);
    if (isExpanded(parent)) mTreeFlags |= RebuildPending;
  } else {
    // An item without a parent goes to the front of the top level, whereas appendChild would put
    // it last.
    item->nextSibling = mRoot;
    if (mRoot) mRoot->prevSibling = item;
    mRoot = item;
    mTreeFlags |= RebuildPending;
  }
  // Does nothing when the item is added from within a rebuild; the walk in progress then reaches
  // the new child itself.
  buildVisibleTree(false);
  return item;
}

// Adds rows for members that have none yet. This happens only for expanded sets unless forced, so
// a large closed group costs nothing. False means that the item was removed because its object is
// gone, and the caller must not touch it.
bool GuiTreeViewCtrl::refreshObjectChildren(TreeItem* item, bool force) {
  if (!item->isInspectorData()) return true;
  SimObject* obj = item->object;
  if (!obj) {
    removeItem(item->id);
    return false;
  }
  if (!obj->isExpanded() && !force) return true;
  if (auto* set = dynamic_cast<SimSet*>(obj)) {
    for (U32 i = 0; i < set->size(); i++) {
      SimObject* member = (*set)[i];
      if (!subtreeHas(item, member))
        if (!addObjectItem(item, member)) break;
    }
  }
  return true;
}

void GuiTreeViewCtrl::open(SimSet* set, bool movesEnabled) {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  // clearTree and the icon callback come before the set is used, and the callback may delete it.
  // The weak pointer then gives null and the root group is opened instead, as it is for a null
  // argument.
  SimObjectPtr<SimSet> target(set);
  clearTree();
  if (movesEnabled) mTreeFlags |= MovesEnabled;
  else mTreeFlags &= ~MovesEnabled;
  const char* r = Con::executef(this, 1, "onDefineIcons");
  if (!self) return;
  // A true answer means the script has set the icons itself; any other answer loads the default
  // table.
  if (!flagText(r)) buildIconTable(nullptr);
  SimSet* s = target;
  if (!s) s = Sim::getRootGroup();
  addObjectItem(nullptr, s);
}

// Takes a list of names separated by colons, up to the first tab. An empty name keeps its place
// but clears the slot: "a::b" fills slots 0 and 2. Slots beyond the end of the list keep what they
// had, and names beyond IconCount are ignored.
bool GuiTreeViewCtrl::buildIconTable(const char* icons) {
  std::string def = icons ? icons : kDefaultIcons;
  if (!icons) def = kDefaultIcons;
  const size_t tab = def.find('\t');
  if (tab != std::string::npos) def.resize(tab);
  size_t start = 0;
  for (S32 i = 0; i < IconCount && start <= def.size(); i++) {
    size_t end = def.find(':', start);
    if (end == std::string::npos) end = def.size();
    // A colon at the very end leaves an empty tail; stopping here keeps that from clearing one
    // more slot.
    if (end == start && end == def.size()) break;
    const std::string name = def.substr(start, end - start);
    mIconTable[i] = name.empty() ? TextureHandle() : TextureHandle(name.c_str(), BitmapKeepTexture, false);
    if (end == def.size()) break;
    start = end + 1;
  }
  return true;
}

// ---- sleep and wake

bool GuiTreeViewCtrl::onWake() {
  if (!Parent::onWake()) return false;
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  // The glyphs are cut out of the profile's bitmap, so without a bitmap array the tree refuses to
  // wake.
  if (!mProfile || mProfile->constructBitmapArray() <= 0) {
    Con::errorf("GuiTreeViewCtrl::onWake: the profile %s has no bitmap array",
                mProfile && mProfile->getName() ? mProfile->getName() : "");
    return false;
  }
  // The tree was emptied in onSleep, so scripts are asked to fill it again and to define the
  // icons.
  if (mDestroyOnSleep) {
    clearTree();
    Con::executef(this, 1, "onWake");
    if (!self) return false;
    const char* r = Con::executef(this, 1, "onDefineIcons");
    if (!self) return false;
    if (!flagText(r)) buildIconTable(nullptr);
  }
  if (mProfile && mProfile->mAutoSizeHeight) {
    // The row must hold both the text and the glyph: a font of 14 and a bitmap of 18 give 18.
    S32 h = mFont ? S32(mFont->getHeight()) : 0;
    RectI r;
    if (bitmapRect(0, r)) h = std::max(h, r.extent.y);
    mItemHeight = h;
  }
  // Items made before the control woke may have no width yet, and the font can differ from the one
  // last used.
  for (TreeItem* item : mItems)
    if (item) item->measure();
  return true;
}

void GuiTreeViewCtrl::onSleep() {
  Parent::onSleep();
  if (mDestroyOnSleep) clearTree();
}

void GuiTreeViewCtrl::onPreRender() {
  Parent::onPreRender();
  if (mRoot && getItem(mRoot->id) == mRoot) {
    // The sets do not report changes to this tree, so the rows are rebuilt every few frames to
    // pick up new members and drop deleted objects. With an interval of 2, each third call
    // rebuilds.
    if (++mRefreshTicks > mRefreshInterval) {
      buildVisibleTree(false);
      mRefreshTicks = 0;
    }
  }
}

// ---- drawing

bool GuiTreeViewCtrl::bitmapRect(S32 n, RectI& rect) const {
  if (!mProfile || n < 0 || U32(n) >= mProfile->mBitmapArrayRects.size()) return false;
  rect = mProfile->mBitmapArrayRects[U32(n)];
  return true;
}

S32 GuiTreeViewCtrl::bitmapWidth(S32 n) const {
  RectI r;
  return bitmapRect(n, r) ? r.extent.x : 0;
}

// Divides the row from the left into zones. For an object at level 2 with tab 16, glyph width 16
// and text offset 4, x from 0 to 31 is the indent, 32 to 47 the glyph, and the text starts at 52.
// The gap between glyph and text gives OnRow alone.
GuiTreeViewCtrl::TreeItem* GuiTreeViewCtrl::hitTest(Point2I globalPoint, U32& zones) {
  zones = 0;
  const Point2I p = globalToLocalCoord(globalPoint);
  // Tested before the division, because -5 / 20 is 0 and a point above the list would otherwise
  // hit the first row.
  if (p.x < 0 || p.y < 0) return nullptr;
  const S32 row = p.y / cellH();
  const S32 col = p.x / cellW();
  if (col < 0 || col >= mSize.x || row < 0 || row >= mSize.y) return nullptr;
  zones = OnRow;
  if (size_t(row) >= mVisibleItems.size()) return nullptr;
  TreeItem* item = mVisibleItems[size_t(row)];
  S32 x0 = item->tabLevel * mTabSize;
  if (p.x < x0) {
    zones |= OnIndent;
    return item;
  }
  const S32 n = item->isInspectorData() ? (isExpanded(item) ? 3 : 7)
                                        : (isExpanded(item) ? item->expandedImage : item->normalImage);
  x0 += bitmapWidth(n);
  if (p.x < x0) {
    zones |= OnGlyph;
    return item;
  }
  x0 += mTextOffset;
  if (p.x < x0 + item->textWidth) zones |= OnText;
  return item;
}

void GuiTreeViewCtrl::onRenderCell(Point2I offset, Point2I cell, bool, bool) {
  // The list may be shorter than the cell asked for, so the row is checked before use.
  if (cell.y < 0 || size_t(cell.y) >= mVisibleItems.size() || !mProfile) return;
  TreeItem* item = mVisibleItems[size_t(cell.y)];
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  // The object was deleted after the last rebuild; the row stays blank until the next one removes
  // it.
  if (item->isInspectorData() && !obj) return;
  qglClearModulationColor();
  const S32 y = offset.y;
  const S32 h = getItemHeight();
  TextureObject* tex = mProfile->mTextureHandle.getObject();
  RectI r;

  if (mTreeFlags & ShowTreeLines) {
    S32 x = offset.x + item->tabLevel * mTabSize;
    TreeItem* p = item->parent;
    // Steps one indent to the left for each ancestor and draws the upright line only where that
    // ancestor has a sibling further down, since the line leads to it.
    for (S32 i = 0; i < item->tabLevel && p; i++, p = p->parent) {
      x -= mTabSize;
      if (p->nextSibling && bitmapRect(11, r)) qglDrawBitmapSubRect(tex, Point2I(x, y), r);
    }
  }
  const S32 x0 = offset.x + item->tabLevel * mTabSize;
  const bool parent = isParent(item);
  const bool expanded = isExpanded(item);
  if (parent && (item->state & TreeItem::HoverGlyph) && bitmapRect(12, r)) qglDrawBitmapSubRect(tex, Point2I(x0, y), r);

  S32 glyph;
  if (parent) {
    const bool alone = !item->parent && !item->prevSibling;
    // The glyph depends on the neighbours: k is 0 or 1 for the first item of the top level and 2
    // or 3 for others, the higher number when a sibling follows. Expanded parents start at 3 and
    // collapsed ones at 7, so a collapsed child with a next sibling gets 7 + 3 = 10.
    S32 k = alone ? (item->nextSibling ? 1 : 0) : (item->nextSibling ? 3 : 2);
    glyph = (expanded ? 3 : 7) + k;
  } else {
    // Items without children have no open or closed form, only a branch (2) or the last corner
    // (1).
    glyph = item->nextSibling ? 2 : 1;
  }
  S32 w = 0;
  if (bitmapRect(glyph, r)) {
    qglDrawBitmapSubRect(tex, Point2I(x0, y), r);
    w = r.extent.x;
  }

  S32 pen = x0;
  S32 icon;
  if (obj) {
    // The marks for locked and hidden objects move the pen, so the icon and text shift to the
    // right and nothing is drawn over them.
    if (obj->isLocked() && mIconTable[14]) {
      pen += S32(mIconTable[14].getWidth());
      qglDrawBitmap(mIconTable[14].getObject(), Point2I(pen, y));
    }
    if (obj->isHidden() && mIconTable[11]) {
      pen += S32(mIconTable[11].getWidth());
      qglDrawBitmap(mIconTable[11].getObject(), Point2I(pen, y));
    }
    const bool group = dynamic_cast<SimGroup*>(obj) != nullptr;
    icon = item->icon;
    if (parent) icon = group && expanded ? 1 : 2;
    // The instant group overrides the usual parent icons, so it stands out among the other groups.
    if (item->id == mInstantGroupItemId && group) icon = expanded ? 3 : 4;
  } else {
    icon = expanded ? item->expandedImage : item->normalImage;
  }
  if (icon > 0 && icon < IconCount && mIconTable[icon]) {
    const TextureHandle& t = mIconTable[icon];
    // The pen moves by the icon's width before drawing, and the glyph's width is added only
    // afterwards. With x0 32 and both 16 wide, the icon lands at 48 and the text box begins at 64
    // plus the text offset.
    pen += S32(t.getWidth());
    const S32 ih = S32(t.getHeight());
    // Centres the icon in the row: a height of 16 in a row of 20 starts 2 lower. A taller icon
    // starts at the top edge instead of above it.
    qglDrawBitmap(t.getObject(), Point2I(pen, y + (ih < h ? (h - ih) / 2 : 0)));
  }
  pen += w;

  char buf[512];
  const char* text = item->getDisplayText(buf, sizeof(buf));
  // Measured again rather than taken from the cache, since an object may have been renamed since
  // the last measurement.
  const S32 tw = mFont ? S32(mFont->getStrWidth(text)) : item->textWidth;
  const RectI box(pen + mTextOffset, y, tw + 2 * mTextOffset, mCellSize.y);
  ColorI color;
  // Selection is tested before hovering, so a selected row does not change its look under the
  // mouse.
  if (item->state & TreeItem::Selected) {
    qglDrawRectFill(box, mProfile->mFillColorHL);
    color = mProfile->mFontColorSEL;
  } else if (item->state & TreeItem::HoverText) {
    qglDrawRectFill(box, mProfile->mFontColorNA);
    color = mProfile->mFontColorHL;
  } else {
    color = mProfile->mFontColor;
  }
  // Comes last so that the instant group keeps its colour whether or not it is selected.
  if (item->id == mInstantGroupItemId) color = mProfile->mFontColorHL;
  qglSetModulationColor(ColorF(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f));
  if (!mFont) return;
  const S32 fh = S32(mFont->getHeight());
  qglDrawText(mFont.getPointer(), Point2I(pen + mTextOffset + 2, y + (fh < h ? (h - fh) / 2 : 0)), text,
              mProfile->mFontColors);
}

void GuiTreeViewCtrl::onRender(Point2I offset, const RectI& updateRect) {
  Parent::onRender(offset, updateRect);
  qglSetClipRect(updateRect);
  if ((mDropPosition == 1 || mDropPosition == 2) && mSupportMouseDragging) {
    const S32 h = getItemHeight();
    // Position 1 is the upper edge of the row and 2 the lower. For row 4 at height 20 the line is
    // drawn at 80 or at 100.
    const S32 yLine = offset.y + (mDropPosition == 1 ? mDragCell : mDragCell + 1) * h;
    glLineWidth(2.0f);
    qglDrawLine(offset.x, yLine, offset.x + 250, yLine, ColorI(128, 128, 128, 255));
    qglDraw2DSquare(Point2F(F32(offset.x + 125), F32(yLine)), 6.0f, 1.5707964f);
    // The width is global GL state, so it is set back for whatever is drawn next.
    glLineWidth(1.0f);
  }
}

// ---- mouse

void GuiTreeViewCtrl::clearHover(S32 row) {
  // The remembered row may no longer exist after a rebuild, or may be -1 when the mouse was over
  // none.
  if (row >= 0 && size_t(row) < mVisibleItems.size())
    mVisibleItems[size_t(row)]->state &= ~(TreeItem::HoverGlyph | TreeItem::HoverText);
}

void GuiTreeViewCtrl::setHover(TreeItem* item, U32 zones, S32 row) {
  if (zones & OnGlyph) item->state |= TreeItem::HoverGlyph;
  if (zones & OnText) item->state |= TreeItem::HoverText;
  // Asks for a redraw of this one row and not of the whole control.
  const RectI rr = cellRect(Point2I(0, row));
  setUpdateRegion(rr.point, rr.extent);
}

void GuiTreeViewCtrl::onMouseMove(const GuiEvent& event) {
  // Done before the parent's handler, which moves mMouseOverCell to the new row; afterwards the
  // old row would no longer be known.
  clearHover(mMouseOverCell.y);
  Parent::onMouseMove(event);
  if (mMouseOverCell.y < 0) return;
  U32 zones;
  if (TreeItem* item = hitTest(event.mousePoint, zones)) setHover(item, zones, mMouseOverCell.y);
}

void GuiTreeViewCtrl::onMouseEnter(const GuiEvent& event) {
  Parent::onMouseEnter(event);
  onMouseMove(event);
}

void GuiTreeViewCtrl::onMouseLeave(const GuiEvent& event) {
  clearHover(mMouseOverCell.y);
  Parent::onMouseLeave(event);
}

void GuiTreeViewCtrl::onMiddleMouseDown(const GuiEvent&) {}

void GuiTreeViewCtrl::onMouseDown(const GuiEvent& event) {
  if (!mActive || !mAwake || !mVisible) {
    Parent::onMouseDown(event);
    return;
  }
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  if (mProfile && mProfile->mCanKeyFocus) setFirstResponder();
  // Forgets the last drag, so that a drop position left over from it does not take part in this
  // one.
  mDropCell = 0;
  mDropPosition = 0;
  U32 zones;
  TreeItem* item = hitTest(event.mousePoint, zones);
  if (!item) return;
  // Nearly every branch below can run scripts, so the clicked item is carried on as an id.
  const S32 id = item->id;
  auto objectIdOf = [&](S32 itemId) -> S32 {
    TreeItem* it = getItem(itemId);
    SimObject* obj = it && it->isInspectorData() ? (SimObject*)it->object : nullptr;
    return obj ? S32(obj->getId()) : -1;
  };

  if (event.modifier & SI_CTRL) {
    const bool wasSelected = (item->state & TreeItem::Selected) != 0;
    if (wasSelected) removeSelection(id);
    else addSelection(id);
    if (!self) return;
    const S32 objId = objectIdOf(id);
    if (objId >= 0) raise(wasSelected ? "onRemoveSelection" : "onAddSelection", objId);
    if (!self) return;
  } else if (event.modifier & SI_SHIFT) {
    if (!mSelectedItems.empty()) {
      // The range runs from the clicked row up to, but not including, the latest selected item.
      // With the anchor in row 2 and a click on row 5, the rows 5, 4 and 3 are added.
      TreeItem* anchor = mSelectedItems.front();
      S32 anchorRow = -1;
      for (size_t i = 0; i < mVisibleItems.size(); i++)
        if (mVisibleItems[i] == anchor) anchorRow = S32(i);
      if (anchorRow >= 0) {
        const S32 from = mMouseOverCell.y;
        const S32 step = from < anchorRow ? 1 : -1;
        // addSelection may rebuild mVisibleItems, so the range is turned into ids before the first
        // item is added.
        std::vector<S32> ids;
        for (S32 r = from; r != anchorRow && r >= 0 && size_t(r) < mVisibleItems.size(); r += step)
          if (!inSelected(mVisibleItems[size_t(r)])) ids.push_back(mVisibleItems[size_t(r)]->id);
        for (S32 rid : ids) {
          TreeItem* it = getItem(rid);
          if (!it || inSelected(it)) continue;
          addSelection(rid);
          if (!self) return;
          const S32 objId = objectIdOf(rid);
          if (objId >= 0) raise("onAddSelection", objId);
          if (!self) return;
        }
      }
    }
  } else if (event.modifier & SI_ALT) {
    SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
    if (obj) {
      if (dynamic_cast<SimGroup*>(obj)) {
        Con::setIntVariable("$instantGroup", S32(obj->getId()));
        raise("onInstantGroupSelected", S32(obj->getId()));
        if (!self) return;
      }
      mInstantGroupItemId = id;
    }
  } else if (!(zones & OnGlyph) && !inSelected(item)) {
    clearSelection();
    if (!self) return;
    if (getItem(id)) setItemSelected(id, true);
    if (!self) return;
  }

  if ((zones & OnText) && event.mouseClickCount > 1) {
    StringTableEntry alt = getAltConsoleCommand();
    if (alt && alt[0]) execAltConsoleCallback();
    if (!self) return;
  }
  // The callbacks above may have removed the item, so it is looked up again before it is opened or
  // closed.
  item = getItem(id);
  if (item && isParent(item) && ((zones & OnGlyph) || mFullRowSelect)) {
    // Only the flag changes here; scrollVisible then rebuilds the rows and brings the item into
    // view.
    setExpandedFlag(item, !isExpanded(item));
    scrollVisible(item);
  }
}

// Scripts get the item id and the mouse point as "x y", and for an object row its object id as one
// more argument. The selection is not changed.
void GuiTreeViewCtrl::onRightMouseDown(const GuiEvent& event) {
  if (!mActive) {
    Parent::onRightMouseDown(event);
    return;
  }
  U32 zones;
  TreeItem* item = hitTest(event.mousePoint, zones);
  if (!item) return;
  char id[16], point[32], objId[16];
  std::snprintf(id, sizeof(id), "%d", item->id);
  std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  if (obj) {
    std::snprintf(objId, sizeof(objId), "%d", S32(obj->getId()));
    Con::executef(this, 4, "onRightMouseDown", id, point, objId);
  } else {
    Con::executef(this, 3, "onRightMouseDown", id, point);
  }
}

void GuiTreeViewCtrl::onMouseDragged(const GuiEvent& event) {
  if (!mSupportMouseDragging || !mActive || !mAwake || !mVisible || mSelectedItems.empty()) return;
  Parent::onMouseMove(event);
  // Holds the mouse so that the drag goes on outside the control; onMouseUp lets go of it.
  if (!isMouseLocked()) mouseLock();
  mDragCell = mMouseOverCell.y;
  mDragging = true;
  clearHover(mHoverCell);
  const Point2I local = globalToLocalCoord(event.mousePoint);
  const S32 h = getItemHeight();
  // The distance from the middle of the row decides between the row and its edges. At height 20
  // the middle of row 3 is 70 and the limit is 4: y 62 gives -8 and means above, 72 gives 2 and
  // means onto the row.
  const S32 d = local.y - (mDragCell * h + h / 2);
  if (std::abs(d) > h / 5) {
    mDropPosition = d < 0 ? 1 : 2;
    return;
  }
  mDropPosition = 0;
  // Remembered so that the next drag event can clear the highlight from this row.
  mHoverCell = mDragCell;
  U32 zones;
  if (TreeItem* item = hitTest(event.mousePoint, zones)) setHover(item, zones, mDragCell);
}

// A null set refuses nothing. Only a group inside a group is checked up the chain, since a plain
// set does not own its members; for a plain set just the set itself is refused.
bool GuiTreeViewCtrl::setRefuses(SimSet* newSet, SimObject* obj) {
  // A group placed into itself or its own descendant is refused by the
  // group; the object must then stay where it was.
  if (!newSet) return false;
  if ((SimObject*)newSet == obj) return true;
  if (dynamic_cast<SimGroup*>(newSet) && dynamic_cast<SimGroup*>(obj))
    for (SimObject* g = newSet; g; g = g->getGroup())
      if (g == obj) return true;
  return false;
}

// The refusal is tested before the object leaves its old set, so a refused object is never left
// without one. With a null newSet the object is only removed. The weak pointers guard against
// either of them being deleted while it is taken out.
bool GuiTreeViewCtrl::moveObjectToSet(SimObject* obj, SimSet* oldSet, SimSet* newSet) {
  if (setRefuses(newSet, obj)) return false;
  SimObjectPtr<SimObject> alive(obj);
  SimObjectPtr<SimSet> to(newSet);
  if (oldSet && oldSet != newSet) oldSet->removeObject(obj);
  if (alive && to) to->addObject(obj);
  return true;
}

// When a text item moves, the objects below it have to change sets although their own parent links
// stay the same. Without an old set there is nothing to transfer.
void GuiTreeViewCtrl::transferSubtree(TreeItem* start, SimSet* oldSet, SimSet* newSet) {
  if (!oldSet) return;
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  std::vector<S32> ids;
  std::vector<SimObjectPtr<SimObject>> objects;
  TreeItem* node = start->firstChild;
  // Goes down through text items only. An object item is collected without looking below it, since
  // its members belong to that object and travel with it.
  while (node && node != start) {
    if (node->isInspectorData()) {
      if (node->object) objects.emplace_back(node->object);
    } else if (node->firstChild) {
      node = node->firstChild;
      continue;
    }
    while (node && node != start && !node->nextSibling) node = node->parent;
    if (!node || node == start) break;
    node = node->nextSibling;
  }
  SimObjectPtr<SimSet> from(oldSet), to(newSet);
  // Each move may run callbacks, so the objects were gathered first and each is checked again
  // here.
  for (auto& p : objects) {
    SimObject* obj = p;
    if (!obj || !from) continue;
    moveObjectToSet(obj, from, to);
    if (!self) return;
  }
}

void GuiTreeViewCtrl::onMouseUp(const GuiEvent& event) {
  if (!mActive || !mAwake || !mVisible) return;
  if (isMouseLocked()) mouseUnlock();
  if (mSelectedItems.empty()) {
    mDropPosition = 0;
    return;
  }
  if (!mDragging) return;
  mDragging = false;
  // Rows can be dragged in any tree, but a drop changes something only if open was called with
  // moves enabled.
  if (!(mTreeFlags & MovesEnabled)) {
    mDropPosition = 0;
    return;
  }
  Parent::onMouseMove(event);
  if (mMouseOverCell.y == mDropCell) return;
  mDropCell = mMouseOverCell.y;
  U32 zones;
  TreeItem* target = hitTest(event.mousePoint, zones);
  if (!target) return;
  target->state &= ~(TreeItem::HoverGlyph | TreeItem::HoverText);
  // Dropping onto a selected item or anything below it would hang the item under itself and cut a
  // loop loose from the tree. performDrop relies on this check.
  for (TreeItem* p = target; p; p = p->parent)
    if (inSelected(p)) {
      mDropPosition = 0;
      return;
    }
  performDrop();
  (void)event;
}

void GuiTreeViewCtrl::performDrop() {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  const S32 row = mDropCell;
  if (row < 0 || size_t(row) >= mVisibleItems.size()) return;
  const S32 targetId = mVisibleItems[size_t(row)]->id;
  const S32 position = mDropPosition;
  S32 scrollId = targetId;
  // Selection and links change while items are moved, so the ids are fixed at the start and each
  // item is looked up anew.
  std::vector<S32> ids;
  for (TreeItem* s : mSelectedItems) ids.push_back(s->id);
  for (S32 id : ids) {
    TreeItem* item = getItem(id);
    TreeItem* target = getItem(targetId);
    // Top-level items are not moved, and the target may have vanished through a callback from an
    // earlier move.
    if (!item || !target || !item->parent) continue;
    TreeItem* oldParent = item->parent;
    // Must be found before the item is unlinked, as it depends on the old parent.
    SimSet* oldSet = owningSet(oldParent);
    SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;

    // Where the item would go, decided before anything changes.
    TreeItem* newParent = nullptr;
    TreeItem* anchor = target;
    enum { FirstChild, Before, After } how = FirstChild;
    if (position == 0) {
      // Dropping onto a row makes the item its first child. If the row has no children and this is
      // not allowed, its parent takes the item instead, and the view scrolls to that parent.
      if (mDragToItemAllowed || isParent(target)) {
        newParent = target;
      } else if (target->parent && isParent(target->parent)) {
        newParent = target->parent;
        scrollId = newParent->id;
      } else {
        break;
      }
    } else if (position == 1) {
      newParent = target->parent;
      how = Before;
      if (target->prevSibling) scrollId = target->prevSibling->id;
    } else if (isParent(target) && isExpanded(target)) {
      newParent = target;
    } else if (!target->nextSibling && target->parent && target->parent->parent) {
      anchor = target->parent;
      newParent = anchor->parent;
      how = After;
    } else {
      newParent = target->parent;
      how = After;
    }
    if (newParent == item || anchor == item) continue;
    SimSet* newSet = owningSet(newParent);
    // A set that would refuse the object (a group into its own descendant)
    // leaves the item where it is.
    if (obj && newParent != oldParent && setRefuses(newSet, obj)) continue;
    unlink(item);
    // The item goes in front of the existing children by hand, since appendChild would put it
    // last. The old first child needs its back link before firstChild changes.
    if (how == FirstChild) {
      item->parent = newParent;
      item->nextSibling = newParent->firstChild;
      if (newParent->firstChild) newParent->firstChild->prevSibling = item;
      newParent->firstChild = item;
    } else if (how == Before) {
      insertBefore(target, item);
    } else {
      insertAfter(anchor, item);
    }
    if (item->parent) setItemExpanded(item->parent->id, true);
    if (obj && item->object) {
      // The sets change only if the parent did; a move among siblings just needs the order below.
      if (item->parent != oldParent) {
        SimObjectPtr<SimSet> to(newSet);
        if (oldSet) oldSet->removeObject(obj);
        if (!self) return;
        if (to && item->object) to->addObject(obj);
        if (!self) return;
      }
      item = getItem(id);
      if (item && newSet && item->object) {
        // The object is placed by one neighbour only, the next sibling if there is one and
        // otherwise the previous one.
        TreeItem* s = item->nextSibling ? item->nextSibling : item->prevSibling;
        SimObject* other = s && s->isInspectorData() ? (SimObject*)s->object : nullptr;
        if (other && newSet->isMember(obj) && newSet->isMember(other)) {
          if (s == item->nextSibling) {
            newSet->reOrder(obj, other);
          } else {
            // Last of its siblings: just after the previous one's object.
            newSet->reOrder(obj, other);
            newSet->reOrder(other, obj);
          }
        }
      }
    } else if (!obj && newSet) {
      transferSubtree(item, oldSet, newSet);
      if (!self) return;
    }
  }
  // The links are final only now, and this call also rebuilds the rows when the tree sits in a
  // scroll control.
  if (TreeItem* s = getItem(scrollId)) scrollVisible(s);
  if (self) mDropPosition = 0;
}

// ---- keys

bool GuiTreeViewCtrl::keyAltMove(TreeItem* item, U8 keyCode) {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  const S32 id = item->id;
  SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
  switch (keyCode) {
    case KEY_LEFT: {
      TreeItem* parent = item->parent;
      // The item needs a grandparent to move to, so this never makes a top-level item.
      if (!parent || !parent->parent) return true;
      SimSet* oldSet = owningSet(parent);
      SimSet* newSet = owningSet(parent->parent);
      // Tested before unlink, so a refused move leaves both the tree and the sets as they were.
      if (obj && setRefuses(newSet, obj)) return true;
      unlink(item);
      insertAfter(parent, item);
      if (obj) {
        moveObjectToSet(obj, oldSet, newSet);
        if (!self) return true;
        item = getItem(id);
        if (item && newSet && newSet->isMember(obj)) {
          // The item has just become its old parent's next sibling. Its object goes before the
          // first object below that place, so the set follows the order shown.
          for (TreeItem* s = item->nextSibling; s; s = s->nextSibling)
            if (s->isInspectorData() && s->object) {
              if (newSet->isMember(s->object)) newSet->reOrder(obj, s->object);
              break;
            }
        }
      } else {
        transferSubtree(item, oldSet, newSet);
        if (!self) return true;
      }
      break;
    }
    case KEY_UP:
      if (item->prevSibling) moveItemUp(id);
      break;
    case KEY_DOWN:
      // Moving the next sibling up gives the same order as moving this item down.
      if (item->nextSibling) moveItemUp(item->nextSibling->id);
      break;
    case KEY_RIGHT: {
      TreeItem* newParent = item->prevSibling;
      if (!newParent) return true;
      SimSet* oldSet = owningSet(item->parent);
      SimSet* newSet = owningSet(newParent);
      if (obj && setRefuses(newSet, obj)) return true;
      unlink(item);
      // The item becomes the last child of the sibling above it, which is then expanded so that
      // the item does not disappear from view.
      appendChild(newParent, item);
      if (!isExpanded(newParent)) setExpandedFlag(newParent, true);
      if (obj) moveObjectToSet(obj, oldSet, newSet);
      else transferSubtree(item, oldSet, newSet);
      if (!self) return true;
      break;
    }
    default:
      return false;
  }
  if (!self) return true;
  buildVisibleTree(false);
  // The item may have gone through a callback; if it is still there, the view follows it.
  if (TreeItem* it = getItem(id)) scrollVisible(it);
  return true;
}

bool GuiTreeViewCtrl::keyNavigate(TreeItem* item, const GuiEvent& event) {
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  auto moveTo = [&](TreeItem* target) {
    // Both ids are taken before the first callback, because unselecting may free either item. The
    // old item is unselected first, so exactly one remains selected and onKeyDown accepts the next
    // key.
    const S32 from = item->id, to = target->id;
    setItemSelected(from, false);
    if (!self) return;
    setItemSelected(to, true);
    if (!self) return;
    if (TreeItem* t = getItem(to)) scrollVisible(t);
  };
  switch (event.keyCode) {
    case KEY_LEFT:
      // The first press of left closes an open item, and a further one goes to its parent.
      if (isParent(item) && isExpanded(item)) {
        setItemExpanded(item->id, false);
        scrollVisible(item);
        return true;
      }
      if (!item->parent) return false;
      moveTo(item->parent);
      return true;
    case KEY_UP: {
      TreeItem* t = item->prevSibling;
      if (t) {
        // The row above a sibling is the last one in its open subtree. If A is open with children
        // A1 and A2, going up from the item after A leads to A2, not to A.
        while (isParent(t) && isExpanded(t) && t->firstChild) {
          t = t->firstChild;
          while (t->nextSibling) t = t->nextSibling;
        }
      } else {
        t = item->parent;
      }
      if (!t) return false;
      moveTo(t);
      return true;
    }
    // The mirror of left: the first press opens a closed parent and the next one enters it.
    case KEY_RIGHT:
      if (!isParent(item)) return false;
      if (!isExpanded(item)) {
        setItemExpanded(item->id, true);
        scrollVisible(item);
        return true;
      }
      if (item->firstChild) moveTo(item->firstChild);
      return true;
    case KEY_DOWN: {
      if (isParent(item) && isExpanded(item) && item->firstChild) {
        moveTo(item->firstChild);
        return true;
      }
      // From an item with nothing open below it, the next row is the next sibling of the item or
      // of its nearest ancestor that has one. On the last row there is none, and the key is passed
      // back as unused.
      TreeItem* t = item;
      while (t && !t->nextSibling) t = t->parent;
      if (!t) return false;
      moveTo(t->nextSibling);
      return true;
    }
    default:
      return Parent::onKeyDown(event);
  }
}

bool GuiTreeViewCtrl::onKeyDown(const GuiEvent& event) {
  if (!mVisible || !mActive || !mAwake) return true;
  SimObjectPtr<GuiTreeViewCtrl> self(this);
  if (!event.modifier) {
    if (event.keyCode == KEY_RETURN) {
      StringTableEntry alt = getAltConsoleCommand();
      if (alt && alt[0]) execAltConsoleCallback();
      return true;
    }
    if (event.keyCode == KEY_DELETE && mDeleteObjectAllowed) {
      if (!mSelectedItems.empty()) deleteSelection();
      return true;
    }
    // Reached for unmodified keys other than Return and an allowed Delete. Scripts see the key
    // first, and navigation still follows.
    char mod[8], key[8];
    std::snprintf(mod, sizeof(mod), "%d", event.modifier);
    std::snprintf(key, sizeof(key), "%d", event.keyCode);
    Con::executef(this, 3, "onKeyDown", mod, key);
    if (!self) return true;
  }
  // Moving and navigating need one definite starting item. This is tested after the callback,
  // which may have changed the selection.
  if (mSelectedItems.size() != 1) return true;
  TreeItem* item = mSelectedItems.front();
  if ((event.modifier & SI_ALT) && (mTreeFlags & MovesEnabled)) {
    if (keyAltMove(item, event.keyCode)) return true;
  }
  return keyNavigate(item, event);
}
