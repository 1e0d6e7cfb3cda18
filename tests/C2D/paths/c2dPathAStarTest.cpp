// Path grids and A* paths without a display: results against the Python
// model's (tests/fixtures/astar), routes against breadth-first search on
// random grids, the open list's order of equal entries, queries on a moved
// and turned layer, and paths, arrows, grids and layers deleted under each
// other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dShapeVector.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "C2D/paths/c2dPathAStar.h"
#include "C2D/paths/c2dPathGrid.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "math/mRandom.h"
#include "C2D/sceneSimTest.h"

namespace c2dPathAStarTest {

using corvex::test::SceneSimTest;

// Absolute tolerance for figures compared with the model's file. Checks on world positions allow
// 1e-3 instead.
constexpr F32 kTolerance = 1e-4f;

// One case of the model's output file.
struct RefCase {
  std::string name;
  U32 countX = 0, countY = 0;
  F32 tileX = 0, tileY = 0, posX = 0, posY = 0;
  // Written in makeLayer's characters, with the first string as row y = 0.
  std::vector<std::string> rows;
  Point2F start, end;
  bool cut = false, simplify = false, diagonal = true;
  bool found = false;
  U32 steps = 0;
  F32 distance = 0;
  // Angles and lengths have one entry per path node; coords is the flat list of numbers that
  // getPathCoordsList gives.
  std::vector<F32> angles, lengths, coords;
};

// Reads to the end of the stream or to the first word that is not a number. An empty rest of the
// line gives an empty vector.
std::vector<F32> refNumbers(std::istringstream& in) {
  std::vector<F32> out;
  F32 v;
  while (in >> v) out.push_back(v);
  return out;
}

// The first word of a line says which field the rest fills. A case is stored when its "end" line
// comes, so one cut short is dropped, and lines with an unknown key are passed over. A file that
// cannot be opened gives an empty list, which the caller has to check for.
std::vector<RefCase> loadRefCases() {
  std::ifstream file(std::string(CORVEX_SOURCE_DIR) + "/tests/fixtures/astar/astar_ref.txt");
  std::vector<RefCase> cases;
  std::string line;
  RefCase c;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "case") {
      // Rows are appended one by one, so without this reset a case would also hold the rows of the
      // case before it.
      c = RefCase();
      in >> c.name;
    } else if (key == "layer") {
      in >> c.countX >> c.countY >> c.tileX >> c.tileY >> c.posX >> c.posY;
    } else if (key == "row") {
      std::string row;
      in >> row;
      c.rows.push_back(row);
    } else if (key == "query") {
      // The flags stand in the file as numbers; any nonzero one becomes true.
      int cut, simplify, diagonal;
      in >> c.start.x >> c.start.y >> c.end.x >> c.end.y >> cut >> simplify >> diagonal;
      c.cut = cut, c.simplify = simplify, c.diagonal = diagonal;
    } else if (key == "found") {
      int f;
      in >> f;
      c.found = f;
    } else if (key == "steps") {
      in >> c.steps;
    } else if (key == "distance") {
      in >> c.distance;
    } else if (key == "angles") {
      c.angles = refNumbers(in);
    } else if (key == "lengths") {
      c.lengths = refNumbers(in);
    } else if (key == "coords") {
      c.coords = refNumbers(in);
    } else if (key == "end") {
      cases.push_back(c);
    }
  }
  return cases;
}

std::vector<F32> wordsAsNumbers(const std::string& text) {
  std::istringstream in(text);
  return refNumbers(in);
}

// Gives each test a scene with a tile map, and helpers that build a layer from text and a grid on
// top of it. Paths are created through the grid and come back as object ids, which pathOf turns
// into pointers.
class PathAStar : public SceneSimTest {
 protected:
  void SetUp() override {
    SceneSimTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(corvex::test::makeTileWorld("AStarWorld", scene, map));
    c2dSceneGraph::setDefaultSceneGraph(scene);
    // Cleared last, so that warnings() holds nothing logged while the world was being made.
    capture.clear();
  }

