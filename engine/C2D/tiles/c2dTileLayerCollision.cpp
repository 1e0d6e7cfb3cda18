// Cell collisions: a tile layer answers a moving object's swept search with
// the bodies of its collision-active cells under the swept area, each placed
// at its cell first.
#include <algorithm>
#include <cmath>

#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileSplit.h"
#include "C2D/utility/c2dUtility.h"

namespace {

// A walk longer than this stops: only an area of millions of cells gets there.
constexpr double kMaxWalkedCells = double(1u << 24);

// The unwrapped indices first .. first + span - 1 that a non-wrapping axis
// keeps inside [0, count), as offsets from first: [from, to).
void tileWalkRange(double first, double span, bool wrap, U32 count, double& from, double& to) {
  // Example with a count of 10: first -2 and span 5 give [2, 5), the indices 0 to 2; first 8 gives
  // [0, 2), the indices 8 and 9. When the span misses the grid, to ends at or below from, which
  // callers must test for.
  from = 0.0;
  to = std::max(span, 0.0);
  if (wrap) return;
  from = std::max(from, -first);
  to = std::min(to, double(count) - first);
}

}  // namespace

bool c2dTileLayer::checkCollisions(F32, c2dCollisionStatus& status, c2dDebugStats&) {
  status.collided = false;
  return false;
}

