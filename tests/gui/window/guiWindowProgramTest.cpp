// The real skidlark on a small script tree under its own X server: a payload
// dragged with the mouse from one control to another, and a window dragged
// by its title, minimized, restored and closed with its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace {

// The script reports by echo, and the test reads nothing else from it. watch() polls every 50 ms
// and echoes the bounds of Win only when they differ from the last ones; $lastWin starts empty, so
// the first call gives the starting bounds. Echoes from Target end in 1 on enter only if the
// dragged object is Payload itself, not its Carrier.
const char* kMainScript = R"(
function onExit() {}
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = 1; };
new GuiControlProfile(ClearProfile) { modal = 0; };
new GuiControlProfile(TargetProfile) { modal = 1; border = 5; fillColor = "30 200 60 255"; borderColor = "30 200 60 255"; };
new GuiControlProfile(WinProfile) { modal = 1; bitmap = "pieces"; fontType = "DejaVu Sans"; fontSize = 12;
  fillColor = "200 200 200 255"; };

function Target::onControlDragEnter(%this, %obj, %pt) { echo(%this.getName(), " enter ", %obj == Payload.getId()); }
function Target::onControlDragExit(%this, %obj, %pt) { echo(%this.getName(), " exit"); }
function Target::onControlDragged(%this, %obj, %pt) {
  // Motion events come in any number: say only the first over each target.
  if (!$dragged[%this]) echo(%this.getName(), " dragged");
  $dragged[%this] = 1;
}
function Target::onControlDropped(%this, %obj, %pt) { echo(%this.getName(), " dropped"); }
function Carrier::onRemove(%this) { echo("carrier gone"); }

function watch() {
  %now = Win.getPosition() SPC Win.getExtent();
  if (%now !$= $lastWin) echo("window ", %now);
  $lastWin = %now;
  schedule(50, 0, watch);
}

function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
createCanvas("Window Test");
new GuiControl(Screen) { profile = GuiDefaultProfile; extent = "640 480";
  new GuiControl(Left) { class = Target; profile = TargetProfile; position = "0 0"; extent = "200 200"; };
  new GuiControl(Right) { class = Target; profile = TargetProfile; position = "300 0"; extent = "200 200"; };
  new GuiWindowCtrl(Win) { profile = WinProfile; text = "Win"; position = "100 250"; extent = "200 150";
    closeCommand = "echo(\"closed\"); quit();"; };
};
Canvas.setContent(Screen);
new GuiDragAndDropControl(Carrier) { profile = GuiDefaultProfile; position = "80 80"; extent = "20 20";
  deleteOnMouseUp = 1; new GuiControl(Payload) { profile = ClearProfile; }; };
Canvas.pushDialog(Carrier, 1);
watch();
echo("ready");
)";

// Input goes to a running program, so each step waits for the line its predecessor causes before
// sending more. The mouse coordinates depend on the positions and extents in the script: change
// both together.
TEST(WindowProgram, DragAndDropAndWindowButtonsWithTheRealMouse) {
  CANVAS_NEEDS_DISPLAY();
  const std::string tree = makeTempDir("windowtree");
  writeFile(tree + "/main.cs", kMainScript);
  // 23 pieces of 16 x 16 in a row on magenta.
  std::string cmd = "convert -size 391x18 xc:magenta +antialias";
  // Piece i starts at x = i * 17 and is 16 wide, which leaves one magenta column before the next:
  // 23 * 17 = 391. Rows 0 and 17 stay magenta too. Red runs from 0 to 220, so each piece has its
  // own colour.
  for (int i = 0; i < 23; i++)
    cmd += " -fill 'rgb(" + std::to_string(i * 10) + ",120,40)' -draw 'rectangle " + std::to_string(i * 17) + ",1 " +
           std::to_string(i * 17 + 15) + ",16'";
  ASSERT_EQ(runCommand(cmd + " PNG24:'" + tree + "/pieces.png'"), 0);

  SkidlarkUnderX game(tree);
  // Removed before the next assertion, since a failed one returns from the test and would leave
  // the directory behind.
  removeTree(tree);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  ASSERT_NE(game.findWindow("Window Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  // Moves are relative to the game's window, so the numbers below are canvas coordinates.
  const std::string w = "--window " + game.window();
  ASSERT_TRUE(game.waitFor("window 100 250 200 150")) << game.output();

  // The payload from the left control to the right one.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 90 90 mousedown 1"));
  // Still over Left, which spans 0 to 199. Waiting for its echo before going on to Right makes
  // sure Left sees a drag of its own.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 120 120"));
  ASSERT_TRUE(game.waitFor("Left dragged")) << game.output();
  ASSERT_TRUE(game.xdo("mousemove " + w + " 400 100"));
  ASSERT_TRUE(game.waitFor("Right dragged")) << game.output();
  ASSERT_TRUE(game.xdo("mouseup 1"));
  ASSERT_TRUE(game.waitFor("carrier gone")) << game.output();
  const std::string out = game.output();
  const char* order[] = {"Left enter 1", "Left dragged", "Left exit", "Right enter 1", "Right dragged",
                         "Right dropped", "carrier gone"};
  // Each search starts where the last line was found, so a line that came too early does not
  // count.
  size_t at = 0;
  for (const char* line : order) {
    size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << out;
    at = found;
  }

  // The window by its title bar, then its minimize, restore and close buttons.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 120 255 mousedown 1"));
  ASSERT_TRUE(game.xdo("mousemove " + w + " 150 240"));
  // Pressed at local (20, 5) and moved by (50, -30) in all: 100 250 becomes 150 220.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 170 225 mouseup 1"));
  ASSERT_TRUE(game.waitFor("window 150 220 200 150")) << game.output();
  // The minimize button starts at local x 148, so 304 - 150 = 154 is inside it.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 304 225 click 1"));
  ASSERT_TRUE(game.waitFor("window 2 456 98 20")) << game.output();
  // In the 98-wide bar the same button starts at 46, and 52 - 2 = 50 hits it.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 52 461 click 1"));
  // Restored: the standard bounds again, after the minimized ones.
  ASSERT_TRUE(game.waitFor("window 2 456 98 20")) << game.output();
  // The drag already printed these bounds once, so only a match after the minimized line proves
  // the restore. Gives up after about 60 seconds, and the assertion below then fails with the
  // output.
  for (int i = 0; i < 1200; i++) {
    const std::string now = game.output();
    if (now.find("window 150 220 200 150", now.find("window 2 456 98 20")) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string restored = game.output();
  ASSERT_NE(restored.find("window 150 220 200 150", restored.find("window 2 456 98 20")), std::string::npos)
      << restored;
  // Local x 188, on the close button that starts at 184. Its command echoes before it quits, which
  // tells this exit from another one.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 338 225 click 1"));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_NE(game.output().find("closed"), std::string::npos);
}

}  // namespace
