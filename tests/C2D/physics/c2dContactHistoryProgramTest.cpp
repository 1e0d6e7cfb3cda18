// The contact history in the real program under the test's own X server
// (tests/C2D/Tests.cmake runs each case on a fresh Xvfb): a ball that shows
// its contact history hits a wall at four heights, one hit a tick, and the
// window shows the arrows of the records "$pref::C2D::contactHistoryMax"
// keeps: the newest three for 3, the newest one for 0.
#include <gtest/gtest.h>

#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

namespace c2dContactHistoryProgramTest {

using namespace corvex::test;

// A 640 x 480 window over the world (-32, -24)..(32, 24): ten pixels a unit,
// the origin at pixel (320, 240). The wall's left face stands at x = 9; the
// ball (a circle of radius 0.5) starts each hit at x = 7.8 and hits at
// heights half a pixel off the grid, so the arrows (4 units long, pointing
// back along the normal) run through pixel centres from x = 9 to x = 5.
const char* const kHistoryMain = R"(
$timeAdvance = 16;
$pref::Video::fullScreen = 0;
$pref::Video::windowedRes = "640 480 32";
createCanvas("Contact History Test");
new GuiControlProfile(GuiDefaultProfile) { fillColor = "0 0 0 255"; modal = true; };
new c2dSceneGraph(Scene) { UseUpdateCallback = true; };
new c2dSceneWindow(Win) { extent = "640 480"; };
Canvas.setContent(Win);
Win.setSceneGraph(Scene);
Win.setCurrentCameraPosition(0, 0, 64, 48);
$pref::C2D::contactHistoryArrowLength = 4;
new c2dSceneObject(Wall) { scenegraph = Scene; Position = "10 0"; Size = "2 40"; CollisionActiveReceive = true; };
new c2dSceneObject(Ball) {
  scenegraph = Scene; Position = "-20 0.05"; Size = "1 1"; UsesPhysics = true; CollisionActiveSend = true;
  CollisionDetectionMode = CIRCLE; CollisionCircleSuperscribed = false; CollisionResponseMode = STICKY;
};
Ball.setDebugOn(6);
$heights = "-8.95 -2.95 3.05 9.05";
$tick = 0;
// The first ticks' renders turn the history on; then one hit a tick.
function Scene::onUpdateSceneTick(%this) {
  $tick++;
  %k = $tick - 5;
  if (%k >= 0 && %k < 4) {
    Ball.Position = "7.8" SPC getWord($heights, %k);
    Ball.LinearVelocity = "100 0";
  } else if (%k == 4) {
    Ball.Position = "-20 0.05";
    Ball.LinearVelocity = "0 0";
    echo("The hits are done.");
  }
}
echo("The scene is up.");
)";

// The rows of the four hits, and a column on the arrows' shafts (world x = 7).
const int kRows[4] = {150, 210, 270, 330};
const int kShaftX = 390;

void showsTheNewest(const char* max, int kept) {
  const std::string dir = makeTempDir("contacthistory");
  writeFile(dir + "/main.cs", std::string("$pref::C2D::contactHistoryMax = ") + max + ";\n" + kHistoryMain);
  {
    SkidlarkUnderX game(dir);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("The scene is up.")) << game.output();
    ASSERT_NE(game.findWindow("Contact History Test"), "") << game.output();
    ASSERT_TRUE(game.waitFor("The hits are done.")) << game.output();
    // The kept arrows in the contact colour (green, saturated) ...
    for (int k = 4 - kept; k < 4; ++k)
      EXPECT_TRUE(game.waitForPixel(kShaftX, kRows[k], "#00FF00"))
          << "hit " << k << ": " << game.pixel(kShaftX, kRows[k]) << "\n" << game.output();
    // ... and nothing where the older ones were drawn before.
    for (int k = 0; k < 4 - kept; ++k)
      EXPECT_EQ(game.pixel(kShaftX, kRows[k]), "#000000") << "hit " << k;
    // Between the rows, nothing.
    EXPECT_EQ(game.pixel(kShaftX, 240), "#000000");
  }
  removeTree(dir);
}

TEST(C2DContactHistoryProgram, MaxThreeKeepsTheNewestThreeArrows) {
  CANVAS_NEEDS_DISPLAY();
  showsTheNewest("3", 3);
}

TEST(C2DContactHistoryProgram, MaxZeroKeepsTheNewestArrowOnly) {
  CANVAS_NEEDS_DISPLAY();
  showsTheNewest("0", 1);
}

}  // namespace c2dContactHistoryProgramTest
