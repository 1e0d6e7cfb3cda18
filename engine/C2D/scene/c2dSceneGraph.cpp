/*
 * Runs a scene: its objects sit in a doubly linked ring around a sentinel, in the container's bins
 * and, directly or through a group, in the SimSet's member list. addToScene and removeFromScene
 * keep these places in step, and addObject and the group methods route through them. Script
 * callbacks raised on the way may delete the scene or its objects, so the code holds SimObjectPtr
 * guards and tests them afterwards. Walks that raise callbacks use copies of the ring, in which
 * unlinkFromRing blanks objects that leave. onAdd has to build the bins and the sentinel before an
 * object can enter; processTick then steps the objects in three passes, skipping those known to be
 * quiet.
 */
#include "C2D/scene/c2dSceneGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneObjectSet.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CO_DATABLOCK_V1(c2dSceneGraphDatablock);
IMPLEMENT_CONOBJECT(c2dSceneGraph);

namespace {

const EnumTable::Enums kLayerSortModes[] = {
    {c2dSceneGraph::SORT_NORMAL, "Normal"},         {c2dSceneGraph::SORT_Y_AXIS, "Y Axis"},
    {c2dSceneGraph::SORT_X_AXIS, "X Axis"},         {c2dSceneGraph::SORT_NEG_Y_AXIS, "-Y Axis"},
    {c2dSceneGraph::SORT_NEG_X_AXIS, "-X Axis"},
};

// The static lives inside the function, so it is built on first use, whatever the order of static
// initialisation. A SimObjectPtr becomes null when its scene is deleted.
SimObjectPtr<c2dSceneGraph>& pendingScene() {
  static SimObjectPtr<c2dSceneGraph> scene;
  return scene;
}

SimObjectPtr<c2dSceneGraph>& defaultScene() {
  static SimObjectPtr<c2dSceneGraph> scene;
  return scene;
}

// Keys 0 and 1 mean "never written"; the first save uses 3.
U32 gSaveKey = 2;

// Script callbacks reach only objects that have a namespace (registered and
// not yet past their removal).
void raise(SimObject* object, const char* callback, const char* argument = nullptr) {
  if (!object || !object->getNamespace()) return;
  if (argument)
    Con::executef(object, 2, callback, argument);
  else
    Con::executef(object, 1, callback);
}

// An S32 takes at most 11 characters with its sign, plus the terminator, so 16 bytes are enough.
std::string sceneIdText(const SimObject* object) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", S32(object->getId()));
  return buffer;
}

}  // namespace

const EnumTable gLayerSortModeTable(kLayerSortModes);

//-----------------------------------------------------------------------------
// Data block

void c2dSceneGraphDatablock::initPersistFields() {
  Parent::initPersistFields();
  addField("containerBinSize", TypeF32, Offset(mContainerBinSize, c2dSceneGraphDatablock));
  // The count is signed and may arrive negative from script; onAdd checks it before it is cast to
  // U32.
  addField("containerBinCount", TypeS32, Offset(mContainerBinCount, c2dSceneGraphDatablock));
  addField("useLayerSorting", TypeBool, Offset(mUseLayerSorting, c2dSceneGraphDatablock));
  addField("lastInFrontSorting", TypeBool, Offset(mLastInFrontSorting, c2dSceneGraphDatablock));
}

//-----------------------------------------------------------------------------
// Process-wide references

U32 c2dSceneGraph::getSaveKey() { return gSaveKey; }
U32 c2dSceneGraph::raiseSaveKey() { return ++gSaveKey; }
c2dSceneGraph* c2dSceneGraph::getPendingSceneGraph() { return pendingScene(); }
c2dSceneGraph* c2dSceneGraph::getDefaultSceneGraph() { return defaultScene(); }
void c2dSceneGraph::setDefaultSceneGraph(c2dSceneGraph* scene) { defaultScene() = scene; }

//-----------------------------------------------------------------------------
// Construction

c2dSceneGraph::c2dSceneGraph() : SimSet(3) {
  for (S32& mode : mLayerSortMode) mode = SORT_NORMAL;
}

c2dSceneGraph::~c2dSceneGraph() {
  // A scene that never registered still lets go of its objects.
  while (mSentinel && mSentinel->mScenePrev != mSentinel) {
    // Taking the last object and unlinking it shortens the ring, which is what ends the loop.
    // Unlike removeFromScene, this dismounts nothing and raises no script callback.
    c2dSceneObject* object = mSentinel->mScenePrev;
    unlinkFromRing(object);
    mContainer.removeSceneObject(object);
    object->mSceneGraph = nullptr;
  }
  delete mSentinel;
  mSentinel = nullptr;
}

