#pragma once
// The rigid body of one 2D world object: placement, size, rotation, motion,
// mass, collision shape and targets, and its "2DPM" record.
#include "C2D/physics/c2dCollision.h"
#include "C2D/physics/c2dPhysicsOwner.h"
#include "C2D/utility/c2dUtility.h"
#include "core/stringTable.h"
#include "core/tVector.h"
#include "math/mPoint.h"

class Stream;

class c2dPhysics {
 public:
  enum eCollisionDetection : U32 {
    FULL_DETECTION = 0,
    CIRCLE_DETECTION = 1,
    POLYGON_DETECTION = 2,
    CUSTOM_DETECTION = 3,
    INVALID_COLLISION_DETECTION = 4,
  };
  enum eCollisionResponse : U32 {
    NO_RESPONSE = 0,  // the world-limit edge bodies
    RIGID_RESPONSE = 1,
    BOUNCE_RESPONSE = 2,
    CLAMP_RESPONSE = 3,
    STICKY_RESPONSE = 4,
    KILL_RESPONSE = 5,
    CUSTOM_RESPONSE = 6,
    INVALID_COLLISION_RESPONSE = 7,
  };

  static constexpr F32 Tolerance = 0.0001f;
  static constexpr U32 MaxPolygonPoints = 64;
  static constexpr U32 RecordVersion = 5;

  c2dPhysics();
  virtual ~c2dPhysics();
  c2dPhysics(const c2dPhysics&) = delete;
  c2dPhysics& operator=(const c2dPhysics&) = delete;

  // The "2DPM" record: head (identifier, version) then the body.
  virtual bool loadStream(Stream& stream);
  // Writes nothing (and succeeds) when saveKey is the key of the last save.
  virtual bool saveStream(Stream& stream, U32 saveKey);

  // Binds the body to its owner (callbacks go to it; none raises nothing)
  // and resets motion, limits, targets and the collision polygon.
  void initialise(c2dPhysicsOwner* owner, const char* debugName = nullptr);

  // ---- setters ------------------------------------------------------------------
  void setPosition(const Point2F& position);
  void setSize(const Point2F& size);
  void setRotation(F32 degrees);
  void setCollisionDetection(U32 mode);
  void setCollisionResponse(U32 mode);
  void setCollisionCircleScale(F32 scale);
  void setCollisionCircleSuperscribed(bool superscribed);
  void setCollisionPolyScale(const Point2F& scale);
  void setCollisionMaxIterations(U32 iterations) {
    touch();
    mCollisionMaxIterations = iterations;
  }
  void setOverlapSeparation(bool on) {
    touch();
    mOverlapSeparation = on;
  }
  void setAtRest(bool atRest);
  void setAutoRotation(F32 degreesPerSecond);
  void setForwardMovementOnly(bool on) {
    touch();
    mForwardMovementOnly = on;
  }
  void setConstantForce(const Point2F& force, bool gravitic);
  void setForceScale(F32 scale) {
    touch();
    mForceScale = scale;
  }
  void setDensity(F32 density);
  void setMass(F32 mass);
  void setInertialMoment(F32 inertia);
  void setFriction(F32 friction) {
    touch();
    mFriction = friction;
  }
  void setRestitution(F32 restitution) {
    touch();
    mRestitution = restitution;
  }
  void setDamping(F32 damping);
  void setAutoMassInertia(bool on) {
    touch();
    mAutoMassInertia = on;
  }
  void setImmovable(bool immovable);
  void setLinearVelocity(const Point2F& velocity);
  void setAngularVelocity(F32 degreesPerSecond);
  void setMinLinearVelocity(F32 v);
  void setMinAngularVelocity(F32 v);
  void setMaxLinearVelocity(F32 v);
  void setMaxAngularVelocity(F32 v);
  void setPositionTarget(const Point2F& target, bool autoStop, bool callback, bool snap, F32 margin);
  void setPositionTargetOff() {
    touch();
    mPositionTargetActive = false;
  }
  void setRotationTarget(F32 angle, bool autoStop, bool callback, bool snap, F32 margin);
  void setRotationTargetOff() {
    touch();
    mRotationTargetActive = false;
  }
  void setAccumulatedForce(const Point2F& force);
  void setAccumulatedAngularForce(F32 force);
  void setSpatialDirty(bool dirty) {
    touch();
    mSpatialDirty = dirty;
  }

