// Tile maps and tile layers without a display: the global tile map, layer
// lists, the grid with active-tile cells (no image map needed), resizes,
// carried-over settings, cell setters, refused classes and deleted tiles.
// Image-map and animation nodes and drawing are in c2dTileMapX11Test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "core/memStream.h"
#include "math/mRandom.h"
#include "C2D/sceneSimTest.h"

namespace c2dTileMapTest {

using corvex::test::SceneSimTest;

// Counts its constructions: a class that is no active tile must not be made.
class c2dTileMapTestProbe : public SimObject {
  typedef SimObject Parent;

 public:
  // Counting in the constructor leaves a trace even when the object is deleted again at once, so
  // creating first and checking the type afterwards would still show up in the count.
  c2dTileMapTestProbe() { ++made(); }
  // The counter lives inside the function so that it is initialized on first use, and it is
  // returned by reference so that a test can set it back to 0.
  static int& made() {
    static int count = 0;
    return count;
  }
  DECLARE_CONOBJECT(c2dTileMapTestProbe);
};
// Registers the class under its name, so a refusal of this name is about the kind of class and not
// about a name the console does not know.
IMPLEMENT_CONOBJECT(c2dTileMapTestProbe);

// Gives each test a scene graph with its tile map and an empty message capture. Tests clear the
// capture again just before the calls whose messages they compare, because warnings() returns
// everything logged since the last clear.
class C2DTileMap : public SceneSimTest {
 protected:
  void SetUp() override {
    SceneSimTest::SetUp();
    // A fatal assertion inside a helper only returns from that helper. This wrapper passes the
    // failure on and ends SetUp, so no test body runs with a null scene or map.
    ASSERT_NO_FATAL_FAILURE(corvex::test::makeTileWorld("TileWorld", scene, map));
    // Drops whatever was logged while the world was being built, so a test starts with no
    // messages.
    capture.clear();
  }
  // The cast gives null both for an id that finds no object and for one that belongs to another
  // class. A refused createTileLayer returns 0, so its result can be passed straight in.
  c2dTileLayer* layerOf(S32 id) { return dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(id))); }
  c2dTileLayer* newLayer(U32 x, U32 y) { return layerOf(map->createTileLayer(x, y, 1.0f, 1.0f)); }
  // The active tile object shown at a cell, or null.
  static c2dActiveTile* tileAt(c2dTileLayer* layer, U32 x, U32 y) {
    // The order of the checks matters: the cell pointer is only followed once getTile has
    // succeeded, and the node may only be cast to cActiveTileNode after its type says so. Null can
    // also mean an active node whose tile object has been deleted.
    cTileCell* cell = nullptr;
    if (!layer->getTile(x, y, cell) || !cell || cell->tileNode->nodeType != cRootTileNode::ActiveNode) return nullptr;
    return static_cast<cActiveTileNode*>(cell->tileNode)->activeTile;
  }
  // Keeps only the text of level 1 messages, in the order they were logged. Messages of other
  // levels go unnoticed here, so a test that wants complete silence looks at capture.entries()
  // itself.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& line : capture.entries())
      if (line.level == 1) out.push_back(line.text);
    return out;
  }

  // Both pointers are filled by makeTileWorld in SetUp; the tests use them without checking for
  // null.
  c2dSceneGraph* scene = nullptr;
  c2dTileMap* map = nullptr;
};

TEST_F(C2DTileMap, EverySceneGraphHasAnInvisibleUnpickedGlobalMap) {
  EXPECT_STREQ(map->getClassName(), "c2dTileMap");
  EXPECT_EQ(map->getSceneGraph(), scene);
  EXPECT_FALSE(map->getPickable());
  EXPECT_FALSE(map->getCollisionActiveSend());
  EXPECT_FALSE(map->getCollisionActiveReceive());
  // The count of one is the global tile map itself, which is an ordinary scene object although
  // nobody added it by hand.
  EXPECT_EQ(scene->getSceneObjectCount(), 1u);
  // Visibility is read after a tick, so it has to hold once the scene has been updated and not
  // merely at creation.
  ticks(1);
  EXPECT_FALSE(map->getVisible());
  // A second scene graph has a map of its own.
  Con::evaluate("new c2dSceneGraph(OtherWorld);");
  auto* other = dynamic_cast<c2dSceneGraph*>(Sim::findObject("OtherWorld"));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->getGlobalTileMap(), nullptr);
  EXPECT_NE(other->getGlobalTileMap(), map);
}

TEST_F(C2DTileMap, CreateTileLayerRefusesBadCountsAndSizes) {
  // Each row breaks one rule: a zero count in x or y, a zero width, a negative height. The sizes
  // in the messages are printed with six decimals, so -2 appears as -2.000000.
  struct Case {
    U32 x, y;
    F32 w, h;
    const char* warning;
  } cases[] = {
      {0, 4, 1, 1, "c2dTileMap::createTileLayer() - Invalid Tile Count [0/4]"},
      {4, 0, 1, 1, "c2dTileMap::createTileLayer() - Invalid Tile Count [4/0]"},
      {4, 4, 0, 1, "c2dTileMap::createTileLayer() - Invalid Tile Size [0.000000/1.000000]"},
      {4, 4, 1, -2, "c2dTileMap::createTileLayer() - Invalid Tile Size [1.000000/-2.000000]"},
  };
  for (const Case& c : cases) {
    capture.clear();
    EXPECT_EQ(map->createTileLayer(c.x, c.y, c.w, c.h), 0) << c.warning;
    // Comparing the whole list also proves that a refusal logs exactly one message.
    EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
  }
  // None of the refused calls may leave a half-made layer in the list.
  EXPECT_EQ(map->getTileLayerCount(), 0u);
  // A map in no scene graph makes nothing and takes nothing.
  auto* loose = make<c2dTileMap>();
  capture.clear();
  EXPECT_EQ(loose->createTileLayer(2, 2, 1, 1), 0);
  // This layer belongs to the fixture's map, so the refused addTileLayer below must leave it
  // there. Its creation logs nothing, which is why only two warnings are expected.
  c2dTileLayer* layer = newLayer(2, 2);
  loose->addTileLayer(layer);
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "c2dTileMap::createTileLayer() - Cannot process without SceneGraph!",
                            "c2dTileMap::addTileLayer() - Cannot process without SceneGraph!"}));
  EXPECT_EQ(loose->getTileLayerCount(), 0u);
  EXPECT_EQ(layer->getTileMap(), map);
  loose->deleteObject();
}

