/*
 * Turns elapsed time into a frame of an image map for one playing animation. playAnimation checks
 * the data block, its map and its times before it changes a member, then picks a start time and
 * runs updateAnimation with a zero step so that a frame is ready at once. updateAnimation moves
 * the time, ends or restores an animation that does not cycle, and caches the texture and areas of
 * the frame it lands on. The ping-pong direction lives in the data block, so controllers playing
 * the same block share it. The record stores names, not times, and loading goes through
 * playAnimation again.
 */
#include "C2D/sprites/c2dAnimationController.h"

#include <algorithm>
#include <cmath>

#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dStreamRecord.h"
#include "console/console.h"
#include "console/simManager.h"
#include "math/mRandom.h"

namespace {

const char* animationName(const SimObject* object) {
  const char* name = object ? object->getName() : nullptr;
  return name ? name : "";
}

// A play needs a positive, finite time per frame; a script may have changed
// "animationTime" without recalculating the animation.
bool usableTimes(F32 total, F32 frameTime) {
  // Both values are checked because a tiny positive total can still underflow to zero once divided
  // by the frame count. NaN fails the comparison with zero, while infinity passes it and is caught
  // by isfinite.
  return total > 0.0f && std::isfinite(total) && frameTime > 0.0f && std::isfinite(frameTime);
}

}  // namespace

c2dAnimationController::c2dAnimationController()
    : mAnimationName(StringTable->insert("")), mLastAnimationName(StringTable->insert("")) {}

c2dAnimationController::~c2dAnimationController() {
  mFrameTexture.release();
  mImageMapRef.release();
  // The block holds the address of this member, so it has to forget it before the controller's
  // memory goes.
  if (mDatablock) mDatablock->unregisterReference(&mDatablock);
  mDatablock = nullptr;
}

c2dAnimationDatablock* c2dAnimationController::getDatablock() const {
  return static_cast<c2dAnimationDatablock*>(mDatablock);
}

bool c2dAnimationController::isValidForDrawing() const {
  const c2dAnimationDatablock* db = getDatablock();
  if (!db) return false;
  const c2dImageMapDatablock* map = db->getImageMap();
  // A map whose recompile failed has no frames until it compiles again.
  return map && map->getIsValid() && map->getFrameTotal() > 0;
}

bool c2dAnimationController::reachedEnd() const {
  // The tolerance absorbs rounding from summed ticks: with a total of 2 s, a time of 1.99995
  // already counts as the end.
  return mTime > mTotalTime || std::fabs(mTime - mTotalTime) < 0.0001f;
}