  // ---- motion -----------------------------------------------------------------
  void stopMotion();
  void stopLinearMotion();
  void stopRotation();
  void clearForces();
  bool isStatic() const;

  void applyForce(const Point2F& force);
  void applyAngularForce(F32 torque);
  void applyForceAtPoint(const Point2F& force, const Point2F& worldPoint);
  void applyLinearImpulse(const Point2F& impulse);
  void applyAngularImpulse(F32 impulse);
  void applyImpulseAtPoint(const Point2F& impulse, const Point2F& worldPoint);

  // ---- integration, in tick order -------------------------------------------------
  void integrateForces(F32 dt);
  void applyDamping(F32 dt);
  void updateSpatial(F32 dt, bool skipLinear = false);
  // The part of dt after which the position target is reached; dt when none.
  F32 getPositionTargetTime(F32 dt);

  // ---- tick interpolation --------------------------------------------------------
  void resetTickPosition();
  void updateTickPosition();
  void moveTickPosition(const Point2F& position);
  void interpolatePosition(F32 t);
  void resetTickRotation();
  void updateTickRotation();
  void moveTickRotation(F32 degrees);
  void interpolateRotation(F32 t);

  // ---- collision shapes ------------------------------------------------------------
  // A regular polygon of n points (1 the centre, 4 the unit quad); more than
  // 64 is refused.
  void setCollisionPolyPrimitive(U32 n);
  // Unit-space points: more than 64 refused, a non-convex list replaced by the
  // quad, a clockwise one stored reversed.
  void setCollisionPolyCustom(U32 count, const Point2F* points);
  // The world polygon from the local one, then the automatic mass.
  void updateCollisionPolygon();
  void computeMassInertia();
  // True when the segment meets the shape (by detection mode).
  bool castLine(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction);
  bool isPointInside(const Point2F& worldPoint);

  // ---- swept detection (c2dCollision.cpp) ---------------------------------------
  // Whether the record's source meets its destination within dt; fills the
  // record. The tests share process-wide scratch lists: not re-entrant.
  static bool calculateCollision(F32 dt, c2dCollisionStatus& status);
  // The record's source (this body) tested as if it moved in a straight line
  // from `from` to `to` over dt, at its present rotation; its own position and
  // velocity are left as they were. dt must be above 0.
  bool sweepBetween(const Point2F& from, const Point2F& to, F32 dt, c2dCollisionStatus& status);

  // ---- response (c2dCollisionResponse.cpp) -----------------------------------------
  static void resolveCollision(c2dCollisionStatus& status);
  static void moveToImpact(c2dCollisionStatus& status);
  static void separateOverlap(c2dCollisionStatus& status, S32 contact);
  static void separateAndMark(c2dCollisionStatus& status);
  static void pushAlongNormal(c2dCollisionStatus& status);
  static void averageContacts(c2dCollisionStatus& status);
  static void applyResponse(c2dCollisionStatus& status);
  static void respondRigid(bool srcSolve, bool dstSolve, c2dCollisionStatus& status, S32 contact);
  static void respondBounce(bool srcSolve, bool dstSolve, c2dCollisionStatus& status, S32 contact);
  static void respondClamp(bool srcSolve, bool dstSolve, c2dCollisionStatus& status, S32 contact);
  // The record seen from the destination; the caller clears the out record's
  // handled, collided and overlapped flags. The normal is copied unchanged.
  static void mirrorCollisionStatus(const c2dCollisionStatus& status, c2dCollisionStatus& out);
  static void dumpCollisionStatus(const char* label, const c2dCollisionStatus& status);

