// Tile layers drawn by the real skidlark in a window on the test's own X
// server (tests/C2D/Tests.cmake runs each case on a fresh Xvfb), the window
// grabbed with ImageMagick. The cell pictures (one colour a frame) come from
// tests/scripts/files/sprites/make-pictures, the icons from
// tests/scripts/files/tiles/make-pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"
#include "C2D/sceneUnderX.h"

namespace c2dTileLayerXvfbTest {

using corvex::test::SkidlarkUnderX;
using Picture = corvex::test::WindowPicture;

// The window shows the world from (0, 0) to (640, 480): one unit a pixel.
// layer(x, y, countX, countY, size) makes a layer of the global tile map
// whose grid fills its area, top-left corner at (x, y).
const std::string kPrelude = sceneUnderX::sceneWindowScript("Tiles Under X") + R"(
datablock c2dImageMapDatablock(CellsMap) {
  imageName = "cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
datablock c2dImageMapDatablock(QuartersMap) {
  imageName = "quarters"; imageMode = FULL; filterMode = NONE; filterPad = false;
};
datablock c2dImageMapDatablock(Icons4) {
  imageName = "icons4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
datablock c2dImageMapDatablock(Icons2) {
  imageName = "icons2"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
$map = World.getGlobalTileMap();
function layer(%x, %y, %cx, %cy, %size) {
  %l = $map.createTileLayer(%cx, %cy, %size, %size);
  %l.Size = %cx * %size SPC %cy * %size;
  %l.Position = %x + %cx * %size / 2 SPC %y + %cy * %size / 2;
  return %l;
}
)" + sceneUnderX::kHoldScript + R"(
// Each cell of row %y shows frame (column mod 4): red, green, blue, yellow.
function fillRow(%l, %y) {
  for (%x = 0; %x < %l.getTileCountX(); %x++) %l.setStaticTile(%x, %y, CellsMap, %x % 4);
}
)";

class TileRun : public sceneUnderX::SceneRunUnderX {
 public:
  explicit TileRun(const std::string& body, bool readyAfterStart = true)
      : SceneRunUnderX("tiletree", "Tiles Under X") {
    corvex::test::runCommand("cp " CORVEX_SOURCE_DIR "/tests/scripts/files/sprites/*.png " CORVEX_SOURCE_DIR
                             "/tests/scripts/files/tiles/*.png '" +
                             tree() + "/'");
    start(kPrelude + body + (readyAfterStart ? "\nschedule(700, 0, \"echo\", \"picture ready\");\n" : "\n"));
  }
};

using Expect = sceneUnderX::ColourAt;
using sceneUnderX::expectColours;

// A line on a pixel border may light the pixel on either side of it.
void expectLineAt(const Picture& picture, int x, int y, bool vertical, const char* colour) {
  const std::string a = picture.at(x, y);
  const std::string b = vertical ? picture.at(x - 1, y) : picture.at(x, y - 1);
  EXPECT_TRUE(SkidlarkUnderX::near(a, colour) || SkidlarkUnderX::near(b, colour))
      << (vertical ? "vertical" : "horizontal") << " line at " << x << "," << y << ": " << a << " / " << b;
}
void expectNoLineAt(const Picture& picture, int x, int y, bool vertical) {
  EXPECT_EQ(picture.at(x, y), "#000000") << x << "," << y;
  EXPECT_EQ(vertical ? picture.at(x - 1, y) : picture.at(x, y - 1), "#000000") << x << "," << y;
}

using namespace sceneUnderX::fullColours;
const char* const kOrange = "#FF8000";
const char* const kGrid = "#000080";

// Layers 4 x 1 of 32-unit cells with their left edge at x 40, so the window
// clip is the layer's own.
TEST(C2DTileLayerProgram, PansSplitWrapAndClipAtTheLayersEdges) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
%a = layer(40, 0, 4, 1, 32); fillRow(%a, 0); %a.setWrap(true, false); %a.setPanPosition(-40, 0);
%b = layer(40, 40, 4, 1, 32); fillRow(%b, 0); %b.setWrap(true, false); %b.setPanPosition(-32, 0);
%c = layer(40, 80, 4, 1, 32); fillRow(%c, 0); %c.setWrap(true, true); %c.setPanPosition(384, -96);
%d = layer(40, 120, 4, 1, 32); fillRow(%d, 0); %d.setWrap(true, false); %d.setPanPosition(-256, 0);
%e = layer(40, 160, 4, 1, 32); fillRow(%e, 0); %e.setPanPosition(64, 0); %e.setGridActive(true);
%f = layer(40, 200, 3, 2, 32); %f.setGridActive(true);
// A pan beyond any integer: on a wrapping axis it is reduced first.
%g = layer(40, 280, 4, 1, 32); fillRow(%g, 0); %g.setWrap(true, false); %g.setPanPosition(32 * 4 * 1e12, 0);
%h = layer(40, 320, 4, 1, 32); fillRow(%h, 0); %h.setPanPosition(1e30, 0);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  // Pan -1.25 cells: column 2 (count - 2) shows a quarter, three quarters cut off to the left.
  expectColours(p, {{36, 16, kBlack}, {44, 16, kBlue}, {60, 16, kYellow}, {90, 16, kRed}, {120, 16, kGreen},
                    {160, 16, kBlue}, {172, 16, kBlack}});
  // Pan -1.0: one cell early by a whole cell, which lies outside the clip.
  expectColours(p, {{36, 56, kBlack}, {44, 56, kYellow}, {76, 56, kRed}, {110, 56, kGreen}, {140, 56, kBlue},
                    {172, 56, kBlack}});
  // Whole layer widths (and heights) of pan, either way: as no pan.
  for (int y : {96, 136, 296})
    expectColours(p, {{44, y, kRed}, {76, y, kGreen}, {108, y, kBlue}, {140, y, kYellow}, {166, y, kYellow}});
  // No wrap, +2 cells: columns 2 and 3 first, two empty cells after, grid over all four.
  expectColours(p, {{48, 176, kBlue}, {80, 176, kYellow}, {120, 176, kBlack}, {150, 176, kBlack}});
  for (int x : {40, 72, 104, 136}) expectLineAt(p, x, 184, true, kGrid);
  expectLineAt(p, 120, 160, false, kGrid);
  // Grid of an empty 3 x 2 layer: one line per column and row; none on the far edges.
  for (int x : {40, 72, 104}) expectLineAt(p, x, 250, true, kGrid);
  for (int y : {200, 232}) expectLineAt(p, 90, y, false, kGrid);
  expectNoLineAt(p, 136, 220, true);
  expectNoLineAt(p, 120, 264, false);
  expectColours(p, {{56, 216, kBlack}, {120, 248, kBlack}});
  // A pan beyond the integer range on an axis that does not wrap shows nothing.
  expectColours(p, {{44, 336, kBlack}, {100, 336, kBlack}, {160, 336, kBlack}});
}

// More cells of one picture than one draw of a run takes (4,096): the run
// goes in parts, and the cells after the first part are where they belong.
TEST(C2DTileLayerProgram, ARunOfMoreThanFourThousandCellsIsDrawnWhole) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
%a = layer(0, 200, 128, 40, 4);
for (%y = 0; %y < 40; %y++) fillRow(%a, %y);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  for (int row : {0, 31, 32, 39}) {
    const int y = 200 + row * 4 + 2;
    expectColours(p, {{2, y, kRed}, {6, y, kGreen}, {10, y, kBlue}, {14, y, kYellow}, {498, y, kRed},
                      {510, y, kYellow}, {516, y, kBlack}});
  }
}

// Sizes and pans from scripts that no grid can be drawn with (1e39 is
// infinite as a float): nothing shows,
// nothing is said, and a sound layer drawn after them is whole. Cells far
// below a pixel on a wrapping layer are not walked one by one either.
TEST(C2DTileLayerProgram, UnusableSizesAndPansDrawNothingSilently) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
for (%i = 0; %i < 5; %i++) {
  %size = getWord("0 -32 1e39 -1e39 1e-30", %i);
  %l = layer(40 + 40 * %i, 40, 1, 1, 32); %l.setStaticTile(0, 0, CellsMap, 0); %l.setTileSize(%size);
  %l.setWrap(true, true); %l.setGridActive(true);
  %t = layer(40 + 40 * %i, 100, 1, 1, 32); %t.setStaticTile(0, 0, CellsMap, 0); %t.setTileSize(%size);
  %t.setWrap(true, true); %t.Rotation = 20;
}
%p = layer(40, 160, 1, 1, 32); %p.setStaticTile(0, 0, CellsMap, 0); %p.setPanPosition(1e39, 0);
%q = layer(80, 160, 1, 1, 32); %q.setStaticTile(0, 0, CellsMap, 0); %q.setPanPosition(0, -1e39);
%q.setWrap(true, true);
%sound = layer(40, 220, 1, 1, 32); %sound.setStaticTile(0, 0, CellsMap, 1); %sound.setLayer(0);
echo("sizes: ", %l.getTileSizeX(), " ", %t.getTileSizeX());
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  EXPECT_EQ(run.output().find("c2dTileLayer"), std::string::npos) << run.output();
  for (int i = 0; i < 5; ++i)
    for (int y : {56, 116}) expectColours(p, {{56 + 40 * i, y, kBlack}, {44 + 40 * i, y - 12, kBlack}});
  expectColours(p, {{56, 176, kBlack}, {96, 176, kBlack}, {56, 236, kGreen}});
}

