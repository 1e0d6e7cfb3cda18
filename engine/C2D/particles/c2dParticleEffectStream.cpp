// The effect's "2DPF" record (versions 1 and 2; 2 written) and effect files.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/safeFile.h"

namespace {

// Version 1 has no writer, so it can only be read. The two readers share one body, and version 2
// differs only by the collision flag that follows the graph table.
const c2dRecordVersion<c2dParticleEffect> kEffectVersions[] = {
    {1, false, &c2dParticleEffect::readRecordV1, nullptr},
    {2, false, &c2dParticleEffect::readRecordV2, &c2dParticleEffect::writeRecordV2},
};
const c2dRecordFormat<c2dParticleEffect> kEffectRecord{"c2dParticleEffect", "2DPF", kEffectVersions};

// The smallest emitter record: its identifier and version.
constexpr U32 kEmitterHeaderBytes = 8;

}  // namespace

//-----------------------------------------------------------------------------
// The record

bool c2dParticleEffect::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  // The parent's part is handed over as a callback, so the helper decides when it runs. loadStream
  // reads the parent's data before this class's record.
  return c2dSaveChildRecord(*this, kEffectRecord, mEffectRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dParticleEffect::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loaded,
                                   bool copy) {
  // The parent's load can end with this object deleted. `self` is then null, and the test below
  // returns before any member is used.
  SimObjectPtr<c2dParticleEffect> self(this);
  if (!Parent::loadStream(stream, sceneGraph, loaded, copy) || !self) return false;
  return c2dReadRecord(*this, kEffectRecord, stream, c2dRecordLoad{sceneGraph, loaded, copy});
}

bool c2dParticleEffect::readRecordV1(Stream& stream, const c2dRecordLoad& load) {
  return readRecordBody(stream, load, 1);
}

bool c2dParticleEffect::readRecordV2(Stream& stream, const c2dRecordLoad& load) {
  return readRecordBody(stream, load, 2);
}

// The order of these writes is the format: graph table, collision flag, emitter count, emitters,
// then the playing state. readRecordBody reads in the same order, so a field added or moved here
// needs a new version with its own reader.
bool c2dParticleEffect::writeRecordV2(Stream& stream, U32 saveKey) {
  const U32 referenceId = getReferenceId();
  if (!mGraphTable.saveStream(stream, saveKey, referenceId)) return false;
  if (!stream.write(c2dFlagByte(mUseEffectCollisions))) return false;
  // Nothing marks the end of the emitter list, so the loader relies on this count to know where
  // the playing state begins.
  if (!stream.write(U32(mEmitters.size()))) return false;
  for (const EmitterEntry& entry : mEmitters)
    if (!entry.emitter->saveStream(stream, saveKey, 1)) return false;
  return stream.write(c2dFlagByte(mEffectPlaying)) && stream.write(mEffectAge) && stream.write(c2dFlagByte(mWaitingForParticles)) &&
         stream.write(c2dFlagByte(mKillEffect)) && stream.write(U32(mEffectMode)) && stream.write(mEffectTime);
}

// Members are assigned as their values arrive, with no rollback: a false return can leave new
// graphs beside old playing state.
bool c2dParticleEffect::readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version) {
  // Callbacks of the stop and of the emitters' removal and creation may
  // delete the effect: nothing is touched after that.
  SimObjectPtr<c2dParticleEffect> self(this);
  // The list must be empty before the loop, which finds each new emitter by its loop index.
  clearEmitters();
  if (!self) return false;

  if (!mGraphTable.loadStream(stream, load, "c2dParticleEffect")) return false;
  // A version 1 record has no such byte, and reading one would shift every later field. For those
  // records this function leaves mUseEffectCollisions alone.
  if (version >= 2) {
    U8 collisions = 0;
    if (!stream.read(&collisions)) return false;
    mUseEffectCollisions = collisions != 0;
  }

  U32 emitterCount = 0;
  if (!stream.read(&emitterCount)) return false;
  // Emitters are made one by one as their records arrive, never reserved for.
  for (U32 j = 0; j < emitterCount; ++j) {
    // Guards against a count larger than the data: with a count of 1000 and 5 bytes left, the load
    // fails here before another emitter is made.
    if (!c2dRecord::bytesLeft(stream, kEmitterHeaderBytes)) return false;
    addEmitter(nullptr);
    if (!self) return false;
    // Held weakly because the emitter's own load may delete it; it is tested again before it is
    // named.
    SimObjectPtr<c2dParticleEmitter> emitter(getEmitter(S32(j)));
    if (!emitter) {
      // Its record cannot be skipped without reading it: the load ends here.
      Con::warnf("c2dParticleEmitter::loadStream - Unable to properly add emitter from disk");
      return false;
    }
    if (!emitter->loadStream(stream, load.sceneGraph, load.loadedObjects, load.copy) || !self) return false;
    // An emitter stored without a name gets one from its position, so the third becomes
    // "Emitter_2". The largest index gives 18 characters, well within the buffer.
    if (emitter && !*emitter->getEmitterName()) {
      char name[32];
      std::snprintf(name, sizeof name, "Emitter_%u", j);
      emitter->setEmitterName(name);
    }
  }

  // Each value passes through a local, so a failed read leaves its member unchanged.
  U8 playing = 0, waiting = 0, kill = 0;
  F32 age = 0.0f, time = 0.0f;
  U32 mode = 0;
  if (!stream.read(&playing)) return false;
  mEffectPlaying = playing != 0;
  if (!c2dReadFinite(stream, age)) return false;
  mEffectAge = age;
  if (!stream.read(&waiting)) return false;
  mWaitingForParticles = waiting != 0;
  if (!stream.read(&kill)) return false;
  mKillEffect = kill != 0;
  if (!stream.read(&mode)) return false;
  mEffectMode = S32(mode);
  if (!c2dReadFinite(stream, time)) return false;
  // A negative time becomes 0: a stored -3 loads as 0.
  mEffectTime = time > 0.0f ? time : 0.0f;
  return true;
}

