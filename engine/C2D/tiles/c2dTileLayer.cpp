// The tile layer's grid, its cells and their settings; the nodes the cells
// show live in the layer's tile map (c2dTileMap.cpp).
#include "C2D/tiles/c2dTileLayer.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"

// Manages a grid of cell pointers, mTileCountX times mTileCountY of them, where null means an
// empty position. A cell owns its settings and its physics, while the node that holds its picture
// belongs to the tile map and is counted by refCount. Setting a tile runs in a fixed order:
// beginTileChange checks the position and the map, saves the old settings and clears the cell;
// then a node is found or made and its count raised; then placeTile builds the cell and
// applySettings restores the settings. freeCell gives the node back to the map, so a layer must be
// in its map before tiles are set.
IMPLEMENT_CONOBJECT(c2dTileLayer);

cActiveTileNode::cActiveTileNode() : cRootTileNode(ActiveNode) {}
cActiveTileNode::~cActiveTileNode() = default;

// The cell owns the physics object that placeTile made for it. The node is not deleted here,
// because other cells may show it; freeCell hands it back to the map.
cTileCell::~cTileCell() { delete physics; }

// ---- construction ------------------------------------------------------------------

c2dTileLayer::c2dTileLayer() {
  // Only the cells receive collisions; a layer never sends.
  mCollisionSendAllowed = false;
}

c2dTileLayer::c2dTileLayer(c2dTileMap* owner) : c2dTileLayer() { mTileMap = owner; }

c2dTileLayer::~c2dTileLayer() {
  destroyTiles();
  mDebugCollisionList.clear();
  mTileIcons.release();
}

bool c2dTileLayer::onAdd() {
  if (!Parent::onAdd()) {
    // "LayerFile" may have listed it in a map before its registration.
    if (c2dTileMap* map = getTileMap()) map->removeTileLayer(this);
    return false;
  }
  // The grid starts where it was put, with nothing to interpolate from.
  mPreTickPanPosition = mPostTickPanPosition = mRenderPanPosition = mPanPosition;
  return true;
}

void c2dTileLayer::onRemove() {
  // An unregistered layer holds no node references.
  clearLayer();
  Parent::onRemove();
}

// The constructor and setTileMap both store a c2dTileMap, which is what makes the static cast
// valid. The result can be null, so callers test it.
c2dTileMap* c2dTileLayer::getTileMap() const { return static_cast<c2dTileMap*>(mTileMap.getObject()); }

void c2dTileLayer::setTileMap(c2dTileMap* map) { mTileMap = map; }

bool c2dTileLayer::isInTileMap() const {
  // Holding a pointer to a map is not enough: the map must also list this layer.
  c2dTileMap* map = getTileMap();
  return map && map->hasTileLayer(this);
}

// ---- the grid ----------------------------------------------------------------------

void c2dTileLayer::freeCell(cTileCell*& cell) {
  if (!cell) return;
  // Cells exist only while the layer is in its map; a map already gone has
  // taken its nodes with it.
  if (c2dTileMap* map = getTileMap()) map->releaseTileNode(cell->tileNode);
  // The parameter refers to the slot in the grid. Emptying the slot before the delete means that
  // nothing run by the destructor can find the dying cell there.
  cTileCell* doomed = cell;
  cell = nullptr;
  delete doomed;
}

U32 c2dTileLayer::createLayer(U32 countX, U32 countY, F32 sizeX, F32 sizeY) {
  // The product is taken in 64 bits. 65536 x 65536 would wrap to 0 in 32 bits and slip under the
  // limit.
  const U64 count = U64(countX) * U64(countY);
  // The trailing () sets the slots to null, which is how an empty position is marked; without it
  // freeCell would meet random pointers. The nothrow form turns a lack of memory into the null
  // tested below.
  cTileCell** fresh = count < MaxCellCount ? new (std::nothrow) cTileCell*[size_t(count)]() : nullptr;
  if (!fresh) {
    Con::warnf("c2dTileLayer::createLayer() - Cannot allocate %u x %u tiles!", countX, countY);
    return 0;
  }
  // A layer given a new grid lets go of the cells it held.
  destroyTiles();
  // The old counts had to last until here, because destroyTiles walks the old grid with them.
  mTileCountX = countX;
  mTileCountY = countY;
  mTileSizeX = sizeX;
  mTileSizeY = sizeY;
  mTiles = fresh;
  return U32(count);
}

