// Tile records and files: the layer's "2DTL" record, the map's "2DTM" record
// holding its layers, tile map files and tile layer files, and "LayerFile".
#include <cmath>
#include <cstring>

#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/platformString.h"

namespace {

// Saves and loads tile maps and tile layers, both as part of a larger scene stream and as files of
// their own. A map's record is a layer count followed by each layer's complete stream; a layer's
// record is its grid settings followed by its cells. The file functions open a stream, run the
// same saveStream or loadStream on it and then finish the object's state. Loading can run script,
// so self and guard pointers are tested after such calls before a member is touched again. Reader
// and writer must agree on field order.
const c2dRecordVersion<c2dTileLayer> kLayerVersions[] = {
    {2, true, &c2dTileLayer::readRecordV2, nullptr},
    {3, false, &c2dTileLayer::readRecordV3, &c2dTileLayer::writeRecordV3},
};
// The version 2 entry has no writer: such layers can still be read, but a layer is written as
// version 3.
const c2dRecordFormat<c2dTileLayer> kLayerRecord{"c2dTileLayer", "2DTL", kLayerVersions};

const c2dRecordVersion<c2dTileMap> kMapVersions[] = {
    {2, false, &c2dTileMap::readRecordV2, &c2dTileMap::writeRecordV2},
};
const c2dRecordFormat<c2dTileMap> kMapRecord{"c2dTileMap", "2DTM", kMapVersions};

bool bothFinite(F32 a, F32 b) { return std::isfinite(a) && std::isfinite(b); }

// An unnamed object is shown by its id string, so the warning has something to print.
const char* objectLabel(SimObject* object) { return object->getName() ? object->getName() : object->getIdString(); }

// What a cell's node is written as: false when it would be written with a
// name the reader refuses (its image map, animation or tile is gone).
struct CellNode {
  S32 type = cRootTileNode::NoNode;
  // Image map name, animation name or active tile class name, depending on type. The pointer is
  // borrowed from the object it names, so a CellNode is only for use on the spot.
  const char* name = "";
  U32 frame = 0;
  bool unique = false;
  const char* datablock = "";
  // Set for active nodes only; the writer calls it to save the tile's own stream.
  c2dActiveTile* tile = nullptr;
};

// Fills in only the fields that the node's kind uses. The type is set even when the result is
// false, so the caller must go by the result and not by the type.
bool describeNode(const cRootTileNode* node, CellNode& out) {
  out.type = node->nodeType;
  switch (node->nodeType) {
    case cRootTileNode::StaticNode: {
      auto* staticNode = static_cast<const cStaticTileNode*>(node);
      c2dImageMapDatablock* map = staticNode->imageMap.get();
      // The file refers to an image map by name alone, so one without a name could not be found
      // again on loading.
      if (!map || !map->getIsValid() || !map->getName() || !*map->getName()) return false;
      out.name = map->getName();
      out.frame = staticNode->frame;
      return true;
    }
    case cRootTileNode::AnimationNode: {
      auto* animated = static_cast<const cAnimationTileNode*>(node);
      c2dAnimationDatablock* animation =
          animated->animationController ? animated->animationController->getDatablock() : nullptr;
      if (!animation || !animation->getName() || !*animation->getName()) return false;
      out.name = animation->getName();
      // Taken from how many cells hold the node at this moment, not from how the tile was made:
      // two cells sharing it give a count of 2 and the flag is false, a single holder gives true.
      out.unique = node->refCount <= 1;
      return true;
    }
    case cRootTileNode::ActiveNode: {
      c2dActiveTile* tile = static_cast<const cActiveTileNode*>(node)->activeTile;
      if (!tile) return false;
      out.tile = tile;
      out.name = tile->getClassName();
      c2dActiveTileDatablock* datablock = tile->getDatablock();
      // A missing or unnamed datablock does not refuse the tile: the empty name is written, and
      // the map skips the datablock lookup for an empty name when it makes the tile again.
      out.datablock = datablock && datablock->getName() ? datablock->getName() : "";
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

//-----------------------------------------------------------------------------
// The layer's record

bool c2dTileLayer::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  // The base class's save is passed in as a callback, because its data belongs ahead of this
  // record: loadStream reads the base part first.
  return c2dSaveChildRecord(*this, kLayerRecord, mLayerRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dTileLayer::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) {
  SimObjectPtr<c2dTileLayer> self(this);
  // The base class's load may end with the layer deleted; the record is then not read into it.
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy) || !self) return false;
  return c2dReadRecord(*this, kLayerRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

// Writes the fields in exactly the order readRecordBody takes them. A change of layout needs a new
// version entry, since the reader has no field names or lengths to go by. The first failed write
// ends the save with false.
bool c2dTileLayer::writeRecordV3(Stream& stream, U32 saveKey) {
  if (!stream.write(mTileCountX) || !stream.write(mTileCountY) || !stream.write(mTileSizeX) ||
      !stream.write(mTileSizeY) || !stream.write(c2dFlagByte(mWrapX)) || !stream.write(c2dFlagByte(mWrapY)) ||
      !stream.write(mPanPosition.x) || !stream.write(mPanPosition.y) || !stream.write(mAutoPan.x) ||
      !stream.write(mAutoPan.y))
    return false;
  // A grid without rows has no cells, however many columns it claims.
  for (U32 x = 0; mTileCountY != 0 && x < mTileCountX; ++x)
    for (U32 y = 0; y < mTileCountY; ++y) {
      // A layer with counts but no cell storage still writes one empty flag per cell, so the
      // record matches its counts.
      const cTileCell* cell = mTiles ? cellAt(x, y) : nullptr;
      CellNode node;
      if (cell && !describeNode(cell->tileNode, node)) {
        // Its name would be empty and the file would never load again.
        Con::warnf("c2dTileLayer::saveStream() - Tile (%d, %d) of layer '%s' shows nothing that can be loaded; "
                   "saved as an empty tile.",
                   S32(x), S32(y), objectLabel(this));
        // The cell is dropped whole: its body, script, custom data and flips are not saved either.
        cell = nullptr;
      }
      // For an empty cell this byte is the entire entry: an empty layer of 3 by 2 tiles writes six
      // of them after its settings.
      if (!stream.write(c2dFlagByte(cell != nullptr))) return false;
      if (!cell) continue;
      // The kind comes before its own fields, because it tells the reader which ones follow.
      if (!stream.write(node.type)) return false;
      switch (node.type) {
        case cRootTileNode::StaticNode:
          if (!stream.writeString(node.name) || !stream.write(S32(node.frame))) return false;
          break;
        case cRootTileNode::AnimationNode:
          if (!stream.writeString(node.name) || !stream.write(c2dFlagByte(node.unique))) return false;
          break;
        // Only active nodes arrive here, as describeNode has refused everything else; node.tile is
        // therefore set. The tile's own stream follows its two names.
        default:
          if (!stream.writeString(node.name) || !stream.writeString(node.datablock) ||
              !node.tile->saveStream(stream, saveKey))
            return false;
          break;
      }
      // This tail is the same for every kind of node, which lets the reader step over the tail of
      // a kind it does not know.
      if (!cell->physics->saveStream(stream, saveKey) || !stream.writeString(cell->customData) ||
          !stream.writeString(cell->script) || !stream.write(cell->scriptActioned) ||
          !stream.write(cell->collisionActive) || !stream.write(cell->flipX) || !stream.write(cell->flipY))
        return false;
    }
  return true;
}

// Both versions share one reader; they differ only in the custom data string, which version 2
// cells do not have.
bool c2dTileLayer::readRecordV2(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 2); }
bool c2dTileLayer::readRecordV3(Stream& stream, const c2dRecordLoad& load) { return readRecordBody(stream, load, 3); }

// Checks the settings before it replaces the grid, then places the cells one at a time through the
// same setters that other code uses. A failure among the cells returns false and leaves those
// already placed.
bool c2dTileLayer::readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version) {
  U32 countX = 0, countY = 0;
  F32 sizeX = 0, sizeY = 0, panX = 0, panY = 0, autoX = 0, autoY = 0;
  U8 wrapX = 0, wrapY = 0;
  if (!stream.read(&countX) || !stream.read(&countY) || !stream.read(&sizeX) || !stream.read(&sizeY) ||
      !stream.read(&wrapX) || !stream.read(&wrapY) || !stream.read(&panX) || !stream.read(&panY) ||
      !stream.read(&autoX) || !stream.read(&autoY))
    return false;
  // Every cell takes at least a byte: a count the stream cannot hold is damage,
  // refused before anything is allocated for it.
  const U64 count = U64(countX) * U64(countY);
  // The product is formed in 64 bits so that it cannot wrap: 65536 by 65536 would be 0 in 32 bits
  // and pass, but here it is 4294967296. The limit itself is refused too.
  if (count >= MaxCellCount || !c2dRecord::bytesLeft(stream, count)) {
    Con::warnf("c2dTileLayer::loadStream() - Damaged record: %u x %u tiles!", countX, countY);
    return false;
  }
  // Tested before createLayer, so bad numbers leave the present grid as it was.
  if (!bothFinite(sizeX, sizeY) || !bothFinite(panX, panY) || !bothFinite(autoX, autoY)) {
    Con::warnf("c2dTileLayer::loadStream() - Damaged record: tile sizes and pans must be finite!");
    return false;
  }
  createLayer(countX, countY, sizeX, sizeY);
  // Goes by the grid itself: cells must exist and both counts must match the record before the
  // loop below indexes by them.
  if (!mTiles || mTileCountX != countX || mTileCountY != countY) return false;
  mWrapX = wrapX != 0;
  mWrapY = wrapY != 0;
  setPanPosition(panX, panY);
  mAutoPan.set(autoX, autoY);

  SimObjectPtr<c2dTileLayer> self(this);
  // Column by column, as written: a 2 by 2 layer comes as (0,0), (0,1), (1,0), (1,1). Swapping the
  // loops would put tiles in the wrong cells.
  for (U32 x = 0; countY != 0 && x < countX; ++x)
    for (U32 y = 0; y < countY; ++y) {
      U8 occupied = 0;
      if (!stream.read(&occupied)) return false;
      // Any byte other than 1 means an empty cell, with nothing more to read for it.
      if (occupied != 1) continue;
      S32 type = 0;
      if (!stream.read(&type)) return false;
      char name[256];
      bool placed = true;
      switch (type) {
        case cRootTileNode::StaticNode: {
          S32 frame = 0;
          if (!c2dRecord::readShortString(stream, name) || !stream.read(&frame)) return false;
          // The frame is stored signed and turned back into the unsigned value the node holds.
          placed = setStaticTile(x, y, name, U32(frame));
          break;
        }
        case cRootTileNode::AnimationNode: {
          U8 unique = 0;
          if (!c2dRecord::readShortString(stream, name) || !stream.read(&unique)) return false;
          placed = setAnimatedTile(x, y, name, unique != 0);
          break;
        }
        case cRootTileNode::ActiveNode: {
          char datablock[256];
          if (!c2dRecord::readShortString(stream, name) || !c2dRecord::readShortString(stream, datablock))
            return false;
          placed = setActiveTile(x, y, name, datablock) != 0;
          // The tile's registration ran script: it may have taken the layer or the cell.
          if (!self) return false;
          // Looked up again rather than remembered, since the script that just ran may have
          // changed the cell. The tile's stream comes next and needs the very tile that was made.
          cTileCell* cell = placed ? cellAt(x, y) : nullptr;
          c2dActiveTile* tile = cell && cell->tileNode->nodeType == cRootTileNode::ActiveNode
                                    ? static_cast<cActiveTileNode*>(cell->tileNode)->activeTile.getObject()
                                    : nullptr;
          if (placed && (!tile || !tile->loadStream(stream, load.sceneGraph, load.loadedObjects, load.copy)))
            return false;
          break;
        }
        default:
          // An unknown kind has no fields of its own and leaves the cell empty.
          placed = true;
          break;
      }
      // A tile that could not be placed, for instance because a setter refused its name, fails the
      // whole load instead of leaving a gap.
      if (!placed || !self) return false;
      cTileCell* cell = nullptr;
      // The range test relies on the three node kinds being consecutive in the enum. A known kind
      // must have a cell by now; an unknown one has none.
      const bool known = type >= cRootTileNode::StaticNode && type <= cRootTileNode::ActiveNode;
      if (known && (!getTile(x, y, cell) || !cell)) return false;
      // The body of a cell that was not made is read and dropped.
      c2dPhysics scratch;
      // Reading into the scratch body keeps the stream in step, so that the next cell starts at
      // the right byte.
      c2dPhysics& body = cell ? *cell->physics : scratch;
      if (!body.loadStream(stream)) return false;
      char customData[256] = "", script[256];
      U8 actioned = 0, active = 0, flipX = 0, flipY = 0;
      // For version 2 the buffer keeps its empty string, which becomes the cell's custom data.
      if (version >= 3 && !c2dRecord::readShortString(stream, customData)) return false;
      if (!c2dRecord::readShortString(stream, script) || !stream.read(&actioned) || !stream.read(&active) ||
          !stream.read(&flipX) || !stream.read(&flipY))
        return false;
      // Skipped only after the whole tail has been read, for the same reason as the body.
      if (!cell) continue;
      // The buffers are local to this pass of the loop, so the cell is given string table entries
      // that outlast them.
      cell->customData = StringTable->insert(customData, true);
      cell->script = StringTable->insert(script, true);
      cell->scriptActioned = actioned != 0;
      cell->collisionActive = active != 0;
      cell->flipX = flipX != 0;
      cell->flipY = flipY != 0;
    }
  return true;
}

//-----------------------------------------------------------------------------
// The map's record

bool c2dTileMap::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  // The record writer's signature has no place for the reference id, so it is left here for
  // writeRecordV2 to pass on to each layer. It must be set before the record is written.
  mSaveReference = referenceId;
  return c2dSaveChildRecord(*this, kMapRecord, mMapRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dTileMap::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) {
  SimObjectPtr<c2dTileMap> self(this);
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy) || !self) return false;
  return c2dReadRecord(*this, kMapRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

bool c2dTileMap::writeRecordV2(Stream& stream, U32 saveKey) {
  // Copied: a layer's save runs no script, but the list is the map's own.
  Vector<c2dTileLayer*> layers = mLayers;
  if (!stream.write(S32(layers.size()))) return false;
  // Each layer writes its complete stream, base class part included, not just its cells.
  for (c2dTileLayer* layer : layers)
    if (!layer->saveStream(stream, saveKey, mSaveReference)) return false;
  return true;
}

// Adds the record's layers to the list and does not remove those already there; loadTileMap
// deletes them beforehand. A count of zero or less makes no layers and succeeds.
bool c2dTileMap::readRecordV2(Stream& stream, const c2dRecordLoad& load) {
  S32 count = 0;
  if (!stream.read(&count)) return false;
  SimObjectPtr<c2dTileMap> self(this);
  // Layers are made one by one as their records arrive: the count is the file's word.
  for (S32 i = 0; i < count; ++i) {
    // Fetched afresh for each layer, because callbacks of the one before may have moved the map to
    // another scene or deleted the scene.
    SimObjectPtr<c2dSceneGraph> scene(mSceneGraph);
    if (!scene) {
      Con::warnf("c2dTileMap::loadStream() - Cannot process without SceneGraph!");
      return false;
    }
    auto* layer = new c2dTileLayer(this);
    if (!layer->registerObject()) {
      // An object that failed to register is unknown to the simulation, so it is freed with plain
      // delete and not with deleteObject.
      delete layer;
      return false;
    }
    SimObjectPtr<c2dTileLayer> guard(layer);
    // Registration ran "onAdd" (and "onAddToScene" in a default scene graph):
    // whatever it deleted ends the read.
    if (!self || !guard || !scene || mSceneGraph != scene) {
      // The layer is not in the map's list yet, so nobody else would delete it. After it is listed
      // below, a failure can simply return.
      if (guard) guard->deleteObject();
      return false;
    }
    // Set after the callbacks, so the layer points to this map whatever they did to it.
    layer->setTileMap(this);
    layer->setChild(true);
    // Listed before its "onAddToScene", so a callback deleting it takes it out.
    deleteNotify(layer);
    mLayers.push_back(layer);
    scene->addToScene(layer, true);
    if (!self || !guard || !scene) return false;
    // A layer whose load fails stays in the list with what it has read, and the remaining layers
    // are not made.
    if (!layer->loadStream(stream, load.sceneGraph, load.loadedObjects, load.copy) || !self || !guard) return false;
  }
  return true;
}

//-----------------------------------------------------------------------------
// Tile map files

bool c2dTileMap::loadTileMapDataBlock(const char* name) {
  if (!mSceneGraph) {
    Con::warnf("c2dTileMap::loadTileMapDataBlock() - Cannot process without SceneGraph!");
    return false;
  }
  char expanded[1024];
  c2dRecord::expandPath(expanded, name, false);
  c2dSceneObjectDatablock* datablock = nullptr;
  if (!Sim::findObject(expanded, datablock) || !datablock->getIsValid()) {
    Con::warnf("c2dTileMap::loadTileMapDataBlock() - Couldn't find TileMap datablock (%s)", name ? name : "");
    return false;
  }
  // Keeps the user sets true to mConfigDataBlock: the map leaves the old datablock's set before it
  // joins the new one's. Naming the same datablock again removes and then re-adds it.
  if (c2dSceneObjectDatablock* old = mConfigDataBlock) old->getUsers().removeObject(this);
  mConfigDataBlock = datablock;
  datablock->getUsers().addObject(this);
  // Copied: the read buffer may be reused by the load's scripts.
  const std::string file = datablock->getDataField(StringTable->insert("tilemapFile"), nullptr);
  // The datablock stays assigned even if its file cannot be loaded.
  return loadTileMap(file.c_str());
}

// Opens the file, deletes the present layers, reads the map's stream and then readies every layer
// that came with it. A read that fails after the opening does not bring the old layers back.
bool c2dTileMap::loadTileMap(const char* path) {
  if (!mSceneGraph) {
    Con::warnf("c2dTileMap::loadTileMap() - Cannot Load without SceneGraph!");
    return false;
  }
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, false);
  // Opened before the layers go: a path that finds nothing changes nothing.
  Stream* stream = ResourceManager ? ResourceManager->openStream(expanded) : nullptr;
  if (!stream) {
    Con::warnf("c2dTileMap::loadTileMap() - Could not Open File '%s' for TileMap Load.", expanded);
    return false;
  }
  SimObjectPtr<c2dTileMap> self(this);
  deleteAllLayers();
  c2dLoadedObjects loaded;
  // Deleting the layers can run script that deletes the map, so self is tested before any member
  // is used.
  const bool ok = self && loadStream(*stream, mSceneGraph, loaded, true);
  // Closed before the result is looked at, so both outcomes release the stream.
  ResourceManager->closeStream(stream);
  if (!ok) {
    Con::warnf("c2dTileMap::loadTileMap() - Could not Read from Stream '%s' for TileMap Load.", expanded);
    return false;
  }
  Vector<c2dTileLayer*> layers = mLayers;
  // These settings override whatever the file stored: a layer saved while hidden or disabled comes
  // back visible and enabled.
  for (c2dTileLayer* layer : layers) {
    layer->resetLayer();
    layer->setEnabled(true);
    layer->setVisible(true);
    layer->setModStaticFields(true);
    layer->setModDynamicFields(true);
  }
  setLifetime(0.0f);
  return true;
}

bool c2dTileMap::saveTileMap(const char* path) {
  if (mLayers.empty()) {
    Con::warnf("c2dTileMap::saveTileMap() - Cannot Save without at least a single Tile Layer!");
    return false;
  }
  if (!mSceneGraph) {
    Con::warnf("c2dTileMap::saveTileMap() - Cannot Save without SceneGraph!");
    return false;
  }
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, true);
  // Written beside the target and renamed over it only when whole.
  SafeFile file;
  if (!file.open(expanded, "c2dTileMap::saveTileMap()")) {
    Con::warnf("c2dTileMap::saveTileMap() - Could not open File '%s' for TileMap Save.", expanded);
    return false;
  }
  // The save runs as the argument, and commit gets its result: after a failed save the target is
  // not replaced.
  if (!file.commit(saveStream(file.stream(), c2dSceneGraph::raiseSaveKey(), 0))) {
    Con::warnf("c2dTileMap::saveTileMap() - Could not Save to Stream '%s' for TileMap Save.", expanded);
    return false;
  }
  return true;
}

