// The path grid: cells and weights over a tile layer, the grid's paths and
// debug arrows, and its script methods.
#include "C2D/paths/c2dPathGrid.h"

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dShapeVector.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/utility/c2dUtility.h"
#include "C2D/paths/c2dPathAStar.h"
#include "console/console.h"
#include "console/simManager.h"
#include "platform/platformString.h"

// Lays one cell per tile over a tile layer, turns the tiles' custom data into walkability and
// weight, and keeps the paths and debug arrows made over it. setTileLayer sizes and fills the
// cells, so it comes before createPath, which registers a path, lets it search and keeps it only
// on success. Both lists hold plain pointers, so each entry is paired with a delete notification.
// An object deleted elsewhere leaves through onDeleteNotify, while the deleting methods here
// unlist it and clear the notification first.
IMPLEMENT_CONOBJECT(pathGrid2d);

pathGrid2d::pathGrid2d() = default;

// The result is dropped, so a refused layer shows only in the console and in the cell counts.
pathGrid2d::pathGrid2d(c2dTileLayer* layer) { setTileLayer(layer); }

pathGrid2d::~pathGrid2d() {
  // An unregistered grid never ran onRemove.
  deleteAllPaths();
  clearDebugArrows();
}

// Paths and arrows go before the parent's teardown, while the grid can still clear its
// notifications on them.
void pathGrid2d::onRemove() {
  deleteAllPaths();
  clearDebugArrows();
  Parent::onRemove();
}

// Only addresses are compared, and the dying object is not used as a path or an arrow. Each object
// is listed once, when it is made, so a loop can stop at its first match.
void pathGrid2d::onDeleteNotify(SimObject* object) {
  // Later entries move down, as after deletePath.
  for (U32 i = 0; i < mPaths.size(); ++i)
    if (static_cast<SimObject*>(mPaths[i]) == object) {
      mPaths.erase(i);
      break;
    }
  for (U32 i = 0; i < mDebugArrows.size(); ++i)
    if (static_cast<SimObject*>(mDebugArrows[i]) == object) {
      mDebugArrows.erase(i);
      break;
    }
  Parent::onDeleteNotify(object);
}

// The pointer is stored as a plain SimObject, but setTileLayer is what assigns it and takes
// nothing except a tile layer, so the static cast holds. Callers must expect null.
c2dTileLayer* pathGrid2d::getTileLayer() const { return static_cast<c2dTileLayer*>(mTileLayer.getObject()); }

// ---- cells ----------------------------------------------------------------------------

bool pathGrid2d::setTileLayer(c2dTileLayer* layer) {
  mTileLayer = layer;
  mCellCountX = layer ? layer->getTileCountX() : 0;
  mCellCountY = layer ? layer->getTileCountY() : 0;
  if (mCellCountX == 0 || mCellCountY == 0) {
    Con::errorf("Tile Layer Size is invalid");
    return false;
  }
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  // A grid of 4096 x 4096 is exactly MaxCellCount and is still accepted.
  const U64 count = U64(mCellCountX) * mCellCountY;
  if (mCellCountX > MaxCellsPerSide || mCellCountY > MaxCellsPerSide || count > MaxCellCount) {
    Con::warnf("pathGrid2d::setTileLayer() - Cannot lay a grid of %u x %u cells (at most %u a side and %u in all)!",
               mCellCountX, mCellCountY, MaxCellsPerSide, U32(MaxCellCount));
    // With zero counts the bounds tests in loadCellWeight and setCellWeight refuse every index,
    // although mCells may still hold cells of an earlier layer.
    mCellCountX = mCellCountY = 0;
    return false;
  }
  // A smaller layer reuses the storage: after 10 x 10, a 5 x 4 grid uses the first 20 of 100
  // cells. resetCells then overwrites those, since their old contents were laid out for another
  // width.
  if (mCells.size() < count) mCells.resize(size_t(count));
  resetCells();
  // The layer's own size and a mount at offset 0, 0 make the grid's local -1..+1 space cover the
  // layer.
  setSize(layer->getPhysics().getSize());
  mount(layer, Point2F(0.0f, 0.0f), 0.0f, true, true, false, true);
  return true;
}

// Weights are read again from the layer along with clearing the search state, so anything set
// through setCellWeight is lost here.
void pathGrid2d::resetCells() {
  for (U32 y = 0; y < mCellCountY; ++y)
    for (U32 x = 0; x < mCellCountX; ++x) {
      pathGridCell& cell = cellAt(x, y);
      cell.unvisited = 1;
      cell.costSoFar = cell.estimate = 0.0f;
      // The value converts to the 16-bit -1 that marks a cell as not reached.
      cell.parentX = cell.parentY = -1.0f;
      loadCellWeight(x, y);
    }
}

void pathGrid2d::loadCellWeight(U32 x, U32 y) {
  if (x >= mCellCountX || y >= mCellCountY) return;
  // A deleted layer reads as a layer of empty cells.
  const c2dTileLayer* layer = getTileLayer();
  const char* data = layer ? layer->getTileCustomData(x, y) : nullptr;
  // Missing and empty custom data both count as code 0, a free cell.
  const S32 code = data && *data ? Platform::atoi(data) : 0;
  applyWeightCode(cellAt(x, y), code, true);
}

// Code 7 gives a walkable cell of weight 7, and code 10 a blocked one. Code 12 gives weight 0
// either way, but a blocked cell becomes walkable when the code comes from custom data and stays
// blocked when it comes from a script.
void pathGrid2d::applyWeightCode(pathGridCell& cell, S32 code, bool fromCustomData) {
  if (code == 0) {
    cell.walkable = 1;
    cell.weight = 0;
  } else if (code >= 1 && code <= 9) {
    cell.walkable = 1;
    cell.weight = U8(code);
  } else if (code == BlockedCode) {
    cell.walkable = 0;
    cell.weight = 0;
  } else {
    // Out of range: no extra cost. Custom data gives a walkable cell; a
    // script's weight leaves walkability as it was.
    cell.weight = 0;
    if (fromCustomData) cell.walkable = 1;
  }
}

