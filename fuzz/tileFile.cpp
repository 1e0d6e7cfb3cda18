// Tile layer files and tile map files of any bytes, read into the global tile
// map of a registered scene graph: a failed read crashes nothing; a layer or
// map that was read writes out again and reads back to the same grid, the
// same kind of tile in every cell and the same number of layers. The image
// maps and animations the seeds' tiles name exist (the fuzz world's images).
#include <cstdlib>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

namespace tileFileFuzz {

c2dSceneGraph* newScene(c2dTileMap*& map) {
  auto* scene = new c2dSceneGraph;
  if (!scene->registerObject()) std::abort();
  map = dynamic_cast<c2dTileMap*>(scene->getGlobalTileMap());
  if (!map) std::abort();
  return scene;
}

c2dTileLayer* newLayer(c2dTileMap* map) {
  auto* layer = dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(map->createTileLayer(1, 1, 1.0f, 1.0f))));
  if (!layer) std::abort();
  return layer;
}

// The two layers hold the same kind of tile (or none) in every cell; gives
// how many cells hold one.
U32 sameTiles(const c2dTileLayer* a, const c2dTileLayer* b) {
  if (a->getTileCountX() != b->getTileCountX() || a->getTileCountY() != b->getTileCountY()) std::abort();
  U32 tiles = 0;
  for (U32 x = 0; a->getTileCountY() && x < a->getTileCountX(); ++x)
    for (U32 y = 0; y < a->getTileCountY(); ++y) {
      const S32 kind = a->getTileTypeId(x, y);
      if (kind != b->getTileTypeId(x, y)) std::abort();
      tiles += kind != cRootTileNode::NoNode;
    }
  return tiles;
}

// Written again in the newest versions: a few bytes more per cell at most.
template <class T>
std::string saved(T* object, size_t inputSize) {
  std::string out(inputSize * 2 + 4096, '\0');
  MemStream stream(U32(out.size()), out.data());
  if (!object->saveStream(stream, c2dSceneGraph::raiseSaveKey(), 0)) std::abort();
  out.resize(stream.getPosition());
  return out;
}

}  // namespace tileFileFuzz

FUZZ_TARGET(tileFile) {
  using namespace tileFileFuzz;
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldImages);
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  c2dTileMap* map = nullptr;
  c2dSceneGraph* scene = newScene(map);
  SimObjectPtr<c2dSceneGraph> guard(scene);

  // As a tile layer file.
  {
    SimObjectPtr<c2dTileLayer> layer(newLayer(map));
    MemStream in(U32(bytes.size()), bytes.data(), true, false);
    c2dLoadedObjects loaded;
    if (layer->loadStream(in, scene, loaded, true)) {
      if (!layer) std::abort();
      const std::string again = saved(layer.getObject(), bytes.size());
      c2dTileLayer* copy = newLayer(map);
      MemStream back(U32(again.size()), const_cast<char*>(again.data()), true, false);
      c2dLoadedObjects reloaded;
      if (!copy->loadStream(back, scene, reloaded, true)) std::abort();
      // Reached once tiles came back: a layer whose every tile was refused
      // tests little of the reader.
      if (sameTiles(layer.getObject(), copy)) corvex::fuzz::reached();
    }
  }
  if (!guard) std::abort();

  // As a tile map file.
  map->deleteAllLayers();
  {
    SimObjectPtr<c2dTileMap> held(map);
    MemStream in(U32(bytes.size()), bytes.data(), true, false);
    c2dLoadedObjects loaded;
    if (map->loadStream(in, scene, loaded, true) && held && map->getTileLayerCount()) {
      const std::string again = saved(map, bytes.size());
      c2dTileMap* otherMap = nullptr;
      c2dSceneGraph* other = newScene(otherMap);
      MemStream back(U32(again.size()), const_cast<char*>(again.data()), true, false);
      c2dLoadedObjects reloaded;
      if (!otherMap->loadStream(back, other, reloaded, true)) std::abort();
      if (otherMap->getTileLayerCount() != map->getTileLayerCount()) std::abort();
      U32 tiles = 0;
      for (U32 i = 0; i < map->getTileLayerCount(); ++i)
        tiles += sameTiles(map->getLayers()[i], otherMap->getLayers()[i]);
      other->deleteObject();
      if (tiles) corvex::fuzz::reached();
    }
  }
  if (guard) scene->deleteObject();
  return 0;
}