void c2dSceneGraph::initPersistFields() {
  Parent::initPersistFields();
  addField("config", Typec2dBaseDatablockPtr, Offset(mConfigDataBlock, c2dSceneGraph));
  addField("UseLayerSorting", TypeBool, Offset(mUseLayerSorting, c2dSceneGraph));
  // Field accessors are plain functions without a layer argument, so one instance of the template
  // is made per layer at compile time: entry 0 serves layer 0, and so on up to LayerCount - 1.
  const auto accessors = []<size_t... L>(std::index_sequence<L...>) {
    return std::array<FieldOffset::Accessor, LayerCount>{&layerSortModeField<U32(L)>...};
  }(std::make_index_sequence<LayerCount>{});
  for (U32 layer = 0; layer < LayerCount; ++layer) {
    char name[32];
    std::snprintf(name, sizeof name, "layerSortMode%u", layer);
    // The name is interned because the buffer is local to one turn of the loop, while the field
    // table keeps using the name.
    addField(StringTable->insert(name), TypeEnum, FieldOffset(accessors[layer]), 1, &gLayerSortModeTable);
  }
  addField("DebugRendering", TypeS32, Offset(mDebugMask, c2dSceneGraph));
  addField("UseUpdateCallback", TypeBool, Offset(mUseUpdateCallback, c2dSceneGraph));
}

//-----------------------------------------------------------------------------
// Registration

void c2dSceneGraph::defaultSetup() { initialise(DefaultBinSize, DefaultBinCount, true, true); }

// The order matters: the bins come first, then the sentinel, because addToScene refuses to work
// without a sentinel and bins the object at once. The tile map is therefore added last, and script
// hears of the scene when all of it is in place.
bool c2dSceneGraph::onAdd() {
  if (!Parent::onAdd()) return false;

  // A valid config is applied even if the scene was initialised earlier. Without one, the defaults
  // are used just when nothing has set up the container yet.
  auto* config = dynamic_cast<c2dSceneGraphDatablock*>(mConfigDataBlock.getObject());
  if (config && config->getIsValid()) {
    const S32 count = config->mContainerBinCount;
    if (count > 0 && c2dSceneContainer::isValidSetup(config->mContainerBinSize, U32(count))) {
      initialise(config->mContainerBinSize, U32(count), config->mUseLayerSorting, config->mLastInFrontSorting);
    } else {
      Con::warnf("c2dSceneGraph::onAdd() - Invalid container bin size (%g) or count (%d) in '%s'; using the "
                 "defaults.",
                 config->mContainerBinSize, count, config->getName() ? config->getName() : config->getIdString());
      defaultSetup();
    }
  } else if (!mContainerReady) {
    defaultSetup();
  }

  if (!mSentinel) mSentinel = new c2dSceneObject;

  // The global tile map exists once its class does.
  if (ConsoleObject* made = ConsoleObject::create("c2dTileMap")) {
    auto* tileMap = dynamic_cast<c2dSceneObject*>(made);
    if (tileMap) {
      tileMap->setModStaticFields(true);
      tileMap->setModDynamicFields(true);
      // Until registration succeeds the tile map belongs to this function, so a refused one is
      // deleted by hand. It must be registered before it enters the scene, or addToScene would
      // skip its callbacks.
      if (tileMap->registerObject()) {
        mGlobalTileMap = tileMap;
        addToScene(tileMap, true);
      } else {
        delete tileMap;
      }
    } else {
      delete made;
    }
  }

  pendingScene() = this;
  raise(this, "onAdd");
  return true;
}

// The script callback comes first, while the scene still has its namespace and its objects. The
// objects go next, then the delete requests that are still queued, and the windows last, since
// removeFromScene still needs the list of windows.
void c2dSceneGraph::onRemove() {
  SimObjectPtr<c2dSceneGraph> self(this);
  raise(this, "onRemove");
  Parent::onRemove();
  clearScene(true);
  // Forced, because no later tick will come to serve requests that are not ready yet.
  processDeleteRequests(true);
  // Each window forgets this scene; resetSceneGraph detaches it.
  while (!mAttachedWindows.empty()) {
    // The last window is taken again and again, so each turn must remove it from the set or the
    // loop would not end. A window that already shows another scene is just dropped from the list
    // and keeps that scene.
    auto* window = static_cast<c2dSceneWindow*>(mAttachedWindows.last());
    if (window->getSceneGraph() == this)
      window->resetSceneGraph();
    else
      detachWindow(window);
  }
  if (mMouseLockedObjects.size()) mMouseLockedObjects.clear();
}

c2dSceneObject* c2dSceneGraph::getGlobalTileMap() const {
  return dynamic_cast<c2dSceneObject*>(mGlobalTileMap.getObject());
}

//-----------------------------------------------------------------------------
// The ring

void c2dSceneGraph::linkIntoRing(c2dSceneObject* object) {
  // The object goes in just before the sentinel, at the end of the ring, so a walk along
  // mSceneNext meets objects in order of entry. Raising mRingChanges marks the tick's copy of the
  // ring as out of date.
  object->mSceneNext = mSentinel;
  object->mScenePrev = mSentinel->mScenePrev;
  mSentinel->mScenePrev->mSceneNext = object;
  mSentinel->mScenePrev = object;
  ++mObjectCount;
  ++mRingChanges;
}

