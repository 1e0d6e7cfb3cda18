// Script methods of the tile map: layers made, taken in, let go and deleted.
#include "C2D/tiles/c2dTileMap.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simBase.h"
#include "platform/platformString.h"

// Gives scripts the tile map's layer and file operations by turning string arguments into counts,
// sizes, layers or paths and handing them to the c2dTileMap method that does the work. Arguments
// start at argv[2], so a call with one argument has an argc of 3. A layer named by a script is
// looked up here and reported when missing, while index, size and scene checks are left to the
// map. Nothing is kept between calls.
ConsoleMethod(c2dTileMap, createTileLayer, S32, 1, 4,
              "(\"countX countY sizeX sizeY\") or (\"countX countY\", \"sizeX sizeY\") or (countX, countY, sizeX, "
              "sizeY) the new layer's id, 0 on failure") {
  // Counts are whole numbers (a negative or fractional one is cut), sizes floats.
  S32 counts[2] = {0, 0};
  F32 sizes[2] = {0.0f, 0.0f};
  // One string of four: "8 6 32 16" gives counts 8 and 6 from elements 0 and 1, sizes 32 and 16
  // from elements 2 and 3.
  if (argc == 3 && c2dGetStringElementCount(argv[2]) == 4) {
    for (U32 i = 0; i < 2; ++i) {
      counts[i] = Platform::atoi(c2dGetStringElement(argv[2], i));
      sizes[i] = Platform::atof(c2dGetStringElement(argv[2], i + 2));
    }
  } else if (argc == 4 && c2dGetStringElementCount(argv[2]) == 2 && c2dGetStringElementCount(argv[3]) == 2) {
    for (U32 i = 0; i < 2; ++i) {
      counts[i] = Platform::atoi(c2dGetStringElement(argv[2], i));
      sizes[i] = Platform::atof(c2dGetStringElement(argv[3], i));
    }
  } else if (argc == 6 && c2dGetStringElementCount(argv[2]) == 1) {
    // Four separate arguments: argv[2] and argv[3] are the counts, argv[4] and argv[5] the sizes.
    for (U32 i = 0; i < 2; ++i) {
      counts[i] = Platform::atoi(argv[2 + i]);
      sizes[i] = Platform::atof(argv[4 + i]);
    }
  } else {
    // Three arguments (argc 5) fit no form and end here, as does a string with the wrong number of
    // elements.
    c2dScriptArgs::warnParameters("c2dTileMap::createTileLayer");
    return 0;
  }
  return object->createTileLayer(U32(counts[0]), U32(counts[1]), sizes[0], sizes[1]);
}

namespace {
c2dTileLayer* findScriptLayer(const char* name) {
  c2dTileLayer* layer = nullptr;
  return Sim::findObject(name, layer) ? layer : nullptr;
}
}  // namespace

ConsoleMethod(c2dTileMap, addTileLayer, void, 1, 1, "(layer) takes the layer into this map") {
  c2dTileLayer* layer = findScriptLayer(argv[2]);
  if (!layer) {
    Con::errorf("Unable to find layer %s for c2dTileMap::addTileLayer", argv[2]);
    return;
  }
  object->addTileLayer(layer);
}

ConsoleMethod(c2dTileMap, removeTileLayer, void, 1, 1, "(layer) lets the layer go, its cells cleared") {
  c2dTileLayer* layer = findScriptLayer(argv[2]);
  if (!layer) {
    Con::errorf("Unable to find layer %s for c2dTileMap::removeTileLayer", argv[2]);
    return;
  }
  // Does nothing when the layer belongs to another map.
  object->removeTileLayer(layer);
}

ConsoleMethod(c2dTileMap, deleteTileLayer, void, 1, 1, "(index)") {
  // A negative index wraps to a huge unsigned one: -1 becomes 4294967295, which the map's range
  // check refuses with a warning.
  object->deleteTileLayer(U32(Platform::atoi(argv[2])));
}
ConsoleMethod(c2dTileMap, deleteTileLayerId, void, 1, 1, "(id)") { object->deleteTileLayerId(Platform::atoi(argv[2])); }
ConsoleMethod(c2dTileMap, deleteAllLayers, void, 0, 0, "()") { object->deleteAllLayers(); }
ConsoleMethod(c2dTileMap, getTileLayerCount, S32, 0, 0, "()") { return S32(object->getTileLayerCount()); }
ConsoleMethod(c2dTileMap, getTileLayer, S32, 1, 1, "(index) the layer's id, -1 when out of range") {
  return object->getTileLayer(U32(Platform::atoi(argv[2])));
}
ConsoleMethod(c2dTileMap, setAllLayersToParent, void, 0, 0, "() layers take the map's position, size and rotation") {
  object->setAllLayersToParent();
}

ConsoleMethod(c2dTileMap, loadTileMapDataBlock, bool, 1, 1, "(datablock) loads the file its \"tilemapFile\" names") {
  return object->loadTileMapDataBlock(argv[2]);
}

ConsoleMethod(c2dTileMap, loadTileMap, bool, 1, 1, "(file) replaces the layers by the file's") {
  return object->loadTileMap(argv[2]);
}

ConsoleMethod(c2dTileMap, saveTileMap, bool, 1, 1, "(file) writes the map and its layers") {
  return object->saveTileMap(argv[2]);
}
