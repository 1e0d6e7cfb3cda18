#pragma once
// The object registry: ids, names, look-ups by id, name and path, and the
// simulation's start-up with its named sets and groups.
#include "platform/types.h"

typedef U32 SimObjectId;

class SimObject;
class SimSet;
class SimGroup;
class SimDataBlockGroup;

namespace Sim {
constexpr U32 RootGroupId = 0xFFFFFFFFu;
constexpr U32 DataBlockObjectIdFirst = 3;
constexpr U32 DataBlockObjectIdLast = 1026;
constexpr U32 DynamicObjectIdFirst = 1091;

void init();
void shutdown();
// True while shutdown deletes every object.
bool isShuttingDown();
bool isInitialized();

SimObject* findObject(SimObjectId id);
SimObject* findObject(const char* name);
inline SimObject* findObjectById(SimObjectId id) { return findObject(id); }
// An id written as script text, read the way object references are: digits
// (wrapping past 32 bits), so "-1" names no object where atoi's -1 would
// be the root group's id.
SimObject* findObjectByIdText(const char* text);
template <class T>
bool findObject(const char* name, T*& out) {
  out = dynamic_cast<T*>(findObject(name));
  return out != nullptr;
}
template <class T>
bool findObject(SimObjectId id, T*& out) {
  out = dynamic_cast<T*>(findObject(id));
  return out != nullptr;
}

// The object registered under `id` when it is the one that got `serial` at
// its registration, else null: ids and addresses are reused, serials never.
SimObject* findLiveObject(SimObjectId id, U64 serial);

// The next id an object registered without one receives.
SimObjectId getNextObjectId();

// What the engine keeps for itself (the root group, the groups and sets the
// simulation makes at start, a subsystem's own set) lives until shutdown:
// scripts can neither delete it nor move it out of the group it was put in.
void keepForEngine(SimObject* obj);
bool isKeptByEngine(const SimObject* obj);
// Prints "WHERE - NAME (ID) is kept by the engine and WHAT." and answers
// true when the object is kept; false (and nothing printed) otherwise.
bool refuseKept(const SimObject* obj, const char* where, const char* what);

SimGroup* getRootGroup();
SimDataBlockGroup* getDataBlockGroup();
SimSet* getActiveActionMapSet();
SimSet* getGhostAlwaysSet();
SimSet* getLightSet();
SimSet* getWayPointSet();
SimSet* getfxReplicatorSet();
SimSet* getfxFoliageSet();
SimGroup* getActionMapGroup();
SimGroup* getClientGroup();
SimGroup* getGuiGroup();
SimGroup* getGuiDataGroup();
SimGroup* getTCPGroup();
SimGroup* getClientConnectionGroup();
SimGroup* getChunkFileGroup();
SimSet* getBehaviorSet();
SimSet* getAchievementSet();
}  // namespace Sim

// Internal entry points of the registry, used by SimObject.
namespace SimRegistry {
void insertObject(SimObject* obj);  // id and global name dictionaries
void removeObject(SimObject* obj);
void globalNameInsert(SimObject* obj);
void globalNameRemove(SimObject* obj);
void idInsert(SimObject* obj);
void idRemove(SimObject* obj);
SimObjectId takeNextObjectId();
}  // namespace SimRegistry
