// Static sprites, scrollers and chunked sprites drawn by the real skidlark
// in a window on the test's own X server (tests/C2D/Tests.cmake runs each
// case on a fresh Xvfb), the window grabbed with ImageMagick. Pictures come
// from tests/scripts/files/sprites/make-pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"
#include "C2D/sceneUnderX.h"

namespace c2dSpritesXvfbTest {

using corvex::test::SkidlarkUnderX;

// The window shows the world from (0, 0) to (640, 480): one unit a pixel.
const std::string kPrelude = sceneUnderX::sceneWindowScript("Sprites Under X") + R"(
function ready() { echo("picture ready"); }
function sprite(%name, %x, %y, %w, %h) {
  return new c2dStaticSprite(%name) { scenegraph = World; Position = %x SPC %y; Size = %w SPC %h; };
}
)";

using Picture = corvex::test::WindowPicture;

class SpriteRun : public sceneUnderX::SceneRunUnderX {
 public:
  explicit SpriteRun(const std::string& body) : SceneRunUnderX("spritetree", "Sprites Under X") {
    corvex::test::runCommand("cp " CORVEX_SOURCE_DIR "/tests/scripts/files/sprites/*.png '" + tree() + "/'");
    start(kPrelude + body + "\nschedule(700, 0, \"ready\");\n");
  }
};

using Expect = sceneUnderX::ColourAt;
using sceneUnderX::expectColours;

using namespace sceneUnderX::fullColours;