// Clips the area to the layer's bounds, then walks the cells from the pan position, with a cheaper
// walk when the layer is not turned. The result refers to a member list that the next query
// overwrites, and its bodies still belong to their cells.
const Vector<c2dPhysics*>& c2dTileLayer::getCollisionAreaList(const RectF& area) {
  mCollisionBodies.clear();
  const F32 sx = mTileSizeX, sy = mTileSizeY;
  // The negated comparisons also turn away NaN sizes, which would otherwise reach the divisions
  // below.
  if (!mTiles || mTileCountX == 0 || mTileCountY == 0 || !(sx > 0.0f) || !(sy > 0.0f) || !std::isfinite(sx) ||
      !std::isfinite(sy))
    return mCollisionBodies;

  const RectF& bounds = mWorldArea;
  const F32 left = std::max(area.point.x, bounds.point.x);
  const F32 top = std::max(area.point.y, bounds.point.y);
  const F32 right = std::min(area.point.x + area.extent.x, bounds.point.x + bounds.extent.x);
  const F32 bottom = std::min(area.point.y + area.extent.y, bounds.point.y + bounds.extent.y);
  if (!(right - left > 0.0f) || !(bottom - top > 0.0f) || !std::isfinite(right - left) ||
      !std::isfinite(bottom - top))
    return mCollisionBodies;

  // Without a scene the tick stays 0, the value a new cell starts with, so only a differing
  // position or rotation makes collect place the body.
  const U32 tick = mSceneGraph ? mSceneGraph->getTickCounter() : 0;
  const F32 rotation = mPhysics.getRotation();
  const bool rotated = !(std::fabs(rotation) < 0.0001f);
  const Point2F* c = mWorldCorners;

  // Bodies are shared by every query of a tick; one that reaches the cell
  // at another place (another copy of a wrapping layer) moves it there.
  auto collect = [&](U32 wx, U32 wy, const Point2F& centre, F32 degrees) {
    cTileCell* cell = cellAt(wx, wy);
    if (!cell || !cell->collisionActive) return;
    c2dPhysics* body = cell->physics;
    // A new tick places the body even if it seems unmoved; within a tick the call is skipped when
    // the placement already matches.
    if (cell->lastCollisionTick != tick || body->getPosition() != centre || body->getRotation() != degrees) {
      cell->lastCollisionTick = tick;
      body->setPosition(centre);
      body->setRotation(degrees);
    }
    mCollisionBodies.push_back(body);
  };

  if (!rotated) {
    const c2dTileSplit splitX(((left - c[0].x) + mPanPosition.x) / sx);
    const c2dTileSplit splitY(((top - c[0].y) + mPanPosition.y) / sy);
    if (!splitX.finite || !splitY.finite) return mCollisionBodies;
    const F32 offsetX = std::fabs(splitX.fraction) * sx, offsetY = std::fabs(splitY.fraction) * sy;
    // The offset counts because the walk starts at the first cell's edge, not the area's: an area
    // 6 wide that begins 3 into a cell of width 4 needs ceil(9 / 4) = 3 columns.
    const double columns = std::ceil(double((right - left + offsetX) / sx));
    const double rows = std::ceil(double((bottom - top + offsetY) / sy));
    double i0, i1, j0, j1;
    tileWalkRange(splitX.index, columns, mWrapX, mTileCountX, i0, i1);
    tileWalkRange(splitY.index, rows, mWrapY, mTileCountY, j0, j1);
    if (!(i1 > i0) || !(j1 > j0) || (i1 - i0) * (j1 - j0) > kMaxWalkedCells) return mCollisionBodies;
    const double wrapX = c2dTileWrap(splitX.index, mTileCountX);
    const double wrapY = c2dTileWrap(splitY.index, mTileCountY);
    // Positions use the unwrapped step and cell lookups the wrapped one, so a repeated copy of the
    // grid gets its own place in the world.
    const F32 x0 = left - offsetX, y0 = top - offsetY;
    for (double j = j0; j < j1; j += 1.0) {
      const U32 wy = U32(c2dTileWrap(wrapY + j, mTileCountY));
      const F32 cy = y0 + F32(j) * sy + sy * 0.5f;
      for (double i = i0; i < i1; i += 1.0) {
        const U32 wx = U32(c2dTileWrap(wrapX + i, mTileCountX));
        collect(wx, wy, Point2F(x0 + F32(i) * sx + sx * 0.5f, cy), 0.0f);
      }
    }
    return mCollisionBodies;
  }

  // Rotated: the grid is laid from the corner c0 and each cell's quad is
  // tested against the area.
  const c2dTileSplit splitX(mPanPosition.x / sx), splitY(mPanPosition.y / sy);
  if (!splitX.finite || !splitY.finite) return mCollisionBodies;
  const F32 offsetX = std::fabs(splitX.fraction) * sx, offsetY = std::fabs(splitY.fraction) * sy;
  Point2F u = c[1] - c[0], v = c[3] - c[0];
  const F32 lenU = u.len(), lenV = v.len();
  // With length 40, cell size 4 and no offset, ceil(40.5 / 4) = 11 is one too many, hence the
  // subtraction below; an offset of 1 keeps 11, as both end columns are partly covered.
  double columns = std::ceil(double((lenU + offsetX + 0.5f) / sx));
  if (std::fabs(offsetX) < 0.0001f) columns -= 1.0;
  double rows = std::ceil(double((lenV + offsetY + 0.5f) / sy));
  if (std::fabs(offsetY) < 0.0001f) rows -= 1.0;
  // From here u and v are the edge vectors of one cell, no longer of the whole layer.
  if (lenU > 0.0f) u *= sx / lenU;
  if (lenV > 0.0f) v *= sy / lenV;
  const Point2F p0 = c[0] - (u * splitX.fraction + v * splitY.fraction);
  double i0, i1, j0, j1;
  tileWalkRange(splitX.index, columns, mWrapX, mTileCountX, i0, i1);
  tileWalkRange(splitY.index, rows, mWrapY, mTileCountY, j0, j1);
  if (!(i1 > i0) || !(j1 > j0) || (i1 - i0) * (j1 - j0) > kMaxWalkedCells) return mCollisionBodies;

  const c2dMatrix& m = mPhysics.getRotationMatrix();
  const Point2F areaMin(left, top), areaMax(right, bottom);
  Point2F turnedArea[4];
  const Point2F areaCorners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  // The transpose undoes the layer's rotation, so testing an area corner against a turned cell
  // becomes a plain box test.
  for (U32 k = 0; k < 4; ++k) m.mulVectorTranspose(areaCorners[k], turnedArea[k]);
  const Point2F half = (u + v) * 0.5f;
  const double wrapX = c2dTileWrap(splitX.index, mTileCountX);
  const double wrapY = c2dTileWrap(splitY.index, mTileCountY);
  for (double j = j0; j < j1; j += 1.0) {
    const U32 wy = U32(c2dTileWrap(wrapY + j, mTileCountY));
    for (double i = i0; i < i1; i += 1.0) {
      const U32 wx = U32(c2dTileWrap(wrapX + i, mTileCountX));
      const cTileCell* cell = cellAt(wx, wy);
      // Tested before collect does so again, to spare empty and inactive cells the quad test.
      if (!cell || !cell->collisionActive) continue;
      const Point2F q0 = p0 + u * F32(i) + v * F32(j);
      const Point2F q[4] = {q0, q0 + u, q0 + u + v, q0 + v};
      bool touches = false;
      for (U32 k = 0; k < 4 && !touches; ++k)
        touches = c2dPointInBox(q[k], areaMin, areaMax) ||
                  c2dLineRectangleIntersect(q[k], q[(k + 1) % 4], areaMin, areaMax);
      // An area lying wholly inside one cell contains no cell corner and crosses no edge, so its
      // own corners are tested against the cell.
      if (!touches) {
        Point2F boxA, boxB;
        m.mulVectorTranspose(q[0], boxA);
        m.mulVectorTranspose(q[2], boxB);
        for (U32 k = 0; k < 4 && !touches; ++k) touches = c2dPointInBox(turnedArea[k], boxA, boxB);
      }
      if (touches) collect(wx, wy, q0 + half, rotation);
    }
  }
  return mCollisionBodies;
}
