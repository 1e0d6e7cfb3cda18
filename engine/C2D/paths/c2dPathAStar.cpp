// The A* path: the open list, the search over the grid's cells, the nodes
// of the route, the queries along it and its script methods.
#include "C2D/paths/c2dPathAStar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/utility/c2dUtility.h"
#include "C2D/paths/c2dPathGrid.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

// Searches a grid with A* and answers position and heading queries along the route found.
// calculate picks the cells under two world points and searches, writing costs and parent links
// into the grid's own cells; buildNodes then follows those links back into a node list, which
// mergeNodes can thin out. Since the search state lives in the grid, a later search there
// overwrites the cells but not the nodes already built. The queries take a distance from the start
// and rely on mNodes, mSteps and mDistance agreeing, so those three change together.
IMPLEMENT_CONOBJECT(pathAStar2d);

namespace {

// Search order: the four straight neighbours, then the four diagonals.
struct pathNeighbour {
  S32 dx, dy;
  F32 cost;
};
// The straight steps must stay in the first four slots: calculate stops after them when diagonals
// are off and treats index 4 and up as diagonal.
constexpr pathNeighbour kPathNeighbours[8] = {
    {0, -1, 1.0f},
    {1, 0, 1.0f},
    {0, 1, 1.0f},
    {-1, 0, 1.0f},
    {1, -1, pathAStar2d::DiagonalCost},
    {1, 1, pathAStar2d::DiagonalCost},
    {-1, 1, pathAStar2d::DiagonalCost},
    {-1, -1, pathAStar2d::DiagonalCost},
};

constexpr F32 kPathRadiansToDegrees = F32(180.0 / M_PI);
// The two samples of a heading along the path are this far apart.
constexpr F32 kAngleSampleDistance = 10.0f;

}  // namespace

// ---- open list ---------------------------------------------------------------------------

void pathOpenList::push(F32 x, F32 y, F32 totalCost) {
  // The heap is 1-based, so slot 0 stays unused, the parent of i is i / 2 and the storage needs
  // one slot more than the count. The new entry climbs while it ranks strictly ahead of its
  // parent; a tie stays below.
  ++mCount;
  if (mEntries.size() < size_t(mCount) + 1) mEntries.resize(size_t(mCount) + 1);
  const Entry entry{x, y, totalCost};
  U32 i = mCount;
  while (i > 1 && compare(entry, mEntries[i / 2]) > 0) {
    mEntries[i] = mEntries[i / 2];
    i /= 2;
  }
  mEntries[i] = entry;
}

void pathOpenList::pop() {
  if (mCount == 0) return;
  const U32 oldCount = mCount;
  // The last entry fills the hole at the root and sinks until neither child ranks ahead of it. Its
  // old slot is excluded by the tests against oldCount, so with one entry left the loop ends at
  // once and the count drops to 0.
  const Entry moving = mEntries[oldCount];
  U32 i = 1;
  for (;;) {
    U32 child = 2 * i;
    if (child >= oldCount) break;
    if (child + 1 < oldCount && compare(mEntries[child], mEntries[child + 1]) < 0) ++child;
    if (compare(moving, mEntries[child]) >= 0) break;
    mEntries[i] = mEntries[child];
    i = child;
  }
  mEntries[i] = moving;
  --mCount;
}

// ---- path -------------------------------------------------------------------------------

pathAStar2d::pathAStar2d() = default;

// The diagonal setting is copied from the grid here, and calculate reads the copy. A null grid
// leaves diagonals allowed.
pathAStar2d::pathAStar2d(pathGrid2d* grid) : mGrid(grid), mNoDiagonal(grid && grid->getNoDiagonal()) {}

pathAStar2d::~pathAStar2d() = default;

pathGrid2d* pathAStar2d::getGrid() const { return static_cast<pathGrid2d*>(mGrid.getObject()); }

