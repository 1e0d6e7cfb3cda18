// The scene container beside a brute-force scan and Box2D's broad phase:
// rectangle, point, line and collision-candidate searches and a tick that
// moves every object. Every search's answers are checked equal first.
// Run: build/container_bench (see bench/README.md).
#include <box2d/b2_broad_phase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simBase.h"
#include "core/stringTable.h"

#include "allocationCounter.h"

namespace {

// Bits 0, 1 and 2 here, and 0, 1 and 3 in the group mask, so objects in layer 3 or group 2 are
// turned away. With both drawn evenly, about 9 in 16 objects pass and the filter has real work in
// every search.
constexpr U32 kLayerMask = 0x7;  // three of the four layers in use
constexpr U32 kGroupMask = 0xB;  // three of the four groups in use
constexpr U32 kQueries = 2000;
constexpr U32 kTicks = 20;

class BenchObject : public c2dSceneObject {
 public:
  // Position and size are set before the collision polygon is rebuilt from them. Centre (10, 10)
  // and size (4, 2) give bounds from (8, 9). Neither the container nor Box2D is told, so after a
  // move the caller must update both.
  void place(const Point2F& centre, const Point2F& size) {
    mPhysics.setPosition(centre);
    mPhysics.setSize(size);
    mPhysics.updateCollisionPolygon();
    mContainerBounds.set(centre - size * 0.5f, size);
  }
  void moveBy(const Point2F& d) { place(mPhysics.getPosition() + d, mPhysics.getSize()); }
  S32 proxy = -1;
  Point2F velocity;
};

// Touching edges don't count: spans 0..4 and 4..8 overlap by 4 - 4 = 0, which fails. The scan and
// the Box2D callbacks share this test, so a difference in edge handling can't cause a mismatch.
bool overlapsStrictly(const RectF& a, const RectF& b) {
  return std::min(a.point.x + a.extent.x, b.point.x + b.extent.x) - std::max(a.point.x, b.point.x) > 0.0f &&
         std::min(a.point.y + a.extent.y, b.point.y + b.extent.y) - std::max(a.point.y, b.point.y) > 0.0f;
}

bool passesFilter(const c2dSceneObject* o, U32 layers, U32 groups) {
  return o->isEnabled() && !o->getDeletePending() && o->getPickable() && o->getVisible() &&
         (o->getLayerMask() & layers) && (o->getGraphGroupMask() & groups);
}

// The bounds are tried first to spare most objects the dearer cast against the collision shape.
// The normal and fraction are required by castLine but not used.
bool lineHits(c2dSceneObject* o, const Point2F& a, const Point2F& b) {
  const RectF& r = o->getContainerBounds();
  if (!c2dLineRectangleIntersect(a, b, r.point, r.point + r.extent)) return false;
  Point2F normal;
  F32 fraction = 0.0f;
  return o->getPhysics().castLine(a, b, normal, fraction);
}

b2AABB aabbOf(const RectF& r) {
  b2AABB box;
  box.lowerBound.Set(r.point.x, r.point.y);
  box.upperBound.Set(r.point.x + r.extent.x, r.point.y + r.extent.y);
  return box;
}

// The candidate search's swept rectangle, as the container forms it.
RectF sweptOf(const BenchObject* o, F32 elapsed) {
  RectF swept = o->getContainerBounds();
  const Point2F motion = o->getPhysics().getLinearVelocity() * elapsed;
  // Moving left or up shifts the corner, and the extent grows by the distance either way. At -40
  // units a second for 0.016 s, a box at x = 10 of width 4 becomes one at 9.36 of width 4.64,
  // covering both start and end.
  if (motion.x < 0.0f) swept.point.x += motion.x;
  swept.extent.x += std::fabs(motion.x);
  if (motion.y < 0.0f) swept.point.y += motion.y;
  swept.extent.y += std::fabs(motion.y);
  return swept;
}

// The container hands back the pointer it was given, so out must be the address of a vector of
// exactly this type.
void collect(c2dSceneObject* o, void* out) { static_cast<std::vector<c2dSceneObject*>*>(out)->push_back(o); }

// Box2D keeps enlarged boxes in its tree and may report objects that merely come near, so the
// callback tests the true bounds again. With candidates set, self must be set too: its collision
// masks then replace layers and groups. Returning true keeps the query going to the end.
struct Box2DQuery {
  const b2BroadPhase* phase;
  std::vector<c2dSceneObject*>* out;
  RectF rect;
  U32 layers, groups;
  const BenchObject* self = nullptr;
  bool candidates = false;
  bool QueryCallback(int32 proxyId) {
    auto* o = static_cast<BenchObject*>(phase->GetUserData(proxyId));
    if (candidates) {
      if (o == self || !o->isEnabled() || o->getDeletePending()) return true;
      if (!(self->getCollisionGroups() & o->getGraphGroupMask()) || !(self->getCollisionLayers() & o->getLayerMask()))
        return true;
    } else if (!passesFilter(o, layers, groups)) {
      return true;
    }
    if (overlapsStrictly(rect, o->getContainerBounds())) out->push_back(o);
    return true;
  }
};

struct Box2DRay {
  const b2BroadPhase* phase;
  std::vector<c2dSceneObject*>* out;
  Point2F a, b;
  float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
    auto* o = static_cast<BenchObject*>(phase->GetUserData(proxyId));
    if (passesFilter(o, kLayerMask, kGroupMask) && lineHits(o, a, b)) out->push_back(o);
    // Returning the fraction unchanged leaves the ray at full length, so every object along it is
    // reported rather than just the nearest.
    return input.maxFraction;
  }
};