// Empties the slots but keeps the array and its size, so tiles can be set again; destroyTiles
// drops the array as well.
void c2dTileLayer::clearLayer() {
  if (!mTiles) return;
  const U32 count = mTileCountX * mTileCountY;
  for (U32 i = 0; i < count; ++i) freeCell(mTiles[i]);
}

void c2dTileLayer::destroyTiles() {
  if (!mTiles) return;
  clearLayer();
  delete[] mTiles;
  mTiles = nullptr;
}

void c2dTileLayer::resizeLayer(U32 newX, U32 newY) {
  if (newX == 0 || newY == 0) {
    Con::warnf("c2dTileLayer::resizeLayer() - There must be at least a single tile in each axis!");
    return;
  }
  if ((newX == mTileCountX && newY == mTileCountY) || !mTiles) return;
  const U64 count = U64(newX) * U64(newY);
  // The new array is allocated before the old grid is touched, so a failure leaves the layer as it
  // was.
  cTileCell** fresh = count < MaxCellCount ? new (std::nothrow) cTileCell*[size_t(count)]() : nullptr;
  if (!fresh) {
    Con::warnf("c2dTileLayer::resizeLayer() - Cannot allocate %u x %u tiles!", newX, newY);
    return;
  }
  const U32 keepX = newX < mTileCountX ? newX : mTileCountX;
  const U32 keepY = newY < mTileCountY ? newY : mTileCountY;
  // The grid keeps its top-left corner.
  for (U32 y = 0; y < keepY; ++y)
    for (U32 x = 0; x < keepX; ++x) {
      // The index depends on the row width, so cells move one at a time: with a new width of 5,
      // the cell at (2, 1) goes to 2 + 1 * 5 = 7.
      fresh[x + y * newX] = cellAt(x, y);
      // The new array owns the cell now. Without this the sweep below would free it too, leaving a
      // dangling pointer in the new grid.
      cellAt(x, y) = nullptr;
    }
  // Whatever was not moved lies outside the new grid.
  const U32 oldCount = mTileCountX * mTileCountY;
  for (U32 i = 0; i < oldCount; ++i) freeCell(mTiles[i]);
  delete[] mTiles;
  mTiles = fresh;
  mTileCountX = newX;
  mTileCountY = newY;
}

void c2dTileLayer::resetLayer() {
  if (!mTiles) return;
  for (U32 y = 0; y < mTileCountY; ++y)
    for (U32 x = 0; x < mTileCountX; ++x) {
      cTileCell* cell = cellAt(x, y);
      if (!cell) continue;
      // The cell's script counts as not yet actioned again.
      cell->scriptActioned = 0;
      // nodeType tells which node class the static_cast may use. Static nodes have nothing to
      // reset, and a shared animation node is met once for each cell that shows it.
      switch (cell->tileNode->nodeType) {
        case cRootTileNode::AnimationNode:
          if (auto* controller = static_cast<cAnimationTileNode*>(cell->tileNode)->animationController)
            controller->resetTime();
          break;
        case cRootTileNode::ActiveNode:
          if (c2dActiveTile* tile = static_cast<cActiveTileNode*>(cell->tileNode)->activeTile) tile->resetTile();
          break;
        default:
          break;
      }
    }
}

// ---- cells -------------------------------------------------------------------------

bool c2dTileLayer::getTile(U32 x, U32 y, cTileCell*& cell) const {
  // True means only that the position is inside the grid; cell is still null when nothing is
  // placed there.
  if (!isValidPosition(x, y)) return false;
  cell = cellAt(x, y);
  return true;
}