TEST_F(C2DTileMap, LayersJoinTheSceneAsChildrenOnTheMapsRenderLayer) {
  // The render layer is set before the tile layer is made, because the new layer takes over the
  // map's value when it is created.
  map->setLayer(7);
  c2dTileLayer* layer = newLayer(3, 2);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->getIsChild());
  EXPECT_EQ(layer->getSceneGraph(), scene);
  EXPECT_EQ(layer->getLayer(), 7);
  EXPECT_EQ(layer->getTileMap(), map);
  EXPECT_FALSE(layer->getCollisionActiveSend());
  EXPECT_EQ(layer->getTileCountX(), 3u);
  EXPECT_EQ(layer->getTileCountY(), 2u);
  // getTileLayer turns an index into an object id, and findTileLayer turns an id into a pointer.
  // An id that exists but is not a layer of this map, such as the map's own, gives null.
  EXPECT_EQ(map->getTileLayer(0), S32(layer->getId()));
  EXPECT_EQ(map->findTileLayer(S32(layer->getId())), layer);
  EXPECT_EQ(map->findTileLayer(S32(map->getId())), nullptr);
  // setAllLayersToParent copies position, size and rotation.
  map->setPosition(Point2F(5, -3));
  map->setSize(Point2F(8, 6));
  map->setRotation(30);
  map->setAllLayersToParent();
  EXPECT_EQ(layer->getPhysics().getPosition(), Point2F(5, -3));
  EXPECT_EQ(layer->getPhysics().getSize(), Point2F(8, 6));
  EXPECT_FLOAT_EQ(layer->getPhysics().getRotation(), 30.0f);
}

TEST_F(C2DTileMap, DeletingAndRemovingLayersKeepTheListInOrder) {
  // Reads the list through the public getter and stays below the count, so it adds no warnings of
  // its own.
  auto ids = [&] {
    std::vector<S32> out;
    for (U32 i = 0; i < map->getTileLayerCount(); ++i) out.push_back(map->getTileLayer(i));
    return out;
  };
  // Starts over with three fresh layers. A braced list is evaluated from left to right, so the
  // returned ids stand in the same order as the map's list.
  auto three = [&] {
    map->deleteAllLayers();
    return std::vector<S32>{map->createTileLayer(1, 1, 1, 1), map->createTileLayer(1, 1, 1, 1),
                            map->createTileLayer(1, 1, 1, 1)};
  };
  std::vector<S32> l = three();
  // Deleting by index closes the gap and keeps the order: without its middle entry the list reads
  // first, third. Deletion by id and by script below must give the same kind of result.
  map->deleteTileLayer(1);
  EXPECT_EQ(ids(), (std::vector<S32>{l[0], l[2]}));
  EXPECT_EQ(Sim::findObject(SimObjectId(l[1])), nullptr);
  l = three();
  map->deleteTileLayerId(l[2]);
  EXPECT_EQ(ids(), (std::vector<S32>{l[0], l[1]}));
  l = three();
  // Here the layer is deleted from script and not through the map, so the map has to drop the
  // entry when the object goes away.
  Con::evaluate(("" + std::to_string(l[1]) + ".delete();").c_str());
  EXPECT_EQ(ids(), (std::vector<S32>{l[0], l[2]}));

  // Removing moves the last layer into the hole; the layer stays in the scene.
  l = three();
  c2dTileLayer* a = layerOf(l[0]);
  EXPECT_NE(map->getTileLayer(0), 0);
  a->placeTile(0, 0, nullptr);  // never done by callers; cleared below all the same
  a->clearTile(0, 0);
  // The fourth layer is appended at index 3 and deleted again at once, which leaves the three
  // original entries as they were.
  EXPECT_NE(map->createTileLayer(1, 1, 1, 1), 0);
  map->deleteTileLayer(3);
  EXPECT_TRUE(a->setActiveTile(0, 0, "c2dTestTile", "") > 0);
  // The layer sits at index 0, so the last entry takes its place and the order becomes third,
  // second. This differs from deletion, which shifts the entries down.
  map->removeTileLayer(a);
  EXPECT_EQ(ids(), (std::vector<S32>{l[2], l[1]}));
  // Removal ends the child state and empties the cells, but the layer keeps its reference to the
  // map. A non-null getTileMap therefore does not prove that the layer is in the map's list.
  EXPECT_EQ(a->getTileMap(), map);
  EXPECT_EQ(a->getSceneGraph(), scene);
  EXPECT_FALSE(a->getIsChild());
  EXPECT_EQ(a->getTileTypeId(0, 0), cRootTileNode::NoNode);
  // Tiles and nodes are listed in the map, so emptying the removed layer must take them out of
  // both lists.
  EXPECT_EQ(map->getActiveTiles().size(), 0u);
  EXPECT_EQ(map->getTileNodes().size(), 0u);

  capture.clear();
  map->removeTileLayer(a);  // no longer in the list: nothing, silently
  // Two layers are left, with indices 0 and 1, so 2 is the first invalid one. The id used next
  // belongs to an existing layer that is no longer listed, and it is refused with a message of its
  // own.
  map->deleteTileLayer(2);
  map->deleteTileLayerId(l[0]);
  // A bad index gives -1 here, unlike the 0 that a failed creation returns.
  EXPECT_EQ(map->getTileLayer(3), -1);
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "c2dTileMap::deleteTileLayer() - Invalid Tile Layer '2'!  Currently '2' Layers available.",
                            "c2dTileMap::deleteTileLayer() - Invalid TileLayer ID! (" + std::to_string(l[0]) + ")",
                            "c2dTileMap::getTileLayer() - Invalid Tile Layer '3'!  Currently '2' Layers available."}));
  // Adding it back, or twice, keeps one entry.
  map->addTileLayer(a);
  // The second call must not add another entry. The returning layer goes to the end of the list
  // and not back to its old index 0.
  map->addTileLayer(a);
  EXPECT_EQ(ids(), (std::vector<S32>{l[2], l[1], l[0]}));
  EXPECT_TRUE(a->getIsChild());
}

