// Collision outlines spread over tile cells: the polygon toolkit's edge
// cases, the clip against a Sutherland-Hodgman oracle on random convex
// outlines and outlines along cell lines, and the spreading over a layer
// with its cells' warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "C2D/tiles/c2dTilePolygon.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "C2D/sceneSimTest.h"

namespace c2dTilePolygonTest {

using corvex::test::SimTest;
using Poly = std::vector<Point2F>;

// The tests write outlines as Poly, which takes brace lists and the standard algorithms, while the
// toolkit takes the engine's Vector. Subjects pass through here on the way in and results come
// back through toPoly().
Vector<Point2F> vec(const Poly& p) {
  Vector<Point2F> v;
  for (const Point2F& q : p) v.push_back(q);
  return v;
}
Poly toPoly(const Vector<Point2F>& v) { return Poly(v.begin(), v.end()); }

// Shoelace sum, kept in doubles. The absolute value drops the winding, so outlines turning either
// way compare equal. The unit square's edges add 0, 1, 1 and 0, and half of 2 is 1. An empty
// polygon gives 0, since the loop never runs.
double area(const Poly& p) {
  double a = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point2F& s = p[i];
    const Point2F& t = p[(i + 1) % p.size()];
    a += double(s.x) * t.y - double(t.x) * s.y;
  }
  return std::fabs(a) * 0.5;
}

// The oracle: a convex polygon clipped against each side of the rectangle.
Poly sutherlandHodgman(const Poly& subject, F32 left, F32 top, F32 right, F32 bottom) {
  // Each pass clips what the pass before left, in the order left, right, top, bottom. The loop
  // stops early once nothing is left.
  Poly out = subject;
  for (int side = 0; side < 4 && !out.empty(); ++side) {
    // Points on a side count as inside. A subject that only touches the rectangle therefore comes
    // out as a flat polygon of area 0 instead of an empty one, which is why the callers compare
    // areas and not point counts.
    auto inside = [&](const Point2F& p) {
      switch (side) {
        case 0: return p.x >= left;
        case 1: return p.x <= right;
        case 2: return p.y >= top;
        default: return p.y <= bottom;
      }
    };
    // Called only for an edge with one end inside and the other outside, so the two ends differ
    // along the tested axis and the divisor is not zero. From (0, 0) to (3, 0) against the right
    // side at 1, t is 1/3 and the point is (1, 0).
    auto cut = [&](const Point2F& a, const Point2F& b) {
      double t = 0.0;
      switch (side) {
        case 0: t = (left - double(a.x)) / (double(b.x) - a.x); break;
        case 1: t = (right - double(a.x)) / (double(b.x) - a.x); break;
        case 2: t = (top - double(a.y)) / (double(b.y) - a.y); break;
        default: t = (bottom - double(a.y)) / (double(b.y) - a.y); break;
      }
      return Point2F(F32(a.x + t * (b.x - a.x)), F32(a.y + t * (b.y - a.y)));
    };
    // The pass reads the previous corner as well as the current one, so it needs an intact copy
    // while out is rebuilt.
    Poly in = out;
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
      const Point2F& cur = in[i];
      // The size is added before 1 is taken off so that the unsigned index cannot wrap below zero:
      // with 4 points, i = 0 gives (0 + 4 - 1) % 4 = 3, the last corner.
      const Point2F& prev = in[(i + in.size() - 1) % in.size()];
      if (inside(cur)) {
        // An edge coming in adds its crossing before the corner, and an edge going out adds the
        // crossing alone. This keeps the output in the subject's own order.
        if (!inside(prev)) out.push_back(cut(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cut(prev, cur));
      }
    }
  }
  return out;
}