bool c2dAnimationController::playAnimation(const char* name, bool autoRestore, S32 frameIndex, bool mergeTime) {
  if (!name || !*name) return false;
  c2dAnimationDatablock* db = nullptr;
  Sim::findObject(name, db);
  if (!db || !db->getIsValid()) {
    Con::warnf("c2dAnimationController::playAnimation() - Invalid c2dAnimationDatablock datablock (%s)", name);
    return false;
  }
  const U32 count = db->getFrameList().size();
  if (count == 0) {
    Con::warnf("c2dAnimationController::playAnimation() - Cannot play c2dAnimationDatablock datablock (%s) - "
               "Animation has no frames!",
               name);
    return false;
  }
  c2dImageMapDatablock* map = db->getImageMap();
  if (!map || !map->getIsValid()) {
    Con::warnf("c2dAnimationController::playAnimation() - Animation doesn't have a valid imageMap datablock! (%s)",
               name);
    return false;
  }
  const F32 total = db->getAnimationTime();
  // Worked out from the current fields rather than taken from the block's stored frame time, which
  // dates from its last calculation. A total of 2 s over 8 entries gives 0.25 s.
  const F32 frameTime = total / F32(count);
  if (!usableTimes(total, frameTime)) {
    Con::warnf("c2dAnimationController::playAnimation() - Cannot play c2dAnimationDatablock datablock (%s) - "
               "Invalid animationTime (%g)!",
               name, double(total));
    return false;
  }

  // Stays at -1 when there is nothing to merge. It must be taken before mTotalTime is replaced
  // below: 0.5 s into a 2 s animation is 0.25, which becomes 1 s in a 4 s one.
  F32 fraction = -1.0f;
  if (c2dAnimationDatablock* old = getDatablock(); old && old->getIsValid()) {
    if (mergeTime && mTotalTime > 0.0f) fraction = mTime / mTotalTime;
    // On the restore path name is the old value of this member; the parameter keeps its own
    // pointer, so the overwrite does not change what gets played.
    mLastAnimationName = mAnimationName;
    mImageMapRef.release();
  }

  mAnimationName = StringTable->insert(name);
  // Replaying the same block keeps the one registration it has, so a single unregister is enough
  // later.
  if (mDatablock != db) {
    if (mDatablock) mDatablock->unregisterReference(&mDatablock);
    mDatablock = db;
    mDatablock->registerReference(&mDatablock);
  }
  mImageMapRef.set(map);

  // These three are fixed for the whole play; a field changed in the block later takes effect at
  // the next playAnimation.
  mLastFrame = S32(count) - 1;
  mFrameTime = frameTime;
  mTotalTime = total;

  if (mergeTime && fraction >= 0.0f) {
    mTime = mTotalTime * fraction;
  } else if (frameIndex != -1) {
    if (frameIndex < 0 || frameIndex > mLastFrame) {
      Con::warnf("c2dAnimationController::playAnimation() - Specified Start-Frame Invalid! (frame#%d of %d in %s)",
                 frameIndex, mLastFrame, mAnimationName);
      frameIndex = 0;
    }
    mTime = F32(frameIndex) * mFrameTime;
  } else if (db->getRandomStart()) {
    // The factor keeps even a draw of 1 below the total: 1.998 s of 2 s still falls in the last of
    // 8 frames.
    mTime = MRandom::scene().randF() * (0.999f * mTotalTime);
  } else {
    S32 start = db->getStartFrame();
    if (start < 0 || start > mLastFrame) {
      Con::warnf("c2dAnimationController::playAnimation() - Animation Start-Frame Invalid; Starting at frame#0! "
                 "(frame#%d of %d in %s)",
                 start, mLastFrame, mAnimationName);
      // Written back to the shared block, so the next play of it starts at 0 without this warning.
      db->setStartFrame(0);
      start = 0;
    }
    mTime = F32(start) * mFrameTime;
  }

  mLastInvalidFrame = 0;
  // No index equals -1, so the first frame selected counts as new. mFinished must also be cleared
  // before the update below, which returns at once while it is set.
  mCurrentFrame = -1;
  mAutoRestore = autoRestore;
  mFinished = false;
  updateAnimation(0.0f);
  return true;
}

bool c2dAnimationController::updateAnimation(F32 elapsed) {
  if (mFinished || !isValidForDrawing()) return false;
  c2dAnimationDatablock* db = getDatablock();
  if (db->getFrameList().empty()) return false;

  F32 time = mTime;
  if (db->getPingPong()) {
    if (db->getPlayForward()) {
      time += elapsed;
      if (time > mTotalTime) time = mTotalTime;
    } else {
      // Not clamped, unlike the forward step: a time below zero is what tells the code further
      // down to turn round.
      time -= elapsed;
    }
  } else if (!mPaused) {
    time += elapsed;
  }
  // An endless or undefined step (a huge speed factor) is no time at all.
  if (!std::isfinite(time)) return false;
  mTime = time;

  if (!db->getAnimationCycle() && reachedEnd()) {
    mFinished = true;
    bool restored = false;
    if (mAutoRestore) {
      // Plays no script: the restored animation simply takes over.
      restored = playAnimation(mLastAnimationName, false, -1, false);
      if (restored) {
        db = getDatablock();
        if (!db || db->getFrameList().empty() || !isValidForDrawing()) return false;
      }
    }
    // Half a frame before the end keeps the last frame showing: 1.875 s at 0.25 s per frame gives
    // index 7 of 8, while the full 2 s would wrap to index 0.
    if (!restored) mTime = mTotalTime - mFrameTime * 0.5f;
  }

  const bool pingPong = db->getPingPong();
  // A cycling animation lets mTime grow and wraps only here: 2.3 s of 2 s becomes 0.3 s, which is
  // index 1 at 0.25 s per frame.
  mWrappedTime = std::fmod(mTime, mTotalTime);
  S32 index;
  if (pingPong && reachedEnd()) {
    index = mLastFrame;
  } else {
    const F32 position = mWrappedTime / mFrameTime;
    if (!std::isfinite(position)) return false;
    // Clamped first because converting a float outside the range of S32 is undefined.
    index = S32(std::clamp(position, -1.0e6f, 1.0e6f));
  }

  bool belowStart = false;
  if (index < 0 || index > mLastFrame) {
    if (!pingPong) {
      // Warns once per bad index instead of on every tick; the frame cached earlier stays in
      // place.
      if (index != mLastInvalidFrame) {
        Con::warnf("c2dAnimationController::updateAnimation() - Invalid Frame#%d Selected for Animation (%s)", index,
                   animationName(db));
        mLastInvalidFrame = index;
      }
      return false;
    }
    // A backward step past the start shows the first frame and turns forward.
    if (index < 0) {
      db->setPlayForward(true);
      belowStart = true;
      index = 0;
    } else {
      db->setPlayForward(false);
      index = mLastFrame;
    }
  }

  // The list may have been rebuilt shorter since the play: its last entry
  // stands in for anything past its end.
  const Vector<S32>& list = db->getFrameList();
  c2dImageMapDatablock* map = db->getImageMap();
  const U32 entry = U32(list[std::min(U32(index), list.size() - 1)]);
  // Neither subtraction can wrap: the list was checked for being empty, and isValidForDrawing
  // requires at least one frame in the map.
  const U32 frame = std::min(entry, map->getFrameTotal() - 1);
  mFrameTexture = map->getFrameTexture(frame);
  mFrameArea = map->getFrameTextureArea(frame);
  mFramePixels = map->getFramePixelArea(frame);
  mFrameIndex = index;

  // Compares positions in the list, not image frames, so two neighbouring entries with the same
  // frame still report a change.
  const bool changed = index != mCurrentFrame;
  mCurrentFrame = index;

  if (pingPong && (reachedEnd() || mTime < 0.0f)) {
    // belowStart tells a turn already made at the start from a forward pass reaching its end;
    // without it the direction would flip back at once. A small undershoot such as -0.01 s
    // truncates to index 0 and is turned round in the other branch.
    if (db->getPlayForward() && !belowStart) {
      db->setPlayForward(false);
    } else {
      db->setPlayForward(true);
      mTime = 0.0f;
    }
  }
  return changed;
}

