// The inspector in the real skidlark under its own X server, with the
// example game's dialogs (demo/inspectorDialogs.cs): a title's "text" row
// typed into with xdotool changes the title on screen, and a profile's
// colour row opens the colour dialog, whose OK writes the colour picked in
// its blend box.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace inspectorProgramTest {

// The script and the test talk through the game's output. show() opens one row and, 300 ms later,
// prints the centre of its editor or button, giving the layout time to settle; watch() looks every
// 50 ms and prints the title, the fill colour and the dialog's state only when they change. The
// test waits for these lines, so their wording must match its waitFor and pointOf calls. F2 calls
// show() for the colour row, as the test can reach the game only by keys and mouse.
const char* kInspectorScript = R"(
function onExit() {}
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1;
  opaque = 1; fillColor = "40 40 40 255"; };
new GuiControlProfile(GuiTransparentProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1; };
new GuiControlProfile(GuiInspectorGroupProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1;
  fontColor = "230 230 230 255"; bitmap = "rollout"; };
new GuiControlProfile(GuiInspectorFieldProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1;
  fontColor = "230 230 230 255"; };
new GuiControlProfile(GuiInspectorTextEditProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1;
  canKeyFocus = 1; opaque = 1; fillColor = "255 255 255 255"; fillColorHL = "255 255 255 255"; fontColor = "0 0 0 255"; };
new GuiControlProfile(GuiInspectorTextEditRightProfile : GuiInspectorTextEditProfile) { justify = "right"; };
new GuiControlProfile(InspectorTypeEnumProfile : GuiInspectorTextEditProfile) {};
new GuiControlProfile(InspectorTypeCheckboxProfile : GuiInspectorTextEditProfile) {};
new GuiControlProfile(GuiInspectorTypeFileNameProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1;
  opaque = 1; fillColor = "200 200 200 255"; border = 1; fontColor = "0 0 0 255"; };
new GuiControlProfile(TitleProfile) { fontType = "DejaVu Sans"; fontSize = 30; fontColor = "255 255 255 255";
  opaque = 1; fillColor = "0 0 0 255"; };
new GuiControlProfile(SwatchProfile) { fontType = "DejaVu Sans"; fontSize = 14; opaque = 1;
  fillColor = "0 0 255 255"; modal = 1; };

$pref::Video::windowedRes = "640 480 32";
createCanvas("Inspector Test");
exec("inspectorDialogs.cs");
new GuiControl(Screen) { profile = GuiDefaultProfile; extent = "640 480";
  new GuiScrollCtrl(InspScroll) { profile = GuiDefaultProfile; position = "0 0"; extent = "320 480";
    hScrollBar = "alwaysOff"; vScrollBar = "dynamic";
    new GuiInspector(Insp) { profile = GuiTransparentProfile; position = "0 0"; extent = "300 20"; };
  };
  new GuiTextCtrl(Title) { profile = TitleProfile; position = "340 20"; extent = "280 50"; text = "Skid"; };
  new GuiTextEditCtrl(Swatch) { profile = SwatchProfile; position = "340 100"; extent = "100 60"; };
};
Canvas.setContent(Screen);

// Only the group holding the row stays open; prints where the row's editor
// (or its "..." button) is.
function show(%target, %field, %button) {
  Insp.inspect(%target);
  %edit = "IE_GuiTextEditCtrl_" @ %target.getId() @ "_" @ %field @ "_Field";
  %group = %edit.getParent().getParent().getParent();
  for (%i = 0; %i < Insp.getCount(); %i++)
    if (Insp.getObject(%i) != %group)
      Insp.getObject(%i).instantCollapse();
  InspScroll.scrollToTop();
  schedule(300, 0, report, %field, %button ? %edit.getParent().getObject(0) : %edit);
}
function report(%what, %ctrl) { echo(%what @ " at " @ %ctrl.getGlobalCenter()); }

function watch() {
  if (Title.getText() !$= $seenTitle) { $seenTitle = Title.getText(); echo("title is " @ $seenTitle); }
  if (SwatchProfile.fillColor !$= $seenFill) { $seenFill = SwatchProfile.fillColor; echo("fill is " @ $seenFill); }
  if (InspectorColorDialog.isAwake() != $seenDialog) { $seenDialog = InspectorColorDialog.isAwake(); echo("dialog " @ $seenDialog); }
  schedule(50, 0, watch);
}
watch();
function showFill(%down) { if (%down) show(SwatchProfile, "fillColor", true); }
GlobalActionMap.bind(keyboard, f2, showFill);
show(Title, "text", false);
)";

// "name at x y" in the output: the point, or (-1, -1).
std::pair<int, int> pointOf(const std::string& out, const std::string& name) {
  // Takes the first such line. For "text at 215 33" the numbers start 8 characters in: 4 for the
  // name and 4 for " at ".
  const size_t at = out.find(name + " at ");
  int x = -1, y = -1;
  if (at != std::string::npos) std::sscanf(out.c_str() + at + name.size() + 4, "%d %d", &x, &y);
  return {x, y};
}