TEST_F(C2DTileMap, AnotherMapsLayerMovesEmptied) {
  Con::evaluate("new c2dTileMap(SecondMap) { scenegraph = TileWorld; };");
  auto* second = dynamic_cast<c2dTileMap*>(Sim::findObject("SecondMap"));
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->getSceneGraph(), scene);
  c2dTileLayer* layer = newLayer(2, 1);
  layer->setActiveTile(0, 0, "c2dTestTile", "");
  capture.clear();
  second->removeTileLayer(layer);  // not its layer: nothing, silently
  EXPECT_EQ(layer->getTileTypeId(0, 0), cRootTileNode::ActiveNode);
  // Looks at the raw entries, so a message of any level would fail the test, not only a warning.
  EXPECT_TRUE(capture.entries().empty());
  // Adding to the second map takes the layer off the first map's list without a separate remove.
  // The cells are emptied on the way, since their nodes are listed in the first map.
  second->addTileLayer(layer);
  EXPECT_EQ(map->getTileLayerCount(), 0u);
  EXPECT_EQ(second->getTileLayerCount(), 1u);
  EXPECT_EQ(layer->getTileMap(), second);
  EXPECT_EQ(layer->getTileTypeId(0, 0), cRootTileNode::NoNode);
  EXPECT_EQ(map->getTileNodes().size(), 0u);
  EXPECT_GT(layer->setActiveTile(1, 0, "c2dTestTile", ""), 0);
  // A tile placed after the move is listed with the new map, which shows that the layer now gets
  // its nodes there.
  EXPECT_EQ(second->getTileNodes().size(), 1u);
  // Deleting the map deletes its layers and their tiles.
  const SimObjectId tileId = tileAt(layer, 1, 0)->getId();
  // The ids are taken while the objects exist. After the deletion the pointers must not be
  // followed, but an id can still be looked up.
  const SimObjectId layerId = layer->getId();
  second->deleteObject();
  EXPECT_EQ(Sim::findObject(layerId), nullptr);
  EXPECT_EQ(Sim::findObject(tileId), nullptr);
}

TEST_F(C2DTileMap, ALayerOutsideItsMapChangesNoCell) {
  // Made by class name: no map at all.
  Con::evaluate("new c2dTileLayer(Orphan);");
  auto* orphan = dynamic_cast<c2dTileLayer*>(Sim::findObject("Orphan"));
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->getTileMap(), nullptr);
  // The return value is the number of cells, 2 * 2 = 4. A grid can be built without a map; only
  // filling it needs one.
  EXPECT_EQ(orphan->createLayer(2, 2, 1, 1), 4u);
  capture.clear();
  // The image map name is unknown as well, yet the missing map is the only complaint, so that
  // check comes first.
  EXPECT_FALSE(orphan->setStaticTile(0, 0, "Nothing", 0));
  EXPECT_FALSE(orphan->setAnimatedTile(0, 0, "Nothing", false));
  EXPECT_EQ(orphan->setActiveTile(0, 0, "c2dTestTile", ""), 0);
  EXPECT_EQ(warnings(), (std::vector<std::string>{"c2dTileLayer::setStaticTile() - Layer is not in a tile map!",
                                                  "c2dTileLayer::setAnimatedTile() - Layer is not in a tile map!",
                                                  "c2dTileLayer::setActiveTile() - Layer is not in a tile map!"}));

  // Removed from its map, whose deletion follows: the layer lives on with a
  // cleared reference and refuses tiles.
  Con::evaluate("new c2dTileMap(DoomedMap) { scenegraph = TileWorld; };");
  auto* doomed = dynamic_cast<c2dTileMap*>(Sim::findObject("DoomedMap"));
  c2dTileLayer* layer = layerOf(doomed->createTileLayer(2, 2, 1, 1));
  ASSERT_NE(layer, nullptr);
  layer->setActiveTile(1, 1, "c2dTestTile", "");
  doomed->removeTileLayer(layer);
  // The reference outlives the removal and has to be cleared when the map dies, which the check
  // after the deletion confirms. Otherwise the layer would hold a dangling pointer.
  EXPECT_EQ(layer->getTileMap(), doomed);
  doomed->deleteObject();
  EXPECT_EQ(layer->getTileMap(), nullptr);
  capture.clear();
  EXPECT_EQ(layer->setActiveTile(1, 1, "c2dTestTile", ""), 0);
  // Clearing and resizing work on the grid alone, so they run without a map and without a warning.
  // The single expected message comes from setActiveTile.
  layer->clearLayer();
  layer->resizeLayer(3, 3);
  layer->clearTile(0, 0);
  EXPECT_EQ(warnings(), std::vector<std::string>{"c2dTileLayer::setActiveTile() - Layer is not in a tile map!"});
  // Another map can take it.
  map->addTileLayer(layer);
  // Cell (2, 2) exists only because the resize from 2x2 to 3x3 took effect while the layer had no
  // map.
  EXPECT_GT(layer->setActiveTile(2, 2, "c2dTestTile", ""), 0);
}