// The caller must already have raised the node's refCount for this cell. placeTile takes that
// reference over, and freeCell later gives it back.
void c2dTileLayer::placeTile(U32 x, U32 y, cRootTileNode* node) {
  if (!isValidPosition(x, y)) return;
  freeCell(cellAt(x, y));
  auto* cell = new cTileCell;
  cell->script = StringTable->EmptyString;
  cell->customData = StringTable->EmptyString;
  char name[32];
  // Cell (3, 5) gets the name "3 5". Two 32-bit numbers, a space and the end mark need at most 24
  // characters, so the buffer is large enough.
  std::snprintf(name, sizeof name, "%d %d", S32(x), S32(y));
  cell->physics = new c2dPhysics;
  cell->physics->initialise(this, name);
  cell->physics->setAutoMassInertia(false);
  cell->physics->setImmovable(true);
  cell->physics->setSize(Point2F(mTileSizeX, mTileSizeY));
  // A new cell starts with a four-edged shape. applySettings puts the former polygon back
  // afterwards if the old cell had collision switched on.
  cell->physics->setCollisionPolyPrimitive(4);
  cell->physics->setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
  cell->tileNode = node;
  // The cell enters the grid once it is complete, with physics and node both set, since other
  // methods use the two without testing them.
  cellAt(x, y) = cell;
}

void c2dTileLayer::clearTile(U32 x, U32 y) {
  if (isValidPosition(x, y)) freeCell(cellAt(x, y));
}

// Carries a cell's settings across a change of its picture. The defaults are what a formerly empty
// position passes on: no collision, no flip, no script and no data.
struct c2dTileLayer::KeptSettings {
  bool collisionActive = false;
  bool flipX = false;
  bool flipY = false;
  StringTableEntry script = StringTable->EmptyString;
  StringTableEntry customData = StringTable->EmptyString;
  Vector<Point2F> polygon;
};

void c2dTileLayer::keepSettings(U32 x, U32 y, KeptSettings& kept) const {
  const cTileCell* cell = cellAt(x, y);
  if (!cell) return;
  kept.collisionActive = cell->collisionActive;
  kept.flipX = cell->flipX;
  kept.flipY = cell->flipY;
  kept.script = cell->script;
  kept.customData = cell->customData;
  // This has to be a copy, because the physics that holds the polygon is deleted with the old
  // cell.
  if (cell->collisionActive) kept.polygon = cell->physics->getLocalCollisionPolygon();
}

void c2dTileLayer::applySettings(U32 x, U32 y, const KeptSettings& kept) {
  // These setters look the cell up again, so placeTile must have run first. On an empty position
  // they would warn and drop the settings.
  setTileFlip(x, y, kept.flipX, kept.flipY);
  setTileCollisionActive(x, y, kept.collisionActive);
  setTileScript(x, y, kept.script);
  setTileCustomData(x, y, kept.customData);
  if (kept.collisionActive && kept.polygon.size())
    setTileCollisionPolyCustom(x, y, kept.polygon.size(), kept.polygon.address());
}

bool c2dTileLayer::beginTileChange(const char* operation, U32 x, U32 y, KeptSettings& kept) {
  if (!isValidPosition(x, y)) {
    Con::warnf("c2dTileLayer::%s() - Invalid Tile Position! (%d, %d)", operation, S32(x), S32(y));
    return false;
  }
  // Nodes live in the map's database: without it nothing may change.
  if (!isInTileMap()) {
    Con::warnf("c2dTileLayer::%s() - Layer is not in a tile map!", operation);
    return false;
  }
  // Settings are read before the clearing, because clearTile deletes the cell that holds them.
  keepSettings(x, y, kept);
  clearTile(x, y);
  return true;
}

