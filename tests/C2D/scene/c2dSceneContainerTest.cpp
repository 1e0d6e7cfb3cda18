/*
 * Checks the scene container, a grid of bins that repeats across the plane, through its add,
 * update, remove and search calls. Small cases pin the bin arithmetic, the setup limits and the
 * line walk with worked numbers, and a random run compares the rectangle and line searches with a
 * plain scan over the objects. Objects are placed directly, with no scene to keep the container
 * informed, so a test must place an object before adding it and report later moves itself. Results
 * come back through one callback that appends to a vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dUtility.h"
#include "console/simTestUtil.h"

namespace {

// The seed stays 1234 unless CONTAINER_SEED gives a decimal number, so a failing random run can be
// repeated and other sequences tried without a rebuild.
unsigned seed() {
  const char* text = std::getenv("CONTAINER_SEED");
  return text ? unsigned(std::strtoul(text, nullptr, 10)) : 1234u;
}

using corvex::test::SimTest;

// A scene object placed directly, without a scene around it.
class BoxObject : public c2dSceneObject {
 public:
  // Sets the bounds and the physics shape together, because rectangle searches are checked against
  // the bounds and line searches also against the shape. The physics position is the centre: a
  // rectangle at (4, 4) of size 2 x 2 is positioned at (5, 5). The container is not told, so an
  // object already in it needs updateSceneObject afterwards.
  void place(const RectF& r) {
    mContainerBounds = r;
    mPhysics.setPosition(r.point + r.extent * 0.5f);
    mPhysics.setSize(r.extent);
    mPhysics.updateCollisionPolygon();
  }
  void setPickableFlag(bool on) { mPickable = on; }
};

// userData must point to a vector of exactly this element type, since the cast is unchecked.
// Nothing is filtered here, so an object reported twice shows up twice.
void collect(c2dSceneObject* object, void* userData) {
  static_cast<std::vector<c2dSceneObject*>*>(userData)->push_back(object);
}

class C2DSceneContainer : public SimTest {
 protected:
  void TearDown() override {
    // The container may still refer to objects a test never took out, so it is emptied before they
    // are deleted.
    container.clear();
    for (BoxObject* o : objects) delete o;
    objects.clear();
    SimTest::TearDown();
  }
  // The fixture keeps ownership, but the object is not yet in the container, which leaves room to
  // set flags such as unbinned before it is added.
  BoxObject* box(const RectF& r) {
    BoxObject* o = new BoxObject;
    o->place(r);
    objects.push_back(o);
    return o;
  }
  std::vector<c2dSceneObject*> rect(const RectF& r, bool pickableOnly = false) {
    std::vector<c2dSceneObject*> found;
    container.findInRect(r, ~0u, ~0u, false, pickableOnly, collect, &found);
    return found;
  }
  c2dSceneContainer container;
  // The container is handed a pointer to these counters, and the tests read relocations and
  // searched bins from them.
  c2dDebugStats stats;
  std::vector<BoxObject*> objects;
};

// The last bin is not wrapped back into the grid and may exceed 3. For -100 to 300, -100 + 3 x 40
// = 20 gives bin 2, and four bins from there end at 5, where 4 and 5 mean bins 0 and 1. Infinite
// or NaN input falls back to the whole axis.
TEST_F(C2DSceneContainer, BinRangesOfOneAxis) {
  ASSERT_TRUE(container.initialise(nullptr, &stats, 10.0f, 4));  // span 40
  const F32 inf = std::numeric_limits<F32>::infinity();
  const F32 nan = std::numeric_limits<F32>::quiet_NaN();
  struct Case {
    F32 min, max;
    U32 first, last;
  } cases[] = {
      {0, 0, 0, 0},         {12, 18, 1, 1},       {12, 28, 1, 2},
      {10, 10, 1, 1},       // a point on a bin edge
      {5, 45, 0, 3},        // the span or more: the whole axis once
      {-100, 300, 2, 5},    {39, 41, 3, 4},       // across the wrap
      {-5, -5, 3, 3},       {-15, -5, 2, 3},      {-1e-6f, -1e-6f, 3, 3},  // rounds to the span
      {82, 88, 0, 0},       {1e11f, 1e11f, 3, 3}, {inf, inf, 0, 3},
      {-inf, 5, 0, 3},      {nan, 1, 0, 3},
  };
  for (const Case& c : cases) {
    // No case expects 99, so an output left unwritten fails the comparison.
    U32 first = 99, last = 99;
    container.getBins(c.min, c.max, first, last);
    EXPECT_EQ(first, c.first) << c.min << ".." << c.max;
    EXPECT_EQ(last, c.last) << c.min << ".." << c.max;
  }
}

// Bin counts from 1 to 1024 are allowed, and the size must be finite and above zero. The last bad
// pair is fine in each part, but 3e38 x 1024 is beyond the range of a float, so the span would be
// infinite.
TEST_F(C2DSceneContainer, RefusesBadSetups) {
  struct Case {
    F32 size;
    U32 count;
  } bad[] = {{10, 0}, {10, 1025}, {0, 4}, {-1, 4}, {std::numeric_limits<F32>::infinity(), 4},
             {std::numeric_limits<F32>::quiet_NaN(), 4}, {3e38f, 1024}};
  for (const Case& c : bad) EXPECT_FALSE(container.initialise(nullptr, &stats, c.size, c.count)) << c.size;
  EXPECT_FALSE(container.isInitialised());
  EXPECT_TRUE(container.initialise(nullptr, &stats, 16, 1024));
}

TEST_F(C2DSceneContainer, BinningOverflowUnbinnedAndRelocation) {
  ASSERT_TRUE(container.initialise(nullptr, &stats, 10.0f, 4));
  BoxObject* small = box({1, 1, 2, 2});
  BoxObject* strip = box({0, 1, 100, 2});  // every column, one row: still binned
  BoxObject* huge = box({-50, -50, 200, 200});
  BoxObject* loose = box({500, 500, 1, 1});
  loose->setUnbinned(true);
  for (BoxObject* o : objects) container.addSceneObject(o);
  EXPECT_NE(strip->getBinChain()->nextForObject, nullptr);
  // The huge object spans all 16 bins and gets a single reference instead of one per bin; the
  // strip, in four bins of one row, keeps a chain of several.
  EXPECT_EQ(huge->getBinChain()->nextForObject, nullptr);
  EXPECT_EQ(loose->getBinChain(), c2dSceneContainer::unbinnedMarker());

  // The unbinned object is reported without an overlap test; each object once.
  std::vector<c2dSceneObject*> found = rect({0, 0, 40, 40});
  EXPECT_EQ(std::set<c2dSceneObject*>(found.begin(), found.end()).size(), found.size());
  EXPECT_EQ(found.size(), 4u);
  // A point search takes the square (x, y) to (x + 1, y + 1), strictly.
  found.clear();
  // The square searched is (3, 3) to (4, 4), and small ends at 3, so they only touch and that is
  // no overlap. From 2.5 they share half a unit.
  container.findAtPoint({3, 3}, ~0u, ~0u, false, collect, &found);
  EXPECT_EQ(std::count(found.begin(), found.end(), small), 0);
  found.clear();
  container.findAtPoint({2.5f, 2.5f}, ~0u, ~0u, false, collect, &found);
  EXPECT_EQ(std::count(found.begin(), found.end(), small), 1);

  // Candidates ignore unbinned objects and the searching object.
  small->setCollisionActiveSend(true);
  RectF swept;
  found.clear();
  container.findCollisionCandidates(small, 0.5f, collect, &found, swept);
  EXPECT_EQ(std::set<c2dSceneObject*>(found.begin(), found.end()),
            (std::set<c2dSceneObject*>{strip, huge}));

  // Moving within a bin keeps the references; into another relocates once.
  c2dBinReference* chain = small->getBinChain();
  // The box now spans 2 to 4 on both axes, still inside bin 0, so the very same chain must
  // survive.
  small->place({2, 2, 2, 2});
  container.updateSceneObject(small);
  EXPECT_EQ(small->getBinChain(), chain);
  EXPECT_EQ(stats.binRelocations, 0u);
  small->place({22, 22, 2, 2});
  container.updateSceneObject(small);
  EXPECT_EQ(stats.binRelocations, 1u);
  EXPECT_EQ(rect({21, 21, 2, 2}).size(), 3u);  // small, huge, loose

  container.removeSceneObject(loose);
  EXPECT_EQ(loose->getBinChain(), nullptr);
  EXPECT_TRUE(container.getUnbinnedObjects().empty());
  container.removeSceneObject(loose);  // a second time: nothing to do
  EXPECT_EQ(loose->getBinChain(), nullptr);
}

// With a at 4 to 6 on both axes, the line from (0, 4.5) to (35, 15) climbs 0.3 per unit: it is at
// 5.7 when x is 4, inside a, and at 14.7 when x is 34, inside b.
TEST_F(C2DSceneContainer, LineSearchWalks) {
  ASSERT_TRUE(container.initialise(nullptr, &stats, 10.0f, 4));
  BoxObject* a = box({4, 4, 2, 2});
  BoxObject* b = box({34, 14, 2, 2});
  BoxObject* far = box({1e11f, 5, 10, 10});
  for (BoxObject* o : objects) container.addSceneObject(o);
  auto line = [&](Point2F s, Point2F e) {
    std::vector<c2dSceneObject*> found;
    container.findAlongLine(s, e, ~0u, ~0u, false, collect, &found);
    return std::set<c2dSceneObject*>(found.begin(), found.end());
  };
  using S = std::set<c2dSceneObject*>;
  EXPECT_EQ(line({5, -100}, {5, 100}), (S{a}));                 // vertical
  EXPECT_EQ(line({0, 5}, {40, 9}), (S{a}));  // passes under b
  EXPECT_EQ(line({0, 4.5f}, {35, 15}), (S{a, b}));
  EXPECT_EQ(line({-200, 5}, {200, 5}), (S{a}));                 // longer than the span
  // Near 1e11 neighbouring floats are 8192 apart, so adding a bin size of 10 changes nothing. The
  // walk must still end and still report the far box.
  EXPECT_EQ(line({0, 5}, {1e12f, 15}), (S{a, far}));  // steps stop advancing far out
  const F32 inf = std::numeric_limits<F32>::infinity();
  EXPECT_TRUE(line({0, 5}, {inf, 5}).empty());
}

// Random scenes against a brute-force scan with the same filter and tests.
TEST_F(C2DSceneContainer, SearchesMatchBruteForce) {
  std::mt19937 rng(seed());
  auto uni = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); };
  // True once in oneIn draws on average.
  auto coin = [&](int oneIn) { return std::uniform_int_distribution<int>(0, oneIn - 1)(rng) == 0; };
  auto randomRect = [&]() {
    F32 x = uni(-300, 300), y = uni(-300, 300);
    // Beyond about 5.4e8 floats are 64 apart, so a width of up to 30 vanishes when added to x. The
    // scan and the container must agree on such boxes too.
    if (coin(20)) x = uni(-1e9f, 1e9f);
    if (coin(20)) y = uni(-1e9f, 1e9f);
    F32 w = coin(10) ? uni(100, 400) : uni(0.5f, 30), h = coin(10) ? uni(100, 400) : uni(0.5f, 30);
    return RectF(x, y, w, h);
  };
  auto overlap = [](const RectF& a, const RectF& b) {
    return std::min(a.point.x + a.extent.x, b.point.x + b.extent.x) - std::max(a.point.x, b.point.x) > 0 &&
           std::min(a.point.y + a.extent.y, b.point.y + b.extent.y) - std::max(a.point.y, b.point.y) > 0;
  };
  for (U32 round = 0; round < 6; round++) {
    // The grids have 1, 4, 7, 10, 13 and 16 bins per axis, so the single-bin grid is covered as
    // well.
    const U32 count = 1 + round * 3;
    ASSERT_TRUE(container.initialise(nullptr, &stats, uni(8, 32), count));
    std::vector<BoxObject*> live;
    for (U32 i = 0; i < 150; i++) {
      BoxObject* o = box(randomRect());
      o->setUnbinned(coin(25));
      o->setVisible(!coin(8));
      o->setPickableFlag(!coin(8));
      o->setLayer(S32(rng() % 4));
      o->setGraphGroup(S32(rng() % 4));
      if (coin(15)) o->setEnabled(false);
      container.addSceneObject(o);
      live.push_back(o);
    }
    for (U32 step = 0; step < 120; step++) {
      // Mutate: move, remove or re-add.
      BoxObject* o = live[rng() % live.size()];
      if (coin(6)) {
        container.removeSceneObject(o);
        if (coin(2)) container.addSceneObject(o);
      } else {
        o->place(randomRect());
        container.updateSceneObject(o);
      }
      const U32 layers = coin(3) ? ~0u : U32(rng()), groups = coin(3) ? ~0u : U32(rng());
      const bool invisible = coin(2), pickable = coin(2);
      const c2dSceneObject* excluded = coin(4) ? live[rng() % live.size()] : nullptr;
      auto accepted = [&](BoxObject* c, bool pickOnly) {
        // A null bin chain means the object is out of the container. Asking for it after each
        // change spares the test a membership list of its own.
        if (!c->getBinChain() || c == excluded || !c->isEnabled()) return false;
        if (pickOnly && !c->getPickable()) return false;
        if (!c->getVisible() && !invisible) return false;
        return (layers & c->getLayerMask()) && (groups & c->getGraphGroupMask());
      };
      const RectF r = randomRect();
      std::vector<c2dSceneObject*> found;
      container.findInRect(r, layers, groups, invisible, pickable, collect, &found, excluded);
      // Multisets keep duplicates, so an object reported once per bin it lies in would fail here.
      std::multiset<c2dSceneObject*> got(found.begin(), found.end());
      std::multiset<c2dSceneObject*> want;
      for (BoxObject* c : live)
        if (accepted(c, pickable) && (c->getUnbinned() || overlap(r, c->getContainerBounds()))) want.insert(c);
      ASSERT_EQ(got, want) << "round " << round << " step " << step;

      // The unordered search (drawing's: no hidden, no exclusion) finds what
      // the ordered one does, each object once, searching as many bins; over
      // the whole plane too, where an object taken out must not linger.
      for (const RectF& area : {r, RectF(-1e9f, -1e9f, 2e9f, 2e9f)}) {
        std::vector<c2dSceneObject*> ordered;
        // The counter is cleared before each search so that the two totals can be compared.
        stats.binsSearched = 0;
        container.findInRect(area, layers, groups, false, false, collect, &ordered);
        const U32 orderedBins = stats.binsSearched;
        found.clear();
        stats.binsSearched = 0;
        container.findInRectUnordered(area, layers, groups, collect, &found);
        ASSERT_EQ(std::multiset<c2dSceneObject*>(found.begin(), found.end()),
                  std::multiset<c2dSceneObject*>(ordered.begin(), ordered.end()))
            << "unordered round " << round << " step " << step;
        ASSERT_EQ(stats.binsSearched, orderedBins) << "unordered round " << round << " step " << step;
      }

      Point2F s(uni(-300, 300), uni(-300, 300));
      Point2F e = coin(4) ? Point2F(s.x, uni(-300, 300)) : Point2F(uni(-300, 300), uni(-300, 300));
      if (coin(5)) e = Point2F(s.x + uni(-3000, 3000), s.y + uni(-3000, 3000));
      found.clear();
      container.findAlongLine(s, e, layers, groups, invisible, collect, &found, excluded);
      got = std::multiset<c2dSceneObject*>(found.begin(), found.end());
      want.clear();
      for (BoxObject* c : live) {
        // The line search takes no pickable argument and reports pickable objects only, and it
        // leaves unbinned ones out, unlike the rectangle search.
        if (!accepted(c, true) || c->getUnbinned()) continue;
        const RectF& b = c->getContainerBounds();
        Point2F normal;
        F32 t;
        if (c2dLineRectangleIntersect(s, e, b.point, b.point + b.extent) &&
            c->getPhysics().castLine(s, e, normal, t))
          want.insert(c);
      }
      ASSERT_EQ(got, want) << "line round " << round << " step " << step;
    }
    // The next round sets the container up with another bin size and count, so this round's
    // objects come out first. They are deleted only in TearDown.
    for (BoxObject* o : live) container.removeSceneObject(o);
  }
}

}  // namespace