  // A layer whose rows give each cell: '.' no tile, 'X' custom data "10",
  // any other character that text.
  c2dTileLayer* makeLayer(const std::vector<std::string>& rows, F32 tileX, F32 tileY, Point2F pos = {0, 0}) {
    // The first row sets the width, so rows must not be empty and no row may be longer than the
    // first. The map hands back an id, not a pointer.
    auto* layer = dynamic_cast<c2dTileLayer*>(
        Sim::findObject(SimObjectId(map->createTileLayer(U32(rows[0].size()), U32(rows.size()), tileX, tileY))));
    EXPECT_NE(layer, nullptr);
    if (!layer) return nullptr;
    // The position is the layer's centre, and cell (0, 0) lies at the corner with the lowest x and
    // y. Five columns and two rows of 10-unit tiles at (0, 0) cover x from -25 to 25 and y from
    // -10 to 10.
    layer->setPosition(pos);
    // The layer's area covers its cells exactly.
    layer->setSize(Point2F(F32(rows[0].size()) * tileX, F32(rows.size()) * tileY));
    // One node is shared by all the cells that have a tile; its refCount goes up by one for each
    // placement.
    cStaticTileNode* node = map->createStaticTileNode();
    for (U32 y = 0; y < rows.size(); ++y)
      for (U32 x = 0; x < rows[y].size(); ++x) {
        const char ch = rows[y][x];
        if (ch == '.') continue;
        ++node->refCount;
        layer->placeTile(x, y, node);
        // "10" makes a cell unwalkable, while '1' to '9' leave it walkable and give it a weight.
        // The temporary string lives until the call returns, so its c_str() is valid for the whole
        // call.
        layer->setTileCustomData(x, y, ch == 'X' ? "10" : std::string(1, ch).c_str());
      }
    return layer;
  }
  pathGrid2d* makeGrid(c2dTileLayer* layer, bool diagonal = true) {
    auto* grid = make<pathGrid2d>();
    // The setter asks the opposite question, so the flag is turned round.
    grid->setNoDiagonal(!diagonal);
    if (layer) {
      EXPECT_TRUE(grid->setTileLayer(layer));
    }
    return grid;
  }
  // Null when the id names no object or one of another class, so callers assert on the result
  // before using it.
  static pathAStar2d* pathOf(S32 id) { return dynamic_cast<pathAStar2d*>(Sim::findObject(SimObjectId(id))); }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& line : capture.entries())
      if (line.level >= 1) out.push_back(line.text);
    return out;
  }

  c2dSceneGraph* scene = nullptr;
  c2dTileMap* map = nullptr;
};

TEST_F(PathAStar, ResultsEqualThePythonModels) {
  const std::vector<RefCase> cases = loadRefCases();
  // Without this a missing reference file would give no cases, and the loop below would pass
  // without comparing anything.
  ASSERT_GE(cases.size(), 20u);
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.name);
    c2dTileLayer* layer = makeLayer(c.rows, c.tileX, c.tileY, Point2F(c.posX, c.posY));
    ASSERT_NE(layer, nullptr);
    pathGrid2d* grid = makeGrid(layer, c.diagonal);
    const S32 id = grid->createPath(c.start, c.end, c.cut, c.simplify);
    // The two must agree both ways: a route the model does not find has to give id 0 here. For
    // such a case nothing further is compared.
    ASSERT_EQ(id != 0, c.found);
    if (c.found) {
      pathAStar2d* path = pathOf(id);
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(path->getSteps(), c.steps);
      EXPECT_NEAR(path->getDistance(), c.distance, kTolerance);
      // The sizes have to match before the loop indexes the reference vectors.
      ASSERT_EQ(path->getNodeCount(), c.angles.size());
      for (U32 i = 0; i < path->getNodeCount(); ++i) {
        EXPECT_NEAR(path->getNode(i).angle, c.angles[i], kTolerance) << "node " << i;
        EXPECT_NEAR(path->getNode(i).length, c.lengths[i], kTolerance) << "node " << i;
      }
      // Through the script method, as scripts read it.
      const std::vector<F32> coords = wordsAsNumbers(call(path, "getPathCoordsList"));
      ASSERT_EQ(coords.size(), c.coords.size());
      for (size_t i = 0; i < coords.size(); ++i) EXPECT_NEAR(coords[i], c.coords[i], kTolerance) << "coordinate " << i;
      EXPECT_EQ(call(path, "getSteps"), std::to_string(c.steps));
    }
    // The grid goes before its layer and takes its path with it, so the next case starts with
    // neither.
    grid->deleteObject();
    layer->deleteObject();
  }
}

