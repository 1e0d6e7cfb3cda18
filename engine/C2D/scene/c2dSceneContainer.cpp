/*
 * Finds scene objects by place with a square grid of bins that repeats over the whole plane:
 * positions are wrapped, so a bin yields mere candidates, which are then tested against their
 * bounds. An object has a chain of references, one for each bin it covers; one that spans the grid
 * both ways gets a single reference in an overflow list, and unbinned objects sit in a plain list.
 * initialise must succeed before objects are added, and updateSceneObject must follow changes to
 * their bounds. Searches stamp objects with a shared sequence number, so callbacks must not start
 * another search or change the container.
 */
#include "C2D/scene/c2dSceneContainer.h"

#include <cmath>

#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dUtility.h"

namespace {
// A fixed address no reference ever has.
c2dBinReference gUnbinnedMarker;

// The overlap must be greater than zero on both axes. Rectangles from 0 to 2 and from 2 to 4 give
// 2 - 2 = 0 and do not overlap, and a rectangle without size overlaps nothing.
bool overlapsStrictly(const RectF& a, const RectF& b) {
  return std::min(a.point.x + a.extent.x, b.point.x + b.extent.x) - std::max(a.point.x, b.point.x) > 0.0f &&
         std::min(a.point.y + a.extent.y, b.point.y + b.extent.y) - std::max(a.point.y, b.point.y) > 0.0f;
}
}  // namespace

// mBinChain has three states: null for an object not in the container, this marker for an unbinned
// one, and otherwise the first reference of its chain.
c2dBinReference* c2dSceneContainer::unbinnedMarker() { return &gUnbinnedMarker; }

c2dSceneContainer::~c2dSceneContainer() { clear(); }

// The product is checked too, because wrap divides by the span of the whole grid, which must be
// finite.
bool c2dSceneContainer::isValidSetup(F32 binSize, U32 binCount) {
  return binCount >= 1 && binCount <= MaxBinCount && std::isfinite(binSize) && binSize > 0.0f &&
         std::isfinite(binSize * F32(binCount));
}

bool c2dSceneContainer::initialise(c2dSceneGraph* scene, c2dDebugStats* stats, F32 binSize, U32 binCount) {
  // A bad setup is refused before clear runs, so the grid in use stays as it was.
  if (!isValidSetup(binSize, binCount)) return false;
  clear();
  mSceneGraph = scene;
  // With no statistics given, the container counts into its own, so the searches need no null
  // checks.
  mStats = stats ? stats : &mOwnStats;
  mBinSize = binSize;
  mBinCount = binCount;
  mWorldSpan = F32(binCount) * binSize;
  // One list head per cell. A head stands for no object: walks begin at its next.
  mBins = new c2dBinReference[binCount * binCount];
  mOverflow = c2dBinReference();
  mFreeList = nullptr;
  return true;
}

void c2dSceneContainer::clear() {
  // References are freed as whole blocks, which is why the free list that runs through them has to
  // be dropped as well.
  for (U32 i = 0; i < mReferenceBlocks.size(); i++) delete[] mReferenceBlocks[i];
  mReferenceBlocks.clear();
  mFreeList = nullptr;
  delete[] mBins;
  mBins = nullptr;
  mOverflow = c2dBinReference();
  mUnbinned.clear();
  mBinned.clear();
}

// Maps a coordinate into the range from 0 up to, but not including, the span. With a span of 100,
// 230 becomes 30 and -30 becomes 70, because fmod keeps the sign of its input.
F32 c2dSceneContainer::wrap(F32 v) const {
  F32 r = std::fmod(v, mWorldSpan);
  if (r < 0.0f) {
    r += mWorldSpan;
    // A tiny negative value plus the span can round to the span itself, which would be one bin
    // past the last.
    if (r == mWorldSpan) r = mWorldSpan - 0.01f;
  }
  return r;
}

U32 c2dSceneContainer::bin(F32 v) const { return U32(wrap(v) / mBinSize); }