TEST(C2DTileLayerProgram, FlipsTurnThePictureAndAlmostNoRotationStaysAxisAligned) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
%n = layer(40, 40, 1, 1, 64); %n.setStaticTile(0, 0, QuartersMap, 0);
%x = layer(140, 40, 1, 1, 64); %x.setStaticTile(0, 0, QuartersMap, 0); %x.setTileFlip(0, 0, true, false);
%xy = layer(240, 40, 1, 1, 64); %xy.setStaticTile(0, 0, QuartersMap, 0); %xy.setTileFlip(0, 0, true, true);
// Half a cell of pan: axis-aligned the cell is cut at the layer's left
// edge; turned, the grid is laid from the corner and the cell drawn whole.
%t = layer(100, 200, 1, 1, 32); %t.setStaticTile(0, 0, CellsMap, 0); %t.setPanPosition(16, 0);
%t.Rotation = 0.00005;
%r = layer(300, 200, 1, 1, 32); %r.setStaticTile(0, 0, CellsMap, 1); %r.setPanPosition(16, 0);
%r.Rotation = 0.001;
echo("rotations ", %t.Rotation > 0, " ", %r.Rotation > 0);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  EXPECT_NE(run.output().find("rotations 1 1"), std::string::npos) << run.output();
  // Plain: red green / blue white.
  expectColours(p, {{56, 56, kRed}, {88, 56, kGreen}, {56, 88, kBlue}, {88, 88, kWhite}});
  // Flip X: green red / white blue.
  expectColours(p, {{156, 56, kGreen}, {188, 56, kRed}, {156, 88, kWhite}, {188, 88, kBlue}});
  // Both: half a turn, the quad in place.
  expectColours(p, {{256, 56, kWhite}, {288, 56, kBlue}, {256, 88, kGreen}, {288, 88, kRed},
                    {236, 56, kBlack}, {308, 88, kBlack}});
  expectColours(p, {{90, 216, kBlack}, {104, 216, kRed}, {112, 216, kRed}, {124, 216, kBlack}});
  expectColours(p, {{290, 216, kGreen}, {310, 216, kGreen}, {320, 216, kBlack}});
}

