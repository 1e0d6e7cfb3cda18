/*
 * Keeps components in a tree and lets relatives find each other's interfaces. addComponent links a
 * child to one container and asks for its delete notification. When a container enters the
 * simulation, onAdd walks the tree twice: first to publish interfaces, then to call
 * onComponentRegister, so a component can look up its relatives during the second walk. onRemove
 * undoes this and deletes the children. Callbacks run while the list mutex is held and may change
 * the tree, so the walks use snapshots and safe pointers, and the code relies on the mutex being
 * re-entrant on one thread.
 */
#include "component/simComponent.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/findMatch.h"
#include "core/stream.h"
#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(SimComponent);

namespace {
// A null pattern matches anything; a missing type or name counts as "".
bool patternMatches(const char* pattern, StringTableEntry value) {
  if (!pattern) return true;
  return WildcardMatchList::isMatch(pattern, value ? value : "");
}



// The text sits in one static buffer, so it holds only until the next call. A null object gives
// "0".
const char* componentIdText(SimObject* obj) {
  static char buf[16];
  snprintf(buf, sizeof buf, "%d", obj ? S32(obj->getId()) : 0);
  return buf;
}
}  // namespace

namespace ComponentText {
void text(Stream& stream, const std::string& t) { stream.write(U32(t.size()), t.data()); }
void tabs(Stream& stream, U32 tabStop) {
  // Three spaces per level: a tabStop of 2 writes six characters.
  for (U32 i = 0; i < tabStop; i++) stream.write(3, "   ");
}

std::string escaped(const char* value) {
  if (!value) return "";
  std::string out(strlen(value) * 4 + 1, '\0');  // at most four characters per byte
  expandEscape(out.data(), value);
  // The buffer was filled with zeros, so the text ends at the first zero byte and the unused rest
  // is cut off. For "ab" the buffer starts with 9 characters.
  out.resize(strlen(out.c_str()));
  return out;
}

std::string objectName(const char* name) {
  if (!name || !*name) return "";
  // The cast to U8 matters: the ctype functions are undefined for negative char values, which
  // bytes above 127 may have.
  bool plain = isalpha(U8(*name)) || *name == '_';
  // Foo::bar2 stays as it is, while 2nd and "my obj" fail the test and are quoted.
  for (const char* s = name; plain && *s; s++) plain = isalnum(U8(*s)) || *s == '_' || *s == ':';
  // Appended rather than added: GCC 12 misreads "\"" + std::string&& as an overlapping copy (-Wrestrict).
  return plain ? std::string(name) : std::string(1, '"').append(escaped(name)).append(1, '"');
}
}  // namespace ComponentText

//-----------------------------------------------------------------------------
// Interface cache

bool ComponentInterfaceCache::add(const char* type, const char* name, const SimComponent* owner,
                                  ComponentInterface* iface) {
  // The new type and name act as patterns here, so a null one matches every stored value: adding a
  // null type with name "x" is refused if this owner already has an entry named "x".
  if (!mEntries.empty() && enumerate(nullptr, type, name, owner, false) > 0) return false;
  mEntries.push_back(Entry{iface, internOrNull(type), internOrNull(name), owner});
  return true;
}

S32 ComponentInterfaceCache::enumerate(InterfaceList* list, const char* typePattern, const char* namePattern,
                                       const SimComponent* owner, bool notOwner) const {
  S32 count = 0;
  for (const Entry& e : mEntries) {
    // Without notOwner this skips entries of other owners; with it, those of the given owner. A
    // null owner turns the filter off, whatever notOwner says.
    if (owner && (e.owner == owner) == notOwner) continue;
    if (!patternMatches(typePattern, e.type) || !patternMatches(namePattern, e.name)) continue;
    // Matches are appended; what the caller's list already holds stays in it.
    if (list) list->push_back(e.iface);
    ++count;
  }
  return count;
}

//-----------------------------------------------------------------------------
// Construction and fields

SimComponent::SimComponent() : SimObject(0), mListMutex(std::make_unique<Mutex>()) { mNSLinkMask = 3; }

// Withdraws the notifications addComponent asked for, so that a child deleted later does not
// report to an object that is gone.
SimComponent::~SimComponent() {
  // A container destroyed without being removed leaves its children alone;
  // their links back to it are cleared by the delete notification.
  for (SimComponent* child : mComponents) clearNotify(child);
  mComponents.clear();
}

