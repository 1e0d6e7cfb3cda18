#pragma once
// The 2D world: a set of scene objects kept in a spatial bin container and a
// ring in order of entry, advanced every 16 ms tick in three passes and
// interpolated between ticks.
#include <vector>

#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dStreamRecord.h"
#include "console/simSet.h"
#include "core/iTickable.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class c2dSceneObject;
class c2dPhysics;
class c2dSceneWindow;
class c2dSceneObjectGroup;

// The container set-up and sorting a scene graph takes when it names this
// data block as its "config".
class c2dSceneGraphDatablock : public c2dBaseDatablock {
  typedef c2dBaseDatablock Parent;

 public:
  c2dSceneGraphDatablock() = default;
  DECLARE_CONOBJECT(c2dSceneGraphDatablock);
  static void initPersistFields();

  F32 mContainerBinSize = 16.0f;
  S32 mContainerBinCount = 32;
  bool mUseLayerSorting = true;
  bool mLastInFrontSorting = true;
};

class c2dSceneGraph : public SimSet, public virtual ITickable {
  typedef SimSet Parent;

 public:
  static constexpr F32 DefaultBinSize = 16.0f;
  static constexpr U32 DefaultBinCount = 32;
  static constexpr U32 LayerCount = 32;
  enum SortMode : S32 { SORT_NORMAL = 0, SORT_Y_AXIS = 1, SORT_X_AXIS = 2, SORT_NEG_Y_AXIS = 3, SORT_NEG_X_AXIS = 4 };

  c2dSceneGraph();
  ~c2dSceneGraph() override;
  DECLARE_CONOBJECT(c2dSceneGraph);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;
  void write(Stream& stream, U32 tabStop, U32 flags = 0) override;
  // Scene objects go through addToScene; other kinds are not taken.
  void addObject(SimObject* object) override;
  // Set membership only: the object stays in the scene.
  void removeObject(SimObject* object) override;

  // ---- membership ---------------------------------------------------------------
  void addToScene(c2dSceneObject* object, bool notify);
  void removeFromScene(c2dSceneObject* object);
  // A group and, recursively, everything in it.
  void addGroupToScene(c2dSceneObjectGroup* group);
  void removeGroupFromScene(c2dSceneObjectGroup* group);
  // Whether the scene's set, or a group in it (searched recursively), holds the object.
  bool holdsMember(SimObject* object) const;
  void clearScene(bool deleteObjects);
  void addDeleteRequest(c2dSceneObject* object);
  void processDeleteRequests(bool force);
  void updateObjectBins(c2dSceneObject* object);
  // Places the object in the ring right after another, so it ticks after it.
  void moveAfterInRing(c2dSceneObject* object, c2dSceneObject* after);

  // ---- set-up ---------------------------------------------------------------------
  // Refuses (warning, nothing changed) a bin count of 0 or above 1024 and a
  // bin size that is not a finite number above 0.
  bool initialise(F32 binSize, U32 binCount, bool useLayerSorting, bool lastInFrontSorting);
  void setConstantForce(const Point2F& force, bool gravitic);
  void stopConstantForce() { setConstantForce(Point2F(0.0f, 0.0f), false); }
  // A still object's change hands it back to the ticks (c2dSceneObject::wake).
  void wakeObject(c2dSceneObject* object);
  void wakeAllObjects();
  // Whether ticks leave out objects found still until something changes
  // them: on, unless a test compares a scene ticked both ways.
  void setSleepingEnabled(bool enabled) {
    if (!enabled) wakeAllObjects();
    mSleepingEnabled = enabled;
  }

  // ---- windows ------------------------------------------------------------------------
  void attachWindow(c2dSceneWindow* window);
  void detachWindow(c2dSceneWindow* window);
  SimSet& getAttachedWindows() { return mAttachedWindows; }
  SimSet& getMouseLockedObjects() { return mMouseLockedObjects; }
  SimObject* getRenderingWindow() const { return mRenderingWindow; }
  void setRenderingWindow(SimObject* window) { mRenderingWindow = window; }

  // ---- rendering and picking -------------------------------------------------------
  enum DrawOrderCommand : S32 { DRAW_FRONT = 0, DRAW_BACK = 1, DRAW_FORWARD = 2, DRAW_BACKWARD = 3 };
  // What a scene window hands to renderView.
  struct RenderView {
    RectF area;  // the visible world rectangle
    U32 layerMask = 0xFFFFFFFFu;
    U32 groupMask = 0xFFFFFFFFu;
    c2dDebugStats* stats = nullptr;  // filled during the render; none uses the scene's own
  };
  void renderView(const RenderView& view);
  void renderView(const RectF& area, U32 layerMask, U32 groupMask, c2dDebugStats* stats);

