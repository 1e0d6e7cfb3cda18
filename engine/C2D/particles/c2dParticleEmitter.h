#pragma once
// One particle source inside a particle effect: the description of the
// particles it emits (32 key graphs, emission shape, orientation, image,
// pivot, blending, flags) and the pool of its live particles. Not a scene
// object: its place, rotation, age and scale graphs are its effect's.
#include <memory>

#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/particles/c2dGraphField.h"
#include "C2D/imagemaps/c2dImageMapRef.h"
#include "C2D/scene/c2dStreamRecord.h"
#include "console/simObject.h"
#include "core/color.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class c2dParticleEffect;
class c2dImageMapDatablock;
struct c2dDebugStats;
struct c2dCollisionStatus;
class c2dSceneGraph;
class MRandomLCG;

// One particle: a record of a node block, either on the free list or on the
// emitter's live list. The animation controller, used by animated emitters
// only, lives apart (made for the node the first time it is needed and kept
// with it). A tick touches the first 136 bytes only; a frame's interpolation
// the positions at the front and the quad at the back.
struct c2dParticleNode {
  c2dParticleNode* previous = nullptr;
  c2dParticleNode* next = nullptr;
  // What a tick reads and writes, together at the front.
  Point2F previousPosition;
  Point2F currentPosition;
  F32 lifetime = 0.0f;
  F32 age = 0.0f;
  Point2F position;
  Point2F velocity;
  F32 rotation = 0.0f;
  bool collided = false;
  // The matrix is owed a rebuild from rotation and size: a tick only decides
  // it, and whoever next needs the quad builds it (see finishQuads).
  bool matrixPending = false;
  F32 speed = 0.0f;
  F32 spin = 0.0f;
  F32 fixedForce = 0.0f;
  F32 randomMotion = 0.0f;
  Point2F size;
  Point2F baseSize;
  F32 baseSpeed = 0.0f;
  F32 baseSpin = 0.0f;
  F32 baseFixedForce = 0.0f;
  F32 baseRandomMotion = 0.0f;
  ColorF colour;
  Point2F lastMatrixSize{-1.0f, -1.0f};
  // The quad, which interpolation places between ticks.
  Point2F renderPosition;
  F32 matrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  Point2F vertices[4];
  std::unique_ptr<c2dAnimationController> animation;
};

class c2dParticleEmitter : public SimObject {
  typedef SimObject Parent;

 public:
  enum ParticleOrientation : S32 { ALIGNED = 0, FIXED = 1, RANDOM = 2 };
  enum EmitterType : S32 { POINT = 0, LINEX = 1, LINEY = 2, AREA = 3 };
  static constexpr U32 GraphCount = 32;
  // Emission never makes more than this in one tick, whatever the rate says.
  static constexpr F32 MaxEmissionPerTick = 10000.0f;

  c2dParticleEmitter();
  ~c2dParticleEmitter() override;
  DECLARE_CONOBJECT(c2dParticleEmitter);

  // Attaches the emitter to its effect and gives every setting its default.
  void initialise(c2dParticleEffect* effect);
  c2dParticleEffect* getParentEffect() const { return mParentEffect; }

  // ---- graphs ----------------------------------------------------------------------
  bool selectGraph(const char* name);
  c2dGraphField* findGraph(const char* name) const { return mGraphTable.find(name); }
  c2dGraphField* getSelectedGraph() const { return mGraphTable.getSelected(); }
  StringTableEntry getSelectedGraphName() const { return mGraphTable.getSelectedName(); }
  const c2dGraphTable& getGraphTable() const { return mGraphTable; }
  S32 addDataKey(F32 time, F32 value);
  bool removeDataKey(U32 index);
  bool clearDataKeys();
  bool setDataKeyValue(U32 index, F32 value);
  F32 getDataKeyValue(U32 index);
  F32 getDataKeyTime(U32 index);
  S32 getDataKeyCount();
  F32 getMinValue();
  F32 getMaxValue();
  F32 getMaxTime();
  F32 getMinTime();
  F32 getGraphValue(F32 time);
  bool setTimeRepeat(F32 repeat);
  F32 getTimeRepeat();
  bool setValueScale(F32 scale);
  F32 getValueScale();

