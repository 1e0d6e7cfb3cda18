// Tile nodes that need compiled image maps (a real GL context under Xvfb and
// Mesa): static and animated nodes and their sharing, one controller for an
// animation shown in two layers, a random walk of tile steps checked against
// counts taken from the cells, and active tiles drawing into a cell, read
// back from the frame buffer. Each case runs on its own server
// (tests/C2D/Tests.cmake); without a display they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "console/simManager.h"
#include "core/iTickable.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"
#include "C2D/pictureWindowFixture.h"
#include "testUtil.h"

namespace c2dTileMapX11Test {

// Fixture for the cases below. SetUp installs a private tick state, builds the datablocks and one
// scene, and takes that scene's global tile map as map. The static helpers reach into cells,
// advance time and read pixels, so a case can compare the map's node lists with what the layers
// really hold.
struct C2DTileMapX11 : corvex::test::PictureWindowFixture {
  C2DTileMapX11() : PictureWindowFixture("tilesx11", "Tiles Test") {}
  ITickable::TickState tickState;
  ITickable::TickState* savedTicks = nullptr;
  // Tells TearDown whether there is a tick state to put back. savedTicks alone can't say so, since
  // it is also null when SetUp stopped early.
  bool ticksSwapped = false;
  c2dSceneGraph* scene = nullptr;
  c2dTileMap* map = nullptr;

  void SetUp() override {
    PictureWindowFixture::SetUp();
    // A skipped or failed base SetUp returns only from its own function, so it has to be tested
    // here before anything below relies on the window or the console.
    if (IsSkipped() || HasFatalFailure()) return;
    savedTicks = ITickable::setTickState(&tickState);
    ticksSwapped = true;
    // TileFrames cuts the same picture as TileCells but is a datablock of its own. Animations use
    // only TileFrames, so their usage count can be checked apart from the static tiles'. TileBlink
    // shows two frames in 0.5 s, which is 0.25 s for each.
    Con::evaluate(
        "datablock c2dImageMapDatablock(TileCells) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
        " cellHeight = 16; filterMode = NONE; };"
        "datablock c2dImageMapDatablock(TileQuarters) { imageName = \"quarters\"; imageMode = FULL;"
        " filterMode = NONE; };"
        "datablock c2dImageMapDatablock(TileFrames) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
        " cellHeight = 16; };"
        "datablock c2dAnimationDatablock(TileSpin) { imageMap = TileFrames; animationTime = 1; };"
        "datablock c2dAnimationDatablock(TileBlink) { imageMap = TileFrames; animationFrames = \"0 1\";"
        " animationTime = 0.5; };"
        "new c2dSceneGraph(TileScene);");
    scene = find<c2dSceneGraph>("TileScene");
    ASSERT_NE(scene, nullptr);
    map = dynamic_cast<c2dTileMap*>(scene->getGlobalTileMap());
    ASSERT_NE(map, nullptr);
    // The cases depend on these totals: frames 0 to 3 are valid for TileCells and 4 is the first
    // bad one, while TileQuarters has only frame 0.
    ASSERT_EQ(imageMap("TileCells")->getFrameTotal(), 4u);
    ASSERT_EQ(imageMap("TileQuarters")->getFrameTotal(), 1u);
    // Drops whatever the setup logged, so that warnings() starts with the messages a case causes
    // itself.
    cap.clear();
  }

  void TearDown() override {
    if (!root.empty()) c2dSceneGraph::setDefaultSceneGraph(nullptr);
    PictureWindowFixture::TearDown();
    // Restored last, so the private tick state is still the current one while the base class tears
    // down. It must not stay installed afterwards, because tickState is a member and dies with the
    // fixture.
    if (ticksSwapped) ITickable::setTickState(savedTicks);
  }

