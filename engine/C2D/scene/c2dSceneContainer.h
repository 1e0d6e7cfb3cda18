#pragma once
// The spatial index of one scene: a wrapping grid of square bins, an overflow
// list for objects larger than the grid and a plain list of objects that are
// always considered. Searches report each object at most once.
#include "core/tVector.h"
#include "math/mRect.h"

class c2dSceneGraph;
class c2dSceneObject;

// Per-tick counters of one scene; zeroed by the scene at the start of a tick.
struct c2dDebugStats {
  U32 objectsConsidered = 0;
  U32 objectsDrawn = 0;
  F32 drawnPercentage = 0.0f;
  U32 objectsSorted = 0;
  U32 unused = 0;
  U32 collisionCandidates = 0;
  U32 collisionsHandled = 0;
  F32 handledPercentage = 0.0f;
  U32 contactPoints = 0;
  U32 particleStat0 = 0;
  U32 particleStat1 = 0;
  U32 binRelocations = 0;
  U32 binsSearched = 0;
  U32 collisionBinsSearched = 0;

  void reset() { *this = c2dDebugStats(); }
};

struct c2dBinReference {
  c2dSceneObject* object = nullptr;
  c2dBinReference* next = nullptr;
  c2dBinReference* previous = nullptr;
  // The object's next reference; also links the free list.
  c2dBinReference* nextForObject = nullptr;
};

class c2dSceneContainer {
 public:
  typedef void (*Callback)(c2dSceneObject* object, void* userData);

  static constexpr U32 ReferenceBlockSize = 1024;
  static constexpr U32 MaxBinCount = 1024;

  c2dSceneContainer() = default;
  virtual ~c2dSceneContainer();
  c2dSceneContainer(const c2dSceneContainer&) = delete;
  c2dSceneContainer& operator=(const c2dSceneContainer&) = delete;

  // Values a scene may use: a finite size above 0 and a count of 1 to 1024.
  static bool isValidSetup(F32 binSize, U32 binCount);
  // Builds empty bins; refuses (false, nothing changed) a set-up that is not valid.
  bool initialise(c2dSceneGraph* scene, c2dDebugStats* stats, F32 binSize, U32 binCount);
  void clear();
  bool isInitialised() const { return mBins != nullptr; }

  // The bin coordinate range of one axis; callers take each coordinate modulo
  // the count.
  void getBins(F32 min, F32 max, U32& first, U32& last) const;

  void addSceneObject(c2dSceneObject* object);
  void removeSceneObject(c2dSceneObject* object);
  void updateSceneObject(c2dSceneObject* object);

  U32 findInRect(const RectF& rect, U32 layerMask, U32 groupMask, bool showInvisible, bool pickableOnly,
                 Callback callback, void* userData, const c2dSceneObject* excluded = nullptr);
  // The same objects as findInRect, in no promised order: a rectangle that
  // covers the whole grid walks the binned objects once each instead of
  // every bin's references (an object in many bins is met many times there).
  U32 findInRectUnordered(const RectF& rect, U32 layerMask, U32 groupMask, Callback callback, void* userData);
  U32 findAtPoint(const Point2F& point, U32 layerMask, U32 groupMask, bool showInvisible, Callback callback,
                  void* userData, const c2dSceneObject* excluded = nullptr);
  U32 findInArea(const RectF& rect, U32 layerMask, U32 groupMask, bool showInvisible, Callback callback,
                 void* userData, const c2dSceneObject* excluded = nullptr);
  U32 findAlongLine(const Point2F& start, const Point2F& end, U32 layerMask, U32 groupMask, bool showInvisible,
                    Callback callback, void* userData, const c2dSceneObject* excluded = nullptr);
  U32 findCollisionCandidates(c2dSceneObject* object, F32 elapsedTime, Callback callback, void* userData,
                              RectF& sweptRect);

  F32 getBinSize() const { return mBinSize; }
  U32 getBinCount() const { return mBinCount; }
  F32 getWorldSpan() const { return mWorldSpan; }
  c2dSceneGraph* getSceneGraph() const { return mSceneGraph; }
  U32 getReferenceBlockCount() const { return mReferenceBlocks.size(); }
  const Vector<c2dSceneObject*>& getUnbinnedObjects() const { return mUnbinned; }
  // Chain head of an unbinned object.
  static c2dBinReference* unbinnedMarker();

 private:
  struct LineQuery;

  F32 wrap(F32 v) const;
  U32 bin(F32 v) const;
  c2dBinReference* takeReference();
  void computeRange(const c2dSceneObject* object, U32 range[4]) const;
  void insert(c2dSceneObject* object);
  // The shared filter of the rectangle and line searches.
  bool passes(c2dSceneObject* object, U32 layerMask, U32 groupMask, bool showInvisible, bool pickableOnly,
              const c2dSceneObject* excluded) const;
  void lineBin(LineQuery& query, U32 x, U32 y);
  void addBinned(c2dSceneObject* object);
  void removeBinned(c2dSceneObject* object);
  c2dBinReference* binHead(U32 x, U32 y) { return &mBins[(y % mBinCount) * mBinCount + (x % mBinCount)]; }

  c2dSceneGraph* mSceneGraph = nullptr;
  c2dDebugStats* mStats = nullptr;
  c2dDebugStats mOwnStats;
  F32 mBinSize = 0.0f;
  U32 mBinCount = 0;
  F32 mWorldSpan = 0.0f;
  Vector<c2dBinReference*> mReferenceBlocks;
  c2dBinReference* mFreeList = nullptr;
  c2dBinReference* mBins = nullptr;
  c2dBinReference mOverflow;
  Vector<c2dSceneObject*> mUnbinned;
  // Every object with bin references (in bins or the overflow list), once.
  Vector<c2dSceneObject*> mBinned;
  U32 mSearchSequence = 1;
};
