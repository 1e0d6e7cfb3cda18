#pragma once
// A named animation: which frames of an image map it shows, in which order,
// how long one pass takes and how it loops. Any number of controllers play
// one at once; the ping-pong direction and a reset start frame are the only
// things they write back.
#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "core/tVector.h"

class c2dImageMapDatablock;

class c2dAnimationDatablock : public c2dBaseDatablock {
  typedef c2dBaseDatablock Parent;

 public:
  c2dAnimationDatablock();
  ~c2dAnimationDatablock() override;
  DECLARE_CONOBJECT(c2dAnimationDatablock);
  static void initPersistFields();

  bool onAdd() override;

  // Builds the frame list and the frame time from the fields; the valid flag
  // is set only when that gives a usable list.
  void calculateAnimation();

  c2dImageMapDatablock* getImageMap() const;
  StringTableEntry getImageMapName() const { return mImageMapName; }
  const Vector<S32>& getFrameList() const { return mFrameList; }
  F32 getAnimationTime() const { return mAnimationTime; }
  F32 getFrameTime() const { return mFrameTime; }
  bool getAnimationCycle() const { return mAnimationCycle; }
  bool getRandomStart() const { return mRandomStart; }
  bool getPingPong() const { return mPingPong; }

  // Written by the controllers that play this animation.
  S32 getStartFrame() const { return mStartFrame; }
  void setStartFrame(S32 frame) { mStartFrame = frame; }
  bool getPlayForward() const { return mPlayForward; }
  void setPlayForward(bool forward) { mPlayForward = forward; }

 private:
  void setImageMap(c2dImageMapDatablock* map);
  const char* nameText() const;

  StringTableEntry mImageMapName;
  // Registered with the map, so it clears itself when the map goes; it holds
  // no use of the map.
  SimObject* mImageMap = nullptr;
  StringTableEntry mAnimationFrames;
  bool mAnimationCycle = true;
  bool mRandomStart = false;
  S32 mStartFrame = 0;
  F32 mAnimationTime = 1.0f;
  F32 mFrameTime = 0.0f;
  Vector<S32> mFrameList;
  bool mPingPong = false;
  bool mPlayForward = true;
};
