// The scene object's "2DSO" record and the copies made through it.
#include <cmath>
#include <cstring>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/platformString.h"

namespace {

// One row for each record version that can be read. Only the last has a writer, so saving produces
// version 12 while older records stay readable. A new version needs a row here and matching
// conditions in the field walks below.
const c2dRecordVersion<c2dSceneObject> kSceneObjectVersions[] = {
    {8, true, &c2dSceneObject::readRecordV8, nullptr},
    {9, false, &c2dSceneObject::readRecordV9, nullptr},
    {10, false, &c2dSceneObject::readRecordV10, nullptr},
    {11, false, &c2dSceneObject::readRecordV11, nullptr},
    {12, false, &c2dSceneObject::readRecordV12, &c2dSceneObject::writeRecordV12},
};
const c2dRecordFormat<c2dSceneObject> kSceneObjectRecord{"c2dSceneObject", "2DSO", kSceneObjectVersions};

// The body fields before the body's own record, as read.
struct Body {
  // Flags are held as bytes, not bool, so that each takes exactly one byte in the stream whatever
  // size the compiler gives a bool.
  U8 integrated = 0, enabled = 0, paused = 0, visible = 0;
  F32 mountRotation = 0;
  U8 flipX = 0, flipY = 0;
  F32 sortX = 0, sortY = 0;
  S32 layer = 0, group = 0;
  F32 lifetime = 0;
  U32 worldLimitMode = 0;
  F32 limitMinX = 0, limitMinY = 0, limitMaxX = 0, limitMaxY = 0;
  U8 worldLimitCallback = 0;
  F32 autoMountRotation = 0;
  U8 usesPhysics = 0;
  U8 activeSend = 0, activeReceive = 0, physicsSend = 0, physicsReceive = 0;
  // The masks are unsigned in the object and signed here. The casts on saving and loading keep the
  // bit pattern, so a mask with its top bit set comes back intact.
  S32 collisionLayers = 0, collisionGroups = 0;
  U8 collisionCallback = 0, collisionSuppress = 0;
  U8 blending = 0;
  U32 srcBlend = 0, dstBlend = 0;
  F32 colour[4] = {0, 0, 0, 0};
  S32 serial = 0;
  U8 useMouseEvents = 0;
};

// Follows the body only when the object is mounted. A parent reference of 0 means that there is no
// parent to restore.
struct MountBlock {
  S32 parentReference = 0;
  F32 offsetX = 0, offsetY = 0, force = 0;
  U8 track = 0;
  F32 rotationAtMount = 0;
  U8 owned = 0, inherit = 0;
};

// Reads or writes one field list in order; the same walk serves both ways,
// so the two cannot drift apart. Fields of newer versions are skipped for
// older ones.
template <class IO>
bool walkBody(IO& io, Body& b, S32 version) {
  // The order of the calls is the stream format, so a field must not be moved. Where a version
  // lacks a field, the left side of the "or" is already true and the stream is not touched: a
  // version 10 record has the paused and mouse flags but neither sort point nor physics flag. The
  // first failing call ends the walk.
  const bool v9 = version >= 9, v10 = version >= 10, v11 = version >= 11;
  return io(b.integrated) && io(b.enabled) && (!v10 || io(b.paused)) && io(b.visible) && io(b.mountRotation) &&
         io(b.flipX) && io(b.flipY) && (!v11 || (io(b.sortX) && io(b.sortY))) && io(b.layer) && io(b.group) &&
         io(b.lifetime) && io(b.worldLimitMode) && io(b.limitMinX) && io(b.limitMinY) && io(b.limitMaxX) &&
         io(b.limitMaxY) && io(b.worldLimitCallback) && io(b.autoMountRotation) && (!v11 || io(b.usesPhysics)) &&
         io(b.activeSend) && io(b.activeReceive) && io(b.physicsSend) && io(b.physicsReceive) &&
         io(b.collisionLayers) && io(b.collisionGroups) && io(b.collisionCallback) && io(b.collisionSuppress) &&
         io(b.blending) && io(b.srcBlend) && io(b.dstBlend) && io(b.colour[0]) && io(b.colour[1]) &&
         io(b.colour[2]) && io(b.colour[3]) && io(b.serial) && (!v9 || io(b.useMouseEvents));
}

// The rotation at mounting exists from version 9 on; for version 8 the walk goes straight from the
// track flag to the owned flag.
template <class IO>
bool walkMount(IO& io, MountBlock& m, S32 version) {
  return io(m.parentReference) && io(m.offsetX) && io(m.offsetY) && io(m.force) && io(m.track) &&
         (version < 9 || io(m.rotationAtMount)) && io(m.owned) && io(m.inherit);
}

// Gives reading the call shape the walks expect: a field by reference, and false when the stream
// fails.
struct Reader {
  Stream& stream;
  template <class T>
  bool operator()(T& value) {
    return stream.read(&value);
  }
};

// The writing counterpart. It takes a non-const reference just to match Reader and leaves the
// field unchanged.
struct Writer {
  Stream& stream;
  template <class T>
  bool operator()(T& value) {
    return stream.write(value);
  }
};

U8 flagByte(bool value) { return value ? 1 : 0; }

}  // namespace