// Gives the bins from min to max so that a loop can simply count upwards. last may run past the
// grid's end when the range crosses the seam: with ten bins of size 10, 95 to 112 gives 9 to 11,
// which stand for bins 9, 0 and 1.
void c2dSceneContainer::getBins(F32 min, F32 max, U32& first, U32& last) const {
  // A bound that is not finite has no place on the grid: take the axis once.
  if (!std::isfinite(min) || !std::isfinite(max)) {
    first = 0;
    last = mBinCount - 1;
    return;
  }
  first = bin(min);
  // A range as wide as the grid touches all bins. Stopping after mBinCount of them keeps a bin
  // from being visited twice.
  if (max - min >= mWorldSpan) {
    last = first + mBinCount - 1;
    return;
  }
  last = bin(max);
  if (min != max && wrap(min) > wrap(max)) last += mBinCount;
  // Rounding can put the two ends of a short range a full turn apart.
  if (last < first) last = first;
  // A range just short of the span can begin and end in the same bin. With ten bins of size 10, 95
  // to 194 gives 9 to 19, which is eleven bins, so last is cut to 18.
  if (last - first >= mBinCount) last = first + mBinCount - 1;
}

// Takes a reference from the free list, which is linked through nextForObject. An empty list is
// refilled with a whole block; blocks stay where they are, so pointers to references remain valid
// until clear.
c2dBinReference* c2dSceneContainer::takeReference() {
  if (!mFreeList) {
    c2dBinReference* block = new c2dBinReference[ReferenceBlockSize];
    mReferenceBlocks.push_back(block);
    for (U32 i = 0; i + 1 < ReferenceBlockSize; i++) block[i].nextForObject = &block[i + 1];
    block[ReferenceBlockSize - 1].nextForObject = mFreeList;
    mFreeList = block;
  }
  c2dBinReference* ref = mFreeList;
  mFreeList = ref->nextForObject;
  // The end of an object's chain is known by a null here, so the free list's link must not remain.
  ref->nextForObject = nullptr;
  return ref;
}

// The order is first column, first row, last column, last row. insert and updateSceneObject rely
// on it.
void c2dSceneContainer::computeRange(const c2dSceneObject* object, U32 range[4]) const {
  const RectF& b = object->getContainerBounds();
  getBins(b.point.x, b.point.x + b.extent.x, range[0], range[2]);
  getBins(b.point.y, b.point.y + b.extent.y, range[1], range[3]);
}

void c2dSceneContainer::addSceneObject(c2dSceneObject* object) {
  // A chain that is not null means the object is already in, so adding it twice does nothing.
  if (!mBins || !object || object->mBinChain) return;
  insert(object);
}

void c2dSceneContainer::insert(c2dSceneObject* object) {
  if (object->getUnbinned()) {
    mUnbinned.push_back(object);
    object->mBinChain = unbinnedMarker();
    return;
  }
  // The range is kept in the object, so updateSceneObject can tell later whether its bins have
  // changed.
  U32* range = object->mBinRange;
  computeRange(object, range);
  const U32 x0 = range[0], y0 = range[1], x1 = range[2], y1 = range[3];
  // Links a new reference in right after the head and appends it to the object's chain. As the
  // head comes first, previous is not null in a linked reference, and removal needs no special
  // case for the front of a list.
  auto push = [&](c2dBinReference* head, c2dBinReference*& tail) {
    c2dBinReference* ref = takeReference();
    ref->object = object;
    ref->next = head->next;
    ref->previous = head;
    if (head->next) head->next->previous = ref;
    head->next = ref;
    if (tail)
      tail->nextForObject = ref;
    else
      object->mBinChain = ref;
    tail = ref;
  };
  c2dBinReference* tail = nullptr;
  // Overflow objects are entered here as well, since findInRectUnordered takes them from mBinned
  // too.
  addBinned(object);
  // Overflow is for objects that cover the grid on both axes. With ten bins a side, one of 10
  // columns by 3 rows still takes 30 references.
  if (x1 - x0 + 1 < mBinCount || y1 - y0 + 1 < mBinCount) {
    for (U32 y = y0; y <= y1; y++)
      for (U32 x = x0; x <= x1; x++) push(binHead(x, y), tail);
  } else {
    push(&mOverflow, tail);
  }
}