// Strictly convex: every turn one way, no straight or doubled point, once round.
bool strictlyConvex(const Poly& p) {
  if (p.size() < 3) return false;
  int sign = 0;
  double total = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point2F& a = p[i];
    const Point2F& b = p[(i + 1) % p.size()];
    const Point2F& c = p[(i + 2) % p.size()];
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, vx = double(c.x) - b.x, vy = double(c.y) - b.y;
    // Cross product of two successive edges; its sign tells the way of the turn. It is exactly
    // zero for a straight corner and also for a doubled point, whose edge has no length, so both
    // are refused.
    const double turn = ux * vy - uy * vx;
    if (turn == 0.0) return false;
    const int s = turn > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
    // Turns of one sign are not enough: a five-pointed star drawn in one stroke also turns the
    // same way at every corner, but its angles add up to 4 pi. Only a total of 2 pi, of either
    // sign, is a single trip round.
    total += std::atan2(turn, ux * vx + uy * vy);
  }
  return std::fabs(std::fabs(total) - 2.0 * M_PI) < 1e-3;
}

// The same points in the same cyclic order, either way round.
bool sameCycle(const Poly& got, const Poly& want) {
  if (got.size() != want.size()) return false;
  const size_t n = want.size();
  auto near = [](const Point2F& a, const Point2F& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f;
  };
  // Tries every starting point in both directions. The direction takes the values 1 and n - 1, and
  // stepping by n - 1 modulo n walks backwards: for n = 3 it visits 0, 2, 1. The outline needs at
  // least three points, because the step n - 2 must be above zero for the loop to end.
  for (size_t start = 0; start < n; ++start)
    for (size_t dir = 1; dir < n; dir += n - 2) {
      bool all = true;
      for (size_t i = 0; i < n && all; ++i) all = near(got[(start + dir * i) % n], want[i]);
      if (all) return true;
    }
  return false;
}

// A random convex polygon: points on an ellipse at sorted random angles.
Poly randomConvex(std::mt19937& rng, Point2F centre, F32 rx, F32 ry) {
  std::uniform_real_distribution<F32> unit(0.0f, 1.0f);
  // From 3 to 10 points.
  const int n = 3 + int(rng() % 8);
  std::vector<F32> angles;
  for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 2.0f * F32(M_PI));
  // Taken in order of angle, points on an ellipse form a convex outline; unsorted they would cross
  // over, and the Sutherland-Hodgman oracle would no longer be a fair reference.
  std::sort(angles.begin(), angles.end());
  Poly p;
  for (F32 a : angles) p.push_back(Point2F(centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)));
  // Sorted angles give one winding only, so about half the outlines are turned round to test the
  // clip with both.
  if (rng() % 2) std::reverse(p.begin(), p.end());
  return p;
}