F32 pathAStar2d::heading(const Point2F& a, const Point2F& b) {
  // Zero degrees points towards negative y and angles grow towards positive x: from (0,0), the
  // point (1,0) gives 90, (0,1) gives 180, and (-1,0) gives -90, which becomes 270.
  F32 angle = std::fmod(std::atan2(b.x - a.x, a.y - b.y) * kPathRadiansToDegrees, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  // A tiny negative angle rounds up to 360 in single precision.
  if (angle >= 360.0f) angle = 0.0f;
  return angle;
}

void pathAStar2d::emptyPath() {
  mNodes.clear();
  mSteps = 0;
  mDistance = 0.0f;
}

// Local coordinates run from -1 to 1 across the grid, so they are scaled by its half size before
// rotation and translation. Nodes therefore follow a grid that moves, while their stored lengths
// stay as measured when the route was built. Without a grid the input comes back unchanged.
Point2F pathAStar2d::toWorld(F32 localX, F32 localY) const {
  const pathGrid2d* grid = getGrid();
  if (!grid) return Point2F(localX, localY);
  const c2dPhysics& frame = grid->getPhysics();
  const Point2F& half = frame.getHalfSize();
  return c2dTransformPoint(frame.getRotationMatrix(), Point2F(localX * half.x, localY * half.y), frame.getPosition());
}

Point2F pathAStar2d::nodeWorld(U32 index) const {
  if (index >= mNodes.size()) return Point2F(0.0f, 0.0f);
  return toWorld(mNodes[index].x, mNodes[index].y);
}

bool pathAStar2d::calculate(const Point2F& start, const Point2F& end, bool cutCorners, bool simplify) {
  pathGrid2d* grid = getGrid();
  if (!grid) {
    emptyPath();
    return false;
  }
  if (grid->getDebugDraw()) grid->clearDebugArrows();

  // 1. The cells under the two points.
  c2dTileLayer* layer = grid->getTileLayer();
  const U32 countX = grid->getCellCountX(), countY = grid->getCellCountY();
  Point2I s, e;
  // The casts to U32 turn a negative index into a huge one, so a single comparison rejects both
  // ends of the range. The tile layer may have more tiles than the grid has cells, hence the check
  // after a successful pick.
  if (!layer || !layer->pickTile(start, s) || !layer->pickTile(end, e) || U32(s.x) >= countX ||
      U32(s.y) >= countY || U32(e.x) >= countX || U32(e.y) >= countY) {
    Con::warnf("PathAStar2d::calculate( sX / sY, dX / dY ) - start or end points are not on the grid");
    emptyPath();
    return false;
  }
  // 2. Both ends walkable, as the cells are now (a script's setWeight counts).
  if (!grid->cellAt(U32(s.x), U32(s.y)).walkable || !grid->cellAt(U32(e.x), U32(e.y)).walkable) {
    Con::warnf("PathAStar2d::calculate( sX / sY, dX / dY ) - start or end points are blocked");
    emptyPath();
    return false;
  }

  // 3. The search.
  mOpenList.clear();
  // The loop below reads a parentX of -1 as not reached yet and an unvisited of 0 as finished, so
  // marks from an earlier search have to go first.
  grid->resetCells();
  if (grid->getDebugArrowCount()) grid->clearDebugArrows();
  pathGridCell* cells = grid->getCells();
  const S32 cx = S32(countX), cy = S32(countY);
  const U32 neighbourCount = mNoDiagonal ? 4 : 8;
  const F32 endX = F32(e.x), endY = F32(e.y);
  mOpenList.push(F32(s.x), F32(s.y), 0.0f);
  while (!mOpenList.empty()) {
    const pathOpenList::Entry top = mOpenList.top();
    mOpenList.pop();
    const S32 x = S32(top.x), y = S32(top.y);
    pathGridCell& current = cells[x + y * cx];
    current.unvisited = 0;
    // The cost comes from the cell, not the popped entry. A cell reached again more cheaply is
    // pushed a second time while its older entry stays in the heap, and that entry must not bring
    // back the old cost.
    const F32 g = current.costSoFar;
    for (U32 i = 0; i < neighbourCount; ++i) {
      const pathNeighbour& step = kPathNeighbours[i];
      const S32 nx = x + step.dx, ny = y + step.dy;
      if (nx < 0 || ny < 0 || nx >= cx || ny >= cy) continue;
      // No diagonal squeezes past a blocked corner.
      if (i >= 4 && !cutCorners && (!cells[nx + y * cx].walkable || !cells[x + ny * cx].walkable)) continue;
      // The search stops when a popped cell touches the end, without waiting for the end cell to
      // reach the top of the list. The end cell's weight is not added to the cost.
      if (nx == e.x && ny == e.y) {
        // The first route to reach the end cell is kept.
        pathGridCell& last = cells[nx + ny * cx];
        last.costSoFar = step.cost + g;
        last.estimate = 0.0f;
        last.parentX = S16(x);
        last.parentY = S16(y);
        buildNodes(start, s.x, s.y, e.x, e.y, simplify);
        return true;
      }
      pathGridCell& next = cells[nx + ny * cx];
      if (!next.walkable || !next.unvisited) continue;
      // A straight step from a cell with cost 2 into one of weight 3 costs 1 + 2 + 3 = 6. The
      // estimate is the straight-line distance in cells: from (1,1) to an end at (4,5) it is 5,
      // giving a total of 11.
      const F32 newCost = step.cost + g + F32(next.weight);
      const F32 ex = endX - F32(nx), ey = endY - F32(ny);
      const F32 h = std::sqrt(ex * ex + ey * ey);
      const F32 total = newCost + h;
      if (next.parentX != -1 && newCost >= next.costSoFar) continue;
      mOpenList.push(F32(nx), F32(ny), total);
      next.unvisited = 1;
      next.costSoFar = newCost;
      next.estimate = h;
      // Parents are stored in 16 bits, so cell indices must not exceed 32767.
      next.parentX = S16(x);
      next.parentY = S16(y);
    }
  }
  emptyPath();
  return false;
}

// Needs the parent links of a search that has just succeeded, and a grid with a tile layer, both
// checked by calculate. Each node stores the heading and distance to the next one; the end node
// has length 0 and keeps the heading of arrival. The exact start point stands in for the centre of
// the start cell.
void pathAStar2d::buildNodes(const Point2F& start, S32 startX, S32 startY, S32 endX, S32 endY, bool simplify) {
  pathGrid2d* grid = getGrid();
  const c2dTileLayer* layer = grid->getTileLayer();
  // Everything needed of the layer, read before any arrow is made.
  const F32 tilesX = F32(layer->getTileCountX()), tilesY = F32(layer->getTileCountY());
  const c2dPhysics& layerFrame = layer->getPhysics();
  const Point2F layerHalf = layerFrame.getHalfSize();
  Point2F startLocal = c2dInverseTransformPoint(layerFrame.getInverseRotationMatrix(), start, layerFrame.getPosition());
  // This uses the layer's frame while toWorld applies the grid's, so the start maps back to the
  // same world point only while the two frames agree.
  startLocal.set(startLocal.x / layerHalf.x, startLocal.y / layerHalf.y);
  const U32 cx = grid->getCellCountX();
  const pathGridCell* cells = grid->getCells();
  // Gives a cell's centre in the -1 to 1 range: with 4 tiles, index 0 gives 1/4 - 1 = -0.75 and
  // index 3 gives 7/4 - 1 = 0.75.
  auto localOf = [&](S32 x, S32 y) { return Point2F((2.0f * F32(x) + 1.0f) / tilesX - 1.0f, (2.0f * F32(y) + 1.0f) / tilesY - 1.0f); };
  auto parentOf = [&](S32& x, S32& y) {
    const pathGridCell& cell = cells[U32(x) + U32(y) * cx];
    x = cell.parentX;
    y = cell.parentY;
  };
  // Each cell joins the route at most once; the bound only guards the loop.
  const U64 bound = U64(cx) * grid->getCellCountY() + 2;

  mNodes.clear();
  mDistance = 0.0f;
  const bool arrows = grid->getDebugDraw();
  // Built end first, then turned round.
  auto addNode = [&](const Point2F& local, F32 angle, F32 length) {
    pathNode node;
    node.x = local.x;
    node.y = local.y;
    node.angle = angle;
    node.length = length;
    mNodes.push_back(node);
    if (arrows && getGrid()) getGrid()->createDebugArrow(node, angle);
  };

  const Point2F endLocal = localOf(endX, endY);
  S32 px = endX, py = endY;
  parentOf(px, py);
  const Point2F endWorld = toWorld(endLocal.x, endLocal.y);
  const Point2F parentLocal = localOf(px, py);
  addNode(endLocal, heading(toWorld(parentLocal.x, parentLocal.y), endWorld), 0.0f);
  Point2F prev = endWorld;
  S32 x = px, y = py;
  for (U64 guard = 0; (x != startX || y != startY) && guard < bound; ++guard) {
    const Point2F local = localOf(x, y);
    const Point2F world = toWorld(local.x, local.y);
    const F32 length = (world - prev).len();
    mDistance += length;
    addNode(local, heading(world, prev), length);
    prev = world;
    parentOf(x, y);
    // A parent of -1 ends the chain; looking it up as a cell would read outside the array.
    if (x < 0 || y < 0) break;
  }
  const F32 startLength = (start - prev).len();
  mDistance += startLength;
  addNode(startLocal, heading(start, prev), startLength);
  std::reverse(mNodes.begin(), mNodes.end());
  // Steps are the segments between nodes: a route from cell (0,0) through (1,0) to (2,0) has three
  // nodes and two steps.
  mSteps = mNodes.size() - 1;
  if (simplify) mergeNodes();
}

void pathAStar2d::mergeNodes() {
  // A node absorbs the following ones while their headings, rounded to whole
  // degrees, stay within 5 of its own; the last node is always kept.
  const U32 count = mNodes.size();
  U32 kept = 0;
  for (U32 r = 1; r < count; ++r) {
    pathNode& node = mNodes[kept];
    const F32 a = std::floor(node.angle + 0.5f), b = std::floor(mNodes[r].angle + 0.5f);
    // The comparison is with the kept node, not the previous one, so a slow bend cannot drift on
    // unnoticed. The limits are strict: against 90, a heading of 94 is absorbed and 95 starts a
    // new node.
    if (r + 1 < count && b - 5.0f < a && a < b + 5.0f) {
      // Adding the absorbed length keeps the sum of all lengths in line with mDistance, which
      // getCurrentNode depends on.
      node.length += mNodes[r].length;
    } else {
      mNodes[++kept] = mNodes[r];
    }
  }
  mNodes.setSize(kept + 1);
  mSteps = mNodes.size() - 1;
  pathGrid2d* grid = getGrid();
  if (grid && grid->getDebugDraw()) {
    grid->clearDebugArrows();
    for (U32 i = 0; i < mNodes.size() && getGrid(); ++i) getGrid()->createDebugArrow(mNodes[i], mNodes[i].angle);
  }
}

// Drops the search state here and in the grid but leaves the nodes, so a route already built can
// still be queried.
bool pathAStar2d::clear() {
  mOpenList.clear();
  if (pathGrid2d* grid = getGrid()) {
    grid->resetCells();
    if (grid->getDebugArrowCount()) grid->clearDebugArrows();
  }
  return true;
}

// ---- queries ------------------------------------------------------------------------------

bool pathAStar2d::getCurrentNode(F32 d, U32& node, F32& fraction) const {
  if (d > mDistance) {
    Con::warnf("pathAStar2d::getCurrentNode( distance ) - greater than path distance");
    return false;
  }
  F32 sum = 0.0f;
  for (U32 i = 0; i < mSteps; ++i) {
    const F32 length = mNodes[i].length;
    // With lengths 10 and 20, a distance of 15 gives node 1 and fraction 5 / 20 = 0.25. A distance
    // of exactly 10 gives node 0 with fraction 1, and a negative one gives a negative fraction of
    // the first segment.
    if (sum + length >= d) {
      node = i;
      // Two nodes can coincide in single precision far from the origin.
      fraction = length > 0.0f ? (d - sum) / length : 0.0f;
      return true;
    }
    sum += length;
  }
  // Reached when there are no segments, or when rounding leaves this sum just short of mDistance,
  // which was added up from the other end.
  node = mSteps;
  fraction = 0.0f;
  return true;
}

Point2F pathAStar2d::positionAt(F32 d, bool spline) const {
  if (mNodes.empty()) return Point2F(0.0f, 0.0f);
  U32 i = 0;
  F32 t = 0.0f;
  if (!getCurrentNode(d, i, t)) return nodeWorld(mNodes.size() - 1);
  if (i >= mSteps) return nodeWorld(i);
  const Point2F p1 = nodeWorld(i), p2 = nodeWorld(i + 1);
  if (!spline) return p1 + (p2 - p1) * t;
  // A Catmull-Rom segment needs a neighbour on both sides, so the first and last nodes serve as
  // their own. The curve passes through p1 at t = 0 and p2 at t = 1, but t is a share of the
  // straight length, so equal distances are not exactly equal steps along the curve.
  const Point2F p0 = i == 0 ? nodeWorld(0) : nodeWorld(i - 1);
  const Point2F p3 = i + 1 == mNodes.size() - 1 ? p2 : nodeWorld(i + 2);
  const F32 t2 = t * t, t3 = t2 * t;
  auto segment = [&](F32 a0, F32 a1, F32 a2, F32 a3) {
    return 0.5f * (2.0f * a1 + (a2 - a0) * t + (2.0f * a0 - 5.0f * a1 + 4.0f * a2 - a3) * t2 +
                   (3.0f * a1 - a0 - 3.0f * a2 + a3) * t3);
  };
  return Point2F(segment(p0.x, p1.x, p2.x, p3.x), segment(p0.y, p1.y, p2.y, p3.y));
}

F32 pathAStar2d::angleAt(F32 d, bool spline) const {
  Point2F p, q;
  // Near the end the sample pair shifts back to stay on the path: with a length of 100, distance
  // 95 samples 85 and 95, while 90 still samples 90 and 100. An empty path yields two equal points
  // and a heading of 0.
  if (mDistance < d + kAngleSampleDistance) {
    p = positionAt(d - kAngleSampleDistance, spline);
    q = positionAt(d, spline);
  } else {
    p = positionAt(d, spline);
    q = positionAt(d + kAngleSampleDistance, spline);
  }
  return heading(p, q);
}

Point2F pathAStar2d::linearWorld(F32 d) const { return positionAt(d, false); }
Point2F pathAStar2d::splineWorld(F32 d) const { return positionAt(d, true); }
F32 pathAStar2d::linearAngle(F32 d) const { return angleAt(d, false); }
F32 pathAStar2d::splineAngle(F32 d) const { return angleAt(d, true); }

std::string pathAStar2d::getPathCoordsList() const {
  std::string out;
  // The largest F32 prints with a sign, 39 digits, a point and 6 decimals, so a pair with its
  // spaces and terminator takes at most 97 characters.
  char pair[128];
  // Stops before the final node: three nodes give two pairs, and an empty path gives an empty
  // string.
  for (U32 i = 0; i < mSteps && i < mNodes.size(); ++i) {
    const Point2F p = nodeWorld(i);
    std::snprintf(pair, sizeof(pair), "%f %f ", p.x, p.y);
    out += pair;
  }
  if (!out.empty()) out.pop_back();
  return out;
}
