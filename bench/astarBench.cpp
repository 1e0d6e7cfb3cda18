// A* paths over a path grid beside Boost Graph's astar_search on the same
// graph: the same moves and corner rule, edge weight = step cost + weight of
// the cell entered, the straight-line distance in cells as heuristic, Boost
// stopped when it examines the end cell. Both must find routes for the same
// pairs, and ours must be chains of legal moves, before anything is timed.
// Boost's astar_search starts every search by setting colour, distance, cost
// and predecessor of every vertex, as our calculate resets every cell, so the
// whole searches are the like-for-like pair. Rounds (default 5) alternate a
// pass of Boost and a pass of ours over all pairs, in processor time; the
// figures are the medians.
// Run: build/astar_bench [rounds] (see bench/README.md).
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "C2D/paths/c2dPathAStar.h"
#include "C2D/paths/c2dPathGrid.h"
#include "console/console.h"
#include "console/simBase.h"
#include "console/simManager.h"
#include "core/stringTable.h"

#include "allocationCounter.h"

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// The order matters. The first four entries are the straight moves and the last four the
// diagonals, so a loop that stops at 4 gives four neighbours, one that stops at 8 gives eight, and
// the test i < 4 tells a straight move from a diagonal.
constexpr S32 kMoves[8][3] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0},
                              {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}};

// The benchmark's own square map, stored row by row with cell (x, y) at x + y * size. The tile
// layer and Boost's graph are both filled from it and our routes are judged against it, so the two
// searches see the same cells.
struct Field {
  U32 size = 0;
  std::vector<U8> code;  // 0..9 weight, 10 blocked
  bool free(S32 x, S32 y) const { return code[size_t(x) + size_t(y) * size] != 10; }
  bool inside(S32 x, S32 y) const { return x >= 0 && y >= 0 && x < S32(size) && y < S32(size); }
  // A diagonal needs both cells beside it free: from (2, 3) to (3, 4), both (3, 3) and (2, 4) must
  // be open. Whether the target cell itself is free is not tested here, so callers ask free() for
  // it as well.
  bool legal(S32 x, S32 y, U32 i) const {
    const S32 nx = x + kMoves[i][0], ny = y + kMoves[i][1];
    if (!inside(nx, ny)) return false;
    return i < 4 || (free(nx, y) && free(x, ny));
  }
  // A straight step into a cell of weight 3 costs 1 + 3 = 4, into an unweighted cell 1. The target
  // must be inside and free, since the blocked code 10 would otherwise be added as if it were a
  // weight.
  F32 stepCost(S32 x, S32 y, U32 i) const {
    const size_t n = size_t(x + kMoves[i][0]) + size_t(y + kMoves[i][1]) * size;
    return (i < 4 ? 1.0f : pathAStar2d::DiagonalCost) + F32(code[n]);
  }
};

// Thrown to leave astar_search early, which has no return value for stopping. Boost examines a
// vertex when it takes it from the queue, not when it first reaches it, so the goal's distance is
// read at that later point.
struct StopAtGoal {};
struct GoalVisitor : boost::default_astar_visitor {
  Vertex goal;
  explicit GoalVisitor(Vertex g) : goal(g) {}
  void examine_vertex(Vertex u, const Graph&) const {
    if (u == goal) throw StopAtGoal();
  }
};
struct Distance : boost::astar_heuristic<Graph, float> {
  U32 size;
  Vertex goal;
  Distance(U32 s, Vertex g) : size(s), goal(g) {}
  float operator()(Vertex v) const {
    // Vertex is unsigned, so both coordinates become signed before the subtraction; otherwise a
    // goal to the right or below would wrap to a huge number. With size 256, vertex 259 is cell
    // (3, 1), and its distance to goal 0 is sqrt(9 + 1), about 3.16.
    const float dx = float(S32(v % size) - S32(goal % size)), dy = float(S32(v / size) - S32(goal / size));
    return std::sqrt(dx * dx + dy * dy);
  }
};

struct Run {
  bool found = false;
  F32 cost = 0.0f;
};

