#pragma once
// The scene object that owns and drives particle emitters: it carries the
// effect-wide graphs that scale its emitters' particles (and can replace
// their emission graphs), its age, and the ordered list of its emitters.
#include <functional>

#include "C2D/particles/c2dGraphField.h"
#include "C2D/scene/c2dSceneObject.h"

class c2dParticleEmitter;

// What saving an effect file and an emitter file share: the file is written
// beside the target and renamed over it only when whole; `stop` stops the
// effect (its "onStopEffect" may delete the saver) and answers whether the
// saver is still there; `write` writes the record. Failures are warned as
// `caller`'s, naming the `kind` of file and, when writing fails, `saving`.
bool c2dSaveParticleFile(const char* path, const char* caller, const char* kind, const char* saving,
                         const std::function<bool()>& stop, const std::function<bool(Stream&)>& write);

class c2dParticleEffect : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  enum EffectMode : S32 { INFINITE = 0, CYCLE = 1, KILL = 2, STOP = 3 };
  static constexpr U32 GraphCount = 15;

  c2dParticleEffect();
  ~c2dParticleEffect() override;
  DECLARE_CONOBJECT(c2dParticleEffect);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;
  // An emitter deleted on its own leaves the list.
  void onDeleteNotify(SimObject* object) override;
  void copyTo(SimObject* object) override;
  // After a scene load: the effect starts playing.
  void resolveMountToID() override;
  void safeDelete() override;
  bool checkCollisions(F32 time, c2dCollisionStatus& status, c2dDebugStats& stats) override;
  void interpolateTick(F32 delta) override;
  void integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;

  // ---- emitters --------------------------------------------------------------------
  // Appends the emitter; without one a new emitter is made, registered,
  // initialised and named "Emitter_%d". A given emitter leaves any effect it
  // was in first. None when a new one cannot be registered.
  c2dParticleEmitter* addEmitter(c2dParticleEmitter* emitter = nullptr);
  // False after the "Invalid Emitter Id!" warning.
  bool removeEmitter(U32 emitterId, bool deleteEmitter);
  // Stops the effect, deletes every emitter and empties the list.
  void clearEmitters();
  // The id of the first emitter of that name, or -1.
  S32 findEmitterObject(const char* name) const;
  U32 getEmitterCount() const { return mEmitters.size(); }
  // The emitter at an index, or none (negative indexes included).
  c2dParticleEmitter* getEmitter(S32 index) const;
  // Its SimObject id, or 0.
  U32 getEmitterId(S32 index) const;
  // False after a warning when either index is outside the list.
  bool moveEmitter(S32 fromIndex, S32 toIndex);

  // ---- play state --------------------------------------------------------------------
  bool playEffect(bool resetParticles);
  void stopEffect(bool waitForParticles, bool killEffect);
  bool getIsEffectPlaying() const { return mEffectPlaying; }
  bool getEffectPlaying() const { return mEffectPlaying; }
  bool getWaitingForParticles() const { return mWaitingForParticles; }
  bool getKillEffect() const { return mKillEffect; }
  bool getRestartWhenVisible() const { return mRestartWhenVisible; }
  // Runs the effect forward without drawing; the largest particle count seen
  // and its time come back. False after a warning.
  bool moveEffectTo(F32 moveTime, F32 timeStep, U32& peakCount, F32& peakTime);
  // The same run, ending early past peakLimit, then stopping the effect.
  bool findParticlePeak(F32 searchTime, F32 timeStep, U32 peakLimit, U32& peakCount, F32& peakTime);
  // Stores both as given (callers check them).
  void setEffectLifeMode(S32 mode, F32 time);
  S32 getEffectLifeMode() const { return mEffectMode; }
  F32 getEffectLifeTime() const { return mEffectTime; }
  // The mode's name, or "" for a value outside the four.
  static const char* getEffectLifeModeName(S32 mode);
  // The mode of a name (without regard to case); INFINITE for an unknown one.
  static S32 getEffectLifeModeValue(const char* name);
  void setEffectCollisionStatus(bool status) { mUseEffectCollisions = status; }
  bool getEffectCollisionStatus() const { return mUseEffectCollisions; }
  F32 getEffectAge() const { return mEffectAge; }
  // The tick advances the age; tests and the benchmark drive it directly.
  void setEffectAge(F32 age) { mEffectAge = age; }
  // The kart game's particle parent (mode7AddObject).
  SimObjectPtr<c2dParticleEffect>& getParticleParent() { return mParticleParent; }

  // ---- the effectFile field --------------------------------------------------------------
  // Joins the default (or pending) scene graph when in none, then loads the
  // file; in no scene graph the text is only stored.
  void setEffectFile(const char* path);
  StringTableEntry getEffectFile() const { return mEffectFile; }

  // ---- files and records -----------------------------------------------------------------
  bool loadEffect(const char* path);
  bool saveEffect(const char* path);
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool readRecordV2(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV2(Stream& stream, U32 saveKey);

  // ---- graphs ----------------------------------------------------------------------
  bool selectGraph(const char* name);
  c2dGraphField* findGraph(const char* name) const { return mGraphTable.find(name); }
  c2dGraphField* getSelectedGraph() const { return mGraphTable.getSelected(); }
  StringTableEntry getSelectedGraphName() const { return mGraphTable.getSelectedName(); }
  c2dGraphTable& getGraphTable() { return mGraphTable; }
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
  friend struct c2dParticleEffectFields;
  struct EmitterEntry {
    U32 id;
    c2dParticleEmitter* emitter;
  };
  void initialiseGraphs();
  // The body of either record version.
  bool readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version);
  // Raises a script callback on the effect; false when it deleted the effect.
  bool raiseCallback(const char* name);
  // The play and stop that scripts and the life modes ask for; culling uses
  // them too but keeps its restart.
  bool startEffect(bool resetParticles);
  void endEffect(bool waitForParticles, bool killEffect);
  // Stops or restarts the effect by the views of its scene; false when a
  // callback deleted it.
  bool cullToViews();
  // The shared run of moveEffectTo and findParticlePeak.
  bool runEffect(const char* caller, const char* timeName, F32 runTime, F32 timeStep, bool limited, U32 peakLimit,
                 U32& peakCount, F32& peakTime);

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
  c2dRecordKey mEffectRecordKey;
  SimObjectPtr<c2dParticleEffect> mParticleParent;
  // Particle collisions run once per scene tick, whatever the move asks.
  U32 mCollisionTick = 0;
  bool mCollisionTickValid = false;
  F32 mTickElapsed = 0.016f;
  U32 mStreamId;
};
