#pragma once
// The scene object that owns and drives particle emitters: it carries the
// effect-wide graphs that scale its emitters' particles (and can replace
// their emission graphs), its age, and the ordered list of its emitters.
#include "C2D/c2dGraphField.h"
#include "C2D/c2dSceneObject.h"

class c2dParticleEmitter;

class c2dParticleEffect : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  enum EffectMode : S32 { INFINITE = 0, CYCLE = 1, KILL = 2, STOP = 3 };
  static constexpr U32 GraphCount = 15;

  c2dParticleEffect();
  ~c2dParticleEffect() override;
  DECLARE_CONOBJECT(c2dParticleEffect);

  // An emitter deleted on its own leaves the list.
  void onDeleteNotify(SimObject* object) override;

  // Appends the emitter; without one a new emitter is made, registered,
  // initialised and named "Emitter_%d".
  c2dParticleEmitter* addEmitter(c2dParticleEmitter* emitter = nullptr);
  // Deletes every emitter and empties the list.
  void clearEmitters();
  U32 getEmitterCount() const { return mEmitters.size(); }
  // The emitter at an index, or none (negative indexes included).
  c2dParticleEmitter* getEmitter(S32 index) const;
  // Its SimObject id, or 0.
  U32 getEmitterId(S32 index) const;

  F32 getEffectAge() const { return mEffectAge; }
  // The tick advances the age; tests and the benchmark drive it directly.
  void setEffectAge(F32 age) { mEffectAge = age; }
  bool getEffectPlaying() const { return mEffectPlaying; }
  void interpolateTick(F32 delta) override;

  // ---- graphs ----------------------------------------------------------------------
  bool selectGraph(const char* name);
  c2dGraphField* findGraph(const char* name) const { return mGraphTable.find(name); }
  c2dGraphField* getSelectedGraph() const { return mGraphTable.getSelected(); }
  const c2dGraphTable& getGraphTable() const { return mGraphTable; }
  const c2dGraphField& getParticleLifeScale() const { return mParticleLifeScale.graph; }
  const c2dGraphField& getQuantityScale() const { return mQuantityScale.graph; }
  const c2dGraphField& getSizeXScale() const { return mSizeXScale.graph; }
  const c2dGraphField& getSizeYScale() const { return mSizeYScale.graph; }
  const c2dGraphField& getSpeedScale() const { return mSpeedScale.graph; }
  const c2dGraphField& getSpinScale() const { return mSpinScale.graph; }
  const c2dGraphField& getFixedForceScale() const { return mFixedForceScale.graph; }
  const c2dGraphField& getRandomMotionScale() const { return mRandomMotionScale.graph; }
  const c2dGraphField& getVisibilityScale() const { return mVisibilityScale.graph; }
  const c2dGraphField_BV& getEmissionForce() const { return mEmissionForce; }
  const c2dGraphField_BV& getEmissionAngle() const { return mEmissionAngle; }
  const c2dGraphField_BV& getEmissionArc() const { return mEmissionArc; }

 private:
  struct EmitterEntry {
    U32 id;
    c2dParticleEmitter* emitter;
  };
  void initialiseGraphs();

  StringTableEntry mEffectFile;
  Vector<EmitterEntry> mEmitters;
  bool mEffectPlaying = false;
  F32 mEffectAge = 0.0f;
  F32 mEffectTime = 0.0f;
  bool mGraphsInitialised = false;
  bool mWaitingForParticles = false;
  bool mKillEffect = false;
  bool mUseEffectCollisions = false;
  S32 mNextEmitterNumber = 1;
  bool mDisableParticleInterpolation = false;
  bool mRestartWhenVisible = false;
  c2dGraphTable mGraphTable;
  c2dGraphField_B mParticleLifeScale;
  c2dGraphField_B mQuantityScale;
  c2dGraphField_B mSizeXScale;
  c2dGraphField_B mSizeYScale;
  c2dGraphField_B mSpeedScale;
  c2dGraphField_B mSpinScale;
  c2dGraphField_B mFixedForceScale;
  c2dGraphField_B mRandomMotionScale;
  c2dGraphField_B mVisibilityScale;
  c2dGraphField_BV mEmissionForce;
  c2dGraphField_BV mEmissionAngle;
  c2dGraphField_BV mEmissionArc;
  S32 mEffectMode = INFINITE;
  S32 mLastSaveKey = 1;
  U32 mStreamId;
};