TEST(C2DTileLayerProgram, IconsAndCursorInPlace) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
%a = layer(40, 40, 4, 1, 32);
for (%i = 0; %i < 3; %i++) %a.setStaticTile(%i, 0, CellsMap, 0);
%a.setTileCustomData(0, 0, "data");
%a.setTileScript(1, 0, "script");
%a.setTileCustomData(2, 0, "data");
%a.setTileScript(2, 0, "script");
%a.setTileIcons(Icons4);
%a.setCustomIconActive(true);
%a.setScriptIconActive(true);
%a.setCursorIconActive(true, 1000);
%a.setCursorPosition(3, 0);
// Two cells wrapped twice over the area: the cursor follows the unwrapped indices.
%w = layer(40, 100, 2, 1, 32); %w.Size = "128 32"; %w.Position = "104 116"; %w.setWrap(true, false);
%w.setStaticTile(0, 0, CellsMap, 1); %w.setStaticTile(1, 0, CellsMap, 1);
%w.setTileIcons(Icons4); %w.setCursorIconActive(true, 1000); %w.setCursorPosition(0, 0);
%v = layer(40, 140, 2, 1, 32); %v.Size = "128 32"; %v.Position = "104 156"; %v.setWrap(true, false);
%v.setStaticTile(0, 0, CellsMap, 1); %v.setStaticTile(1, 0, CellsMap, 1); %v.setPanPosition(-64, 0);
%v.setTileIcons(Icons4); %v.setCursorIconActive(true, 1000); %v.setCursorPosition(0, 0);
// With two icon frames the cursor is the last.
%two = layer(40, 200, 1, 1, 32); %two.setTileIcons(Icons2); %two.setCursorIconActive(true, 1000);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  // Custom data: the top-right quarter; script: the top-left quarter.
  expectColours(p, {{64, 48, kMagenta}, {48, 48, kRed}, {64, 64, kRed}, {48, 64, kRed}});
  expectColours(p, {{80, 48, kCyan}, {96, 48, kRed}, {80, 64, kRed}});
  expectColours(p, {{112, 48, kCyan}, {128, 48, kMagenta}, {120, 64, kRed}});
  // The cursor over an empty cell.
  expectColours(p, {{142, 44, kOrange}, {152, 56, kOrange}, {166, 70, kOrange}});
  // Only the copy at the layer's corner, then only the copy the pan moved there.
  expectColours(p, {{56, 116, kOrange}, {88, 116, kGreen}, {120, 116, kGreen}, {152, 116, kGreen}});
  expectColours(p, {{56, 156, kGreen}, {88, 156, kGreen}, {120, 156, kOrange}, {152, 156, kGreen}});
  expectColours(p, {{56, 216, kCyan}});
}