TEST_F(C2DTileMap, ResizeKeepsTheTopLeftCellsAndFreesTheRest) {
  // Each cell holds a tile named after its place, so moves show.
  auto fill = [&](c2dTileLayer* layer) {
    // The name holds x first, then y, so T21 is column 2, row 1. One digit per axis is enough for
    // the grids in the table.
    for (U32 y = 0; y < layer->getTileCountY(); ++y)
      for (U32 x = 0; x < layer->getTileCountX(); ++x) {
        layer->setActiveTile(x, y, "c2dTestTile", "");
        tileAt(layer, x, y)->assignName(("T" + std::to_string(x) + std::to_string(y)).c_str());
      }
  };
  // Writes the grid as text, row by row, with a bar after each row and two dashes for a cell
  // without a tile. A tile that moved to another cell would show its old place in its name.
  auto names = [&](c2dTileLayer* layer) {
    std::string out;
    for (U32 y = 0; y < layer->getTileCountY(); ++y) {
      for (U32 x = 0; x < layer->getTileCountX(); ++x) {
        c2dActiveTile* tile = tileAt(layer, x, y);
        out += tile ? tile->getName() : "--";
        out += x + 1 < layer->getTileCountX() ? " " : "";
      }
      out += "|";
    }
    return out;
  };
  // In the first case, 4x3 to 2x5, columns 2 and 3 are lost and two empty rows are added, so 6 of
  // the 12 tiles stay. The last case keeps the size and must keep every tile.
  struct Case {
    U32 fromX, fromY, toX, toY;
    const char* after;
  } cases[] = {
      {4, 3, 2, 5, "T00 T10|T01 T11|T02 T12|-- --|-- --|"},
      // Wider and shorter: every cell outside the grid is freed once.
      {2, 5, 4, 3, "T00 T10 -- --|T01 T11 -- --|T02 T12 -- --|"},
      {3, 3, 1, 1, "T00|"},
      {2, 2, 2, 2, "T00 T10|T01 T11|"},
  };
  for (const Case& c : cases) {
    c2dTileLayer* layer = newLayer(c.fromX, c.fromY);
    fill(layer);
    layer->resizeLayer(c.toX, c.toY);
    EXPECT_EQ(names(layer), c.after) << c.fromX << "x" << c.fromY << " to " << c.toX << "x" << c.toY;
    // Counts the surviving tiles in the new grid, for example 2 * 3 = 6 for 4x3 to 2x5. The map's
    // lists must have the same length, which fails if a cut-off tile is left behind or a kept one
    // is freed.
    U32 kept = 0;
    for (U32 y = 0; y < c.toY; ++y)
      for (U32 x = 0; x < c.toX; ++x) kept += tileAt(layer, x, y) != nullptr;
    EXPECT_EQ(map->getActiveTiles().size(), kept);
    EXPECT_EQ(map->getTileNodes().size(), kept);
    // The next case compares the map's totals with one layer only and reuses the same tile names,
    // so this layer has to go first.
    map->deleteAllLayers();
  }
  EXPECT_EQ(map->getActiveTiles().size(), 0u);

  capture.clear();
  c2dTileLayer* layer = newLayer(2, 2);
  // One bad axis refuses the whole call: the height stays 2 and does not become 5.
  layer->resizeLayer(0, 5);
  EXPECT_EQ(layer->getTileCountY(), 2u);
  // Frees the grid but leaves the counts alone, so getTileCountX still says 2 afterwards. Use
  // hasGrid to find out whether there are cells.
  layer->destroyTiles();
  layer->resizeLayer(3, 3);  // no grid: nothing
  EXPECT_FALSE(layer->hasGrid());
  EXPECT_EQ(layer->getTileCountX(), 2u);
  EXPECT_EQ(warnings(),
            std::vector<std::string>{"c2dTileLayer::resizeLayer() - There must be at least a single tile in each axis!"});
}

TEST_F(C2DTileMap, HugeGridsAreRefusedAndCreateLayerFreesOldCells) {
  c2dTileLayer* layer = newLayer(2, 2);
  layer->setActiveTile(1, 1, "c2dTestTile", "");
  capture.clear();
  // Both requests come to 2^30 cells, as 2^15 * 2^15 and as 2^16 * 2^14. That product still fits
  // in 32 bits, so the refusal has to come from a limit on the size and not from a product that
  // wrapped to zero.
  EXPECT_EQ(layer->createLayer(1u << 15, 1u << 15, 1, 1), 0u);
  layer->resizeLayer(1u << 16, 1u << 14);
  EXPECT_EQ(warnings(), (std::vector<std::string>{"c2dTileLayer::createLayer() - Cannot allocate 32768 x 32768 tiles!",
                                                  "c2dTileLayer::resizeLayer() - Cannot allocate 65536 x 16384 tiles!"}));
  // The refusal must come before the old grid is touched: its size and its tile are both still
  // there.
  EXPECT_EQ(layer->getTileCountX(), 2u);
  EXPECT_EQ(layer->getTileTypeId(1, 1), cRootTileNode::ActiveNode);
  // A new grid lets go of the old cells and their tiles.
  EXPECT_EQ(layer->createLayer(3, 1, 2, 2), 3u);
  EXPECT_EQ(map->getActiveTiles().size(), 0u);
  EXPECT_EQ(map->getTileNodes().size(), 0u);
  EXPECT_EQ(layer->getTileTypeId(1, 0), cRootTileNode::NoNode);
}