// ---- routes against breadth-first search ----------------------------------------------

struct pathBfsGrid {
  S32 w, h;
  // Stored row by row, one entry per cell: in a grid 5 wide, (2, 1) is entry 7. ok() does not
  // check the range, so callers must.
  std::vector<U8> walkable;
  bool ok(S32 x, S32 y) const { return walkable[size_t(x + y * w)] != 0; }
  // A move the search may make from (x, y) by (dx, dy).
  bool legal(S32 x, S32 y, S32 dx, S32 dy, bool cut) const {
    // The range is tested first because ok() indexes without a check. A diagonal without cut needs
    // both cells beside it walkable: from (1, 1) to (2, 2) these are (2, 1) and (1, 2). Whether
    // the target cell itself is walkable is left to the caller.
    const S32 nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) return false;
    if (dx != 0 && dy != 0 && !cut && (!ok(nx, y) || !ok(x, ny))) return false;
    return true;
  }
};

// Whether a search under the same moves reaches the end cell: it turns up
// as a neighbour of a cell taken from the queue.
bool pathBfsReaches(const pathBfsGrid& g, S32 sx, S32 sy, S32 ex, S32 ey, bool diagonal, bool cut) {
  // The four straight moves come first, so stopping the loop at 4 leaves the diagonals out.
  static const S32 moves[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  std::vector<U8> seen(g.walkable.size(), 0);
  std::deque<std::pair<S32, S32>> queue{{sx, sy}};
  seen[size_t(sx + sy * g.w)] = 1;
  while (!queue.empty()) {
    // Taken as a copy, because pop_front destroys the entry.
    const auto [x, y] = queue.front();
    queue.pop_front();
    for (S32 i = 0; i < (diagonal ? 8 : 4); ++i) {
      const S32 dx = moves[i][0], dy = moves[i][1];
      if (!g.legal(x, y, dx, dy, cut)) continue;
      const S32 nx = x + dx, ny = y + dy;
      // Tested before the seen check, so a search from a cell to itself succeeds once a neighbour
      // leads back to it. Two free cells side by side give true for start equal to end; a grid of
      // a single cell gives false.
      if (nx == ex && ny == ey) return true;
      if (!g.ok(nx, ny) || seen[size_t(nx + ny * g.w)]) continue;
      seen[size_t(nx + ny * g.w)] = 1;
      queue.emplace_back(nx, ny);
    }
  }
  return false;
}

TEST_F(PathAStar, RoutesAreFoundExactlyWhenBreadthFirstSearchReachesTheEnd) {
  // The fixed seed repeats the same layouts on every run, so the round number in the trace is
  // enough to find a failing one again. An extra draw anywhere changes all that follow it.
  MRandomLCG random(20261215);
  // Gives 0 to n - 1; n must not be 0.
  auto below = [&](U32 n) { return U32(random.randI()) % n; };
  U32 found = 0, refused = 0;
  for (U32 round = 0; round < 150; ++round) {
    // Sizes from 1 to 12 include single rows, single columns and single cells, where moves soon
    // run off the edge.
    const S32 w = S32(1 + below(12)), h = S32(1 + below(12));
    const F32 tileX = F32(4 + below(12)), tileY = F32(4 + below(12));
    const bool diagonal = below(2), cut = below(2);
    // The text rows build the real layer and g feeds the breadth-first search. Both start as all
    // free and must be changed together.
    pathBfsGrid g{w, h, std::vector<U8>(size_t(w * h), 1)};
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
    for (S32 y = 0; y < h; ++y)
      for (S32 x = 0; x < w; ++x) {
        // Rolls 0 to 2 make a wall, 3 and 4 a weighted tile, the rest no tile. A weight alters the
        // cost of a route but not whether there is one, so g is left alone for it.
        const U32 roll = below(10);
        if (roll < 3) {
          rows[size_t(y)][size_t(x)] = 'X';
          g.walkable[size_t(x + y * w)] = 0;
        } else if (roll < 5) {
          rows[size_t(y)][size_t(x)] = char('1' + below(9));
        }
      }
    std::vector<std::pair<S32, S32>> free;
    for (S32 y = 0; y < h; ++y)
      for (S32 x = 0; x < w; ++x)
        if (g.ok(x, y)) free.emplace_back(x, y);
    // A layout of nothing but walls has no start cell, and below(0) would divide by zero.
    if (free.empty()) continue;
    // Start and end are drawn separately and may be the same cell.
    const auto [sx, sy] = free[below(U32(free.size()))];
    const auto [ex, ey] = free[below(U32(free.size()))];
    SCOPED_TRACE(testing::Message() << "round " << round << " " << w << "x" << h << " (" << sx << "," << sy << ")->("
                                    << ex << "," << ey << ") diagonal " << diagonal << " cut " << cut);

    const Point2F pos(F32(below(200)) - 100.0f, F32(below(200)) - 100.0f);
    c2dTileLayer* layer = makeLayer(rows, tileX, tileY, pos);
    ASSERT_NE(layer, nullptr);
    pathGrid2d* grid = makeGrid(layer, diagonal);
    // A point inside the start cell, away from its borders.
    const Point2F corner(pos.x - F32(w) * tileX * 0.5f, pos.y - F32(h) * tileY * 0.5f);
    // The offset runs from 0.2 to 0.794 of a tile, so rounding cannot put the point into a
    // neighbouring cell.
    const Point2F start(corner.x + (F32(sx) + 0.2f + 0.6f * F32(below(100)) / 100.0f) * tileX,
                        corner.y + (F32(sy) + 0.2f + 0.6f * F32(below(100)) / 100.0f) * tileY);
    // The exact centre of the cell, because the path's last node is compared with this point and
    // lies on a cell centre.
    const Point2F end(corner.x + (F32(ex) + 0.5f) * tileX, corner.y + (F32(ey) + 0.5f) * tileY);
    // Simplify stays off: the walk below expects consecutive nodes to be one cell apart.
    const S32 id = grid->createPath(start, end, cut, false);
    const bool reaches = pathBfsReaches(g, sx, sy, ex, ey, diagonal, cut);
    ASSERT_EQ(id != 0, reaches);
    if (id) {
      ++found;
      pathAStar2d* path = pathOf(id);
      ASSERT_NE(path, nullptr);
      ASSERT_GE(path->getNodeCount(), 2u);
      const Point2F first = path->nodeWorld(0), last = path->nodeWorld(path->getNodeCount() - 1);
      EXPECT_NEAR(first.x, start.x, 1e-3f);
      EXPECT_NEAR(first.y, start.y, 1e-3f);
      EXPECT_NEAR(last.x, end.x, 1e-3f);
      EXPECT_NEAR(last.y, end.y, 1e-3f);
      // Every later node is a cell centre, reached from the one before by a legal move.
      S32 px = sx, py = sy;
      // Node 0 is the start point itself and not a cell centre, so the walk begins in the start
      // cell and takes nodes from 1 on.
      for (U32 i = 1; i < path->getNodeCount(); ++i) {
        const pathNode& node = path->getNode(i);
        // Node coordinates run from -1 to 1 across the layer. In a layer 8 wide, cell 2 has its
        // centre at -0.375, and (-0.375 + 1) * 0.5 * 8 - 0.5 gives 2 again; lround takes up the
        // rounding error.
        const S32 cx = S32(std::lround((node.x + 1.0f) * 0.5f * F32(w) - 0.5f));
        const S32 cy = S32(std::lround((node.y + 1.0f) * 0.5f * F32(h) - 0.5f));
        const S32 dx = cx - px, dy = cy - py;
        ASSERT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy)) << "node " << i;
        ASSERT_TRUE(diagonal || dx == 0 || dy == 0) << "node " << i;
        // legal() also proves that the cell is inside the grid, which the ok() call after it
        // relies on.
        ASSERT_TRUE(g.legal(px, py, dx, dy, cut)) << "node " << i;
        ASSERT_TRUE(g.ok(cx, cy)) << "node " << i;
        px = cx, py = cy;
      }
      EXPECT_EQ(px, ex);
      EXPECT_EQ(py, ey);
    } else {
      ++refused;
    }
    // Deleting the grid also deletes its path, so nothing piles up over the rounds.
    grid->deleteObject();
    layer->deleteObject();
  }
  // Both outcomes occur.
  EXPECT_GT(found, 30u);
  EXPECT_GT(refused, 5u);
}