  // Each pick leaves its result in the pick list, front layers first.
  U32 pickPoint(const Point2F& point, U32 groupMask, U32 layerMask, bool showInvisible,
                const c2dSceneObject* excluded = nullptr);
  U32 pickLine(const Point2F& start, const Point2F& end, U32 groupMask, U32 layerMask, bool showInvisible,
               const c2dSceneObject* excluded = nullptr);
  U32 pickRect(const Point2F& corner, const Point2F& oppositeCorner, U32 groupMask, U32 layerMask,
               bool showInvisible, const c2dSceneObject* excluded = nullptr);
  U32 pickRadius(const Point2F& centre, F32 radius, U32 groupMask, U32 layerMask, bool showInvisible,
                 const c2dSceneObject* excluded = nullptr);
  void clearPickLists();
  const std::vector<c2dSceneObject*>& getPickList() const { return mPickList; }
  bool setLayerDrawOrder(c2dSceneObject* object, S32 command);
  bool setSceneDrawOrder(c2dSceneObject* object, S32 command);

  // The strict weak orders a layer is sorted by: true when a goes before b.
  typedef bool (*LayerComparator)(const c2dSceneObject* a, const c2dSceneObject* b);
  static LayerComparator getLayerComparator(S32 sortMode);
  static bool pickOrderLess(const c2dSceneObject* a, const c2dSceneObject* b);
  // The Y Axis depth key of a Mode7 object.
  static F32 getMode7DepthKey(const c2dSceneObject* object);