TEST_F(C2DTileMap, ReplacingATileKeepsTheCellsSettings) {
  c2dTileLayer* layer = newLayer(3, 3);
  ASSERT_GT(layer->setActiveTile(1, 2, "c2dTestTile", ""), 0);
  ASSERT_TRUE(layer->setTileFlip(1, 2, true, false));
  ASSERT_TRUE(layer->setTileCollisionActive(1, 2, true));
  ASSERT_TRUE(layer->setTileScript(1, 2, "Echo(Hit)"));
  ASSERT_TRUE(layer->setTileCustomData(1, 2, "Lava"));
  // The corners lie within -1 to +1 on both axes, the range setTileCollisionPolyCustom accepts.
  const Point2F triangle[3] = {{-1, 1}, {0, -1}, {1, 1}};
  ASSERT_TRUE(layer->setTileCollisionPolyCustom(1, 2, 3, triangle));
  ASSERT_TRUE(layer->setTileCollisionScale(1, 2, Point2F(0.5f, 0.5f)));
  cTileCell* cell = nullptr;
  layer->getTile(1, 2, cell);
  // Set by hand, as if the script had already run, so that the check after the replacement can
  // tell a reset flag from one that was never set.
  cell->scriptActioned = 1;
  // Taken by value, because the replacement below may change or free the polygon that the cell's
  // physics holds.
  const Vector<Point2F> polygon = cell->physics->getLocalCollisionPolygon();
  const SimObjectId first = tileAt(layer, 1, 2)->getId();

  ASSERT_GT(layer->setActiveTile(1, 2, "c2dGunTurret", ""), 0);
  // The old tile object must be deleted, not just detached from the cell.
  EXPECT_EQ(Sim::findObject(first), nullptr);
  // The cell is fetched again after the replacement, so the checks do not depend on the earlier
  // pointer.
  layer->getTile(1, 2, cell);
  // The starting values are the opposite of the expected ones, so the test passes only if
  // getTileFlip writes both.
  bool fx = false, fy = true;
  EXPECT_TRUE(layer->getTileFlip(1, 2, fx, fy));
  EXPECT_TRUE(fx);
  EXPECT_FALSE(fy);
  EXPECT_TRUE(cell->collisionActive);
  EXPECT_STREQ(layer->getTileScript(1, 2), "Echo(Hit)");
  EXPECT_STREQ(layer->getTileCustomData(1, 2), "Lava");
  EXPECT_FALSE(layer->getTileScriptActioned(1, 2));
  // The sizes must match before the loop below, which indexes both polygons with the same counter.
  ASSERT_EQ(cell->physics->getLocalCollisionPolygon().size(), polygon.size());
  for (U32 i = 0; i < polygon.size(); ++i) EXPECT_EQ(cell->physics->getLocalCollisionPolygon()[i], polygon[i]);
  // The collision scale is not carried over.
  EXPECT_EQ(cell->physics->getCollisionPolyScale(), Point2F(1, 1));
  // The debug name is built from the cell's x and y, and the size comes from the layer's tile size
  // of 1 by 1.
  EXPECT_STREQ(cell->physics->getDebugName(), "1 2");
  EXPECT_EQ(cell->physics->getSize(), Point2F(1, 1));

  // A refused replacement leaves the cell empty.
  EXPECT_EQ(layer->setActiveTile(1, 2, "NoSuchTile", ""), 0);
  EXPECT_EQ(layer->getTileTypeId(1, 2), cRootTileNode::NoNode);
  EXPECT_EQ(map->getActiveTiles().size(), 0u);
}

TEST_F(C2DTileMap, CellSettersAndGettersRefuseBadPlaces) {
  c2dTileLayer* layer = newLayer(2, 2);
  layer->setActiveTile(0, 0, "c2dTestTile", "");
  struct Setter {
    // Brings setters with different arguments to one signature, so that the same four places can
    // be tried on each of them.
    const char* name;
    std::function<bool(U32, U32)> call;
  };
  // A square on the very edge of the allowed range, which must still be accepted.
  const Point2F edge[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const std::vector<Setter> setters = {
      {"setTileScript", [&](U32 x, U32 y) { return layer->setTileScript(x, y, "go"); }},
      {"setTileCustomData", [&](U32 x, U32 y) { return layer->setTileCustomData(x, y, "d"); }},
      {"setTileFlip", [&](U32 x, U32 y) { return layer->setTileFlip(x, y, true, true); }},
      {"setTileCollisionActive", [&](U32 x, U32 y) { return layer->setTileCollisionActive(x, y, true); }},
      {"setTileCollisionPolyPrimitive", [&](U32 x, U32 y) { return layer->setTileCollisionPolyPrimitive(x, y, 64); }},
      {"setTileCollisionPolyCustom", [&](U32 x, U32 y) { return layer->setTileCollisionPolyCustom(x, y, 4, edge); }},
      {"setTileCollisionScale", [&](U32 x, U32 y) { return layer->setTileCollisionScale(x, y, Point2F(1, 1)); }},
  };
  for (const Setter& s : setters) {
    capture.clear();
    EXPECT_TRUE(s.call(0, 0)) << s.name;
    // The grid is 2x2, so x = 2 is the first column outside it.
    EXPECT_FALSE(s.call(2, 0)) << s.name;
    // U32(-1) is 4294967295 and fails the upper bound test. The message prints it as a signed
    // number, hence the -1 in the expected text.
    EXPECT_FALSE(s.call(U32(-1), 1)) << s.name;
    // Cell (1, 1) lies in the grid but holds no tile, which is a different refusal with different
    // wording.
    EXPECT_FALSE(s.call(1, 1)) << s.name;
    const std::string head = std::string("c2dTileLayer::") + s.name + "() - ";
    // Exactly three messages are expected, so the successful call at (0, 0) must have logged
    // nothing.
    EXPECT_EQ(warnings(), (std::vector<std::string>{head + "Invalid Tile Position! (2, 0)",
                                                    head + "Invalid Tile Position! (-1, 1)",
                                                    head + "Empty Tile Position! (1, 1)"}));
  }
  capture.clear();
  const Point2F outside[2] = {{0, 0}, {1.5f, 0}};
  EXPECT_FALSE(layer->setTileCollisionPolyPrimitive(0, 0, 0));
  // One more than the maximum; the table above has already shown that 64 edges are accepted.
  EXPECT_FALSE(layer->setTileCollisionPolyPrimitive(0, 0, 65));
  // The first point is valid and the second has x = 1.5, so every point has to be checked, and the
  // message names the offending one.
  EXPECT_FALSE(layer->setTileCollisionPolyCustom(0, 0, 2, outside));
  // Each axis must be above 0 and at most 1, and one bad axis is enough to refuse both. The value
  // 1 itself is accepted in the table above.
  EXPECT_FALSE(layer->setTileCollisionScale(0, 0, Point2F(0, 1)));
  EXPECT_FALSE(layer->setTileCollisionScale(0, 0, Point2F(1, 1.01f)));
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{
                "c2dTileLayer::setTileCollisionPolyPrimitive() - Invalid Polygon Edge Count '0' (>1).",
                "c2dTileLayer::setTileCollisionPolyPrimitive() - Cannot generate a 65 edged collision polygon.  "
                "Maximum is 64!",
                "c2dTileLayer::setTileCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! "
                "'(1.500000,0.000000)'",
                "c2dTileLayer::setTileCollisionScale() - Collision Scales must be greater than zero! "
                "'0.000000,1.000000'.",
                "c2dTileLayer::setTileCollisionScale() - Collision Scales cannot be greater than one! "
                "'1.000000,1.010000'."}));

  // Getters: neutral results, no messages.
  capture.clear();
  layer->setTileScript(0, 0, "");
  cTileCell* cell = nullptr;
  layer->getTile(0, 0, cell);
  // The flag is set although the script is empty. The getter must still answer false, since a cell
  // without a script has nothing that could have run.
  cell->scriptActioned = 1;
  // An empty script reads back as null and not as an empty string, so callers must test for null
  // before using the result.
  EXPECT_EQ(layer->getTileScript(0, 0), nullptr);
  EXPECT_FALSE(layer->getTileScriptActioned(0, 0));
  layer->setTileScript(0, 0, "Go");
  EXPECT_STREQ(layer->getTileScript(0, 0), "Go");
  // The two scripts differ only in case. If they were stored in a table that ignores case, the
  // second would come back in the spelling of the first.
  layer->setTileScript(0, 0, "go");  // case kept
  EXPECT_STREQ(layer->getTileScript(0, 0), "go");
  bool fx = false, fy = false;
  EXPECT_FALSE(layer->getTileFlip(1, 1, fx, fy));
  EXPECT_FALSE(layer->getTile(5, 0, cell));
  EXPECT_EQ(layer->getTileTypeId(9, 9), cRootTileNode::NoNode);
  EXPECT_EQ(layer->getTileCustomData(1, 1), nullptr);
  // Clearing an empty cell or a place outside the grid does nothing and says nothing, unlike the
  // setters above.
  layer->clearTile(1, 1);
  layer->clearTile(7, 7);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(C2DTileMap, LayerSettings) {
  c2dTileLayer* layer = newLayer(2, 2);
  layer->setActiveTile(0, 1, "c2dTestTile", "");
  // The tile is already placed, so the new size has to reach the physics of existing cells and not
  // only those made later.
  layer->setTileSize(3, 4);
  cTileCell* cell = nullptr;
  layer->getTile(0, 1, cell);
  EXPECT_EQ(cell->physics->getSize(), Point2F(3, 4));
  // Angles are in degrees, with 0 pointing to negative y and 90 to positive x. Speed 2 thus gives
  // (2, 0) at 90 and (0, -2) at 0. The tolerance covers the sine and cosine, which are not exact
  // in floats.
  layer->setAutoPanPolar(90, 2);
  EXPECT_NEAR(layer->getAutoPan().x, 2.0f, 1e-5f);
  EXPECT_NEAR(layer->getAutoPan().y, 0.0f, 1e-5f);
  layer->setAutoPanPolar(0, 2);
  EXPECT_NEAR(layer->getAutoPan().x, 0.0f, 1e-5f);
  EXPECT_NEAR(layer->getAutoPan().y, -2.0f, 1e-5f);
  layer->setPanPosition(3, -1);
  EXPECT_EQ(layer->getRenderPanPosition(), Point2F(3, -1));
  layer->setCursorIconActive(true, 0.5f);
  EXPECT_FLOAT_EQ(layer->getCursorBlinkTimer(), 0.5f);
  EXPECT_TRUE(layer->getCursorShown());
  // Moving the cursor leaves the blink timer at its full interval of 0.5.
  layer->setCursorPosition(1, 1);
  EXPECT_EQ(layer->getCursorPosition(), Point2I(1, 1));
  EXPECT_FLOAT_EQ(layer->getCursorBlinkTimer(), 0.5f);
  // The layer cannot be flipped as a whole.
  layer->setFlip(true, true);
  layer->setFlipX(true);
  EXPECT_FALSE(layer->getFlipX());
  EXPECT_FALSE(layer->getFlipY());
  capture.clear();
  layer->setTileIcons("NoIcons");
  EXPECT_EQ(warnings(),
            std::vector<std::string>{"c2dTileLayer::setTileIcons() - c2dImageMapDatablock Datablock is invalid! (NoIcons)"});
}