TEST(C2DTilePolygon, PointInPolygonIsHalfOpenInY) {
  const Vector<Point2F> square = vec({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The first two rows hold the half-open rule: on the unit square y = 0 is inside and y = 1 is
  // outside. Two shapes stacked along a shared horizontal edge thus never both claim a point on
  // it.
  struct Case {
    F32 x, y;
    bool inside;
  } cases[] = {{0.5f, 0.0f, true}, {0.5f, 1.0f, false}, {0.5f, 0.5f, true}, {1.5f, 0.5f, false},
               {-0.1f, 0.5f, false}, {0.5f, -0.1f, false}};
  for (const Case& c : cases) EXPECT_EQ(c2dPointInPolygon(c.x, c.y, square), c.inside) << c.x << " " << c.y;
  EXPECT_FALSE(c2dPointInPolygon(0, 0, Vector<Point2F>()));
}

TEST(C2DTilePolygon, SegmentCountsCrossingsLessCollinearEdges) {
  const Vector<Point2F> square = vec({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  Vector<Point2F> out;
  // The line at y = 0.5 crosses the right and the left edge and misses the two horizontal ones,
  // which are parallel to it.
  EXPECT_EQ(c2dSegmentPolygonIntersect({-1, 0.5f}, {2, 0.5f}, square, out), 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].x, 1.0f);  // the edges in order: the right edge first
  EXPECT_FLOAT_EQ(out[1].x, 0.0f);
  out.clear();
  EXPECT_EQ(c2dSegmentPolygonIntersect({-1, 3}, {2, 3}, square, out), 0);
  // Along the bottom edge: one collinear edge, and its two neighbours met at the ends.
  out.clear();
  // The two crossings less the one collinear edge make 1, yet both points are still handed out.
  // The result is therefore not the size of the output, and code that needs the points must go by
  // the vector.
  EXPECT_EQ(c2dSegmentPolygonIntersect({-1, 1}, {2, 1}, square, out), 1);
  EXPECT_EQ(out.size(), 2u);
  out.clear();
  EXPECT_EQ(c2dSegmentPolygonIntersect({0, 0}, {1, 1}, Vector<Point2F>(), out), 0);
}

TEST(C2DTilePolygon, ClipTable) {
  // The points are compared index by index, so the starting corner and the winding are part of
  // what is expected. The inside triangle comes back reversed, while the rectangle itself comes
  // back in its given order.
  struct Case {
    const char* name;
    Poly polygon;
    Poly expected;  // in order; empty for nothing
  } cases[] = {
      // A triangle inside: each later vertex goes before the first point.
      {"triangle inside", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}}, {{0.0f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}}},
      // The rectangle itself: its four corners, once each.
      {"same square", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
      // Touching along one side only.
      {"touching side", {{1, -1}, {3, -1}, {3, 1}, {1, 1}}, {}},
      // Touching a corner only.
      {"touching corner", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {}},
      // Missing.
      {"missing", {{2, 2}, {3, 2}, {3, 3}}, {}},
      // A square over the whole rectangle and beyond.
      {"covering", {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}},
      // A line.
      {"degenerate", {{-0.5f, 0}, {0.5f, 0}, {0, 0}}, {}},
  };
  for (const Case& c : cases) {
    Vector<Point2F> out;
    // The clip takes a corner and a size, so -1, -1, 2, 2 is the square from -1 to +1. The oracle
    // takes the four sides instead and is called with -1, -1, 1, 1 for the same square.
    const U32 n = c2dClipPolygonToRect(-1, -1, 2, 2, vec(c.polygon), out);
    EXPECT_EQ(n, out.size()) << c.name;
    // Fatal, because the loop below indexes the expected points by the size of the output.
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (U32 i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-5) << c.name << " point " << i;
      EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-5) << c.name << " point " << i;
    }
  }
}

TEST(C2DTilePolygon, ClipMatchesSutherlandHodgmanOnRandomConvexOutlines) {
  // The fixed seed repeats the same sequence of draws, so the round number in a failure message
  // leads back to its outline.
  std::mt19937 rng(1104);
  std::uniform_real_distribution<F32> unit(0.0f, 1.0f);
  U32 nonEmpty = 0;
  for (int round = 0; round < 4000; ++round) {
    Poly subject;
    if (round % 4 == 3) {
      // Vertices on the rectangle's lines and corners.
      const F32 lines[] = {-3, -1, 0, 1, 3};
      // The low sides come from -3, -1, 0 and the high ones from 0, 1, 3, so low never exceeds
      // high. Both can be 0, which gives a flat outline that the small-area branch below takes
      // care of.
      const F32 x0 = lines[rng() % 3], y0 = lines[rng() % 3];
      const F32 x1 = lines[2 + rng() % 3], y1 = lines[2 + rng() % 3];
      if (rng() % 2)
        subject = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      else
        subject = {{(x0 + x1) * 0.5f, y0}, {x1, (y0 + y1) * 0.5f}, {(x0 + x1) * 0.5f, y1}, {x0, (y0 + y1) * 0.5f}};
      if (rng() % 2) std::reverse(subject.begin(), subject.end());
    } else {
      // Centres lie within 2 of the origin and radii run from 0.2 to 2.2, so some outlines miss
      // the square, some cross it and some lie wholly inside.
      subject = randomConvex(rng, Point2F(4 * unit(rng) - 2, 4 * unit(rng) - 2), 0.2f + 2 * unit(rng),
                             0.2f + 2 * unit(rng));
    }
    const double want = area(sutherlandHodgman(subject, -1, -1, 1, 1));
    Vector<Point2F> out;
    c2dClipPolygonToRect(-1, -1, 2, 2, vec(subject), out);
    const Poly got = toPoly(out);
    // Where the true overlap is next to nothing, rounding decides whether a sliver survives.
    // Either answer passes here, and the strict convexity check is skipped since it makes no sense
    // for a sliver.
    if (want < 1e-4) {
      EXPECT_TRUE(got.empty() || area(got) < 1e-3) << "round " << round;
      continue;
    }
    ++nonEmpty;
    ASSERT_TRUE(strictlyConvex(got)) << "round " << round << " points " << got.size();
    // A fixed part plus a share of the area: for the full square of area 4 the allowance is 0.005.
    EXPECT_NEAR(area(got), want, 1e-3 + want * 1e-3) << "round " << round;
    // No tolerance here: a clipped point may lie on the square's sides but not beyond them, not
    // even by a rounding error.
    for (const Point2F& p : got) {
      EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= -1 && p.y <= 1) << "round " << round;
    }
  }
  // Guards against a test that passes because nearly all rounds took the small-area branch.
  EXPECT_GT(nonEmpty, 2000u);
}

