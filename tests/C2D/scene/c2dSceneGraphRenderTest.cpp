/*
 * Tests how a scene orders, draws and picks its objects. Probe objects write their id and clip
 * rectangle to a shared log as they are drawn, and the tests compare that log with an order worked
 * out by hand or by a slower path. The log outlives a single render, so it is cleared in SetUp and
 * again before each later render that is compared. Other cases test the layer comparators
 * directly, match the pick lists against a test of each object, and check how the draw order
 * commands change serials and layers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "C2D/sceneSimTest.h"

namespace c2dSceneGraphRenderTest {

using corvex::test::SceneSimTest;

// Shared by all probes and kept for the life of the process, so entries from one case would reach
// the next without the clearing in SetUp.
std::vector<std::pair<SimObjectId, RectF>>& drawLog() {
  static std::vector<std::pair<SimObjectId, RectF>> log;
  return log;
}

// Records each draw; reaches the serial, Mode7 and mount state the orders read.
class RenderProbe : public c2dSceneObject {
 public:
  // The entry is written before the base class draws, so the log follows the order of the calls.
  void renderObject(const RectF& viewArea, const RectF& clipRect) override {
    drawLog().emplace_back(getId(), clipRect);
    c2dSceneObject::renderObject(viewArea, clipRect);
  }
  void setSerialForTest(S32 serial) { mSerial = serial; }
  void setMountParentForTest(c2dSceneObject* parent) { mMountParent = parent; }
  void setIntegratedFlag(bool on) { mIntegrated = on; }
  void setPickableFlag(bool on) { mPickable = on; }
};

class C2DSceneRender : public SceneSimTest {
 protected:
  void SetUp() override {
    SceneSimTest::SetUp();
    drawLog().clear();
    // These cases were written for scenes of their own objects only.
    corvex::test::dropGlobalTileMaps();
  }
  // Position, size, rotation and layer are set before the object joins the scene, so it is added
  // with its final area. The position is the centre: x 9.5 with width 2 covers 8.5 to 10.5.
  RenderProbe* box(c2dSceneGraph* scene, F32 x, F32 y, F32 w, F32 h, S32 layer, F32 rotation = 0.0f) {
    auto* o = own<RenderProbe>();
    o->setPosition(Point2F(x, y));
    o->setSize(Point2F(w, h));
    o->setRotation(rotation);
    o->setLayer(layer);
    scene->addToScene(o, false);
    return o;
  }
  std::vector<SimObjectId> drawnIds() const {
    std::vector<SimObjectId> ids;
    for (const auto& entry : drawLog()) ids.push_back(entry.first);
    return ids;
  }
};

// Every order a layer can be sorted by must be a strict weak order, or the
// sort may read outside the list.
TEST_F(C2DSceneRender, LayerComparatorsAreStrictWeakOrdersOverMixedLayers) {
  // The fixed seed makes a failure repeatable. The objects are never added to a scene, as the
  // comparators read only the objects themselves.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> small(0, 3);
  auto* mountBase = own<RenderProbe>();
  for (int round = 0; round < 20; ++round) {
    std::vector<RenderProbe*> objects;
    std::vector<RenderProbe*> parents;
    for (int i = 0; i < 14; ++i) {
      auto* o = own<RenderProbe>();
      // Few distinct values, so equal keys and equal serials are common.
      o->setPosition(Point2F(F32(small(rng)), F32(small(rng))));
      o->setSize(Point2F(F32(1 + small(rng)), F32(1 + small(rng))));
      o->setSortPoint(Point2F(F32(small(rng) - 1), F32(small(rng) - 1)));
      o->setSerialForTest(small(rng));
      auto& m7 = o->getMode7();
      m7.mode7 = rng() & 1;
      m7.offset.set(0.0f, F32(small(rng)));
      // About half the objects get a parent, and about half of those parents are mounted. Only a
      // mounted parent changes the depth key, so all three situations meet in one list.
      if (rng() & 1) {
        auto* parent = own<RenderProbe>();
        if (rng() & 1) parent->setMountParentForTest(mountBase);
        m7.parent = parent;
      }
      objects.push_back(o);
    }
    for (S32 mode = 0; mode <= 5; ++mode) {
      SCOPED_TRACE(mode);
      // Fetched by number, so modes 0 to 5 pass through the same checks.
      const auto less = c2dSceneGraph::getLayerComparator(mode);
      auto lt = [&](const c2dSceneObject* a, const c2dSceneObject* b) { return less(a, b); };
      // Neither before the other counts as equal, which is how std::sort sees a tie. This relation
      // must be transitive as well, which is tested separately below.
      auto eq = [&](const c2dSceneObject* a, const c2dSceneObject* b) { return !lt(a, b) && !lt(b, a); };
      for (auto* a : objects) {
        ASSERT_FALSE(lt(a, a));
        for (auto* b : objects) {
          if (lt(a, b)) {
            ASSERT_FALSE(lt(b, a));
          }
          // Checks all 14 x 14 x 14 triples. A comparator that uses one key for some pairs and
          // another key for others can pass each pair and still go round in a circle over three
          // objects.
          for (auto* c : objects) {
            if (lt(a, b) && lt(b, c)) {
              ASSERT_TRUE(lt(a, c));
            }
            if (eq(a, b) && eq(b, c)) {
              ASSERT_TRUE(eq(a, c));
            }
          }
        }
      }
      std::vector<c2dSceneObject*> sorted(objects.begin(), objects.end());
      std::sort(sorted.begin(), sorted.end(), less);
      EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less));
      // Confirms that no object was lost or repeated by the sort.
      EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), objects.begin()));
    }
  }
}

// Shows why mixed pairs cannot go by serial. With b, c and d at serials 2, 1 and 3, c would come
// before b and b before d, yet depth 5 puts d before c at 10: a circle. Keeping the plain objects
// in a group ahead of the Mode7 ones avoids it.
TEST_F(C2DSceneRender, YAxisOrderKeepsSerialsAndDepthApartInMixedLayers) {
  auto* a = own<RenderProbe>();
  auto* b = own<RenderProbe>();
  auto* c = own<RenderProbe>();
  auto* d = own<RenderProbe>();
  a->setSerialForTest(4);
  b->setSerialForTest(2);
  c->setSerialForTest(1);
  d->setSerialForTest(3);
  c->getMode7().mode7 = d->getMode7().mode7 = true;
  c->setPosition(Point2F(0, 10));
  d->setPosition(Point2F(0, 5));
  const auto less = c2dSceneGraph::getLayerComparator(c2dSceneGraph::SORT_Y_AXIS);
  std::vector<c2dSceneObject*> list{a, b, c, d};
  std::sort(list.begin(), list.end(), less);
  // The others by serial, then the Mode7 objects by depth.
  EXPECT_EQ(list, (std::vector<c2dSceneObject*>{b, a, d, c}));
  // Depth key: y + offset.y + half height x sort point y, + half height under a mounted parent.
  d->setSize(Point2F(2, 4));
  d->setSortPoint(Point2F(0, 1));
  d->getMode7().offset.set(0, 1);
  // Position 5, offset 1 and half height 2 times sort point 1 give 8. A parent that is not itself
  // mounted leaves it at 8; once the parent is mounted, 2 more make it 10.
  EXPECT_FLOAT_EQ(c2dSceneGraph::getMode7DepthKey(d), 5 + 1 + 2);
  auto* parent = own<RenderProbe>();
  d->getMode7().parent = parent;
  EXPECT_FLOAT_EQ(c2dSceneGraph::getMode7DepthKey(d), 8);
  parent->setMountParentForTest(a);
  EXPECT_FLOAT_EQ(c2dSceneGraph::getMode7DepthKey(d), 10);
}

TEST_F(C2DSceneRender, RenderDrawsLayersBackToFrontWithClipRectangles) {
  auto* scene = own<c2dSceneGraph>();
  auto* front = box(scene, 0, 0, 2, 2, 0);
  auto* back = box(scene, 0, 0, 2, 2, 31);
  auto* middleLate = box(scene, 1, 0, 2, 2, 5);
  auto* middleEarly = box(scene, 0, 0, 2, 2, 5);
  // Go by the serials and not by the names: middleEarly ends up one above middleLate, so within
  // layer 5 middleLate is drawn first.
  middleEarly->setSerialForTest(middleLate->getSerial() + 1);
  middleLate->setSerialForTest(middleEarly->getSerial() - 1);
  auto* edge = box(scene, 9.5f, 0, 2, 2, 3);  // half inside the view
  auto* hidden = box(scene, 0, 0, 2, 2, 4);
  hidden->setVisible(false);
  auto* pending = box(scene, 0, 0, 2, 2, 6);
  pending->setIntegratedFlag(false);
  box(scene, 50, 50, 2, 2, 7);  // outside

  c2dDebugStats stats;
  scene->renderView(RectF(-10, -10, 20, 20), 0xFFFFFFFFu, 0xFFFFFFFFu, &stats);
  EXPECT_EQ(drawnIds(), (std::vector<SimObjectId>{back->getId(), middleLate->getId(), middleEarly->getId(),
                                                  edge->getId(), front->getId()}));
  EXPECT_EQ(stats.objectsConsidered, 6u);  // the never-integrated object counts, the hidden one is not found
  EXPECT_EQ(stats.objectsDrawn, 5u);
  // Only layer 5 holds more than one object in view, and a layer with a single object is not
  // sorted or counted.
  EXPECT_EQ(stats.objectsSorted, 2u);
  EXPECT_FLOAT_EQ(stats.drawnPercentage, 100.0f / 6.0f * 5.0f);
  // Entry 3 is the edge object. It covers 8.5 to 10.5 and the view ends at 10, so 1.5 of its width
  // remains.
  const RectF& clip = drawLog()[3].second;
  EXPECT_FLOAT_EQ(clip.point.x, 8.5f);
  EXPECT_FLOAT_EQ(clip.extent.x, 1.5f);
  EXPECT_FLOAT_EQ(clip.extent.y, 2.0f);

  // Masks, and an unbinned object drawn with the whole view as its clip.
  drawLog().clear();
  // The mask then lets only layer 3 through, which leaves this object alone in the log.
  edge->setUnbinned(true);
  scene->renderView(RectF(-10, -10, 20, 20), 1u << 3, 0xFFFFFFFFu, &stats);
  ASSERT_EQ(drawnIds(), std::vector<SimObjectId>{edge->getId()});
  EXPECT_FLOAT_EQ(drawLog()[0].second.extent.x, 20.0f);

  // Nothing in view: 100 percent of nothing.
  drawLog().clear();
  scene->renderView(RectF(1000, 1000, 1, 1), 0xFFFFFFFFu, 0xFFFFFFFFu, &stats);
  EXPECT_TRUE(drawLog().empty());
  EXPECT_EQ(stats.objectsConsidered, 0u);
  // Dividing by zero considered objects would give NaN, so the empty view has a fixed answer. The
  // same stats object served the earlier renders, so the zero count also shows that each render
  // starts afresh.
  EXPECT_FLOAT_EQ(stats.drawnPercentage, 100.0f);
}

// The centres are (3, 1), (1, 3) and (2, 2). X Axis goes by rising x, and the two negative modes
// by falling y or x. Y Axis leaves these plain objects in serial order, although their y values
// are 1, 3 and 2, because only Mode7 objects go by depth there.
TEST_F(C2DSceneRender, SortModesAndSortingOff) {
  auto* scene = own<c2dSceneGraph>();
  auto* a = box(scene, 3, 1, 2, 2, 2);
  auto* b = box(scene, 1, 3, 2, 2, 2);
  auto* c = box(scene, 2, 2, 2, 2, 2);
  const struct {
    const char* mode;
    std::vector<RenderProbe*> order;
  } cases[] = {
      {"Normal", {a, b, c}}, {"Y Axis", {a, b, c}}, {"X Axis", {b, c, a}},
      {"-Y Axis", {b, c, a}}, {"-X Axis", {a, c, b}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    // The digit at the end of the field name is the layer, so this sets the mode of layer 2, where
    // the three boxes are.
    scene->setDataField(StringTable->insert("layerSortMode2"), nullptr, k.mode);
    drawLog().clear();
    scene->renderView(RectF(-10, -10, 20, 20), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr);
    std::vector<SimObjectId> want;
    for (auto* o : k.order) want.push_back(o->getId());
    EXPECT_EQ(drawnIds(), want);
  }
  // The loop ended with -X Axis, so the text given through the field must read back as that mode.
  EXPECT_EQ(scene->getLayerSortMode(2), c2dSceneGraph::SORT_NEG_X_AXIS);
}

// A view larger than the container's grid takes every binned object once
// instead of walking the bins; the picture must not change. The expected
// order is the bin walk's, each layer sorted by its comparator, so objects
// that tie (equal keys or serials) keep the order they had.
TEST_F(C2DSceneRender, WholeGridViewsDrawInTheBinWalksOrder) {
  const char* const modes[] = {"Normal", "X Axis", "-Y Axis", "-X Axis", "Y Axis"};
  std::mt19937 rng(77);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const bool ties = round % 2 == 1;
    auto* scene = own<c2dSceneGraph>();
    // Every third round turns sorting off, and the raw order of the bin walk must then come
    // through unchanged.
    if (round % 3 == 2) scene->setDataField(StringTable->insert("UseLayerSorting"), nullptr, "0");
    for (int layer = 0; layer < 5; ++layer)
      scene->setDataField(StringTable->insert(("layerSortMode" + std::to_string(layer)).c_str()), nullptr,
                          modes[(layer + round) % 5]);
    std::uniform_real_distribution<F32> place(-400.0f, 400.0f);
    std::uniform_int_distribution<int> pick(0, 4);
    std::vector<RenderProbe*> objects;
    // In tie rounds the centres fall on a 5 x 5 grid with steps of 20 and the serials are 0 to 4,
    // so 120 objects are bound to collide on both.
    for (int i = 0; i < 120; ++i) {
      // Ties: few distinct places and serials; otherwise all apart.
      const Point2F at = ties ? Point2F(F32(pick(rng) * 20), F32(pick(rng) * 20)) : Point2F(place(rng), place(rng));
      auto* o = box(scene, at.x, at.y, F32(2 + pick(rng) * 9), F32(2 + pick(rng) * 9), pick(rng), F32(pick(rng) * 30));
      if (ties) o->setSerialForTest(pick(rng));
      if (pick(rng) == 0) o->getMode7().mode7 = true;
      if (pick(rng) == 0) o->setVisible(false);
      if (pick(rng) == 0) o->setIntegratedFlag(false);
      objects.push_back(o);
    }
    const RectF view(-300.0f, -280.0f, 600.0f, 560.0f);
    // If the span grew beyond 600, the view would no longer cover the grid and this test would not
    // reach the path it is meant for.
    ASSERT_GE(view.extent.x, scene->getContainer().getWorldSpan());

    std::vector<c2dSceneObject*> layers[c2dSceneGraph::LayerCount];
    // The user pointer is the whole array of lists, and the callback files each object under its
    // layer in the order the walk reports it.
    scene->getContainer().findInRect(
        view, 0xFFFFFFFFu, 0xFFFFFFFFu, false, false,
        [](c2dSceneObject* o, void* user) { static_cast<std::vector<c2dSceneObject*>*>(user)[o->getLayer()].push_back(o); },
        layers);
    std::vector<SimObjectId> want;
    U32 sorted = 0;
    // Runs from the highest layer to 0, back to front. The signed index matters, as an unsigned
    // one would never drop below zero and end the loop.
    for (S32 layer = S32(c2dSceneGraph::LayerCount) - 1; layer >= 0; --layer) {
      std::vector<c2dSceneObject*>& list = layers[layer];
      if (scene->getUseLayerSorting() && list.size() > 1) {
        // std::sort makes no promise about ties, but the same input and comparator give the same
        // result. The comparison below therefore also tests that the renderer hands its sort the
        // objects in the walk's order.
        std::sort(list.begin(), list.end(), c2dSceneGraph::getLayerComparator(scene->getLayerSortMode(U32(layer))));
        // Counted before the view and integration tests, because the renderer's figure includes
        // objects that were sorted but then not drawn.
        sorted += U32(list.size());
      }
      for (c2dSceneObject* o : list) {
        const RectF& b = o->getWorldClipRectangle();
        // The overlap must be more than zero on both axes, so a box that only touches the edge of
        // the view is not expected in the log.
        const bool inView = std::min(b.point.x + b.extent.x, view.point.x + view.extent.x) >
                                std::max(b.point.x, view.point.x) &&
                            std::min(b.point.y + b.extent.y, view.point.y + view.extent.y) >
                                std::max(b.point.y, view.point.y);
        if (o->getIntegrated() && inView) want.push_back(o->getId());
      }
    }
    // Guards against a comparison of nearly empty lists, which would prove little.
    ASSERT_GT(want.size(), 20u);

    drawLog().clear();
    c2dDebugStats stats;
    scene->renderView(view, 0xFFFFFFFFu, 0xFFFFFFFFu, &stats);
    EXPECT_EQ(drawnIds(), want);
    EXPECT_EQ(stats.objectsSorted, sorted);
    EXPECT_EQ(stats.objectsDrawn, U32(want.size()));
  }
}

// The script deletes the scene while its own renderView is still running, so after the callback
// the renderer must not touch the scene again.
TEST_F(C2DSceneRender, UpdateCallbackMayDeleteTheScene) {
  Con::evaluate("new c2dSceneGraph(Doomed) { UseUpdateCallback = true; };"
                "function Doomed::onUpdateScene(%this) { $updates++; %this.delete(); }");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Doomed"));
  ASSERT_NE(scene, nullptr);
  // This box lies in the middle of the view and would be drawn, so the empty log shows that
  // rendering stopped after the callback.
  box(scene, 0, 0, 2, 2, 0);
  scene->renderView(RectF(-10, -10, 20, 20), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr);
  EXPECT_EQ(Con::getIntVariable("$updates"), 1);
  EXPECT_EQ(Sim::findObject("Doomed"), nullptr);
  EXPECT_TRUE(drawLog().empty());
}

// Picks over random rotated boxes and circles against a test of every object.
TEST_F(C2DSceneRender, PointAndLinePicksMatchATestOfEveryObject) {
  auto* scene = own<c2dSceneGraph>();
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> coord(-40.0f, 40.0f), extent(0.5f, 12.0f), angle(0.0f, 360.0f);
  std::uniform_int_distribution<int> layer(0, 31);
  std::vector<RenderProbe*> objects;
  for (int i = 0; i < 80; ++i) {
    // Every third object is a circle and gets the same width and height; the rest are rotated
    // boxes.
    const F32 w = extent(rng);
    const bool circle = i % 3 == 0;
    auto* o = box(scene, coord(rng), coord(rng), w, circle ? w : extent(rng), layer(rng), angle(rng));
    if (circle) {
      // Inscribed, so the circle lies inside the area the container bins.
      o->getPhysics().setCollisionDetection(1);
      o->getPhysics().setCollisionCircleSuperscribed(false);
    }
    // Eleven and thirteen have no common factor, so the flags mostly fall on different objects;
    // only object 0 gets both.
    if (i % 11 == 0) o->setVisible(false);
    if (i % 13 == 0) o->setPickableFlag(false);
    objects.push_back(o);
  }
  auto eligible = [](RenderProbe* o) { return o->getVisible() && o->getPickable(); };

  for (int round = 0; round < 150; ++round) {
    const Point2F p(coord(rng), coord(rng));
    std::vector<RenderProbe*> want;
    for (auto* o : objects)
      if (eligible(o) && o->getIsPointInObject(p)) want.push_back(o);
    // The pick list runs front to back: lower layers first and, within a layer, higher serials
    // first. That is the reverse of the drawing order.
    std::sort(want.begin(), want.end(), [](RenderProbe* a, RenderProbe* b) {
      return a->getLayer() != b->getLayer() ? a->getLayer() < b->getLayer() : a->getSerial() > b->getSerial();
    });
    const U32 count = scene->pickPoint(p, 0xFFFFFFFFu, 0xFFFFFFFFu, false);
    ASSERT_EQ(count, want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(scene->getPickList()[i], want[i]) << round;

    const Point2F q(coord(rng), coord(rng));
    std::vector<std::pair<F32, c2dSceneObject*>> hits;
    for (auto* o : objects) {
      Point2F normal;
      F32 fraction = 0.0f;
      if (eligible(o) && o->getPhysics().castLine(p, q, normal, fraction)) hits.emplace_back(fraction, o);
    }
    ASSERT_EQ(scene->pickLine(p, q, 0xFFFFFFFFu, 0xFFFFFFFFu, false), hits.size());
    // A copy is taken because the scene reuses its pick list for the next pick.
    std::vector<c2dSceneObject*> got = scene->getPickList();
    std::vector<c2dSceneObject*> wantSet;
    for (auto& h : hits) wantSet.push_back(h.second);
    ASSERT_TRUE(std::is_permutation(got.begin(), got.end(), wantSet.begin(), wantSet.end()));
    // In order along the segment (equal times may come either way).
    F32 last = -1.0f;
    for (c2dSceneObject* o : got) {
      const F32 t = std::find_if(hits.begin(), hits.end(), [&](auto& h) { return h.second == o; })->first;
      ASSERT_GE(t, last);
      last = t;
    }
  }
  // Invisible objects are found when asked for.
  RenderProbe* hidden = objects[11];  // invisible, pickable
  const Point2F centre = hidden->getPhysics().getPosition();
  scene->pickPoint(centre, 0xFFFFFFFFu, 0xFFFFFFFFu, true);
  const auto& list = scene->getPickList();
  EXPECT_NE(std::find(list.begin(), list.end(), hidden), list.end());
  scene->pickPoint(centre, 0xFFFFFFFFu, 0xFFFFFFFFu, true, hidden);
  // The last argument of the pick excluded this object. The list is fetched again here instead of
  // relying on the reference taken before that pick.
  EXPECT_EQ(std::find(scene->getPickList().begin(), scene->getPickList().end(), hidden), scene->getPickList().end());
  scene->clearPickLists();
  EXPECT_TRUE(scene->getPickList().empty());
}

// The rectangle and radius picks test bounding boxes for now.
TEST_F(C2DSceneRender, RectAndRadiusPicksByArea) {
  auto* scene = own<c2dSceneGraph>();
  auto* near = box(scene, 0, 0, 2, 2, 4);
  auto* nearFront = box(scene, 1, 1, 2, 2, 1);
  auto* far = box(scene, 20, 20, 2, 2, 0);
  // The corners are given in reverse, upper before lower, and must work all the same. The result
  // has layer 1 ahead of layer 4.
  EXPECT_EQ(scene->pickRect(Point2F(3, 3), Point2F(-3, -3), 0xFFFFFFFFu, 0xFFFFFFFFu, false), 2u);
  EXPECT_EQ(scene->getPickList(), (std::vector<c2dSceneObject*>{nearFront, near}));
  EXPECT_EQ(scene->pickRadius(Point2F(20, 20), 1.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, false), 1u);
  EXPECT_EQ(scene->getPickList(), (std::vector<c2dSceneObject*>{far}));
  EXPECT_EQ(scene->pickRadius(Point2F(20, 20), 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, false), 0u);
  EXPECT_EQ(scene->pickRadius(Point2F(20, 20), -1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, false), 0u);
  // The radii 0 and -1 are both refused, each with one console line and an empty result.
  EXPECT_EQ(linesWith("c2dSceneGraph::pickRadius() - Radius must be greater than zero!").size(), 2u);
  EXPECT_EQ(scene->pickRect(Point2F(100, 100), Point2F(90, 90), 0xFFFFFFFFu, 0xFFFFFFFFu, false), 0u);
}

TEST_F(C2DSceneRender, LayerDrawOrderCommands) {
  auto* scene = own<c2dSceneGraph>();
  auto* only = box(scene, 0, 0, 1, 1, 3);
  // With nothing else in the layer there is no neighbour to trade places with, so command numbers
  // 0 to 3 all report no change.
  for (S32 command = 0; command < 4; ++command) EXPECT_FALSE(scene->setLayerDrawOrder(only, command));
  auto* b = box(scene, 0, 0, 1, 1, 3);
  auto* c = box(scene, 0, 0, 1, 1, 3);
  auto* d = box(scene, 0, 0, 1, 1, 3);
  auto serials = [&] {
    std::vector<S32> s;
    for (auto* o : {only, b, c, d}) s.push_back(o->getSerial());
    return s;
  };
  const std::vector<S32> initial = serials();
  // An object already at the end it is sent to also counts as no change, and the serials stay as
  // they were.
  EXPECT_FALSE(scene->setLayerDrawOrder(d, c2dSceneGraph::DRAW_FRONT));
  EXPECT_FALSE(scene->setLayerDrawOrder(only, c2dSceneGraph::DRAW_BACK));
  EXPECT_EQ(serials(), initial);
  EXPECT_TRUE(scene->setLayerDrawOrder(b, c2dSceneGraph::DRAW_FRONT));
  // The commands only hand the existing serials round within the layer. Sent to the front, b takes
  // the highest, and c and d, which were above it, each move down one; the object below b keeps
  // its own.
  EXPECT_EQ(serials(), (std::vector<S32>{initial[0], initial[3], initial[1], initial[2]}));
  // The scene's own object list has to follow the serials: the front object is last in it and the
  // back object first.
  EXPECT_EQ(scene->last(), b);
  EXPECT_TRUE(scene->setLayerDrawOrder(b, c2dSceneGraph::DRAW_BACK));
  EXPECT_EQ(serials(), (std::vector<S32>{initial[1], initial[0], initial[2], initial[3]}));
  EXPECT_EQ(scene->first(), b);
  EXPECT_TRUE(scene->setLayerDrawOrder(b, c2dSceneGraph::DRAW_FORWARD));
  // A single step swaps serials with the direct neighbour, here the object just above b, which
  // restores the starting order. The step backward swaps them again.
  EXPECT_EQ(serials(), (std::vector<S32>{initial[0], initial[1], initial[2], initial[3]}));
  EXPECT_TRUE(scene->setLayerDrawOrder(b, c2dSceneGraph::DRAW_BACKWARD));
  EXPECT_EQ(serials(), (std::vector<S32>{initial[1], initial[0], initial[2], initial[3]}));

  auto* other = own<c2dSceneGraph>();
  auto* stranger = box(other, 0, 0, 1, 1, 0);
  // Both commands refuse an object of another scene and write one console line each, which makes
  // the two lines counted below.
  EXPECT_FALSE(scene->setLayerDrawOrder(stranger, c2dSceneGraph::DRAW_FRONT));
  EXPECT_FALSE(scene->setSceneDrawOrder(stranger, c2dSceneGraph::DRAW_FRONT));
  EXPECT_EQ(linesWith("Selected object is not in specified scene!").size(), 2u);
}

TEST_F(C2DSceneRender, SceneDrawOrderAcrossLayers) {
  auto* scene = own<c2dSceneGraph>();
  auto* back2 = box(scene, 0, 0, 1, 1, 2);
  auto* front2 = box(scene, 0, 0, 1, 1, 2);
  auto* mover = box(scene, 0, 0, 1, 1, 3);
  auto* other3 = box(scene, 0, 0, 1, 1, 3);
  // Being the front of its layer is what makes the next forward step leave layer 3; otherwise it
  // would only trade places inside it.
  other3->setSerialForTest(mover->getSerial() - 10);  // mover is the front of layer 3
  // Into layer 2 at the back, then one step forward: between back2 and front2.
  EXPECT_TRUE(scene->setSceneDrawOrder(mover, c2dSceneGraph::DRAW_FORWARD));
  EXPECT_EQ(mover->getLayer(), 2);
  EXPECT_GT(mover->getSerial(), back2->getSerial());
  EXPECT_LT(mover->getSerial(), front2->getSerial());

  EXPECT_TRUE(scene->setSceneDrawOrder(mover, c2dSceneGraph::DRAW_BACK));
  // In this scene, sending to the back ends in layer 29, not in the last layer, 31.
  EXPECT_EQ(mover->getLayer(), 29);
  EXPECT_TRUE(scene->setSceneDrawOrder(mover, c2dSceneGraph::DRAW_FRONT));
  EXPECT_EQ(mover->getLayer(), 0);
  // Alone in layer 0 and already in front: nothing changes.
  EXPECT_FALSE(scene->setSceneDrawOrder(mover, c2dSceneGraph::DRAW_FRONT));
  EXPECT_FALSE(scene->setSceneDrawOrder(mover, c2dSceneGraph::DRAW_FORWARD));
  // 7 is not one of the draw order commands, and the call reports no change.
  EXPECT_FALSE(scene->setSceneDrawOrder(mover, 7));
  // Backward from layer 0 walks back until it meets layer 2's objects.
  EXPECT_TRUE(scene->setSceneDrawOrder(mover, c2dSceneGraph::DRAW_BACKWARD));
  // Layer 1 is empty and is passed over. The object enters layer 2 from the front and moves one
  // step back, which puts it between the two objects there again.
  EXPECT_EQ(mover->getLayer(), 2);
  EXPECT_LT(mover->getSerial(), front2->getSerial());
  EXPECT_GT(mover->getSerial(), back2->getSerial());
}

}  // namespace c2dSceneGraphRenderTest
