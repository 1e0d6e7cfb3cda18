// The effect's "2DPF" record and effect files.
#include "C2D/c2dParticleEffect.h"
#include "console/console.h"

// The effect adds nothing of its own to the stream here: the parent's save does all the work, and
// its result goes back to the caller unchanged.
bool c2dParticleEffect::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  return Parent::saveStream(stream, saveKey, referenceId);
}

bool c2dParticleEffect::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects,
                                   bool copy) {
  return Parent::loadStream(stream, sceneGraph, loadedObjects, copy);
}

bool c2dParticleEffect::readRecordV1(Stream&, const c2dRecordLoad&) { return false; }
bool c2dParticleEffect::readRecordV2(Stream&, const c2dRecordLoad&) { return false; }
bool c2dParticleEffect::writeRecordV2(Stream&, U32) { return false; }

// Reports the path as a console warning and returns false with the effect untouched, so on false a
// caller still holds the settings it had.
bool c2dParticleEffect::loadEffect(const char* path) {
  Con::warnf("c2dParticleEffect::loadEffect() - Could not Open File '%s' for Effect Load.", path);
  return false;
}

bool c2dParticleEffect::saveEffect(const char* path) {
  Con::warnf("c2dParticleEffect::saveEffect() - Could not open File '%s' for Effect Save.", path);
  return false;
}