// Follows the object's own chain, so no bin has to be searched. An unbinned object is looked up in
// its list instead.
void c2dSceneContainer::removeSceneObject(c2dSceneObject* object) {
  if (!object || !object->mBinChain) return;
  if (object->mBinChain == unbinnedMarker()) {
    for (U32 i = 0; i < mUnbinned.size(); i++) {
      if (mUnbinned[i] == object) {
        mUnbinned.erase(i);
        object->mBinChain = nullptr;
        return;
      }
    }
    return;
  }
  removeBinned(object);
  c2dBinReference* ref = object->mBinChain;
  while (ref) {
    // Read before the reference is reset, which wipes the link.
    c2dBinReference* nextOfObject = ref->nextForObject;
    ref->previous->next = ref->next;
    if (ref->next) ref->next->previous = ref->previous;
    *ref = c2dBinReference();
    ref->nextForObject = mFreeList;
    mFreeList = ref;
    ref = nextOfObject;
  }
  object->mBinChain = nullptr;
}

void c2dSceneContainer::addBinned(c2dSceneObject* object) {
  // The index lets removeBinned find the entry without a search.
  object->mBinnedIndex = mBinned.size();
  mBinned.push_back(object);
}

void c2dSceneContainer::removeBinned(c2dSceneObject* object) {
  const U32 index = object->mBinnedIndex;
  if (index >= mBinned.size() || mBinned[index] != object) return;
  // The last entry fills the gap, so removal takes the same time however long the list is, but the
  // order of mBinned is not kept. When the object is itself the last entry, it is put back in its
  // place and then dropped.
  c2dSceneObject* moved = mBinned.last();
  mBinned[index] = moved;
  moved->mBinnedIndex = index;
  mBinned.pop_back();
}

// A disabled object keeps its old references, and the searches pass over it by its enabled state.
void c2dSceneContainer::updateSceneObject(c2dSceneObject* object) {
  if (!mBins || !object || !object->isEnabled()) return;
  if (!object->mBinChain) {
    insert(object);
    return;
  }
  if (object->mBinChain == unbinnedMarker()) return;
  U32 range[4];
  computeRange(object, range);
  // While the bins stay the same the references stay right, even if the object has moved: searches
  // read the bounds from the object itself.
  if (range[0] == object->mBinRange[0] && range[1] == object->mBinRange[1] && range[2] == object->mBinRange[2] &&
      range[3] == object->mBinRange[3])
    return;
  removeSceneObject(object);
  insert(object);
  mStats->binRelocations++;
}

// The filter shared by the searches, except the one for collisions. The sequence must be raised
// before each search, or objects stamped by the last one would be missed.
bool c2dSceneContainer::passes(c2dSceneObject* object, U32 layerMask, U32 groupMask, bool showInvisible,
                               bool pickableOnly, const c2dSceneObject* excluded) const {
  if (object == excluded) return false;
  if (!object->isEnabled() || object->getDeletePending()) return false;
  if (pickableOnly && !object->getPickable()) return false;
  if (!object->getVisible() && !showInvisible) return false;
  if (object->mLastSearchSequence == mSearchSequence) return false;
  // Stamped before the masks and the caller's bounds test, so an object that fails either is not
  // tested again in its other bins.
  object->mLastSearchSequence = mSearchSequence;
  return (groupMask & object->getGraphGroupMask()) && (layerMask & object->getLayerMask());
}

