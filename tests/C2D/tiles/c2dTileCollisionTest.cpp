// Cell collisions of tile layers: the bodies a layer hands to a swept search
// over random areas against the drawn grid, their lazy placement per tick
// (and again at another copy of a wrapping layer), and the edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "C2D/physics/c2dCollision.h"
#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "C2D/sceneSimTest.h"

namespace c2dTileCollisionTest {

using corvex::test::SimTest;

// Compares the cell bodies a tile layer returns for a query area with an answer worked out
// separately from the layer's corners, pan, wrapping and rotation. The fixture supplies a scene
// and a tile map, and each test builds its layers and fills their cells through the helpers. After
// changing a layer's rotation, size or position, a test calls updateSpatialConfig before it reads
// corners or queries again. The query itself places the bodies, so positions and rotations are
// read only after it. No test advances the scene, so repeated queries on a layer share one tick.
class C2DTileCollision : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // A fatal failure inside the helper would only return from the helper. The macro passes it on,
    // so SetUp ends here and gtest does not run the test body.
    ASSERT_NO_FATAL_FAILURE(corvex::test::makeTileWorld("CellWorld", scene, map));
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    SimTest::TearDown();
  }
  // A layer whose area is its grid, top-left corner at `corner`.
  c2dTileLayer* gridLayer(U32 cx, U32 cy, F32 sx, F32 sy, Point2F corner = Point2F(0, 0)) {
    c2dTileLayer* layer = corvex::test::makeGridLayer(map, cx, cy, sx, sy, corner);
    if (layer) layer->updateSpatialConfig(false);
    return layer;
  }
  // The tile and its collision flag are set separately, so a cell can be occupied and still give
  // no body. Failures are recorded without stopping the test.
  static void occupy(c2dTileLayer* layer, U32 x, U32 y, bool active) {
    EXPECT_GT(layer->setActiveTile(x, y, "c2dTestTile", ""), 0);
    EXPECT_TRUE(layer->setTileCollisionActive(x, y, active));
  }
  // Gives null when getTile stores no cell, which callers must allow for where cells were left
  // empty.
  static cTileCell* cellOf(c2dTileLayer* layer, U32 x, U32 y) {
    cTileCell* cell = nullptr;
    layer->getTile(x, y, cell);
    return cell;
  }
  // The cells of the list as "x y" texts (the bodies' names), in order.
  static std::vector<std::string> names(const Vector<c2dPhysics*>& list) {
    std::vector<std::string> out;
    for (c2dPhysics* body : list) out.push_back(body->getDebugName() ? body->getDebugName() : "?");
    return out;
  }

  c2dSceneGraph* scene = nullptr;
  c2dTileMap* map = nullptr;
};

// What the drawing shows: each unwrapped cell's quad in world space.
struct ExpectedBody {
  // The indices are those after wrapping, so they name a stored cell, while cx and cy are the
  // world centre of the particular copy that the area meets.
  U32 x, y;
  double cx, cy;
};