//-----------------------------------------------------------------------------
// The record

bool c2dSceneObject::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  // An object reached twice in one save is written once; the second call succeeds without output.
  // Each separate save therefore needs a fresh key, or the object would be skipped.
  if (saveKey == mRecordKey.lastSaveKey) return true;
  mRecordKey.lastSaveKey = saveKey;
  // Kept on the object so that a child written later in the same save can name it as its mount
  // parent.
  mReferenceId = referenceId;
  // The reference precedes the versioned record, and loadStream() reads it back in the same place.
  if (!stream.write(referenceId)) {
    Con::warnf("c2dSceneObject::saveStream() - Couldn't Save Stream Header/Version!");
    return false;
  }
  return c2dWriteRecord(*this, kSceneObjectRecord, stream, saveKey);
}

// Writes the body, the physics record, one byte telling whether the object is mounted and, if it
// is, the mount block. readRecordBody() expects the same order.
bool c2dSceneObject::writeRecordV12(Stream& stream, U32 saveKey) {
  Body b;
  b.integrated = flagByte(mIntegrated);
  b.enabled = flagByte(isEnabled());
  b.paused = flagByte(mPaused);
  b.visible = flagByte(mVisible);
  b.mountRotation = mMountRotation;
  b.flipX = flagByte(mFlipX);
  b.flipY = flagByte(mFlipY);
  b.sortX = mSortPoint.x;
  b.sortY = mSortPoint.y;
  b.layer = mLayer;
  b.group = mGraphGroup;
  b.lifetime = mLifetime;
  b.worldLimitMode = mWorldLimitMode;
  b.limitMinX = mWorldLimitMin.x;
  b.limitMinY = mWorldLimitMin.y;
  b.limitMaxX = mWorldLimitMax.x;
  b.limitMaxY = mWorldLimitMax.y;
  b.worldLimitCallback = flagByte(mWorldLimitCallback);
  b.autoMountRotation = mAutoMountRotation;
  b.usesPhysics = flagByte(mUsesPhysics);
  b.activeSend = flagByte(mCollisionActiveSend);
  b.activeReceive = flagByte(mCollisionActiveReceive);
  b.physicsSend = flagByte(mCollisionPhysicsSend);
  b.physicsReceive = flagByte(mCollisionPhysicsReceive);
  b.collisionLayers = S32(mCollisionLayerMask);
  b.collisionGroups = S32(mCollisionGroupMask);
  b.collisionCallback = flagByte(mCollisionCallback);
  b.collisionSuppress = flagByte(mCollisionSuppress);
  b.blending = flagByte(mBlendingEnabled);
  b.srcBlend = U32(mSrcBlendFactor);
  b.dstBlend = U32(mDstBlendFactor);
  b.colour[0] = mBlendColour.red;
  b.colour[1] = mBlendColour.green;
  b.colour[2] = mBlendColour.blue;
  b.colour[3] = mBlendColour.alpha;
  b.serial = mSerial;
  b.useMouseEvents = flagByte(mUseMouseEvents);
  Writer out{stream};
  if (!walkBody(out, b, 12)) return false;
  if (!mPhysics.saveStream(stream, saveKey)) return false;

  c2dSceneObject* parent = mMountParent;
  if (!stream.write(flagByte(parent != nullptr))) return false;
  if (!parent) return true;
  MountBlock m;
  // A parent this save has not written carries a number from an older save
  // that could name another object: such a mount is not restored.
  m.parentReference = parent->mRecordKey.lastSaveKey == saveKey ? S32(parent->mReferenceId) : 0;
  m.offsetX = mMountOffset.x;
  m.offsetY = mMountOffset.y;
  m.force = mMountForce;
  m.track = flagByte(mMountTrackRotation);
  m.rotationAtMount = mRotationAtMount;
  m.owned = flagByte(mMountOwned);
  m.inherit = flagByte(mMountInheritAttributes);
  return walkMount(out, m, 12);
}