bool c2dTileLayer::setStaticTile(U32 x, U32 y, const char* imageMapName, U32 frame) {
  KeptSettings kept;
  if (!beginTileChange("setStaticTile", x, y, kept)) return false;
  c2dImageMapDatablock* map = nullptr;
  if (!imageMapName || !Sim::findObject(imageMapName, map) || !map->getIsValid()) {
    Con::warnf("c2dTileLayer::setStaticTile() - c2dImageMapDatablock Datablock is invalid! (%s)",
               imageMapName ? imageMapName : "");
    return false;
  }
  if (frame >= map->getFrameTotal()) {
    Con::warnf("c2dTileLayer::setStaticTile() - Invalid Frame selected for c2dImageMapDatablock Datablock! (%s, %d)",
               imageMapName, S32(frame));
    return false;
  }
  c2dTileMap* tileMap = getTileMap();
  // Cells with the same map and frame share one node, so a hundred equal tiles need a single one.
  // The search comes after the old cell was cleared and so cannot return a node which that
  // clearing has just released.
  cRootTileNode* node = tileMap->findStaticTileNode(map, frame);
  if (!node) {
    cStaticTileNode* made = tileMap->createStaticTileNode();
    made->imageMap.set(map);
    made->frame = frame;
    node = made;
  }
  // This reference belongs to the new cell and is counted before the cell exists, as placeTile
  // expects.
  ++node->refCount;
  placeTile(x, y, node);
  applySettings(x, y, kept);
  return true;
}

bool c2dTileLayer::setAnimatedTile(U32 x, U32 y, const char* animationName, bool unique) {
  KeptSettings kept;
  if (!beginTileChange("setAnimatedTile", x, y, kept)) return false;
  c2dAnimationDatablock* animation = nullptr;
  if (!animationName || !Sim::findObject(animationName, animation) || !animation->getIsValid()) {
    Con::warnf("c2dTileLayer::setAnimatedTile() - Invalid c2dAnimationDatablock datablock (%s)",
               animationName ? animationName : "");
    return false;
  }
  c2dTileMap* tileMap = getTileMap();
  // Cells sharing a node also share its animation controller and play in step. A unique tile skips
  // the search and gets a node, and so a running time, of its own.
  cRootTileNode* node = unique ? nullptr : tileMap->findAnimationTileNode(animation);
  if (!node) node = tileMap->createAnimationTileNode(animationName);
  ++node->refCount;
  placeTile(x, y, node);
  applySettings(x, y, kept);
  return true;
}

S32 c2dTileLayer::setActiveTile(U32 x, U32 y, const char* className, const char* datablockName) {
  KeptSettings kept;
  if (!beginTileChange("setActiveTile", x, y, kept)) return 0;
  // Active nodes are not searched for and shared: each call asks for a new one, so the tile
  // object's state belongs to this cell alone.
  cActiveTileNode* node = getTileMap()->createActiveTileNode(className, datablockName);
  if (!node) {
    Con::warnf("c2dTileLayer::setActiveTile() - Couldn't find create ActiveTile!");
    return 0;
  }
  ++node->refCount;
  placeTile(x, y, node);
  applySettings(x, y, kept);
  c2dActiveTile* tile = node->activeTile;
  // The id lets scripts reach the new tile; 0 stands for failure.
  return tile ? S32(tile->getId()) : 0;
}

// Common entry check of the cell setters. A null result has already been reported under the name
// of the calling operation, so they simply return false.
cTileCell* c2dTileLayer::settableCell(const char* operation, U32 x, U32 y) const {
  if (!isValidPosition(x, y)) {
    Con::warnf("c2dTileLayer::%s() - Invalid Tile Position! (%d, %d)", operation, S32(x), S32(y));
    return nullptr;
  }
  cTileCell* cell = cellAt(x, y);
  if (!cell) Con::warnf("c2dTileLayer::%s() - Empty Tile Position! (%d, %d)", operation, S32(x), S32(y));
  return cell;
}

bool c2dTileLayer::setTileScript(U32 x, U32 y, const char* script) {
  cTileCell* cell = settableCell("setTileScript", x, y);
  if (!cell) return false;
  // Null is stored as the empty string, which getTileScript reports as no script. Table strings
  // are unique, so that test can compare pointers.
  cell->script = StringTable->insert(script ? script : "", true);
  // A newly set script has not been actioned, whatever the one before it had done.
  cell->scriptActioned = 0;
  return true;
}

bool c2dTileLayer::setTileCustomData(U32 x, U32 y, const char* data) {
  cTileCell* cell = settableCell("setTileCustomData", x, y);
  if (!cell) return false;
  cell->customData = StringTable->insert(data ? data : "", true);
  return true;
}

