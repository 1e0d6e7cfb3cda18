#include "console/simSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "platform/threads/mutex.h"

IMPLEMENT_CONOBJECT(SimSet);
IMPLEMENT_CONOBJECT(SimGroup);

namespace {
bool byId(SimObject* a, SimObject* b) { return a->getId() < b->getId(); }

// The first path component, interned only when such a name exists.
StringTableEntry firstComponent(const char* path, const char*& rest) {
  const char* slash = strchr(path, '/');
  rest = slash ? slash + 1 : nullptr;
  return StringTable->lookupn(path, slash ? S32(slash - path) : S32(strlen(path)));
}
// Paths walk nested sets one component per call; sets may list each other,
// so a long enough path could nest without end.
constexpr U32 kMaxPathDepth = 1024;
thread_local U32 gPathDepth = 0;

struct PathDepth {
  PathDepth() { ++gPathDepth; }
  ~PathDepth() { --gPathDepth; }
  bool tooDeep() const {
    if (gPathDepth <= kMaxPathDepth) return false;
    if (gPathDepth == kMaxPathDepth + 1) Con::errorf("SimSet::findObject - path deeper than %u names.", kMaxPathDepth);
    return true;
  }
};
}  // namespace

//-----------------------------------------------------------------------------
// SimSet

SimSet::SimSet(U8 linkMask) : SimObject(linkMask), mMutex(new Mutex) {}

SimSet::~SimSet() {
  // Walks still under way (a callback deleted the set) end without it.
  for (Walk* w = mWalks; w; w = w->outer) w->set = nullptr;
  delete mMutex;
}

SimSet::Walk::Walk(SimSet* s) : set(s), outer(s->mWalks), members(s->objectList) { s->mWalks = this; }

SimSet::Walk::~Walk() {
  if (set) set->mWalks = outer;
}

void SimObjectList::erase(U32 i) {
  if (i >= size() / 2) {
    mSlots.erase(mFront + i);
  } else {
    memmove(begin() + 1, begin(), size_t(i) * sizeof(SimObject*));
    ++mFront;
    // Free slots beyond the members' count are given back, which the
    // removals that made them have paid for.
    if (mFront > 16 && mFront > size()) {
      U32 count = size();
      memmove(mSlots.address(), begin(), size_t(count) * sizeof(SimObject*));
      mSlots.setSize(count);
      mFront = 0;
    }
  }
}

void SimSet::sortById() { std::stable_sort(objectList.begin(), objectList.end(), byId); }

void SimSet::onRemove() {
  {
    std::lock_guard<Mutex> guard(*mMutex);
    sortById();
    for (U32 i = objectList.size(); i-- > 0;) clearNotify(objectList[i]);
  }
  Parent::onRemove();
}

void SimSet::onDeleteNotify(SimObject* object) {
  removeObject(object);
  Parent::onDeleteNotify(object);
}

void SimSet::addObject(SimObject* obj) {
  if (!obj) return;
  if (obj == this) {
    Con::errorf("SimSet::addObject - (%d) can't add self!", S32(getId()));
    return;
  }
  if (!objectList.contains(obj)) objectList.push_back(obj);
  deleteNotify(obj);
}

void SimSet::removeObject(SimObject* obj) {
  S32 i = objectList.find_next(obj);
  if (i < 0) return;
  objectList.erase(U32(i));
  noteLeft(obj);
  clearNotify(obj);
}

void SimSet::pushObject(SimObject* obj) {
  if (!obj) return;
  if (obj == this) {
    Con::errorf("SimSet::pushObject - (%d) can't add self!", S32(getId()));
    return;
  }
  S32 i = objectList.find_next(obj);
  if (i >= 0) objectList.erase(U32(i));
  objectList.push_back(obj);
  deleteNotify(obj);
}

void SimSet::pushObjectToFront(SimObject* obj) {
  if (!obj || obj == this || objectList.contains(obj)) return;
  objectList.push_front(obj);
  deleteNotify(obj);
}

