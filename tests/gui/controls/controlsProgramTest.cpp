// The real skidlark on small script trees under its own X server: a text
// list clicked and keyed with the real mouse and keyboard, and a bitmap
// border control drawn from an eight-piece picture made by ImageMagick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace controlsProgramTest {

// The script talks to the test only through console lines. Row ids start at 10, so row 3 has id 13
// and a mix-up of index and id would show. The watch function runs again every 50 ms and prints
// only on a change, and "ready" comes last, so the cell height is already in the output by then.
const char* kListScript = R"(
function onExit() {}
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = 1; tab = 1; canKeyFocus = 1; };
function RowsCb::onSelect(%this, %id, %text) { echo("onSelect ", %id, " ", %text); }
// Says the selection whenever it changes.
function watch() {
  %now = Rows.getSelectedRow() SPC Rows.getSelectedId();
  if (%now !$= $last) echo("selected row ", %now);
  $last = %now;
  schedule(50, 0, watch);
}
$pref::Video::windowedRes = "640 480 32";
createCanvas("List Test");
new GuiControl(Screen) { profile = GuiDefaultProfile; extent = "640 480";
  new GuiScrollCtrl(Scroll) { profile = GuiDefaultProfile; position = "20 20"; extent = "300 200";
    hScrollBar = "alwaysOff"; vScrollBar = "alwaysOff";
    new GuiTextListCtrl(Rows) { class = RowsCb; profile = GuiDefaultProfile; }; };
};
Canvas.setContent(Screen);
for (%i = 0; %i < 8; %i++) Rows.addRow(10 + %i, "row" @ %i);
Rows.makeFirstResponder(true);
echo("cell height ", getWord(Rows.getExtent(), 1) / 8);
watch();
echo("ready");
)";

TEST(ControlsProgram, ClickTheFourthRowThenDown) {
  CANVAS_NEEDS_DISPLAY();
  const std::string tree = makeTempDir("listtree");
  writeFile(tree + "/main.cs", kListScript);
  // The constructor copies the tree into its own directory before it starts the program, so the
  // source tree can go right away.
  SkidlarkUnderX game(tree);
  removeTree(tree);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  // The id found here is kept in the object, and focus() and window() use it, so this must come
  // before them.
  ASSERT_NE(game.findWindow("List Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  const std::string out = game.output();
  const size_t at = out.find("cell height ");
  ASSERT_NE(at, std::string::npos);
  // The label "cell height " is 12 characters long, and stoi stops at the first character after
  // the digits.
  const int h = std::stoi(out.substr(at + 12));
  ASSERT_GT(h, 4);
  // Positions are relative to the window, where the list starts at y = 20. With a cell height of
  // 16 the click lands at y = 20 + 48 + 8 = 76.
  const std::string w = "--window " + game.window();
  // The middle of the fourth row (row 3).
  ASSERT_TRUE(game.xdo("mousemove " + w + " 60 " + std::to_string(20 + 3 * h + h / 2) + " click 1"));
  ASSERT_TRUE(game.waitFor("onSelect 13 row3")) << game.output();
  ASSERT_TRUE(game.waitFor("selected row 3 13")) << game.output();
  ASSERT_TRUE(game.xdo("key --window " + game.window() + " Down"));
  // Down moves the selection one row without onSelect.
  ASSERT_TRUE(game.waitFor("selected row 4 14")) << game.output();
  // Read only after the key's selection change was logged, so the search for a second onSelect
  // covers the key press as well as the click.
  const std::string text = game.output();
  const size_t first = text.find("onSelect");
  EXPECT_EQ(text.substr(first, 16), "onSelect 13 row3");
  EXPECT_EQ(text.find("onSelect", first + 1), std::string::npos) << text;
}

// Screen is already the canvas content when the three-piece border is added, so the add itself is
// what would wake it. The echo then reports whether it did.
const char* kBorderScript = R"(
function onExit() {}
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; opaque = 1; fillColor = "0 0 0 255"; };
new GuiControlProfile(ChildProfile) { opaque = 1; fillColor = "0 255 0 255"; };
new GuiControlProfile(FrameProfile) { bitmap = "pieces"; opaque = 1; fillColor = "0 0 255 255"; };
new GuiControlProfile(ShortProfile) { bitmap = "three"; };
new GuiControlProfile(OutlineProfile) { borderColor = "255 0 0 255"; };
$pref::Video::windowedRes = "640 480 32";
createCanvas("Border Test");
new GuiControl(Screen) { profile = GuiDefaultProfile; extent = "640 480";
  new GuiBitmapBorderCtrl(Frame) { profile = FrameProfile; position = "100 100"; extent = "200 100";
    new GuiControl(Covered) { profile = ChildProfile; position = "40 30"; extent = "50 30"; }; };
  new GuiBitmapCtrl(Missing) { profile = OutlineProfile; position = "400 100"; extent = "50 50"; bitmap = "nothere"; };
};
Canvas.setContent(Screen);
%short = new GuiBitmapBorderCtrl() { profile = ShortProfile; extent = "40 40"; };
Screen.add(%short);
echo("short border woke: ", isObject(%short) && %short.isAwake());
echo("ready");
)";