// Visits the bins the rectangle covers, then the overflow list, then the unbinned objects. The
// result is the number of callbacks made.
U32 c2dSceneContainer::findInRect(const RectF& rect, U32 layerMask, U32 groupMask, bool showInvisible,
                                  bool pickableOnly, Callback callback, void* userData,
                                  const c2dSceneObject* excluded) {
  if (!mBins) return 0;
  U32 x0, x1, y0, y1;
  getBins(rect.point.x, rect.point.x + rect.extent.x, x0, x1);
  getBins(rect.point.y, rect.point.y + rect.extent.y, y0, y1);
  mSearchSequence++;
  U32 count = 0;
  auto walk = [&](c2dBinReference* ref) {
    for (; ref; ref = ref->next) {
      c2dSceneObject* object = ref->object;
      if (!passes(object, layerMask, groupMask, showInvisible, pickableOnly, excluded)) continue;
      // Wrapping puts distant objects in the same bin: with ten bins of size 10, x = 5 and x = 105
      // both fall in bin 0. The real bounds sort them out.
      if (!overlapsStrictly(rect, object->getContainerBounds())) continue;
      callback(object, userData);
      count++;
    }
  };
  for (U32 y = y0; y <= y1; y++)
    for (U32 x = x0; x <= x1; x++) {
      mStats->binsSearched++;
      walk(binHead(x, y)->next);
    }
  for (c2dBinReference* ref = mOverflow.next; ref; ref = ref->next) {
    mStats->binsSearched++;
    c2dSceneObject* object = ref->object;
    if (!passes(object, layerMask, groupMask, showInvisible, pickableOnly, excluded)) continue;
    if (!overlapsStrictly(rect, object->getContainerBounds())) continue;
    callback(object, userData);
    count++;
  }
  // Unbinned objects are reported without a bounds test, wherever the rectangle lies.
  for (U32 i = 0; i < mUnbinned.size(); i++) {
    mStats->binsSearched++;
    c2dSceneObject* object = mUnbinned[i];
    if (!passes(object, layerMask, groupMask, showInvisible, pickableOnly, excluded)) continue;
    callback(object, userData);
    count++;
  }
  return count;
}

// For callers that do not mind the order of the callbacks. If the rectangle misses a column or a
// row this is findInRect; otherwise it walks mBinned directly and skips the repeated references.
U32 c2dSceneContainer::findInRectUnordered(const RectF& rect, U32 layerMask, U32 groupMask, Callback callback,
                                           void* userData) {
  if (!mBins) return 0;
  U32 x0, x1, y0, y1;
  getBins(rect.point.x, rect.point.x + rect.extent.x, x0, x1);
  getBins(rect.point.y, rect.point.y + rect.extent.y, y0, y1);
  if (x1 - x0 + 1 < mBinCount || y1 - y0 + 1 < mBinCount)
    return findInRect(rect, layerMask, groupMask, false, false, callback, userData);
  // Every bin would be searched: the same counts, each binned object once.
  mStats->binsSearched += mBinCount * mBinCount;
  for (c2dBinReference* ref = mOverflow.next; ref; ref = ref->next) mStats->binsSearched++;
  mSearchSequence++;
  U32 count = 0;
  const U32 n = mBinned.size();
  c2dSceneObject* const* objects = n ? &mBinned[0] : nullptr;
  constexpr U32 kAhead = 8;
  for (U32 i = 0; i < n; i++) {
    // Asks for the state of an object eight places ahead, so it may already be in the cache when
    // its turn comes.
    if (i + kAhead < n) objects[i + kAhead]->prefetchFrameState();
    c2dSceneObject* object = objects[i];
    if (!passes(object, layerMask, groupMask, false, false, nullptr)) continue;
    if (!overlapsStrictly(rect, object->getContainerBounds())) continue;
    callback(object, userData);
    count++;
  }
  for (U32 i = 0; i < mUnbinned.size(); i++) {
    mStats->binsSearched++;
    c2dSceneObject* object = mUnbinned[i];
    if (!passes(object, layerMask, groupMask, false, false, nullptr)) continue;
    callback(object, userData);
    count++;
  }
  return count;
}

U32 c2dSceneContainer::findAtPoint(const Point2F& point, U32 layerMask, U32 groupMask, bool showInvisible,
                                   Callback callback, void* userData, const c2dSceneObject* excluded) {
  // Searches a square of one unit with the point as its low corner, because a rectangle without
  // size would overlap nothing. Objects that are not pickable are left out.
  return findInRect(RectF(point.x, point.y, 1.0f, 1.0f), layerMask, groupMask, showInvisible, true, callback,
                    userData, excluded);
}

U32 c2dSceneContainer::findInArea(const RectF& rect, U32 layerMask, U32 groupMask, bool showInvisible,
                                  Callback callback, void* userData, const c2dSceneObject* excluded) {
  return findInRect(rect, layerMask, groupMask, showInvisible, true, callback, userData, excluded);
}

// What stays the same for all bins along one line, with the running count.
struct c2dSceneContainer::LineQuery {
  Point2F start, end;
  U32 layerMask, groupMask;
  bool showInvisible;
  Callback callback;
  void* userData;
  const c2dSceneObject* excluded;
  U32 count = 0;
};