//-----------------------------------------------------------------------------
// Tile layer files

bool c2dTileLayer::loadTileLayer(const char* path) {
  // Cells take their nodes from the map's database, so a layer without a map has nowhere to put
  // them.
  if (!getTileMap()) {
    Con::errorf("Cannot load tile layer! Layer not in a valid tile map.");
    return false;
  }
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, false);
  // Opened before the cells go: a path that finds nothing changes nothing.
  Stream* stream = ResourceManager ? ResourceManager->openStream(expanded) : nullptr;
  if (!stream) {
    Con::warnf("c2dTileMap::loadTileLayer() - Could not Open File '%s' for Tile-Layer Load.", expanded);
    return false;
  }
  SimObjectPtr<c2dTileLayer> self(this);
  // Lets go of the old cells while the layer still has its map to give their nodes back to.
  clearLayer();
  c2dLoadedObjects loaded;
  const bool ok = loadStream(*stream, mSceneGraph, loaded, true);
  ResourceManager->closeStream(stream);
  // The loaded record may have run script that deleted the layer; up to this point only locals are
  // used.
  if (!ok || !self) {
    Con::warnf("c2dTileMap::loadTileLayer() - Could not Read from Stream '%s' for Tile-Layer Load.", expanded);
    return false;
  }
  resetLayer();
  // Remembered in its expanded form and only after a complete load, so a failed one does not
  // change the file the layer names.
  mLayerFile = StringTable->insert(expanded);
  return true;
}

