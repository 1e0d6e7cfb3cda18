// Drawing one view of a scene, the layer orders, the picks and the draw-order
// commands of c2dSceneGraph.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "C2D/physics/c2dCollision.h"
#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"

namespace {

// NaN keys sort after every number so the order stays strict and weak.
bool keyLess(F32 a, F32 b) {
  // With a bare `<`, NaN would tie with both 1 and 2 although 1 is less than 2, and std::sort
  // requires ties to be transitive. Two NaN keys tie with each other, because the first test
  // already answers false.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// The sort point is scaled by the half size, so it counts from the object's centre: at x 10 with
// half width 4, a sort point of 0.5 gives 12 and one of -1 gives 6, the left edge.
F32 xKey(const c2dSceneObject* o) {
  return o->getPhysics().getPosition().x + o->getPhysics().getHalfSize().x * o->getSortPoint().x;
}

F32 yKey(const c2dSceneObject* o) {
  return o->getPhysics().getPosition().y + o->getPhysics().getHalfSize().y * o->getSortPoint().y;
}

bool serialLess(const c2dSceneObject* a, const c2dSceneObject* b) { return a->getSerial() < b->getSerial(); }

// Mode7 objects compare by depth, the others by serial; in a layer that mixes
// both the others go first, so the order stays strict and weak.
bool yAxisLess(const c2dSceneObject* a, const c2dSceneObject* b) {
  const bool a7 = const_cast<c2dSceneObject*>(a)->getMode7().mode7;
  const bool b7 = const_cast<c2dSceneObject*>(b)->getMode7().mode7;
  // Here exactly one of the two is Mode7, so answering b7 puts the object without it first.
  if (a7 != b7) return b7;
  if (a7) return keyLess(c2dSceneGraph::getMode7DepthKey(a), c2dSceneGraph::getMode7DepthKey(b));
  return serialLess(a, b);
}

bool xAxisLess(const c2dSceneObject* a, const c2dSceneObject* b) { return keyLess(xKey(a), xKey(b)); }
// Descending orders swap the arguments rather than negate the result, which would make equal keys
// "less" both ways round. The swap also moves NaN keys to the front here.
bool negYAxisLess(const c2dSceneObject* a, const c2dSceneObject* b) { return keyLess(yKey(b), yKey(a)); }
bool negXAxisLess(const c2dSceneObject* a, const c2dSceneObject* b) { return keyLess(xKey(b), xKey(a)); }

// Intersection of two (x, y, width, height) rectangles; false unless it has
// positive width and height.
bool overlapStrictly(const RectF& a, const RectF& b, RectF& out) {
  const F32 x0 = std::max(a.point.x, b.point.x);
  const F32 y0 = std::max(a.point.y, b.point.y);
  const F32 x1 = std::min(a.point.x + a.extent.x, b.point.x + b.extent.x);
  const F32 y1 = std::min(a.point.y + a.extent.y, b.point.y + b.extent.y);
  // Written as a negated `>` so that NaN edges count as no overlap too. Rectangles (0, 0, 10, 10)
  // and (8, 4, 10, 10) give (8, 4, 2, 6); ones that merely touch give false and leave out as it
  // was.
  if (!(x1 > x0) || !(y1 > y0)) return false;
  out = RectF(x0, y0, x1 - x0, y1 - y0);
  return true;
}

// The user pointer must be the first of LayerCount vectors, since the object's layer indexes it
// directly. Rendering passes mRenderLayers, the point, rectangle and radius picks mPickLayers.
void collectRender(c2dSceneObject* object, void* user) {
  auto* layers = static_cast<std::vector<c2dSceneObject*>*>(user);
  layers[object->getLayer()].push_back(object);
}

struct LineCollect {
  Point2F start, end;
  std::vector<c2dSceneObject*>* list;
  std::vector<F32>* times;
};

// The object and its fraction are pushed together so both lists keep the same length; pickLine
// pairs them by index afterwards.
void collectLine(c2dSceneObject* object, void* user) {
  auto* q = static_cast<LineCollect*>(user);
  Point2F normal;
  F32 fraction = 0.0f;
  object->getPhysics().castLine(q->start, q->end, normal, fraction);
  q->list->push_back(object);
  q->times->push_back(fraction);
}

}  // namespace

//-----------------------------------------------------------------------------
// Orders

F32 c2dSceneGraph::getMode7DepthKey(const c2dSceneObject* object) {
  auto* o = const_cast<c2dSceneObject*>(object);
  const c2dSceneObject::Mode7Block& m7 = o->getMode7();
  const F32 halfHeight = o->getPhysics().getHalfSize().y;
  F32 key = o->getPhysics().getPosition().y + m7.offset.y + halfHeight * o->getSortPoint().y;
  const c2dSceneObject* parent = m7.parent;
  if (parent && parent->getIsMounted()) key += halfHeight;
  return key;
}

c2dSceneGraph::LayerComparator c2dSceneGraph::getLayerComparator(S32 sortMode) {
  switch (sortMode) {
    case SORT_X_AXIS:
      return xAxisLess;
    case SORT_NEG_Y_AXIS:
      return negYAxisLess;
    case SORT_NEG_X_AXIS:
      return negXAxisLess;
    // SORT_NORMAL, SORT_Y_AXIS and unknown values share this order. sortRenderLayer makes the same
    // choice with its yAxis flag, so a change to one must be made to the other.
    default:
      return yAxisLess;
  }
}

// The most recently drawn on top first.
bool c2dSceneGraph::pickOrderLess(const c2dSceneObject* a, const c2dSceneObject* b) {
  return a->getSerial() > b->getSerial();
}

//-----------------------------------------------------------------------------
// Rendering

void c2dSceneGraph::renderView(const RectF& area, U32 layerMask, U32 groupMask, c2dDebugStats* stats) {
  RenderView view;
  view.area = area;
  view.layerMask = layerMask;
  view.groupMask = groupMask;
  view.stats = stats;
  renderView(view);
}

// The same orders as the layer comparators, on keys taken once per object
// instead of at every comparison.
bool c2dSceneGraph::sortRenderLayer(std::vector<c2dSceneObject*>& list, S32 sortMode) {
  // The scratch entries are a member so that their capacity survives between calls; their contents
  // mean nothing once the call returns.
  std::vector<SortEntry>& entries = mSortEntries;
  entries.resize(list.size());
  const bool yAxis = sortMode != SORT_X_AXIS && sortMode != SORT_NEG_Y_AXIS && sortMode != SORT_NEG_X_AXIS;
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < list.size(); ++i) {
    // Asks for the state of an object eight places ahead, so it may already be in cache when the
    // loop reads its keys. The bound keeps the index inside the list.
    if (i + kAhead < list.size()) list[i + kAhead]->prefetchFrameState();
    c2dSceneObject* o = list[i];
    SortEntry& e = entries[i];
    e.object = o;
    e.serial = o->getSerial();
    e.mode7 = false;
    if (yAxis) {
      e.mode7 = o->getMode7().mode7;
      // The 0 is a filler: yLess compares keys only between two Mode7 entries and uses the serials
      // between two others.
      e.key = e.mode7 ? getMode7DepthKey(o) : 0.0f;
    } else {
      e.key = sortMode == SORT_NEG_Y_AXIS ? yKey(o) : xKey(o);
    }
  }
  auto yLess = [](const SortEntry& a, const SortEntry& b) {
    if (a.mode7 != b.mode7) return b.mode7;
    return a.mode7 ? keyLess(a.key, b.key) : a.serial < b.serial;
  };
  auto upLess = [](const SortEntry& a, const SortEntry& b) { return keyLess(a.key, b.key); };
  auto downLess = [](const SortEntry& a, const SortEntry& b) { return keyLess(b.key, a.key); };
  // Sorts the entries, writes the objects back into the caller's list and looks for ties. Checking
  // neighbours is enough: once sorted, equal entries stand side by side, so a pair where the first
  // is not less than the second is a tie. Keys 3, 5, 5 report false, keys 3, 5, 6 true.
  auto sortAndCheck = [&](auto less) {
    std::sort(entries.begin(), entries.end(), less);
    bool strict = true;
    for (size_t i = 0; i < entries.size(); ++i) {
      list[i] = entries[i].object;
      if (i && !less(entries[i - 1], entries[i])) strict = false;
    }
    return strict;
  };
  if (yAxis) return sortAndCheck(yLess);
  if (sortMode == SORT_X_AXIS) return sortAndCheck(upLess);
  return sortAndCheck(downLess);
}

