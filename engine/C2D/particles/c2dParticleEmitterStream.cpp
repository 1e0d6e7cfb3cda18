// The emitter's "2DPE" record (versions 1 to 3; 3 written) and emitter files.
#include <cmath>
#include <cstring>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "core/resManager.h"

namespace {

// Saves and loads an emitter as a versioned record, inside a larger stream or as a file of its
// own. The table pairs each version with its reader, and version 3 also has the writer; the three
// readers share readRecordBody, which skips fields the older versions lack. The record runs from
// graphs through settings and image or animation to the live particles. It carries no field names,
// so writeRecordV3 and readRecordBody must agree on the order, as must writeParticle and
// readParticle.
const c2dRecordVersion<c2dParticleEmitter> kEmitterVersions[] = {
    {1, true, &c2dParticleEmitter::readRecordV1, nullptr},
    {2, false, &c2dParticleEmitter::readRecordV2, nullptr},
    {3, false, &c2dParticleEmitter::readRecordV3, &c2dParticleEmitter::writeRecordV3},
};
const c2dRecordFormat<c2dParticleEmitter> kEmitterRecord{"c2dParticleEmitter", "2DPE", kEmitterVersions};

// Stops at the first failure, so y is not written after a failed x.
bool writePoint(Stream& stream, const Point2F& p) { return stream.write(p.x) && stream.write(p.y); }

// The settings of fields 5 to 26, read whole before any is stored.
struct EmitterSettings {
  char name[256];
  Point2F corners[4];
  F32 emissionTime = 0;
  // Flags are held as bytes, as in the stream, and turned into bool by a test against 0 when
  // stored.
  U8 paused = 0, fixedAspect = 0;
  Point2F forceDirection;
  F32 forceAngle = 0;
  U32 orientation = 0;
  F32 alignOffset = 0;
  U8 keepAligned = 0;
  F32 randomOffset = 0, randomArc = 0, fixedOffset = 0;
  U32 emitterType = 0;
  Point2F pivot;
  // In stream order: effect emission, linked rotation, intense, single particle, attached
  // position, attached rotation, first in front.
  U8 flags[7] = {};
  // The blending fields and collisions stand apart from flags because they depend on the record's
  // version.
  U8 blending = 0;
  U32 srcBlend = 0, dstBlend = 0;
  U8 collisions = 0;
  U8 usingAnimation = 0;
};

// One particle as stored; the previous, current and render positions and
// the collided flag are not.
struct StoredParticle {
  // The members follow the stream order. Their floats add up to the 33 counted in kParticleBytes,
  // so a new field must change that number too.
  F32 lifetime = 0, age = 0;
  Point2F position, velocity;
  F32 rotation = 0;
  Point2F vertices[4];
  F32 matrix[4] = {};
  Point2F lastMatrixSize, size;
  F32 speed = 0, spin = 0, fixedForce = 0, randomMotion = 0;
  Point2F baseSize;
  F32 baseSpeed = 0, baseSpin = 0, baseFixedForce = 0, baseRandomMotion = 0;
  ColorF colour;
};

bool readParticle(Stream& stream, StoredParticle& p) {
  bool ok = c2dReadFinite(stream, p.lifetime) && c2dReadFinite(stream, p.age) && c2dReadFinite(stream, p.position) &&
            c2dReadFinite(stream, p.velocity) && c2dReadFinite(stream, p.rotation);
  // Once a read fails, ok ends this loop and the next, and the return below reads nothing further.
  for (U32 i = 0; ok && i < 4; ++i) ok = c2dReadFinite(stream, p.vertices[i]);
  for (U32 i = 0; ok && i < 4; ++i) ok = c2dReadFinite(stream, p.matrix[i]);
  return ok && c2dReadFinite(stream, p.lastMatrixSize) && c2dReadFinite(stream, p.size) && c2dReadFinite(stream, p.speed) &&
         c2dReadFinite(stream, p.spin) && c2dReadFinite(stream, p.fixedForce) && c2dReadFinite(stream, p.randomMotion) &&
         c2dReadFinite(stream, p.baseSize) && c2dReadFinite(stream, p.baseSpeed) && c2dReadFinite(stream, p.baseSpin) &&
         c2dReadFinite(stream, p.baseFixedForce) && c2dReadFinite(stream, p.baseRandomMotion) && stream.read(&p.colour);
}

// Mirrors readParticle field for field; a change here without one there shifts everything that
// follows in the stream.
bool writeParticle(Stream& stream, const c2dParticleNode& p) {
  bool ok = stream.write(p.lifetime) && stream.write(p.age) && writePoint(stream, p.position) &&
            writePoint(stream, p.velocity) && stream.write(p.rotation);
  for (U32 i = 0; ok && i < 4; ++i) ok = writePoint(stream, p.vertices[i]);
  for (U32 i = 0; ok && i < 4; ++i) ok = stream.write(p.matrix[i]);
  return ok && writePoint(stream, p.lastMatrixSize) && writePoint(stream, p.size) && stream.write(p.speed) &&
         stream.write(p.spin) && stream.write(p.fixedForce) && stream.write(p.randomMotion) &&
         writePoint(stream, p.baseSize) && stream.write(p.baseSpeed) && stream.write(p.baseSpin) &&
         stream.write(p.baseFixedForce) && stream.write(p.baseRandomMotion) && stream.write(p.colour);
}

// The smallest particle record: 33 floats and the colour.
constexpr U32 kParticleBytes = 33 * 4 + 4;

}  // namespace

