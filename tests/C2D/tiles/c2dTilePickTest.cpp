// Picking cells under world points: a property test against a grid oracle
// over random layers, the edge cases of pans, wraps and areas, and the
// script method's two forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "C2D/sceneSimTest.h"

namespace c2dTilePickTest {

using corvex::test::SimTest;

class C2DTilePick : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(corvex::test::makeTileWorld("PickWorld", scene, map));
    capture.clear();
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    SimTest::TearDown();
  }
  // A layer whose area is exactly its grid, top-left corner at `corner`.
  c2dTileLayer* gridLayer(U32 cx, U32 cy, F32 sx, F32 sy, Point2F corner = Point2F(0, 0)) {
    return corvex::test::makeGridLayer(map, cx, cy, sx, sy, corner);
  }
  static std::string pick(c2dTileLayer* layer, F32 x, F32 y) {
    Point2I cell(-99, -99);
    if (!layer->pickTile(Point2F(x, y), cell)) return "none";
    return std::to_string(cell.x) + " " + std::to_string(cell.y);
  }

  c2dSceneGraph* scene = nullptr;
  c2dTileMap* map = nullptr;
};

// The drawn grid, computed independently: the area is the layer's own
// rectangle; the grid line k along an axis lies k cells from the corner
// less the pan, and unwrapped index k shows cell k modulo the count.
struct PickOracle {
  bool inside = false;
  bool nearBorder = false;
  S32 x = 0, y = 0;
};

PickOracle oracleOf(const c2dTileLayer& layer, const Point2F& world) {
  PickOracle o;
  const c2dPhysics& body = layer.getPhysics();
  const double a = double(body.getRotation()) * M_PI / 180.0;
  const double dx = double(world.x) - double(body.getPosition().x);
  const double dy = double(world.y) - double(body.getPosition().y);
  // World to local: the inverse of the layer's rotation.
  const double lx = std::cos(a) * dx + std::sin(a) * dy + double(body.getSize().x) * 0.5;
  const double ly = -std::sin(a) * dx + std::cos(a) * dy + double(body.getSize().y) * 0.5;
  const double w = body.getSize().x, h = body.getSize().y;
  const double margin = 1e-3;
  if (lx < margin || ly < margin || lx > w - margin || ly > h - margin) {
    o.nearBorder = !(lx < -margin || ly < -margin || lx > w + margin || ly > h + margin);
    return o;
  }
  const double gx = lx / layer.getTileSizeX() + double(layer.getPanPosition().x) / layer.getTileSizeX();
  const double gy = ly / layer.getTileSizeY() + double(layer.getPanPosition().y) / layer.getTileSizeY();
  const double fx = gx - std::floor(gx), fy = gy - std::floor(gy);
  if (fx < 0.01 || fx > 0.99 || fy < 0.01 || fy > 0.99) {
    o.nearBorder = true;
    return o;
  }
  const double ux = std::floor(gx), uy = std::floor(gy);
  const double cx = layer.getTileCountX(), cy = layer.getTileCountY();
  if (!layer.getWrapX() && (ux < 0 || ux >= cx)) return o;
  if (!layer.getWrapY() && (uy < 0 || uy >= cy)) return o;
  o.inside = true;
  o.x = S32(ux - std::floor(ux / cx) * cx);
  o.y = S32(uy - std::floor(uy / cy) * cy);
  return o;
}

TEST_F(C2DTilePick, RandomLayersPickTheCellDrawnUnderThePoint) {
  std::mt19937 rng(5701);
  std::uniform_real_distribution<F32> unit(0.0f, 1.0f);
  U32 picked = 0, missed = 0;
  for (int round = 0; round < 120; ++round) {
    const U32 cx = 1 + rng() % 6, cy = 1 + rng() % 6;
    const F32 sx = 0.5f + 3.0f * unit(rng), sy = 0.5f + 3.0f * unit(rng);
    c2dTileLayer* layer = gridLayer(cx, cy, sx, sy, Point2F(20.0f * unit(rng) - 10.0f, 20.0f * unit(rng) - 10.0f));
    ASSERT_NE(layer, nullptr);
    // Areas other than the grid's own size, too.
    if (round % 3 == 0) layer->setSize(Point2F(F32(cx) * sx * (0.5f + unit(rng)), F32(cy) * sy * (0.5f + unit(rng))));
    layer->setWrap(rng() % 2, rng() % 2);
    // Negative whole pans, fractions both ways, several layer widths.
    auto pan = [&](F32 size, U32 count) {
      switch (rng() % 4) {
        case 0: return -F32(1 + rng() % (2 * count)) * size;
        case 1: return (unit(rng) * 6.0f - 3.0f) * F32(count) * size;
        case 2: return F32(rng() % (2 * count)) * size;
        default: return 0.0f;
      }
    };
    layer->setPanPosition(pan(sx, cx), pan(sy, cy));
    layer->setRotation(round % 2 ? 360.0f * unit(rng) - 180.0f : 0.0f);
    for (int k = 0; k < 60; ++k) {
      // Over the area and a fifth of it around.
      const Point2F p = layer->getWorldPoint(Point2F(2.8f * unit(rng) - 1.4f, 2.8f * unit(rng) - 1.4f));
      const PickOracle want = oracleOf(*layer, p);
      if (want.nearBorder) continue;
      Point2I got(-1, -1);
      const bool hit = layer->pickTile(p, got);
      ASSERT_EQ(hit, want.inside) << "round " << round << " point " << p.x << " " << p.y;
      if (hit) {
        EXPECT_EQ(got.x, want.x) << "round " << round;
        EXPECT_EQ(got.y, want.y) << "round " << round;
        ++picked;
      } else {
        ++missed;
      }
    }
    map->deleteTileLayerId(S32(layer->getId()));
  }
  // Both outcomes are well represented.
  EXPECT_GT(picked, 1000u);
  EXPECT_GT(missed, 1000u);
}