// ---- the open list ---------------------------------------------------------------------------

TEST(PathOpenList, EqualEntriesKeepTheirOrderAndStorageIsKept) {
  pathOpenList list;
  EXPECT_EQ(list.capacity(), 1025u);
  // A later equal entry never passes an earlier one on the way up.
  list.push(1, 0, 2.0f);
  list.push(2, 0, 2.0f);
  list.push(3, 0, 1.0f);
  list.push(4, 0, 2.0f);
  std::vector<F32> order;
  while (!list.empty()) {
    order.push_back(list.top().x);
    list.pop();
  }
  // 3 first; the last entry (4) then moved to the top stops above its equal
  // children, and after it the left child (1) comes before the right (2).
  EXPECT_EQ(order, (std::vector<F32>{3, 4, 1, 2}));
  list.pop();  // empty: nothing happens
  EXPECT_TRUE(list.empty());
  // Seven different costs over 3000 entries make the storage grow with many ties in it.
  for (U32 i = 0; i < 3000; ++i) list.push(F32(i), 0, F32(i % 7));
  const size_t grown = list.capacity();
  EXPECT_GE(grown, 3001u);
  list.clear();
  EXPECT_EQ(list.capacity(), grown);
  F32 previous = -1;
  // The costs jump about between 0 and 100, starting 0, 41, 82, 22, so the entries arrive
  // unsorted. The previous value starts at -1, below all of them.
  for (U32 i = 0; i < 3000; ++i) list.push(F32(i), 0, F32((i * 7919) % 101));
  while (!list.empty()) {
    EXPECT_GE(list.top().totalCost, previous);
    previous = list.top().totalCost;
    list.pop();
  }
}