void c2dSceneContainer::lineBin(LineQuery& q, U32 x, U32 y) {
  for (c2dBinReference* ref = binHead(x, y)->next; ref; ref = ref->next) {
    c2dSceneObject* object = ref->object;
    if (!passes(object, q.layerMask, q.groupMask, q.showInvisible, true, q.excluded)) continue;
    const RectF& b = object->getContainerBounds();
    // The cheap test against the bounds comes before the cast against the collision shape. Both
    // use the real line, not a wrapped one, so distant objects in the same bin drop out.
    if (!c2dLineRectangleIntersect(q.start, q.end, b.point, b.point + b.extent)) continue;
    Point2F normal;
    F32 fraction = 0.0f;
    if (!object->getPhysics().castLine(q.start, q.end, normal, fraction)) continue;
    q.callback(object, q.userData);
    q.count++;
  }
}

// Tests the overflow list first and then the bins the line passes through. Unbinned objects are
// not considered.
U32 c2dSceneContainer::findAlongLine(const Point2F& start, const Point2F& end, U32 layerMask, U32 groupMask,
                                     bool showInvisible, Callback callback, void* userData,
                                     const c2dSceneObject* excluded) {
  if (!mBins) return 0;
  // A segment with an end off the plane meets nothing.
  if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y))
    return 0;
  mSearchSequence++;
  LineQuery q{start, end, layerMask, groupMask, showInvisible, callback, userData, excluded};

  for (c2dBinReference* ref = mOverflow.next; ref; ref = ref->next) {
    mStats->binsSearched++;
    c2dSceneObject* object = ref->object;
    if (!passes(object, layerMask, groupMask, showInvisible, true, excluded)) continue;
    Point2F normal;
    F32 fraction = 0.0f;
    if (!object->getPhysics().castLine(start, end, normal, fraction)) continue;
    callback(object, userData);
    q.count++;
  }

  // The walk below runs towards greater x, so the ends are put in that order. The query keeps the
  // original start and end for the casts.
  const Point2F a = end.x >= start.x ? start : end;
  const Point2F b = end.x >= start.x ? end : start;
  U32 x0, x1, y0, y1;
  getBins(a.x, b.x, x0, x1);
  getBins(std::min(a.y, b.y), std::max(a.y, b.y), y0, y1);
  const F32 span = mWorldSpan;

  // A line that stays within one column needs just that column's rows; the next case does the same
  // for a single row.
  if (span > std::fabs(b.x - a.x) && x0 == x1) {
    for (U32 y = y0; y <= y1; y++) {
      mStats->binsSearched++;
      lineBin(q, x0, y);
    }
    return q.count;
  }
  if (span > std::fabs(b.y - a.y) && y0 == y1) {
    for (U32 x = x0; x <= x1; x++) {
      mStats->binsSearched++;
      lineBin(q, x, y0);
    }
    return q.count;
  }
  // yAt divides by the width of the line, so it must not be zero from here on.
  if (a.x == b.x) return q.count;

  auto yAt = [&](F32 x) { return a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x)); };
  F32 cur = a.x;
  // Cuts the line into slabs no wider than the grid, then cuts each slab at the column edges and
  // visits the rows that piece crosses. The last slab ends exactly at b.x, which ends the loop.
  while (cur != b.x) {
    const F32 slabEnd = std::min(cur + span, b.x);
    const F32 yCur = yAt(cur);
    // Far out a step no longer moves, and a rest longer than N spans would
    // revisit every column many times: cover what is left in one go.
    if (!(slabEnd > cur) || (b.x - cur) / span > F32(mBinCount)) {
      U32 c0, c1, r0, r1;
      // Takes the box around the rest of the line. That can be more bins than the line crosses,
      // but it leaves none out, and lineBin rejects what the line misses.
      getBins(cur, b.x, c0, c1);
      getBins(std::min(yCur, b.y), std::max(yCur, b.y), r0, r1);
      for (U32 c = c0; c <= c1; c++)
        for (U32 r = r0; r <= r1; r++) {
          mStats->binsSearched++;
          lineBin(q, c, r);
        }
      break;
    }
    const F32 yEnd = yAt(slabEnd);
    // Columns follow the slab itself: one starting inside a bin ends inside
    // the same bin again, so it can take N + 1 pieces with different rows.
    U32 c = bin(cur);
    F32 colStart = cur;
    // The first piece ends at the next column edge. With bins of size 10, a slab from 25 to 125 is
    // cut at 30, 40 and so on to 120, which makes 11 pieces for 10 columns.
    F32 colEnd = std::min((std::floor(cur / mBinSize) + 1.0f) * mBinSize, slabEnd);
    const F32 width = slabEnd - cur;
    for (U32 piece = 0; piece <= mBinCount; piece++, c++) {
      const F32 t0 = (colStart - cur) / width;
      const F32 t1 = std::min((colEnd - cur) / width, 1.0f);
      const F32 ya = yCur + (yEnd - yCur) * t0;
      const F32 yb = yCur + (yEnd - yCur) * t1;
      U32 r0, r1;
      getBins(std::min(ya, yb), std::max(ya, yb), r0, r1);
      for (U32 r = r0; r <= r1; r++) {
        mStats->binsSearched++;
        lineBin(q, c, r);
      }
      // This piece reached the end of the slab, so no column is left in it.
      if (!(colEnd < slabEnd)) break;
      colStart = colEnd;
      colEnd = std::min(colEnd + mBinSize, slabEnd);
    }
    cur = slabEnd;
  }
  return q.count;
}

