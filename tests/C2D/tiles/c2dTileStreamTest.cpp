// Tile layer and tile map records without a display (active-tile cells need
// no image map): round trips, shared settings, damaged and cut records, cells
// that cannot load again, failing writers and callbacks that delete the map,
// a layer or the scene in the middle of a read. Image-map and animation cells
// are in the golden files (tileFiles.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

namespace c2dTileStreamTest {

using corvex::test::SimTest;

class C2DTileStream : public SimTest {
 protected:
  // The fixture's own tick state takes the place of the current one before any scene is made, and
  // the previous one is remembered for TearDown().
  void SetUp() override {
    SimTest::SetUp();
    mSaved = ITickable::setTickState(&mState);
    Con::evaluate("new c2dSceneGraph(StreamWorld);");
    scene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("StreamWorld"));
    ASSERT_NE(scene, nullptr);
    map = dynamic_cast<c2dTileMap*>(scene->getGlobalTileMap());
    ASSERT_NE(map, nullptr);
    capture.clear();
  }
  // The order matters. The victim variable is emptied first so that the deleting callback is
  // disarmed. The tick state is put back only after Sim::shutdown(), so the objects go away under
  // the state they were created with, and it must be put back before the fixture ends, because
  // mState is its member.
  void TearDown() override {
    Con::setVariable("$tileStreamVictim", "");
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    Sim::shutdown();
    ITickable::setTickState(mSaved);
    SimTest::TearDown();
  }
  c2dTileLayer* layerOf(S32 id) { return dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(id))); }
  // The cell size differs between the axes, so a record that mixes up x and y shows in the size
  // checks.
  c2dTileLayer* newLayer(U32 x, U32 y) { return layerOf(map->createTileLayer(x, y, 2.0f, 3.0f)); }
  // Null for an empty cell as well as for one outside the grid, so tests can compare against null
  // to see that a cell is empty.
  static cTileCell* cellOf(c2dTileLayer* layer, U32 x, U32 y) {
    cTileCell* cell = nullptr;
    return layer->getTile(x, y, cell) ? cell : nullptr;
  }
  // The node type is checked first because the static cast is valid only for active-tile nodes;
  // any other cell gives null.
  static c2dActiveTile* tileAt(c2dTileLayer* layer, U32 x, U32 y) {
    cTileCell* cell = cellOf(layer, x, y);
    if (!cell || cell->tileNode->nodeType != cRootTileNode::ActiveNode) return nullptr;
    return static_cast<cActiveTileNode*>(cell->tileNode)->activeTile;
  }
  // Writes into a zeroed buffer of 64 KiB by default and returns only the bytes up to the stream's
  // position. Without ok a failed save fails the test; with it the outcome goes to the caller, who
  // may expect the failure.
  template <class T>
  static std::string save(T* object, U32 size = 1 << 16, bool* ok = nullptr) {
    std::string buffer(size, '\0');
    MemStream stream(size, buffer.data());
    // Every call raises a new save key, because an object saved again under the same key writes
    // nothing.
    const bool written = object->saveStream(stream, c2dSceneGraph::raiseSaveKey(), 0);
    if (ok) *ok = written;
    else EXPECT_TRUE(written);
    return buffer.substr(0, stream.getPosition());
  }
  template <class T>
  bool load(T* object, const std::string& bytes) {
    MemStream stream(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    c2dLoadedObjects loaded;
    return object->loadStream(stream, scene, loaded, true);
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& line : capture.entries())
      if (line.level == 1) out.push_back(line.text);
    return out;
  }
  // Matches a part of a warning, so the tests need not repeat its full text.
  bool warned(const std::string& text) const {
    for (const std::string& line : warnings())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // A 3 x 2 layer: a test tile with every cell setting at (0, 0), a turret
  // at (2, 1), a test tile at (1, 0); the rest empty.
  c2dTileLayer* filledLayer() {
    // The tiles go in first because the cell setters refuse an empty cell. The settings differ
    // between x and y wherever they can, so swapped axes would be noticed.
    c2dTileLayer* layer = newLayer(3, 2);
    EXPECT_NE(layer->setActiveTile(0, 0, "c2dTestTile", ""), 0);
    EXPECT_NE(layer->setActiveTile(1, 0, "c2dTestTile", ""), 0);
    EXPECT_NE(layer->setActiveTile(2, 1, "c2dGunTurret", ""), 0);
    layer->setTileScript(0, 0, "go();");
    layer->setTileCustomData(0, 0, "gold 5");
    layer->setTileFlip(0, 0, true, false);
    layer->setTileCollisionActive(0, 0, true);
    const Point2F triangle[3] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {0.0f, 1.0f}};
    layer->setTileCollisionPolyCustom(0, 0, 3, triangle);
    // Set straight on the cell, to see whether the flag survives a save and a load.
    cellOf(layer, 0, 0)->scriptActioned = 1;
    layer->setWrap(true, false);
    layer->setPanPosition(1.5f, -2.0f);
    layer->setAutoPan(0.25f, 4.0f);
    return layer;
  }
  // Cuts off what comes before the first layer body, so two records can be compared from there to
  // the end. If there is no "2DTL" at all, substr() throws and the test fails.
  static std::string fromLayerBody(const std::string& bytes) { return bytes.substr(bytes.find("2DTL")); }

  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
  c2dSceneGraph* scene = nullptr;
  c2dTileMap* map = nullptr;
};