bool c2dTileLayer::setTileFlip(U32 x, U32 y, bool flipX, bool flipY) {
  cTileCell* cell = settableCell("setTileFlip", x, y);
  if (!cell) return false;
  cell->flipX = flipX;
  cell->flipY = flipY;
  return true;
}

bool c2dTileLayer::setTileCollisionActive(U32 x, U32 y, bool active) {
  cTileCell* cell = settableCell("setTileCollisionActive", x, y);
  if (!cell) return false;
  cell->collisionActive = active;
  return true;
}

bool c2dTileLayer::setTileCollisionPolyPrimitive(U32 x, U32 y, U32 edgeCount) {
  cTileCell* cell = settableCell("setTileCollisionPolyPrimitive", x, y);
  if (!cell) return false;
  if (edgeCount == 0) {
    Con::warnf("c2dTileLayer::setTileCollisionPolyPrimitive() - Invalid Polygon Edge Count '%d' (>1).",
               S32(edgeCount));
    return false;
  }
  if (edgeCount > MaxPolygonEdges) {
    Con::warnf(
        "c2dTileLayer::setTileCollisionPolyPrimitive() - Cannot generate a %d edged collision polygon.  Maximum is "
        "%d!",
        S32(edgeCount), S32(MaxPolygonEdges));
    return false;
  }
  cell->physics->setCollisionPolyPrimitive(edgeCount);
  return true;
}

bool c2dTileLayer::setTileCollisionPolyCustom(U32 x, U32 y, U32 count, const Point2F* points) {
  cTileCell* cell = settableCell("setTileCollisionPolyCustom", x, y);
  if (!cell) return false;
  for (U32 i = 0; i < count; ++i) {
    const Point2F& p = points[i];
    // The test is written as "not inside" so that NaN, which fails every comparison, is refused
    // too. (0.5, -1) passes and (1.2, 0) does not.
    if (!(p.x >= -1.0f && p.x <= 1.0f && p.y >= -1.0f && p.y <= 1.0f)) {
      Con::warnf("c2dTileLayer::setTileCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! "
                 "'(%f,%f)'",
                 p.x, p.y);
      return false;
    }
  }
  // The polygon is replaced after the whole list has passed, so one bad point leaves the old shape
  // untouched.
  cell->physics->setCollisionPolyCustom(count, points);
  return true;
}

bool c2dTileLayer::setTileCollisionScale(U32 x, U32 y, const Point2F& scale) {
  cTileCell* cell = settableCell("setTileCollisionScale", x, y);
  if (!cell) return false;
  // Negating the comparison also catches NaN. Together with the next test it limits each scale to
  // above 0 and up to 1.
  if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) {
    Con::warnf("c2dTileLayer::setTileCollisionScale() - Collision Scales must be greater than zero! '%f,%f'.", scale.x,
               scale.y);
    return false;
  }
  if (scale.x > 1.0f || scale.y > 1.0f) {
    Con::warnf("c2dTileLayer::setTileCollisionScale() - Collision Scales cannot be greater than one! '%f,%f'.",
               scale.x, scale.y);
    return false;
  }
  cell->physics->setCollisionPolyScale(scale);
  return true;
}

StringTableEntry c2dTileLayer::getTileScript(U32 x, U32 y) const {
  // Null covers three cases alike: a position outside the grid, an empty position and a cell
  // without a script.
  if (!isValidPosition(x, y) || !cellAt(x, y)) return nullptr;
  StringTableEntry script = cellAt(x, y)->script;
  return script == StringTable->EmptyString ? nullptr : script;
}

StringTableEntry c2dTileLayer::getTileCustomData(U32 x, U32 y) const {
  if (!isValidPosition(x, y) || !cellAt(x, y)) return nullptr;
  StringTableEntry data = cellAt(x, y)->customData;
  return data == StringTable->EmptyString ? nullptr : data;
}

bool c2dTileLayer::getTileScriptActioned(U32 x, U32 y) const {
  // getTileScript has already checked the position and the cell, so the order of the two tests
  // keeps cellAt from being used on a missing one.
  return getTileScript(x, y) != nullptr && cellAt(x, y)->scriptActioned;
}

