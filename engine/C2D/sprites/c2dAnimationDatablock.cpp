/*
 * Builds the frame list and frame time of an animation from its script fields. onAdd finds the
 * image map by name, registers the pointer to it and runs calculateAnimation, and the block is
 * added only if that sets the valid flag. calculateAnimation can run again after a field has
 * changed, but it keeps the map found by onAdd and does not look the name up again.
 */
#include "C2D/sprites/c2dAnimationDatablock.h"

#include <cmath>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CO_DATABLOCK_V1(c2dAnimationDatablock);

c2dAnimationDatablock::c2dAnimationDatablock()
    : mImageMapName(StringTable->insert("")), mAnimationFrames(StringTable->insert("")) {}

c2dAnimationDatablock::~c2dAnimationDatablock() { setImageMap(nullptr); }

void c2dAnimationDatablock::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dAnimationDatablock D;
  addField("imageMap", TypeString, Offset(mImageMapName, D));
  addField("animationFrames", TypeString, Offset(mAnimationFrames, D));
  addField("animationTime", TypeF32, Offset(mAnimationTime, D));
  addField("animationCycle", TypeBool, Offset(mAnimationCycle, D));
  addField("randomStart", TypeBool, Offset(mRandomStart, D));
  addField("startFrame", TypeS32, Offset(mStartFrame, D));
  addField("pingPong", TypeBool, Offset(mPingPong, D));
  addField("playForward", TypeBool, Offset(mPlayForward, D));
}

const char* c2dAnimationDatablock::nameText() const {
  const char* name = getName();
  return name ? name : "";
}

c2dImageMapDatablock* c2dAnimationDatablock::getImageMap() const {
  return static_cast<c2dImageMapDatablock*>(mImageMap);
}

void c2dAnimationDatablock::setImageMap(c2dImageMapDatablock* map) {
  // The old map is reached through the pointer itself, so it must be unregistered before the
  // pointer is overwritten. Passing null just lets go of the map.
  if (mImageMap) mImageMap->unregisterReference(&mImageMap);
  mImageMap = map;
  if (mImageMap) mImageMap->registerReference(&mImageMap);
}

bool c2dAnimationDatablock::onAdd() {
  // Cleared here because calculateAnimation only ever sets the flag to true.
  mValid = false;
  c2dImageMapDatablock* map = nullptr;
  const char* name = mImageMapName ? mImageMapName : "";
  if (*name) Sim::findObject(name, map);
  setImageMap(map);
  if (map && map->getIsValid()) {
    calculateAnimation();
    return mValid ? Parent::onAdd() : false;
  }
  const char* mapName = map && map->getName() ? map->getName() : "UNKNOWN!";
  Con::warnf("c2dAnimationDatablock::onAdd() - ImageMap Datablock is invalid, cannot create animation! (%s)", mapName);
  // Also drops a map that was found but is not valid, so a refused block stays registered with
  // none.
  setImageMap(nullptr);
  return false;
}

void c2dAnimationDatablock::calculateAnimation() {
  mFrameList.clear();
  c2dImageMapDatablock* map = getImageMap();
  if (!map) return;

  // A pass of no time, a negative or an endless one has no frame time: every
  // controller would divide by it.
  if (!(mAnimationTime > 0.0f) || !std::isfinite(mAnimationTime)) {
    Con::warnf("c2dAnimationDatablock::calculateAnimation() - Invalid animationTime (%g) for animation (%s); it "
               "must be a number above zero!",
               double(mAnimationTime), nameText());
    return;
  }

  const U32 count = map->getFrameTotal();
  const char* frames = mAnimationFrames ? mAnimationFrames : "";
  const U32 words = c2dGetStringElementCount(frames);
  if (words > 0) {
    const char* mapName = map->getName() ? map->getName() : "";
    for (U32 i = 0; i < words; ++i) {
      const S32 frame = Platform::atoi(c2dGetStringElement(frames, i));
      // The unsigned cast rejects negative numbers in the same test. With a map of 4 frames, "0 1
      // 5 2" gives the list 0, 1, 2.
      if (U32(frame) < count) {
        mFrameList.push_back(frame);
      } else {
        Con::printf(
            "c2dAnimationDatablock::calculateAnimation() - Skipping invalid frame #%d for animation (%s) using "
            "imageMap (%s) which only has frame(s) #0 to #%d!",
            frame, nameText(), mapName, S32(count) - 1);
      }
    }
    if (mFrameList.empty()) {
      Con::warnf("c2dAnimationDatablock::calculateAnimation() - Invalid c2dAnimationDatablock datablock (%s) - "
                 "Animation has no valid frames!",
                 nameText());
      return;
    }
  } else {
    // With no words in the field, the whole map plays in order.
    for (U32 f = 0; f < count; ++f) mFrameList.push_back(S32(f));
  }
  // An image map without frames gives no list either.
  if (mFrameList.empty()) return;

  // Time is shared among list entries, not map frames: "0 1 1 2" over 2 s gives 0.5 s each, so
  // frame 1 shows for a full second.
  const F32 frameTime = mAnimationTime / F32(mFrameList.size());
  // The time is positive and finite by now, but a tiny one can still underflow to zero in the
  // division.
  if (!(frameTime > 0.0f)) {
    Con::warnf("c2dAnimationDatablock::calculateAnimation() - Invalid animationTime (%g) for animation (%s); it "
               "must be a number above zero!",
               double(mAnimationTime), nameText());
    // Controllers refuse to play an empty list, so none of them gets to use this time.
    mFrameList.clear();
    return;
  }
  mValid = true;
  mFrameTime = frameTime;
}

//-----------------------------------------------------------------------------
// Script interface