// The separating-axis test of a cell quad (corners q, a rectangle turned
// by the layer) against the area; `margin` widens the area (negative
// narrows it).
bool quadMeetsArea(const double q[4][2], double l, double t, double r, double b, double margin) {
  l -= margin, t -= margin, r += margin, b += margin;
  double minX = q[0][0], maxX = q[0][0], minY = q[0][1], maxY = q[0][1];
  for (int k = 1; k < 4; ++k) {
    minX = std::min(minX, q[k][0]), maxX = std::max(maxX, q[k][0]);
    minY = std::min(minY, q[k][1]), maxY = std::max(maxY, q[k][1]);
  }
  // The area's own two axes come first, using the quad's bounding box. The comparisons are strict,
  // so shapes that just touch count as meeting.
  if (maxX < l || minX > r || maxY < t || minY > b) return false;
  const double box[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
  // Opposite edges of a rectangle are parallel, so two neighbouring edges give all the remaining
  // axes. The normals need no unit length because both shapes are projected on the same one.
  for (int e = 0; e < 2; ++e) {
    const double nx = -(q[e + 1][1] - q[e][1]), ny = q[e + 1][0] - q[e][0];
    double qa = 1e300, qb = -1e300, ba = 1e300, bb = -1e300;
    for (int k = 0; k < 4; ++k) {
      const double pq = nx * q[k][0] + ny * q[k][1], pb = nx * box[k][0] + ny * box[k][1];
      qa = std::min(qa, pq), qb = std::max(qb, pq), ba = std::min(ba, pb), bb = std::max(bb, pb);
    }
    if (qb < ba || bb < qa) return false;
  }
  return true;
}

TEST_F(C2DTileCollision, RandomAreasGetTheActiveCellsDrawnUnderThem) {
  std::mt19937 rng(8111);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Counted so that the test cannot pass merely because most queries were skipped or the lists
  // were all of one kind; the limits are checked at the end.
  U32 checkedBodies = 0, emptyLists = 0;
  for (int round = 0; round < 80; ++round) {
    const U32 cx = 2 + rng() % 6, cy = 2 + rng() % 6;
    const F32 sx = F32(0.5 + 2.5 * unit(rng)), sy = F32(0.5 + 2.5 * unit(rng));
    c2dTileLayer* layer = gridLayer(cx, cy, sx, sy, Point2F(F32(20 * unit(rng) - 10), F32(20 * unit(rng) - 10)));
    ASSERT_NE(layer, nullptr);
    // About a quarter of the cells stay empty, and about a third of the occupied ones have
    // collision off.
    for (U32 y = 0; y < cy; ++y)
      for (U32 x = 0; x < cx; ++x)
        if (rng() % 4) occupy(layer, x, y, rng() % 3 != 0);
    layer->setWrap(rng() % 2, rng() % 2);
    // Mixes whole cells to either side, fractions up to three grid widths either way, and no pan.
    // With 4 cells of size 2, the first case gives -2 to -16 and the third 0 to 14.
    auto pan = [&](F32 size, U32 count) {
      switch (rng() % 4) {
        case 0: return -F32(1 + rng() % (2 * count)) * size;
        case 1: return F32((unit(rng) * 6 - 3) * count) * size;
        case 2: return F32(rng() % (2 * count)) * size;
        default: return 0.0f;
      }
    };
    layer->setPanPosition(pan(sx, cx), pan(sy, cy));
    // Odd rounds are turned by 10 to 350 degrees, which keeps them well clear of the straight case
    // that is worked out separately below.
    const bool rotated = round % 2 == 1;
    const F32 degrees = rotated ? F32(340 * unit(rng) + 10) : 0.0f;
    layer->setRotation(degrees);
    layer->updateSpatialConfig(false);
    const Point2F* c = layer->getWorldCorners();
    const RectF& bounds = layer->getWorldClipRectangle();
    const double pxs = layer->getPanPosition().x / sx, pys = layer->getPanPosition().y / sy;

    for (int query = 0; query < 25; ++query) {
      // Areas smaller than the grid, anywhere around the layer.
      const double w = (F32(cx) - 1) * sx * unit(rng) + 0.05, h = (F32(cy) - 1) * sy * unit(rng) + 0.05;
      // The left edge runs from one area width before the bounds to their right end. For bounds 0
      // to 8 and a width of 2 that is -2 to 8, so some areas barely reach the layer.
      const double l = bounds.point.x - w + (bounds.extent.x + w) * unit(rng);
      const double t = bounds.point.y - h + (bounds.extent.y + h) * unit(rng);
      const RectF area{F32(l), F32(t), F32(w), F32(h)};
      // Reads the area back after its conversion to F32, so the expected cells come from the same
      // rounded numbers the layer receives.
      const double il = std::max(double(area.point.x), double(bounds.point.x));
      const double it = std::max(double(area.point.y), double(bounds.point.y));
      const double ir = std::min(double(area.point.x) + area.extent.x, double(bounds.point.x) + bounds.extent.x);
      const double ib = std::min(double(area.point.y) + area.extent.y, double(bounds.point.y) + bounds.extent.y);

      std::vector<ExpectedBody> expected;
      std::set<std::pair<U32, U32>> maybe;  // cells whose quad only nearly meets the area
      bool ambiguous = false;
      if (ir > il && ib > it) {
        if (!rotated) {
          // Unwrapped cell k spans [c0 - pan + k size, + size).
          const double kx0 = std::floor((il - c[0].x) / sx + pxs), kx1 = std::floor((ir - c[0].x) / sx + pxs);
          const double ky0 = std::floor((it - c[0].y) / sy + pys), ky1 = std::floor((ib - c[0].y) / sy + pys);
          // Within a thousandth of a cell of a border, float rounding may choose either neighbour.
          // A value of 2.9996 is such a case, and the whole query is then skipped.
          auto onBorder = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
          ambiguous = onBorder((il - c[0].x) / sx + pxs) || onBorder((ir - c[0].x) / sx + pxs) ||
                      onBorder((it - c[0].y) / sy + pys) || onBorder((ib - c[0].y) / sy + pys);
          for (double ky = ky0; ky <= ky1; ++ky)
            for (double kx = kx0; kx <= kx1; ++kx) {
              if (!layer->getWrapX() && (kx < 0 || kx >= cx)) continue;
              if (!layer->getWrapY() && (ky < 0 || ky >= cy)) continue;
              // Flooring the quotient keeps negative indices in range. With 4 columns, -1 becomes
              // -1 + 4 = 3 and 5 becomes 5 - 4 = 1.
              const U32 wx = U32(kx - std::floor(kx / cx) * cx), wy = U32(ky - std::floor(ky / cy) * cy);
              cTileCell* cell = cellOf(layer, wx, wy);
              if (!cell || !cell->collisionActive) continue;
              expected.push_back({wx, wy, c[0].x - layer->getPanPosition().x + (kx + 0.5) * sx,
                                  c[0].y - layer->getPanPosition().y + (ky + 0.5) * sy});
            }
        } else {
          // The drawn span: from the corner c0 less the pan fraction, over the layer.
          const double sxd = std::floor(pxs), syd = std::floor(pys);
          double fx = pxs - sxd, fy = pys - syd;
          double startX = sxd, startY = syd;
          // A negative pan of whole cells starts one cell early with a full cell as its fraction:
          // -2 becomes start -3 and fraction 1. Cells keep their places, but the extra column,
          // though outside the turned layer, can lie inside its bounding box and so be found.
          if (pxs < 0 && fx == 0) fx = 1, startX -= 1;
          if (pys < 0 && fy == 0) fy = 1, startY -= 1;
          const double ux = c[1].x - c[0].x, uy = c[1].y - c[0].y, vx = c[3].x - c[0].x, vy = c[3].y - c[0].y;
          const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
          // Enough columns to cover the layer plus the fraction cut off at its start. For a length
          // of 4 and cells of 1, a fraction of 0.25 gives ceil(4.75) = 5, and no fraction gives
          // ceil(4.5) - 1 = 4.
          double columns = std::ceil((lu + fx * sx + 0.5) / sx) - (fx * sx < 1e-4 ? 1 : 0);
          double rows = std::ceil((lv + fy * sy + 0.5) / sy) - (fy * sy < 1e-4 ? 1 : 0);
          // Steps of one cell along the turned columns and rows, in world units; the first cell's
          // corner lies back from the layer's corner by the pan fraction.
          const double ex = ux / lu * sx, ey = uy / lu * sx, gx = vx / lv * sy, gy = vy / lv * sy;
          const double p0x = c[0].x - (ex * fx + gx * fy), p0y = c[0].y - (ey * fx + gy * fy);
          for (double j = 0; j < rows; ++j)
            for (double i = 0; i < columns; ++i) {
              const double kx = startX + i, ky = startY + j;
              if (!layer->getWrapX() && (kx < 0 || kx >= cx)) continue;
              if (!layer->getWrapY() && (ky < 0 || ky >= cy)) continue;
              const U32 wx = U32(kx - std::floor(kx / cx) * cx), wy = U32(ky - std::floor(ky / cy) * cy);
              cTileCell* cell = cellOf(layer, wx, wy);
              if (!cell || !cell->collisionActive) continue;
              const double qx = p0x + ex * i + gx * j, qy = p0y + ey * i + gy * j;
              const double q[4][2] = {{qx, qy}, {qx + ex, qy + ey}, {qx + ex + gx, qy + ey + gy}, {qx + gx, qy + gy}};
              // A hit counts only if it holds with the area both grown and shrunk by 0.001. When
              // the two disagree, the cell may be returned or not.
              const bool wide = quadMeetsArea(q, il, it, ir, ib, 1e-3), narrow = quadMeetsArea(q, il, it, ir, ib, -1e-3);
              if (wide != narrow) {
                maybe.insert({wx, wy});
                continue;
              }
              if (narrow) expected.push_back({wx, wy, qx + (ex + gx) / 2, qy + (ey + gy) / 2});
            }
        }
      }
      if (ambiguous) continue;
      // A cell reached at two places in one query is checked by the tests below.
      std::map<std::pair<U32, U32>, int> seen;
      for (const ExpectedBody& e : expected) ++seen[{e.x, e.y}];
      bool twice = false;
      // A cell has one body, which cannot stand at two copies at once, so no single expected
      // position exists. With 4 columns, an area spanning unwrapped columns 0 to 4 meets column 0
      // twice.
      for (const auto& s : seen) twice = twice || s.second > 1;
      if (twice) continue;

      const Vector<c2dPhysics*>& list = layer->getCollisionAreaList(area);
      std::vector<c2dPhysics*> got(list.begin(), list.end());
      std::set<c2dPhysics*> wantBodies;
      for (const ExpectedBody& e : expected) {
        cTileCell* cell = cellOf(layer, e.x, e.y);
        wantBodies.insert(cell->physics);
        EXPECT_NEAR(cell->physics->getPosition().x, e.cx, 2e-3) << "round " << round << " query " << query;
        EXPECT_NEAR(cell->physics->getPosition().y, e.cy, 2e-3) << "round " << round << " query " << query;
        EXPECT_FLOAT_EQ(cell->physics->getRotation(), rotated ? layer->getPhysics().getRotation() : 0.0f);
        EXPECT_EQ(cell->lastCollisionTick, scene->getTickCounter());
        ++checkedBodies;
      }
      std::set<c2dPhysics*> gotBodies;
      for (c2dPhysics* body : got) {
        const std::string name = body->getDebugName();
        U32 x = 0, y = 0;
        std::sscanf(name.c_str(), "%u %u", &x, &y);
        // Borderline cells are dropped from the result, as they were left out of the expected
        // list.
        if (maybe.count({x, y})) continue;
        gotBodies.insert(body);
      }
      EXPECT_EQ(gotBodies, wantBodies) << "round " << round << " query " << query << " rotated " << rotated;
      // The set comparison above cannot see duplicates, so the sizes are compared too.
      EXPECT_EQ(std::set<c2dPhysics*>(got.begin(), got.end()).size(), got.size()) << "a body listed twice";
      if (got.empty()) ++emptyLists;
    }
    map->deleteTileLayerId(S32(layer->getId()));
  }
  EXPECT_GT(checkedBodies, 500u);
  EXPECT_GT(emptyLists, 50u);
}

TEST_F(C2DTileCollision, EdgeCases) {
  c2dTileLayer* layer = gridLayer(4, 3, 1, 1);
  for (U32 y = 0; y < 3; ++y)
    for (U32 x = 0; x < 4; ++x) occupy(layer, x, y, true);
  EXPECT_TRUE(layer->setTileCollisionActive(1, 1, false));
  // Reaches half a cell beyond the 4 x 3 grid on each side, so 12 cells less the one switched off
  // leaves 11.
  const RectF whole(-0.5f, -0.5f, 5, 4);
  std::vector<std::string> all = names(layer->getCollisionAreaList(whole));
  EXPECT_EQ(all.size(), 11u);
  // A cell with collision off is never returned, whatever its shape.
  EXPECT_EQ(std::count(all.begin(), all.end(), "1 1"), 0);
  // A pan of +2 cells without wrap: the last two columns give nothing.
  layer->setPanPosition(2, 0);
  EXPECT_EQ(names(layer->getCollisionAreaList(RectF(2.1f, 0.1f, 1.8f, 0.5f))).size(), 0u);
  EXPECT_EQ(names(layer->getCollisionAreaList(RectF(0.1f, 0.1f, 0.5f, 0.5f))), std::vector<std::string>{"2 0"});
  // Column 2 has its centre at 2.5 without pan; less the pan of 2, that is 0.5.
  EXPECT_NEAR(cellOf(layer, 2, 0)->physics->getPosition().x, 0.5f, 1e-5);
  // Wrapping and far to the left: the cells the drawing shows there.
  layer->setWrap(true, false);
  // A pan of -161 puts unwrapped column -161 at the left edge, and -161 + 41 * 4 = 3. Column 0
  // follows it, and the comparison also fixes that order.
  layer->setPanPosition(-40 * 4 - 1, 0);
  EXPECT_EQ(names(layer->getCollisionAreaList(RectF(0.1f, 2.1f, 1.8f, 0.5f))),
            (std::vector<std::string>{"3 2", "0 2"}));
  EXPECT_NEAR(cellOf(layer, 3, 2)->physics->getPosition().x, 0.5f, 1e-5);
  EXPECT_NEAR(cellOf(layer, 3, 2)->physics->getPosition().y, 2.5f, 1e-5);
  // Areas missing the layer, and broken layers, give nothing.
  EXPECT_TRUE(layer->getCollisionAreaList(RectF(10, 10, 1, 1)).empty());
  EXPECT_TRUE(layer->getCollisionAreaList(RectF(4, 0, 1, 1)).empty());
  layer->setPanPosition(NAN, 0);
  EXPECT_TRUE(layer->getCollisionAreaList(whole).empty());
  // The pan is made valid again first, so that the empty lists below come from the tile sizes
  // alone.
  layer->setPanPosition(0, 0);
  for (const Point2F s : {Point2F(0, 1), Point2F(1, -1), Point2F(INFINITY, 1), Point2F(1, NAN)}) {
    layer->setTileSize(s.x, s.y);
    EXPECT_TRUE(layer->getCollisionAreaList(whole).empty()) << s.x << " " << s.y;
  }
  layer->setTileSize(1, 1);
  // The bad sizes leave no lasting effect. Wrapping in x is still on, but the area's overhang
  // beyond the layer brings in no second copies.
  EXPECT_EQ(layer->getCollisionAreaList(whole).size(), 11u);
  // A layer reports no collision of its own.
  c2dCollisionStatus status;
  // Starts as true so that the check below proves the call clears it.
  status.collided = true;
  c2dDebugStats stats;
  EXPECT_FALSE(layer->checkCollisions(0.016f, status, stats));
  EXPECT_FALSE(status.collided);
}

TEST_F(C2DTileCollision, BodiesArePlacedOncePerTickAndAgainAtAnotherCopy) {
  c2dTileLayer* layer = gridLayer(2, 1, 1, 1);
  occupy(layer, 0, 0, true);
  occupy(layer, 1, 0, true);
  // Eight units over a grid of two columns show four copies of it, with cell 0 starting at x 0, 2,
  // 4 and 6. The position is the centre, so the left edge is at 0.
  layer->setSize(Point2F(8, 1));
  layer->setPosition(Point2F(4, 0.5f));
  layer->setWrap(true, false);
  layer->updateSpatialConfig(false);
  c2dPhysics* body = cellOf(layer, 0, 0)->physics;
  const U32 tick = scene->getTickCounter();
  // Two queries at the same place in one tick share one placement.
  ASSERT_EQ(names(layer->getCollisionAreaList(RectF(0.2f, 0.2f, 0.5f, 0.5f))), std::vector<std::string>{"0 0"});
  EXPECT_EQ(layer->getCollisionAreaList(RectF(0.3f, 0.1f, 0.4f, 0.5f))[0], body);
  EXPECT_EQ(cellOf(layer, 0, 0)->lastCollisionTick, tick);
  EXPECT_EQ(body->getPosition(), Point2F(0.5f, 0.5f));
  // Another copy of the same cell in the same tick: the body moves there.
  ASSERT_EQ(names(layer->getCollisionAreaList(RectF(4.2f, 0.2f, 0.5f, 0.5f))), std::vector<std::string>{"0 0"});
  // The area starts in unwrapped column 4, which wraps to cell 0 and has its centre at 4.5. The
  // tick is unchanged, so the tick alone cannot decide whether a body is already in place.
  EXPECT_EQ(body->getPosition(), Point2F(4.5f, 0.5f));
  // On a turned layer the body takes the layer's rotation; on a straight one 0.
  layer->setRotation(90);
  layer->updateSpatialConfig(false);
  // Turned a quarter about (4, 0.5), the layer covers x 3.5 to 4.5 and y -3.5 to 4.5, so this area
  // crosses its upper part.
  const Vector<c2dPhysics*>& turned = layer->getCollisionAreaList(RectF(3, -3, 2, 2));
  ASSERT_FALSE(turned.empty());
  for (c2dPhysics* b : turned) EXPECT_FLOAT_EQ(b->getRotation(), 90.0f);
  layer->setRotation(0);
  layer->updateSpatialConfig(false);
  // Still the same tick, so a rotation left over from the turned query would show here.
  EXPECT_FLOAT_EQ(layer->getCollisionAreaList(RectF(0.2f, 0.2f, 0.5f, 0.5f))[0]->getRotation(), 0.0f);
}

}  // namespace c2dTileCollisionTest
