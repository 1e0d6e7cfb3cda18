#pragma once
// The base of everything that lives in a 2D scene: one rigid body plus layer
// and group, visibility, blending, lifetime, world limits, collision flags,
// link points, a config data block, a timer and the kart game's Mode7 block.
#include "C2D/physics/c2dCollision.h"
#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dStreamRecord.h"
#include "component/behaviorComponent.h"
#include "console/simEvents.h"
#include "core/color.h"
#include "math/mRect.h"

class BehaviorInstance;
class c2dSceneGraph;
class c2dSceneContainer;
struct c2dBinReference;
class c2dSceneObjectDatablock;
struct c2dDebugStats;
struct GuiEvent;
class GuiControl;
class c2dSceneWindow;
class c2dSceneObjectGroup;
struct QglQuadBlend;

class c2dSceneObject : public BehaviorComponent, public c2dPhysicsOwner {
  typedef BehaviorComponent Parent;

 public:
  enum eWorldLimitMode : U32 {
    WORLD_LIMIT_OFF = 0,
    WORLD_LIMIT_NULL = 1,
    WORLD_LIMIT_RIGID = 2,
    WORLD_LIMIT_BOUNCE = 3,
    WORLD_LIMIT_CLAMP = 4,
    WORLD_LIMIT_STICKY = 5,
    WORLD_LIMIT_KILL = 6,
    WORLD_LIMIT_INVALID = 7,
  };
  static constexpr F32 MaxWorldLimitSize = 10000.0f;

  struct LinkPoint {
    S32 id = 0;
    S32 references = 0;
    Point2F localPosition;
    Point2F worldPosition;
  };

  c2dSceneObject();
  ~c2dSceneObject() override;
  DECLARE_CONOBJECT(c2dSceneObject);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;
  bool writeField(StringTableEntry fieldName, const char* value) override;
  void copyTo(SimObject* object) override;
  // Forward to the child components.
  void onUpdate() override;
  void onPostUpdate() override;
  // The behaviours come from the fields in BehaviorComponent::onAdd.
  bool deferBehaviorFields() override { return false; }

  // ---- life ---------------------------------------------------------------------
  // Deletes the object at a safe point (at once when it is in no scene).
  virtual void safeDelete();
  void setLifetime(F32 seconds);
  void updateLifetime(F32 elapsed);
  void setTimerOn(U32 periodMs);
  void setTimerOff();
  U32 getTimerEvent() const { return mTimerEvent; }
  void setTimerEvent(U32 sequence) { mTimerEvent = sequence; }
  c2dSceneObject* cloneWithBehaviors();
  virtual void notifyCollision(c2dCollisionStatus* /*record*/) {}
  // CUSTOM detection and response modes hand the pair to the object: the base
  // finds nothing and only marks the record handled.
  bool onCustomCollisionDetect(F32 /*elapsed*/, c2dCollisionStatus& /*status*/) override { return false; }
  void onCustomCollisionResponse(c2dCollisionStatus& status) override { status.handled = true; }
  // The rest of what its bodies need of the object.
  SimObject* getPhysicsOwnerObject() override { return this; }
  bool getPhysicsFlipX() const override { return mFlipX; }
  bool getPhysicsFlipY() const override { return mFlipY; }
  bool getPhysicsIsTrigger() const override { return mIsTrigger; }
  void onKillResponse() override { safeDelete(); }
  // Components may tick with the object.
  bool addComponent(SimComponent* component) override;
  bool removeComponent(SimComponent* component) override;
  bool clearComponentList() override;
  // Triggers set this: an overlap they start is neither separated nor answered.
  void setIsTrigger(bool trigger) { mIsTrigger = trigger; }
  bool getIsTrigger() const { return mIsTrigger; }
  // Raises the named callback with the touch id, world point and click count.
  virtual void onMouseEvent(const char* callback, const GuiEvent& event, const Point2F& worldPoint);
  BehaviorInstance* findBehaviorByName(const char* templateName);
  // The window whose camera is mounted on this object (kept by the window).
  c2dSceneWindow* getMountedCameraWindow() const;
  void setMountedCameraWindow(c2dSceneWindow* window);
  // A GUI control kept over this object in a scene window, as a child of it.
  void attachGui(GuiControl* control, c2dSceneWindow* window, bool sizeControl);
  void detachGui();
  void updateAttachedGui();
  bool hasAttachedGui() const { return !mAttachedGuiControl.isNull() && !mAttachedGuiWindow.isNull(); }
  GuiControl* getAttachedGuiControl() const;
  c2dSceneWindow* getAttachedGuiWindow() const;