TEST_F(C2DTileStream, ALayerRecordReadsBackWithEveryCellSetting) {
  c2dTileLayer* source = filledLayer();
  const std::string bytes = save(source);
  // Column by column: (0, 0), (0, 1) empty, (1, 0), (1, 1) empty, (2, 0) empty, (2, 1).
  c2dTileLayer* copy = newLayer(1, 1);
  // The copy starts as a 1 x 1 layer, so its counts and cells can only come from the record.
  ASSERT_TRUE(load(copy, bytes));
  EXPECT_EQ(copy->getTileCountX(), 3u);
  EXPECT_EQ(copy->getTileCountY(), 2u);
  EXPECT_EQ(copy->getTileSizeX(), 2.0f);
  EXPECT_EQ(copy->getTileSizeY(), 3.0f);
  EXPECT_TRUE(copy->getWrapX());
  EXPECT_FALSE(copy->getWrapY());
  EXPECT_EQ(copy->getPanPosition().x, 1.5f);
  // The pan used for drawing must follow the loaded one too, not keep the value from before the
  // read.
  EXPECT_EQ(copy->getRenderPanPosition().y, -2.0f);
  EXPECT_EQ(copy->getAutoPan().y, 4.0f);
  cTileCell* cell = cellOf(copy, 0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_STREQ(tileAt(copy, 0, 0)->getClassName(), "c2dTestTile");
  EXPECT_STREQ(tileAt(copy, 2, 1)->getClassName(), "c2dGunTurret");
  // The copy owns a tile of its own and does not share the source's.
  EXPECT_NE(tileAt(copy, 0, 0), tileAt(source, 0, 0));
  EXPECT_STREQ(cell->script, "go();");
  EXPECT_STREQ(cell->customData, "gold 5");
  EXPECT_EQ(cell->flipX, 1);
  EXPECT_EQ(cell->flipY, 0);
  EXPECT_EQ(cell->collisionActive, 1);
  // A record read alone keeps the script-actioned flag; file loads reset it.
  EXPECT_EQ(cell->scriptActioned, 1);
  EXPECT_EQ(cell->physics->getLocalCollisionPolygon().size(), 3u);
  EXPECT_EQ(cellOf(copy, 0, 1), nullptr);
  EXPECT_EQ(cellOf(copy, 2, 0), nullptr);
  // Its own record is the same layer body.
  EXPECT_EQ(fromLayerBody(save(copy)), fromLayerBody(bytes));
  // Six cells: three empty ones cost a byte each.
  c2dTileLayer* empty = newLayer(3, 2);
  const std::string emptyBody = fromLayerBody(save(empty));
  // The 8 bytes are the identifier and the version. The 34 are two counts, two cell sizes, two
  // pans and two auto pans at 4 bytes each, plus one byte for each wrap flag. Then comes one byte
  // for each of the six empty cells.
  EXPECT_EQ(emptyBody.size(), 8u + 34u + 6u);
}

TEST_F(C2DTileStream, DamagedRecordsAreRefusedKeepingTheCellsReadSoFar) {
  const std::string bytes = save(filledLayer());
  // Past the 4-byte identifier and the 4-byte version. From here the counts are at 0 and 4, the
  // cell sizes at 8 and 12, the pans at 18 and 22 and the auto pans at 26 and 30.
  const size_t body = bytes.find("2DTL") + 8;
  // The second test tile is the one at (1, 0). Damage there comes after cell (0, 0) has been read
  // in full.
  const size_t second = bytes.find("c2dTestTile", bytes.find("c2dTestTile") + 1);
  ASSERT_NE(second, std::string::npos);
  // A class name is stored behind a byte with its length. The splice therefore starts one byte
  // before the name and writes a new length, or every later field would be read from the wrong
  // place; 11 is the length of "c2dTestTile".
  auto rename = [&](const std::string& name) {
    std::string out = bytes.substr(0, second - 1) + char(name.size()) + name + bytes.substr(second + 11);
    return out;
  };
  // Copied bytewise because the fields are not aligned: the pan at 22, for instance, is not on a
  // multiple of 4.
  auto patchF32 = [&](size_t at, F32 value) {
    std::string out = bytes;
    std::memcpy(&out[at], &value, 4);
    return out;
  };
  auto patchU32 = [&](size_t at, U32 value) {
    std::string out = bytes;
    std::memcpy(&out[at], &value, 4);
    return out;
  };
  const F32 nan = std::nanf(""), inf = INFINITY;
  // The first test tile's time follows its two "2DAT" headers.
  const size_t time = bytes.find("2DAT") + 16;
  // firstCellKept is true where the damage lies after the first cell. The pair 65536 x 65536 is
  // chosen because its product, 2 to the power 32, wraps to 0 in 32 bits and would slip past a
  // plain product check. With 4000 rows the record claims 12000 cells, and even empty ones need a
  // byte each.
  struct Case {
    const char* what;
    std::string bytes;
    const char* warning;
    bool firstCellKept;
  } cases[] = {
      {"a group class", rename("SimGroup"), "Couldn't create c2dActiveTile class (SimGroup)", true},
      {"a control class", rename("GuiControl"), "Couldn't create c2dActiveTile class (GuiControl)", true},
      {"a scene graph class", rename("c2dSceneGraph"), "Couldn't create c2dActiveTile class (c2dSceneGraph)", true},
      {"65536 x 65536 cells", patchU32(body + 4, 65536) .replace(body, 4, std::string("\0\0\1\0", 4)),
       "Damaged record: 65536 x 65536 tiles!", false},
      {"more cells than bytes", patchU32(body + 4, 4000), "Damaged record: 3 x 4000 tiles!", false},
      {"a size that is no number", patchF32(body + 8, nan), "tile sizes and pans must be finite", false},
      {"an endless pan", patchF32(body + 22, inf), "tile sizes and pans must be finite", false},
      {"an endless auto pan", patchF32(body + 30, -inf), "tile sizes and pans must be finite", false},
      {"an endless test tile time", patchF32(time, inf), "the time must be finite", false},
      {"a wrong identifier", bytes.substr(0, body - 8) + "2DTX" + bytes.substr(body - 4),
       "c2dTileLayer::loadStream() - Invalid Stream Header ID!", false},
      {"an unknown version", patchU32(body - 4, 4), "c2dTileLayer::loadStream() - Could not find handler for Version 4!",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture.clear();
    c2dTileLayer* layer = newLayer(1, 1);
    // Counted after the new layer is made, so a difference can only come from objects the failed
    // read left behind.
    const U32 objectsBefore = scene->getSceneObjectCount();
    EXPECT_FALSE(load(layer, c.bytes));
    EXPECT_TRUE(warned(c.warning)) << ::testing::PrintToString(warnings());
    EXPECT_EQ(scene->getSceneObjectCount(), objectsBefore);
    if (c.firstCellKept) {
      ASSERT_NE(tileAt(layer, 0, 0), nullptr);
      EXPECT_STREQ(cellOf(layer, 0, 0)->script, "go();");
      // Reading stopped at this cell, so it must be empty and not half filled.
      EXPECT_EQ(cellOf(layer, 1, 0), nullptr);
    }
  }
}

TEST_F(C2DTileStream, EveryCutOfARecordFails) {
  const std::string bytes = save(filledLayer());
  c2dTileLayer* layer = newLayer(1, 1);
  // Tries every shorter length from nothing to one byte short. All attempts go into the same
  // layer, so the full load at the end also shows that failed reads leave it usable.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(load(layer, bytes.substr(0, n))) << n;
  EXPECT_TRUE(load(layer, bytes));
}

TEST_F(C2DTileStream, AnUnknownNodeTypeLeavesItsCellEmpty) {
  const std::string bytes = save(filledLayer());
  // The first cell: occupied, type 2, class, datablock and tile record, then its body.
  const std::string head = std::string("\x01\x02\x00\x00\x00\x0b", 6) + "c2dTestTile";
  const size_t cell = bytes.find(head);
  ASSERT_NE(cell, std::string::npos);
  const size_t bodyAt = bytes.find("2DPM", cell);
  // The cell becomes occupied with node type 9, and everything up to its "2DPM" is dropped, so the
  // cell's body follows the unknown type directly.
  const std::string patched = bytes.substr(0, cell) + std::string("\x01\x09\x00\x00\x00", 5) + bytes.substr(bodyAt);
  c2dTileLayer* layer = newLayer(1, 1);
  // The read succeeds because the body of the unknown cell is still consumed, which leaves the
  // stream at the start of the next cell. The two later tiles show this.
  ASSERT_TRUE(load(layer, patched));
  EXPECT_EQ(cellOf(layer, 0, 0), nullptr);
  EXPECT_NE(tileAt(layer, 1, 0), nullptr);
  EXPECT_NE(tileAt(layer, 2, 1), nullptr);
}

TEST_F(C2DTileStream, ACellWhoseTileIsGoneIsSavedEmptyAndTheRecordLoads) {
  c2dTileLayer* layer = filledLayer();
  layer->assignName("Ground");
  // Deleting the tile object directly, not through the layer, leaves a cell that is still occupied
  // but has nothing to show.
  tileAt(layer, 1, 0)->deleteObject();
  capture.clear();
  const std::string bytes = save(layer);
  EXPECT_EQ(warnings(), (std::vector<std::string>{"c2dTileLayer::saveStream() - Tile (1, 0) of layer 'Ground' shows "
                                                  "nothing that can be loaded; saved as an empty tile."}));
  c2dTileLayer* copy = newLayer(1, 1);
  // The cell was written as an empty one and not left half written, so the cells after it still
  // read correctly.
  ASSERT_TRUE(load(copy, bytes));
  EXPECT_NE(tileAt(copy, 0, 0), nullptr);
  EXPECT_EQ(cellOf(copy, 1, 0), nullptr);
  EXPECT_NE(tileAt(copy, 2, 1), nullptr);
}

TEST_F(C2DTileStream, AMapRecordHoldsItsLayersInOrder) {
  c2dTileLayer* first = filledLayer();
  // A setting of the scene object underneath the layer, to show that the map's record carries it
  // along with the grid.
  first->setLayer(7);
  c2dTileLayer* second = newLayer(2, 2);
  second->setActiveTile(1, 1, "c2dGunTurret", "");
  const std::string bytes = save(map);
  // The map's own record, then "2DTM" 2 and the layer count.
  const size_t header = bytes.find("2DTM");
  ASSERT_NE(header, std::string::npos);
  // Both numbers are 4 bytes with the low byte first, and the length 12 keeps the zero bytes in
  // the expected string.
  EXPECT_EQ(bytes.substr(header, 12), std::string("2DTM\x02\x00\x00\x00\x02\x00\x00\x00", 12));
  Con::evaluate("new c2dSceneGraph(OtherWorld);");
  auto* other = dynamic_cast<c2dSceneGraph*>(Sim::findObject("OtherWorld"));
  ASSERT_NE(other, nullptr);
  auto* otherMap = dynamic_cast<c2dTileMap*>(other->getGlobalTileMap());
  MemStream stream(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
  c2dLoadedObjects loaded;
  // Read into another scene's map, so the layers must be attached to the scene and map passed in
  // and not to those they were saved from.
  ASSERT_TRUE(otherMap->loadStream(stream, other, loaded, true));
  ASSERT_EQ(otherMap->getTileLayerCount(), 2u);
  c2dTileLayer* a = otherMap->getLayers()[0];
  c2dTileLayer* b = otherMap->getLayers()[1];
  EXPECT_EQ(a->getSceneGraph(), other);
  EXPECT_TRUE(a->getIsChild());
  EXPECT_EQ(a->getTileMap(), otherMap);
  EXPECT_EQ(a->getLayer(), 7);
  EXPECT_EQ(a->getTileCountX(), 3u);
  EXPECT_NE(tileAt(a, 2, 1), nullptr);
  EXPECT_NE(tileAt(b, 1, 1), nullptr);
  // Its own save gives the same layers again.
  EXPECT_EQ(fromLayerBody(save(otherMap)), fromLayerBody(bytes));
  // A save under the same key writes nothing; a writer that fails fails the save.
  for (U32 size : {4u, 100u, U32(bytes.size() - 1)}) {
    // Starts as true, so the check passes only if save() really reports a failure. The sizes end
    // the buffer after 4 bytes, after 100 and one byte before the end.
    bool ok = true;
    save(map, size, &ok);
    EXPECT_FALSE(ok) << size;
  }
}

TEST_F(C2DTileStream, CallbacksDeletingThingsMidReadEndTheReadAsAFailure) {
  filledLayer();
  newLayer(2, 1);
  const std::string bytes = save(map);
  // Runs for each layer the read adds to a scene and deletes the layer itself or the object whose
  // id is in the variable. It is defined after the source layers exist, and an empty variable
  // makes it do nothing.
  Con::evaluate("function c2dTileLayer::onAddToScene(%this, %scene) {"
                "  if ($tileStreamVictim $= \"layer\") %this.delete();"
                "  else if ($tileStreamVictim !$= \"\") $tileStreamVictim.delete(); }");
  for (const char* victim : {"layer", "map", "scene"}) {
    SCOPED_TRACE(victim);
    Con::evaluate("new c2dSceneGraph(Doomed);");
    // Held through SimObjectPtr, which turns null when its object is deleted. A plain pointer
    // would dangle after the callback, and the checks below rely on the null.
    SimObjectPtr<c2dSceneGraph> doomed(dynamic_cast<c2dSceneGraph*>(Sim::findObject("Doomed")));
    ASSERT_TRUE(doomed);
    SimObjectPtr<c2dTileMap> target(dynamic_cast<c2dTileMap*>(doomed->getGlobalTileMap()));
    const std::string name = victim;
    // The layer has no id yet at this point, so a keyword stands for it; the map and the scene are
    // named by their ids.
    Con::setVariable("$tileStreamVictim", name == "layer"   ? "layer"
                                          : name == "map" ? target->getIdString()
                                                          : doomed->getIdString());
    MemStream stream(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    c2dLoadedObjects loaded;
    EXPECT_FALSE(target->loadStream(stream, doomed, loaded, true));
    // Disarmed before the clean-up, so the callback cannot delete anything more.
    Con::setVariable("$tileStreamVictim", "");
    if (name == "layer") {
      // The record holds two layers. The first deletes itself and the read ends there, so the
      // second is not added either.
      EXPECT_EQ(target->getTileLayerCount(), 0u);
    } else {
      // Null for both remaining victims: deleting the scene takes its tile map with it.
      EXPECT_FALSE(target);
    }
    // The scene is still there when the layer or the map was the victim. It goes now so that the
    // next round's lookup of "Doomed" finds the new scene.
    if (doomed) doomed->deleteObject();
  }
}

TEST_F(C2DTileStream, ASceneRecordCarriesTheGlobalTileMapWithItsLayers) {
  filledLayer();
  std::string buffer(1 << 16, '\0');
  MemStream out(U32(buffer.size()), buffer.data());
  ASSERT_TRUE(scene->saveStream(out, c2dSceneGraph::raiseSaveKey(), 1));
  const std::string bytes = buffer.substr(0, out.getPosition());
  // One entry: the map, whose record holds its layer.
  EXPECT_NE(bytes.find(std::string("\x0a" "c2dTileMap", 11)), std::string::npos);
  // The map is found above by its name behind the length byte 10. The layer's class name must be
  // absent: layers are written inside the map's record only, and an entry of their own would load
  // them a second time.
  EXPECT_EQ(bytes.find("c2dTileLayer"), std::string::npos);
  EXPECT_NE(bytes.find("2DTM"), std::string::npos);
  Con::evaluate("new c2dSceneGraph(LoadedWorld);");
  auto* loadedScene = dynamic_cast<c2dSceneGraph*>(Sim::findObject("LoadedWorld"));
  ASSERT_NE(loadedScene, nullptr);
  MemStream in(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
  c2dLoadedObjects loaded;
  ASSERT_TRUE(loadedScene->loadStream(in, loadedScene, loaded, 0));
  std::vector<c2dSceneObject*> objects;
  loadedScene->getSceneObjects(objects);
  c2dTileMap* loadedMap = nullptr;
  // The new scene may hold a tile map of its own besides the loaded one, so the loaded map is
  // recognised by having layers.
  for (c2dSceneObject* object : objects)
    if (auto* m = dynamic_cast<c2dTileMap*>(object); m && m->getTileLayerCount()) loadedMap = m;
  ASSERT_NE(loadedMap, nullptr);
  c2dTileLayer* layer = loadedMap->getLayers()[0];
  EXPECT_EQ(layer->getSceneGraph(), loadedScene);
  ASSERT_NE(tileAt(layer, 0, 0), nullptr);
  // A scene load keeps the script-actioned flag.
  EXPECT_EQ(cellOf(layer, 0, 0)->scriptActioned, 1);
}

}  // namespace c2dTileStreamTest