// Reads the objects' present state through the comparator, not the keys cached by sortRenderLayer,
// so it notices objects that moved since the sort. An empty list or a single object counts as
// sorted.
bool c2dSceneGraph::isStrictlySorted(const std::vector<c2dSceneObject*>& list, S32 sortMode) {
  const LayerComparator less = getLayerComparator(sortMode);
  constexpr size_t kAhead = 8;
  for (size_t i = 1; i < list.size(); ++i) {
    if (i + kAhead < list.size()) list[i + kAhead]->prefetchFrameState();
    if (!less(list[i - 1], list[i])) return false;
  }
  return true;
}

// Runs the update callback, gathers the visible objects into one list per layer, then draws from
// layer 31 down to layer 0, so lower layers end up on top. The figures in the stats are reset
// after the callback and completed by the percentage at the end.
void c2dSceneGraph::renderView(const RenderView& view) {
  // A drawing callback that asks for another view of this scene gets none:
  // the walk below owns the lists.
  if (mRendering) return;
  // This pointer turns null when the scene is deleted. It is tested after the update callback and
  // after each object drawn; when it is null the method must return at once without touching a
  // member, mRendering included.
  SimObjectPtr<c2dSceneGraph> self(this);
  if (mUseUpdateCallback && mUpdateSuspend <= 0 && getNamespace()) {
    // The callback may delete this scene.
    Con::executef(this, 1, "onUpdateScene");
    if (!self) return;
  }
  c2dDebugStats& stats = view.stats ? *view.stats : mDebugStats;
  stats.objectsConsidered = 0;
  stats.objectsDrawn = 0;
  stats.objectsSorted = 0;
  for (auto& layer : mRenderLayers) layer.clear();

  U32 found = 0;
  // Layers sorted before any drawing. A sorted layer with no two objects
  // tied has one order whatever order the search gave, so the search may
  // take the cheaper unordered walk; a tie anywhere takes the ordered search
  // again, so tied objects keep the order they always had.
  U32 presorted = 0;
  // With no container set up, found stays 0: nothing is drawn and the stats report 100 percent.
  if (mContainer.isInitialised()) {
    if (mUseLayerSorting) {
      found = mContainer.findInRectUnordered(view.area, view.layerMask, view.groupMask, collectRender,
                                             mRenderLayers);
      bool tied = false;
      for (U32 layer = 0; layer < LayerCount && !tied; ++layer) {
        std::vector<c2dSceneObject*>& list = mRenderLayers[layer];
        // A list of none or one cannot tie and gets no presorted bit. The drawing loop needs none
        // for it, as it sorts only lists that held more than one object.
        if (list.size() < 2) continue;
        if (sortRenderLayer(list, mLayerSortMode[layer]))
          presorted |= 1u << layer;
        else
          tied = true;
      }
      if (tied) {
        // One tie discards the work for the whole view, including layers already sorted, because
        // the second search refills every list. With the bits at 0, each layer is then sorted just
        // before it is drawn.
        presorted = 0;
        for (auto& layer : mRenderLayers) layer.clear();
        found = mContainer.findInRect(view.area, view.layerMask, view.groupMask, false, false, collectRender,
                                      mRenderLayers);
      }
    } else {
      found = mContainer.findInRect(view.area, view.layerMask, view.groupMask, false, false, collectRender,
                                    mRenderLayers);
    }
  }
  if (found) {
    // Drawing may run scripts (tile scripts) that delete objects still to
    // be drawn, or this scene.
    mRendering = true;
    mRenderRemoved.clear();
    bool drewAny = false;
    // The counter is signed so that it can fall to -1 and end the loop; an unsigned one would wrap
    // round.
    for (S32 layer = S32(LayerCount) - 1; layer >= 0; --layer) {
      std::vector<c2dSceneObject*>& list = mRenderLayers[layer];
      if (list.empty()) continue;
      // Objects a drawing callback took out may be gone: never look at them
      // (they still count as considered).
      const size_t listed = list.size();
      if (!mRenderRemoved.empty()) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](c2dSceneObject* o) {
                                    return std::find(mRenderRemoved.begin(), mRenderRemoved.end(), o) !=
                                           mRenderRemoved.end();
                                  }),
                   list.end());
        stats.objectsConsidered += U32(listed - list.size());
      }
      if (mUseLayerSorting && listed > 1) {
        // A layer sorted before drawing began is sorted again only if a
        // drawing callback moved its objects out of that order (none ran
        // before the first object was drawn).
        if (!(presorted & (1u << layer)) || (drewAny && !isStrictlySorted(list, mLayerSortMode[layer])))
          sortRenderLayer(list, mLayerSortMode[layer]);
        stats.objectsSorted += U32(listed);
      }
      for (size_t i = 0; i < list.size(); ++i) {
        // (Not once a callback took objects out: some ahead may be gone.)
        if (i + 4 < list.size() && mRenderRemoved.empty()) list[i + 4]->prefetchDrawState();
        c2dSceneObject* object = list[i];
        stats.objectsConsidered++;
        // The erase above covers removals made before this layer began; this test covers those
        // made while it is being drawn. It compares pointers only, so a deleted object is never
        // read.
        if (!mRenderRemoved.empty() &&
            std::find(mRenderRemoved.begin(), mRenderRemoved.end(), object) != mRenderRemoved.end())
          continue;
        if (!object->getIntegrated()) continue;
        RectF clip = view.area;
        // Unbinned objects skip the overlap test and are drawn with the whole view as their clip.
        // Others get the part of their rectangle inside the view, or are skipped when there is
        // none.
        if (!object->getUnbinned() && !overlapStrictly(object->getWorldClipRectangle(), view.area, clip)) continue;
        object->renderObject(view.area, clip);
        drewAny = true;
        if (!self) return;
        stats.objectsDrawn++;
      }
    }
    mRendering = false;
    mRenderRemoved.clear();
    // GL calls need a current context, so without one the blend and colour reset is left out.
    if (isGLContextCurrent()) {
      glDisable(GL_BLEND);
      glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
  }
  // With 8 considered and 6 drawn this is 12.5 * 6 = 75. The test avoids a division by zero.
  stats.drawnPercentage =
      stats.objectsConsidered ? 100.0f / F32(stats.objectsConsidered) * F32(stats.objectsDrawn) : 100.0f;
}