void SimSet::popObject() {
  std::lock_guard<Mutex> guard(*mMutex);
  if (objectList.empty()) return;
  SimObject* obj = objectList.last();
  S32 i = objectList.find_next(obj);
  objectList.erase(U32(i));
  noteLeft(obj);
  clearNotify(obj);
}

void SimSet::clear() {
  // Each removal may run callbacks; the loop stops when the list is empty,
  // whatever they did to it. Members a group refuses to let go (what the
  // engine keeps) stay at the end, behind `kept`.
  U32 kept = 0;
  while (objectList.size() > kept) {
    SimObject* obj = objectList[objectList.size() - 1 - kept];
    const U32 before = objectList.size();
    removeObject(obj);
    if (objectList.size() == before && objectList[objectList.size() - 1 - kept] == obj) kept++;
  }
}

bool SimSet::reOrder(SimObject* obj, SimObject* target) {
  std::lock_guard<Mutex> guard(*mMutex);
  S32 at = objectList.find_next(obj);
  if (at < 0) return false;
  if (target == obj) return true;
  if (!target) {
    if (U32(at) + 1 != objectList.size()) {
      objectList.erase(U32(at));
      objectList.push_back(obj);
    }
    return true;
  }
  if (!objectList.contains(target)) return false;
  objectList.erase(U32(at));
  objectList.insert(U32(objectList.find_next(target)), obj);
  return true;
}

SimObject* SimSet::findObject(const char* path) {
  PathDepth depth;
  if (!path || depth.tooDeep()) return nullptr;
  const char* rest;
  StringTableEntry name = firstComponent(path, rest);
  if (!name) return nullptr;
  for (SimObject* obj : objectList) {
    if (obj->getName() == name) return rest ? obj->findObject(rest) : obj;
  }
  return nullptr;
}

SimObject* SimSet::findObjectByInternalName(StringTableEntry name, bool searchChildren) {
  // Sets may nest each other; a visited list keeps a loop from recursing for ever.
  Vector<SimSet*> visited;
  auto search = [&](auto& self, SimSet* set) -> SimObject* {
    if (visited.contains(set)) return nullptr;
    visited.push_back(set);
    for (SimObject* obj : set->objectList) {
      if (obj->getInternalName() == name) return obj;
      if (searchChildren)
        if (SimSet* child = dynamic_cast<SimSet*>(obj))
          if (SimObject* found = self(self, child)) return found;
    }
    return nullptr;
  };
  return search(search, this);
}

//-----------------------------------------------------------------------------
// SimGroup

SimGroup::SimGroup(U8 linkMask) : SimSet(linkMask), nameDictionary(SimNameDictionary::Group) {}

namespace {
// Trees up to this depth are taken apart member by member as usual; deeper
// ones are taken apart bottom-up without recursion, so the native stack does
// not grow with the depth.
constexpr U32 kRecursiveGroupDepth = 256;
// Set while a bottom-up pass runs: the groups it takes apart find their own
// member groups done and need no pass of their own.
thread_local bool gBottomUp = false;

// The member groups below root, each after its own member groups (deepest
// first), or nothing when the tree is shallow enough to recurse.
std::vector<SimGroup*> deepGroupsBottomUp(SimGroup* root) {
  if (gBottomUp) return {};
  std::vector<std::pair<SimGroup*, U32>> stack{{root, 0}};
  std::vector<SimGroup*> order;
  bool deep = false;
  while (!stack.empty()) {
    auto [group, depth] = stack.back();
    stack.pop_back();
    if (group != root) order.push_back(group);
    if (depth >= kRecursiveGroupDepth) deep = true;
    for (SimObject* obj : *group)
      if (auto* sub = dynamic_cast<SimGroup*>(obj); sub && sub->getGroup() == group) stack.push_back({sub, depth + 1});
  }
  if (!deep) return {};
  // Pre-order reversed: every group comes after all of its descendants.
  std::reverse(order.begin(), order.end());
  return order;
}

// The callbacks of a bottom-up pass may delete groups it has yet to reach:
// the pass holds them all until it ends.
std::vector<SimObject::Hold> holdAll(const std::vector<SimGroup*>& groups) {
  std::vector<SimObject::Hold> holds;
  holds.reserve(groups.size());
  for (SimGroup* group : groups) holds.emplace_back(group);
  return holds;
}
}  // namespace