class C2DTileOutline : public SimTest {
 protected:
  // A fatal failure while the world is built ends SetUp(), and the test body is then not run, so
  // the tests can use map without checking it.
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(corvex::test::makeTileWorld("OutlineWorld", scene, map));
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    SimTest::TearDown();
  }
  // A layer with every cell occupied except those listed.
  c2dTileLayer* filledLayer(U32 cx, U32 cy, const std::vector<Point2I>& empty = {}) {
    // createTileLayer() hands back an object id, not a pointer, so the layer is looked up by it.
    auto* layer = dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(map->createTileLayer(cx, cy, 1, 1))));
    EXPECT_NE(layer, nullptr);
    for (U32 y = 0; y < cy; ++y)
      for (U32 x = 0; x < cx; ++x) {
        if (std::find(empty.begin(), empty.end(), Point2I(S32(x), S32(y))) == empty.end()) {
          EXPECT_GT(layer->setActiveTile(x, y, "c2dTestTile", ""), 0);
        }
      }
    // Done last, so that a test's checks on the captured lines see only what its own calls print.
    capture.clear();
    return layer;
  }
  // Gives null if getTile() leaves the pointer unset. The tests mostly use the result without a
  // check, so they must ask only for cells that filledLayer() has occupied.
  static cTileCell* cellOf(c2dTileLayer* layer, U32 x, U32 y) {
    cTileCell* cell = nullptr;
    layer->getTile(x, y, cell);
    return cell;
  }

  c2dSceneGraph* scene = nullptr;
  c2dTileMap* map = nullptr;
};

TEST_F(C2DTileOutline, ATriangleInCellZeroBecomesItsPolygon) {
  c2dTileLayer* layer = filledLayer(2, 2);
  // In a 2 x 2 layer cell (0, 0) spans -1 to 0 on both axes, so this triangle lies wholly inside
  // it and the clip should cut nothing off.
  const Poly triangle = {{-0.8f, -0.8f}, {-0.2f, -0.7f}, {-0.5f, -0.3f}};
  layer->setCollisionPolyCustom(3, triangle.data());
  EXPECT_TRUE(capture.lines().empty());
  cTileCell* cell = cellOf(layer, 0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->collisionActive);
  // x' = 2x + 1, y' = 2y + 1, the vertices in reverse order (the body keeps
  // them turning its own way).
  const Poly expected = {{0.0f, 0.4f}, {0.6f, -0.4f}, {-0.6f, -0.6f}};
  // Compared as a cycle because the body may store the points from another start or the other way
  // round. The direct clip further down is checked in exact order.
  EXPECT_TRUE(sameCycle(toPoly(cell->physics->getLocalCollisionPolygon()), expected));
  Vector<Point2F> clipped;
  Vector<Point2F> inCell;
  for (const Point2F& p : triangle) inCell.push_back(layer->layerToTilePoint(p, 0, 0));
  ASSERT_EQ(c2dClipPolygonToRect(-1, -1, 2, 2, inCell, clipped), 3u);
  for (U32 i = 0; i < 3; ++i) {
    EXPECT_NEAR(clipped[i].x, expected[i].x, 1e-5);
    EXPECT_NEAR(clipped[i].y, expected[i].y, 1e-5);
  }
  for (const Point2I c : {Point2I(1, 0), Point2I(0, 1), Point2I(1, 1)}) {
    EXPECT_FALSE(cellOf(layer, c.x, c.y)->collisionActive);
    // Cells the outline does not reach keep the four-point polygon they had before.
    EXPECT_EQ(cellOf(layer, c.x, c.y)->physics->getLocalCollisionPolygon().size(), 4u);
  }
  // The layer's own body keeps its polygon.
  EXPECT_EQ(layer->getPhysics().getLocalCollisionPolygon().size(), 4u);
}