void c2dSceneGraph::unlinkFromRing(c2dSceneObject* object) {
  // Links that point to the object itself mean it is in no ring, so a second call does nothing and
  // leaves the count alone.
  if (object->mSceneNext == object) return;
  // Whatever scene it joins next looks at it afresh.
  object->mPhysics.mAsleep = false;
  object->mScenePrev->mSceneNext = object->mSceneNext;
  object->mSceneNext->mScenePrev = object->mScenePrev;
  object->mSceneNext = object->mScenePrev = object;
  if (mObjectCount) --mObjectCount;
  ++mRingChanges;
  // Running walks hold plain pointers, so the object is blanked in each of their lists. Erasing
  // the entry instead would shift the others under the index of a walk and make it skip one.
  for (RingWalk* walk = mWalks; walk; walk = walk->outer) {
    std::vector<c2dSceneObject*>& entries = *walk->objects;
    // Mostly the object being walked takes itself out.
    if (walk->cursor < entries.size() && entries[walk->cursor] == object) {
      entries[walk->cursor] = nullptr;
      // A ring holds an object once, so its copy does too and the rest of the list needs no
      // search.
      continue;
    }
    for (c2dSceneObject*& entry : entries)
      if (entry == object) entry = nullptr;
  }
}

// Changes the order within the ring without touching membership, bins or the count. With A, B, C
// in the ring, moving A after C gives B, C, A. Nothing happens if either object is outside this
// scene's ring or the object already follows the other.
void c2dSceneGraph::moveAfterInRing(c2dSceneObject* object, c2dSceneObject* after) {
  if (!object || !after || object == after || object->mSceneGraph != this || after->mSceneGraph != this) return;
  if (object->mSceneNext == object || after->mSceneNext == after || after->mSceneNext == object) return;
  object->mScenePrev->mSceneNext = object->mSceneNext;
  object->mSceneNext->mScenePrev = object->mScenePrev;
  object->mSceneNext = after->mSceneNext;
  object->mScenePrev = after;
  after->mSceneNext->mScenePrev = object;
  after->mSceneNext = object;
  ++mRingChanges;
}

// Copies the ring into the caller's storage, newest object first if reversed, so that callbacks
// may change the ring during the walk. The storage and the walk must both outlive the
// registration, since mWalks keeps pointers to them until endWalk.
void c2dSceneGraph::beginWalk(RingWalk& walk, std::vector<c2dSceneObject*>& storage, bool reverse) {
  storage.clear();
  if (mSentinel) {
    if (reverse)
      for (c2dSceneObject* o = mSentinel->mScenePrev; o != mSentinel; o = o->mScenePrev) storage.push_back(o);
    else
      for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext) storage.push_back(o);
  }
  resumeWalk(walk, storage);
}

// Registers a walk over a list that is already filled. Walks nest when a callback starts another
// one, so the new walk is chained in front of the outer ones and unlinkFromRing can reach them
// all.
void c2dSceneGraph::resumeWalk(RingWalk& walk, std::vector<c2dSceneObject*>& storage) {
  walk.objects = &storage;
  walk.cursor = 0;
  walk.outer = mWalks;
  mWalks = &walk;
}

// Unlinks the walk wherever it stands in the chain. A walk is a local variable of its caller, so
// leaving it chained would let unlinkFromRing follow a dead pointer.
void c2dSceneGraph::endWalk(RingWalk& walk) {
  for (RingWalk** link = &mWalks; *link; link = &(*link)->outer)
    if (*link == &walk) {
      *link = walk.outer;
      return;
    }
}

// Index 0 is the object that stands first in the ring. The ring is followed from the start on each
// call, so going through a whole scene by index costs quadratic time; getSceneObjects does it in
// one walk.
c2dSceneObject* c2dSceneGraph::getSceneObject(U32 index) const {
  if (!mSentinel || index >= mObjectCount) return nullptr;
  c2dSceneObject* o = mSentinel->mSceneNext;
  for (U32 i = 0; i < index && o != mSentinel; ++i) o = o->mSceneNext;
  return o == mSentinel ? nullptr : o;
}

void c2dSceneGraph::getSceneObjects(std::vector<c2dSceneObject*>& out) const {
  out.clear();
  if (!mSentinel) return;
  for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext) out.push_back(o);
}

//-----------------------------------------------------------------------------
// Membership

void c2dSceneGraph::addToScene(c2dSceneObject* object, bool notify) {
  if (!object || !mSentinel || object == mSentinel) return;
  SimObjectPtr<c2dSceneGraph> self(this);
  SimObjectPtr<c2dSceneObject> guard(object);

  if (c2dSceneGraph* old = object->mSceneGraph) {
    if (!object->getIsChild() && Con::getBoolVariable("$pref::C2D::warnSceneOccupancy", false))
      Con::warnf("c2dSceneGraph::addToScene() - Object '%s' is already in a SceneGraph!.", object->getIdString());
    old->removeFromScene(object);
    // "onRemoveFromScene" may have deleted either of us, or placed the object anew.
    if (!self || !guard) return;
    // The callback has already put the object into a scene, perhaps this one; that choice stands.
    if (object->mSceneGraph) return;
  }

  // The cast also catches negative layers: -1 becomes 4294967295. An object refused here has
  // already left its old scene, so it ends up in none.
  if (U32(object->getLayer()) >= LayerCount) {
    Con::warnf("c2dSceneGraph::addToScene() - Object '%s' has invalid layer!", object->getIdString());
    return;
  }

  object->mSceneGraph = this;
  // An object taken out unmoved must still be binned again.
  object->getPhysics().setSpatialDirty(true);
  object->updateSpatialConfig(true);

  if (object->mSceneNext == object) linkIntoRing(object);

  // The serial records the order of entry. With the counter at 10, two objects get 10 and 11 when
  // the last one in sorts in front, and 9 and 8 otherwise. While mLoading is set, the serials the
  // objects already carry are kept.
  if (!mLoading) {
    if (mLastInFrontSorting)
      object->mSerial = mSerialCounter++;
    else
      object->mSerial = --mSerialCounter;
  }

  // One round of the three tick phases with zero elapsed time brings the object up to the current
  // scene time without moving time on. Either side may be gone after each phase, hence the
  // repeated checks.
  object->preIntegrate(mSceneTime, 0.0f, mDebugStats);
  if (!self || !guard) return;
  object->integrateObject(mSceneTime, 0.0f, mDebugStats);
  if (!self || !guard) return;
  object->postIntegrate(mSceneTime, 0.0f, mDebugStats);
  if (!self || !guard || object->mSceneGraph != this) return;

  // An object whose group is a member is already held through that group; adding it directly as
  // well would list it twice.
  if (!holdsMember(object)) Parent::addObject(object);

  // An object still being registered is in the scene from here on but gets no callback yet.
  if (object->isProperlyAdded() && !object->mRegistering) {
    object->onPostUpdate();
    if (!self || !guard) return;
    if (notify) raise(object, "onAddToScene", sceneIdText(this).c_str());
  }
}