void SimComponent::initPersistFields() {
  Parent::initPersistFields();
  // Assignments go through setEnabledField, so a script write reaches the virtual setEnabled and
  // an override sees it.
  addProtectedField("Enabled", TypeBool, Offset(mEnabled, SimComponent), &setEnabledField, &defaultProtectedGetFn);
}

bool SimComponent::setEnabledField(ConsoleObject* obj, const char* data) {
  static_cast<SimComponent*>(obj)->setEnabled(consoleTextToBool(data));
  // False tells the console that the value has been dealt with and must not be stored in the field
  // directly.
  return false;
}

bool SimComponent::setAddComponentField(ConsoleObject* obj, const char* data) {
  // Text that names no component is ignored without a message.
  if (auto* child = dynamic_cast<SimComponent*>(Sim::findObject(data)))
    static_cast<SimComponent*>(obj)->addComponent(child);
  return false;
}

// An argument that is no component is only reported: the result stays true, so a bad name does not
// stop the object from being created.
bool SimComponent::processArguments(S32 argc, const char** argv) {
  for (S32 i = 0; i < argc; i++) {
    if (auto* child = dynamic_cast<SimComponent*>(Sim::findObject(argv[i])))
      addComponent(child);
    else
      Con::printf("SimComponent::processArguments - Invalid Component Object \"%s\"", argv[i]);
  }
  return true;
}

SimComponent* SimComponent::getComponent(S32 index) const {
  // The range is checked while the index is still signed, because the cast would turn -1 into a
  // huge index.
  return index >= 0 && index < S32(mComponents.size()) ? mComponents[U32(index)] : nullptr;
}

// Recurses to the leaves: a leaf gives 0, and a component with a child and a grandchild gives 2.
U32 SimComponent::treeHeight() const {
  U32 height = 0;
  for (SimComponent* child : mComponents) {
    U32 h = child->treeHeight() + 1;
    if (h > height) height = h;
  }
  return height;
}

//-----------------------------------------------------------------------------
// Children

// The component's "onComponentAdd" callback may delete the child.
bool SimComponent::adoptDeclaredChild(SimObject* child, const char* fileLine) {
  // Other kinds of objects are accepted with true but do not join the component list.
  if (auto* component = dynamic_cast<SimComponent*>(child)) {
    // Names are interned; the id text is copied before the callback runs.
    char componentIdText[16];
    snprintf(componentIdText, sizeof componentIdText, "%u", unsigned(component->getId()));
    const char* name = component->getName() ? component->getName() : componentIdText;
    // If the callback deleted this container, the failed add is no surprise and no message is
    // printed.
    if (!addComponent(component) && !isRemoved())
      Con::errorf("%s: Unable to add component %s, template not loaded?", fileLine, name);
  }
  return true;
}

// True means the component is in the list afterwards, also when it was there before. Adding
// neither publishes interfaces nor calls onComponentRegister; those steps belong to the
// container's onAdd.
bool SimComponent::addComponent(SimComponent* component) {
  if (!component) return false;
  std::lock_guard<Mutex> guard(*mListMutex);
  if (mComponents.contains(component)) return true;

  if (component == this) {
    Con::errorf("SimComponent::addComponent - component %d cannot be added to itself.", S32(getId()));
    return false;
  }
  // A component has one container at a time, so moving it takes a removeComponent on the old one
  // first.
  if (component->mContainer) {
    Con::errorf("SimComponent::addComponent - component %d already belongs to container %d.",
                S32(component->getId()), S32(component->mContainer->getId()));
    return false;
  }
  // The tree stays a tree: this container must not lie below the component.
  U32 depth = 1;
  // The same walk checks for a cycle and counts levels: depth ends as 1 for a root, 2 for its
  // direct child.
  for (SimComponent* up = mContainer; up; up = up->mContainer, ++depth) {
    if (up == component) {
      Con::errorf("SimComponent::addComponent - component %d cannot be added to its own descendant %d.",
                  S32(component->getId()), S32(getId()));
      return false;
    }
  }
  // Counts the levels of the joined path: a container at depth 3 taking a component of height 2
  // gives 3 + 1 + 2 = 6. A root can take a height of at most 62, as 1 + 1 + 62 = 64.
  if (depth + 1 + component->treeHeight() > MaxTreeDepth) {
    Con::errorf("SimComponent::addComponent - adding component %d would nest components deeper than %u.",
                S32(component->getId()), MaxTreeDepth);
    return false;
  }

  // The safe pointer turns null if the callback deletes the child, which a raw pointer could not
  // show.
  SimObjectPtr<SimComponent> guardChild(component);
  if (!component->onComponentAdd(this) || guardChild.isNull()) return false;
  // The callback may have deleted this container (its caller holds it, so
  // the lock is still ours to release): nothing to join.
  if (isRemoved()) return false;
  // The script callback may have placed it elsewhere in the meantime.
  if (mComponents.contains(component)) return true;
  // It now has another container, and linking it here as well would put it in two lists.
  if (component->mContainer) return false;

  // Links are set only after the callback agreed, so a refusal leaves nothing to undo. For now the
  // owner is the direct container; registration later points it at the root.
  component->mOwner = this;
  component->mContainer = this;
  mComponents.push_back(component);
  // Asks for onDeleteNotify when the child dies, so that the list does not keep a dangling
  // pointer.
  deleteNotify(component);
  return true;
}