// ---- queries follow the layer -------------------------------------------------------------------

TEST_F(PathAStar, QueriesFollowTheLayerMovedAndTurned) {
  // Eight columns of 10 and six rows of 8 cover x from -40 to 40 and y from -24 to 24. The two
  // points used below are the centres of cells (0, 0) and (7, 5).
  const std::vector<std::string> rows(6, "........");
  c2dTileLayer* layer = makeLayer(rows, 10, 8, Point2F(0, 0));
  pathGrid2d* grid = makeGrid(layer);
  EXPECT_EQ(grid->getMountParent(), layer);
  EXPECT_EQ(grid->getPhysics().getSize(), layer->getPhysics().getSize());
  const S32 id = grid->createPath(Point2F(-35, -20), Point2F(35, 20), false, false);
  pathAStar2d* path = pathOf(id);
  ASSERT_NE(path, nullptr);
  // Node coordinates are relative to the layer. They are kept here because they stay right when it
  // moves, and because the later calculate() replaces the path's nodes.
  std::vector<Point2F> locals;
  for (U32 i = 0; i < path->getNodeCount(); ++i) locals.push_back(Point2F(path->getNode(i).x, path->getNode(i).y));
  EXPECT_NEAR(path->nodeWorld(0).x, -35.0f, 1e-3f);

  layer->setPosition(Point2F(200, -50));
  layer->setRotation(90);
  // The grid is mounted on the layer and is read after two ticks, once the mount has carried it
  // along.
  ticks(2);
  EXPECT_NEAR(grid->getPhysics().getRotation(), 90.0f, 1e-3f);
  for (U32 i = 0; i < locals.size(); ++i) {
    const Point2F expected = layer->getWorldPoint(locals[i]);
    EXPECT_NEAR(path->nodeWorld(i).x, expected.x, 1e-3f) << "node " << i;
    EXPECT_NEAR(path->nodeWorld(i).y, expected.y, 1e-3f) << "node " << i;
  }
  const Point2F startNow = layer->getWorldPoint(locals[0]);
  const std::vector<F32> at0 = wordsAsNumbers(call(path, "getLinearWorld", "0"));
  ASSERT_EQ(at0.size(), 2u);
  EXPECT_NEAR(at0[0], startNow.x, 1e-3f);
  EXPECT_NEAR(at0[1], startNow.y, 1e-3f);
  // The first step now heads 90 degrees further round.
  const F32 before = path->getNode(0).angle;
  // Adding 360 before fmod keeps the difference positive when the heading wraps: from 300 to 30
  // degrees, 30 - 300 + 360 is 90.
  EXPECT_NEAR(std::fmod(path->linearAngle(0) - before + 360.0f, 360.0f), 90.0f, 0.01f);
  // A new calculation picks the cells under the points where the layer is now.
  const Point2F endNow = layer->getWorldPoint(locals.back());
  // The same two cells are picked through their new world positions, so the path has as many nodes
  // as before.
  ASSERT_TRUE(path->calculate(startNow, endNow, false, false));
  EXPECT_EQ(path->getNodeCount(), locals.size());
  const Point2F lastNow = path->nodeWorld(path->getNodeCount() - 1);
  EXPECT_NEAR(lastNow.x, endNow.x, 1e-3f);
  EXPECT_NEAR(lastNow.y, endNow.y, 1e-3f);
}