// Takes the object out of the ring, bins, windows and member list before script is told. The scene
// pointer is already null when "onRemoveFromScene" runs, so the callback may place the object in a
// scene again.
void c2dSceneGraph::removeFromScene(c2dSceneObject* object) {
  if (!object) return;
  // An object of another scene is not ours to take out.
  if (object->mSceneGraph != this) {
    Con::warnf("c2dSceneGraph::removeFromScene() - Object '%s' is not in a SceneGraph!.", object->getIdString());
    return;
  }
  // Mounted children let go (owned ones are queued for deletion); no
  // script runs here.
  object->notifyMountedChildren();
  if (object->getIsMounted()) object->dismount();
  if (mRendering) mRenderRemoved.push_back(object);
  unlinkFromRing(object);
  mContainer.removeSceneObject(object);
  for (SimObject* member : mAttachedWindows) {
    auto* window = static_cast<c2dSceneWindow*>(member);
    window->getMouseOverObjects().removeObject(object);
    if (object->getMountedCameraWindow() == window) window->dismountMe(object);
  }
  object->mSceneGraph = nullptr;
  // The object is either a direct member or held by a group. It leaves the group just when that
  // group is itself in this scene; removeGroupFromScene relies on this to take members out and
  // keep the group whole.
  if (isMember(object)) {
    Parent::removeObject(object);
  } else if (c2dSceneObjectGroup* group = object->getSceneObjectGroup()) {
    if (group->getSceneGraph() == this) group->removeObject(object);
  }
  // Raised last because the callback may delete the scene: nothing after it touches a member. The
  // id text is built before the call.
  raise(object, "onRemoveFromScene", sceneIdText(this).c_str());
}

bool c2dSceneGraph::holdsMember(SimObject* object) const {
  if (isMember(object)) return true;
  // A group holds its members alone and each member knows its group, so a
  // member group holds the object exactly when one of the groups above the
  // object is a member: walk up instead of searching every member group.
  // The walk stops at a group met twice, should something have built a loop.
  c2dSceneObjectGroup* seen[16];
  U32 seenCount = 0;
  for (c2dSceneObjectGroup* group = c2dSceneObjectGroup::getObjectGroup(object); group;
       group = group->getParentGroup()) {
    if (isMember(group)) return true;
    if (std::find(seen, seen + seenCount, group) != seen + seenCount) return false;
    // The array is full after 16 different groups, so it is the 17th that leads to the search.
    if (seenCount == 16) {
      // Deeper than any scene nests its groups: fall back to the search.
      for (SimObject* member : objectList)
        if (auto* g = dynamic_cast<c2dSceneObjectGroup*>(member); g && g->containsObject(object)) return true;
      return false;
    }
    seen[seenCount++] = group;
  }
  return false;
}

void c2dSceneGraph::addGroupToScene(c2dSceneObjectGroup* group) {
  if (!group) return;
  SimObjectPtr<c2dSceneGraph> self(this);
  SimObjectPtr<c2dSceneObjectGroup> guard(group);
  if (c2dSceneGraph* old = group->getSceneGraph()) {
    old->removeGroupFromScene(group);
    if (!self || !guard) return;
  }
  group->setSceneGraph(this);
  // The group becomes a member before its objects are added. addToScene then finds them held
  // through the group and does not list them a second time; a nested group is found through its
  // parent in the same way.
  if (!holdsMember(group)) Parent::addObject(group);
  // Callbacks of the members may change or delete the group as it is walked.
  std::vector<SimObjectPtr<SimObject>> members(group->begin(), group->end());
  for (SimObjectPtr<SimObject>& member : members) {
    if (!self || !guard) return;
    // The copy may be out of date by now: an earlier callback may have deleted this member or
    // moved it out of the group.
    if (!member || !group->isMember(member)) continue;
    if (auto* object = dynamic_cast<c2dSceneObject*>(member.getObject()))
      addToScene(object, true);
    else if (auto* nested = dynamic_cast<c2dSceneObjectGroup*>(member.getObject()))
      addGroupToScene(nested);
  }
}