  // ---- contact history and debug drawing ----------------------------------------
  void addContactHistory(const c2dCollisionStatus& status);
  void setContactHistoryOn(bool on) { mContactHistoryOn = on; }
  bool getContactHistoryOn() const { return mContactHistoryOn; }
  void clearContactHistory() { mContactHistory.clear(); }
  const Vector<c2dCollisionStatus>& getContactHistory() const { return mContactHistory; }
  // Both in the current GL state; the caller chooses the colour of the shapes.
  void renderCollisionBounds() const;
  void renderContactHistory() const;

  // ---- getters ------------------------------------------------------------------
  bool getInitialised() const { return mInitialised; }
  // Set by the owner's scene while it leaves the body out of its ticks; any
  // change through the body's own methods ends that (see touch).
  bool getAsleep() const { return mAsleep; }
  bool getSpatialDirty() const { return mSpatialDirty; }
  c2dPhysicsOwner* getOwner() const { return mOwner; }
  StringTableEntry getDebugName() const { return mDebugName; }
  const Vector<Point2F>& getLocalCollisionPolygon() const { return mLocalCollisionPolygon; }
  const Vector<Point2F>& getWorldCollisionPolygon() const { return mWorldCollisionPolygon; }
  U32 getCollisionMaxIterations() const { return mCollisionMaxIterations; }
  U32 getCollisionDetection() const { return mCollisionDetection; }
  U32 getCollisionResponse() const { return mCollisionResponse; }
  bool getCollisionCircleSuperscribed() const { return mCollisionCircleSuperscribed; }
  bool getOverlapSeparation() const { return mOverlapSeparation; }
  bool getAtRest() const { return mAtRest; }
  const Point2F& getPosition() const { return mPosition; }
  const Point2F& getSize() const { return mSize; }
  const Point2F& getHalfSize() const { return mHalfSize; }
  F32 getCollisionCircleScale() const { return mCollisionCircleScale; }
  F32 getCollisionCircleRadius() const { return mCollisionCircleRadius; }
  const Point2F& getCollisionPolyScale() const { return mCollisionPolyScale; }
  const Point2F& getConstantForce() const { return mConstantForce; }
  bool getConstantForceActive() const { return mConstantForceActive; }
  bool getGraviticConstantForce() const { return mGraviticConstantForce; }
  bool getForwardMovementOnly() const { return mForwardMovementOnly; }
  F32 getRotation() const { return mRotation; }
  F32 getAutoRotation() const { return mAutoRotation; }
  bool getAutoRotationActive() const { return mAutoRotationActive; }
  F32 getDensity() const { return mDensity; }
  F32 getMass() const { return mMass; }
  F32 getInverseMass() const { return mInverseMass; }
  F32 getInertialMoment() const { return mInertialMoment; }
  F32 getInverseInertialMoment() const { return mInverseInertialMoment; }
  F32 getFriction() const { return mFriction; }
  F32 getRestitution() const { return mRestitution; }
  F32 getForceScale() const { return mForceScale; }
  F32 getDamping() const { return mDamping; }
  bool getAutoMassInertia() const { return mAutoMassInertia; }
  bool getImmovable() const { return mImmovable; }
  const Point2F& getPreTickPosition() const { return mPreTickPosition; }
  const Point2F& getPostTickPosition() const { return mPostTickPosition; }
  const Point2F& getRenderTickPosition() const { return mRenderTickPosition; }
  F32 getPreTickRotation() const { return mPreTickRotation; }
  F32 getPostTickRotation() const { return mPostTickRotation; }
  F32 getRenderTickRotation() const { return mRenderTickRotation; }
  bool getPositionTargetActive() const { return mPositionTargetActive; }
  const Point2F& getPositionTarget() const { return mPositionTarget; }
  bool getPositionTargetAutoStop() const { return mPositionTargetAutoStop; }
  bool getPositionTargetCallback() const { return mPositionTargetCallback; }
  bool getPositionTargetSnap() const { return mPositionTargetSnap; }
  F32 getPositionTargetMargin() const { return mPositionTargetMargin; }
  bool getRotationTargetActive() const { return mRotationTargetActive; }
  F32 getRotationTarget() const { return mRotationTarget; }
  bool getRotationTargetAutoStop() const { return mRotationTargetAutoStop; }
  bool getRotationTargetCallback() const { return mRotationTargetCallback; }
  bool getRotationTargetSnap() const { return mRotationTargetSnap; }
  F32 getRotationTargetMargin() const { return mRotationTargetMargin; }
  const Point2F& getLinearVelocity() const { return mLinearVelocity; }
  F32 getAngularVelocity() const { return mAngularVelocity; }
  bool getLinearVelocityActive() const { return mLinearVelocityActive; }
  F32 getMinLinearVelocity() const { return mMinLinearVelocity; }
  F32 getMinAngularVelocity() const { return mMinAngularVelocity; }
  F32 getMaxLinearVelocity() const { return mMaxLinearVelocity; }
  F32 getMaxAngularVelocity() const { return mMaxAngularVelocity; }
  const c2dMatrix& getRotationMatrix() const { return mRotationMatrix; }
  const c2dMatrix& getInverseRotationMatrix() const { return mInverseRotationMatrix; }
  const Point2F& getAccumulatedForce() const { return mAccumulatedForce; }
  F32 getAccumulatedAngularForce() const { return mAccumulatedAngularForce; }
  bool getAccumulatedForceActive() const { return mAccumulatedForceActive; }
  U32 getLastSaveKey() const { return mLastSaveKey; }

