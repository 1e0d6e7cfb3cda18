// Text objects in the real program's scene window under the test's own X
// server (tests/C2D/Tests.cmake runs each case on a fresh Xvfb): a text in
// its colour where the camera puts it, one at alpha 0 not drawn, and one cut
// by its own box.
#include <gtest/gtest.h>

#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace c2dTextObjectProgramTest {

// A 640 x 480 window over the world (-32, -24)..(32, 24): ten pixels a unit,
// the origin at pixel (320, 240). Each text is one full block (U+2588), 8
// units a line.
const char* const kTextMain = R"(
$pref::Video::fullScreen = 0;
$pref::Video::windowedRes = "640 480 32";
$GUI::fontCacheDirectory = "cache";
createCanvas("Text X Test");
new GuiControlProfile(GuiDefaultProfile) { fillColor = "0 0 0 255"; modal = true; };
new c2dSceneGraph(Scene);
new c2dSceneWindow(Win) { extent = "640 480"; };
Canvas.setContent(Win);
Win.setSceneGraph(Scene);
Win.setCurrentCameraPosition(0, 0, 64, 48);
new c2dTextObject(Shown) { scenegraph = Scene; font = "DejaVu Sans Mono"; fontSizes = "24 80"; lineHeight = 8;
  textColor = "1 0 0 1"; Position = "0 0"; text = "█"; };
new c2dTextObject(Hidden) { scenegraph = Scene; font = "DejaVu Sans Mono"; fontSizes = "80"; lineHeight = 8;
  textColor = "0 1 0 1"; Position = "-16 0"; text = "█"; };
Hidden.setAlpha(0);
new c2dTextObject(Cut) { scenegraph = Scene; font = "DejaVu Sans Mono"; fontSizes = "80"; lineHeight = 8;
  textColor = "0 0 1 1"; Position = "16 0"; text = "█"; wordWrap = true; };
// Halving the height halves the line height too: set it back, leaving the box.
Cut.Size = getWord(Cut.Size, 0) SPC 4;
Cut.lineHeight = 8;
echo("Shown " @ Shown.Size @ " Cut " @ Cut.Size);
echo("The texts are up.");
)";

TEST(C2DTextObjectProgram, TextsWhereTheCameraPutsThem) {
  CANVAS_NEEDS_DISPLAY();
  const std::string dir = makeTempDir("textx");
  writeFile(dir + "/main.cs", kTextMain);
  SkidlarkUnderX game(dir);
  removeTree(dir);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("The texts are up.")) << game.output();
  ASSERT_NE(game.findWindow("Text X Test"), "") << game.output();

  // The red block fills the middle of its box; outside it the canvas's black.
  EXPECT_TRUE(game.waitForPixel(320, 240, "#FF0000")) << game.pixel(320, 240);
  EXPECT_TRUE(game.waitForPixel(320, 220, "#FF0000")) << game.pixel(320, 220);
  EXPECT_TRUE(game.waitForPixel(320, 300, "#000000")) << game.pixel(320, 300);
  EXPECT_TRUE(game.waitForPixel(260, 240, "#000000")) << game.pixel(260, 240);
  // At alpha 0 nothing.
  EXPECT_TRUE(game.waitForPixel(160, 240, "#000000")) << game.pixel(160, 240);
  // The cut text keeps the lines 8 units high but its box is 4 high: the
  // block shows in the box (y from -2 to 2) and not below it.
  EXPECT_TRUE(game.waitForPixel(480, 235, "#0000FF")) << game.pixel(480, 235);
  EXPECT_TRUE(game.waitForPixel(480, 270, "#000000")) << game.pixel(480, 270);
}

}  // namespace c2dTextObjectProgramTest
