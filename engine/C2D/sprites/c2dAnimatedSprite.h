#pragma once
// The scene object that plays animations: one textured quad showing the
// current frame of its controller, advanced every scene tick by its speed
// factor, with "onAnimationStart", "onFrameChange" and "onAnimationEnd".
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/scene/c2dSceneObject.h"

class c2dAnimatedSprite : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  c2dAnimatedSprite() = default;
  DECLARE_CONOBJECT(c2dAnimatedSprite);
  static void initPersistFields();

  void copyTo(SimObject* object) override;
  void integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV4(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV4(Stream& stream, U32 saveKey);

  // Plays the animation and, when the controller takes it, raises
  // "onAnimationStart". The callback may delete the sprite.
  bool play(const char* name, bool autoRestore, S32 frameIndex, bool mergeTime);

  c2dAnimationController& getController() { return mController; }
  const c2dAnimationController& getController() const { return mController; }
  bool getFrameChangeCallback() const { return mFrameChangeCallback; }
  void setFrameChangeCallback(bool on) { mFrameChangeCallback = on; }
  F32 getSpeedFactor() const { return mSpeedFactor; }
  void setSpeedFactor(F32 factor) { mSpeedFactor = factor; }
  // The kart game's track-space sprite this one shows in a Mode7 view.
  SimObjectPtr<c2dAnimatedSprite>& getAnimatedParent() { return mAnimatedParent; }

 private:
  friend struct c2dAnimatedSpriteFields;

  c2dAnimationController mController;
  bool mEndReported = true;
  bool mFrameChangeCallback = false;
  F32 mSpeedFactor = 1.0f;
  SimObjectPtr<c2dAnimatedSprite> mAnimatedParent;
  c2dRecordKey mSpriteRecordKey;
  // Storage the "animationName" field nominally reads; its hooks play and
  // report the controller's name.
  StringTableEntry mAnimationNameField = nullptr;
};