SimGroup::~SimGroup() {
  // A deep tree: empty the member groups bottom-up first, so that deleting
  // them below does not recurse.
  std::vector<SimGroup*> deep = deepGroupsBottomUp(this);
  std::vector<Hold> held = holdAll(deep);
  if (!deep.empty()) gBottomUp = true;
  for (SimGroup* sub : deep) {
    SimGroup* parent = sub->getGroup();
    if (parent) {
      parent->nameDictionary.remove(sub);
      S32 i = parent->objectList.find_next(sub);
      if (i >= 0) {
        parent->objectList.erase(U32(i));
        parent->noteLeft(sub);
      }
      sub->mGroup = nullptr;
    }
    if (sub->isProperlyAdded()) sub->unregisterObject();
    sub->destroyWhenReleased();
  }
  held.clear();
  if (!deep.empty()) gBottomUp = false;
  for (SimObject* obj : objectList) nameDictionary.remove(obj);
  sortById();
  // Members were unregistered by onRemove; a member that some callback
  // already deleted has left the list.
  while (!objectList.empty()) {
    SimObject* obj = objectList.last();
    objectList.pop_back();
    noteLeft(obj);
    obj->mGroup = nullptr;
    // A group destroyed without deleteObject still takes its members out
    // of the registry before freeing them; their callbacks may give them
    // another owner, or free them through one.
    Hold hold(obj);
    if (obj->isProperlyAdded()) obj->unregisterObject();
    if (!obj->mGroup) obj->destroyWhenReleased();
  }
}

void SimGroup::onRemove() {
  // A member whose unregistering gave it another owner, or freed it through
  // one, leaves the group's list and names (with no callback of a removal)
  // and enters its new owner's names.
  auto letGo = [](SimGroup* group, SimObject* obj) {
    group->nameDictionary.remove(obj);
    S32 at = group->objectList.find_next(obj);
    if (at >= 0) {
      group->objectList.erase(U32(at));
      group->noteLeft(obj);
    }
    if (SimGroup* owner = obj->mGroup) owner->nameDictionary.insert(obj);
  };
  // A deep tree: unregister the member groups bottom-up (children before their
  // group, as the recursion would), each finding its own member groups done.
  std::vector<SimGroup*> deep = deepGroupsBottomUp(this);
  std::vector<Hold> held = holdAll(deep);
  if (!deep.empty()) gBottomUp = true;
  for (SimGroup* sub : deep) {
    SimGroup* parent = sub->getGroup();
    if (!parent || !sub->isProperlyAdded()) continue;
    sub->onGroupRemove();
    sub->mGroup = nullptr;
    sub->unregisterObject();
    if (sub->mGroup == nullptr && !sub->isDeleted()) sub->mGroup = parent;
    else if (sub->mGroup != parent) letGo(parent, sub);
  }
  held.clear();
  if (!deep.empty()) gBottomUp = false;
  sortById();
  ObjectList snapshot = objectList;
  // Unless a callback changed the list, each member is still at its place in
  // it: looked up there first, the list is searched only when it moved.
  auto holds = [this](U32 place, SimObject* obj) {
    return (place < objectList.size() && objectList[place] == obj) || objectList.contains(obj);
  };
  for (U32 i = snapshot.size(); i-- > 0;) {
    SimObject* obj = snapshot[i];
    // A member's onRemove may delete or move other members; members taken
    // apart bottom-up above are already unregistered.
    if (!holds(i, obj) || obj->mGroup != this || !obj->isProperlyAdded()) continue;
    Hold hold(obj);
    obj->onGroupRemove();
    obj->mGroup = nullptr;
    obj->unregisterObject();
    // Something during unregistering may have given it another owner.
    if (obj->mGroup == nullptr && !obj->isDeleted()) {
      if (holds(i, obj)) obj->mGroup = this;
    } else if (obj->mGroup != this) {
      letGo(this, obj);
    }
  }
  SimObject::onRemove();
}