// Reads the reference, then the record in whichever version it was saved. It returns false if the
// stream fails or a callback deletes the object, so true also tells the caller that the object
// still exists.
bool c2dSceneObject::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects,
                                bool copy) {
  wake();
  U32 reference = 0;
  if (!stream.read(&reference)) return false;
  // Set before the record is read, so that later objects in the stream can find this one by its
  // reference.
  mReferenceId = reference;
  // Targets reached while the record is applied raise their callbacks once
  // it is all in; a callback that deletes the object fails the read.
  SimObjectPtr<c2dSceneObject> self(this);
  holdBodyCallbacks();
  const bool ok = c2dReadRecord(*this, kSceneObjectRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
  // Once the object is gone, the held callbacks cannot be released either, because that would
  // touch freed memory.
  if (!self) return false;
  // Runs after a failed read as well, so the hold does not outlast the load. The callbacks
  // released here may delete the object, which is why it is tested once more below.
  releaseBodyCallbacks();
  return ok && bool(self);
}

// Reads the whole body into a local copy before applying it, so a stream that ends within the body
// leaves these fields as they were. The version decides which fields are expected.
bool c2dSceneObject::readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version) {
  wake();
  Body b;
  // Fields a version lacks keep their current values.
  b.paused = flagByte(mPaused);
  b.sortX = mSortPoint.x;
  b.sortY = mSortPoint.y;
  b.usesPhysics = flagByte(mUsesPhysics);
  b.useMouseEvents = flagByte(mUseMouseEvents);
  Reader in{stream};
  if (!walkBody(in, b, version)) return false;
  if (!mPhysics.loadStream(stream)) return false;
  mPhysics.resetTickPosition();
  mPhysics.resetTickRotation();
  mPhysics.setSpatialDirty(true);

  SimObjectPtr<c2dSceneObject> self(this);
  mIntegrated = b.integrated != 0;
  setEnabled(b.enabled != 0);
  mPaused = b.paused != 0;
  mVisible = b.visible != 0;
  // Brings the angle within one turn and keeps its sign: 450 becomes 90, and -450 becomes -90.
  mMountRotation = std::fmod(b.mountRotation, 360.0f);
  setFlip(b.flipX != 0, b.flipY != 0);
  mSortPoint.set(b.sortX, b.sortY);
  setLayer(b.layer);
  setGraphGroup(b.group);
  setLifetime(b.lifetime);
  setWorldLimit(b.worldLimitMode, Point2F(b.limitMinX, b.limitMinY), Point2F(b.limitMaxX, b.limitMaxY),
                b.worldLimitCallback != 0);
  setAutoMountRotation(b.autoMountRotation);
  mUsesPhysics = b.usesPhysics != 0;
  setCollisionActive(b.activeSend != 0, b.activeReceive != 0);
  mCollisionPhysicsSend = b.physicsSend != 0;
  mCollisionPhysicsReceive = b.physicsReceive != 0;
  mCollisionGroupMask = U32(b.collisionGroups);
  mCollisionLayerMask = U32(b.collisionLayers);
  mCollisionCallback = b.collisionCallback != 0;
  mCollisionSuppress = b.collisionSuppress != 0;
  mBlendingEnabled = b.blending != 0;
  mSrcBlendFactor = S32(b.srcBlend);
  mDstBlendFactor = S32(b.dstBlend);
  mBlendColour = ColorF(b.colour[0], b.colour[1], b.colour[2], b.colour[3]);
  // A copy keeps its own serial; only an object restored from its record takes the stored one.
  if (!load.copy) mSerial = b.serial;
  mUseMouseEvents = b.useMouseEvents != 0;

  U8 mounted = 0;
  // The byte is present for unmounted objects too, and the mount block follows only if it is not
  // zero.
  if (!stream.read(&mounted)) return false;
  if (!mounted) {
    updateSpatialConfig(true);
    return true;
  }
  MountBlock m;
  m.rotationAtMount = mPhysics.getRotation();
  // The block is read in full even if the parent turns out to be unknown, so the stream ends up
  // behind this record.
  if (!walkMount(in, m, version)) return false;
  // The parent must already be in the list of loaded objects. If it is not, or the reference is 0,
  // the object loads successfully but stays unmounted.
  c2dSceneObject* parent = m.parentReference > 0 ? load.loadedObjects.findByReference(U32(m.parentReference)) : nullptr;
  if (!parent) return true;
  // Version 8 has no stored value, so the rotation from the physics record stands.
  if (version >= 9) setRotation(m.rotationAtMount);
  // A result of -1 means that the mount failed, and the whole load fails with it.
  if (mount(parent, Point2F(m.offsetX, m.offsetY), m.force, m.track != 0, false, m.owned != 0, m.inherit != 0) ==
      -1)
    return false;
  updateSpatialConfig(true);
  return true;
}