// The square's right and lower sides run along the lines at 0, so it shares an edge or a corner
// with the other three cells but no area. Touching must not make a cell collide.
TEST_F(C2DTileOutline, ASquareOverOneCellLeavesItsNeighboursAlone) {
  c2dTileLayer* layer = filledLayer(2, 2);
  const Poly square = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}};
  layer->setCollisionPolyCustom(4, square.data());
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_TRUE(cellOf(layer, 0, 0)->collisionActive);
  EXPECT_EQ(cellOf(layer, 0, 0)->physics->getLocalCollisionPolygon().size(), 4u);
  // The whole cell in its own -1 to +1 space: 2 x 2 = 4.
  EXPECT_NEAR(area(toPoly(cellOf(layer, 0, 0)->physics->getLocalCollisionPolygon())), 4.0, 1e-5);
  EXPECT_FALSE(cellOf(layer, 1, 0)->collisionActive);
  EXPECT_FALSE(cellOf(layer, 0, 1)->collisionActive);
  EXPECT_FALSE(cellOf(layer, 1, 1)->collisionActive);
  // One cell at a time, too.
  EXPECT_FALSE(layer->clipTileCollisionPoly(1, 1, 4, square.data()));
  // The result tells whether the cell received an outline, so it is false for the merely touched
  // cell above and true here.
  EXPECT_TRUE(layer->clipTileCollisionPoly(0, 0, 4, square.data()));
  EXPECT_FALSE(cellOf(layer, 1, 1)->collisionActive);
}