void c2dSceneGraph::removeGroupFromScene(c2dSceneObjectGroup* group) {
  if (!group) return;
  if (group->getSceneGraph() != this) {
    Con::warnf("c2dSceneGraph::removeFromScene() - Object '%s' is not in a SceneGraph!.", group->getIdString());
    return;
  }
  SimObjectPtr<c2dSceneGraph> self(this);
  SimObjectPtr<c2dSceneObjectGroup> guard(group);
  // Cleared first: members leaving the scene then stay in the group.
  group->setSceneGraph(nullptr);
  std::vector<SimObjectPtr<SimObject>> members(group->begin(), group->end());
  for (SimObjectPtr<SimObject>& member : members) {
    if (!self || !guard) return;
    if (!member || !group->isMember(member)) continue;
    if (auto* object = dynamic_cast<c2dSceneObject*>(member.getObject())) {
      if (object->mSceneGraph == this) removeFromScene(object);
    } else if (auto* nested = dynamic_cast<c2dSceneObjectGroup*>(member.getObject())) {
      if (nested->getSceneGraph() == this) removeGroupFromScene(nested);
    }
  }
  if (!self || !guard) return;
  // A group that is a direct member leaves the set. A nested group leaves its parent just when the
  // parent is still in this scene, so in the recursive call, where the parent's scene is already
  // cleared, the nesting survives.
  if (isMember(group)) {
    Parent::removeObject(group);
  } else if (c2dSceneObjectGroup* parent = group->getParentGroup()) {
    if (parent->getSceneGraph() == this) parent->removeObject(group);
  }
}

// Makes the object or group a direct member, taking it out of its former scene or group first.
// Anything that is neither a scene object nor a group is ignored.
void c2dSceneGraph::addObject(SimObject* obj) {
  auto* object = dynamic_cast<c2dSceneObject*>(obj);
  auto* group = dynamic_cast<c2dSceneObjectGroup*>(obj);
  if (!object && !group) return;
  SimObjectPtr<c2dSceneGraph> self(this);
  SimObjectPtr<SimObject> guard(obj);
  c2dSceneGraph* scene = c2dSceneObjectGroup::getObjectSceneGraph(obj);
  c2dSceneObjectGroup* owner = c2dSceneObjectGroup::getObjectGroup(obj);
  // Already in this scene: it leaves its group, if it has one, and becomes a direct member without
  // passing through addToScene again.
  if (scene == this) {
    if (owner) owner->removeObject(obj);
    if (self && guard && !isMember(obj)) Parent::addObject(obj);
    return;
  }
  if (scene) {
    if (object)
      scene->removeFromScene(object);
    else
      scene->removeGroupFromScene(group);
  } else if (owner) {
    owner->removeObject(obj);
  }
  if (!self || !guard) return;
  if (object)
    addToScene(object, true);
  else
    addGroupToScene(group);
}

// Drops the membership alone; the ring and the bins keep the object. Use removeFromScene to take
// it out fully.
void c2dSceneGraph::removeObject(SimObject* object) { Parent::removeObject(object); }

void c2dSceneGraph::clearScene(bool deleteObjects) {
  if (!mSentinel) return;
  SimObjectPtr<c2dSceneGraph> self(this);
  // Objects leave in reverse order of entry; objects that callbacks bring
  // in meanwhile stay.
  std::vector<c2dSceneObject*> storage;
  RingWalk walk;
  beginWalk(walk, storage, true);
  for (size_t i = 0; i < storage.size(); ++i) {
    c2dSceneObject* object = storage[i];
    // A callback for an earlier object has already taken this one out of the ring.
    if (!object) continue;
    // unlinkFromRing looks at the cursor entry first, which spares it a search of the whole list
    // for each object.
    walk.cursor = i;
    SimObjectPtr<c2dSceneObject> guard(object);
    removeFromScene(object);
    // The chain of walks belonged to the deleted scene, so endWalk must not be called.
    if (!self) return;
    // Out of a scene the safe delete is immediate; a child is its owner's.
    if (guard && deleteObjects) object->safeDelete();
    if (!self) return;
  }
  endWalk(walk);
}

// The pending flag keeps an object from being queued twice. The request stores the id and not a
// pointer to rely on, since the object may be deleted by other means before its turn.
void c2dSceneGraph::addDeleteRequest(c2dSceneObject* object) {
  if (!object || object->mDeletePending) return;
  object->mDeletePending = true;
  mDeleteRequests.push_back(DeleteRequest{S32(object->getId()), nullptr, false});
}