void SimGroup::addObject(SimObject* obj) {
  if (!obj) return;
  if (obj == this) {
    Con::errorf("SimGroup::addObject - (%d) can't add self!", S32(getId()));
    return;
  }
  if (obj->mGroup == this) return;
  if (Sim::refuseKept(obj, "SimGroup::addObject", "cannot be moved to another group")) return;
  // A group placed inside its own member would own itself. An empty group
  // has no members, so it cannot be an ancestor: building a deep tree leaf by
  // leaf stays linear. Otherwise every ancestor is checked, with no cap: no
  // add ever makes a cycle, so the walk ends.
  bool ancestor = false;
  if (auto* asGroup = dynamic_cast<SimGroup*>(obj); asGroup && !asGroup->empty())
    for (const SimObject* walk = this; walk && !ancestor; walk = walk->getGroup()) ancestor = walk == asGroup;
  if (ancestor) {
    Con::errorf("SimGroup::addObject - (%d) can't add its own ancestor (%d)!", S32(getId()), S32(obj->getId()));
    return;
  }
  if (obj->mGroup) {
    // Leaving the old group runs its callbacks (a control goes to sleep),
    // which may delete the object or this group, or place it elsewhere.
    SimObjectPtr<SimObject> self(this), alive(obj);
    obj->mGroup->removeObject(obj);
    if (!self || !alive || obj->mGroup) return;
  }
  obj->mGroup = this;
  nameDictionary.insert(obj);
  objectList.push_back(obj);
  obj->onGroupAdd();
}

void SimGroup::removeObject(SimObject* obj) {
  if (!obj || obj->mGroup != this) return;
  if (Sim::refuseKept(obj, "SimGroup::removeObject", "cannot leave its group")) return;
  obj->onGroupRemove();
  nameDictionary.remove(obj);
  S32 i = objectList.find_next(obj);
  if (i >= 0) {
    objectList.erase(U32(i));
    noteLeft(obj);
  }
  obj->mGroup = nullptr;
}

SimObject* SimGroup::findObject(const char* path) {
  PathDepth depth;
  if (!path || depth.tooDeep()) return nullptr;
  const char* rest;
  StringTableEntry name = firstComponent(path, rest);
  if (!name) return nullptr;
  SimObject* obj = nameDictionary.find(name);
  if (!obj) return nullptr;
  return rest ? obj->findObject(rest) : obj;
}

//-----------------------------------------------------------------------------
// Iterators

SimSetIterator::SimSetIterator(SimSet* set) {
  if (set && set->size()) stack.push_back({set, 0});
}

SimGroupOnlyIterator::SimGroupOnlyIterator(SimSet* set) {
  mGroupsOnly = true;
  if (set && set->size()) stack.push_back({set, 0});
}

bool SimSetIterator::descends(SimObject* obj) const {
  return mGroupsOnly ? dynamic_cast<SimGroup*>(obj) != nullptr : dynamic_cast<SimSet*>(obj) != nullptr;
}

SimObject* SimSetIterator::operator*() const {
  if (stack.empty()) return nullptr;
  const Entry& top = stack.last();
  return top.pos < top.set->size() ? top.set->at(top.pos) : nullptr;
}