  // ---- scene files ---------------------------------------------------------------------
  // The whole scene as one "2DSG" record; false after a warning. A failed
  // load leaves the scene empty, a failed save the previous file.
  bool saveScene(const char* path);
  bool loadScene(const char* path);
  bool saveStream(Stream& stream, U32 saveKey, U32 firstReference);
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, U32 flags);
  bool readRecordV2(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 2); }
  bool readRecordV3(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 3); }
  bool writeRecordV3(Stream& stream, U32 saveKey);

  // ---- script-text scenes ------------------------------------------------------------
  S32 setMountIDs();
  void performPostInit();

  // ---- state ------------------------------------------------------------------------------
  bool getContainerReady() const { return mContainerReady; }
  c2dSceneContainer& getContainer() { return mContainer; }
  c2dDebugStats& getDebugStats() { return mDebugStats; }
  U32 getSceneObjectCount() const { return mObjectCount; }
  // The index-th object in ring order, or none.
  c2dSceneObject* getSceneObject(U32 index) const;
  // Every object in ring order.
  void getSceneObjects(std::vector<c2dSceneObject*>& out) const;
  F32 getSceneTime() const { return mSceneTime; }
  bool getScenePause() const { return mPaused; }
  void setScenePause(bool paused) { mPaused = paused; }
  const Point2F& getConstantForce() const { return mConstantForce; }
  bool getConstantForceActive() const { return mConstantForceActive; }
  bool getGraviticConstantForce() const { return mGraviticConstantForce; }
  U32 getDebugMask() const { return U32(mDebugMask); }
  void setDebugMask(U32 mask) { mDebugMask = S32(mask); }
  U32 getTickCounter() const { return mTickCounter; }
  // While positive no "onUpdateScene" is raised and objects skip physics.
  S32 getUpdateSuspend() const { return mUpdateSuspend; }
  bool getUseLayerSorting() const { return mUseLayerSorting; }
  bool getLastInFrontSorting() const { return mLastInFrontSorting; }
  bool getUseUpdateCallback() const { return mUseUpdateCallback; }
  S32 getLayerSortMode(U32 layer) const { return layer < LayerCount ? mLayerSortMode[layer] : SORT_NORMAL; }
  bool getLoading() const { return mLoading; }
  c2dSceneObject* getGlobalTileMap() const;
  c2dBaseDatablock* getConfigDatablock() const { return mConfigDataBlock; }

  // Save keys come from one counter for the whole process, so an object
  // moved between scenes is never taken as already written.
  static U32 getSaveKey();
  static U32 raiseSaveKey();

  // The most recently added scene graph until its performPostInit.
  static c2dSceneGraph* getPendingSceneGraph();
  // The scene graph new scene objects join (c2dBeginScene, c2dEndScene).
  static c2dSceneGraph* getDefaultSceneGraph();
  static void setDefaultSceneGraph(c2dSceneGraph* scene);

 protected:
  void interpolateTick(F32 delta) override;
  void processTick() override;
  void advanceTime(F32) override {}

 private:
  // A walk over a copy of the ring: objects that leave the ring while it
  // runs are cleared from it, objects that join wait for the next walk.
  struct RingWalk {
    std::vector<c2dSceneObject*>* objects;
    size_t cursor;
    RingWalk* outer;
  };
  void beginWalk(RingWalk& walk, std::vector<c2dSceneObject*>& storage, bool reverse);
  void endWalk(RingWalk& walk);
  // A walk over storage that already holds the ring.
  void resumeWalk(RingWalk& walk, std::vector<c2dSceneObject*>& storage);
  void linkIntoRing(c2dSceneObject* object);
  void unlinkFromRing(c2dSceneObject* object);
  // The tick filter: whether a pass calls this object.
  static bool passFilter(const c2dSceneObject* object);
  void defaultSetup();
  bool readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version);
  // Reads the objects of a scene record into the scene.
  bool readObjects(Stream& stream, c2dLoadedObjects& loadedObjects);
  template <U32 Layer>
  static void* layerSortModeField(ConsoleObject* object) {
    return &static_cast<c2dSceneGraph*>(object)->mLayerSortMode[Layer];
  }

  bool mContainerReady = false;
  U32 mObjectCount = 0;
  F32 mSceneTime = 0.0f;
  bool mPaused = false;
  Point2F mConstantForce;
  bool mConstantForceActive = false;
  bool mGraviticConstantForce = false;
  S32 mDebugMask = 0;
  c2dSceneContainer mContainer;
  U32 mMaxBinRelocations = 0;
  U32 mMaxCollisionBinsSearched = 0;
  c2dSceneObject* mSentinel = nullptr;
  U32 mTickCounter = 1;
  SimObjectPtr<SimObject> mGlobalTileMap;
  S32 mSerialCounter = 0;
  c2dRecordKey mRecordKey;
  U32 mSaveReference = 1;
  bool mUseLayerSorting = true;
  bool mLastInFrontSorting = true;
  bool mLoading = false;
  // A handler of "onUpdateScene" may delete the window drawing the scene:
  // the objects drawn after it then find none.
  SimObjectPtr<SimObject> mRenderingWindow;
  SimSet mAttachedWindows;
  SimSet mMouseLockedObjects;
  c2dDebugStats mDebugStats;
  bool mUseUpdateCallback = false;
  SimObjectPtr<c2dBaseDatablock> mConfigDataBlock;
  S32 mUpdateSuspend = 0;
  struct DeleteRequest {
    S32 id;
    c2dSceneObject* object;
    bool ready;
  };
  Vector<DeleteRequest> mDeleteRequests;
  S32 mLayerSortMode[LayerCount];
  RingWalk* mWalks = nullptr;
  // Reused by every tick, so a steady scene allocates nothing.
  std::vector<c2dSceneObject*> mTickOrder;
  // Objects whose attached control follows them after an interpolation walk.
  std::vector<c2dSceneObject*> mAttachedGuiObjects;
  // Raised by every change of the ring; mTickOrder holds the ring as it was
  // at mTickOrderRing while mTickOrderFresh is set.
  U64 mRingChanges = 0;
  U64 mTickOrderRing = 0;
  bool mTickOrderFresh = false;
  // Per entry of mTickOrder, the full step after which the object was last
  // seen quiet, or that it sleeps, or neither (see processTick).
  std::vector<U32> mQuietAt;
  U32 mQuietStamp = 0;
  static constexpr U32 kNotQuiet = ~0u;
  static constexpr U32 kAsleep = ~0u - 1;
  // The order made anew from the ring, with each object's slot and sleep.
  void placeTickOrder(RingWalk& walk);
  void nextQuietStamp() {
    if (++mQuietStamp >= kAsleep) restartQuietStamps();
  }
  void restartQuietStamps();
  bool mSleepingEnabled = true;
  bool mTicking = false;
  // Reused by every render and pick for the same reason.
  std::vector<c2dSceneObject*> mRenderLayers[LayerCount];
  // While a render walks its lists, objects that leave the scene (a drawing
  // callback deleted them) are noted here and skipped.
  bool mRendering = false;
  std::vector<c2dSceneObject*> mRenderRemoved;
  // A layer's objects with their sort keys, taken once per object.
  struct SortEntry {
    c2dSceneObject* object;
    F32 key;
    S32 serial;
    bool mode7;
  };
  std::vector<SortEntry> mSortEntries;
  // Sorts a render layer by its mode; false when two of its objects tie.
  bool sortRenderLayer(std::vector<c2dSceneObject*>& list, S32 sortMode);
  // True when the layer is in its mode's order with no two objects tied.
  static bool isStrictlySorted(const std::vector<c2dSceneObject*>& list, S32 sortMode);
  std::vector<c2dSceneObject*> mPickLayers[LayerCount];
  std::vector<c2dSceneObject*> mPickList;
  // Where each line-picked object's shape meets the segment (0..1), by pick-list index.
  std::vector<F32> mPickTimes;
  void layerSortObjects(std::vector<c2dSceneObject*>& layer);
  U32 pickWithBody(c2dPhysics& body);
};

extern const EnumTable gLayerSortModeTable;