// 16 ms ticks; a blink period of 0.2 s hides the cursor at the 13th tick and
// shows it again at the 26th. The scene is paused for each grab.
TEST(C2DTileLayerProgram, CursorBlinksWithSceneTime) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
$timeAdvance = 16;
%a = layer(40, 40, 1, 1, 32); %a.setStaticTile(0, 0, CellsMap, 2);
%a.setTileIcons(Icons4); %a.setCursorIconActive(true, 0.2); %a.setCursorPosition(0, 0);
World.UseUpdateCallback = true;
$ticks = 0;
function World::onUpdateSceneTick(%this) {
  $ticks++;
  if ($ticks == 6 || $ticks == 20 || $ticks == 30) {
    World.setScenePause(true);
    hold("paused at " @ $ticks, "resume");
  }
}
function resume() { World.setScenePause(false); }
)",
              false);
  Picture p;
  ASSERT_TRUE(run.grab(p, "paused at 6")) << run.output();
  expectColours(p, {{56, 56, kOrange}});
  ASSERT_TRUE(run.grab(p, "paused at 20")) << run.output();
  expectColours(p, {{56, 56, kBlue}});
  ASSERT_TRUE(run.grab(p, "paused at 30")) << run.output();
  expectColours(p, {{56, 56, kOrange}});
}