// Leaves mOwner as it is; removeComponent resets that itself.
void SimComponent::detachChild(SimComponent* component) {
  S32 at = mComponents.find_next(component);
  if (at < 0) return;
  mComponents.erase(U32(at));
  clearNotify(component);
  // Cleared only if it still names this container, so a link to another one survives.
  if (component->mContainer == this) component->mContainer = nullptr;
}

// Returns false for a component that is not a direct child. The callback runs while the child is
// still listed and linked.
bool SimComponent::removeComponent(SimComponent* component) {
  if (!component) return false;
  std::lock_guard<Mutex> guard(*mListMutex);
  if (!mComponents.contains(component)) return false;
  SimObjectPtr<SimComponent> guardChild(component);
  component->onComponentRemove(this);
  // The callback may have deleted it: then the notification took it off.
  if (guardChild.isNull()) return true;
  component->mOwner = nullptr;
  // Does nothing if the callback has already taken the child off the list.
  detachChild(component);
  return true;
}

// Unlike removeComponent, this calls no onComponentRemove and leaves each child's mOwner
// unchanged. It takes children from the end, so no later entries have to move.
bool SimComponent::clearComponentList() {
  std::lock_guard<Mutex> guard(*mListMutex);
  while (!mComponents.empty()) detachChild(mComponents.last());
  return true;
}

void SimComponent::onDeleteNotify(SimObject* object) {
  // Compared as plain objects: a child destroyed with delete is no longer a
  // SimComponent by the time the notification arrives.
  {
    std::lock_guard<Mutex> guard(*mListMutex);
    for (U32 i = 0; i < mComponents.size(); i++) {
      if (static_cast<SimObject*>(mComponents[i]) == object) {
        mComponents.erase(i);
        // One match is enough, since addComponent does not list a component twice.
        break;
      }
    }
  }
  // Called after the inner block has released the lock taken there.
  Parent::onDeleteNotify(object);
}

// The script's return value is dropped: to refuse a parent, a C++ class has to override this and
// return false.
bool SimComponent::onComponentAdd(SimComponent* parent) {
  Con::executef(this, 2, "onComponentAdd", componentIdText(parent));
  return true;
}

void SimComponent::onComponentRemove(SimComponent* parent) { Con::executef(this, 2, "onComponentRemove", componentIdText(parent)); }

// The tree walk passes the root here, so after registration mOwner names the root even for a
// grandchild. An override that wants this has to call the base version.
bool SimComponent::onComponentRegister(SimComponent* owner) {
  mOwner = owner;
  return true;
}

void SimComponent::onComponentUnregister() { mOwner = nullptr; }

StringTableEntry SimComponent::getComponentName() { return StringTable->insert(getClassName()); }

//-----------------------------------------------------------------------------
// Interfaces

bool SimComponent::getInterfaces(ComponentInterfaceCache::InterfaceList* list, const char* typePattern,
                                 const char* namePattern, const SimComponent* owner, bool notOwner) {
  // A null list turns this into a plain test for a match.
  return mInterfaceCache.enumerate(list, typePattern, namePattern, owner, notOwner) != 0;
}