//-----------------------------------------------------------------------------
// Picking

void c2dSceneGraph::clearPickLists() {
  mPickList.clear();
  mPickTimes.clear();
  for (auto& layer : mPickLayers) layer.clear();
}

void c2dSceneGraph::layerSortObjects(std::vector<c2dSceneObject*>& layer) {
  // With layer sorting off, the objects stay in the order in which the container search delivered
  // them.
  if (mUseLayerSorting && layer.size() > 1) std::sort(layer.begin(), layer.end(), pickOrderLess);
}

U32 c2dSceneGraph::pickPoint(const Point2F& point, U32 groupMask, U32 layerMask, bool showInvisible,
                             const c2dSceneObject* excluded) {
  clearPickLists();
  if (!mContainer.isInitialised()) return 0;
  // A point that is no point lies in no object.
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
  if (!mContainer.findAtPoint(point, layerMask, groupMask, showInvisible, collectRender, mPickLayers, excluded))
    return 0;
  // The container search only proposes candidates; getIsPointInObject decides. Layers are walked
  // from 0 upwards, the reverse of drawing, which puts the front layers first in the pick list.
  for (auto& layer : mPickLayers) {
    layerSortObjects(layer);
    for (c2dSceneObject* object : layer)
      if (object->getIsPointInObject(point)) mPickList.push_back(object);
  }
  return U32(mPickList.size());
}