bool c2dTileLayer::getTileFlip(U32 x, U32 y, bool& flipX, bool& flipY) const {
  // On failure flipX and flipY are left unchanged, so a caller must test the result before reading
  // them.
  if (!isValidPosition(x, y) || !cellAt(x, y)) return false;
  flipX = cellAt(x, y)->flipX;
  flipY = cellAt(x, y)->flipY;
  return true;
}

S32 c2dTileLayer::getTileTypeId(U32 x, U32 y) const {
  if (!isValidPosition(x, y) || !cellAt(x, y)) return cRootTileNode::NoNode;
  return cellAt(x, y)->tileNode->nodeType;
}

// ---- layer settings ----------------------------------------------------------------

void c2dTileLayer::updateTilePhysicsSize() {
  if (!mTiles) return;
  const U32 count = mTileCountX * mTileCountY;
  for (U32 i = 0; i < count; ++i)
    if (mTiles[i]) mTiles[i]->physics->setSize(Point2F(mTileSizeX, mTileSizeY));
}

void c2dTileLayer::setTileSize(F32 sizeX, F32 sizeY) {
  mTileSizeX = sizeX;
  mTileSizeY = sizeY;
  // Cells already placed keep their size in their physics and must be told of the new one; cells
  // placed later take it from the layer in placeTile.
  updateTilePhysicsSize();
}

void c2dTileLayer::setPanPosition(F32 x, F32 y) {
  mPanPosition.set(x, y);
  // The grid jumps: nothing to interpolate from.
  mPreTickPanPosition = mPostTickPanPosition = mRenderPanPosition = mPanPosition;
}

void c2dTileLayer::setAutoPanPolar(F32 angle, F32 speed) {
  const F32 a = angle * F32(M_PI) / 180.0f;
  // Angle 0 points up the screen and angles grow clockwise: speed 10 gives about (0, -10) at 0
  // degrees and (10, 0) at 90.
  mAutoPan.set(std::sin(a) * speed, -std::cos(a) * speed);
}

void c2dTileLayer::setCursorIconActive(bool on, F32 period) {
  mCursorIconActive = on;
  mCursorBlinkPeriod = mCursorBlinkTimer = period;
  mCursorShown = true;
}

void c2dTileLayer::setCursorPosition(S32 x, S32 y) {
  mCursorPosition.set(x, y);
  // Moving the cursor restarts the blink with the icon shown, so it is not hidden just as it
  // arrives at its new place.
  mCursorBlinkTimer = mCursorBlinkPeriod;
  mCursorShown = true;
}

void c2dTileLayer::setTileIcons(const char* imageMapName) {
  c2dImageMapDatablock* map = nullptr;
  const char* name = imageMapName ? imageMapName : "";
  if (!Sim::findObject(name, map) || !map->getIsValid()) {
    Con::warnf("c2dTileLayer::setTileIcons() - c2dImageMapDatablock Datablock is invalid! (%s)", name);
    return;
  }
  // A map with a single frame is refused, and the icons set earlier stay in use.
  if (map->getFrameTotal() < 2) {
    Con::warnf("c2dTileLayer::setTileIcons() - Invalid Number of Frames available %d; require at least %d! (%s)",
               S32(map->getFrameTotal()), 2, name);
    return;
  }
  mTileIcons.set(map);
}

namespace c2dTileLayerFields {
bool layerFile(ConsoleObject* object, const char* data) { return static_cast<c2dTileLayer*>(object)->setLayerFile(data); }
}  // namespace c2dTileLayerFields

void c2dTileLayer::initPersistFields() {
  // Assigning the field goes through setLayerFile instead of just storing the name. This can
  // happen before the layer is registered, a case the failure path of onAdd allows for.
  addProtectedField("LayerFile", TypeFilename, Offset(mLayerFile, c2dTileLayer), &c2dTileLayerFields::layerFile,
                    &defaultProtectedGetFn);
  Parent::initPersistFields();
}