// Works in three steps: refresh the readiness of each request, delete the ready ones from a copy,
// then drop requests whose object no longer exists. Requests that are not ready stay queued for a
// later tick unless forced.
void c2dSceneGraph::processDeleteRequests(bool force) {
  for (U32 i = 0; i < mDeleteRequests.size();) {
    c2dSceneObject* object = nullptr;
    if (!Sim::findObject(SimObjectId(mDeleteRequests[i].id), object)) {
      // The next request moves into slot i, so the index stays where it is.
      mDeleteRequests.erase(i);
      continue;
    }
    mDeleteRequests[i].object = object;
    mDeleteRequests[i].ready = force || object->getSafeDeleteReady();
    ++i;
  }
  if (mDeleteRequests.empty()) return;

  // The callbacks may delete anything, this scene included, or queue more.
  SimObjectPtr<c2dSceneGraph> self(this);
  std::vector<DeleteRequest> batch(mDeleteRequests.begin(), mDeleteRequests.end());
  for (const DeleteRequest& request : batch) {
    if (!request.ready) continue;
    raise(this, "onSafeDelete", std::to_string(request.id).c_str());
    c2dSceneObject* object = nullptr;
    // Looked up again by id, because "onSafeDelete" may have deleted the object itself.
    if (Sim::findObject(SimObjectId(request.id), object)) object->deleteObject();
    if (!self) return;
  }
  for (U32 i = 0; i < mDeleteRequests.size();) {
    if (!Sim::findObject(SimObjectId(mDeleteRequests[i].id)))
      mDeleteRequests.erase(i);
    else
      ++i;
  }
}

void c2dSceneGraph::updateObjectBins(c2dSceneObject* object) {
  if (object && object->isEnabled() && object->mSceneGraph == this) mContainer.updateSceneObject(object);
}

//-----------------------------------------------------------------------------
// Set-up

bool c2dSceneGraph::initialise(F32 binSize, U32 binCount, bool useLayerSorting, bool lastInFrontSorting) {
  // Checked before anything is cleared, so a bad set-up leaves the scene and its objects as they
  // were.
  if (!c2dSceneContainer::isValidSetup(binSize, binCount)) {
    Con::warnf("c2dSceneGraph::initialise() - Invalid container bin size (%g) or count (%u); nothing changed.",
               binSize, binCount);
    return false;
  }
  if (mContainerReady) {
    SimObjectPtr<c2dSceneGraph> self(this);
    // Setting up a scene a second time deletes the objects it holds, owing to the true argument.
    // The callbacks can delete the scene as well, in which case the container must not be touched.
    clearScene(true);
    if (!self) return false;
    mContainer.clear();
  }
  mContainer.initialise(this, &mDebugStats, binSize, binCount);
  // Objects that callbacks brought in while the scene was cleared are binned anew.
  if (mSentinel)
    for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext) {
      // The chain belongs to the old bins. It is cut first, so that updating the object bins it
      // afresh and does not follow stale references.
      o->mBinChain = nullptr;
      o->getPhysics().setSpatialDirty(true);
      o->updateSpatialConfig(false);
    }
  mUseLayerSorting = useLayerSorting;
  mLastInFrontSorting = lastInFrontSorting;
  mContainerReady = true;
  return true;
}

void c2dSceneGraph::setConstantForce(const Point2F& force, bool gravitic) {
  // A script may set the same force every tick: only a change wakes anything.
  if (force.x != mConstantForce.x || force.y != mConstantForce.y || gravitic != mGraviticConstantForce)
    wakeAllObjects();
  mConstantForce = force;
  mGraviticConstantForce = gravitic;
  // Forces shorter than the tolerance count as none, though the value itself is still stored. The
  // comparison above is exact, so even a tiny change wakes the objects.
  mConstantForceActive = force.len() >= c2dPhysics::Tolerance;
}

void c2dSceneGraph::attachWindow(c2dSceneWindow* window) {
  if (window && !mAttachedWindows.isMember(window)) mAttachedWindows.addObject(window);
}

void c2dSceneGraph::detachWindow(c2dSceneWindow* window) {
  if (!window) return;
  mAttachedWindows.removeObject(window);
  if (mRenderingWindow.getObject() == window) mRenderingWindow = nullptr;
}

//-----------------------------------------------------------------------------
// The tick

void c2dSceneGraph::wakeObject(c2dSceneObject* object) {
  // The slot may date from an older order of the ring, so it is trusted just when that place still
  // holds this object. The method resets the tick's entry and leaves mAsleep alone.
  const U32 slot = object->mTickSlot;
  if (slot < mTickOrder.size() && mTickOrder[slot] == object && slot < mQuietAt.size()) mQuietAt[slot] = kNotQuiet;
}

void c2dSceneGraph::wakeAllObjects() {
  if (!mSentinel) return;
  for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext) o->mPhysics.mAsleep = false;
  for (U32& seen : mQuietAt)
    if (seen == kAsleep) seen = kNotQuiet;
}

// Rebuilds the copy of the ring and the parallel list mQuietAt, where entry i describes object i.
// Sleep survives the rebuild because it is also kept on the object; stamps do not, so objects that
// are awake get looked at again.
void c2dSceneGraph::placeTickOrder(RingWalk& walk) {
  beginWalk(walk, mTickOrder, false);
  mQuietAt.resize(mTickOrder.size());
  for (size_t i = 0; i < mTickOrder.size(); ++i) {
    c2dSceneObject* object = mTickOrder[i];
    object->mTickSlot = U32(i);
    mQuietAt[i] = object->mPhysics.mAsleep ? kAsleep : kNotQuiet;
  }
}

// Counting starts again from 0, so a leftover stamp could equal a new one and hide an object that
// is no longer quiet. Stamps are therefore wiped along with the counter, while sleep, which does
// not depend on it, stays.
void c2dSceneGraph::restartQuietStamps() {
  for (U32& seen : mQuietAt)
    if (seen != kAsleep) seen = kNotQuiet;
  mQuietStamp = 0;
}

