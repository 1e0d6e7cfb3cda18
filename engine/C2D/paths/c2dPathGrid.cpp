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

IMPLEMENT_CONOBJECT(pathGrid2d);

pathGrid2d::pathGrid2d() = default;

pathGrid2d::pathGrid2d(c2dTileLayer* layer) { setTileLayer(layer); }

pathGrid2d::~pathGrid2d() {
  // An unregistered grid never ran onRemove.
  deleteAllPaths();
  clearDebugArrows();
}

void pathGrid2d::onRemove() {
  deleteAllPaths();
  clearDebugArrows();
  Parent::onRemove();
}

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
  const U64 count = U64(mCellCountX) * mCellCountY;
  if (mCellCountX > MaxCellsPerSide || mCellCountY > MaxCellsPerSide || count > MaxCellCount) {
    Con::warnf("pathGrid2d::setTileLayer() - Cannot lay a grid of %u x %u cells (at most %u a side and %u in all)!",
               mCellCountX, mCellCountY, MaxCellsPerSide, U32(MaxCellCount));
    mCellCountX = mCellCountY = 0;
    return false;
  }
  if (mCells.size() < count) mCells.resize(size_t(count));
  resetCells();
  setSize(layer->getPhysics().getSize());
  mount(layer, Point2F(0.0f, 0.0f), 0.0f, true, true, false, true);
  return true;
}

void pathGrid2d::resetCells() {
  for (U32 y = 0; y < mCellCountY; ++y)
    for (U32 x = 0; x < mCellCountX; ++x) {
      pathGridCell& cell = cellAt(x, y);
      cell.unvisited = 1;
      cell.costSoFar = cell.estimate = 0.0f;
      cell.parentX = cell.parentY = -1.0f;
      loadCellWeight(x, y);
    }
}

void pathGrid2d::loadCellWeight(U32 x, U32 y) {
  if (x >= mCellCountX || y >= mCellCountY) return;
  // A deleted layer reads as a layer of empty cells.
  const c2dTileLayer* layer = getTileLayer();
  const char* data = layer ? layer->getTileCustomData(x, y) : nullptr;
  const S32 code = data && *data ? Platform::atoi(data) : 0;
  applyWeightCode(cellAt(x, y), code, true);
}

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

void pathGrid2d::setCellWeight(S32 x, S32 y, S32 code) {
  if (U32(x) >= mCellCountX || U32(y) >= mCellCountY) return;
  applyWeightCode(cellAt(U32(x), U32(y)), code, false);
}

// ---- paths ----------------------------------------------------------------------------

S32 pathGrid2d::createPath(const Point2F& start, const Point2F& end, bool cutCorners, bool simplify) {
  if (mDebugDraw) clearDebugArrows();
  pathAStar2d* path = new pathAStar2d(this);
  if (!path->registerObject()) {
    delete path;
    return 0;
  }
  if (!path->calculate(start, end, cutCorners, simplify)) {
    path->deleteObject();
    return 0;
  }
  path->setChild(true);
  mPaths.push_back(path);
  deleteNotify(path);
  return S32(path->getId());
}

bool pathGrid2d::deletePath(U32 index) {
  if (index >= mPaths.size()) {
    Con::warnf("pathGrid2d::getPath( index ) - Invalid Path '%d'! Currently '%d' Paths available.", S32(index),
               S32(mPaths.size()));
    return false;
  }
  pathAStar2d* path = mPaths[index];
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
    mPaths.pop_back();
    clearNotify(path);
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
  arrow->setPolyCustom(3, "0 -1 1 1 -1 1");
  const c2dTileLayer* layer = getTileLayer();
  if (layer) arrow->setSize(Point2F(layer->getTileSizeX() * 0.25f, layer->getTileSizeY() * 0.5f));
  arrow->setLineColour(ColorF(0.0f, 0.0f, 255.0f, 1.0f));
  arrow->setFillColour(ColorF(0.0f, 0.0f, 255.0f, 1.0f));
  arrow->setRotation(angle);
  arrow->mount(this, Point2F(node.x, node.y), 0.0f, false, true, true, false);
  arrow->setFillMode(true);
  arrow->setLineAlpha(0.5f);
  arrow->setFillAlpha(0.25f);
  mDebugArrows.push_back(arrow);
  deleteNotify(arrow);
}