// ---- deletion ------------------------------------------------------------------------------

TEST_F(PathAStar, ALayerDeletedUnderAGridWithPaths) {
  // The layer covers x from -20 to 20 and y from -15 to 15, so the route goes from cell (0, 0) to
  // cell (3, 2). Cell (3, 0) is a wall and cell (2, 1) has weight 9; both are looked at again once
  // the layer is gone.
  c2dTileLayer* layer = makeLayer({"...X", "..9X", "...."}, 10, 10);
  pathGrid2d* grid = makeGrid(layer);
  const S32 id = grid->createPath(Point2F(-15, -10), Point2F(15, 10), false, false);
  pathAStar2d* path = pathOf(id);
  ASSERT_NE(path, nullptr);
  EXPECT_FALSE(grid->cellAt(3, 0).walkable);
  layer->deleteObject();
  EXPECT_EQ(grid->getTileLayer(), nullptr);
  EXPECT_EQ(call(grid, "getTileLayer"), "0");
  capture.clear();
  // A grid without a layer answers -1 to the script, which differs from the 0 of a search that
  // finds no route.
  EXPECT_EQ(call(grid, "createPath", "-15 -10", "15 10", "0", "0"), "-1");
  EXPECT_FALSE(path->calculate(Point2F(-15, -10), Point2F(15, 10), false, false));
  // A failed calculation leaves no nodes of the earlier route behind.
  EXPECT_EQ(path->getNodeCount(), 0u);
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "pathGrid2d::createPath( sX / sy , dX dY ) - No tileLayer set!",
                            "PathAStar2d::calculate( sX / sY, dX / dY ) - start or end points are not on the grid"}));
  // Every cell reads as holding no tile.
  grid->resetCells();
  EXPECT_TRUE(grid->cellAt(3, 0).walkable);
  EXPECT_EQ(grid->cellAt(2, 1).weight, 0u);
  EXPECT_TRUE(path->clear());
  // Neither the failed calculation nor clear() takes the path off the grid's list.
  EXPECT_EQ(grid->getPathCount(), 1u);
}