  static c2dImageMapDatablock* imageMap(const char* name) { return find<c2dImageMapDatablock>(name); }
  // createTileLayer hands back an object id, which is looked up and cast here. The result is null
  // if no such object exists or it is not a tile layer. The position arguments are tile counts,
  // and each tile is 2 by 2.
  c2dTileLayer* newLayer(c2dTileMap* owner, U32 x, U32 y) {
    return dynamic_cast<c2dTileLayer*>(Sim::findObject(SimObjectId(owner->createTileLayer(x, y, 2.0f, 2.0f))));
  }
  // Gives null for an empty cell and also when the lookup fails, so a caller who must tell the two
  // apart has to check the position first.
  static cRootTileNode* nodeAt(c2dTileLayer* layer, U32 x, U32 y) {
    cTileCell* cell = nullptr;
    return layer->getTile(x, y, cell) && cell ? cell->tileNode : nullptr;
  }
  // Texts of the captured lines of level 1, in the order they were logged. Callers compare the
  // whole list, so an extra, missing or reordered warning fails the case.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& line : cap.entries())
      if (line.level == 1) out.push_back(line.text);
    return out;
  }
  // Advances by a whole number of ticks, so no remainder is carried into a later call.
  static void ticks(U32 n) { ITickable::advanceTime(n * ITickable::TickMs); }