// Processor time of the process in seconds: a machine shared with builds
// moves it far less than wall time.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Takes a copy because sorting would otherwise lose the round order in which the ratios are
// printed later. An even count gives the mean of the middle two: 3, 1, 2, 4 gives 2.5. It needs at
// least one value, which main ensures by raising the rounds to 1 or more.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Builds one random map, then checks and times both searches on it with eight and with four
// neighbours. The seed fixes both the map and the pairs, so a run can be repeated exactly. Returns
// false if the searches disagree, one of our routes is illegal, or no path object could be made.
bool runCase(c2dTileMap* map, U32 size, U32 pairs, bool weighted, U32 seed, int rounds) {
  std::mt19937 random(seed);
  Field field;
  field.size = size;
  field.code.assign(size_t(size) * size, 0);
  for (U8& c : field.code) {
    // Rolls of 0 block about a quarter of the cells. A roll of 1 gives a weight only in a weighted
    // case; 1 + random() % 9 stays within 1..9 and so can't be mistaken for the blocked code.
    const U32 roll = random() % 4;
    if (roll == 0) c = 10;
    else if (weighted && roll == 1) c = U8(1 + random() % 9);
  }
  std::printf("\n%u x %u cells, %u pairs%s\n", size, size, pairs, weighted ? ", a quarter weighted 1..9" : "");

  // The layer: only cells with custom data hold a tile.
  auto* layer = dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(map->createTileLayer(size, size, 1.0f, 1.0f))));
  // As many units as cells makes a cell one unit wide, which the centre lambda below relies on.
  layer->setSize(Point2F(F32(size), F32(size)));
  cStaticTileNode* node = map->createStaticTileNode();
  char text[4];
  for (U32 y = 0; y < size; ++y)
    for (U32 x = 0; x < size; ++x) {
      const U8 c = field.code[size_t(x) + size_t(y) * size];
      if (!c) continue;
      // All filled cells share this one node, so a reference is counted for every placement.
      ++node->refCount;
      layer->placeTile(x, y, node);
      std::snprintf(text, sizeof text, "%u", unsigned(c));
      layer->setTileCustomData(x, y, text);
    }
  auto* grid = new pathGrid2d();
  grid->registerObject();
  grid->setTileLayer(layer);
  const F32 half = F32(size) * 0.5f;
  // Turns a cell index into the position of the cell's middle, with the layer centred on the
  // origin. For size 256, cell 259 is (3, 1) and gives (-124.5, -126.5).
  auto centre = [&](U32 cell) { return Point2F(F32(cell % size) + 0.5f - half, F32(cell / size) + 0.5f - half); };

  std::vector<std::pair<U32, U32>> query;
  // Draws again until both ends are free and differ. A pair may still have no route between its
  // ends, and then both searches must say so. As the ends differ, a found route has at least one
  // step and the cost ratio below has a divisor above zero.
  while (query.size() < pairs) {
    const U32 a = random() % (size * size), b = random() % (size * size);
    if (a != b && field.code[a] != 10 && field.code[b] != 10) query.emplace_back(a, b);
  }

  bool ok = true;
  for (bool diagonal : {true, false}) {
    // Boost's graph, built once, untimed.
    Graph graph(size_t(size) * size);
    for (S32 y = 0; y < S32(size); ++y)
      for (S32 x = 0; x < S32(size); ++x) {
        // A blocked cell keeps its vertex but gets no edges, so vertex numbers equal cell numbers.
        // Edges are directed because the weight belongs to the cell entered: the way back may cost
        // something else.
        if (!field.free(x, y)) continue;
        for (U32 i = 0; i < (diagonal ? 8u : 4u); ++i) {
          if (!field.legal(x, y, i)) continue;
          const S32 nx = x + kMoves[i][0], ny = y + kMoves[i][1];
          if (!field.free(nx, ny)) continue;
          boost::add_edge(Vertex(x + y * S32(size)), Vertex(nx + ny * S32(size)), field.stepCost(x, y, i), graph);
        }
      }
    std::vector<Vertex> predecessor(num_vertices(graph));
    std::vector<float> distance(num_vertices(graph)), rank(num_vertices(graph));
    auto boostSearch = [&](U32 a, U32 b) {
      Run r;
      try {
        boost::astar_search(graph, Vertex(a), Distance(size, Vertex(b)),
                            boost::predecessor_map(&predecessor[0])
                                .distance_map(&distance[0])
                                .rank_map(&rank[0])
                                .visitor(GoalVisitor(Vertex(b))));
      } catch (const StopAtGoal&) {
        // The throw is the success case. A normal return means the queue ran empty without
        // reaching b. The distance is copied out now because the next search overwrites the shared
        // array.
        r.found = true;
        r.cost = distance[b];
      }
      return r;
    };

    // The neighbour rule is set before the path is created, to match the graph just built. The
    // path made for the first pair is then reused for all pairs through calculate.
    grid->setNoDiagonal(!diagonal);
    const S32 id = grid->createPath(centre(query[0].first), centre(query[0].second), false, false);
    auto* path = dynamic_cast<pathAStar2d*>(Sim::findObject(SimObjectId(id)));
    if (!path) {
      std::printf("  the first pair found no path\n");
      return false;
    }
    // Our route's cost by the same formula, and whether its moves are legal.
    auto ours = [&](U32 a, U32 b, bool& legal) {
      Run r;
      r.found = path->calculate(centre(a), centre(b), false, false);
      legal = true;
      if (!r.found) return r;
      S32 px = S32(a % size), py = S32(a / size);
      // The walk starts in cell a, so node 0 is skipped and each later node is compared with the
      // cell before it.
      for (U32 n = 1; n < path->getNodeCount(); ++n) {
        const pathNode& node = path->getNode(n);
        // Undoes the scaling of nodes, which run from -1 to 1 across the layer. With half = 128, x
        // = -0.97265625 gives 0.02734375 * 128 - 0.5 = 3. Rounding absorbs small float errors.
        const S32 cx = S32(std::lround((node.x + 1.0f) * half - 0.5f)), cy = S32(std::lround((node.y + 1.0f) * half - 0.5f));
        U32 i = 0;
        while (i < (diagonal ? 8u : 4u) && !(px + kMoves[i][0] == cx && py + kMoves[i][1] == cy)) ++i;
        // Reaching the limit means the step isn't to a neighbour. That test comes first because
        // kMoves[8] doesn't exist, and free() comes last because legal() has by then shown the
        // cell to be inside.
        if (i == (diagonal ? 8u : 4u) || !field.legal(px, py, i) || !field.free(cx, cy)) legal = false;
        if (!legal) break;
        r.cost += field.stepCost(px, py, i);
        px = cx, py = cy;
      }
      if (U32(px) + U32(py) * size != b) legal = false;
      return r;
    };

    // Checked first: the same pairs find routes, ours legal; the costs.
    U32 foundCount = 0, above = 0;
    double excessSum = 0, excessMax = 0;
    for (const auto& [a, b] : query) {
      bool legal = true;
      const Run mine = ours(a, b, legal), theirs = boostSearch(a, b);
      if (mine.found != theirs.found || !legal) {
        std::printf("  MISMATCH at %u -> %u: ours %d (legal %d), Boost %d\n", a, b, mine.found, legal, theirs.found);
        ok = false;
        continue;
      }
      if (!mine.found) continue;
      ++foundCount;
      const double excess = double(mine.cost) / double(theirs.cost) - 1.0;
      // The margin keeps rounding in the two float sums from counting as a dearer route. The
      // excess is relative: 105 against 100 gives 0.05, printed as 5%.
      if (mine.cost > theirs.cost + 1e-3f) ++above;
      excessSum += excess;
      excessMax = std::max(excessMax, excess);
    }

    // Timed, in alternating rounds: Boost's whole search, our whole
    // calculate, our reset alone; then allocations.
    std::vector<double> boostTimes, oursTimes, resetTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
      double t0 = cpuSeconds();
      for (const auto& [a, b] : query) boostSearch(a, b);
      boostTimes.push_back(cpuSeconds() - t0);
      t0 = cpuSeconds();
      for (const auto& [a, b] : query) path->calculate(centre(a), centre(b), false, false);
      oursTimes.push_back(cpuSeconds() - t0);
      t0 = cpuSeconds();
      // As many resets as there were searches, so the two times can be set against each other as a
      // percentage.
      for (U32 i = 0; i < pairs; ++i) grid->resetCells();
      resetTimes.push_back(cpuSeconds() - t0);
      ratios.push_back(oursTimes.back() / boostTimes.back());
    }
    // Counted in a pass of its own, after the timed rounds, so the path has already handled all
    // these pairs and the counter's increments don't enter the timings.
    gAllocations = 0;
    gCounting = true;
    for (const auto& [a, b] : query) path->calculate(centre(a), centre(b), false, false);
    gCounting = false;

    const double n = double(pairs), boostTime = median(boostTimes), oursTime = median(oursTimes),
                 resetTime = median(resetTimes);
    std::printf("  %s neighbours: %u of %u pairs connected, same pairs on both sides\n", diagonal ? "eight" : "four",
                foundCount, pairs);
    std::printf("    Boost astar_search      %9.1f searches/s\n", n / boostTime);
    std::printf("    ours, whole calculate   %9.1f searches/s  (ours / Boost, median of rounds %.2f; each round",
                n / oursTime, median(ratios));
    for (double r : ratios) std::printf(" %.2f", r);
    std::printf(")\n");
    std::printf("    resetCells alone        %9.1f resets/s (%.0f%% of our whole calculate)\n", n / resetTime,
                100.0 * resetTime / oursTime);
    std::printf("    route cost over Boost's optimum: mean %.2f%%, max %.2f%%, above it in %u of %u (%.1f%%)\n",
                foundCount ? 100.0 * excessSum / foundCount : 0.0, 100.0 * excessMax, above, foundCount,
                foundCount ? 100.0 * above / foundCount : 0.0);
    std::printf("    heap allocations per warm search: %.3f\n", double(gAllocations.load()) / n);
    // The next pass creates its own path under the other neighbour rule.
    grid->deletePathId(id);
  }
  grid->deleteObject();
  layer->deleteObject();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that isn't a number becomes 0 in atoi and is raised to one round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  _StringTable::create();
  Con::init();
  Sim::init();
  Con::evaluate("new c2dSceneGraph(BenchWorld);");
  auto* scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("BenchWorld"));
  c2dSceneGraph::setDefaultSceneGraph(scene);
  auto* map = dynamic_cast<c2dTileMap*>(scene->getGlobalTileMap());
  bool ok = true;
  // The &= form still runs the later cases after one has failed, so all figures are printed.
  ok &= runCase(map, 256, 1000, false, 1, rounds);
  ok &= runCase(map, 256, 1000, true, 2, rounds);
  ok &= runCase(map, 1024, 200, false, 3, rounds);
  c2dSceneGraph::setDefaultSceneGraph(nullptr);
  Sim::shutdown();
  Con::shutdown();
  std::printf(ok ? "\nsame pairs found, our routes legal\n" : "\nRESULTS DIFFER\n");
  return ok ? 0 : 1;
}