// A negative coordinate turns into a huge unsigned one, so one test covers both sides and the call
// is silently ignored. The weight changes in the cell only, not in the layer's custom data.
void pathGrid2d::setCellWeight(S32 x, S32 y, S32 code) {
  if (U32(x) >= mCellCountX || U32(y) >= mCellCountY) return;
  applyWeightCode(cellAt(U32(x), U32(y)), code, false);
}

// ---- paths ----------------------------------------------------------------------------

S32 pathGrid2d::createPath(const Point2F& start, const Point2F& end, bool cutCorners, bool simplify) {
  // Earlier arrows go before the new path is calculated, so any made during the calculation are
  // not deleted with them.
  if (mDebugDraw) clearDebugArrows();
  pathAStar2d* path = new pathAStar2d(this);
  // A path that failed to register is freed with plain delete; once registered, it has to go
  // through deleteObject.
  if (!path->registerObject()) {
    delete path;
    return 0;
  }
  if (!path->calculate(start, end, cutCorners, simplify)) {
    // The path is not yet listed or watched, so nothing else has to be undone.
    path->deleteObject();
    return 0;
  }
  path->setChild(true);
  mPaths.push_back(path);
  deleteNotify(path);
  return S32(path->getId());
}

// Later paths move down by one, so an index a script has kept may name another path afterwards; an
// id does not shift.
bool pathGrid2d::deletePath(U32 index) {
  if (index >= mPaths.size()) {
    Con::warnf("pathGrid2d::getPath( index ) - Invalid Path '%d'! Currently '%d' Paths available.", S32(index),
               S32(mPaths.size()));
    return false;
  }
  pathAStar2d* path = mPaths[index];
  // Unlisted and unwatched before the deletion, so that onDeleteNotify is not called for it and
  // scripts run by the removal no longer find it in the list.
  mPaths.erase(index);
  clearNotify(path);
  path->deleteObject();
  return true;
}

bool pathGrid2d::deletePathId(S32 id) {
  for (U32 i = 0; i < mPaths.size(); ++i)
    if (S32(mPaths[i]->getId()) == id) return deletePath(i);
  Con::warnf("pathGrid2d::deletePathId() - Invalid Path ID! (%d)", id);
  return false;
}

void pathGrid2d::deleteAllPaths() {
  // One at a time: a path's removal may run scripts that touch the list.
  while (!mPaths.empty()) {
    pathAStar2d* path = mPaths.last();
    // Taken off before the test below, so the list gets shorter even when the deletion is skipped.
    mPaths.pop_back();
    clearNotify(path);
    // A path that is not registered, or whose removal has already happened, must not be deleted
    // again.
    if (path->isProperlyAdded() && !path->isRemoved()) path->deleteObject();
  }
}

S32 pathGrid2d::getPath(U32 index) const {
  if (index >= mPaths.size()) {
    Con::warnf("pathGrid2d::getPath( index ) - Invalid Path '%d'! Currently '%d' Paths available.", S32(index),
               S32(mPaths.size()));
    return -1;
  }
  return S32(mPaths[index]->getId());
}

// ---- debug arrows ---------------------------------------------------------------------

void pathGrid2d::createDebugArrow(const pathNode& node, F32 angle) {
  c2dShapeVector* arrow = new c2dShapeVector();
  arrow->setChild(true);
  if (!arrow->registerObject()) {
    delete arrow;
    return;
  }
  if (mSceneGraph) mSceneGraph->addToScene(arrow, true);
  // A triangle with its tip at -y, which is heading 0, so the rotation set below can be the
  // heading itself: 90 turns the tip towards +x.
  arrow->setPolyCustom(3, "0 -1 1 1 -1 1");
  const c2dTileLayer* layer = getTileLayer();
  // A quarter of a tile wide and half a tile high: 32 x 32 tiles give arrows of 8 x 16. Without a
  // layer the arrow keeps the size it has.
  if (layer) arrow->setSize(Point2F(layer->getTileSizeX() * 0.25f, layer->getTileSizeY() * 0.5f));
  arrow->setLineColour(ColorF(0.0f, 0.0f, 255.0f, 1.0f));
  arrow->setFillColour(ColorF(0.0f, 0.0f, 255.0f, 1.0f));
  arrow->setRotation(angle);
  // Node coordinates are already in the grid's local space, so they serve as the mount offset
  // without conversion.
  arrow->mount(this, Point2F(node.x, node.y), 0.0f, false, true, true, false);
  arrow->setFillMode(true);
  arrow->setLineAlpha(0.5f);
  arrow->setFillAlpha(0.25f);
  mDebugArrows.push_back(arrow);
  deleteNotify(arrow);
}

// Works as deleteAllPaths does: unlist, stop watching, then delete if still registered.
void pathGrid2d::clearDebugArrows() {
  while (!mDebugArrows.empty()) {
    c2dShapeVector* arrow = mDebugArrows.last();
    mDebugArrows.pop_back();
    clearNotify(arrow);
    if (arrow->isProperlyAdded() && !arrow->isRemoved()) arrow->deleteObject();
  }
}

// Turning drawing on makes no arrows for paths that already exist.
void pathGrid2d::setDebugDraw(bool on) {
  if (mDebugDraw && !on) clearDebugArrows();
  mDebugDraw = on;
}

// ---- script methods -------------------------------------------------------------------