TEST_F(C2DTilePick, PansWrapsAndAreaEdges) {
  c2dTileLayer* layer = gridLayer(4, 3, 2.0f, 1.0f);
  ASSERT_NE(layer, nullptr);
  // No pan: the centre of cell (2, 1); the area's right and bottom edges are outside.
  EXPECT_EQ(pick(layer, 5.0f, 1.5f), "2 1");
  EXPECT_EQ(pick(layer, 0.0f, 0.0f), "0 0");
  EXPECT_EQ(pick(layer, 8.0f, 1.5f), "none");
  EXPECT_EQ(pick(layer, 5.0f, 3.0f), "none");
  EXPECT_EQ(pick(layer, -0.01f, 1.5f), "none");

  // Wrapping with a pan of 3.5 cells: column 3's right half, then column 0.
  layer->setWrap(true, false);
  layer->setPanPosition(7.0f, 0.0f);
  EXPECT_EQ(pick(layer, 0.5f, 0.5f), "3 0");
  EXPECT_EQ(pick(layer, 1.5f, 0.5f), "0 0");
  EXPECT_EQ(pick(layer, 7.5f, 0.5f), "3 0");

  // Without wrap, the uncovered part picks nothing.
  layer->setWrap(false, false);
  layer->setPanPosition(4.0f, 0.0f);
  EXPECT_EQ(pick(layer, 0.5f, 0.5f), "2 0");
  EXPECT_EQ(pick(layer, 3.9f, 0.5f), "3 0");
  EXPECT_EQ(pick(layer, 4.1f, 0.5f), "none");
  layer->setPanPosition(-2.0f, 0.0f);
  EXPECT_EQ(pick(layer, 1.9f, 0.5f), "none");
  EXPECT_EQ(pick(layer, 2.1f, 0.5f), "0 0");

  // A fractional pan: the last visible cells along the right and bottom
  // edges pick, and points just outside the area pick nothing.
  layer->setPanPosition(-0.5f, -0.25f);
  EXPECT_EQ(pick(layer, 7.9f, 0.5f), "3 0");
  EXPECT_EQ(pick(layer, 0.6f, 2.9f), "0 2");
  EXPECT_EQ(pick(layer, -0.2f, 0.5f), "none");
  EXPECT_EQ(pick(layer, 0.6f, -0.1f), "none");
  layer->setWrap(true, true);
  EXPECT_EQ(pick(layer, 0.2f, 0.1f), "3 2");
  EXPECT_EQ(pick(layer, 7.9f, 2.9f), "3 2");
  EXPECT_EQ(pick(layer, 8.1f, 1.0f), "none");

  // A whole negative pan of several layer widths shows the same cells.
  layer->setPanPosition(-16.0f, -6.0f);
  EXPECT_EQ(pick(layer, 5.0f, 1.5f), "2 1");
  layer->setPanPosition(1.0e30f, -1.0e30f);
  EXPECT_NE(pick(layer, 5.0f, 1.5f), "none");
}

TEST_F(C2DTilePick, BrokenSizesCountsAndPointsPickNothing) {
  c2dTileLayer* layer = gridLayer(4, 3, 2.0f, 1.0f);
  ASSERT_NE(layer, nullptr);
  const F32 inf = INFINITY, nan = NAN;
  const Point2F sizes[] = {{0.0f, 1.0f}, {2.0f, -1.0f}, {inf, 1.0f}, {2.0f, nan}};
  for (const Point2F& s : sizes) {
    layer->setTileSize(s.x, s.y);
    EXPECT_EQ(pick(layer, 1.0f, 0.5f), "none") << s.x << " " << s.y;
  }
  layer->setTileSize(2.0f, 1.0f);
  const Point2F pans[] = {{nan, 0.0f}, {0.0f, inf}};
  for (const Point2F& p : pans) {
    layer->setPanPosition(p.x, p.y);
    EXPECT_EQ(pick(layer, 1.0f, 0.5f), "none");
  }
  layer->setPanPosition(0.0f, 0.0f);
  EXPECT_EQ(pick(layer, nan, 0.5f), "none");
  EXPECT_EQ(pick(layer, 1.0f, inf), "none");
  EXPECT_EQ(pick(layer, 1.0f, 0.5f), "0 0");
  // A grid created with no cells picks nothing.
  layer->createLayer(0, 3, 2.0f, 1.0f);
  EXPECT_EQ(pick(layer, 1.0f, 0.5f), "none");
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(C2DTilePick, ScriptMethodTakesBothPointForms) {
  c2dTileLayer* layer = gridLayer(4, 3, 2.0f, 1.0f);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(call(layer, "pickTile", "5 1.5"), "2 1");
  EXPECT_EQ(call(layer, "pickTile", "5", "1.5"), "2 1");
  EXPECT_EQ(call(layer, "pickTile", "50 1.5"), "");
  EXPECT_TRUE(capture.lines().empty());
  const std::vector<std::vector<const char*>> wrong = {{"5 1.5 2"}, {"5 1.5", "2"}, {"5"}};
  for (const auto& args : wrong) {
    capture.clear();
    std::vector<const char*> argv = {"pickTile", ""};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(std::string(Con::execute(layer, S32(argv.size()), argv.data())), "");
    EXPECT_EQ(linesWith("c2dTileLayer::pickTile() - Invalid number of parameters!").size(), 1u);
  }
}

}  // namespace c2dTilePickTest