TEST_F(PathAStar, PathsDeletedByScriptOrClearSceneLeaveTheList) {
  c2dTileLayer* layer = makeLayer({"......", "......"}, 10, 10);
  pathGrid2d* grid = makeGrid(layer);
  std::vector<S32> ids;
  // The ends are at x = 25, 15 and 5 in the lower row, which are cells 5, 4 and 3.
  for (int i = 0; i < 3; ++i) ids.push_back(grid->createPath(Point2F(-25, -5), Point2F(25 - 10.0f * F32(i), 5), 0, 0));
  ASSERT_EQ(grid->getPathCount(), 3u);
  // The path is deleted from outside, without going through the grid, and has to drop off the
  // grid's list all the same.
  Con::evaluate(("" + std::to_string(ids[1]) + ".delete();").c_str());
  ASSERT_EQ(grid->getPathCount(), 2u);
  // Later indices move down.
  EXPECT_EQ(grid->getPath(1), ids[2]);
  capture.clear();
  EXPECT_FALSE(grid->deletePathId(ids[1]));
  EXPECT_EQ(warnings(), (std::vector<std::string>{"pathGrid2d::deletePathId() - Invalid Path ID! (" +
                                                  std::to_string(ids[1]) + ")"}));

  // The scene lets go of its children (paths, arrows) and deletes the rest,
  // the grid among them, which deletes its paths.
  grid->setDebugDraw(true);
  ASSERT_NE(grid->createPath(Point2F(-25, -5), Point2F(5, 5), 0, 0), 0);
  EXPECT_GT(grid->getDebugArrowCount(), 0u);
  // The id is kept because the pointer is no longer valid once the scene is cleared.
  const SimObjectId gridId = grid->getId();
  scene->clearScene(true);
  ticks(2);
  EXPECT_EQ(Sim::findObject(gridId), nullptr);
  for (S32 id : ids) EXPECT_EQ(Sim::findObject(SimObjectId(id)), nullptr);
}

TEST_F(PathAStar, ArrowsDeletedByScriptLeaveTheList) {
  c2dTileLayer* layer = makeLayer({".....", "....."}, 10, 10);
  pathGrid2d* grid = makeGrid(layer);
  grid->setDebugDraw(true);
  const S32 id = grid->createPath(Point2F(-20, -5), Point2F(20, -5), 0, 0);
  pathAStar2d* path = pathOf(id);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(grid->getDebugArrowCount(), path->getNodeCount());
  c2dShapeVector* arrow = grid->getDebugArrow(1);
  EXPECT_EQ(arrow->getMountParent(), grid);
  EXPECT_TRUE(arrow->getMountOwned());
  // Arrow 1 is matched with the last node but one, so the arrows are counted from the end of the
  // path.
  EXPECT_FLOAT_EQ(arrow->getPhysics().getRotation(), path->getNode(path->getNodeCount() - 2).angle);
  Con::evaluate((std::string(arrow->getIdString()) + ".delete();").c_str());
  EXPECT_EQ(grid->getDebugArrowCount(), path->getNodeCount() - 1);
  // Switching the display off deletes the rest.
  std::vector<SimObjectId> rest;
  // The ids are gathered while the arrows still exist; their pointers are of no use after the
  // display is switched off.
  for (U32 i = 0; i < grid->getDebugArrowCount(); ++i) rest.push_back(grid->getDebugArrow(i)->getId());
  grid->setDebugDraw(false);
  EXPECT_EQ(grid->getDebugArrowCount(), 0u);
  for (SimObjectId other : rest) EXPECT_EQ(Sim::findObject(other), nullptr);
}