void c2dAnimationController::setAnimationFrame(U32 index) {
  if (mFinished || !isValidForDrawing()) {
    Con::warnf("c2dAnimationController::setAnimationFrame() - Cannot set frame; animation is finished or is invalid!");
    return;
  }
  // A negative number from script arrives as a huge unsigned value and is refused here too.
  if (index > U32(mLastFrame)) {
    Con::warnf("c2dAnimationController::setAnimationFrame() - Animation Frame-Index Invalid (frame#%d of %d in %s)",
               S32(index), mLastFrame, mAnimationName);
    return;
  }
  mTime = F32(index) * mFrameTime;
  // This records the new index as current, so the next tick does not report the jump itself as a
  // frame change.
  updateAnimation(0.0f);
}

// ---- the record ------------------------------------------------------------------

namespace {

const c2dRecordVersion<c2dAnimationController> kControllerVersions[] = {
    {1, false, &c2dAnimationController::readRecordV1, &c2dAnimationController::writeRecordV1}};
const c2dRecordFormat<c2dAnimationController> kControllerRecord{"c2dAnimationController", "2DAC",
                                                                kControllerVersions};

}  // namespace

bool c2dAnimationController::saveStream(Stream& stream, U32 saveKey) {
  if (saveKey == mLastSavedKey) return true;
  mLastSavedKey = saveKey;
  return c2dWriteRecord(*this, kControllerRecord, stream, saveKey);
}

bool c2dAnimationController::loadStream(Stream& stream) {
  c2dLoadedObjects none;
  return c2dReadRecord(*this, kControllerRecord, stream, c2dRecordLoad{nullptr, none, false});
}

bool c2dAnimationController::writeRecordV1(Stream& stream, U32) {
  if (!stream.write(U8(mFinished ? 1 : 0))) return false;
  // A finished controller is just this one byte; readRecordV1 stops at the same point, so the two
  // must change together.
  if (mFinished) return true;
  if (!stream.write(U8(mAutoRestore ? 1 : 0))) return false;
  if (mAutoRestore && !stream.writeString(mLastAnimationName)) return false;
  return stream.writeString(mAnimationName);
}

bool c2dAnimationController::readRecordV1(Stream& stream, const c2dRecordLoad&) {
  U8 finished = 0;
  if (!stream.read(&finished)) return false;
  if (finished) {
    mFinished = true;
    return true;
  }
  U8 autoRestore = 0;
  char lastName[256] = "";
  char name[256];
  if (!stream.read(&autoRestore)) return false;
  if (autoRestore && !c2dRecord::readShortString(stream, lastName)) return false;
  if (!c2dRecord::readShortString(stream, name)) return false;
  // A name that no longer plays keeps the controller as it was (with the
  // play's warning): the rest of the scene still loads.
  if (playAnimation(StringTable->insert(name, false), autoRestore != 0, -1, false) && autoRestore) {
    // The saved one, also over a controller that was already playing.
    mLastAnimationName = StringTable->insert(lastName, false);
  }
  return true;
}