  // True when every turn of the closed list has the same sign (a zero turn
  // counts as not positive); *positive tells whether the turns are positive.
  static bool isPolygonConvex(U32 count, const Point2F* points, bool* positive);

  // Every field of a "2DPM" record as read, before it is applied.
  struct Record;

  // Holds the target callbacks back until the outermost hold ends, so that a
  // callback that deletes the owner runs after the body is done with itself.
  class CallbackHold {
   public:
    explicit CallbackHold(c2dPhysics& body) : mBody(body) { ++mBody.mCallbackHold; }
    ~CallbackHold() {
      if (--mBody.mCallbackHold == 0 && mBody.mPendingCallbacks) mBody.flushCallbacks();
    }
    CallbackHold(const CallbackHold&) = delete;
    CallbackHold& operator=(const CallbackHold&) = delete;

   private:
    c2dPhysics& mBody;
  };

 private:
  // The scene object's persistent fields read their values straight from the body.
  friend class c2dSceneObject;
  // Its tick sets a still body aside and hands it back.
  friend class c2dSceneGraph;

  bool readBody(Stream& stream, U32 version);
  bool writeBody(Stream& stream, U32 version) const;
  void applyRecord(const Record& r, U32 version);

  // Every method that may change what a tick does with the body calls this
  // first: a body the scene set aside as still is handed back to its ticks.
  void touch() {
    if (mAsleep) wakeOwner();
  }
  void wakeOwner();
  void updateRotationMatrix(F32 degrees);
  void updateCircleRadius();
  void getOwnerFlips(F32& fx, F32& fy) const;
  enum : U8 { PendingRotationTarget = 1, PendingPositionTarget = 2 };
  void raiseCallback(U8 which);
  // Raises the held callbacks; touches nothing of the body after the first.
  void flushCallbacks();
  void moveToPositionTarget(F32 dt);
  void rotateToRotationTarget(F32 rate, F32 dt);
  void positionTargetReached();
  void rotationTargetReached();
  bool castCircle(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const;
  bool castPolygon(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const;

  // What every scene tick reads of every body: first, next to the owner's own.
  bool mSpatialDirty = true;
  bool mAsleep = false;
  bool mAtRest = false;
  bool mConstantForceActive = false;
  bool mAutoRotationActive = false;
  bool mImmovable = false;
  bool mAccumulatedForceActive = false;
  bool mAccumulatedAngularForceActive = false;
  bool mLinearVelocityActive = false;
  bool mAngularVelocityActive = false;
  U8 mPendingCallbacks = 0;
  F32 mMass = 1.0f;
  F32 mRotation = 0.0f;
  F32 mPreTickRotation = 0.0f, mPostTickRotation = 0.0f, mRenderTickRotation = 0.0f;
  Point2F mPosition;
  Point2F mPreTickPosition, mPostTickPosition, mRenderTickPosition;
  bool mInitialised = false;
  c2dPhysicsOwner* mOwner = nullptr;
  StringTableEntry mDebugName;
  Vector<Point2F> mLocalCollisionPolygon;
  Vector<Point2F> mWorldCollisionPolygon;
  U32 mCollisionMaxIterations = 3;
  U32 mCollisionDetection = POLYGON_DETECTION;
  U32 mCollisionResponse = CLAMP_RESPONSE;
  bool mCollisionCircleSuperscribed = true;
  bool mOverlapSeparation = false;
  Point2F mSize;
  F32 mCollisionCircleScale = 1.0f;
  Point2F mCollisionPolyScale{1.0f, 1.0f};
  Point2F mConstantForce;
  bool mGraviticConstantForce = false;
  bool mForwardMovementOnly = false;
  F32 mAutoRotation = 0.0f;
  F32 mDensity = 0.01f;
  F32 mInertialMoment = 16.6f;
  F32 mFriction = 0.3f;
  F32 mRestitution = 1.0f;
  F32 mForceScale = 1.0f;
  F32 mDamping = 0.0f;
  bool mDampingActive = false;
  bool mAutoMassInertia = true;
  bool mPositionTargetActive = false;
  Point2F mPositionTarget;
  bool mPositionTargetAutoStop = false, mPositionTargetCallback = false, mPositionTargetSnap = false;
  F32 mPositionTargetMargin = 0.001f;
  bool mRotationTargetActive = false;
  F32 mRotationTarget = 0.0f;
  bool mRotationTargetAutoStop = false, mRotationTargetCallback = false, mRotationTargetSnap = false;
  F32 mRotationTargetMargin = 0.0f;
  Point2F mLinearVelocity;
  F32 mAngularVelocity = 0.0f;
  F32 mMinLinearVelocity = 0.0f;
  F32 mMinAngularVelocity = 0.0f;
  F32 mMaxLinearVelocity = 10000.0f;
  F32 mMaxAngularVelocity = 10000.0f;
  c2dMatrix mRotationMatrix;
  c2dMatrix mInverseRotationMatrix;
  Point2F mAccumulatedForce;
  F32 mAccumulatedAngularForce = 0.0f;
  bool mPositionTargetBusy = false;
  bool mRotationTargetBusy = false;
  F32 mInverseMass = 1.0f;
  F32 mInverseInertialMoment = 1.0f / 16.6f;
  Point2F mHalfSize;
  F32 mCollisionCircleRadius = 0.0f;
  U32 mLastSaveKey = 1;
  U32 mCallbackHold = 0;
  Vector<c2dCollisionStatus> mContactHistory;
  bool mContactHistoryOn = false;
};

// Mode names (no case), shared with the scene object's fields and methods.
extern const EnumTable gCollisionDetectionTable;
extern const EnumTable gCollisionResponseTable;
// Unknown names give 4 (detection) or 7 (response), which the setters refuse.
U32 getCollisionDetectionEnum(const char* name);
U32 getCollisionResponseEnum(const char* name);
// "" for a value without a name.
const char* getCollisionDetectionDescription(U32 mode);
const char* getCollisionResponseDescription(U32 mode);