TEST_F(PathAStar, AGridDeletedTakesItsPathsAndArrows) {
  c2dTileLayer* layer = makeLayer({".....", "....."}, 10, 10);
  pathGrid2d* grid = makeGrid(layer);
  grid->setDebugDraw(true);
  const S32 a = grid->createPath(Point2F(-20, -5), Point2F(20, 5), 0, 0);
  // Switching off removes the first path's arrows, so the display is on again before the second
  // path is made.
  grid->setDebugDraw(false);
  grid->setDebugDraw(true);
  const S32 b = grid->createPath(Point2F(-20, 5), Point2F(20, -5), 0, 1);
  ASSERT_TRUE(a && b);
  std::vector<SimObjectId> arrows;
  for (U32 i = 0; i < grid->getDebugArrowCount(); ++i) arrows.push_back(grid->getDebugArrow(i)->getId());
  // With no arrows the last loop would check nothing and still pass.
  ASSERT_FALSE(arrows.empty());
  grid->deleteObject();
  ticks(1);
  EXPECT_EQ(Sim::findObject(SimObjectId(a)), nullptr);
  EXPECT_EQ(Sim::findObject(SimObjectId(b)), nullptr);
  for (SimObjectId id : arrows) EXPECT_EQ(Sim::findObject(id), nullptr);
  // The layer is untouched.
  EXPECT_EQ(layer->getTileCountX(), 5u);
}

// A path made by class name has no grid: its calculation fails silently.
TEST_F(PathAStar, APathWithoutAGridFailsSilently) {
  auto* path = make<pathAStar2d>();
  capture.clear();
  // The four methods report failure in four ways: "0", "false", "-1" and an empty string. Scripts
  // have to test for the right one.
  EXPECT_EQ(call(path, "calculate", "0 0", "1 1"), "0");
  EXPECT_EQ(call(path, "getLinearWorld", "0"), "false");
  EXPECT_EQ(call(path, "getLinearAngle", "0"), "-1");
  EXPECT_EQ(call(path, "getPathCoordsList"), "");
  EXPECT_TRUE(warnings().empty());
}

// Cells far smaller than a single-precision step at the layer's position:
// the start point and the next node's centre coincide, a step of length 0.
TEST_F(PathAStar, AZeroLengthStepGivesFractionZero) {
  // Near 1e6 single-precision numbers are 0.0625 apart, while a tile is 0.02 wide and the whole
  // layer 0.1.
  c2dTileLayer* layer = makeLayer({"....."}, 0.02f, 0.02f, Point2F(1e6f, 1e6f));
  pathGrid2d* grid = makeGrid(layer);
  const Point2F corner = layer->getPhysics().getPosition() - layer->getPhysics().getHalfSize();
  const S32 id = grid->createPath(Point2F(1e6f, 1e6f), corner, false, false);
  pathAStar2d* path = pathOf(id);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->getNode(0).length, 0.0f);
  // Values that a right answer cannot have, so the checks below prove that both were written.
  U32 node = 99;
  F32 fraction = -1;
  ASSERT_TRUE(path->getCurrentNode(0.0f, node, fraction));
  EXPECT_EQ(node, 0u);
  // Dividing the distance by a step length of 0 would give NaN here.
  EXPECT_EQ(fraction, 0.0f);
  // The start, the middle and the end of the path, as a NaN from one step could spread into the
  // positions worked out from it.
  for (F32 d : {0.0f, path->getDistance() * 0.5f, path->getDistance()}) {
    const Point2F a = path->linearWorld(d), b = path->splineWorld(d);
    EXPECT_FALSE(std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y)) << d;
  }
}

}  // namespace c2dPathAStarTest