TEST(C2DTileLayerProgram, CollisionDisplayOutlinesCollisionActiveCells) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
%a = layer(40, 40, 3, 1, 64);
%a.setStaticTile(0, 0, CellsMap, 2); %a.setStaticTile(1, 0, CellsMap, 2); %a.setStaticTile(2, 0, CellsMap, 2);
%a.setTileCollisionActive(0, 0, true);
%a.setTileCollisionActive(2, 0, true);
// Half-size outlines keep the lines off the layer's clipped edges.
%a.setTileCollisionScale(0, 0, "0.5 0.5");
%a.setTileCollisionScale(2, 0, "0.5 0.5");
%a.setTileCollisionScale(1, 0, "0.5 0.5");
World.setDebugOn(5);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  // Squares of 32 about the cell centres (72, 72) and (200, 72).
  for (int x : {72, 200}) {
    expectLineAt(p, x - 16, 72, true, kGreen);
    expectLineAt(p, x + 16, 72, true, kGreen);
    expectLineAt(p, x, 56, false, kGreen);
    expectLineAt(p, x, 88, false, kGreen);
    expectColours(p, {{x, 72, kBlue}, {x - 24, 72, kBlue}, {x, 46, kBlue}});
  }
  // The middle cell is not collision-active.
  expectColours(p, {{120, 72, kBlue}, {119, 72, kBlue}, {136, 56, kBlue}, {136, 55, kBlue}, {152, 72, kBlue}});
}

TEST(C2DTileLayerProgram, SharedAnimatedCellsChangeTogether) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
$timeAdvance = 16;
datablock c2dImageMapDatablock(FramesMap) {
  imageName = "cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
datablock c2dAnimationDatablock(Blink) { imageMap = FramesMap; animationFrames = "0 1"; animationTime = 0.5; };
%a = layer(40, 40, 3, 1, 32);
%a.setAnimatedTile(0, 0, Blink, false);
%a.setAnimatedTile(2, 0, Blink, false);
%b = layer(40, 100, 1, 1, 32);
%b.setAnimatedTile(0, 0, Blink, false);
World.UseUpdateCallback = true;
$ticks = 0;
function World::onUpdateSceneTick(%this) {
  $ticks++;
  if ($ticks == 4 || $ticks == 20) {
    World.setScenePause(true);
    hold("paused at " @ $ticks, "resume");
  }
}
function resume() { World.setScenePause(false); }
)",
              false);
  Picture p;
  ASSERT_TRUE(run.grab(p, "paused at 4")) << run.output();
  expectColours(p, {{56, 56, kRed}, {88, 56, kBlack}, {120, 56, kRed}, {56, 116, kRed}});
  ASSERT_TRUE(run.grab(p, "paused at 20")) << run.output();
  expectColours(p, {{56, 56, kGreen}, {88, 56, kBlack}, {120, 56, kGreen}, {56, 116, kGreen}});
}

TEST(C2DTileLayerProgram, TestTileAndTurretDrawIntoTheirCells) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
new c2dSceneObject(Target) { scenegraph = World; Position = "600 72"; Size = "1 1"; };
%a = layer(40, 40, 3, 1, 64);
$tester = %a.setActiveTile(0, 0, c2dTestTile, "");
$turret = %a.setActiveTile(1, 0, c2dGunTurret, "");
echo("turret ", $turret.setImageMap(QuartersMap, 0), " ", $turret.setTrackObject(Target));
%a.setStaticTile(2, 0, CellsMap, 2);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  EXPECT_NE(run.output().find("turret 1 1"), std::string::npos) << run.output();
  // The test tile fills its cell with one colour.
  const std::string tile = p.at(72, 72);
  EXPECT_EQ(p.at(44, 44), tile);
  EXPECT_EQ(p.at(100, 100), tile);
  EXPECT_EQ(p.at(36, 72), kBlack);
  // The turret turned a quarter towards the target on its right.
  expectColours(p, {{116, 56, kGreen}, {116, 88, kRed}, {148, 56, kWhite}, {148, 88, kBlue}});
  // The cell after the active tiles as usual.
  expectColours(p, {{200, 72, kBlue}});
}