// A row of pieces of `sizes` (w x h each) in the given colours on magenta.
std::string piecesCommand(const std::string& file, const std::vector<std::string>& colours, int w, int h) {
  // Each piece gets one spare magenta column on its right and one spare row above and below: eight
  // 16x16 pieces make a 136x18 picture. Antialiasing is off so that the pieces keep exact colours
  // up to their edges.
  std::string cmd = "convert -size " + std::to_string(int(colours.size()) * (w + 1)) + "x" + std::to_string(h + 2) +
                    " xc:magenta +antialias";
  // Rectangle corners are inclusive, hence the - 1: with w = h = 16, piece 1 runs from 17,1 to
  // 32,16 and column 33 stays magenta.
  for (size_t i = 0; i < colours.size(); i++)
    cmd += " -fill '" + colours[i] + "' -draw 'rectangle " + std::to_string(i * (w + 1)) + ",1 " +
           std::to_string(i * (w + 1) + w - 1) + "," + std::to_string(h) + "'";
  // The PNG24 prefix makes ImageMagick write plain RGB instead of choosing a palette or grey
  // format.
  return cmd + " PNG24:'" + file + "'";
}

TEST(ControlsProgram, BitmapBorderPiecesFillAndMissingPicture) {
  CANVAS_NEEDS_DISPLAY();
  const std::string tree = makeTempDir("bordertree");
  writeFile(tree + "/main.cs", kBorderScript);
  // Pieces: corners TL, TR, edges top, left, right, corner BL, edge bottom,
  // corner BR.
  const std::vector<std::string> colours = {"#ff0000", "#00ff00", "#ffff00", "#00ffff",
                                            "#ff8000", "#8000ff", "#808080", "#ffffff"};
  ASSERT_EQ(runCommand(piecesCommand(tree + "/pieces.png", colours, 16, 16)), 0);
  ASSERT_EQ(runCommand(piecesCommand(tree + "/three.png", {"#ff0000", "#00ff00", "#0000ff"}, 16, 16)), 0);
  SkidlarkUnderX game(tree);
  removeTree(tree);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  ASSERT_NE(game.findWindow("Border Test"), "") << game.output();
  const std::string text = game.output();
  // Three pieces are too few for a border: the control must stay asleep and the console must say
  // why.
  EXPECT_NE(text.find("short border woke: 0"), std::string::npos) << text;
  EXPECT_NE(text.find("fewer than 8 pieces"), std::string::npos) << text;

  // Window positions. The frame covers x 100 to 299 and y 100 to 199, so its 16 pixel corners end
  // at 115 and start again at 284. The child covers 140 to 189 by 130 to 159, which puts 160,145
  // inside it.
  struct Probe {
    int x, y;
    const char* colour;
  } probes[] = {
      {100, 100, "#FF0000"}, {115, 115, "#FF0000"},  // top-left corner, unscaled
      {299, 100, "#00FF00"}, {284, 115, "#00FF00"},  // top-right
      {200, 108, "#FFFF00"},                         // top edge stretched
      {108, 150, "#00FFFF"}, {291, 150, "#FF8000"},  // left and right edges
      {100, 199, "#8000FF"}, {200, 191, "#808080"}, {299, 199, "#FFFFFF"},
      {160, 145, "#0000FF"},  // the opaque fill covers the child
      {400, 120, "#FF0000"},  // a picture that did not load: its outline
      {425, 125, "#000000"},
  };
  // Polls because "ready" may be printed before the first frame is on screen. EXPECT lets the
  // remaining probes run after a mismatch.
  for (const Probe& p : probes)
    EXPECT_TRUE(game.waitForPixel(p.x, p.y, p.colour)) << p.x << "," << p.y << " " << game.pixel(p.x, p.y);
}

}  // namespace controlsProgramTest