// ---- active tiles -----------------------------------------------------------------------

TEST_F(C2DTileMap, OnlyActiveTileClassesAreConstructed) {
  c2dTileLayer* layer = newLayer(2, 1);
  // The counter is static and outlives a single test, so it starts from 0 here.
  c2dTileMapTestProbe::made() = 0;
  // The names cover existing classes that are no active tiles, a datablock class, the counting
  // probe, an unknown name and an empty one. All of them must fail with the same two messages, one
  // from the map and one from the layer.
  for (const char* name : {"GuiControl", "c2dSceneGraph", "c2dTileMap", "c2dActiveTileDatablock",
                           "c2dTileMapTestProbe", "NoSuchClass", ""}) {
    capture.clear();
    EXPECT_EQ(layer->setActiveTile(0, 0, name, ""), 0) << name;
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              std::string("c2dTileMap::createActiveTileNode() - Couldn't create c2dActiveTile class (") +
                                  name + ")",
                              "c2dTileLayer::setActiveTile() - Couldn't find create ActiveTile!"}));
  }
  // The class has to be judged before an object is built. Building one and deleting it on a failed
  // cast would leave the count at 1.
  EXPECT_EQ(c2dTileMapTestProbe::made(), 0);
  EXPECT_EQ(map->getTileNodes().size(), 0u);
  // The base class and both kinds are.
  for (const char* name : {"c2dActiveTile", "c2dGunTurret", "c2dTestTile"}) {
    // Each round uses the same cell, so every tile replaces the one before it and a single active
    // tile is left at the end.
    const S32 id = layer->setActiveTile(1, 0, name, "");
    ASSERT_GT(id, 0) << name;
    EXPECT_STREQ(Sim::findObject(SimObjectId(id))->getClassName(), name);
  }
  EXPECT_EQ(map->getActiveTiles().size(), 1u);
}

