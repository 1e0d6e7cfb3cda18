// Scene files: the scene's settings and every object's record in one "2DSG"
// record.
#include <cstring>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/platformString.h"

namespace {

// Version 3 is the one written. Version 2 has a reader but no writer, so such a scene still loads
// and goes out as version 3 when saved again. A new version needs its own entry here, with a
// reader that takes the values in the order its writer put them.
const c2dRecordVersion<c2dSceneGraph> kSceneVersions[] = {
    {2, false, &c2dSceneGraph::readRecordV2, nullptr},
    {3, false, &c2dSceneGraph::readRecordV3, &c2dSceneGraph::writeRecordV3},
};
const c2dRecordFormat<c2dSceneGraph> kSceneRecord{"c2dSceneGraph", "2DSG", kSceneVersions};

}  // namespace

//-----------------------------------------------------------------------------
// Saving

bool c2dSceneGraph::saveScene(const char* path) {
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, true);
  // Written beside the target and renamed over it only when whole.
  SafeFile file;
  if (!file.open(expanded, "c2dSceneGraph::saveScene()")) {
    Con::warnf("c2dSceneGraph::saveScene() - Could not open File '%s' for Scene-Save.", expanded);
    return false;
  }
  SimObjectPtr<c2dSceneGraph> self(this);
  // Objects waiting for deletion go first, so they are not written. Their removal may run
  // callbacks that delete this scene, hence the check of self before the scene is touched again.
  processDeleteRequests(true);
  if (!self) return false;
  // saveStream skips the record when its key equals the last one used, so a save takes its key
  // from raiseSaveKey. The result goes into commit, so a failed write and a failed commit end in
  // the same warning.
  if (!file.commit(saveStream(file.stream(), raiseSaveKey(), 1))) {
    Con::warnf("c2dSceneGraph::saveScene() - Could not write SceneGraph contents to file '%s' for Scene-Save.",
               expanded);
    return false;
  }
  return true;
}

// Writes the scene once per save key: a second call with the same key returns true and writes
// nothing. firstReference is kept in a member because the record writer has no parameter for it.
bool c2dSceneGraph::saveStream(Stream& stream, U32 saveKey, U32 firstReference) {
  if (saveKey == mRecordKey.lastSaveKey) return true;
  mRecordKey.lastSaveKey = saveKey;
  mSaveReference = firstReference;
  return c2dWriteRecord(*this, kSceneRecord, stream, saveKey);
}

// The order and widths here are the file format: readRecordBody takes the values back in the same
// order. Flags go out as single bytes.
bool c2dSceneGraph::writeRecordV3(Stream& stream, U32 saveKey) {
  const bool settings = stream.write(mContainer.getBinSize()) && stream.write(mContainer.getBinCount()) &&
                        stream.write(c2dFlagByte(mUseLayerSorting)) && stream.write(c2dFlagByte(mLastInFrontSorting)) &&
                        stream.write(mSerialCounter) && stream.write(mSceneTime) && stream.write(c2dFlagByte(mPaused)) &&
                        stream.write(mConstantForce.x) && stream.write(mConstantForce.y) &&
                        stream.write(c2dFlagByte(mGraviticConstantForce));
  if (!settings) return false;
  // Child objects travel inside their owner's record.
  std::vector<c2dSceneObject*> objects;
  // The scene list is a ring that starts and ends at the sentinel; without a sentinel a count of 0
  // is written. Collecting first gives the count, which has to stand before the records.
  if (mSentinel)
    for (c2dSceneObject* o = mSentinel->mSceneNext; o != mSentinel; o = o->mSceneNext)
      if (!o->getIsChild()) objects.push_back(o);
  if (!stream.write(U32(objects.size()))) return false;
  // With a first reference of 1, three objects are saved under 1, 2 and 3.
  U32 reference = mSaveReference;
  for (c2dSceneObject* object : objects) {
    // The class name goes in front of the record because readObjects must create the object before
    // it can read into it.
    if (!stream.writeString(object->getClassName()) || !object->saveStream(stream, saveKey, reference)) {
      Con::warnf("c2dSceneGraph::saveScene() - Could not Write Object Class '%s'(%d) to File for Scene-Save.",
                 object->getClassName(), S32(object->getId()));
      return false;
    }
    ++reference;
  }
  return true;
}

//-----------------------------------------------------------------------------
// Loading