  // ---- layer, group and state --------------------------------------------------
  void setLayer(S32 layer);
  void setGraphGroup(S32 group);
  void setVisible(bool visible) { mVisible = visible; }
  void setPaused(bool paused) { mPaused = paused; }
  void setChild(bool child) { mChild = child; }
  void setUseMouseEvents(bool use) { mUseMouseEvents = use; }
  void setUsesPhysics(bool uses) {
    wake();
    mUsesPhysics = uses;
  }

  // ---- scene ------------------------------------------------------------------------
  // Receives every mouse event of the scene's windows while locked.
  void setMouseLocked(bool locked);
  bool getMouseLocked() const { return mMouseLocked; }
  S32 getSerial() const { return mSerial; }
  bool getIntegrated() const { return mIntegrated; }
  bool getUpdateCallback() const { return mUpdateCallback; }
  void setUpdateCallback(bool on) {
    wake();
    mUpdateCallback = on;
  }
  void setSafeDeleteReady(bool ready) { mSafeDeleteReady = ready; }

  // ---- tick passes, run by the scene graph ---------------------------------------------
  virtual void preIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats);
  virtual void integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats);
  virtual void postIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats);
  // The force step, damping and the move of one tick.
  virtual void integratePhysics(F32 elapsed, c2dDebugStats& stats);
  // Render position and bounds between ticks (delta: fraction still to come).
  virtual void interpolateTick(F32 delta);
  // Whether a tick pass (0 pre, 1 integrate, 2 post) would do no more for
  // this object than integrateIdle does: asked at the object's turn, so a
  // change made earlier in the same tick counts. Only objects whose class
  // keeps the base passes can be idle.
  bool tickPassIsIdle(U32 pass);
  // For a class with an integrate pass of its own (on the base passes
  // otherwise): whether its own part would change nothing, so that the pass
  // is idle when the base part is.
  virtual bool ownIntegrateIsIdle() const { return false; }
  // What an idle integrate pass does: carries the tick positions on.
  void integrateIdle();
  // Whether every pass of this tick would leave the object exactly as it is,
  // so long as nothing else changes it first.
  bool tickIsQuiet();
  // Whether the scene may leave the object out of its ticks altogether
  // until something changes it: quiet, and not drawn between ticks at an
  // interpolated place.
  bool tickCanSleep() { return !mUsesPhysics && tickIsQuiet(); }
  // Hands the object back to its scene's ticks if the scene had set it
  // aside as still. Everything that may change what a tick does with the
  // object calls this first; waking an object that needed none only costs
  // it one more look.
  void wake() {
    if (mPhysics.mAsleep) mPhysics.wakeOwner();
  }
  bool getAsleep() const { return mPhysics.mAsleep; }
  void onPhysicsWake() override;
  // Asks ahead for the memory a frame reads (searches, sorts, draws) and the
  // enabled flag of the component below: a walk over many objects otherwise
  // waits for each of them in turn.
  void prefetchFrameState() const {
    const char* first = reinterpret_cast<const char*>(&mPickable);
    const char* last = reinterpret_cast<const char*>(&mMode7.mode7);
    for (const char* line = first; line <= last; line += 64) __builtin_prefetch(line);
    __builtin_prefetch(last);
    __builtin_prefetch(&mEnabled);
  }
  // What drawing it reads besides: the class's table, the integrated flag
  // and the first line of a derived kind's own fields.
  void prefetchDrawState() const {
    prefetchFrameState();
    __builtin_prefetch(this);
    __builtin_prefetch(&mIntegrated);
    __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(c2dSceneObject));
  }
  // The same for the memory tickIsQuiet reads.
  void prefetchTickState() const {
    const char* first = reinterpret_cast<const char*>(&mMountParent);
    const char* last = reinterpret_cast<const char*>(&mPhysics.mRenderTickPosition + 1) - 1;
    for (const char* line = first; line < last; line += 64) __builtin_prefetch(line);
    __builtin_prefetch(last);
    __builtin_prefetch(&mComponents);
  }

  // ---- collision pipeline ----------------------------------------------------------
  // The bodies other objects test against this one over the swept rectangle.
  virtual const Vector<c2dPhysics*>& getCollisionAreaList(const RectF& /*swept*/) { return mCollisionBodies; }
  virtual bool checkCollisions(F32 time, c2dCollisionStatus& status, c2dDebugStats& stats);
  virtual void dispatchCollision(c2dCollisionStatus& status, c2dDebugStats& stats);
  virtual void resolveCollisions(Vector<c2dCollisionStatus>& list, c2dDebugStats& stats);
  virtual void onCollision(const c2dCollisionStatus& status);
  // Trial sweeps that move nothing.
  bool castCollision(F32 time, c2dCollisionStatus& status);
  bool castCollisionList(F32 time);
  Vector<c2dCollisionStatus>& getCollisionList() { return mCollisionList; }
  // The local polygon as "x y " pairs.
  const char* getCollisionPoly();

  // ---- blending ----------------------------------------------------------------
  void setBlending(bool enabled, S32 src, S32 dst);
  void setBlendingStatus(bool enabled) { mBlendingEnabled = enabled; }
  void setSrcBlendFactor(S32 factor) { mSrcBlendFactor = factor; }
  void setDstBlendFactor(S32 factor) { mDstBlendFactor = factor; }
  void setBlendColour(const ColorF& colour) { mBlendColour = colour; }
  void setBlendAlpha(F32 alpha) { mBlendColour.alpha = alpha; }
  void setAlphaTestValue(S32 value) { mAlphaTestValue = value; }
  // Applies the object's blending to GL before a derived class draws.
  void setBlendOptions();
  // What setBlendOptions would set, for a batched quad.
  void getBlendOptions(QglQuadBlend& blend) const;
  void resetBlendOptions();

  // ---- drawing --------------------------------------------------------------------
  // Called by the scene graph for each visible object with the view area and
  // the part of it the object may draw in. The base draws the debug overlay;
  // derived kinds draw themselves and call it last.
  virtual void renderObject(const RectF& viewArea, const RectF& clipRect);

  // ---- config --------------------------------------------------------------------
  void setConfigDatablock(const char* name);
  c2dSceneObjectDatablock* getConfigDatablock() const;

  // ---- spatial --------------------------------------------------------------------
  virtual void setArea(const Point2F& corner1, const Point2F& corner2);
  virtual void setPosition(const Point2F& position);
  virtual void setRotation(F32 degrees);
  virtual void setFlip(bool flipX, bool flipY);
  void setFlipX(bool flipX) { setFlip(flipX, mFlipY); }
  void setFlipY(bool flipY) { setFlip(mFlipX, flipY); }
  virtual void setSize(const Point2F& size);
  virtual void updateSpatialConfig(bool updateLinkPoints);
  virtual bool getIsPointInObject(const Point2F& worldPoint);
  Point2F getLocalPoint(const Point2F& worldPoint) const;
  Point2F getWorldPoint(const Point2F& localPoint) const;
  void setMountRotation(F32 degrees);
  void setAutoMountRotation(F32 degreesPerSecond);
  void setSortPoint(const Point2F& point) { mSortPoint = point; }

  // ---- movement and forwards to the body -----------------------------------------
  void setForwardSpeed(F32 speed);
  void moveTo(const Point2F& target, F32 speed, bool autoStop, bool callback, bool snap, F32 margin);
  void rotateTo(F32 angle, F32 speed, bool autoStop, bool callback, bool snap, F32 margin);
  void setImpulseForce(const Point2F& force, bool gravitic);
  void setConstantForce(const Point2F& force, bool gravitic) { mPhysics.setConstantForce(force, gravitic); }
  void setConstantForce(const Point2F& force) { mPhysics.setConstantForce(force, mPhysics.getGraviticConstantForce()); }
  void setGraviticConstantForce(bool gravitic) { mPhysics.setConstantForce(mPhysics.getConstantForce(), gravitic); }
  void stopConstantForce() { mPhysics.setConstantForce(Point2F(0.0f, 0.0f), false); }
  void setLinearVelocity(const Point2F& v) { mPhysics.setLinearVelocity(v); }
  void setAngularVelocity(F32 w) { mPhysics.setAngularVelocity(w); }
  void setFriction(F32 friction);
  void setRestitution(F32 restitution);
  void setDensity(F32 density);
  void setDamping(F32 damping);
  void setCollisionMaterial(const char* name);

  // ---- collision settings ------------------------------------------------------
  void setCollisionActive(bool send, bool receive);
  void setCollisionActiveSend(bool send);
  void setCollisionActiveReceive(bool receive);
  void setCollisionPhysics(bool send, bool receive) {
    mCollisionPhysicsSend = send;
    mCollisionPhysicsReceive = receive;
  }
  void setCollisionPhysicsSend(bool send) { mCollisionPhysicsSend = send; }
  void setCollisionPhysicsReceive(bool receive) { mCollisionPhysicsReceive = receive; }
  void setCollisionMasks(U32 groups, U32 layers) {
    mCollisionGroupMask = groups;
    mCollisionLayerMask = layers;
  }
  void setCollisionGroups(U32 mask) { mCollisionGroupMask = mask; }
  void setCollisionLayers(U32 mask) { mCollisionLayerMask = mask; }
  void setCollisionAgainst(const c2dSceneObject* other, bool clear);
  void setCollisionCallback(bool on) { mCollisionCallback = on; }
  void setCollisionSuppress(bool on) {
    wake();
    mCollisionSuppress = on;
  }
  void setCollisionPolyScale(const Point2F& scale);
  void setCollisionCircleScale(F32 scale);
  void setCollisionPolyPrimitive(U32 edges);
  virtual void setCollisionPolyCustom(U32 count, const Point2F* points);

  // ---- world limits --------------------------------------------------------------
  void setWorldLimit(U32 mode, const Point2F& min, const Point2F& max, bool callback);
  void setDefaultWorldLimit();
  // "mode minX minY maxX maxY callback"
  const char* getWorldLimit() const;
  // The per-tick test against the four edges and the reaction to one of them.
  void checkWorldLimits(F32 elapsed);
  virtual void onWorldLimit(c2dCollisionStatus& status, StringTableEntry side);

  // ---- link points --------------------------------------------------------------
  S32 addLinkPoint(const Point2F& localPosition);
  bool setLinkPoint(S32 id, const Point2F& localPosition);
  void removeMountNode(S32 id);
  void removeAllLinkPoints();
  LinkPoint* findLinkPoint(S32 id);
  const Vector<LinkPoint>& getLinkPoints() const { return mLinkPoints; }
  // The ids as "%d " each, in list order.
  const char* getAllLinkpointIDs();

  // ---- mounts -----------------------------------------------------------------------
  // Mounts at an offset in the parent's unit space, making the link point
  // when needed; the link point's id, or -1 after a warning.
  S32 mount(c2dSceneObject* parent, const Point2F& offset, F32 force, bool trackRotation, bool snap, bool owned,
            bool inheritAttributes);
  S32 mountToLinkpoint(c2dSceneObject* parent, S32 linkId, F32 force, bool trackRotation, bool snap, bool owned,
                       bool inheritAttributes);
  bool dismount();
  // The per-tick follow step of a mounted object.
  void updateMount(F32 elapsed);
  // The scene graph calls this on each child when the parent leaves it.
  virtual void onMountParentRemoved(c2dSceneObject* parent);
  // Tells every mounted child that this object is going and empties the list.
  void notifyMountedChildren();
  // The children whose mount parent this object is, in list order.
  void getMountedChildren(Vector<c2dSceneObject*>& out) const;
  c2dSceneObject* getMountParent() const { return mMountParent; }
  S32 getMountNodeId() const { return mMountNodeId; }
  F32 getRotationAtMount() const { return mRotationAtMount; }
  // Script-text saves: mounts travel as "mountID" and "mountToID".
  void writeFields(Stream& stream, U32 tabStop) override;
  virtual void resolveMountToID();

  // ---- records -------------------------------------------------------------------
  // The record chain: "2DSO" first, then each derived class's record.
  virtual bool saveStream(Stream& stream, U32 saveKey, U32 referenceId);
  virtual bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy);
  U32 getReferenceId() const { return mReferenceId; }
  U32 getLastSaveKey() const { return mRecordKey.lastSaveKey; }
  // A new registered object of the same class with this one's record; none
  // after a warning.
  c2dSceneObject* clone(bool copyFields);
  // Takes over the source's record (same class only).
  virtual bool copy(c2dSceneObject* source, bool copyFields);
  // The source's fields, all read before any is written; the "scenegraph"
  // field (whose setter ticks the object and raises callbacks) comes last,
  // and not at all when it names the scene this object is already in or
  // this object is not registered yet. False when the source or this
  // object is gone afterwards.
  bool copyFieldsFrom(c2dSceneObject* source);
  bool loadCopy(const char* fileName);
  bool saveCopy(const char* fileName);
  // The "2DSO" versions.
  bool readRecordV8(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 8); }
  bool readRecordV9(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 9); }
  bool readRecordV10(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 10); }
  bool readRecordV11(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 11); }
  bool readRecordV12(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 12); }
  bool writeRecordV12(Stream& stream, U32 saveKey);

  // ---- accessors ------------------------------------------------------------------
  c2dPhysics& getPhysics() { return mPhysics; }
  const c2dPhysics& getPhysics() const { return mPhysics; }
  c2dPhysics& getWorldLimitEdge(U32 side) { return mWorldLimitEdges[side]; }
  c2dSceneGraph* getSceneGraph() const { return mSceneGraph; }
  // The path object that moves this object, or none (the path sets it).
  SimObject* getAttachedToPath() const { return mAttachedToPath; }
  void setAttachedToPath(SimObject* path) { mAttachedToPath = path; }
  // The scene object group the object belongs to (at most one), or none.
  c2dSceneObjectGroup* getSceneObjectGroup() const;
  void setSceneObjectGroup(c2dSceneObjectGroup* group);
  bool getIsChild() const { return mChild; }
  bool getPickable() const { return mPickable; }
  bool getUnbinned() const { return mUnbinned; }
  // Particle effects are always considered by searches instead of binned.
  void setUnbinned(bool unbinned) { mUnbinned = unbinned; }
  bool getDeletePending() const { return mDeletePending; }
  // The object's first bin reference, the unbinned marker, or none.
  c2dBinReference* getBinChain() const { return mBinChain; }
  bool getVisible() const { return mVisible; }
  bool getPaused() const { return mPaused; }
  bool getFlipX() const { return mFlipX; }
  bool getFlipY() const { return mFlipY; }
  const Point2F& getSortPoint() const { return mSortPoint; }
  S32 getLayer() const { return mLayer; }
  S32 getGraphGroup() const { return mGraphGroup; }
  U32 getLayerMask() const { return mLayerMask; }
  U32 getGraphGroupMask() const { return mGraphGroupMask; }
  F32 getLifetime() const { return mLifetime; }
  bool getLifetimeActive() const { return mLifetimeActive; }
  F32 getMountRotation() const { return mMountRotation; }
  F32 getAutoMountRotation() const { return mAutoMountRotation; }
  U32 getWorldLimitMode() const { return mWorldLimitMode; }
  const Point2F& getWorldLimitMin() const { return mWorldLimitMin; }
  const Point2F& getWorldLimitMax() const { return mWorldLimitMax; }
  bool getWorldLimitCallback() const { return mWorldLimitCallback; }
  bool getUsesPhysics() const { return mUsesPhysics; }
  bool getUseMouseEvents() const { return mUseMouseEvents; }
  bool getCollisionActiveSend() const { return mCollisionActiveSend; }
  bool getCollisionActiveReceive() const { return mCollisionActiveReceive; }
  bool getCollisionPhysicsSend() const { return mCollisionPhysicsSend; }
  bool getCollisionPhysicsReceive() const { return mCollisionPhysicsReceive; }
  U32 getCollisionGroups() const { return mCollisionGroupMask; }
  U32 getCollisionLayers() const { return mCollisionLayerMask; }
  bool getCollisionCallback() const { return mCollisionCallback; }
  bool getCollisionSuppress() const { return mCollisionSuppress; }
  bool getBlendingEnabled() const { return mBlendingEnabled; }
  S32 getSrcBlendFactor() const { return mSrcBlendFactor; }
  S32 getDstBlendFactor() const { return mDstBlendFactor; }
  const ColorF& getBlendColour() const { return mBlendColour; }
  S32 getAlphaTestValue() const { return mAlphaTestValue; }
  U32 getDebugMask() const { return mDebugMask; }
  void setDebugMask(U32 mask) { mDebugMask = mask; }
  bool getIsMounted() const { return mMountParent != nullptr; }
  const Point2F& getMountOffset() const { return mMountOffset; }
  F32 getMountForce() const { return mMountForce; }
  bool getMountTrackRotation() const { return mMountTrackRotation; }
  bool getMountOwned() const { return mMountOwned; }
  bool getMountInheritAttributes() const { return mMountInheritAttributes; }
  bool getSafeDeleteReady() const { return mSafeDeleteReady; }
  // The object's world area (x, y, width, height) and whether it is always in view.
  const RectF& getWorldClipRectangle() const { return mWorldArea; }
  const Point2F* getWorldCorners() const { return mWorldCorners; }
  const Point2F* getLocalCorners() const { return mLocalCorners; }
  const RectF& getContainerBounds() const { return mContainerBounds; }
  const c2dMatrix& getLinkPointRotation() const { return mLinkPointRotation; }

  // The kart game's Mode7 block: stored here, read by the layer sort.
  struct Mode7Block {
    bool mode7 = false;
    bool shouldTick = false;
    bool shouldUpdate = true;
    F32 cameraRotation = 0.0f;
    F32 groundRotation = 0.0f;
    Point2F cameraPosition;
    Point2F groundPosition;
    Point2F groundScroll;
    Point2F parentPosition;
    Point2F offset;
    Point2F groundSize{48.0f, 48.0f};
    SimObjectPtr<c2dSceneObject> parent;
    bool canBeDisabled = true;
  };
  Mode7Block& getMode7() { return mMode7; }

  // The process-wide default scene-object data block (none at start).
  static c2dSceneObjectDatablock* getDefaultSceneObjectDatablock();
  static void setDefaultSceneObjectDatablock(c2dSceneObjectDatablock* block);

 protected:
  bool readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version);
  void placeWorldLimitEdges();
  void updateLinkPointsWorld();
  void interpolateSpatial(F32 delta);
  // The world corners, area and clip of the local corners turned and placed:
  // at the tick position for the spatial state, at the render position between ticks.
  void placeWorldCorners(const c2dMatrix& rotation, const Point2F& position);
  bool hasBaseTickPasses();
  void classifyTickPasses();
  bool integrateIsIdle() const;

  // Field hooks are friends of the object they set.
  // The move of an object that sends collisions.
  void moveWithCollisions(F32 elapsed, c2dDebugStats& stats);
  // Takes back the part of this tick's move (from `from` to here) that ends
  // inside an immovable body the object was clear of at the start.
  void keepOutOfFixedBodies(const Point2F& from, F32 elapsed);
  // Collects the swept candidates into mCandidates; false when there are none.
  bool gatherCandidates(F32 time);
  // Tests every candidate body, appending contacts to mCollisionList.
  void testCandidates(F32 time, c2dCollisionStatus& status, bool skipDeletePending);
  bool respondsPhysically(bool send) const;
  // Target callbacks of the body wait while held; safe when a callback
  // deletes the object inside the hold.
  void holdBodyCallbacks() { ++mPhysics.mCallbackHold; }
  void releaseBodyCallbacks() {
    if (--mPhysics.mCallbackHold == 0 && mPhysics.mPendingCallbacks) mPhysics.flushCallbacks();
  }

  friend struct c2dSceneObjectFields;
  friend class c2dSceneContainer;
  friend class c2dSceneGraph;

  SimObjectPtr<c2dSceneObjectDatablock> mConfigDataBlock;
  // Storage the "config" and "LinkPoints" fields nominally read; their get
  // hooks supply the real texts.
  SimObject* mConfigName = nullptr;
  Vector<Point2F> mLinkPointsText;
  bool mChild = false;
  bool mCollisionSendAllowed = true;
  bool mCollisionReceiveAllowed = true;
  U32 mTimerEvent = 0;
  // The scene graph's ring in order of entry; an object in no ring links to itself.
  c2dSceneObject* mSceneNext = this;
  c2dSceneObject* mScenePrev = this;
  bool mAttachedGuiSizeControl = false;
  Point2F mMountOffset;
  S32 mMountNodeId = 0;
  F32 mMountForce = 0.0f;
  bool mMountTrackRotation = true;
  F32 mRotationAtMount = 0.0f;
  bool mMountOwned = true;
  bool mMountInheritAttributes = true;
  SimObjectPtr<SimObject> mAttachedToPath;
  SimObjectPtr<SimObject> mSceneObjectGroup;
  bool mFlipX = false;
  bool mFlipY = false;
  S32 mGraphGroup = 0;
  F32 mLifetime = 0.0f;
  Point2F mWorldLimitMin{-1000.0f, 1000.0f};
  Point2F mWorldLimitMax{-1000.0f, 1000.0f};
  bool mWorldLimitCallback = false;
  F32 mAutoMountRotation = 0.0f;
  bool mCollisionActiveReceive = false;
  bool mCollisionPhysicsSend = true;
  bool mCollisionPhysicsReceive = true;
  U32 mCollisionLayerMask = 0xFFFFFFFFu;
  U32 mCollisionGroupMask = 0xFFFFFFFFu;
  bool mCollisionCallback = false;
  bool mIsTrigger = false;
  S32 mAlphaTestValue = -1;
  bool mUseMouseEvents = false;
  bool mMouseLocked = false;
  Point2F mLocalCorners[4];
  RectF mLocalBounds;
  F32 mWorldClip[4] = {0, 0, 0, 0};  // minimum x, maximum x, minimum y, maximum y
  c2dMatrix mLinkPointRotation;
  SimObject* mSceneGraphField = nullptr;  // storage the "scenegraph" field nominally reads
  // Set while onAdd runs: the object does not count as registered yet.
  bool mRegistering = false;
  // Set while a copy takes over another object's fields.
  bool mCopyingFields = false;
  bool mSafeDeleteReady = true;
  // What every frame reads of every object (the container's search, the
  // layer sort, the draw), kept together on lines of their own just before
  // the tick's fields.
  alignas(64) bool mPickable = true;
  bool mUnbinned = false;
  U32 mDebugMask = 0;
  bool mDeletePending = false;
  bool mVisible = true;
  bool mPaused = false;
  Point2F mSortPoint;
  S32 mLayer = 0;
  bool mUsesPhysics = false;
  bool mBlendingEnabled = true;
  S32 mSrcBlendFactor = 770;  // SRC_ALPHA
  S32 mDstBlendFactor = 771;  // ONE_MINUS_SRC_ALPHA
  ColorF mBlendColour{1.0f, 1.0f, 1.0f, 1.0f};
  S32 mSerial = 0;
  U32 mLayerMask = 1;
  U32 mGraphGroupMask = 1;
  Point2F mWorldCorners[4];
  RectF mWorldArea;
  RectF mContainerBounds;
  // Kept for the scene's container.
  c2dBinReference* mBinChain = nullptr;
  U32 mLastSearchSequence = 0;
  Mode7Block mMode7;
  // What every tick reads of every object, kept together and next to the
  // body, which begins with its own such fields.
  SimObjectPtr<c2dSceneObject> mMountParent;
  SimObjectPtr<SimObject> mMountedCameraWindow;
  SimObjectPtr<SimObject> mAttachedGuiControl;
  SimObjectPtr<SimObject> mAttachedGuiWindow;
  // Set and cleared only by the scene graph, which lets go of every object
  // before it goes.
  c2dSceneGraph* mSceneGraph = nullptr;
  Vector<LinkPoint> mLinkPoints;
  F32 mMountRotation = 0.0f;
  // The angle mLinkPointRotation was made from, once it was made from one.
  F32 mLinkPointAngle = 0.0f;
  U32 mWorldLimitMode = WORLD_LIMIT_OFF;
  bool mLinkPointAngleSet = false;
  bool mIntegrated = false;
  bool mUpdateCallback = false;
  bool mLifetimeActive = false;
  bool mAutoMountRotationActive = false;
  bool mCollisionActiveSend = false;
  bool mCollisionSuppress = false;
  // Whether the class keeps the base tick passes: unknown, all, all but
  // integrate, or not known to.
  enum : U8 { TickPassesUnknown, TickPassesBase, TickPassesBaseEnds, TickPassesOwn };
  U8 mTickPasses = TickPassesUnknown;
  // The object's place in the scene's tick order when it was set aside.
  U32 mTickSlot = ~0u;
  c2dPhysics mPhysics;
  c2dPhysics mWorldLimitEdges[4];
  StringTableEntry mWorldLimitEdgeNames[4];
  Vector<c2dPhysics*> mCollisionBodies;
  // Reused from tick to tick; never shrink.
  Vector<c2dSceneObject*> mCandidates;
  Vector<c2dCollisionStatus> mCollisionList;
  // resolveCollisions walks its own copy: a callback may refill the list above.
  Vector<c2dCollisionStatus> mResolveList;
  struct ResolveKey {
    SimObjectId id;
    U64 serial;
  };
  Vector<ResolveKey> mResolveIds;
  RectF mSwept;
  c2dRecordKey mRecordKey;
  U32 mReferenceId = 0;
  // One entry per child mounted on this object; the count is how many of
  // its mounts refer here. Entries of deleted children clear themselves.
  struct MountedChild {
    SimObjectPtr<c2dSceneObject> child;
    S32 count;
  };
  Vector<MountedChild> mMountedChildren;
  U32 mBinRange[4] = {0, 0, 0, 0};
  // The object's place in the container's list of binned objects.
  U32 mBinnedIndex = 0;
};

// Repeats every period until the object's timer is switched off.
class c2dSceneObjectTimerEvent : public SimEvent {
 public:
  explicit c2dSceneObjectTimerEvent(U32 periodMs) : mPeriod(periodMs) {}
  void process(SimObject* object) override;

 private:
  U32 mPeriod;
};

extern const EnumTable gWorldLimitModeTable;

// The scene object a name or id text names, or null.
c2dSceneObject* findSceneObject(const char* text);
