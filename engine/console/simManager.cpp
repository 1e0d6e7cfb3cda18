#include "console/simManager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/dynamicTypes.h"
#include "console/simDataBlock.h"
#include "console/simEvents.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "platform/threads/mutex.h"

namespace {

SimObject* const kNotInDictionary = reinterpret_cast<SimObject*>(~uintptr_t(0));


// The id dictionary's lock. Every field access and method call of a script
// finds its object by id, and a re-entrant mutex cost more than the look-up
// itself; nothing done under this lock takes it again, and it is held for a
// few instructions only, so a waiting thread spins.
class SpinLock {
 public:
  void lock() {
    while (mHeld.exchange(true, std::memory_order_acquire))
      while (mHeld.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() { mHeld.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> mHeld{false};
};

// Ids: chains keyed by the low bits of the id, 4096 at first. The table
// doubles when it holds twice as many objects as chains, so that finding or
// removing an id stays a short walk however many objects there are.
class SimIdDictionary {
 public:
  enum { InitialSize = 4096 };
  SimIdDictionary() : mTable(InitialSize, nullptr) {}
  void insert(SimObject* obj);
  void remove(SimObject* obj);
  SimObject* find(U32 id);

 private:
  SimObject*& chain(U32 id) { return mTable[id & (mTable.size() - 1)]; }
  void grow();
  std::vector<SimObject*> mTable;
  size_t mCount = 0;
  SpinLock mLock;
};

// Names each thread looked up lately and what they found (null included),
// in a few slots chosen by the text. Scripts name the same objects again and
// again (controls, data blocks), and the string table and the dictionary
// cost far more than one compare. Every change of the global names moves
// the generation on, so the cache never answers with an object that was
// renamed, unregistered or deleted, nor hides one that took the name since.
std::atomic<U32> gNameGeneration{0};
struct NameCacheSlot {
  U32 generation = ~0u;
  SimObject* object = nullptr;
  U32 length = 0;
  char text[52] = {};
};
constexpr U32 kNameCacheSlots = 8;
constinit thread_local NameCacheSlot tNameCache[kNameCacheSlots];

NameCacheSlot& nameCacheSlot(const char* text, U32 length) {
  U32 h = length * 31u + U8(text[0]) * 7u + U8(text[length - 1]);
  return tNameCache[h % kNameCacheSlots];
}

void namesChanged() { gNameGeneration.fetch_add(1, std::memory_order_acq_rel); }

// The id each thread found last: a script reads and writes one object's
// fields or calls its methods over and over, and the dictionary's lock and
// chain cost several times one compare. Every insert and removal of an id
// moves the generation on, so the cache never answers for an object that
// was unregistered, deleted or given another id.
std::atomic<U32> gIdGeneration{0};
struct IdCacheSlot {
  U32 generation = ~0u;
  SimObjectId id = 0;
  SimObject* object = nullptr;
};
constinit thread_local IdCacheSlot tIdCache;

void idsChanged() { gIdGeneration.fetch_add(1, std::memory_order_acq_rel); }

SimIdDictionary* gIdDictionary = nullptr;
SimNameDictionary* gNameDictionary = nullptr;
SimGroup* gRootGroup = nullptr;
SimDataBlockGroup* gDataBlockGroup = nullptr;
SimObjectId gNextObjectId = Sim::DynamicObjectIdFirst;
U64 gNextRegistrationSerial = 1;

struct NamedSet {
  const char* name;
  bool group;
  SimSet* object;
};
NamedSet gNamedSets[] = {
    {"ActiveActionMapSet", false, nullptr}, {"GhostAlwaysSet", false, nullptr},
    {"LightSet", false, nullptr},           {"WayPointSet", false, nullptr},
    {"fxReplicatorSet", false, nullptr},    {"fxFoliageSet", false, nullptr},
    {"ActionMapGroup", true, nullptr},      {"ClientGroup", true, nullptr},
    {"GuiGroup", true, nullptr},            {"GuiDataGroup", true, nullptr},
    {"TCPGroup", true, nullptr},            {"ClientConnectionGroup", true, nullptr},
    {"ChunkFileGroup", true, nullptr},      {"BehaviorSet", false, nullptr},
    {"AchievementSet", false, nullptr},
};

// The objects keepForEngine was given, each with its registration serial:
// another object at the address of one freed without shutdown is not it.
struct Kept {
  const SimObject* object;
  U64 serial;
};
std::vector<Kept> gKept;

}  // namespace

// Access to the links that the dictionaries chain through.
struct SimObjectAccess {
  static SimObject*& idLink(SimObject* o) { return o->nextIdObject; }
  static SimObject*& groupNameLink(SimObject* o) { return o->nextNameObject; }
  static SimObject*& globalNameLink(SimObject* o) { return o->nextManagerNameObject; }
};

void SimIdDictionary::grow() {
  std::vector<SimObject*> old(mTable.size() * 2, nullptr);
  old.swap(mTable);
  for (SimObject* head : old) {
    while (head) {
      SimObject* next = SimObjectAccess::idLink(head);
      SimObject*& to = chain(head->getId());
      SimObjectAccess::idLink(head) = to;
      to = head;
      head = next;
    }
  }
}

void SimIdDictionary::insert(SimObject* obj) {
  std::lock_guard<SpinLock> guard(mLock);
  idsChanged();
  if (++mCount > mTable.size() * 2) grow();
  SimObject*& head = chain(obj->getId());
  SimObjectAccess::idLink(obj) = head;
  head = obj;
}

void SimIdDictionary::remove(SimObject* obj) {
  std::lock_guard<SpinLock> guard(mLock);
  idsChanged();
  for (SimObject** walk = &chain(obj->getId()); *walk; walk = &SimObjectAccess::idLink(*walk)) {
    if (*walk == obj) {
      *walk = SimObjectAccess::idLink(obj);
      SimObjectAccess::idLink(obj) = nullptr;
      mCount--;
      return;
    }
  }
}

SimObject* SimIdDictionary::find(U32 id) {
  std::lock_guard<SpinLock> guard(mLock);
  for (SimObject* walk = chain(id); walk; walk = SimObjectAccess::idLink(walk))
    if (walk->getId() == id) return walk;
  return nullptr;
}

//-----------------------------------------------------------------------------
// Name dictionaries

SimNameDictionary::SimNameDictionary(Kind kind) : mKind(kind), mMutex(new Mutex) {
  if (kind == Global) {
    namesChanged();
    mHashTableSize = 29;
    mHashTable = new SimObject*[29]();
  }
}

SimNameDictionary::~SimNameDictionary() {
  if (mKind == Global) namesChanged();
  delete[] mHashTable;
  delete mMutex;
}

SimObject*& SimNameDictionary::link(SimObject* obj) const {
  return mKind == Global ? SimObjectAccess::globalNameLink(obj) : SimObjectAccess::groupNameLink(obj);
}

void SimNameDictionary::insert(SimObject* obj) {
  if (!obj || !obj->getName()) return;
  std::lock_guard<Mutex> guard(*mMutex);
  if (link(obj) != kNotInDictionary) return;  // already entered
  if (!mHashTable) {
    mHashTableSize = 29;
    mHashTable = new SimObject*[29]();
  }
  if (mKind == Global) namesChanged();
  SimObject*& head = mHashTable[hashPointer(obj->getName()) % U32(mHashTableSize)];
  link(obj) = head;
  head = obj;
  if (++mHashEntryCount > mHashTableSize) grow();
}

void SimNameDictionary::grow() {
  SimObject* all = nullptr;
  for (S32 i = 0; i < mHashTableSize; ++i) {
    for (SimObject* walk = mHashTable[i]; walk;) {
      SimObject* next = link(walk);
      link(walk) = all;
      all = walk;
      walk = next;
    }
  }
  delete[] mHashTable;
  mHashTableSize = mHashTableSize * 2 + 1;
  mHashTable = new SimObject*[size_t(mHashTableSize)]();
  while (all) {
    SimObject* next = link(all);
    SimObject*& head = mHashTable[hashPointer(all->getName()) % U32(mHashTableSize)];
    link(all) = head;
    head = all;
    all = next;
  }
}

void SimNameDictionary::remove(SimObject* obj) {
  if (!obj || !obj->getName() || !mHashTable) return;
  std::lock_guard<Mutex> guard(*mMutex);
  for (SimObject** walk = &mHashTable[hashPointer(obj->getName()) % U32(mHashTableSize)]; *walk;
       walk = &link(*walk)) {
    if (*walk == obj) {
      if (mKind == Global) namesChanged();
      *walk = link(obj);
      link(obj) = kNotInDictionary;
      --mHashEntryCount;
      return;
    }
  }
}

SimObject* SimNameDictionary::find(StringTableEntry name) {
  if (!name || !mHashTable) return nullptr;
  std::lock_guard<Mutex> guard(*mMutex);
  for (SimObject* walk = mHashTable[hashPointer(name) % U32(mHashTableSize)]; walk; walk = link(walk))
    if (walk->getName() == name) return walk;
  return nullptr;
}

//-----------------------------------------------------------------------------
// Registry entry points

namespace SimRegistry {
void idInsert(SimObject* obj) {
  if (gIdDictionary) gIdDictionary->insert(obj);
}
void idRemove(SimObject* obj) {
  if (gIdDictionary) gIdDictionary->remove(obj);
}
void globalNameInsert(SimObject* obj) {
  if (gNameDictionary) gNameDictionary->insert(obj);
}
void globalNameRemove(SimObject* obj) {
  if (gNameDictionary) gNameDictionary->remove(obj);
}
void insertObject(SimObject* obj) {
  idInsert(obj);
  globalNameInsert(obj);
}
void removeObject(SimObject* obj) {
  globalNameRemove(obj);
  idRemove(obj);
}
SimObjectId takeNextObjectId() { return gNextObjectId++; }
}  // namespace SimRegistry

//-----------------------------------------------------------------------------
// Registration on the object

bool SimObject::registerObject() {
  if (isProperlyAdded()) {
    Con::errorf("SimObject::registerObject - object %d is already registered.", S32(mId));
    return false;
  }
  // Gone for scripts (deleted, or being deleted): its memory only waits for
  // its holders.
  if (mFlags & (Deleted | FreePending)) {
    Con::errorf("SimObject::registerObject - object %d has been deleted and cannot be registered again.", S32(mId));
    return false;
  }
  if (!gIdDictionary) {
    Con::errorf("SimObject::registerObject - the simulation is not running.");
    return false;
  }
  mFlags &= ~(Deleted | Removed);
  if (mId == 0) mId = SimRegistry::takeNextObjectId();
  mObjectSerial = gNextRegistrationSerial++;
  SimRegistry::insertObject(this);

  ++mBusy;
  bool ok = onAdd();
  --mBusy;
  if (ok) return true;

  ++mBusy;
  mFlags |= Removed;
  onRemove();
  --mBusy;
  detachFromSim();
  return false;
}

bool SimObject::registerObjectWithId(U32 id) {
  setId(id);
  return registerObject();
}

bool SimObject::registerObjectNamed(const char* name) {
  assignName(name);
  return registerObject();
}

bool SimObject::registerObjectNamedWithId(const char* name, U32 id) {
  setId(id);
  assignName(name);
  return registerObject();
}

void SimObject::detachFromSim() {
  withdrawNotifications();
  if (mGroup) mGroup->removeObject(this);
  runDeleteNotifications();
  SimRegistry::removeObject(this);
  Sim::cancelEventsFor(this);
}

void SimObject::unregisterObject() {
  // Unregistering twice (a callback of the first pass) does nothing.
  if (mBusy || !isProperlyAdded()) return;
  // onRemove's callbacks may free the group that owns the object.
  Hold hold(this);
  mFlags |= Removed;
  ++mBusy;
  onRemove();
  --mBusy;
  detachFromSim();
}

void SimObject::deleteObject() {
  if (Sim::refuseKept(this, "SimObject::deleteObject", "cannot be deleted")) return;
  if (mFlags & FreePending) return;  // deleted already, still held
  if (mBusy || (mFlags & Deleted)) {
    Con::errorf("SimObject::deleteObject - object %d is being added or removed and cannot be deleted now.", S32(mId));
    return;
  }
  // The deletion holds the object like any other code inside it: a
  // callback that frees its group meanwhile only marks it.
  Hold hold(this);
  mFlags |= Deleted;
  if (isProperlyAdded()) {
    mFlags |= Removed;
    ++mBusy;
    onRemove();
    --mBusy;
  }
  detachFromSim();
  // Freed as this hold ends, or by the last other holder (a method, a
  // routed event, a callback still inside it).
  mFlags |= FreePending;
}

void SimObject::setId(SimObjectId id) {
  if (isProperlyAdded()) {
    SimRegistry::idRemove(this);
    mId = id ? id : SimRegistry::takeNextObjectId();
    SimRegistry::idInsert(this);
  } else {
    mId = id;
  }
}

void SimObject::assignName(const char* name) {
  if (!name) name = "";
  const char* className = getClassName();
  if (className && strcasecmp(name, className) == 0)
    Con::errorf(
        "SimObject::assignName - Assigning name '%s' to instance of object with type '%s'. This can cause namespace "
        "linking issues.",
        className, name);
  StringTableEntry newName = *name ? StringTable->insert(name) : nullptr;
  if (mGroup) mGroup->nameDictionary.remove(this);
  if (isProperlyAdded()) SimRegistry::globalNameRemove(this);
  mObjectName = newName;
  if (mGroup) mGroup->nameDictionary.insert(this);
  if (isProperlyAdded()) SimRegistry::globalNameInsert(this);
}

//-----------------------------------------------------------------------------
// Look-ups

namespace Sim {

bool isInitialized() { return gIdDictionary != nullptr; }

namespace {
// Out of line, so the remembered case saves no registers.
__attribute__((noinline)) SimObject* findObjectAndRemember(SimObjectId id, U32 generation) {
  SimObject* found = gIdDictionary ? gIdDictionary->find(id) : nullptr;
  if (found) tIdCache = {generation, id, found};
  return found;
}
}  // namespace

SimObject* findObject(SimObjectId id) {
  const IdCacheSlot& cached = tIdCache;
  const U32 generation = gIdGeneration.load(std::memory_order_acquire);
  if (cached.id == id && cached.generation == generation) return cached.object;
  return findObjectAndRemember(id, generation);
}

SimObject* findObjectByIdText(const char* text) {
  if (!text) return nullptr;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text < '0' || *text > '9') return nullptr;
  return findObject(text);
}

SimObject* findObject(const char* name) {
  if (!name || !gIdDictionary) return nullptr;
  if (*name == '/') return gRootGroup ? gRootGroup->findObject(name + 1) : nullptr;
  if (*name >= '0' && *name <= '9') {
    // The leading digits are the id (past 32 bits they wrap, as the C
    // library's conversion to unsigned does); anything after them is ignored
    // up to a "/" that starts a path.
    U32 id = 0;
    const char* p = name;
    for (; *p >= '0' && *p <= '9'; ++p) id = id * 10u + U32(*p - '0');
    SimObject* obj = findObject(id);
    if (!*p) return obj;
    const char* slash = strchr(p, '/');
    if (!slash) return obj;
    return obj ? obj->findObject(slash + 1) : nullptr;
  }
  const char* slash = strchr(name, '/');
  S32 len = slash ? S32(slash - name) : S32(strlen(name));
  if (slash) {
    StringTableEntry ste = StringTable->lookupn(name, len);
    SimObject* obj = ste && gNameDictionary ? gNameDictionary->find(ste) : nullptr;
    return obj ? obj->findObject(slash + 1) : nullptr;
  }
  if (len == 0) return nullptr;  // no object has the empty name
  NameCacheSlot& cache = nameCacheSlot(name, U32(len));
  // Read before the look-up: a change while it runs leaves the entry stale.
  U32 generation = gNameGeneration.load(std::memory_order_acquire);
  if (cache.generation == generation && cache.length == U32(len) && memcmp(cache.text, name, size_t(len)) == 0)
    return cache.object;
  StringTableEntry ste = StringTable->lookupn(name, len);
  SimObject* obj = ste && gNameDictionary ? gNameDictionary->find(ste) : nullptr;
  if (size_t(len) <= sizeof cache.text) {
    memcpy(cache.text, name, size_t(len));
    cache.length = U32(len);
    cache.object = obj;
    cache.generation = generation;
  }
  return obj;
}

SimObject* findLiveObject(SimObjectId id, U64 serial) {
  SimObject* found = findObject(id);
  return found && found->getObjectSerial() == serial ? found : nullptr;
}

SimObjectId getNextObjectId() { return gNextObjectId; }

void keepForEngine(SimObject* obj) {
  if (!obj) return;
  // An object the engine registers again is kept under its new serial.
  for (Kept& k : gKept)
    if (k.object == obj) {
      k.serial = obj->getObjectSerial();
      return;
    }
  gKept.push_back({obj, obj->getObjectSerial()});
}

bool isKeptByEngine(const SimObject* obj) {
  for (const Kept& k : gKept)
    if (k.object == obj && k.serial == obj->getObjectSerial()) return true;
  return false;
}

bool refuseKept(const SimObject* obj, const char* where, const char* what) {
  if (!isKeptByEngine(obj)) return false;
  Con::errorf("%s - %s (%d) is kept by the engine and %s.", where, obj->getName() ? obj->getName() : obj->getClassName(),
              S32(obj->getId()), what);
  return true;
}

SimGroup* getRootGroup() { return gRootGroup; }
SimDataBlockGroup* getDataBlockGroup() { return gDataBlockGroup; }
SimSet* getActiveActionMapSet() { return gNamedSets[0].object; }
SimSet* getGhostAlwaysSet() { return gNamedSets[1].object; }
SimSet* getLightSet() { return gNamedSets[2].object; }
SimSet* getWayPointSet() { return gNamedSets[3].object; }
SimSet* getfxReplicatorSet() { return gNamedSets[4].object; }
SimSet* getfxFoliageSet() { return gNamedSets[5].object; }
SimGroup* getActionMapGroup() { return static_cast<SimGroup*>(gNamedSets[6].object); }
SimGroup* getClientGroup() { return static_cast<SimGroup*>(gNamedSets[7].object); }
SimGroup* getGuiGroup() { return static_cast<SimGroup*>(gNamedSets[8].object); }
SimGroup* getGuiDataGroup() { return static_cast<SimGroup*>(gNamedSets[9].object); }
SimGroup* getTCPGroup() { return static_cast<SimGroup*>(gNamedSets[10].object); }
SimGroup* getClientConnectionGroup() { return static_cast<SimGroup*>(gNamedSets[11].object); }
SimGroup* getChunkFileGroup() { return static_cast<SimGroup*>(gNamedSets[12].object); }
SimSet* getBehaviorSet() { return gNamedSets[13].object; }
SimSet* getAchievementSet() { return gNamedSets[14].object; }

//-----------------------------------------------------------------------------
// Start-up and shutdown

void init() {
  if (gIdDictionary) return;
  // Objects need their classes' fields and namespace links; both calls do
  // nothing once done.
  ConsoleBaseType::initialize();
  AbstractClassRep::initialize();
  resetEventQueue();
  gIdDictionary = new SimIdDictionary;
  gNameDictionary = new SimNameDictionary(SimNameDictionary::Global);
  SimDataBlock::resetDataBlockState();

  gRootGroup = new SimGroup;
  gRootGroup->registerObjectNamedWithId("RootGroup", RootGroupId);
  gNextObjectId = DynamicObjectIdFirst;

  for (NamedSet& s : gNamedSets) {
    s.object = s.group ? new SimGroup : new SimSet;
    s.object->registerObjectNamed(s.name);
    gRootGroup->addObject(s.object);
  }
  gDataBlockGroup = new SimDataBlockGroup;
  gDataBlockGroup->registerObjectNamed("DataBlockGroup");
  gRootGroup->addObject(gDataBlockGroup);
  keepForEngine(gRootGroup);
  for (NamedSet& s : gNamedSets) keepForEngine(s.object);
  keepForEngine(gDataBlockGroup);
}

namespace {
bool gSimShuttingDown = false;
}  // namespace

bool isShuttingDown() { return gSimShuttingDown; }

void shutdown() {
  if (!gIdDictionary) return;
  gSimShuttingDown = true;
  // Shutdown takes apart what it kept.
  gKept.clear();
  if (gRootGroup) gRootGroup->deleteObject();
  gSimShuttingDown = false;
  gRootGroup = nullptr;
  gDataBlockGroup = nullptr;
  for (NamedSet& s : gNamedSets) s.object = nullptr;
  delete gNameDictionary;
  gNameDictionary = nullptr;
  delete gIdDictionary;
  gIdDictionary = nullptr;
  idsChanged();
  shutdownEventQueue();
}

}  // namespace Sim


//-----------------------------------------------------------------------------
// Script functions

ConsoleFunction(nameToID, S32, 1, 1, "(object) The id of the object, -1 when there is none.") {
  SimObject* obj = Sim::findObject(argv[1]);
  return obj ? S32(obj->getId()) : -1;
}

ConsoleFunction(isObject, bool, 1, 1, "(object) Whether the text names or numbers an existing object.") {
  if (!strcmp(argv[1], "0") || !strcmp(argv[1], "")) return false;
  return Sim::findObject(argv[1]) != nullptr;
}