bool c2dSceneGraph::passFilter(const c2dSceneObject* object) {
  // An object that has not been integrated yet gets through even when disabled or paused.
  if (!object->mIntegrated) return true;
  // A queued object keeps running until it is ready to be deleted.
  if (object->mDeletePending) return !object->mSafeDeleteReady;
  const c2dSceneObject* parent = object->mMountParent;
  // An owned mounted child may run on its parent's state: disabled itself but with an enabled
  // parent it passes, and likewise when it is paused and the parent is not. A child that is not
  // owned goes by its own state.
  const bool owned = parent && object->mMountOwned;
  if (!object->isEnabled() && !(owned && parent->isEnabled())) return false;
  if (object->mPaused && !(owned && !parent->mPaused)) return false;
  return true;
}

void c2dSceneGraph::processTick() {
  if (!mSentinel) return;
  // The tick holds the scene: code after a callback that deleted it reads
  // live memory and stops at the check below.
  SimObject::Hold hold(this);
  SimObjectPtr<c2dSceneGraph> self(this);
  processDeleteRequests(false);
  if (!self) return;
  mDebugStats.reset();
  // A paused scene has still served its delete requests and cleared its counters; time, objects
  // and "onUpdateSceneTick" stand still.
  if (mPaused) return;
  mSceneTime += ITickable::TickSec;

  if (mObjectCount) {
    ++mTickCounter;
    const F32 time = mSceneTime;
    const F32 elapsed = ITickable::TickSec;
    RingWalk walk;
    // The copy of the ring stays good until the ring changes; following the
    // ring's links through every object costs more than the walk itself.
    if (mTickOrderFresh && mTickOrderRing == mRingChanges)
      resumeWalk(walk, mTickOrder);
    else
      placeTickOrder(walk);
    // A tick started from a callback inside this one finds the flag down and rebuilds the order
    // instead of resuming a list that is in use.
    mTickOrderFresh = false;
    const U64 ringAtStart = mRingChanges;
    // Only a full step (one that may run script or move, push or mount
    // anything) changes other objects. An object found quiet, with nothing
    // to do in any pass, needs no other look this tick until one runs: its
    // entry holds the stamp of the full step before it was seen quiet.
    // Asleep, it needs none in any tick until something changes it: every
    // such change wakes it (c2dSceneObject::wake), a full step included.
    const bool stamping = !mTicking;
    // Just the outermost tick reads and writes stamps. A nested one skips sleepers alone and puts
    // the other objects through the normal checks.
    mTicking = true;
    if (stamping) nextQuietStamp();
    constexpr size_t kAhead = 16;
    // Each pass goes through the whole order before the next begins, so no object is integrated
    // before the others have had their preIntegrate.
    for (U32 pass = 0; pass < 3; ++pass) {
      for (size_t i = 0; i < mTickOrder.size(); ++i) {
        // (A tick run from a callback inside this one may have made the order anew.)
        if (i + kAhead < mTickOrder.size()) {
          const U32 ahead = mQuietAt[i + kAhead];
          // Fetches the state of an object 16 places ahead into the cache, unless its entry says
          // it will be skipped.
          if (ahead != kAsleep && ahead != mQuietStamp)
            if (c2dSceneObject* object = mTickOrder[i + kAhead]) object->prefetchTickState();
        }
        const U32 seen = mQuietAt[i];
        // Say A is found quiet at stamp 7. While nothing takes a full step, later passes skip A on
        // that 7. Once B takes one, the stamp moves on, A's 7 no longer matches and A is examined
        // again.
        if (seen == kAsleep || (stamping && seen == mQuietStamp)) continue;
        c2dSceneObject* object = mTickOrder[i];
        if (!object) continue;
        if (stamping) {
          if (object->tickIsQuiet()) {
            // Objects that use physics are never put to sleep here; they get a stamp, which holds
            // until the next full step.
            if (mSleepingEnabled && !object->getUsesPhysics()) {
              mQuietAt[i] = kAsleep;
              // wakeObject finds the entry through this slot, so it has to be right from the
              // moment the object sleeps.
              object->mTickSlot = U32(i);
              object->mPhysics.mAsleep = true;
            } else {
              mQuietAt[i] = mQuietStamp;
            }
            continue;
          }
          mQuietAt[i] = kNotQuiet;
        }
        if (!passFilter(object)) continue;
        // An idle pass runs no script and changes nothing another object sees.
        if (object->tickPassIsIdle(pass)) {
          // The integrate pass has a short form even for an idle object; the other two passes have
          // nothing to do.
          if (pass == 1) object->integrateIdle();
          continue;
        }
        walk.cursor = i;
        // The stamp moves before the step runs, so objects judged quiet earlier are looked at
        // again after whatever this step changes.
        nextQuietStamp();
        if (pass == 0)
          object->preIntegrate(time, elapsed, mDebugStats);
        else if (pass == 1)
          object->integrateObject(time, elapsed, mDebugStats);
        else
          object->postIntegrate(time, elapsed, mDebugStats);
        if (!self) return;
      }
    }
    if (stamping) mTicking = false;
    endWalk(walk);
    mTickOrderRing = mRingChanges;
    // If the ring changed during the tick, the copy may hold blanks or lack new objects, so the
    // next tick builds it again.
    mTickOrderFresh = mRingChanges == ringAtStart;
  }

  const U32 candidates = mDebugStats.collisionCandidates;
  // With 40 candidates and 10 handled, 100 / 40 * 10 gives 25. No candidates count as 100, which
  // also avoids dividing by zero.
  mDebugStats.handledPercentage =
      candidates ? 100.0f / F32(candidates) * F32(mDebugStats.collisionsHandled) : 100.0f;
  if (mDebugStats.binRelocations > mMaxBinRelocations) mMaxBinRelocations = mDebugStats.binRelocations;
  if (mDebugStats.collisionBinsSearched > mMaxCollisionBinsSearched)
    mMaxCollisionBinsSearched = mDebugStats.collisionBinsSearched;

  // Comes last, after the counters are final, and may delete the scene.
  if (mUseUpdateCallback) raise(this, "onUpdateSceneTick");
}