void pathGrid2d::clearDebugArrows() {
  while (!mDebugArrows.empty()) {
    c2dShapeVector* arrow = mDebugArrows.last();
    mDebugArrows.pop_back();
    clearNotify(arrow);
    if (arrow->isProperlyAdded() && !arrow->isRemoved()) arrow->deleteObject();
  }
}

void pathGrid2d::setDebugDraw(bool on) {
  if (mDebugDraw && !on) clearDebugArrows();
  mDebugDraw = on;
}

// ---- script methods -------------------------------------------------------------------

ConsoleMethod(pathGrid2d, setTileLayer, bool, 1, 1, "(layer) lays the grid over the tile layer") {
  c2dTileLayer* layer = dynamic_cast<c2dTileLayer*>(Sim::findObject(argv[2]));
  if (!layer) {
    Con::warnf("pathGrid2d::setTileLayer - Couldn't find object '%s'.", argv[2]);
    return false;
  }
  return object->setTileLayer(layer);
}

ConsoleMethod(pathGrid2d, getTileLayer, S32, 0, 0, "() the layer's id, 0 when none") {
  const c2dTileLayer* layer = object->getTileLayer();
  return layer ? S32(layer->getId()) : 0;
}

ConsoleMethod(pathGrid2d, setDebugDraw, void, 1, 1, "(on) show path steps as arrows") {
  object->setDebugDraw(Platform::atob(argv[2]));
}

ConsoleMethod(pathGrid2d, clearSymbols, void, 0, 0, "() deletes the arrows") {
  if (object->getDebugDraw()) object->clearDebugArrows();
}

ConsoleMethod(pathGrid2d, setDiagonalMovement, void, 1, 1, "(on) for paths made from now on") {
  object->setNoDiagonal(!Platform::atob(argv[2]));
}

// Registered for any count so that a wrong one reaches the method's own warning.
ConsoleMethod(pathGrid2d, setWeight, void, 0, -1, "(x, y, code) code 0..9 extra cost, 10 blocked") {
  if (argc != 5) {
    Con::warnf("pathGrid2d::setWeight -- requires 3 parameters");
    return;
  }
  object->setCellWeight(Platform::atoi(argv[2]), Platform::atoi(argv[3]), Platform::atoi(argv[4]));
}

ConsoleMethod(pathGrid2d, createPath, S32, 4, 6, "(\"sx sy\", \"dx dy\", cutCorners, simplify) the path's id") {
  if (!object->getTileLayer()) {
    Con::warnf("pathGrid2d::createPath( sX / sy , dX dY ) - No tileLayer set!");
    return -1;
  }
  if (c2dGetStringElementCount(argv[2]) < 2 || c2dGetStringElementCount(argv[3]) < 2) {
    Con::warnf("pathGrid2d::calculate( sX / sy , dX dY ) - Invalid number of parameters!");
    return 0;
  }
  const Point2F start(Platform::atof(c2dGetStringElement(argv[2], 0)), Platform::atof(c2dGetStringElement(argv[2], 1)));
  const Point2F end(Platform::atof(c2dGetStringElement(argv[3], 0)), Platform::atof(c2dGetStringElement(argv[3], 1)));
  return object->createPath(start, end, Platform::atob(argv[4]), Platform::atob(argv[5]));
}

ConsoleMethod(pathGrid2d, deletePath, bool, 1, 1, "(index)") { return object->deletePath(U32(Platform::atoi(argv[2]))); }

ConsoleMethod(pathGrid2d, deletePathId, void, 1, 1, "(id)") { object->deletePathId(Platform::atoi(argv[2])); }

ConsoleMethod(pathGrid2d, deleteAllPaths, void, 0, 0, "()") { object->deleteAllPaths(); }

ConsoleMethod(pathGrid2d, getPathCount, S32, 0, 0, "()") { return S32(object->getPathCount()); }

ConsoleMethod(pathGrid2d, getPath, S32, 1, 1, "(index) the path's id, -1 when out of range") {
  return object->getPath(U32(Platform::atoi(argv[2])));
}