TEST_F(C2DTileMap, DatablockNamesAreAppliedBeforeRegistration) {
  Con::evaluate("datablock c2dActiveTileDatablock(PlainTiles) { defaultConfig = \"\"; };"
                "datablock c2dTestTileDatablock(TestTiles) { defaultConfig = \"\"; };");
  auto* plain = dynamic_cast<c2dActiveTileDatablock*>(Sim::findObject("PlainTiles"));
  auto* test = dynamic_cast<c2dActiveTileDatablock*>(Sim::findObject("TestTiles"));
  // Both datablocks must exist and be valid at the start, or the refusals below would have another
  // cause.
  ASSERT_TRUE(plain && test && plain->getIsValid() && test->getIsValid());
  c2dTileLayer* layer = newLayer(4, 1);

  // Two kinds of bad datablock behave differently. A name that finds nothing, or finds something
  // that is no tile datablock, only warns, and the tile is made without one. A datablock of the
  // wrong kind for c2dTestTile is rejected in onAdd, and no tile is made.
  struct Case {
    const char* className;
    const char* datablock;
    bool made;
    c2dActiveTileDatablock* expected;
    std::vector<std::string> warnings;
  } cases[] = {
      {"c2dGunTurret", "PlainTiles", true, plain, {}},
      {"c2dTestTile", "TestTiles", true, test, {}},
      {"c2dTestTile", "", true, nullptr, {}},
      {"c2dTestTile", "PlainTiles", false, nullptr,
       {"c2dTestTile::onAdd() - c2dTestTile Datablock is invalid! (UNKNOWN!)",
        "c2dTileLayer::setActiveTile() - Couldn't find create ActiveTile!"}},
      {"c2dGunTurret", "Missing", true, nullptr,
       {"c2dTileMap::createActiveTileNode() - Couldn't find c2dActiveTileDatablock (Missing)"}},
      {"c2dGunTurret", "TileWorld", true, nullptr,
       {"c2dTileMap::createActiveTileNode() - Couldn't find c2dActiveTileDatablock (TileWorld)"}},
  };
  for (const Case& c : cases) {
    capture.clear();
    const S32 id = layer->setActiveTile(0, 0, c.className, c.datablock);
    EXPECT_EQ(id > 0, c.made) << c.className << " " << c.datablock;
    EXPECT_EQ(warnings(), c.warnings) << c.className << " " << c.datablock;
    if (id > 0) {
      auto* tile = dynamic_cast<c2dActiveTile*>(Sim::findObject(SimObjectId(id)));
      ASSERT_NE(tile, nullptr);
      // The pointer is compared even when null is expected, so a tile cannot quietly keep a
      // datablock that was not found.
      EXPECT_EQ(tile->getDatablock(), c.expected);
    }
  }
  // A datablock no longer valid refuses the tile.
  plain->setIsValid(false);
  capture.clear();
  EXPECT_EQ(layer->setActiveTile(1, 0, "c2dGunTurret", "PlainTiles"), 0);
  EXPECT_EQ(warnings(), (std::vector<std::string>{"c2dActiveTile::onAdd() - c2dActiveTile Datablock is invalid! (PlainTiles)",
                                                  "c2dTileLayer::setActiveTile() - Couldn't find create ActiveTile!"}));
  EXPECT_EQ(map->getActiveTiles().size(), 1u);  // cell (0, 0) only
}

TEST_F(C2DTileMap, ActiveTilesAreResetUpdatedAndDeletedWithTheirCells) {
  c2dTileLayer* layer = newLayer(2, 1);
  auto* tile = dynamic_cast<c2dTestTile*>(Sim::findObject(SimObjectId(layer->setActiveTile(0, 0, "c2dTestTile", ""))));
  ASSERT_NE(tile, nullptr);
  EXPECT_TRUE(tile->isProperlyAdded());
  EXPECT_EQ(tile->getTime(), 0.0f);
  // After 40 ticks the time is 40 * 0.016 = 0.64. Thirty more bring the sum to 70 * 0.016 = 1.12,
  // which wraps at 1 to 0.12.
  ticks(40);
  // 40 ticks of 0.016 s: the time runs round once.
  EXPECT_NEAR(tile->getTime(), 0.64f, 1e-4f);
  ticks(30);
  EXPECT_NEAR(tile->getTime(), 0.12f, 1e-4f);
  EXPECT_LT(tile->getTime(), 1.0f);
  tile->setPhase(0.75f);
  tile->setTime(0.5f);
  EXPECT_FLOAT_EQ(tile->getPulse(), 0.25f);
  // A layer reset restarts it with new draws.
  const F32 oldRed = tile->getColour().red;
  // The reset works on the same tile object: its time returns to 0 and its colour is drawn again,
  // so the old red is saved beforehand for comparison.
  layer->resetLayer();
  EXPECT_EQ(tile->getTime(), 0.0f);
  EXPECT_NE(tile->getColour().red, oldRed);
  const SimObjectId id = tile->getId();
  layer->clearTile(0, 0);
  EXPECT_EQ(Sim::findObject(id), nullptr);
}

TEST_F(C2DTileMap, AScriptDeletedTileLeavesTheMapsLists) {
  c2dTileLayer* layer = newLayer(2, 1);
  const S32 a = layer->setActiveTile(0, 0, "c2dTestTile", "");
  const S32 b = layer->setActiveTile(1, 0, "c2dTestTile", "");
  ASSERT_EQ(map->getActiveTiles().size(), 2u);
  // The deletion bypasses the layer, so the map itself must drop the tile from its active list. A
  // stale entry there would be used on the next tick.
  Con::evaluate((std::to_string(a) + ".delete();").c_str());
  EXPECT_EQ(Sim::findObject(SimObjectId(a)), nullptr);
  ASSERT_EQ(map->getActiveTiles().size(), 1u);
  EXPECT_EQ(S32(map->getActiveTiles()[0]->getId()), b);
  // The cell keeps its node, which shows nothing now.
  EXPECT_EQ(layer->getTileTypeId(0, 0), cRootTileNode::ActiveNode);
  // Type and content must be checked separately: an ActiveNode cell can have no tile object behind
  // it.
  EXPECT_EQ(tileAt(layer, 0, 0), nullptr);
  ticks(5);  // the rest is still ticked
  // Five ticks of 0.016 s make 0.08, so the remaining tile was ticked once per tick after the list
  // had shrunk.
  EXPECT_NEAR(dynamic_cast<c2dTestTile*>(map->getActiveTiles()[0])->getTime(), 0.08f, 1e-5f);
  // Both calls meet the node whose tile is gone and must cope with the null pointer. Clearing then
  // frees that node, which leaves only the second cell's.
  layer->resetLayer();
  layer->clearTile(0, 0);
  EXPECT_EQ(map->getTileNodes().size(), 1u);
  map->deleteAllLayers();
  EXPECT_EQ(Sim::findObject(SimObjectId(b)), nullptr);
  EXPECT_EQ(map->getTileNodes().size(), 0u);
}