// Reports the objects that the given one could meet during the elapsed time. If it cannot send
// collisions the result is 0 and sweptRect is not written.
U32 c2dSceneContainer::findCollisionCandidates(c2dSceneObject* object, F32 elapsedTime, Callback callback,
                                               void* userData, RectF& sweptRect) {
  if (!mBins || !object) return 0;
  if (!object->getCollisionActiveSend() || object->getCollisionSuppress() || !object->isEnabled()) return 0;
  sweptRect = object->getContainerBounds();
  const c2dPhysics& physics = object->getPhysics();
  Point2F motion = physics.getLinearVelocity() * elapsedTime;
  // With forward movement only, the speed is kept but the direction comes from the rotation: the
  // local vector (0,-1) turned into the world.
  if (physics.getForwardMovementOnly())
    motion = physics.getRotationMatrix() * Point2F(0.0f, -physics.getLinearVelocity().len() * elapsedTime);
  // Stretches the bounds over the path. Bounds from 0 to 2 with a motion of -5 give a start of -5
  // and an extent of 7, which covers both the old and the new place.
  if (motion.x < 0.0f) sweptRect.point.x += motion.x;
  sweptRect.extent.x += std::fabs(motion.x);
  if (motion.y < 0.0f) sweptRect.point.y += motion.y;
  sweptRect.extent.y += std::fabs(motion.y);

  U32 x0, x1, y0, y1;
  getBins(sweptRect.point.x, sweptRect.point.x + sweptRect.extent.x, x0, x1);
  getBins(sweptRect.point.y, sweptRect.point.y + sweptRect.extent.y, y0, y1);
  mSearchSequence++;
  U32 count = 0;
  // Uses its own filter instead of passes, since hidden and unpickable objects can collide too.
  // The candidate must match both the object's collision groups and its collision layers.
  auto consider = [&](c2dSceneObject* candidate) {
    if (candidate == object || !candidate->isEnabled() || candidate->getDeletePending()) return;
    if (candidate->mLastSearchSequence == mSearchSequence) return;
    candidate->mLastSearchSequence = mSearchSequence;
    if (!(object->getCollisionGroups() & candidate->getGraphGroupMask()) ||
        !(object->getCollisionLayers() & candidate->getLayerMask()))
      return;
    if (!overlapsStrictly(candidate->getContainerBounds(), sweptRect)) return;
    callback(candidate, userData);
    count++;
  };
  for (U32 y = y0; y <= y1; y++)
    for (U32 x = x0; x <= x1; x++) {
      mStats->collisionBinsSearched++;
      for (c2dBinReference* ref = binHead(x, y)->next; ref; ref = ref->next) consider(ref->object);
    }
  // Overflow objects have no reference in the bins, so they are considered apart. Unbinned objects
  // are not candidates.
  for (c2dBinReference* ref = mOverflow.next; ref; ref = ref->next) {
    mStats->collisionBinsSearched++;
    consider(ref->object);
  }
  return count;
}