//-----------------------------------------------------------------------------
// The record

bool c2dParticleEmitter::saveStream(Stream& stream, U32 saveKey, U32 /*referenceId*/) {
  // An emitter reached twice under one save key is written once; the second call succeeds without
  // output.
  if (S32(saveKey) == mLastSaveKey) return true;
  // Noted before the write, so an arrival during it under the same key stops at the test above.
  mLastSaveKey = S32(saveKey);
  return c2dWriteRecord(*this, kEmitterRecord, stream, saveKey);
}

bool c2dParticleEmitter::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loaded,
                                    bool copy) {
  return c2dReadRecord(*this, kEmitterRecord, stream, c2dRecordLoad{sceneGraph, loaded, copy});
}

bool c2dParticleEmitter::readRecordV1(Stream& stream, const c2dRecordLoad& load) {
  // The table's readers take no version number, so each of these three small methods supplies its
  // own.
  return readRecordBody(stream, load, 1);
}

bool c2dParticleEmitter::readRecordV2(Stream& stream, const c2dRecordLoad& load) {
  return readRecordBody(stream, load, 2);
}

bool c2dParticleEmitter::readRecordV3(Stream& stream, const c2dRecordLoad& load) {
  return readRecordBody(stream, load, 3);
}

bool c2dParticleEmitter::writeRecordV3(Stream& stream, U32 saveKey) {
  // The graphs lead the record, since the reader loads them before any setting.
  if (!mGraphTable.saveStream(stream, saveKey, 0)) return false;
  if (!stream.writeString(mEmitterName)) return false;
  for (const Point2F& corner : mQuadCorners)
    if (!writePoint(stream, corner)) return false;
  const bool settings =
      stream.write(mParticleEmissionTime) && stream.write(c2dFlagByte(mPaused)) && stream.write(c2dFlagByte(mFixedAspect)) &&
      writePoint(stream, mFixedForceDirection) && stream.write(mFixedForceAngle) &&
      stream.write(U32(mParticleOrientation)) && stream.write(mAlignAngleOffset) &&
      stream.write(c2dFlagByte(mAlignKeepAligned)) && stream.write(mRandomAngleOffset) && stream.write(mRandomArc) &&
      stream.write(mFixedAngleOffset) && stream.write(U32(mEmitterType)) && writePoint(stream, mPivotPoint) &&
      stream.write(c2dFlagByte(mUseEffectEmission)) && stream.write(c2dFlagByte(mLinkEmissionRotation)) &&
      stream.write(c2dFlagByte(mIntenseParticles)) && stream.write(c2dFlagByte(mSingleParticle)) &&
      stream.write(c2dFlagByte(mAttachPositionToEmitter)) && stream.write(c2dFlagByte(mAttachRotationToEmitter)) &&
      stream.write(c2dFlagByte(mFirstInFrontOrder)) && stream.write(c2dFlagByte(mPaused)) && stream.write(c2dFlagByte(mBlending)) &&
      stream.write(mSrcBlendFactor) && stream.write(mDstBlendFactor) &&
      stream.write(c2dFlagByte(mEmitterCollisionStatus)) && stream.write(c2dFlagByte(mUsingAnimation));
  if (!settings) return false;
  // The flag written just before tells the reader which of the two layouts follows: controller and
  // name, or image name and frame.
  if (mUsingAnimation) {
    if (!mAnimationController.saveStream(stream, saveKey) || !stream.writeString(mAnimationName)) return false;
  } else if (!stream.writeString(mImageMapName) || !stream.write(mFrame)) {
    return false;
  }
  // The reader takes exactly this many particle records, so the count must equal the number of
  // nodes in the list walked below.
  if (!stream.write(U32(mActiveParticleCount))) return false;
  // Oldest first, so that a read, which links each at the head, keeps the order.
  finishQuads();
  for (c2dParticleNode* p = mLiveSentinel.previous; p != &mLiveSentinel; p = p->previous) {
    if (!writeParticle(stream, *p)) return false;
    // Each particle's animation follows directly on its own record, where the reader looks for it.
    if (mUsingAnimation && !particleAnimation(p).saveStream(stream, saveKey)) return false;
  }
  return true;
}