TEST(C2DSpritesProgram, StaticSpritesShowFramesSourceRectsFlipsAndBlendColour) {
  CANVAS_NEEDS_DISPLAY();
  SpriteRun run(R"(
datablock c2dImageMapDatablock(CellsMap) {
  imageName = "cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
datablock c2dImageMapDatablock(QuartersMap) {
  imageName = "quarters"; imageMode = FULL; filterMode = NONE; filterPad = false;
};
sprite(First, 40, 40, 32, 32).setImageMap(CellsMap, 0);
sprite(Second, 100, 40, 32, 32).setImageMap(CellsMap);
Second.setFrame(1);
// Frame start 2 and frame 3: stored 5, past the last frame, which is drawn.
sprite(Beyond, 160, 40, 32, 32).setImageMap(CellsMap, 2);
echo("setFrame(3): ", Beyond.setFrame(3), " stored ", Beyond.getFrame());
sprite(Source, 40, 120, 64, 64).setImageMap(QuartersMap);
Source.setSourceRect(32, 0, 32, 32);
sprite(Whole, 120, 120, 64, 64).setImageMap(QuartersMap);
sprite(FlippedX, 200, 120, 64, 64).setImageMap(QuartersMap);
FlippedX.FlipX = true;
sprite(FlippedXY, 280, 120, 64, 64).setImageMap(QuartersMap);
FlippedXY.FlipX = true;
FlippedXY.FlipY = true;
sprite(Tinted, 360, 120, 64, 64).setImageMap(QuartersMap);
Tinted.BlendColor = "1 0.5 0 1";
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  EXPECT_NE(run.output().find("setFrame(3): 1 stored 5"), std::string::npos) << run.output();
  expectColours(p, {
                       {40, 40, kRed},     {26, 26, kRed},      {53, 53, kRed},     {20, 40, kBlack},
                       {100, 40, kGreen},  {160, 40, kYellow},  {30, 110, kGreen},  {50, 130, kGreen},
                       {100, 100, kRed},   {140, 100, kGreen},  {100, 140, kBlue},  {140, 140, kWhite},
                       {180, 100, kGreen}, {220, 100, kRed},    {180, 140, kWhite}, {220, 140, kBlue},
                       {260, 100, kWhite}, {300, 140, kRed},    {340, 100, "#FF0000"},
                       {380, 140, "#FF8000"}, {380, 100, "#008000"},
                   });
}

TEST(C2DSpritesProgram, SmoothFramesKeepTheirNeighboursOutOfTheirEdges) {
  CANVAS_NEEDS_DISPLAY();
  SpriteRun run(R"(
datablock c2dImageMapDatablock(SmoothCells) {
  imageName = "cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = SMOOTH;
};
for (%f = 0; %f < 4; %f++) sprite("Big" @ %f, 90 + 150 * %f, 240, 128, 128).setImageMap(SmoothCells, %f);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  const char* colours[4] = {kRed, kGreen, kBlue, kYellow};
  for (int f = 0; f < 4; ++f) {
    const int x0 = 90 + 150 * f - 64, y0 = 240 - 64;
    // The outermost pixels of each side and the corners show the frame alone.
    expectColours(p, {{x0, y0, colours[f]},
                      {x0 + 127, y0, colours[f]},
                      {x0, y0 + 127, colours[f]},
                      {x0 + 127, y0 + 127, colours[f]},
                      {x0 + 64, y0, colours[f]},
                      {x0, y0 + 64, colours[f]},
                      {x0 + 127, y0 + 64, colours[f]},
                      {x0 + 64, y0 + 127, colours[f]}},
                  1);
  }
}

TEST(C2DSpritesProgram, PicturesReturnAfterTheDisplayDeviceIsActivatedAgain) {
  CANVAS_NEEDS_DISPLAY();
  SpriteRun run(R"(
datablock c2dImageMapDatablock(CellsMap) {
  imageName = "cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
sprite(Shown, 100, 100, 64, 64).setImageMap(CellsMap, 2);
function again() {
  echo("setDisplayDevice: ", setDisplayDevice("OpenGL", 640, 480, 32, false));
  Win.setCurrentCameraArea("0 0 640 480");
  schedule(700, 0, "echo", "again ready");
}
schedule(300, 0, "again");
)");
  Picture p;
  ASSERT_TRUE(run.grab(p, "again ready")) << run.output();
  EXPECT_NE(run.output().find("setDisplayDevice: 1"), std::string::npos) << run.output();
  expectColours(p, {{100, 100, kBlue}, {75, 75, kBlue}, {20, 20, kBlack}});
}

// A 64 x 64 sprite at (320, 240) with the Mode7 flag and the offset
// (-100, 0), beside a flat twin at (480, 240). The tilt turns the sprite
// about its position out of the plain window's depth range: its upper half
// shows, centred at x 220 and 32 cos 45 = 22.6 pixels high.
TEST(C2DSpritesProgram, Mode7SpriteDrawsShiftedAndTiltedInAPlainWindow) {
  CANVAS_NEEDS_DISPLAY();
  SpriteRun run(R"(
datablock c2dImageMapDatablock(CellsMap) {
  imageName = "cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
sprite(Tilted, 320, 240, 64, 64).setImageMap(CellsMap, 0);
Tilted.setMode7();
Tilted.setMode7Offset(-100, 0);
sprite(Twin, 480, 240, 64, 64).setImageMap(CellsMap, 0);
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  // Across: x 188 to 252, shifted 100 to the left of its position.
  expectColours(p, {{190, 230, kRed}, {250, 230, kRed}, {185, 230, kBlack}, {255, 230, kBlack},
                    {320, 230, kBlack}, {300, 230, kBlack}});
  // Down: 217.4 to 240, nothing of the lower half.
  expectColours(p, {{220, 219, kRed}, {220, 238, kRed}, {220, 215, kBlack}, {220, 243, kBlack},
                    {220, 260, kBlack}, {220, 271, kBlack}});
  // The flat twin keeps its whole 64 pixels: 208 to 272.
  expectColours(p, {{480, 210, kRed}, {480, 270, kRed}, {480, 205, kBlack}, {480, 275, kBlack}});
}

// A scroller repeated twice, then moved for 25 ticks of 16 ms at 40 units a
// second on a 128-wide object with repeat 2: 0.25 of a repeat, a quarter of
// 64 pixels. A 48 x 48 source (inset on its 64 x 64 page) repeated twice.
TEST(C2DSpritesProgram, ScrollersRepeatMoveAndSkipThePageFill) {
  CANVAS_NEEDS_DISPLAY();
  SpriteRun run(R"(
$timeAdvance = 16;
datablock c2dImageMapDatablock(Halves32) {
  imageName = "halves32"; imageMode = FULL; filterMode = NONE; filterPad = false;
};
datablock c2dImageMapDatablock(Halves48) { imageName = "halves48"; imageMode = FULL; filterMode = NONE; };
echo("48 page: ", Halves48.getTexturePageSize(0), ", frame ", Halves48.getFrameSize(0));
new c2dScroller(Still) { scenegraph = World; Position = "64 40"; Size = "128 32"; imageMap = Halves32; repeatX = 2; };
new c2dScroller(Moving) { scenegraph = World; Position = "64 100"; Size = "128 32"; imageMap = Halves32; repeatX = 2; };
new c2dScroller(Wide) { scenegraph = World; Position = "96 200"; Size = "192 48"; imageMap = Halves48; repeatX = 2; };
World.UseUpdateCallback = true;
$ticks = -1;
function World::onUpdateSceneTick(%this) {
  $ticks++;
  if ($ticks == 0) Moving.setScroll(40, 0);
  if ($ticks == 25) {
    Moving.setScroll(0, 0);
    echo("offset after 25 ticks: ", Moving.getScrollPositionX());
    schedule(500, 0, "echo", "scrolled ready");
  }
}
)");
  Picture p;
  ASSERT_TRUE(run.grab(p, "scrolled ready")) << run.output();
  EXPECT_NE(run.output().find("48 page: 64 64, frame 48 48"), std::string::npos) << run.output();
  EXPECT_NE(run.output().find("offset after 25 ticks: 0.25"), std::string::npos) << run.output();
  // Two copies: magenta and cyan halves of 32 pixels each.
  expectColours(p, {{2, 40, kMagenta}, {29, 40, kMagenta}, {34, 40, kCyan}, {61, 40, kCyan},
                    {66, 40, kMagenta}, {93, 40, kMagenta}, {98, 40, kCyan}, {125, 40, kCyan}, {130, 40, kBlack}});
  // Moved left by 16 pixels.
  expectColours(p, {{2, 100, kMagenta}, {13, 100, kMagenta}, {18, 100, kCyan}, {45, 100, kCyan},
                    {50, 100, kMagenta}, {77, 100, kMagenta}, {82, 100, kCyan}, {109, 100, kCyan},
                    {114, 100, kMagenta}, {125, 100, kMagenta}});
  // Two whole 96-pixel copies and no white page fill.
  expectColours(p, {{2, 200, kMagenta}, {45, 200, kMagenta}, {50, 200, kCyan}, {93, 200, kCyan},
                    {98, 200, kMagenta}, {141, 200, kMagenta}, {146, 200, kCyan}, {189, 200, kCyan},
                    {50, 178, kCyan}, {50, 222, kCyan}});
}

// 600 x 300: tiles of 256 with a last column of 88 and a last row of 44.
TEST(C2DSpritesProgram, ChunkedImageShowsItsTileSeamsInPlaceOnceAndRepeated) {
  CANVAS_NEEDS_DISPLAY();
  SpriteRun run(R"(
datablock c2dChunkedImageDatablock(Big) { imageName = "big600x300"; };
new c2dChunkedSprite(Once) { scenegraph = World; Position = "320 160"; Size = "600 300"; };
echo("setChunkedImage: ", Once.setChunkedImage(Big));
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  EXPECT_NE(run.output().find("setChunkedImage: 1"), std::string::npos) << run.output();
  // The image spans (20, 10) to (620, 310).
  expectColours(p, {{24, 14, kRed},      {272, 14, kRed},     {279, 14, kGreen}, {528, 14, kGreen},
                    {535, 14, kBlue},    {616, 14, kBlue},    {24, 262, kRed},   {24, 269, kYellow},
                    {300, 306, kCyan},   {600, 306, kMagenta}, {624, 14, kBlack}, {24, 314, kBlack}});
}

TEST(C2DSpritesProgram, ChunkedImageRepeatedTwiceAcross) {
  CANVAS_NEEDS_DISPLAY();
  SpriteRun run(R"(
datablock c2dChunkedImageDatablock(Big) { imageName = "big600x300"; };
new c2dChunkedSprite(Twice) { scenegraph = World; Position = "320 160"; Size = "600 300"; };
Twice.setChunkedImage(Big);
Twice.setRepeat("2 1");
)");
  Picture p;
  ASSERT_TRUE(run.grab(p)) << run.output();
  // Each copy is 300 wide: seams at 128 and 256 within it.
  expectColours(p, {{24, 14, kRed},     {144, 14, kRed},     {152, 14, kGreen},  {272, 14, kGreen},
                    {280, 14, kBlue},   {316, 14, kBlue},    {324, 14, kRed},    {452, 14, kGreen},
                    {580, 14, kBlue},   {24, 306, kYellow},  {324, 306, kYellow}});
}

}  // namespace c2dSpritesXvfbTest