//-----------------------------------------------------------------------------
// The objects read from one stream

c2dLoadedObjects::c2dLoadedObjects() = default;
c2dLoadedObjects::~c2dLoadedObjects() = default;

// Entries are safe references, so an object deleted during the load leaves an empty entry that
// look-ups pass over.
void c2dLoadedObjects::emplace_back(c2dSceneObject* object) { mObjects.emplace_back(object); }

// Returns the first living object with that reference, or null. The index grows by the entries
// added since the last call, so a long load does not scan the whole list for each mount. A
// repeated reference does not replace the first one indexed.
c2dSceneObject* c2dLoadedObjects::findByReference(U32 reference) {
  // An object's reference is set first thing when its record is read, so
  // entries are indexed when a look-up comes, not when they are added.
  for (; mIndexed < mObjects.size(); ++mIndexed)
    if (const c2dSceneObject* object = mObjects[mIndexed])
      mFirstByReference.emplace(object->getReferenceId(), mIndexed);
  auto hit = mFirstByReference.find(reference);
  if (hit != mFirstByReference.end()) {
    c2dSceneObject* object = mObjects[hit->second];
    // The entry is checked again, since the object may have been deleted or given another
    // reference after it was indexed.
    if (object && object->getReferenceId() == reference) return object;
  }
  // The indexed entry went away or changed: the first of the rest.
  for (const SimObjectPtr<c2dSceneObject>& entry : mObjects)
    if (entry && entry->getReferenceId() == reference) return entry;
  return nullptr;
}

//-----------------------------------------------------------------------------
// Copies through a record stream

c2dSceneObject* c2dSceneObject::clone(bool copyFields) {
  // Makes a new object of the same class, puts it into this object's scene and passes the state
  // over through a record in memory. Later failures delete the unfinished clone and return null.
  if (!mSceneGraph) {
    Con::warnf("c2dSceneObject::clone() - Cannot Clone Object (%d); not in a scene!", S32(getId()));
    return nullptr;
  }
  auto* made = ConsoleObject::create(getClassName());
  auto* clone = dynamic_cast<c2dSceneObject*>(made);
  if (!clone) {
    delete made;
    Con::warnf("c2dSceneGraph::clone() - Could not create Classname '%s'.", getClassName());
    return nullptr;
  }
  // Both flags are set before any field is assigned, so that static and dynamic fields can be
  // written on the clone.
  clone->setModStaticFields(true);
  clone->setModDynamicFields(true);
  // Callbacks on the way may delete this object, or the clone with its scene.
  SimObjectPtr<c2dSceneObject> self(this), kept(clone);
  // The safe reference prevents a second delete when a callback has already removed the clone.
  auto discard = [&]() -> c2dSceneObject* {
    if (kept) delete clone;
    return nullptr;
  };
  if (!clone->mSceneGraph) mSceneGraph->addToScene(clone, true);
  if (!self || !kept) return discard();
  InfiniteBitStream stream;
  // The raised key makes sure this object is written even if it was saved before. The save also
  // sets this object's own reference to 1.
  if (!saveStream(stream, c2dSceneGraph::raiseSaveKey(), 1)) {
    Con::warnf("c2dSceneObject::clone() - Error saving Clone-stream!");
    return discard();
  }
  // Writing left the position at the end of the record; reading has to start at its beginning.
  stream.setPosition(0);
  // With no loaded objects to search, a mount parent cannot be found, so the clone is not mounted
  // by its record.
  c2dLoadedObjects none;
  if (!clone->loadStream(stream, mSceneGraph, none, true)) {
    Con::warnf("c2dSceneObject::clone() - Error loading Clone-stream!");
    return discard();
  }
  // Loading can raise callbacks that delete the source, which the field copy below still needs.
  if (!self) return discard();
  if (copyFields && !clone->copyFieldsFrom(this)) {
    Con::warnf("c2dSceneObject::clone() - The source went away while its fields were copied!");
    return discard();
  }
  // Registration comes last, so that the clone's onAdd() runs with the record and any copied
  // fields in place.
  if (!clone->registerObject()) {
    Con::warnf("c2dSceneGraph::clone() - Could not register object '%s'", getClassName());
    return discard();
  }
  return kept;
}