  // World (0, 0) to (64, 48) over the 640 x 480 window, y down; texturing on
  // and GL_MODULATE, as a layer hands them to its active tiles.
  static void worldView() {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing 48 as bottom and 0 as top turns y downwards. One world unit is 10 pixels, so a cell
    // corner at (10, 20) lands on window pixel (100, 200).
    glOrtho(0, 64, 48, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  // The colour at window pixel (x, y), y down.
  static std::vector<int> pixel(int x, int y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    // GL counts rows from the bottom of the 480, so y = 0 reads row 479 and y = 479 reads row 0.
    // Alpha is read but left out of the result.
    glReadPixels(x, 479 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  // What a tile leaves behind: texturing on and the colour white.
  static void expectTexturingAndWhite() {
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    F32 colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
  }
};

TEST_F(C2DTileMapX11, StaticNodesAreSharedByImageMapAndFrameAcrossLayers) {
  c2dTileLayer* a = newLayer(map, 3, 3);
  c2dTileLayer* b = newLayer(map, 3, 3);
  c2dImageMapDatablock* cells = imageMap("TileCells");
  const U32 base = cells->getUsageCount();  // a preloaded map holds one of its own
  // Three cells but two nodes: frame 2 is shown in both layers and shares one, frame 1 gets its
  // own.
  ASSERT_TRUE(a->setStaticTile(0, 0, "TileCells", 2));
  ASSERT_TRUE(b->setStaticTile(2, 1, "TileCells", 2));
  ASSERT_TRUE(b->setStaticTile(0, 0, "TileCells", 1));
  ASSERT_EQ(map->getTileNodes().size(), 2u);
  cRootTileNode* shared = nodeAt(a, 0, 0);
  EXPECT_EQ(nodeAt(b, 2, 1), shared);
  EXPECT_EQ(shared->refCount, 2);
  EXPECT_EQ(a->getTileTypeId(0, 0), cRootTileNode::StaticNode);
  EXPECT_EQ(cells->getUsageCount(), base + 2);  // one per node
  a->clearTile(0, 0);
  EXPECT_EQ(shared->refCount, 1);
  // This drops the last reference, and the node leaves the map's list. The pointer in shared must
  // not be read after this line.
  b->clearTile(2, 1);
  EXPECT_EQ(map->getTileNodes().size(), 1u);
  EXPECT_EQ(cells->getUsageCount(), base + 1);

  // Refusals empty the cell they were to fill.
  cap.clear();
  // A valid tile goes in first, so that the refused frame 4 on the next line can be seen to empty
  // the cell.
  ASSERT_TRUE(a->setStaticTile(1, 1, "TileCells", 3));
  EXPECT_FALSE(a->setStaticTile(1, 1, "TileCells", 4));
  EXPECT_EQ(a->getTileTypeId(1, 1), cRootTileNode::NoNode);
  EXPECT_FALSE(a->setStaticTile(1, 1, "NoSuchMap", 0));
  EXPECT_FALSE(a->setStaticTile(1, 1, "TileSpin", 0));
  // The layer is 3 wide, so x runs from 0 to 2 and 3 is the first position outside.
  EXPECT_FALSE(a->setStaticTile(3, 0, "TileCells", 0));
  EXPECT_FALSE(a->setAnimatedTile(1, 1, "TileCells", false));
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{
                "c2dTileLayer::setStaticTile() - Invalid Frame selected for c2dImageMapDatablock Datablock! "
                "(TileCells, 4)",
                "c2dTileLayer::setStaticTile() - c2dImageMapDatablock Datablock is invalid! (NoSuchMap)",
                "c2dTileLayer::setStaticTile() - c2dImageMapDatablock Datablock is invalid! (TileSpin)",
                "c2dTileLayer::setStaticTile() - Invalid Tile Position! (3, 0)",
                "c2dTileLayer::setAnimatedTile() - Invalid c2dAnimationDatablock datablock (TileCells)"}));
  // What remains is the node for frame 1 in layer b; none of the refusals left one behind.
  EXPECT_EQ(map->getTileNodes().size(), 1u);

  // A deleted image map's node is matched no more: the next cell gets a new one.
  Con::evaluate("datablock c2dImageMapDatablock(Doomed : TileCells) { imageMode = CELL; };");
  ASSERT_TRUE(a->setStaticTile(0, 2, "Doomed", 0));
  Con::evaluate("Doomed.delete(); datablock c2dImageMapDatablock(Doomed : TileCells) { imageMode = CELL; };");
  // Same name and same frame as the cell at (0, 2), but the datablock behind the name is a new
  // object. Nodes are therefore matched by the datablock itself and not by its name.
  ASSERT_TRUE(a->setStaticTile(1, 2, "Doomed", 0));
  EXPECT_NE(nodeAt(a, 0, 2), nodeAt(a, 1, 2));
  // The layers go with this call, so a and b can't be used below.
  map->deleteAllLayers();
  EXPECT_EQ(map->getTileNodes().size(), 0u);
  EXPECT_EQ(cells->getUsageCount(), base);
}

TEST_F(C2DTileMapX11, AnimatedNodesSharedOrUniqueAndOneControllerPerAnimation) {
  c2dTileLayer* a = newLayer(map, 4, 1);
  c2dTileLayer* b = newLayer(map, 4, 1);
  // The last argument asks for a node of the cell's own. Two such requests for one animation give
  // two nodes, each with its own controller.
  ASSERT_TRUE(a->setAnimatedTile(0, 0, "TileSpin", true));
  ASSERT_TRUE(a->setAnimatedTile(1, 0, "TileSpin", true));
  EXPECT_NE(nodeAt(a, 0, 0), nodeAt(a, 1, 0));
  EXPECT_EQ(map->getAnimationControllers().size(), 2u);
  // A shared request takes the first of them in the node list.
  ASSERT_TRUE(b->setAnimatedTile(3, 0, "TileSpin", false));
  EXPECT_EQ(nodeAt(b, 3, 0), map->getTileNodes()[0]);
  EXPECT_EQ(map->getTileNodes()[0]->refCount, 2);
  EXPECT_EQ(a->getTileTypeId(0, 0), cRootTileNode::AnimationNode);
  map->deleteAllLayers();
  EXPECT_EQ(map->getAnimationControllers().size(), 0u);

  // One animation in two layers: one controller, 0.016 s a tick.
  a = newLayer(map, 2, 2);
  b = newLayer(map, 2, 2);
  ASSERT_TRUE(a->setAnimatedTile(1, 1, "TileBlink", false));
  ASSERT_TRUE(b->setAnimatedTile(0, 1, "TileBlink", false));
  ASSERT_EQ(map->getAnimationControllers().size(), 1u);
  c2dAnimationController* controller = map->getAnimationControllers()[0];
  EXPECT_EQ(static_cast<cAnimationTileNode*>(nodeAt(b, 0, 1))->animationController, controller);
  // Ten ticks of 0.016 s make 0.16 s, still inside the first 0.25 s. A controller advanced once
  // for each layer would read 0.32 s here and already show the second frame.
  ticks(10);
  EXPECT_NEAR(controller->getTime(), 0.16f, 1e-5f);
  EXPECT_EQ(controller->getCurrentFrame(), 0);
  ticks(6);  // 0.256 s: the second frame of a 0.5 s, two-frame animation
  EXPECT_EQ(controller->getCurrentFrame(), 1);
  // A layer reset restarts the controller once per cell that shows it.
  a->resetLayer();
  EXPECT_EQ(controller->getTime(), 0.0f);
}

// Random tile steps over two maps of two layers each; after every step the
// database must match what the cells hold.
TEST_F(C2DTileMapX11, RandomStepsKeepTheNodeDatabaseInStepWithTheCells) {
  Con::evaluate("new c2dTileMap(PropMap) { scenegraph = TileScene; };");
  c2dTileMap* maps[2] = {map, find<c2dTileMap>("PropMap")};
  ASSERT_EQ(maps[1]->getSceneGraph(), scene);
  // Held through SimObjectPtr, which turns null when its object is deleted. The check after
  // maps[1] is deleted relies on that to pass over the layers that went with it.
  std::vector<SimObjectPtr<c2dTileLayer>> layers = {newLayer(maps[0], 3, 2), newLayer(maps[0], 2, 3),
                                                    newLayer(maps[1], 3, 3), newLayer(maps[1], 1, 4)};
  c2dImageMapDatablock* staticMaps[2] = {imageMap("TileCells"), imageMap("TileQuarters")};
  c2dImageMapDatablock* animationFrames = imageMap("TileFrames");
  const char* staticNames[2] = {"TileCells", "TileQuarters"};
  const char* animations[2] = {"TileSpin", "TileBlink"};
  const char* classes[3] = {"c2dTestTile", "c2dGunTurret", "GuiControl"};
  // Preloaded maps hold uses of their own.
  std::map<const c2dImageMapDatablock*, U32> baseUses;
  // Taken before the first tile is set, so each later count is this base plus what the nodes and
  // controllers add.
  for (c2dImageMapDatablock* im : {staticMaps[0], staticMaps[1], animationFrames}) baseUses[im] = im->getUsageCount();

  // Rebuilds the expected state from the cells alone and compares both maps with it: reference
  // counts, the lists of controllers and active tiles, and the image maps' usage counts. An ASSERT
  // in here leaves only the lambda, so the caller has to look at HasFatalFailure.
  auto check = [&](int step) {
    SCOPED_TRACE("after step " + std::to_string(step));
    // Declared outside the loop over the maps because an image map's usage count covers the nodes
    // of both.
    std::map<const c2dImageMapDatablock*, U32> staticUses;
    for (c2dTileMap* m : maps) {
      std::map<cRootTileNode*, S32> refs;
      for (const SimObjectPtr<c2dTileLayer>& ptr : layers) {
        c2dTileLayer* layer = ptr;
        if (!layer || !layer->hasGrid()) continue;
        const bool inThisMap = m->hasTileLayer(layer);
        for (U32 y = 0; y < layer->getTileCountY(); ++y)
          for (U32 x = 0; x < layer->getTileCountX(); ++x) {
            cRootTileNode* node = nodeAt(layer, x, y);
            if (!node) continue;
            // Taking a layer out of its map must empty its cells, since the nodes belong to the
            // map's database.
            ASSERT_TRUE(layer->isInTileMap()) << "a layer outside its map holds a cell";
            if (inThisMap) ++refs[node];
          }
      }
      std::set<std::pair<const c2dImageMapDatablock*, U32>> staticKeys;
      std::set<c2dAnimationController*> controllers;
      std::set<c2dActiveTile*> tiles;
      ASSERT_EQ(refs.size(), m->getTileNodes().size());
      for (cRootTileNode* node : m->getTileNodes()) {
        // Has to come before refs[node] below, which would otherwise add a zero entry for a node
        // that no cell shows.
        ASSERT_EQ(refs.count(node), 1u) << "a node no cell shows";
        EXPECT_EQ(node->refCount, refs[node]);
        if (node->nodeType == cRootTileNode::StaticNode) {
          auto* s = static_cast<cStaticTileNode*>(node);
          // insert reports false when the pair is already present, which means this map made a
          // second node for a frame it already had.
          EXPECT_TRUE(staticKeys.insert({s->imageMap.get(), s->frame}).second) << "two nodes for one frame";
          ++staticUses[s->imageMap.get()];
        } else if (node->nodeType == cRootTileNode::AnimationNode) {
          controllers.insert(static_cast<cAnimationTileNode*>(node)->animationController);
        } else if (c2dActiveTile* tile = static_cast<cActiveTileNode*>(node)->activeTile) {
          tiles.insert(tile);
          EXPECT_TRUE(tile->isProperlyAdded());
        }
      }
      const auto& listed = m->getAnimationControllers();
      EXPECT_EQ(std::set<c2dAnimationController*>(listed.begin(), listed.end()), controllers);
      // The set comparison above hides duplicates: a list of A, A, B gives the same set as A, B.
      // Comparing the sizes catches a controller listed twice.
      EXPECT_EQ(listed.size(), controllers.size());
      const auto& active = m->getActiveTiles();
      EXPECT_EQ(std::set<c2dActiveTile*>(active.begin(), active.end()), tiles);
      EXPECT_EQ(active.size(), tiles.size());
    }
    for (c2dImageMapDatablock* im : staticMaps)
      EXPECT_EQ(im->getUsageCount(), baseUses[im] + staticUses[im]) << im->getName();
    U32 playing = 0;
    for (c2dTileMap* m : maps) playing += m->getAnimationControllers().size();
    // Playing animations are counted by controller, not by cell: five cells sharing one node add a
    // single use of TileFrames.
    EXPECT_EQ(animationFrames->getUsageCount(), baseUses[animationFrames] + playing);
  };

  // The fixed seed makes a run of the same build repeat its steps, so a reported step number can
  // be reached again. Adding or removing a pick call changes every step that follows it.
  std::mt19937 random(20261215);
  auto pick = [&](U32 n) { return U32(random() % n); };
  for (int step = 0; step < 600; ++step) {
    c2dTileLayer* layer = layers[pick(U32(layers.size()))];
    if (!layer) continue;
    // The + 1 lets the position fall one past the edge: a width of 3 gives x from 0 to 3, so
    // refused positions are part of the walk.
    const U32 x = pick(layer->getTileCountX() + 1), y = pick(layer->getTileCountY() + 1);
    switch (pick(11)) {
      case 0:
      case 1:
        // Frames 0 to 4 are drawn, so TileCells refuses one in five and TileQuarters, with its
        // single frame, four in five. A refusal must leave the counts right too.
        layer->setStaticTile(x, y, staticNames[pick(2)], pick(5));
        break;
      case 2:
      case 3:
        layer->setAnimatedTile(x, y, animations[pick(2)], pick(3) == 0);
        break;
      case 4:
        layer->setActiveTile(x, y, classes[pick(3)], "");
        break;
      case 5:
        layer->clearTile(x, y);
        break;
      case 6:
        // New sizes run from 1 to 4 each way, so a layer may shrink and lose cells whose
        // references have to be given back.
        layer->resizeLayer(1 + pick(4), 1 + pick(4));
        break;
      case 7:
        if (pick(4) == 0) layer->clearLayer();
        break;
      case 8:
        // A layer already taken out has no map and is left alone until step 9 adds it to one.
        if (c2dTileMap* owner = layer->getTileMap()) owner->removeTileLayer(layer);
        break;
      case 9:
        // The map is drawn without regard to where the layer is now, so this may bring back a
        // loose layer, name the map it is already in, or name the other one.
        maps[pick(2)]->addTileLayer(layer);
        break;
      case 10: {
        // A script deletes some map's active tile.
        c2dTileMap* m = maps[pick(2)];
        // The size test also protects pick, which would divide by zero for an empty list.
        if (m->getActiveTiles().size()) m->getActiveTiles()[pick(m->getActiveTiles().size())]->deleteObject();
        break;
      }
    }
    if (pick(8) == 0) ticks(1);
    check(step);
    if (HasFatalFailure()) return;
  }
  // Deleting a map takes its layers; the other map's remain whole.
  maps[1]->deleteObject();
  Con::evaluate("new c2dTileMap(PropMapAfter) { scenegraph = TileScene; };");
  maps[1] = find<c2dTileMap>("PropMapAfter");
  check(600);
  map->deleteAllLayers();
  // Layers outside a map hold no cells, so once the remaining map's layers are gone the counts
  // must be back at their base.
  for (c2dImageMapDatablock* im : staticMaps) EXPECT_EQ(im->getUsageCount(), baseUses[im]);
  EXPECT_EQ(animationFrames->getUsageCount(), baseUses[animationFrames]);
}

// ---- active tiles drawn into a cell ------------------------------------------------------

TEST_F(C2DTileMapX11, TestTileFillsItsCellWithThePulsingColour) {
  c2dTileLayer* layer = newLayer(map, 1, 1);
  auto* tile = dynamic_cast<c2dTestTile*>(Sim::findObject(SimObjectId(layer->setActiveTile(0, 0, "c2dTestTile", ""))));
  ASSERT_NE(tile, nullptr);
  // Fixing phase and time makes the pulse predictable: at time 0 the brightness equals the phase,
  // so a channel of 0.8 is drawn as 0.8 * 0.75 * 255 = 153.
  tile->setPhase(0.75f);
  tile->setTime(0.0f);
  const Point2F corners[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  worldView();
  tile->renderTile(RectF(0, 0, 64, 48), RectF(0, 0, 64, 48), corners);
  expectTexturingAndWhite();
  const ColorF& c = tile->getColour();
  // The cell covers pixels 100 to 300 both ways, so this is its centre, while (50, 50) below lies
  // outside and must keep the clear colour. The tolerance of 2 allows for rounding to 8 bits.
  const std::vector<int> inside = pixel(200, 200);
  EXPECT_NEAR(inside[0], c.red * 0.75f * 255.0f, 2.0);
  EXPECT_NEAR(inside[1], c.green * 0.75f * 255.0f, 2.0);
  EXPECT_NEAR(inside[2], c.blue * 0.75f * 255.0f, 2.0);
  EXPECT_EQ(pixel(50, 50), (std::vector<int>{0, 0, 0}));
}

TEST_F(C2DTileMapX11, GunTurretTurnsTowardsItsTarget) {
  c2dTileLayer* layer = newLayer(map, 1, 1);
  auto* turret =
      dynamic_cast<c2dGunTurret*>(Sim::findObject(SimObjectId(layer->setActiveTile(0, 0, "c2dGunTurret", ""))));
  ASSERT_NE(turret, nullptr);
  Con::evaluate("new c2dSceneObject(TurretTarget);");
  auto* target = find<c2dSceneObject>("TurretTarget");
  // Corners run clockwise from the top left as seen on screen. The centre is (20, 30), level with
  // the first target and straight below the second.
  const Point2F corners[4] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
  const RectF view(0, 0, 64, 48);

  // Nothing without a picture or a target.
  worldView();
  turret->renderTile(view, view, corners);
  ASSERT_TRUE(turret->setImageMap("TileQuarters", 0));
  turret->renderTile(view, view, corners);
  // One read covers both draws, the one without a picture and the one with a picture but no
  // target, because nothing is cleared between them.
  EXPECT_EQ(pixel(200, 300), (std::vector<int>{0, 0, 0}));

  // Target straight to the right: a quarter turn counter-clockwise, the
  // picture's top edge (red, green) along the cell's left side.
  target->setPosition(Point2F(50, 30));
  ASSERT_TRUE(turret->setTrackObject("TurretTarget"));
  worldView();
  turret->renderTile(view, view, corners);
  expectTexturingAndWhite();
  // The four samples are the middles of the cell's quarters. Upright, the picture has red and
  // green on top and blue and white below; the quarter turn brings green to the top left, red to
  // the bottom left, white to the top right and blue to the bottom right.
  EXPECT_EQ(pixel(150, 250), (std::vector<int>{0, 255, 0}));      // top-left: green
  EXPECT_EQ(pixel(150, 350), (std::vector<int>{255, 0, 0}));      // bottom-left: red
  EXPECT_EQ(pixel(250, 250), (std::vector<int>{255, 255, 255}));  // top-right: white
  EXPECT_EQ(pixel(250, 350), (std::vector<int>{0, 0, 255}));      // bottom-right: blue

  // Straight above: upright.
  target->setPosition(Point2F(20, 0));
  worldView();
  turret->renderTile(view, view, corners);
  EXPECT_EQ(pixel(150, 250), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(250, 350), (std::vector<int>{255, 255, 255}));

  // A deleted target draws nothing; so does a deleted image map.
  target->deleteObject();
  // Clears the frame, since the picture from the last draw would otherwise still be there and hide
  // whether the turret drew.
  worldView();
  turret->renderTile(view, view, corners);
  EXPECT_EQ(pixel(200, 300), (std::vector<int>{0, 0, 0}));
  // A live target is set again first, so that the deleted image map is the only reason left for
  // drawing nothing.
  Con::evaluate("new c2dSceneObject(TurretTarget2) { Position = \"50 30\"; };");
  ASSERT_TRUE(turret->setTrackObject("TurretTarget2"));
  Con::evaluate("TileQuarters.delete();");
  EXPECT_EQ(turret->getImageMap(), nullptr);
  worldView();
  turret->renderTile(view, view, corners);
  EXPECT_EQ(pixel(200, 300), (std::vector<int>{0, 0, 0}));
  expectTexturingAndWhite();
}

TEST_F(C2DTileMapX11, GunTurretMethodsAndMessages) {
  Con::evaluate("new c2dGunTurret(Turret); new SimObject(NotInAScene); new c2dSceneObject(InAScene);");
  auto* turret = find<c2dGunTurret>("Turret");
  cap.clear();
  // The rows run in order on one turret and build on each other: the first needs a turret without
  // an image map, and setFrame(3) needs the TileCells set in the row before it.
  struct Case {
    const char* script;
    const char* result;
    const char* warning;  // null: none
  } cases[] = {
      {"Turret.setFrame(0)", "0",
       "c2dGunTurret::setFrame() - Cannot set Frame without existing c2dImageMapDatablock Datablock!"},
      {"Turret.setImageMap(\"\")", "0", nullptr},
      {"Turret.setImageMap(NoSuchMap)", "0",
       "c2dGunTurret::setImageMap() - c2dImageMapDatablock Datablock is invalid! (NoSuchMap)"},
      {"Turret.setImageMap(TileCells, -1)", "0",
       "c2dGunTurret::setImageMap() - Invalid Frame #-1 for c2dImageMapDatablock Datablock! (TileCells)"},
      {"Turret.setImageMap(TileCells, 4)", "0",
       "c2dGunTurret::setImageMap() - Invalid Frame #4 for c2dImageMapDatablock Datablock! (TileCells)"},
      {"Turret.setImageMap(TileCells, 2)", "1", nullptr},
      {"Turret.setFrame(3)", "1", nullptr},
      {"Turret.setTrackObject(NotInAScene)", "0", "c2dGunTurret::setTrackObject() - Track Object is invalid! (NotInAScene)"},
      {"Turret.setTrackObject(InAScene)", "1", nullptr},
  };
  for (const Case& c : cases) {
    cap.clear();
    // The result is copied into a std::string so that the texts are compared and not the pointers.
    EXPECT_EQ(std::string(Con::evaluate((std::string("return ") + c.script + ";").c_str())), c.result) << c.script;
    EXPECT_EQ(warnings(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.script;
  }
  cap.clear();
  // Kept out of the table because its message contains the turret's id, which is known only at run
  // time.
  Con::evaluate("Turret.setFrame(4);");
  EXPECT_EQ(warnings(), std::vector<std::string>{"c2dGunTurret::setFrame() - Invalid Frame #4 for "
                                                 "c2dImageMapDatablock Datablock! (" +
                                                 std::string(turret->getIdString()) + ")"});
  // The refused frame 4 leaves the turret as the table left it, with frame 3 of TileCells.
  EXPECT_EQ(turret->getFrame(), 3u);
  EXPECT_EQ(turret->getImageMap(), imageMap("TileCells"));
}

}  // namespace c2dTileMapX11Test