bool c2dParticleEmitter::readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version) {
  // The old particles go first, so a load that fails later leaves the emitter without any.
  freeAllParticles();

  if (!mGraphTable.loadStream(stream, load, "c2dParticleEmitter")) return false;

  // The settings are collected here first, so a stream that ends among them leaves the emitter's
  // own settings as they were.
  EmitterSettings s;
  // Fields an older version lacks keep their values.
  s.blending = c2dFlagByte(mBlending);
  s.srcBlend = mSrcBlendFactor;
  s.dstBlend = mDstBlendFactor;
  s.collisions = c2dFlagByte(mEmitterCollisionStatus);
  if (!c2dRecord::readShortString(stream, s.name)) return false;
  for (Point2F& corner : s.corners)
    if (!c2dReadFinite(stream, corner)) return false;
  bool ok = c2dReadFinite(stream, s.emissionTime) && stream.read(&s.paused) && stream.read(&s.fixedAspect) &&
            c2dReadFinite(stream, s.forceDirection) && c2dReadFinite(stream, s.forceAngle) &&
            stream.read(&s.orientation) && c2dReadFinite(stream, s.alignOffset) && stream.read(&s.keepAligned) &&
            c2dReadFinite(stream, s.randomOffset) && c2dReadFinite(stream, s.randomArc) &&
            c2dReadFinite(stream, s.fixedOffset) && stream.read(&s.emitterType) && c2dReadFinite(stream, s.pivot);
  for (U32 i = 0; ok && i < 7; ++i) ok = stream.read(&s.flags[i]);
  // The paused byte occurs twice in the record. Both reads land in the same field, so the later
  // one counts; the writer puts the same value in both.
  ok = ok && stream.read(&s.paused);
  // Version 2 added these 9 bytes, one flag and two 4-byte factors, and version 3 the single
  // collision byte. Reading them from an older record would swallow the fields behind them.
  if (ok && version >= 2) ok = stream.read(&s.blending) && stream.read(&s.srcBlend) && stream.read(&s.dstBlend);
  if (ok && version >= 3) ok = stream.read(&s.collisions);
  ok = ok && stream.read(&s.usingAnimation);
  if (!ok) return false;

  setEmitterName(s.name);
  for (U32 i = 0; i < 4; ++i) mQuadCorners[i] = s.corners[i];
  mParticleEmissionTime = s.emissionTime;
  mPaused = s.paused != 0;
  mFixedAspect = s.fixedAspect != 0;
  mFixedForceDirection = s.forceDirection;
  mFixedForceAngle = s.forceAngle;
  mParticleOrientation = S32(s.orientation);
  mAlignAngleOffset = s.alignOffset;
  mAlignKeepAligned = s.keepAligned != 0;
  mRandomAngleOffset = s.randomOffset;
  mRandomArc = s.randomArc;
  mFixedAngleOffset = s.fixedOffset;
  mEmitterType = S32(s.emitterType);
  // Taken as stored: the corners above are not derived again.
  mPivotPoint = s.pivot;
  mUseEffectEmission = s.flags[0] != 0;
  mLinkEmissionRotation = s.flags[1] != 0;
  mIntenseParticles = s.flags[2] != 0;
  mSingleParticle = s.flags[3] != 0;
  mAttachPositionToEmitter = s.flags[4] != 0;
  mAttachRotationToEmitter = s.flags[5] != 0;
  mFirstInFrontOrder = s.flags[6] != 0;
  mBlending = s.blending != 0;
  mSrcBlendFactor = s.srcBlend;
  mDstBlendFactor = s.dstBlend;
  mEmitterCollisionStatus = s.collisions != 0;
  mUsingAnimation = s.usingAnimation != 0;

  if (mUsingAnimation) {
    char name[256];
    // The controller's record comes before the name, as written.
    if (!mAnimationController.loadStream(stream) || !c2dRecord::readShortString(stream, name)) return false;
    // Not restarted: the controller's record has played it already.
    mAnimationName = StringTable->insert(name);
  } else {
    char name[256];
    U32 frame = 0;
    if (!c2dRecord::readShortString(stream, name) || !stream.read(&frame)) return false;
    // A refusal (with its warning) keeps the previous image; the name and
    // frame are the record's all the same.
    setImageMap(name, frame);
    // The name sits in a local buffer, so the string table's entry is kept instead.
    mImageMapName = StringTable->insert(name);
    mFrame = frame;
  }

  U32 count = 0;
  if (!stream.read(&count)) return false;
  // Particles need a parent effect, but a record with none of them loads without one.
  if (count && !mParentEffect) return false;
  // The count is the stream's word: a particle is made only once its record is in.
  for (U32 i = 0; i < count; ++i) {
    StoredParticle stored;
    // A record takes at least 33 * 4 + 4 = 136 bytes. If the count says a million and 300 bytes
    // remain, without animations two particles are made and the third is refused.
    if (!c2dRecord::bytesLeft(stream, kParticleBytes) || !readParticle(stream, stored)) return false;
    // Each new node goes in at the head, and the records run from oldest to newest, so the last
    // one read ends up first again.
    c2dParticleNode* p = createParticle();
    if (!p) return false;
    p->lifetime = stored.lifetime;
    p->age = stored.age;
    p->position = stored.position;
    p->velocity = stored.velocity;
    p->rotation = stored.rotation;
    for (U32 k = 0; k < 4; ++k) {
      p->vertices[k] = stored.vertices[k];
      p->matrix[k] = stored.matrix[k];
    }
    p->lastMatrixSize = stored.lastMatrixSize;
    // Vertices and matrix both come from the record, so no rebuild is pending for this particle.
    p->matrixPending = false;
    p->size = stored.size;
    p->speed = stored.speed;
    p->spin = stored.spin;
    p->fixedForce = stored.fixedForce;
    p->randomMotion = stored.randomMotion;
    p->baseSize = stored.baseSize;
    p->baseSpeed = stored.baseSpeed;
    p->baseSpin = stored.baseSpin;
    p->baseFixedForce = stored.baseFixedForce;
    p->baseRandomMotion = stored.baseRandomMotion;
    p->colour = stored.colour;
    // Its fresh record stood at the effect: it moves on from where it was saved.
    p->previousPosition = p->currentPosition = p->renderPosition = p->position;
    if (mUsingAnimation && !particleAnimation(p).loadStream(stream)) return false;
  }
  return true;
}

