// The emitter's "2DPE" record and emitter files.
#include "C2D/c2dParticleEmitter.h"
#include "console/console.h"

// Where the effect hands both stream calls to its parent, the emitter answers false itself and
// neither reads from nor writes to the stream.
bool c2dParticleEmitter::saveStream(Stream&, U32, U32) { return false; }

bool c2dParticleEmitter::loadStream(Stream&, c2dSceneGraph*, c2dLoadedObjects&, bool) { return false; }

bool c2dParticleEmitter::readRecordV1(Stream&, const c2dRecordLoad&) { return false; }
bool c2dParticleEmitter::readRecordV2(Stream&, const c2dRecordLoad&) { return false; }
bool c2dParticleEmitter::readRecordV3(Stream&, const c2dRecordLoad&) { return false; }
bool c2dParticleEmitter::writeRecordV3(Stream&, U32) { return false; }

// The path goes into the console warning and nowhere else; the false result leaves the emitter's
// fields as they were.
bool c2dParticleEmitter::loadEmitter(const char* path) {
  Con::warnf("c2dParticleEmitter::loadEmitter() - Could not Open File '%s' for Emitter Load.", path);
  return false;
}

bool c2dParticleEmitter::saveEmitter(const char* path) {
  Con::warnf("c2dParticleEmitter::saveEmitter() - Could not open File '%s' for Emitter Save.", path);
  return false;
}