bool c2dTileLayer::saveTileLayer(const char* path) {
  c2dTileMap* map = getTileMap();
  // Unlike the check for a scene graph, this one gives no warning.
  if (!map) return false;
  if (!map->getSceneGraph()) {
    Con::warnf("c2dTileLayer::saveTileLayer() - Cannot Save without SceneGraph!");
    return false;
  }
  char expanded[1024];
  c2dRecord::expandPath(expanded, path, true);
  SafeFile file;
  if (!file.open(expanded, "c2dTileLayer::saveTileLayer()")) {
    Con::warnf("c2dTileMap::saveTileLayer() - Could not open File '%s' for Tile-Layer Save.", expanded);
    return false;
  }
  if (!file.commit(saveStream(file.stream(), c2dSceneGraph::raiseSaveKey(), 0))) {
    Con::warnf("c2dTileMap::saveTileLayer() - Could not Save to Stream '%s' for Tile-Layer Save.", expanded);
    return false;
  }
  SimObjectPtr<c2dTileLayer> self(this);
  // The callback runs once the file is complete and may delete the layer, hence the guard. The
  // result is true either way, as the file has been written.
  Con::executef(this, 1, "onLayerSaved");
  if (self) mLayerFile = StringTable->insert(expanded);
  return true;
}

//-----------------------------------------------------------------------------
// "LayerFile"