// The narrow phase of the rectangle and radius picks.
U32 c2dSceneGraph::pickWithBody(c2dPhysics& body) {
  // The pick body sweeps for 1/300 s against each candidate's own shape.
  const F32 pickTime = 1.0f / 300.0f;
  for (auto& layer : mPickLayers) {
    layerSortObjects(layer);
    for (c2dSceneObject* object : layer) {
      c2dCollisionStatus status;
      status.srcPhysics = &body;
      status.dstPhysics = &object->getPhysics();
      if (c2dPhysics::calculateCollision(pickTime, status)) mPickList.push_back(object);
    }
  }
  return U32(mPickList.size());
}

U32 c2dSceneGraph::pickRect(const Point2F& corner, const Point2F& oppositeCorner, U32 groupMask, U32 layerMask,
                            bool showInvisible, const c2dSceneObject* excluded) {
  clearPickLists();
  if (!mContainer.isInitialised()) return 0;
  // The corners may come in either order: (10, 2) and (4, 8) give the point (4, 2) and the extent
  // (6, 6), hence a body centred on (7, 5).
  const RectF area(std::min(corner.x, oppositeCorner.x), std::min(corner.y, oppositeCorner.y),
                   std::fabs(corner.x - oppositeCorner.x), std::fabs(corner.y - oppositeCorner.y));
  if (!mContainer.findInArea(area, layerMask, groupMask, showInvisible, collectRender, mPickLayers, excluded))
    return 0;
  c2dPhysics body;
  body.initialise(nullptr, "");
  body.setPosition(Point2F(area.point.x + area.extent.x * 0.5f, area.point.y + area.extent.y * 0.5f));
  body.setCollisionPolyPrimitive(4);
  body.setSize(area.extent);
  return pickWithBody(body);
}

