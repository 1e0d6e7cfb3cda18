// Every script method of tile maps and tile layers against the console's
// registry: its class, its argument counts and its result kind.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "C2D/scriptMethodRows.h"

namespace c2dTileScriptTest {

using namespace scriptMethodRows;

// Each row gives the script name, the fewest and the most arguments, not counting the object
// itself, and the kind of result. createTileLayer, for example, takes 1 to 4 arguments and returns
// an integer.
const Row kMapMethods[] = {
    {"createTileLayer", 1, 4, Int},  {"addTileLayer", 1, 1, Non},         {"removeTileLayer", 1, 1, Non},
    {"deleteTileLayer", 1, 1, Non},  {"deleteTileLayerId", 1, 1, Non},    {"deleteAllLayers", 0, 0, Non},
    {"getTileLayerCount", 0, 0, Int}, {"getTileLayer", 1, 1, Int},        {"setAllLayersToParent", 0, 0, Non},
    {"loadTileMapDataBlock", 1, 1, Bol}, {"loadTileMap", 1, 1, Bol},     {"saveTileMap", 1, 1, Bol},
};

// The cell methods take a position as one argument "x y" or as two.
const Row kCellMethods[] = {
    {"setStaticTile", 2, 4, Bol},         {"setAnimatedTile", 2, 4, Bol},
    {"setActiveTile", 2, 4, Int},         {"clearTile", 1, 2, Non},
    {"setTileScript", 2, 4, Bol},         {"setTileCustomData", 2, 3, Bol},
    {"setTileFlip", 3, 4, Bol},           {"setTileCollisionActive", 2, 3, Bol},
    {"setTileCollisionPolyPrimitive", 2, 3, Bol}, {"setTileCollisionPolyCustom", 3, 67, Bol},
    {"setTileCollisionScale", 1, 4, Bol}, {"getTileType", 1, 2, Str},
    {"getTileFlip", 1, 2, Str},           {"getTileScript", 1, 2, Str},
    {"getTileScriptActioned", 1, 2, Bol}, {"getTileCustomData", 1, 2, Str},
    {"getTileCollision", 1, 2, Str},
};

// Setters of a pair such as setTileSize take 1 or 2 arguments, but setWrap and setAutoPanPolar
// need exactly 2. Getters of a pair return a string, as both values share one result, while the
// getters for a single axis return a number or a flag. A method whose registration changes needs
// its row changed as well.
const Row kLayerMethods[] = {
    {"createLayer", 4, 4, Non},        {"clearLayer", 0, 0, Non},        {"resetLayer", 0, 0, Non},
    {"resizeLayer", 1, 2, Non},        {"setTileCountX", 1, 1, Non},     {"setTileCountY", 1, 1, Non},
    {"getTileCountX", 0, 0, Int},      {"getTileCountY", 0, 0, Int},     {"getTileCount", 0, 0, Str},
    {"setTileSizeX", 1, 1, Non},       {"setTileSizeY", 1, 1, Non},      {"setTileSize", 1, 2, Non},
    {"getTileSizeX", 0, 0, Flt},       {"getTileSizeY", 0, 0, Flt},      {"getTileSize", 0, 0, Str},
    {"setWrapX", 1, 1, Non},           {"setWrapY", 1, 1, Non},          {"setWrap", 2, 2, Non},
    {"getWrapX", 0, 0, Bol},           {"getWrapY", 0, 0, Bol},          {"setPanPositionX", 1, 1, Non},
    {"setPanPositionY", 1, 1, Non},    {"setPanPosition", 1, 2, Non},    {"getPanPositionX", 0, 0, Flt},
    {"getPanPositionY", 0, 0, Flt},    {"setAutoPanX", 1, 1, Non},       {"setAutoPanY", 1, 1, Non},
    {"setAutoPan", 1, 2, Non},         {"setAutoPanPolar", 2, 2, Non},   {"getAutoPanX", 0, 0, Flt},
    {"getAutoPanY", 0, 0, Flt},        {"setGridActive", 1, 1, Non},     {"getGridActive", 0, 0, Bol},
    {"setCustomIconActive", 1, 1, Non}, {"setScriptIconActive", 1, 1, Non}, {"setCursorIconActive", 1, 2, Non},
    {"setCursorPosition", 1, 2, Non},  {"setTileIcons", 1, 1, Non},      {"loadTileLayer", 1, 1, Bol},
    {"saveTileLayer", 1, 1, Bol},
};

// The number of rows is taken from the array itself, so a row added to a table is checked without
// further changes. This holds for all three tests.
TEST(C2DTileScript, MapMethodsAreRegisteredWithTheirCountsAndKinds) {
  checkRows("c2dTileMap", kMapMethods, std::size(kMapMethods));
}

// The cell methods belong to the layer's script class and address a cell by its position, so this
// table and the next are checked against the same class name.
TEST(C2DTileScript, CellMethodsAreRegisteredWithTheirCountsAndKinds) {
  checkRows("c2dTileLayer", kCellMethods, std::size(kCellMethods));
}

// Only the listed methods are looked up, so a newly registered method stays unchecked until it
// gets a row.
TEST(C2DTileScript, LayerMethodsAreRegisteredWithTheirCountsAndKinds) {
  checkRows("c2dTileLayer", kLayerMethods, std::size(kLayerMethods));
}

}  // namespace c2dTileScriptTest