//-----------------------------------------------------------------------------
// Emitter files

bool c2dParticleEmitter::saveEmitter(const char* path) {
  if (!mParentEffect) {
    Con::warnf("c2dParticleEmitter::saveEmitter() - The emitter is not part of a Scene!");
    return false;
  }
  // "onStopEffect" may delete the effect, and this emitter with it.
  SimObjectPtr<c2dParticleEmitter> self(this);
  // The write callback raises the save key first; under the emitter's last key saveStream would
  // report success with nothing written.
  return c2dSaveParticleFile(
      path, "c2dParticleEmitter::saveEmitter()", "Emitter", "Emitter",
      [&] {
        mParentEffect->stopEffect(false, false);
        // self is tested first because after a deletion mParentEffect itself could no longer be
        // read.
        return !self.isNull() && mParentEffect != nullptr;
      },
      [&](Stream& stream) { return saveStream(stream, c2dSceneGraph::raiseSaveKey(), 1); });
}

bool c2dParticleEmitter::loadEmitter(const char* path) {
  if (!mParentEffect) {
    Con::warnf("c2dParticleEmitter::loadEmitter() - The emitter is not part of a Scene!");
    return false;
  }
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, false);
  // A missing resource manager is treated like a file that cannot be opened.
  Stream* stream = ResourceManager ? ResourceManager->openStream(expanded) : nullptr;
  if (!stream) {
    Con::warnf("c2dParticleEmitter::loadEmitter() - Could not Open File '%s' for Emitter Load.", expanded);
    return false;
  }
  // A lone emitter file has no earlier objects to refer to, so the loader gets an empty
  // collection.
  c2dLoadedObjects none;
  // The result is kept, not returned at once, so that the stream is closed after a failed load as
  // well.
  const bool ok = loadStream(*stream, mParentEffect->getSceneGraph(), none, true);
  ResourceManager->closeStream(stream);
  if (!ok) {
    Con::warnf("c2dParticleEmitter::loadEmitter() - Error Loading Emitter!");
    return false;
  }
  return true;
}