TEST_F(C2DTileMap, TheFirstTestTileDrawsPhaseThenBlueGreenRed) {
  // Seed and draws as tests/C2D/tiles/testTileDraws.py computes them on its own.
  std::ifstream file(CORVEX_SOURCE_DIR "/tests/fixtures/tiles/testTileFirstDraws.txt");
  S32 seed = 0;
  F32 phase = 0, blue = 0, green = 0, red = 0;
  // The values are read in the order of the draws: seed, phase, blue, green, red. A missing or
  // unreadable file ends the test here, before the shared generator is touched.
  ASSERT_TRUE(file >> seed >> phase >> blue >> green >> red);
  MRandomLCG& generator = MRandom::scene();
  // The generator is shared by the scene, so its state is saved here and put back right after the
  // tile is made, before an assertion can leave the test early.
  const S32 saved = generator.getState();
  generator.setSeed(seed);
  // Comes after seeding, so making the layer must not draw a number; one extra draw would shift
  // the phase and all the colours.
  c2dTileLayer* layer = newLayer(1, 1);
  auto* tile = dynamic_cast<c2dTestTile*>(Sim::findObject(SimObjectId(layer->setActiveTile(0, 0, "c2dTestTile", ""))));
  generator.setSeed(saved);
  ASSERT_NE(tile, nullptr);
  // The comparisons are exact on purpose: the same seed has to give the same floats, not merely
  // close ones.
  EXPECT_EQ(tile->getPhase(), phase);
  EXPECT_EQ(tile->getColour().blue, blue);
  EXPECT_EQ(tile->getColour().green, green);
  EXPECT_EQ(tile->getColour().red, red);
  EXPECT_EQ(tile->getColour().alpha, 1.0f);
}

TEST_F(C2DTileMap, ActiveTileRecords) {
  // These objects are made by script and sit in no cell, which is enough for saving and loading
  // their records.
  Con::evaluate("new c2dTestTile(StoredTest); new c2dGunTurret(StoredTurret); new c2dActiveTile(StoredBase);");
  auto* test = dynamic_cast<c2dTestTile*>(Sim::findObject("StoredTest"));
  auto* turret = dynamic_cast<c2dGunTurret*>(Sim::findObject("StoredTurret"));
  auto* base = dynamic_cast<c2dActiveTile*>(Sim::findObject("StoredBase"));
  ASSERT_TRUE(test && turret && base);
  test->setTime(0.375f);
  char buffer[64];
  char again[64];
  // The length is given because the text contains zero bytes, at which a plain C string would end.
  // The four letters are followed by the version 1 as a 32-bit number, lowest byte first.
  const std::string head("2DAT\x01\x00\x00\x00", 8);
  // The bytes of 0x3EC00000, lowest first, which is 0.375 as an IEEE single.
  const std::string time("\x00\x00\xc0\x3e", 4);  // 0.375f
  // A derived class writes its parent's record first and then its own header. The base tile thus
  // takes 8 bytes, the turret 16, and the test tile 16 plus 4 for the time, 20 in all.
  struct Case {
    c2dActiveTile* tile;
    std::string bytes;
  } cases[] = {{base, head}, {turret, head + head}, {test, head + head + time}};
  for (const Case& c : cases) {
    MemStream stream(sizeof buffer, buffer);
    ASSERT_TRUE(c.tile->saveStream(stream, 3));
    EXPECT_EQ(std::string(buffer, stream.getPosition()), c.bytes) << c.tile->getClassName();
    // The same key writes nothing; a new one writes again.
    MemStream second(sizeof again, again);
    // The object remembers the key of its last save, so being reached twice within one save writes
    // it once. The call still reports success, and callers cannot tell from the result whether
    // bytes were written.
    EXPECT_TRUE(c.tile->saveStream(second, 3));
    EXPECT_EQ(second.getPosition(), 0u);
    EXPECT_TRUE(c.tile->saveStream(second, 4));
    EXPECT_EQ(std::string(again, second.getPosition()), c.bytes);
  }
  // Reading back: the time only; a wrong identifier or version is refused.
  c2dLoadedObjects loaded;
  {
    // The last four bytes are 0x3E800000, or 0.25, which differs from the 0.375 set above, so the
    // check shows that the time was really read.
    const std::string bytes = head + head + std::string("\x00\x00\x80\x3e", 4);
    // The cast is needed because the stream takes a non-const buffer; the flags open it for
    // reading only, so the string is not written to.
    MemStream stream(bytes.size(), const_cast<char*>(bytes.data()), true, false);
    // The phase is not part of the record. Setting it first shows that loading leaves it alone.
    test->setPhase(0.5f);
    EXPECT_TRUE(test->loadStream(stream, scene, loaded, false));
    EXPECT_EQ(test->getTime(), 0.25f);
    EXPECT_EQ(test->getPhase(), 0.5f);
  }
  capture.clear();
  {
    // The first header is valid, so the base part loads and the turret has to reject its own one.
    // The class name in the warning tells which level refused.
    const std::string bytes = head + std::string("2DTL\x01\x00\x00\x00", 8);
    MemStream stream(bytes.size(), const_cast<char*>(bytes.data()), true, false);
    EXPECT_FALSE(turret->loadStream(stream, scene, loaded, false));
  }
  {
    // The identifier is right here and only the version is unknown, which gives a different
    // message from a wrong identifier.
    const std::string bytes = std::string("2DAT\x02\x00\x00\x00", 8);
    MemStream stream(bytes.size(), const_cast<char*>(bytes.data()), true, false);
    EXPECT_FALSE(base->loadStream(stream, scene, loaded, false));
  }
  EXPECT_EQ(warnings(), (std::vector<std::string>{"c2dGunTurret::loadStream() - Invalid Stream Header ID!",
                                                  "c2dActiveTile::loadStream() - Could not find handler for Version 2!"}));
}

}  // namespace c2dTileMapTest