U32 c2dSceneGraph::pickRadius(const Point2F& centre, F32 radius, U32 groupMask, U32 layerMask, bool showInvisible,
                              const c2dSceneObject* excluded) {
  // The negated comparison refuses NaN along with negative radii; the second test refuses zero and
  // radii too small to be useful.
  if (!(radius >= 0.0f) || std::fabs(radius) < 0.0001f) {
    Con::warnf("c2dSceneGraph::pickRadius() - Radius must be greater than zero! (%f)", radius);
    return 0;
  }
  clearPickLists();
  if (!mContainer.isInitialised()) return 0;
  const RectF area(centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
  if (!mContainer.findInArea(area, layerMask, groupMask, showInvisible, collectRender, mPickLayers, excluded))
    return 0;
  c2dPhysics body;
  body.initialise(nullptr, "");
  body.setPosition(centre);
  body.setCollisionPolyPrimitive(4);
  body.setSize(Point2F(radius * 2.0f, radius * 2.0f));
  body.setCollisionDetection(1);  // CIRCLE
  // The body is a square of side 2r, and the circle fitting inside it has the radius asked for.
  // One drawn through its corners would reach about 1.41 times as far.
  body.setCollisionCircleSuperscribed(false);
  return pickWithBody(body);
}

U32 c2dSceneGraph::pickLine(const Point2F& start, const Point2F& end, U32 groupMask, U32 layerMask,
                            bool showInvisible, const c2dSceneObject* excluded) {
  clearPickLists();
  if (!mContainer.isInitialised()) return 0;
  LineCollect q{start, end, &mPickList, &mPickTimes};
  const U32 found = mContainer.findAlongLine(start, end, layerMask, groupMask, showInvisible, collectLine, &q, excluded);
  // Unlike the other picks, the result is ordered by where along the segment each object is met,
  // nearest the start first, whatever its layer. Fractions 0.7 and 0.2 swap places, and the times
  // are moved with their objects so that the indices still match.
  if (mPickList.size() > 1) {
    std::vector<std::pair<F32, c2dSceneObject*>> order;
    order.reserve(mPickList.size());
    for (size_t i = 0; i < mPickList.size(); ++i) order.emplace_back(mPickTimes[i], mPickList[i]);
    std::sort(order.begin(), order.end(),
              [](const std::pair<F32, c2dSceneObject*>& a, const std::pair<F32, c2dSceneObject*>& b) {
                return keyLess(a.first, b.first);
              });
    for (size_t i = 0; i < order.size(); ++i) {
      mPickTimes[i] = order[i].first;
      mPickList[i] = order[i].second;
    }
  }
  return found;
}

//-----------------------------------------------------------------------------
// Draw order

bool c2dSceneGraph::setLayerDrawOrder(c2dSceneObject* object, S32 command) {
  if (!object || object->getSceneGraph() != this) {
    Con::warnf("c2dSceneGraph::setLayerDrawOrder - Selected object is not in specified scene! '%s'.",
               object ? object->getIdString() : "");
    return false;
  }
  if (mObjectCount == 1) return false;

  std::vector<c2dSceneObject*> all;
  getSceneObjects(all);
  std::vector<c2dSceneObject*> list;
  for (c2dSceneObject* o : all)
    if (o->getLayer() == object->getLayer()) list.push_back(o);
  // The list now runs from back to front. A stable sort keeps objects with equal serials in ring
  // order.
  std::stable_sort(list.begin(), list.end(), serialLess);
  const size_t n = list.size();
  const size_t i = size_t(std::find(list.begin(), list.end(), object) - list.begin());

  switch (command) {
    case DRAW_FRONT: {
      if (i + 1 == n) return false;
      const S32 kept = list[n - 1]->mSerial;
      // Each object in front takes the serial of the one behind it, walking down from the top so
      // that no serial is overwritten before it is copied. With serials 3, 5, 9, 12 and the object
      // at 5, the two in front become 5 and 9 and the object gets 12.
      for (size_t k = n - 1; k > i; --k) list[k]->mSerial = list[k - 1]->mSerial;
      object->mSerial = kept;
      reOrder(object, nullptr);
      break;
    }
    case DRAW_BACK: {
      if (i == 0) return false;
      const S32 kept = list[0]->mSerial;
      // The mirror image, walking up: with serials 3, 5, 9 and the object at 9, the two behind it
      // become 5 and 9 and the object gets 3.
      for (size_t k = 0; k < i; ++k) list[k]->mSerial = list[k + 1]->mSerial;
      object->mSerial = kept;
      if (size()) reOrder(object, first());
      break;
    }
    case DRAW_FORWARD: {
      if (i + 1 == n) return false;
      std::swap(object->mSerial, list[i + 1]->mSerial);
      // The set's own order follows the serials. To pass its neighbour the object goes before the
      // one after that, or to the end of the set when there is none.
      reOrder(object, i + 2 < n ? list[i + 2] : nullptr);
      break;
    }
    case DRAW_BACKWARD: {
      if (i == 0) return false;
      std::swap(object->mSerial, list[i - 1]->mSerial);
      reOrder(object, list[i - 1]);
      break;
    }
    default:
      break;
  }
  return true;
}

bool c2dSceneGraph::setSceneDrawOrder(c2dSceneObject* object, S32 command) {
  if (!object || object->getSceneGraph() != this) {
    Con::warnf("c2dSceneGraph::setSceneDrawOrder - Selected object is not in specified scene! '%s'.",
               object ? object->getIdString() : "");
    return false;
  }
  bool changed = false;
  switch (command) {
    case DRAW_FRONT:
      if (object->getLayer() != 0) {
        object->setLayer(0);
        changed = true;
      }
      // The call must stand before `changed`: the other way round, a layer change would
      // short-circuit it and the object would not be brought to the front of its new layer.
      return setLayerDrawOrder(object, DRAW_FRONT) || changed;
    case DRAW_BACK:
      if (object->getLayer() != 29) {
        object->setLayer(29);
        changed = true;
      }
      return setLayerDrawOrder(object, DRAW_BACK) || changed;
    case DRAW_FORWARD:
      // When the object is already frontmost, it steps to the next lower layer, goes to the back
      // there and tries again. From the front of layer 5 with layer 4 empty, it moves on to layer
      // 3 and passes the rearmost object there. Each round lowers the layer, so the loop ends at 0
      // at the latest.
      for (;;) {
        if (setLayerDrawOrder(object, DRAW_FORWARD)) return true;
        if (object->getLayer() == 0) return changed;
        object->setLayer(object->getLayer() - 1);
        changed = true;
        setLayerDrawOrder(object, DRAW_BACK);
      }
    case DRAW_BACKWARD:
      // The same walk towards layer 31: the object enters each higher layer at its front, then
      // tries to step behind one object there.
      for (;;) {
        if (setLayerDrawOrder(object, DRAW_BACKWARD)) return true;
        if (object->getLayer() == 31) return changed;
        object->setLayer(object->getLayer() + 1);
        changed = true;
        setLayerDrawOrder(object, DRAW_FRONT);
      }
    default:
      return false;
  }
}