// UpdatePairs demands a receiver for new pairs; this one drops them, as the benchmark compares
// searches and moves.
struct NoPairs {
  void AddPair(void*, void*) {}
};

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes copies, as the searches find objects in different orders. An object reported twice also
// fails; looking for repeats in a alone is enough once a equals b.
bool sameSet(std::vector<c2dSceneObject*> a, std::vector<c2dSceneObject*> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b && std::adjacent_find(a.begin(), a.end()) == a.end();
}

// Times are in seconds for one operation. A scan of 0 means that no scan was measured, and the
// table shows a dash.
struct Row {
  const char* search;
  double container, scan, box2d;
};

void report(U32 n, U32 bins, const char* grid, const std::vector<Row>& rows, unsigned long tickAllocations) {
  std::printf("\nN = %u, bin size 16, %u bins (%s)\n", n, bins, grid);
  std::printf("| search | container us | scan us | Box2D us | scan / container | Box2D / container |\n");
  std::printf("| --- | ---: | ---: | ---: | ---: | ---: |\n");
  for (const Row& r : rows) {
    char scan[32] = "-", ratio[32] = "-";
    if (r.scan > 0) {
      std::snprintf(scan, sizeof scan, "%.2f", r.scan * 1e6);
      std::snprintf(ratio, sizeof ratio, "%.1f", r.scan / r.container);
    }
    std::printf("| %s | %.2f | %s | %.2f | %s | %.2f |\n", r.search, r.container * 1e6, scan, r.box2d * 1e6, ratio,
                r.box2d / r.container);
  }
  std::printf("allocations by the container in %u steady ticks: %lu\n", kTicks, tickAllocations);
}