void c2dTileLayer::loadLayerFileInto(c2dTileMap* map, const char* path) {
  destroyTiles();
  // A minimal grid to stand on until the file brings its own: if the file cannot be opened, the
  // layer is left with one empty cell.
  createLayer(1, 1, 1.0f, 1.0f);
  // Cells need the layer in the map's list, also when it left it earlier.
  if (!map->hasTileLayer(this)) map->addTileLayer(this);
  loadTileLayer(path);
}

// Loads the named file into the global tile map of the layer's own scene or, failing that, of the
// pending scene. The result is false when the value was dealt with here, even if the load itself
// failed, and true only when no tile map was found.
bool c2dTileLayer::setLayerFile(const char* value) {
  const char* path = value ? value : "";
  // A single dash forgets the file name and leaves the cells alone.
  if (*path && Platform::strICmp(path, "-") == 0) {
    mLayerFile = StringTable->EmptyString;
    return false;
  }
  c2dTileMap* map = mSceneGraph ? dynamic_cast<c2dTileMap*>(mSceneGraph->getGlobalTileMap()) : nullptr;
  if (map && *path) {
    loadLayerFileInto(map, path);
    return false;
  }
  // Serves a layer that is still being set up and has no scene of its own yet.
  c2dSceneGraph* pending = c2dSceneGraph::getPendingSceneGraph();
  map = pending ? dynamic_cast<c2dTileMap*>(pending->getGlobalTileMap()) : nullptr;
  if (map) {
    loadLayerFileInto(map, path);
    return false;
  }
  return true;
}

void c2dTileLayer::copyTo(SimObject* object) {
  // The base class's copy comes first, so the destination has its ordinary settings before the
  // layer file is loaded over them.
  Parent::copyTo(object);
  // A copy gets its cells by loading the same layer file, never by copying them.
  if (auto* dest = dynamic_cast<c2dTileLayer*>(object)) dest->setLayerFile(getLayerFile());
}