//-----------------------------------------------------------------------------
// Effect files

bool c2dParticleEffect::loadEffect(const char* path) {
  if (!getSceneGraph()) {
    Con::warnf("c2dParticleEffect::loadEffect() - Cannot Load-Effect; not in a scene!");
    return false;
  }
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, false);
  // Opened before anything is cleared: a missing file changes nothing.
  Stream* stream = ResourceManager ? ResourceManager->openStream(expanded) : nullptr;
  // Also reached when there is no resource manager.
  if (!stream) {
    Con::warnf("c2dParticleEffect::loadEffect() - Could not Open File '%s' for Effect Load.", expanded);
    return false;
  }
  SimObjectPtr<c2dParticleEffect> self(this);
  c2dLoadedObjects loaded;
  const bool ok = loadStream(*stream, getSceneGraph(), loaded, true);
  // Closed before the result is tested, so success and failure both release the stream. No member
  // is used, so it works even if the load deleted the effect.
  ResourceManager->closeStream(stream);
  if (!ok || !self) {
    // What was read before the failure stays.
    Con::warnf("c2dParticleEffect::loadEffect() - Error Loading Effect/Emitter(s)!");
    return false;
  }
  setLifetime(0.0f);
  // Set only after a full load, and holds the expanded path, not the one the caller gave.
  mEffectFile = StringTable->insert(expanded);
  return true;
}

// Shared save sequence: open the file, stop the source, write, commit. `caller`, `kind` and
// `saving` only feed the messages. Because opening comes first, a path that cannot be opened
// leaves the source running.
bool c2dSaveParticleFile(const char* path, const char* caller, const char* kind, const char* saving,
                         const std::function<bool()>& stop, const std::function<bool(Stream&)>& write) {
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, true);
  SafeFile file;
  if (!file.open(expanded, caller)) {
    Con::warnf("%s - Could not open File '%s' for %s Save.", caller, expanded, kind);
    return false;
  }
  // If `stop` returns false, neither `write` nor `commit` runs. Otherwise `write` runs first, as
  // the argument, and `commit` receives its result.
  if (!stop() || !file.commit(write(file.stream()))) {
    Con::warnf("%s - Error Saving %s!", caller, saving);
    return false;
  }
  return true;
}

bool c2dParticleEffect::saveEffect(const char* path) {
  if (!getSceneGraph()) {
    Con::warnf("c2dParticleEffect::saveEffect() - Cannot Save-Effect; not in a scene!");
    return false;
  }
  SimObjectPtr<c2dParticleEffect> self(this);
  const bool saved = c2dSaveParticleFile(
      path, "c2dParticleEffect::saveEffect()", "Effect", "Effect/Emitter(s)",
      [&] {
        // Stopping comes before writing, so the record holds the state the stop leaves. The stop
        // may delete the effect; returning false then keeps the write callback from using it.
        stopEffect(false, false);
        return !self.isNull();
      },
      [&](Stream& stream) { return saveStream(stream, c2dSceneGraph::raiseSaveKey(), 1); });
  if (!saved) return false;
  // Called last because the script may delete the effect; no member is touched afterwards.
  if (isMethod("onEffectSaved")) Con::executef(this, 1, "onEffectSaved");
  return true;
}
