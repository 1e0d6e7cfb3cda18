#pragma once
// Plays one animation data block: keeps the animation time, turns it into a
// frame of the image map and holds that frame's texture ready for drawing.
// A plain member of whatever shows the animation (animated sprites, tiles,
// particles), which calls updateAnimation once per tick.
#include "C2D/imagemaps/c2dImageMapPacker.h"
#include "C2D/imagemaps/c2dImageMapRef.h"
#include "console/simObject.h"
#include "core/stringTable.h"
#include "qgl/textureManager.h"

class c2dAnimationDatablock;
class Stream;
struct c2dRecordLoad;

class c2dAnimationController {
 public:
  c2dAnimationController();
  virtual ~c2dAnimationController();
  c2dAnimationController(const c2dAnimationController&) = delete;
  c2dAnimationController& operator=(const c2dAnimationController&) = delete;

  // Starts the named animation. A frame index of -1 starts by the data
  // block's rules; merge time carries the relative position of a playing
  // animation over. A refused play changes nothing.
  bool playAnimation(const char* name, bool autoRestore, S32 frameIndex, bool mergeTime);
  // Advances the time and selects the frame; whether the shown index changed.
  bool updateAnimation(F32 elapsed);
  // Jumps to the start of an index of the frame list.
  void setAnimationFrame(U32 index);
  void resetTime() { mTime = 0.0f; }
  void setPaused(bool paused) { mPaused = paused; }

  c2dAnimationDatablock* getDatablock() const;
  // Whether there is something to draw: a data block whose image map is
  // there and compiled.
  bool isValidForDrawing() const;
  bool isValidForPlaying() const { return !mFinished && isValidForDrawing(); }

  const TextureHandle& getFrameTexture() const { return mFrameTexture; }
  const TextureArea& getFrameTextureArea() const { return mFrameArea; }
  const PixelArea& getFramePixelArea() const { return mFramePixels; }
  S32 getFrameIndex() const { return mFrameIndex; }
  S32 getCurrentFrame() const { return mCurrentFrame; }
  F32 getTime() const { return mTime; }
  F32 getTotalTime() const { return mTotalTime; }
  F32 getFrameTime() const { return mFrameTime; }
  bool getFinished() const { return mFinished; }
  bool getPaused() const { return mPaused; }
  bool getAutoRestore() const { return mAutoRestore; }
  StringTableEntry getAnimationName() const { return mAnimationName; }
  StringTableEntry getLastAnimationName() const { return mLastAnimationName; }
  // The "2DAC" record: whether it is finished and, if not, what it plays.
  // A loaded controller starts its animation again by the start rules.
  virtual bool loadStream(Stream& stream);
  // Writes nothing under the key of its last save (a shared controller is
  // written once).
  virtual bool saveStream(Stream& stream, U32 saveKey);
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV1(Stream& stream, U32 saveKey);

 private:
  bool reachedEnd() const;

  StringTableEntry mAnimationName;
  // Registered with the data block, so it clears itself when that goes.
  SimObject* mDatablock = nullptr;
  StringTableEntry mLastAnimationName;
  S32 mCurrentFrame = 0;
  c2dImageMapRef mImageMapRef;
  S32 mFrameIndex = 0;
  PixelArea mFramePixels;
  TextureArea mFrameArea;
  TextureHandle mFrameTexture;
  S32 mLastFrame = 0;
  F32 mTime = 0.0f;
  F32 mWrappedTime = 0.0f;
  F32 mTotalTime = 0.0f;
  F32 mFrameTime = 0.0f;
  bool mAutoRestore = false;
  bool mFinished = true;
  S32 mLastInvalidFrame = 0;
  bool mPaused = false;
  U32 mLastSavedKey = 1;
};