ComponentInterface* SimComponent::findInterface(const char* typePattern, const char* namePattern,
                                                const SimComponent* owner, bool notOwner) {
  ComponentInterfaceCache::InterfaceList list;
  // getInterfaces is virtual, so an override might return true without filling the list; the empty
  // check covers that before list[0].
  if (!getInterfaces(&list, typePattern, namePattern, owner, notOwner) || list.empty()) return nullptr;
  // Entries are kept in the order of publishing, so the earliest match wins.
  return list[0];
}

bool SimComponent::publishInterface(const char* type, const char* name, SimComponent* interfaceOwner,
                                    ComponentInterface* iface) {
  if (!mInterfaceCache.add(type, name, interfaceOwner, iface)) return false;
  // The owner is set only once this component's own cache has accepted the entry.
  if (iface) iface->setOwner(interfaceOwner);
  // Owners are left pointing at old roots by some sequences of removals;
  // the walk is bounded so such a ring cannot hold it.
  U32 steps = 0;
  // Carries the entry into the cache of each owner above. With steps running from 0 to 64, at most
  // 65 owners are visited.
  for (SimComponent* up = mOwner; up && steps <= MaxTreeDepth; up = up->mOwner, ++steps) {
    if (up == this) break;
    if (!up->mInterfaceCache.add(type, name, interfaceOwner, iface)) return false;
  }
  return true;
}

// The owner is handed down unchanged, so it is the root at every level.
void SimComponent::registerInterfaceTree(SimComponent* owner) {
  registerInterfaces(owner);
  if (mComponents.empty()) return;
  std::lock_guard<Mutex> guard(*mListMutex);
  // registerInterfaces may add or remove children, so the loop runs over a copy and checks that
  // each child is still listed before using it.
  Vector<SimComponent*> snapshot = mComponents;
  for (SimComponent* child : snapshot) {
    if (!mComponents.contains(child)) continue;
    SimObjectPtr<SimComponent> alive(child);
    // Pointing the child at the root for this call lets publishInterface put its interfaces into
    // the root's cache.
    child->mOwner = owner;
    child->registerInterfaces(owner);
    if (alive.isNull()) continue;
    // The recursion calls the child's registerInterfaces again. With no owner set, that call stops
    // at the child's own cache; onComponentRegister sets the owner again later.
    child->mOwner = nullptr;
    child->registerInterfaceTree(owner);
  }
}

// Goes depth first, a component before its children. The first refusal ends the walk and makes
// onAdd of the root fail.
bool SimComponent::registerComponentTree(SimComponent* owner) {
  if (mComponents.empty()) return true;
  std::lock_guard<Mutex> guard(*mListMutex);
  Vector<SimComponent*> snapshot = mComponents;
  for (SimComponent* child : snapshot) {
    if (!mComponents.contains(child)) continue;
    SimObjectPtr<SimComponent> alive(child);
    if (!child->onComponentRegister(owner)) return false;
    // A child deleted by its own callback is skipped and does not count as a failure.
    if (alive.isNull()) continue;
    if (!child->registerComponentTree(owner)) return false;
  }
  return true;
}

void SimComponent::unregisterComponentTree() {
  if (mComponents.empty()) return;
  std::lock_guard<Mutex> guard(*mListMutex);
  Vector<SimComponent*> snapshot = mComponents;
  for (SimComponent* child : snapshot) {
    if (!mComponents.contains(child)) continue;
    SimObjectPtr<SimComponent> alive(child);
    // The component is told before its own children, the same order as at registration.
    child->onComponentUnregister();
    if (!alive.isNull()) child->unregisterComponentTree();
  }
}

//-----------------------------------------------------------------------------
// Registration

bool SimComponent::onAdd() {
  if (!Parent::onAdd()) return false;
  // Must come before the register walk: MoreAdvancedComponent, for example, searches the owner's
  // interfaces in onComponentRegister and fails if none is there yet.
  registerInterfaceTree(this);
  return registerComponentTree(this);
}

void SimComponent::deleteChildren() {
  std::lock_guard<Mutex> guard(*mListMutex);
  // Reads the first entry afresh each time, because deleting one child may change the list.
  while (!mComponents.empty()) {
    SimComponent* child = mComponents.first();
    // Detaching first means the list shrinks on each pass and no delete notification for this
    // child comes back here.
    detachChild(child);
    if (child->isRemoved()) continue;  // already on its way out
    if (child->isProperlyAdded()) {
      child->deleteObject();
    } else {
      // Part of the owned tree although never registered: its own children
      // go with it rather than being left behind unowned.
      child->deleteChildren();
      delete child;
    }
  }
}