  // ---- settings --------------------------------------------------------------------
  void setEmitterName(const char* name);
  StringTableEntry getEmitterName() const { return mEmitterName; }
  void setVisible(bool visible);
  bool getVisible() const { return mVisible; }
  void setFixedAspect(bool on) { mFixedAspect = on; }
  bool getFixedAspect() const { return mFixedAspect; }
  void setIntenseParticles(bool on) { mIntenseParticles = on; }
  bool getIntenseParticles() const { return mIntenseParticles; }
  void setUseEffectEmission(bool on) { mUseEffectEmission = on; }
  bool getUseEffectEmission() const { return mUseEffectEmission; }
  void setLinkEmissionRotation(bool on) { mLinkEmissionRotation = on; }
  bool getLinkEmissionRotation() const { return mLinkEmissionRotation; }
  void setAttachRotationToEmitter(bool on) { mAttachRotationToEmitter = on; }
  bool getAttachRotationToEmitter() const { return mAttachRotationToEmitter; }
  void setFirstInFrontOrder(bool on) { mFirstInFrontOrder = on; }
  bool getFirstInFrontOrder() const { return mFirstInFrontOrder; }
  void setAlignKeepAligned(bool on) { mAlignKeepAligned = on; }
  bool getAlignKeepAligned() const { return mAlignKeepAligned; }
  void setEmitterCollisionStatus(bool on) { mEmitterCollisionStatus = on; }
  bool getEmitterCollisionStatus() const { return mEmitterCollisionStatus; }
  void setSingleParticle(bool on);
  bool getSingleParticle() const { return mSingleParticle; }
  void setAttachPositionToEmitter(bool on);
  bool getAttachPositionToEmitter() const { return mAttachPositionToEmitter; }
  void setParticleOrientationMode(S32 mode) { mParticleOrientation = mode; }
  S32 getParticleOrientationMode() const { return mParticleOrientation; }
  // The enumeration names; "" for a value outside them.
  const char* getParticleOrientation() const;
  void setEmitterType(S32 type) { mEmitterType = type; }
  const char* getEmitterType() const;
  void setAlignAngleOffset(F32 degrees) { mAlignAngleOffset = degrees; }
  F32 getAlignAngleOffset() const { return mAlignAngleOffset; }
  void setRandomAngleOffset(F32 degrees) { mRandomAngleOffset = degrees; }
  F32 getRandomAngleOffset() const { return mRandomAngleOffset; }
  void setRandomArc(F32 degrees) { mRandomArc = degrees; }
  F32 getRandomArc() const { return mRandomArc; }
  void setFixedAngleOffset(F32 degrees) { mFixedAngleOffset = degrees; }
  F32 getFixedAngleOffset() const { return mFixedAngleOffset; }
  void setFixedForceAngle(F32 degrees);
  F32 getFixedForceAngle() const { return mFixedForceAngle; }
  const Point2F& getFixedForceDirection() const { return mFixedForceDirection; }
  void setPivotPoint(F32 x, F32 y);
  const Point2F& getPivotPoint() const { return mPivotPoint; }
  const Point2F* getQuadCorners() const { return mQuadCorners; }
  void setBlending(bool on, U32 sourceFactor, U32 destinationFactor);
  bool getBlending() const { return mBlending; }
  U32 getSrcBlendFactor() const { return mSrcBlendFactor; }
  U32 getDstBlendFactor() const { return mDstBlendFactor; }
  bool setImageMap(const char* name, U32 frame);
  bool setAnimationName(const char* name);
  StringTableEntry getImageMapName() const { return mImageMapName; }
  U32 getFrame() const { return mFrame; }
  c2dImageMapDatablock* getImageMap() const { return mImageMap.get(); }
  StringTableEntry getAnimationName() const { return mAnimationName; }
  bool getUsingAnimation() const { return mUsingAnimation; }
  bool getMode7Tilt() const { return mMode7Tilt; }
  F32 getQuantityPrefScale() const { return mQuantityPrefScale; }
  bool getPaused() const { return mPaused; }
  F32 getParticleEmissionTime() const { return mParticleEmissionTime; }

  // ---- pool, emission and integration ------------------------------------------------------
  void playEmitter(bool resetParticles);
  void stopEmitter();
  void updateEmitter(F32 sceneTime, F32 elapsed, c2dDebugStats& stats);
  void freeAllParticles();
  void destroyParticleNodes();
  // The live list's sentinel: next is the newest particle, previous the oldest.
  // Its particles' quads are complete.
  const c2dParticleNode& getLiveList() const {
    finishQuads();
    return mLiveSentinel;
  }
  S32 getActiveParticleCount() const { return mActiveParticleCount; }
  U32 getNodeBlockCount() const { return mNodeBlocks.size(); }
  U32 getNodeBlockSize() const { return mNodeBlockSize; }
  // Render positions and vertices between ticks (fraction of the tick still to come).
  void interpolateParticles(F32 fraction);
  // Builds the quads the last tick left owing: each owed matrix, and the
  // vertices at each particle's place with that tick's corners. A tick's own
  // work stops at the particles' state, since a frame's interpolation places
  // the vertices again anyway; everything that reads or replaces a quad
  // outside interpolation calls this first.
  void finishQuads() const;

  // ---- drawing, collisions and copying ----------------------------------------------------
  // Draws the live particles; the view arguments are not used.
  void renderEmitter(const RectF& viewArea, const RectF& clipRect);
  // Casts each live particle's move of this tick into the effect's scene;
  // true when at least one hit something.
  bool checkParticleCollisions(c2dParticleEffect* effect, F32 elapsed, c2dCollisionStatus& status,
                               c2dDebugStats& stats);
  // A mark is good for the tick of its check only: a tick without a check
  // must not leave particles held where they hit.
  void clearCollisionMarks();
  // Copies the configuration (not the name, state or particles).
  void copyTo(SimObject* object) override;
  // Follows the effect's Mode7 flag.
  void setMode7Tilt(bool on) { mMode7Tilt = on; }

