// Picking the cell under a world point, and spreading a collision outline
// drawn over the whole layer into one clipped polygon per cell.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "C2D/physics/c2dPhysics.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTilePolygon.h"
#include "C2D/tiles/c2dTileSplit.h"
#include "console/console.h"
#include "console/stringStack.h"

namespace {

bool tileFinite(const Point2F& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

bool c2dTileLayer::pickTile(const Point2F& worldPoint, Point2I& cell) {
  const F32 sx = mTileSizeX, sy = mTileSizeY;
  // Counts of 0 and sizes that are not above 0 or not finite pick nothing.
  if (mTileCountX == 0 || mTileCountY == 0 || !(sx > 0.0f) || !(sy > 0.0f) || !std::isfinite(sx) ||
      !std::isfinite(sy) || !tileFinite(worldPoint))
    return false;
  const c2dTileSplit splitX(mPanPosition.x / sx), splitY(mPanPosition.y / sy);
  if (!splitX.finite || !splitY.finite) return false;

  // The corners from the body itself: they are current even between ticks
  // and outside a scene graph (a layer cannot be flipped).
  const c2dMatrix& m = mPhysics.getRotationMatrix();
  const Point2F& pos = mPhysics.getPosition();
  const Point2F& half = mPhysics.getHalfSize();
  const F32 w = mPhysics.getSize().x, h = mPhysics.getSize().y;
  const Point2F c0 = pos + m * Point2F(-half.x, -half.y);
  const Point2F c1 = pos + m * Point2F(half.x, -half.y);
  const Point2F c3 = pos + m * Point2F(-half.x, half.y);
  if (!tileFinite(c0) || !tileFinite(c1) || !tileFinite(c3)) return false;

  // The area is the layer's own, measured from its corner: the pan only
  // decides which cell lies where.
  Point2F area;
  m.mulVectorTranspose(worldPoint - c0, area);
  if (!(area.x >= 0.0f && area.x < w && area.y >= 0.0f && area.y < h)) return false;

  Point2F e = c1 - c0, f = c3 - c0;
  if (e.len() > 0.0f) e *= sx / e.len();
  if (f.len() > 0.0f) f *= sy / f.len();
  const Point2F origin = c0 - (e * splitX.fraction + f * splitY.fraction);
  Point2F local;
  m.mulVectorTranspose(worldPoint - origin, local);
  const double ox = std::trunc(double(local.x) / double(sx));
  const double oy = std::trunc(double(local.y) / double(sy));
  if (!std::isfinite(ox) || !std::isfinite(oy)) return false;
  if (!mWrapX && !(splitX.index + ox >= 0.0 && splitX.index + ox < double(mTileCountX))) return false;
  if (!mWrapY && !(splitY.index + oy >= 0.0 && splitY.index + oy < double(mTileCountY))) return false;
  // Wrap the start before adding: a far pan stays exact.
  cell.x = S32(c2dTileWrap(c2dTileWrap(splitX.index, mTileCountX) + ox, mTileCountX));
  cell.y = S32(c2dTileWrap(c2dTileWrap(splitY.index, mTileCountY) + oy, mTileCountY));
  return true;
}

Point2F c2dTileLayer::layerToTilePoint(const Point2F& p, U32 x, U32 y) const {
  const F32 cx = F32(mTileCountX), cy = F32(mTileCountY);
  return Point2F(((p.x + 1.0f) * 0.5f - F32(x) / cx) * cx * 2.0f - 1.0f,
                 ((p.y + 1.0f) * 0.5f - F32(y) / cy) * cy * 2.0f - 1.0f);
}

namespace {

// Clips the outline to cell (x, y) and gives the cell the result: false when
// the outline misses the cell, else the polygon setter's result.
bool spreadOverCell(c2dTileLayer& layer, U32 x, U32 y, U32 count, const Point2F* points, Vector<Point2F>& inCell,
                    Vector<Point2F>& clipped) {
  inCell.setSize(count);
  for (U32 i = 0; i < count; ++i) inCell[i] = layer.layerToTilePoint(points[i], x, y);
  if (c2dClipPolygonToRect(-1.0f, -1.0f, 2.0f, 2.0f, inCell, clipped) == 0) return false;
  layer.setTileCollisionActive(x, y, true);
  return layer.setTileCollisionPolyCustom(x, y, clipped.size(), clipped.address());
}

// The cells from lo to hi (layer space) may meet, widened by one cell for
// rounding, within [0, count).
void tileCellRange(F32 lo, F32 hi, U32 count, U32& first, U32& last) {
  const double a = std::floor((double(lo) + 1.0) * 0.5 * double(count)) - 1.0;
  const double b = std::floor((double(hi) + 1.0) * 0.5 * double(count)) + 1.0;
  first = U32(std::clamp(a, 0.0, double(count - 1)));
  last = U32(std::clamp(b, 0.0, double(count - 1)));
}

}  // namespace

void c2dTileLayer::setCollisionPolyCustom(U32 count, const Point2F* points) {
  if (!mTiles || mTileCountX == 0 || mTileCountY == 0 || count == 0 || !points) return;
  Point2F lo = points[0], hi = points[0];
  for (U32 i = 0; i < count; ++i) {
    if (!tileFinite(points[i])) {
      Con::warnf("c2dTileLayer::setCollisionPolyCustom() - Invalid Polygon Coordinate! '(%f,%f)'", points[i].x,
                 points[i].y);
      return;
    }
    lo.set(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y));
    hi.set(std::max(hi.x, points[i].x), std::max(hi.y, points[i].y));
  }
  // Only the cells under the outline's bounds can take part of it.
  U32 x0, x1, y0, y1;
  tileCellRange(lo.x, hi.x, mTileCountX, x0, x1);
  tileCellRange(lo.y, hi.y, mTileCountY, y0, y1);
  Vector<Point2F> inCell, clipped;
  for (U32 x = x0; x <= x1; ++x)
    for (U32 y = y0; y <= y1; ++y) spreadOverCell(*this, x, y, count, points, inCell, clipped);
}

bool c2dTileLayer::clipTileCollisionPoly(U32 x, U32 y, U32 count, const Point2F* points) {
  if (mTileCountX == 0 || mTileCountY == 0 || count == 0 || !points) return false;
  for (U32 i = 0; i < count; ++i)
    if (!tileFinite(points[i])) return false;
  Vector<Point2F> inCell, clipped;
  return spreadOverCell(*this, x, y, count, points, inCell, clipped);
}