void SimComponent::onRemove() {
  // Runs while the children still exist, since each gets its onComponentUnregister call; only then
  // are they deleted.
  unregisterComponentTree();
  deleteChildren();
  Parent::onRemove();
}

//-----------------------------------------------------------------------------
// Saving

bool SimComponent::writeField(StringTableEntry fieldName, const char* value) {
  // The "owner" field is left out of the saved text, whatever its letter case.
  if (fieldName && !strcasecmp(fieldName, "owner")) return false;
  return Parent::writeField(fieldName, value);
}

void SimComponent::write(Stream& stream, U32 tabStop, U32 flags) {
  bool locked = mListMutex->lock(false);
  if ((flags & SelectedOnly) && !isSelected()) {
    // An unselected component writes nothing of itself but passes the call on at the same indent,
    // so selected components below it still appear.
    for (SimComponent* child : mComponents) child->write(stream, tabStop, flags);
  } else {
    ComponentText::tabs(stream, tabStop);
    // A component named Foo starts as: new SimComponent(Foo) {. Without a name the parentheses
    // stay empty.
    ComponentText::text(stream, std::string("new ") + getClassName() + "(" + ComponentText::objectName(getName()) + ") {\r\n");
    writeFields(stream, tabStop + 1);
    if (!mComponents.empty()) {
      stream.write(2, "\r\n");
      ComponentText::tabs(stream, tabStop + 1);
      stream.writeLine("// Note: This is a list of behaviors, not arbitrary SimObjects as in a SimGroup or SimSet.\r\n");
      // Children are nested in the body, one level deeper; when the text is run,
      // adoptDeclaredChild joins them to this component again.
      for (SimComponent* child : mComponents) child->write(stream, tabStop + 1, flags);
    }
    ComponentText::tabs(stream, tabStop);
    stream.write(4, "};\r\n");
  }
  // Unlocks only if the attempt at the top got the lock.
  if (locked) mListMutex->unlock();
}

//-----------------------------------------------------------------------------
// Script methods

namespace {
template <typename Fn>
void forEachComponentArg(S32 argc, const char** argv, const char* message, Fn fn) {
  // Script arguments start at 2: argv[0] is the method name and argv[1] the object. The message
  // needs exactly one %s.
  for (S32 i = 2; i < argc; i++) {
    if (auto* child = dynamic_cast<SimComponent*>(Sim::findObject(argv[i])))
      fn(child);
    else
      Con::printf(message, argv[i]);
  }
}
}  // namespace

// Adds each named component; names that are no component are reported.
ConsoleMethod(SimComponent, addComponents, bool, 1, ConsoleAnyArgs, "") {
  forEachComponentArg(argc, argv, "SimComponent::addComponents - Invalid Component Object \"%s\"",
                      [object](SimComponent* c) { object->addComponent(c); });
  // True even if some names were invalid or some components were refused.
  return true;
}

// Removes each named component (it is not deleted).
ConsoleMethod(SimComponent, removeComponents, bool, 1, ConsoleAnyArgs, "") {
  forEachComponentArg(argc, argv, "SimComponent::removeComponents - Invalid Component Object \"%s\"",
                      [object](SimComponent* c) { object->removeComponent(c); });
  return true;
}

ConsoleMethod(SimComponent, getComponentCount, S32, 0, 0, "") { return object->getComponentCount(); }

// The id of the child at an index, 0 outside the list.
ConsoleMethod(SimComponent, getComponent, S32, 1, 1, "") {
  // Text that is no number becomes 0, so "abc" asks for the first child.
  S32 index = atoi(argv[2]);
  SimComponent* child = object->getComponent(index);
  if (!child) {
    Con::errorf("SimComponent::getComponent - Invalid index %d", index);
    return 0;
  }
  return S32(child->getId());
}

ConsoleMethod(SimComponent, setEnabled, void, 1, 1, "") { object->setEnabled(consoleTextToBool(argv[2])); }

ConsoleMethod(SimComponent, isEnabled, bool, 0, 0, "") { return object->isEnabled(); }