SimObject* SimSetIterator::operator++() {
  SimObject* cur = **this;
  if (!cur) {
    stack.clear();
    return nullptr;
  }
  if (descends(cur) && static_cast<SimSet*>(cur)->size() && stack.size() < 4096) {
    stack.push_back({static_cast<SimSet*>(cur), 0});
    return **this;
  }
  ++stack.last().pos;
  while (!stack.empty() && stack.last().pos >= stack.last().set->size()) {
    stack.pop_back();
    if (!stack.empty()) ++stack.last().pos;
  }
  return **this;
}

//-----------------------------------------------------------------------------
// Script methods

ConsoleMethod(SimSet, listObjects, void, 0, 0, "() Prints the members, one per line.") {
  object->forEach([](SimObject* obj) {
    const char* marker = dynamic_cast<SimSet*>(obj) ? "(g)" : "";
    if (obj->getName())
      Con::printf("   %d,\"%s\": %s %s", S32(obj->getId()), obj->getName(), obj->getClassName(), marker);
    else
      Con::printf("   %d: %s %s", S32(obj->getId()), obj->getClassName(), marker);
  });
}

ConsoleMethod(SimSet, add, void, 1, ConsoleAnyArgs, "(obj1, ..., objN) Adds the objects to the set.") {
  for (S32 i = 2; i < argc; ++i) {
    if (SimObject* obj = Sim::findObject(argv[i])) object->addObject(obj);
    else Con::printf("Set::add: Object \"%s\" doesn't exist", argv[i]);
  }
}

ConsoleMethod(SimSet, remove, void, 1, ConsoleAnyArgs, "(obj1, ..., objN) Removes the objects from the set.") {
  for (S32 i = 2; i < argc; ++i) {
    SimObject* obj = Sim::findObject(argv[i]);
    if (obj && object->isMember(obj)) object->removeObject(obj);
    else Con::printf("Set::remove: Object \"%s\" does not exist in set", argv[i]);
  }
}

ConsoleMethod(SimSet, clear, void, 0, 0, "() Removes every member.") { object->clear(); }

ConsoleMethod(SimSet, getCount, S32, 0, 0, "() The number of members.") { return S32(object->size()); }

ConsoleMethod(SimSet, getObject, S32, 1, 1, "(index) The id of the member at the index.") {
  S32 index = atoi(argv[2]);
  if (index < 0 || U32(index) >= object->size()) {
    Con::printf("Set::getObject index out of range.");
    return -1;
  }
  return S32(object->at(U32(index))->getId());
}

ConsoleMethod(SimSet, isMember, bool, 1, 1, "(object) Whether the object is in the set.") {
  SimObject* obj = Sim::findObject(argv[2]);
  if (!obj) {
    Con::printf("SimSet::isMember: %s is not an object.", argv[2]);
    return false;
  }
  return object->isMember(obj);
}

ConsoleMethod(SimSet, reorderChild, void, 2, 2, "(object, target) Moves object just before target.") {
  SimObject* obj = Sim::findObject(argv[2]);
  SimObject* target = Sim::findObject(argv[3]);
  if (obj && target) object->reOrder(obj, target);
}

ConsoleMethod(SimSet, bringToFront, void, 1, 1, "(object) Moves the member to the front.") {
  SimObject* obj = Sim::findObject(argv[2]);
  if (obj && object->isMember(obj)) object->reOrder(obj, object->first());
}

ConsoleMethod(SimSet, pushToBack, void, 1, 1, "(object) Moves the member to the back.") {
  if (SimObject* obj = Sim::findObject(argv[2])) object->reOrder(obj, nullptr);
}

ConsoleMethod(SimSet, findObjectByInternalName, S32, 1, 2,
              "(name, [searchChildren]) The id of the member with that internal name, 0 when none.") {
  bool searchChildren = argc > 3 && consoleTextToBool(argv[3]);
  SimObject* obj = object->findObjectByInternalName(StringTable->insert(argv[2]), searchChildren);
  return obj ? S32(obj->getId()) : 0;
}