// Puts the same random objects into a list, the container and Box2D, checks that the three give
// the same answers, then times them. Returns false after any mismatch but still finishes and
// prints its table.
bool run(U32 n, U32 bins, const char* grid) {
  std::mt19937 rng(1234 + n + bins);
  // The area grows with n, giving on average one object per 16 x 16 square: 1000 objects get a
  // side of about 506, 10000 a side of 1600. The cost of a search can thus be compared between
  // sizes.
  const F32 side = 16.0f * std::sqrt(F32(n));
  std::uniform_real_distribution<F32> where(0.0f, side), size(1.0f, 8.0f), speed(-40.0f, 40.0f);
  std::uniform_int_distribution<S32> four(0, 3);

  std::vector<BenchObject*> objects;
  c2dSceneContainer container;
  container.initialise(nullptr, nullptr, 16.0f, bins);
  b2BroadPhase phase;
  for (U32 i = 0; i < n; ++i) {
    auto* o = new BenchObject;
    o->place(Point2F(where(rng), where(rng)), Point2F(size(rng), size(rng)));
    o->setLayer(four(rng));
    o->setGraphGroup(four(rng));
    o->setCollisionActiveSend(true);
    o->setCollisionMasks(kGroupMask, kLayerMask);
    o->velocity.set(speed(rng), speed(rng));
    o->setLinearVelocity(o->velocity);
    container.addSceneObject(o);
    // The object travels as the proxy's user data, which is how the callbacks get back from a
    // proxy to it.
    o->proxy = phase.CreateProxy(aabbOf(o->getContainerBounds()), o);
    objects.push_back(o);
  }
  NoPairs noPairs;
  // Works off the proxies just created, so the searches and the first tick don't start with that
  // backlog.
  phase.UpdatePairs(&noPairs);

  std::vector<Point2F> points;
  for (U32 i = 0; i < kQueries; ++i) points.emplace_back(where(rng), where(rng));
  std::vector<c2dSceneObject*> a, b, c;
  std::vector<Row> rows;
  bool ok = true;
  // Expects the container's answer in a, the scan's in b and Box2D's in c, all cleared before the
  // query.
  auto check = [&](const char* what, U32 q) {
    if (sameSet(a, b) && sameSet(a, c)) return;
    std::printf("MISMATCH %s query %u: container %zu, scan %zu, Box2D %zu\n", what, q, a.size(), b.size(), c.size());
    ok = false;
  };

  // Rectangles (40 x 30) and points.
  for (int kind = 0; kind < 2; ++kind) {
    // For points, the scan and Box2D search a 1 x 1 square with its corner at the point, so
    // findAtPoint has to give the same objects as that square.
    const Point2F extent = kind == 0 ? Point2F(40, 30) : Point2F(1, 1);
    auto rectAt = [&](U32 q) { return RectF(points[q], extent); };
    for (U32 q = 0; q < kQueries; ++q) {
      a.clear(), b.clear(), c.clear();
      const RectF r = rectAt(q);
      if (kind == 0)
        container.findInArea(r, kLayerMask, kGroupMask, false, collect, &a);
      else
        container.findAtPoint(r.point, kLayerMask, kGroupMask, false, collect, &a);
      for (BenchObject* o : objects)
        if (passesFilter(o, kLayerMask, kGroupMask) && overlapsStrictly(r, o->getContainerBounds())) b.push_back(o);
      Box2DQuery query{&phase, &c, r, kLayerMask, kGroupMask};
      phase.Query(&query, aabbOf(r));
      check(kind == 0 ? "rectangle" : "point", q);
    }
    Row row{kind == 0 ? "rectangle 40 x 30" : "point", 0, 0, 0};
    auto start = std::chrono::steady_clock::now();
    // The same queries again without the comparison. Clearing keeps a vector's capacity, and the
    // checking pass has already grown it, so the timing holds next to no vector growth.
    for (U32 q = 0; q < kQueries; ++q) {
      a.clear();
      if (kind == 0)
        container.findInArea(rectAt(q), kLayerMask, kGroupMask, false, collect, &a);
      else
        container.findAtPoint(points[q], kLayerMask, kGroupMask, false, collect, &a);
    }
    row.container = seconds(start) / kQueries;
    start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < kQueries; ++q) {
      b.clear();
      const RectF r = rectAt(q);
      for (BenchObject* o : objects)
        if (passesFilter(o, kLayerMask, kGroupMask) && overlapsStrictly(r, o->getContainerBounds())) b.push_back(o);
    }
    row.scan = seconds(start) / kQueries;
    start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < kQueries; ++q) {
      c.clear();
      Box2DQuery query{&phase, &c, rectAt(q), kLayerMask, kGroupMask};
      phase.Query(&query, aabbOf(rectAt(q)));
    }
    row.box2d = seconds(start) / kQueries;
    rows.push_back(row);
  }

  // Lines of length 40.
  {
    std::uniform_real_distribution<F32> angle(0.0f, 2.0f * F32(M_PI));
    std::vector<Point2F> ends;
    for (U32 q = 0; q < kQueries; ++q) {
      const F32 t = angle(rng);
      ends.push_back(points[q] + Point2F(std::cos(t), std::sin(t)) * 40.0f);
    }
    for (U32 q = 0; q < kQueries; ++q) {
      a.clear(), b.clear(), c.clear();
      container.findAlongLine(points[q], ends[q], kLayerMask, kGroupMask, false, collect, &a);
      for (BenchObject* o : objects)
        if (passesFilter(o, kLayerMask, kGroupMask) && lineHits(o, points[q], ends[q])) b.push_back(o);
      Box2DRay ray{&phase, &c, points[q], ends[q]};
      // A maximum fraction of 1 covers the whole segment between the two points.
      b2RayCastInput input{{points[q].x, points[q].y}, {ends[q].x, ends[q].y}, 1.0f};
      phase.RayCast(&ray, input);
      check("line", q);
    }
    Row row{"line 40 (castLine)", 0, 0, 0};
    auto start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < kQueries; ++q) {
      a.clear();
      container.findAlongLine(points[q], ends[q], kLayerMask, kGroupMask, false, collect, &a);
    }
    row.container = seconds(start) / kQueries;
    start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < kQueries; ++q) {
      b.clear();
      for (BenchObject* o : objects)
        if (passesFilter(o, kLayerMask, kGroupMask) && lineHits(o, points[q], ends[q])) b.push_back(o);
    }
    row.scan = seconds(start) / kQueries;
    start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < kQueries; ++q) {
      c.clear();
      Box2DRay ray{&phase, &c, points[q], ends[q]};
      b2RayCastInput input{{points[q].x, points[q].y}, {ends[q].x, ends[q].y}, 1.0f};
      phase.RayCast(&ray, input);
    }
    row.box2d = seconds(start) / kQueries;
    rows.push_back(row);
  }

  // Collision candidates of one object over a tick.
  {
    const F32 elapsed = 0.016f;
    auto scan = [&](BenchObject* self, std::vector<c2dSceneObject*>& out) {
      const RectF swept = sweptOf(self, elapsed);
      for (BenchObject* o : objects) {
        if (o == self || !o->isEnabled() || o->getDeletePending()) continue;
        if (!(self->getCollisionGroups() & o->getGraphGroupMask()) || !(self->getCollisionLayers() & o->getLayerMask()))
          continue;
        if (overlapsStrictly(o->getContainerBounds(), swept)) out.push_back(o);
      }
    };
    auto viaBox2D = [&](BenchObject* self, std::vector<c2dSceneObject*>& out) {
      const RectF swept = sweptOf(self, elapsed);
      // The two zeros are the layer and group masks, which candidate mode doesn't read.
      Box2DQuery query{&phase, &out, swept, 0, 0, self, true};
      phase.Query(&query, aabbOf(swept));
    };
    RectF swept;
    // Each query uses a different object as the mover, so there can't be more queries than
    // objects: 1000 for the small scene, 2000 for the large ones.
    const U32 count = std::min<U32>(kQueries, n);
    for (U32 q = 0; q < count; ++q) {
      a.clear(), b.clear(), c.clear();
      // The container also writes its own swept rectangle to the last argument. It isn't compared;
      // the scan and Box2D work theirs out through sweptOf.
      container.findCollisionCandidates(objects[q], elapsed, collect, &a, swept);
      scan(objects[q], b);
      viaBox2D(objects[q], c);
      check("candidates", q);
    }
    Row row{"collision candidates", 0, 0, 0};
    auto start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < count; ++q) {
      a.clear();
      container.findCollisionCandidates(objects[q], elapsed, collect, &a, swept);
    }
    row.container = seconds(start) / count;
    start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < count; ++q) {
      b.clear();
      scan(objects[q], b);
    }
    row.scan = seconds(start) / count;
    start = std::chrono::steady_clock::now();
    for (U32 q = 0; q < count; ++q) {
      c.clear();
      viaBox2D(objects[q], c);
    }
    row.box2d = seconds(start) / count;
    rows.push_back(row);
  }

  // A tick moving every object: the container re-bins, Box2D moves proxies.
  unsigned long tickAllocations = 0;
  {
    const F32 elapsed = 0.016f;
    Row row{"tick moving every object", 0, 0, 0};
    double containerTime = 0, box2dTime = 0;
    // Two extra ticks come first and are neither timed nor counted, so buffers that grow on the
    // first moves don't show up in the steady figures.
    for (U32 t = 0; t < kTicks + 2; ++t) {
      // Moved before the clock starts, since both sides need the new bounds and neither should be
      // charged for them.
      for (BenchObject* o : objects) o->moveBy(o->velocity * elapsed);
      const bool steady = t >= 2;
      gAllocations = 0;
      gCounting = steady;
      auto start = std::chrono::steady_clock::now();
      for (BenchObject* o : objects) container.updateSceneObject(o);
      if (steady) containerTime += seconds(start);
      // Switched off before Box2D's turn, so its allocations aren't added to the container's.
      gCounting = false;
      if (steady) tickAllocations += gAllocations;
      start = std::chrono::steady_clock::now();
      // Box2D stretches a moved box along the displacement it is given; zero leaves it with the
      // plain margin.
      const b2Vec2 d(0, 0);
      for (BenchObject* o : objects) phase.MoveProxy(o->proxy, aabbOf(o->getContainerBounds()), d);
      if (steady) box2dTime += seconds(start);
      // Run in every tick, outside the timing, so that moved proxies don't pile up from one tick
      // to the next.
      phase.UpdatePairs(&noPairs);
    }
    row.container = containerTime / kTicks;
    row.box2d = box2dTime / kTicks;
    rows.push_back(row);
    // The moved scene still answers like the scan.
    for (U32 q = 0; q < 200; ++q) {
      a.clear(), b.clear();
      const RectF r(points[q], Point2F(40, 30));
      container.findInArea(r, kLayerMask, kGroupMask, false, collect, &a);
      for (BenchObject* o : objects)
        if (passesFilter(o, kLayerMask, kGroupMask) && overlapsStrictly(r, o->getContainerBounds())) b.push_back(o);
      // Box2D isn't asked here. Copying the scan's answer satisfies the third comparison and
      // leaves container against scan.
      c = b;
      check("rectangle after moves", q);
    }
  }

  report(n, bins, grid, rows, tickAllocations);
  // Emptied while the objects still exist, because it holds pointers to them.
  container.clear();
  for (BenchObject* o : objects) delete o;
  return ok;
}

}  // namespace

int main() {
  _StringTable::create();
  Con::init();
  Sim::init();
  bool ok = true;
  // The bins span 16 units: 32 of them cover 512, enough for a side of 506, and 100 cover the side
  // of 1600. In the last run 32 bins face 1600 units, so distant objects share bins and the
  // wrapping is exercised.
  ok &= run(1000, 32, "covering");
  ok &= run(10000, 100, "covering");
  ok &= run(10000, 32, "default, wrapped");
  Sim::shutdown();
  Con::shutdown();
  std::printf(ok ? "\nall answers equal\n" : "\nANSWERS DIFFER\n");
  return ok ? 0 : 1;
}