  // ---- files and records -------------------------------------------------------------------
  // Only while the emitter belongs to an effect.
  bool loadEmitter(const char* path);
  bool saveEmitter(const char* path);
  virtual bool saveStream(Stream& stream, U32 saveKey, U32 referenceId);
  virtual bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy);
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool readRecordV2(Stream& stream, const c2dRecordLoad& load);
  bool readRecordV3(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV3(Stream& stream, U32 saveKey);
  // Moves the emitter to another effect (or none) keeping its settings; the
  // effects' lists are their own business.
  void setParentEffect(c2dParticleEffect* effect) { mParentEffect = effect; }
  // Whether initialise has given the emitter its graphs.
  bool getInitialised() const { return mGraphTable.size() > 0; }

  // Pool operations, used by emission and the collision check.
  c2dParticleNode* createParticle();
  void freeParticle(c2dParticleNode* particle);
  void configureParticle(c2dParticleNode* particle);
  void integrateParticle(c2dParticleNode* particle, F32 lifeFraction, F32 elapsed);
  // The particle's animation controller, made the first time it is asked for.
  c2dAnimationController& particleAnimation(c2dParticleNode* particle);

 private:
  // The over-life graphs read once for a tick's particles.
  struct LifeGraphs;
  // Their values at one life fraction.
  struct LifeValues;
  void integrateParticle(c2dParticleNode* particle, F32 elapsed, const LifeGraphs& graphs, const LifeValues& values,
                         MRandomLCG& draws);
  bool createParticleNodeBlock();
  // The body of any record version.
  bool readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version);
  void buildGraphTable();
  void setGraphBounds();
  // The effect's position, or (0, 0) when the emitter has no effect.
  Point2F effectPosition() const;

  c2dParticleEffect* mParentEffect = nullptr;
  StringTableEntry mEmitterName;
  Point2F mQuadCorners[4];
  F32 mParticleEmissionTime = 0.0f;
  bool mPaused = false;
  bool mVisible = true;
  F32 mQuantityPrefScale = 1.0f;
  c2dGraphTable mGraphTable;
  U32 mNodeBlockSize = 16;
  Vector<c2dParticleNode*> mNodeBlocks;
  c2dParticleNode* mFreeList = nullptr;
  c2dParticleNode mLiveSentinel;
  S32 mActiveParticleCount = 0;
  // The last tick placed no vertices yet; the corners it would have used.
  mutable bool mQuadsPending = false;
  Point2F mPendingCorners[4];
  // Inside a tick's emission: the tick's end owes the new particles' quads.
  bool mEmitting = false;

  c2dGraphField_BV mParticleLife;
  c2dGraphField_BV mQuantity;
  c2dGraphField_BVL mSizeX;
  c2dGraphField_BVL mSizeY;
  c2dGraphField_BVL mSpeed;
  c2dGraphField_BVL mSpin;
  c2dGraphField_BVL mFixedForce;
  c2dGraphField_BVL mRandomMotion;
  c2dGraphField_BV mEmissionForce;
  c2dGraphField_BV mEmissionAngle;
  c2dGraphField_BV mEmissionArc;
  c2dGraphField_L mRedLife;
  c2dGraphField_L mGreenLife;
  c2dGraphField_L mBlueLife;
  c2dGraphField_L mVisibilityLife;

  bool mFixedAspect = true;
  Point2F mFixedForceDirection{0.0f, -1.0f};
  F32 mFixedForceAngle = 0.0f;
  S32 mParticleOrientation = FIXED;
  F32 mAlignAngleOffset = 0.0f;
  bool mAlignKeepAligned = false;
  F32 mRandomAngleOffset = 0.0f;
  F32 mRandomArc = 360.0f;
  F32 mFixedAngleOffset = 0.0f;
  S32 mEmitterType = POINT;
  c2dAnimationController mAnimationController;
  c2dImageMapRef mImageMap;
  U32 mFrame = 0;
  StringTableEntry mImageMapName;
  StringTableEntry mAnimationName;
  bool mUsingAnimation = false;
  Point2F mPivotPoint{0.5f, 0.5f};
  bool mUseEffectEmission = true;
  bool mLinkEmissionRotation = false;
  bool mIntenseParticles = false;
  bool mSingleParticle = false;
  bool mAttachPositionToEmitter = false;
  bool mAttachRotationToEmitter = false;
  bool mFirstInFrontOrder = false;
  bool mBlending = true;
  U32 mSrcBlendFactor = 770;  // GL_SRC_ALPHA
  U32 mDstBlendFactor = 771;  // GL_ONE_MINUS_SRC_ALPHA
  bool mEmitterCollisionStatus = true;
  bool mMode7Tilt = false;
  bool mCollisionMarks = false;
  S32 mLastSaveKey = 1;
  U32 mStreamId;
};

// The emitter types' names, by EmitterType.
inline constexpr const char* kEmitterTypeNames[] = {"POINT", "LINEX", "LINEY", "AREA"};