bool c2dSceneGraph::loadScene(const char* path) {
  SimObjectPtr<c2dSceneGraph> self(this);
  // Stays up until the read has ended, and after a failed read until the partly loaded scene has
  // been cleared.
  mLoading = true;
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, false);
  Stream* stream = ResourceManager ? ResourceManager->openStream(expanded) : nullptr;
  if (!stream) {
    Con::warnf("c2dSceneGraph::loadScene() - Could not Open File '%s' for Scene-Load.", expanded);
    mLoading = false;
    return false;
  }
  c2dLoadedObjects loaded;
  const bool ok = loadStream(*stream, this, loaded, 0);
  ResourceManager->closeStream(stream);
  if (!ok) {
    Con::warnf("c2dSceneGraph::loadScene() - Could not read SceneGraph contents from file '%s' for Scene-Load.",
               expanded);
    // A callback may have deleted the scene itself.
    if (!self) return false;
    clearScene(true);
    if (!self) return false;
  }
  mLoading = false;
  return ok;
}

bool c2dSceneGraph::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, U32 flags) {
  return c2dReadRecord(*this, kSceneRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, flags != 0});
}

// Reads the settings, then the objects. initialise has to come before readObjects, since the
// objects are added to this scene as they are read.
bool c2dSceneGraph::readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version) {
  F32 binSize = 0, sceneTime = 0, forceX = 0, forceY = 0;
  U32 binCount = 0;
  U8 layerSorting = 0, lastInFront = 0, paused = 0, gravitic = 0;
  S32 serialCounter = 0;
  if (!stream.read(&binSize) || !stream.read(&binCount) || !stream.read(&layerSorting) ||
      !stream.read(&lastInFront) || !stream.read(&serialCounter))
    return false;
  mSerialCounter = serialCounter;
  if (!stream.read(&sceneTime)) return false;
  mSceneTime = sceneTime;
  if (!stream.read(&paused) || !stream.read(&forceX) || !stream.read(&forceY) || !stream.read(&gravitic))
    return false;
  // Version 2 holds three more 32-bit values at this place. They are read and dropped so that the
  // object count after them is found at the right position.
  if (version == 2) {
    U32 unused = 0;
    for (U32 i = 0; i < 3; ++i)
      if (!stream.read(&unused)) return false;
  }
  SimObjectPtr<c2dSceneGraph> self(this);
  // Bin settings from the file pass the same checks as a script's.
  if (!initialise(binSize, binCount, layerSorting != 0, lastInFront != 0)) return false;
  if (!self) return false;
  mPaused = paused != 0;
  setConstantForce(Point2F(forceX, forceY), gravitic != 0);
  return readObjects(stream, load.loadedObjects);
}

bool c2dSceneGraph::readObjects(Stream& stream, c2dLoadedObjects& loadedObjects) {
  U32 count = 0;
  if (!stream.read(&count)) return false;
  SimObjectPtr<c2dSceneGraph> self(this);
  // The count is the file's word: objects are made one by one as their
  // records arrive, never reserved for.
  for (U32 i = 0; i < count; ++i) {
    char className[256];
    if (!c2dRecord::readShortString(stream, className)) {
      clearScene(true);
      return false;
    }
    // Only scene object classes are made: the file must not create a file,
    // socket or GUI object by naming its class.
    AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
    c2dSceneObject* object = nullptr;
    if (rep && rep->isClass(c2dSceneObject::getStaticClassRep())) {
      ConsoleObject* made = ConsoleObject::create(className);
      // An instance that does not cast to a scene object is deleted at once, as nothing else owns
      // it yet.
      object = dynamic_cast<c2dSceneObject*>(made);
      if (!object) delete made;
    }
    if (!object) {
      Con::warnf("c2dSceneGraph::loadScene() - Could not create Classname '%s' for Scene-Load.", className);
      clearScene(true);
      return false;
    }
    if (!object->registerObject()) {
      Con::warnf("c2dSceneGraph::loadScene() - Could not register object-class '%s' for Scene Load.", className);
      // An object that failed to register is deleted directly; the failure paths after
      // registration use deleteObject instead.
      delete object;
      if (self) clearScene(true);
      return false;
    }
    SimObjectPtr<c2dSceneObject> guard(object);
    if (!self) {
      Con::warnf("c2dSceneGraph::loadScene() - Could not read object-class '%s' for Scene-Load.", className);
      return false;
    }
    // Its "onAddToScene" runs before its record is read.
    addToScene(object, true);
    if (!self || !guard) {
      // A callback deleted the object or the scene: stop before reading into it.
      Con::warnf("c2dSceneGraph::loadScene() - Could not read object-class '%s' for Scene-Load.", className);
      if (guard) guard->deleteObject();
      if (self) clearScene(true);
      return false;
    }
    // Entered before its own record is read, so the object is already in the list that its
    // loadStream receives.
    loadedObjects.emplace_back(object);
    if (!object->loadStream(stream, this, loadedObjects, false) || !self || !guard) {
      Con::warnf("c2dSceneGraph::loadScene() - Could not read object-class '%s' for Scene-Load.", className);
      if (guard) guard->deleteObject();
      if (self) clearScene(true);
      return false;
    }
  }
  return true;
}