// Overwrites this object with the state of the source and moves it into the source's scene first.
// A failure after that move does not take it back to its former scene.
bool c2dSceneObject::copy(c2dSceneObject* source, bool copyFields) {
  wake();
  if (!source) return false;
  // Compares pointers, not text, which works because objects of one class return the same name
  // string. The classes must match exactly; a derived class is refused.
  if (source->getClassName() != getClassName()) {
    Con::warnf("c2dSceneObject::copy() - Cannot Copy; Objects are not the same type! (%s)->(%s)",
               source->getClassName(), getClassName());
    return false;
  }
  c2dSceneGraph* scene = source->mSceneGraph;
  if (!scene) {
    Con::warnf("c2dSceneObject::copy() - Cannot Copy Source Object (%d); not in a scene!", S32(source->getId()));
    return false;
  }
  // Leaving and entering scenes can raise callbacks, so both objects and the scene are tested
  // after each step before they are used again.
  SimObjectPtr<c2dSceneObject> self(this), from(source);
  SimObjectPtr<c2dSceneGraph> sceneGuard(scene);
  if (mSceneGraph && mSceneGraph != scene) {
    mSceneGraph->removeFromScene(this);
    if (!self || !from || !sceneGuard) return false;
  }
  if (mSceneGraph != scene) {
    scene->addToScene(this, true);
    if (!self || !from || !sceneGuard) return false;
  }
  InfiniteBitStream stream;
  if (!source->saveStream(stream, c2dSceneGraph::raiseSaveKey(), 1)) {
    Con::warnf("c2dSceneObject::copy() - Error saving Copy-stream!");
    return false;
  }
  stream.setPosition(0);
  c2dLoadedObjects none;
  if (!loadStream(stream, scene, none, true)) {
    Con::warnf("c2dSceneObject::copy() - Error loading Copy-stream!");
    return false;
  }
  // The source is needed for the field copy, so its loss counts as a failure even though the
  // record was applied.
  if (!self || !from) return false;
  if (copyFields && !copyFieldsFrom(source)) return false;
  return true;
}

// Returns false when either object was deleted on the way. The flag marks this object for as long
// as the assignment runs.
bool c2dSceneObject::copyFieldsFrom(c2dSceneObject* source) {
  static StringTableEntry sceneGraphField = StringTable->insert("scenegraph");
  SimObjectPtr<c2dSceneObject> self(this), from(source);
  mCopyingFields = true;
  assignFieldsFrom(source, sceneGraphField);
  // Cleared only while the object exists; writing the flag after its deletion would touch freed
  // memory.
  if (self) mCopyingFields = false;
  return self && from;
}

// Applies a record from a file to this object, which must already be in a scene. As with clone(),
// the object keeps its own serial and is not mounted by the record.
bool c2dSceneObject::loadCopy(const char* fileName) {
  if (!mSceneGraph) {
    Con::warnf("c2dSceneObject::loadCopy() - Cannot Load a copy; not in a scene!");
    return false;
  }
  char path[1024];
  c2dRecord::expandPath(path, fileName, false);
  // A missing resource manager is treated like a file that could not be opened.
  Stream* stream = ResourceManager ? ResourceManager->openStream(path) : nullptr;
  if (!stream) {
    Con::warnf("c2dSceneObject::loadCopy() - Could not Open File '%s' for Copy.", path);
    return false;
  }
  c2dLoadedObjects none;
  const bool ok = loadStream(*stream, mSceneGraph, none, true);
  // Closed on every path, also after a failed read.
  ResourceManager->closeStream(stream);
  // Nothing from here on uses a member, because a false result can mean that the object was
  // deleted while loading.
  if (!ok) {
    Con::warnf("c2dSceneObject::loadCopy() - Error Loading Copy!");
    return false;
  }
  return true;
}

// Writes the reference and record that loadCopy() reads back. A mounted object is stored without a
// usable parent, since the parent is not part of this save.
bool c2dSceneObject::saveCopy(const char* fileName) {
  if (!mSceneGraph) {
    Con::warnf("c2dSceneObject::saveCopy() - Cannot Save a Copy; not in a scene!");
    return false;
  }
  char path[1024];
  c2dRecord::expandPath(path, fileName, true);
  SafeFile file;
  if (!file.open(path, "c2dSceneObject::saveCopy()")) {
    Con::warnf("c2dSceneObject::saveCopy() - Could not open File '%s' for Copy.", path);
    return false;
  }
  // The result of the save is handed to commit(), so a failed write and a failed commit end in the
  // same warning and return false.
  if (!file.commit(saveStream(file.stream(), c2dSceneGraph::raiseSaveKey(), 1))) {
    Con::warnf("c2dSceneObject::saveCopy() - Error Saving Copy!");
    return false;
  }
  return true;
}