TEST_F(C2DTileOutline, EmptyCellsUnderTheOutlineWarnTwice) {
  c2dTileLayer* layer = filledLayer(3, 2, {Point2I(1, 0), Point2I(2, 1)});
  // A band across the top row and a little into the bottom row.
  const Poly band = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 0.2f}, {-1.0f, 0.2f}};
  // The rows of this layer meet at y = 0, so the band covers the top row and reaches 0.2 into the
  // bottom one. Every cell is under it, and the two empty ones are each refused twice, once for
  // the active flag and once for the polygon.
  layer->setCollisionPolyCustom(4, band.data());
  // Columns outer, rows inner; warnings (level 1).
  const std::vector<std::string> expected = {
      "1 c2dTileLayer::setTileCollisionActive() - Empty Tile Position! (1, 0)",
      "1 c2dTileLayer::setTileCollisionPolyCustom() - Empty Tile Position! (1, 0)",
      "1 c2dTileLayer::setTileCollisionActive() - Empty Tile Position! (2, 1)",
      "1 c2dTileLayer::setTileCollisionPolyCustom() - Empty Tile Position! (2, 1)",
  };
  // Equality of the whole list checks the order of the cells and also that the occupied ones print
  // nothing.
  EXPECT_EQ(capture.lines(), expected);
  for (const Point2I c : {Point2I(0, 0), Point2I(2, 0), Point2I(0, 1), Point2I(1, 1)})
    EXPECT_TRUE(cellOf(layer, c.x, c.y)->collisionActive) << c.x << " " << c.y;
  // The bottom row holds the band's lower 0.2 of a 1-unit row: 0.2 of its height.
  EXPECT_NEAR(area(toPoly(cellOf(layer, 0, 1)->physics->getLocalCollisionPolygon())), 4.0 * 0.2, 1e-4);
  // Outside the grid and broken points: nothing changes.
  capture.clear();
  EXPECT_FALSE(layer->clipTileCollisionPoly(5, 0, 4, band.data()));
  const Poly broken = {{-1.0f, -1.0f}, {NAN, -1.0f}, {1.0f, 0.2f}};
  layer->setCollisionPolyCustom(3, broken.data());
  // One line for the two calls together.
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(C2DTileOutline, SpreadOutlinesMatchTheOracleInEveryCell) {
  std::mt19937 rng(8104);
  std::uniform_real_distribution<F32> unit(0.0f, 1.0f);
  for (int round = 0; round < 30; ++round) {
    const U32 cx = 1 + rng() % 5, cy = 1 + rng() % 5;
    c2dTileLayer* layer = filledLayer(cx, cy);
    Poly outline;
    if (round % 3 == 2) {
      // A diamond with its vertices on cell lines.
      const F32 gx = 2.0f / F32(cx), gy = 2.0f / F32(cy);
      // The diamond starts on a cell line and is one or two cells wide, so it can hang over the
      // layer's edge: with 5 columns a cell is 0.4 wide, and a start at 0.6 ends at 1.0 or 1.4.
      const F32 x0 = -1.0f + gx * F32(rng() % cx), x1 = x0 + gx * F32(1 + rng() % 2);
      const F32 y0 = -1.0f + gy * F32(rng() % cy), y1 = y0 + gy * F32(1 + rng() % 2);
      outline = {{(x0 + x1) * 0.5f, y0}, {x1, (y0 + y1) * 0.5f}, {(x0 + x1) * 0.5f, y1}, {x0, (y0 + y1) * 0.5f}};
    } else {
      // Centres anywhere on the layer with radii from 0.1 to 1.1, so parts of many outlines fall
      // outside the grid.
      outline = randomConvex(rng, Point2F(2 * unit(rng) - 1, 2 * unit(rng) - 1), 0.1f + unit(rng), 0.1f + unit(rng));
    }
    layer->setCollisionPolyCustom(U32(outline.size()), outline.data());
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(capture.lines().empty()) << "round " << round << ": " << capture.lines().front();
    capture.clear();
    for (U32 x = 0; x < cx; ++x)
      for (U32 y = 0; y < cy; ++y) {
        // The cell's rectangle in layer space, scaled to its own -1..+1.
        Poly inCell;
        // The points are mapped by the layer's own layerToTilePoint(), so the oracle checks the
        // clipping and the storing, not the mapping.
        for (const Point2F& p : outline) inCell.push_back(layer->layerToTilePoint(p, x, y));
        const double want = area(sutherlandHodgman(inCell, -1, -1, 1, 1));
        cTileCell* cell = cellOf(layer, x, y);
        // A sliver may go either way through rounding, but a cell with exactly no overlap must
        // stay inactive.
        if (want < 1e-4) {
          EXPECT_FALSE(cell->collisionActive && want == 0.0) << "round " << round << " cell " << x << " " << y;
          continue;
        }
        ASSERT_TRUE(cell->collisionActive) << "round " << round << " cell " << x << " " << y;
        const Poly got = toPoly(cell->physics->getLocalCollisionPolygon());
        EXPECT_TRUE(strictlyConvex(got)) << "round " << round << " cell " << x << " " << y;
        EXPECT_NEAR(area(got), want, 2e-3 + want * 1e-3) << "round " << round << " cell " << x << " " << y;
      }
    // Each round removes its layer so that the map does not fill up with old ones.
    map->deleteTileLayerId(S32(layer->getId()));
  }
}

TEST_F(C2DTileOutline, TheScriptMethodReachesTheLayer) {
  c2dTileLayer* layer = filledLayer(2, 2);
  // The layer is addressed by its id. The count comes first and each point is one "x y" string.
  // The square is the one that covers cell (0, 0) exactly, so one active and one inactive cell
  // show that the points arrived in order.
  Con::evaluatef("%d.setCollisionPolyCustom(4, \"-1 -1\", \"0 -1\", \"0 0\", \"-1 0\");", S32(layer->getId()));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_TRUE(cellOf(layer, 0, 0)->collisionActive);
  EXPECT_FALSE(cellOf(layer, 1, 1)->collisionActive);
}

}  // namespace c2dTilePolygonTest