// A 4 x 4 layer of 32-unit cells turned 30 degrees about (320, 240); cell
// (i, j) shows frame (i + 2j) mod 4.
TEST(C2DTileLayerProgram, TurnedLayerShowsEachCellAtItsCentre) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
%a = layer(256, 176, 4, 4, 32);
for (%j = 0; %j < 4; %j++) for (%i = 0; %i < 4; %i++) %a.setStaticTile(%i, %j, CellsMap, (%i + 2 * %j) % 4);
%a.Rotation = 30;
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  const char* colours[4] = {kRed, kGreen, kBlue, kYellow};
  const double a = 30.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const double lx = -64 + 32 * i + 16, ly = -64 + 32 * j + 16;
      const int x = int(std::lround(320 + c * lx - s * ly)), y = int(std::lround(240 + s * lx + c * ly));
      expectColours(p, {{x, y, colours[(i + 2 * j) % 4]}});
    }
  // Outside the turned square: the corners of its bounding box.
  expectColours(p, {{320 - 85, 240 - 85, kBlack}, {320 + 85, 240 + 85, kBlack}, {320 + 85, 240 - 85, kBlack}});
}

// 32 units a second: 25 ticks of 16 ms pan 12.8 units, less whatever part
// of the last tick the frame interpolated away. setPanPosition jumps.
TEST(C2DTileLayerProgram, AutoPanMovesPerTickAndSetPanPositionJumps) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
$timeAdvance = 16;
%a = layer(40, 40, 4, 1, 32); fillRow(%a, 0); %a.setWrap(true, false); %a.setAutoPan(32, 0);
$a = %a;
World.UseUpdateCallback = true;
$ticks = 0;
function World::onUpdateSceneTick(%this) {
  $ticks++;
  if ($ticks == 25) {
    World.setScenePause(true);
    hold("paused with pan " @ $a.getPanPositionX(), "jumpPan");
  }
}
function jumpPan() { $a.setAutoPan(0, 0); $a.setPanPosition(-16, 0); hold("jumped", ""); }
)",
              false);
  Picture p;
  ASSERT_TRUE(run.grab(p, "paused with pan")) << run.output();
  std::smatch m;
  const std::string out = run.output();
  ASSERT_TRUE(std::regex_search(out, m, std::regex("paused with pan ([0-9.]+)"))) << out;
  EXPECT_NEAR(std::atof(m[1].str().c_str()), 12.8, 0.01);
  // Column boundaries at 40 + 32k - pan, the pan between 12.288 and 12.8.
  expectColours(p, {{42, 56, kRed}, {58, 56, kRed}, {61, 56, kGreen}, {90, 56, kGreen}, {93, 56, kBlue},
                    {157, 56, kRed}, {166, 56, kRed}});
  ASSERT_TRUE(run.grab(p, "jumped")) << run.output();
  // Pan -0.5 cells: the last column's right half, then the grid from there.
  expectColours(p, {{44, 56, kYellow}, {54, 56, kYellow}, {58, 56, kRed}, {86, 56, kRed}, {90, 56, kGreen}});
}

// A layer of two colour columns beside a sprite cut the same way: whatever
// the shake moves one by, it moves the other by too.
TEST(C2DTileLayerProgram, CameraShakeMovesTheCellsWithTheRestOfTheScene) {
  CANVAS_NEEDS_DISPLAY();
  TileRun run(R"(
%a = layer(200, 200, 2, 1, 64);
%a.setStaticTile(0, 0, QuartersMap, 0);
%a.setStaticTile(1, 0, QuartersMap, 0);
new c2dStaticSprite(Above) { scenegraph = World; Position = "264 168"; Size = "128 64"; };
Above.setImageMap(QuartersMap);
Win.startCameraShake(16, 100);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  // The first green column in the sprite's row and in the layer's row.
  auto firstGreen = [&](int y) {
    for (int x = 150; x < 400; ++x)
      if (SkidlarkUnderX::near(p.at(x, y), kGreen)) return x;
    return -1;
  };
  const int sprite = firstGreen(150), layer = firstGreen(210);
  ASSERT_GT(sprite, 0);
  EXPECT_NEAR(layer, sprite - 64 + 32, 1) << "sprite " << sprite;
}

}  // namespace c2dTileLayerXvfbTest