TEST(InspectorProgram, TypingIntoARowAndTheColourDialog) {
  CANVAS_NEEDS_DISPLAY();
  CORVEX_NEEDS_TOOL(runCommand("command -v xdotool >/dev/null") == 0, "xdotool");
  const std::string tree = makeTempDir("inspectortree");
  writeFile(tree + "/main.cs", kInspectorScript);
  writeFile(tree + "/inspectorDialogs.cs", readFile(CORVEX_SOURCE_DIR "/demo/inspectorDialogs.cs"));
  ASSERT_EQ(runCommand("cp -R '" CORVEX_SOURCE_DIR "/tests/gui/editor/inspector/tools' '" + tree + "/'"), 0);
  // The groups are rollouts, drawn from a picture of 12 pieces.
  std::string pieces = "convert -size 204x18 xc:magenta +antialias";
  // Piece i covers columns 17i to 17i + 15, leaving one magenta column before the next, and rows 1
  // to 16 of 18. Twelve steps of 17 give the picture's width of 204.
  for (int i = 0; i < 12; i++)
    pieces += " -fill 'rgb(60,60," + std::to_string(80 + i * 10) + ")' -draw 'rectangle " + std::to_string(i * 17) +
              ",1 " + std::to_string(i * 17 + 15) + ",16'";
  ASSERT_EQ(runCommand(pieces + " PNG24:'" + tree + "/rollout.png'"), 0);
  SkidlarkUnderX game(tree);
  // Removed as soon as the game object exists, so that a check failing from here on leaves no tree
  // behind. The constructor must be done with the tree when it returns.
  removeTree(tree);
  ASSERT_TRUE(game.started());
  // This line is printed only after the inspector has been filled, so the position it gives can be
  // clicked.
  ASSERT_TRUE(game.waitFor("text at ")) << game.output();
  ASSERT_NE(game.findWindow("Inspector Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  const std::string w = "--window " + game.window();
  // The coordinates are relative to the game's window, like those the script prints.
  auto clickAt = [&](int x, int y) {
    return game.xdo("mousemove " + w + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  };

  // The title's text row: the old text wiped, the new one typed, Return.
  WindowPicture before;
  // Taken before any input, to compare the title's area with later.
  ASSERT_TRUE(game.grab(before));
  const auto [tx, ty] = pointOf(game.output(), "text");
  ASSERT_GT(tx, 0) << game.output();
  ASSERT_TRUE(clickAt(tx, ty));
  // End puts the cursor behind the last letter; the four BackSpaces then remove the four letters
  // of "Skid".
  ASSERT_TRUE(game.xdo("key " + w + " End BackSpace BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(game.xdo("type " + w + " Lark"));
  ASSERT_TRUE(game.xdo("key " + w + " Return"));
  ASSERT_TRUE(game.waitFor("title is Lark")) << game.output();
  // The title's area on screen changed with it, once drawn.
  int changed = 0;
  // The script's line may come before the new title is drawn, so the window is grabbed again every
  // 100 ms, for up to 60 seconds, until more than 50 pixels differ.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       changed <= 50 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WindowPicture after;
    ASSERT_TRUE(game.grab(after));
    changed = 0;
    // The title's own rectangle: 280 by 50 pixels from (340, 20).
    for (int y = 20; y < 70; y++)
      for (int x = 340; x < 620; x++) changed += before.at(x, y) != after.at(x, y);
  }
  EXPECT_GT(changed, 50);

  // The profile's fill colour row: "..." opens the colour dialog; a click
  // high in the blend box's right edge picks a red, OK writes it.
  ASSERT_TRUE(game.xdo("key " + w + " F2"));
  ASSERT_TRUE(game.waitFor("fillColor at ")) << game.output();
  const auto [bx, by] = pointOf(game.output(), "fillColor");
  ASSERT_GT(bx, 0) << game.output();
  ASSERT_TRUE(clickAt(bx, by));
  ASSERT_TRUE(game.waitFor("dialog 1")) << game.output();
  // The dialog's panel is at (180, 110); the blend box 10 pixels in, 180 wide.
  ASSERT_TRUE(clickAt(180 + 10 + 175, 110 + 10 + 5));
  // Nothing is printed when a colour is picked, so a fixed wait gives the game time to handle that
  // click before OK is pressed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(clickAt(180 + 110 + 35, 110 + 210 + 14));
  ASSERT_TRUE(game.waitFor("dialog 0")) << game.output();
  // The first fill printed is "0 0 255 255", so a value that begins with 2 can only be the new
  // one.
  ASSERT_TRUE(game.waitFor("fill is 2")) << game.output();
  const std::string out = game.output();
  // These start values fail all three checks below, so a line that cannot be read does not pass
  // for red.
  int r = 0, g = 255, b = 255;
  // The last fill printed is the one that counts; 8 is the length of "fill is ".
  std::sscanf(out.c_str() + out.rfind("fill is ") + 8, "%d %d %d", &r, &g, &b);
  EXPECT_GT(r, 200) << out;
  EXPECT_LT(g, 80) << out;
  EXPECT_LT(b, 80) << out;
  // The swatch drawn with the profile shows the colour.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", r, g, b);
  bool shown = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !shown && std::chrono::steady_clock::now() < until;) {
    // (390, 130) is the middle of the swatch, which is 100 by 60 at (340, 100). It shows the
    // colour only after the next redraw, hence the loop.
    shown = SkidlarkUnderX::near(game.pixel(390, 130), hex, 8);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shown) << game.pixel(390, 130) << " for " << hex;
}

}  // namespace inspectorProgramTest
