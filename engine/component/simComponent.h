#pragma once
// Components: simulation objects that hold child components and publish
// small interface objects for their relatives to find.
#include <memory>
#include <string>

#include "console/simObject.h"
#include "core/tVector.h"
#include "platform/threads/mutex.h"

class SimComponent;
class Stream;

// An interface object that a component embeds and publishes.
class ComponentInterface {
 public:
  ComponentInterface() = default;
  virtual ~ComponentInterface() = default;
  ComponentInterface(const ComponentInterface&) = delete;
  ComponentInterface& operator=(const ComponentInterface&) = delete;

  virtual bool isValid() { return !mOwner.isNull(); }
  SimComponent* getOwner() const { return mOwner; }
  void setOwner(SimComponent* owner) { mOwner = owner; }

 private:
  SimObjectPtr<SimComponent> mOwner;
};

// The interfaces published by a component and the components below it.
// Interfaces are not owned.
class ComponentInterfaceCache {
 public:
  typedef Vector<ComponentInterface*> InterfaceList;
  struct Entry {
    ComponentInterface* iface;
    StringTableEntry type;  // may be null
    StringTableEntry name;  // may be null
    const SimComponent* owner;
  };

  virtual ~ComponentInterfaceCache() = default;
  // Refused when an entry already matches type, name and owner.
  virtual bool add(const char* type, const char* name, const SimComponent* owner, ComponentInterface* iface);
  virtual void clear() { mEntries.clear(); }
  // Counts (and lists, when a list is given) the entries that match. Null
  // patterns match anything; an entry stored without a type or name is
  // matched as an empty text. With notOwner the entries of every owner but
  // the given one count.
  virtual S32 enumerate(InterfaceList* list, const char* typePattern, const char* namePattern,
                        const SimComponent* owner, bool notOwner) const;
  U32 size() const { return mEntries.size(); }

 private:
  Vector<Entry> mEntries;
};

class SimComponent : public SimObject {
  typedef SimObject Parent;

 public:
  // Deepest tree of containers allowed: the registration, removal, writing
  // and forwarding walks recurse once per level.
  static constexpr U32 MaxTreeDepth = 64;

  SimComponent();
  ~SimComponent() override;
  DECLARE_CONOBJECT(SimComponent);
  static void initPersistFields();

  // ---- SimObject
  bool processArguments(S32 argc, const char** argv) override;
  bool onAdd() override;
  void onRemove() override;
  void onDeleteNotify(SimObject* object) override;
  bool writeField(StringTableEntry fieldName, const char* value) override;
  void write(Stream& stream, U32 tabStop, U32 flags = 0) override;

  // ---- component operations
  virtual bool onComponentRegister(SimComponent* owner);
  virtual void onComponentUnregister();
  virtual void registerInterfaces(SimComponent* /*owner*/) {}
  virtual StringTableEntry getComponentName();
  virtual bool addComponent(SimComponent* component);
  // A component declared inside this one's declaration joins it.
  bool adoptDeclaredChild(SimObject* child, const char* fileLine) override;
  virtual bool removeComponent(SimComponent* component);
  virtual bool clearComponentList();
  virtual bool onComponentAdd(SimComponent* parent);
  virtual void onComponentRemove(SimComponent* parent);
  virtual void setEnabled(bool enabled) { mEnabled = enabled; }
  virtual bool getInterfaces(ComponentInterfaceCache::InterfaceList* list, const char* typePattern = nullptr,
                             const char* namePattern = nullptr, const SimComponent* owner = nullptr,
                             bool notOwner = false);
  virtual void onUpdate() {}
  virtual void onPostUpdate() {}

  bool publishInterface(const char* type, const char* name, SimComponent* interfaceOwner, ComponentInterface* iface);
  ComponentInterface* findInterface(const char* typePattern = nullptr, const char* namePattern = nullptr,
                                    const SimComponent* owner = nullptr, bool notOwner = false);
  void registerInterfaceTree(SimComponent* owner);
  bool registerComponentTree(SimComponent* owner);
  void unregisterComponentTree();

  bool isEnabled() const { return mEnabled; }
  S32 getComponentCount() const { return S32(mComponents.size()); }
  SimComponent* getComponent(S32 index) const;
  // The root of the tree this component was registered under, or the
  // container it was added to; null when it has neither.
  SimComponent* getOwner() const { return mOwner; }
  // The container whose list holds this component, null when none.
  SimComponent* getContainer() const { return mContainer; }
  bool hasComponent(const SimComponent* component) const { return mComponents.contains(const_cast<SimComponent*>(component)); }

  Mutex& listMutex() { return *mListMutex; }

  // Field-set hook that adds the component the text names.
  static bool setAddComponentField(ConsoleObject* obj, const char* data);

 protected:
  Vector<SimComponent*> mComponents;
  std::unique_ptr<Mutex> mListMutex;
  SimObjectPtr<SimComponent> mOwner;
  ComponentInterfaceCache mInterfaceCache;
  bool mEnabled = true;

  // Levels below this component (0 without children).
  U32 treeHeight() const;

 private:
  // Kept apart from mOwner, which registration points at the root: the one
  // container that may list this component.
  SimObjectPtr<SimComponent> mContainer;

  // Deletes (registered) or destroys (unregistered, with their subtrees)
  // every child.
  void deleteChildren();
  // Takes the component off the list and stops watching it.
  void detachChild(SimComponent* component);
  static bool setEnabledField(ConsoleObject* obj, const char* data);
};

// Pieces of the script text form shared by the component classes.
namespace ComponentText {
void tabs(Stream& stream, U32 tabStop);
void text(Stream& stream, const std::string& text);
// A name as it can stand in "new Class(name)": quoted when not a plain word.
std::string objectName(const char* name);
// The value with every character a script string needs escaped.
std::string escaped(const char* value);
}  // namespace ComponentText