void c2dSceneGraph::interpolateTick(F32 delta) {
  if (!mSentinel || mPaused) return;
  // No callbacks run in the walk, so the ring is walked as it stands, or its
  // copy while that is good; attached controls, whose resizing may run
  // script, are placed after it.
  mAttachedGuiObjects.clear();
  auto step = [&](c2dSceneObject* o) {
    if (!o->isEnabled() || o->getPaused() || o->getDeletePending()) return;
    o->interpolateTick(delta);
    if (o->hasAttachedGui()) mAttachedGuiObjects.push_back(o);
  };
  // A sleeping object is settled and not drawn at an interpolated place:
  // nothing here would change it.
  if (mTickOrderFresh && mTickOrderRing == mRingChanges) {
    // The copy holds no blanks here: an object that leaves raises mRingChanges, and the test above
    // then fails.
    for (size_t i = 0; i < mTickOrder.size(); ++i)
      if (mQuietAt[i] != kAsleep) step(mTickOrder[i]);
  } else {
    for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext)
      if (!o->getAsleep()) step(o);
  }
  if (mAttachedGuiObjects.empty()) return;
  SimObjectPtr<c2dSceneGraph> self(this);
  std::vector<SimObjectPtr<c2dSceneObject>> attached(mAttachedGuiObjects.begin(), mAttachedGuiObjects.end());
  mAttachedGuiObjects.clear();
  for (SimObjectPtr<c2dSceneObject>& o : attached) {
    // Resizing an earlier control may have deleted this object, moved it to another scene or taken
    // its control away.
    if (o && o->getSceneGraph() == this && o->hasAttachedGui()) o->updateAttachedGui();
    if (!self) return;
  }
}

//-----------------------------------------------------------------------------
// Script-text scenes

S32 c2dSceneGraph::setMountIDs() {
  // Numbers the objects from 1 in ring order and returns the next free number: three objects get
  // 1, 2 and 3, and the result is 4.
  S32 n = 1;
  if (!mSentinel) return n;
  StringTableEntry mountId = StringTable->insert("mountID");
  for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext)
    o->setDataField(mountId, nullptr, std::to_string(n++).c_str());
  return n;
}

void c2dSceneGraph::write(Stream& stream, U32 tabStop, U32 flags) {
  SimObjectPtr<SimObject> tileMap = mGlobalTileMap.getObject();
  // Just the membership is dropped, which keeps the tile map out of the written text. It stays in
  // the ring, so setMountIDs still gives it a number, and addObject below finds it in this scene
  // and simply lists it again.
  if (tileMap && isMember(tileMap)) Parent::removeObject(tileMap);
  setMountIDs();
  Parent::write(stream, tabStop, flags);
  StringTableEntry mountId = StringTable->insert("mountID");
  StringTableEntry mountToId = StringTable->insert("mountToID");
  if (mSentinel)
    for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext) {
      o->setDataField(mountId, nullptr, "");
      o->setDataField(mountToId, nullptr, "");
    }
  if (tileMap) addObject(tileMap);
}

// Resolves the mounts of a loaded scene. The ids are handed out in ring order, as setMountIDs does
// for writing. All objects need theirs before the first is resolved, since an object may be
// mounted to one that comes later in the ring.
void c2dSceneGraph::performPostInit() {
  std::vector<c2dSceneObject*> objects;
  getSceneObjects(objects);
  std::vector<SimObjectPtr<c2dSceneObject>> list(objects.begin(), objects.end());
  StringTableEntry mountId = StringTable->insert("mountID");
  StringTableEntry mountToId = StringTable->insert("mountToID");
  SimObjectPtr<c2dSceneGraph> self(this);
  S32 n = 1;
  for (SimObjectPtr<c2dSceneObject>& o : list)
    if (o) o->setDataField(mountId, nullptr, std::to_string(n++).c_str());
  for (SimObjectPtr<c2dSceneObject>& o : list)
    if (o) o->resolveMountToID();
  for (SimObjectPtr<c2dSceneObject>& o : list)
    if (o) {
      o->setDataField(mountId, nullptr, "");
      o->setDataField(mountToId, nullptr, "");
    }
  // Cleared just when this scene is still the pending one; another scene registered in the
  // meantime keeps its place.
  if (self && pendingScene() == this) pendingScene() = nullptr;
}

//-----------------------------------------------------------------------------
// The default scene graph
