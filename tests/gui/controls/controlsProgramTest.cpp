// The real skidlark on small script trees under its own X server: a text
// list clicked and keyed with the real mouse and keyboard, and a bitmap
// border control drawn from an eight-piece picture made by ImageMagick.
#include <gtest/gtest.h>

#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace controlsProgramTest {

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
  SkidlarkUnderX game(tree);
  removeTree(tree);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  ASSERT_NE(game.findWindow("List Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  const std::string out = game.output();
  const size_t at = out.find("cell height ");
  ASSERT_NE(at, std::string::npos);
  const int h = std::stoi(out.substr(at + 12));
  ASSERT_GT(h, 4);
  const std::string w = "--window " + game.window();
  // The middle of the fourth row (row 3).
  ASSERT_TRUE(game.xdo("mousemove " + w + " 60 " + std::to_string(20 + 3 * h + h / 2) + " click 1"));
  ASSERT_TRUE(game.waitFor("onSelect 13 row3")) << game.output();
  ASSERT_TRUE(game.waitFor("selected row 3 13")) << game.output();
  ASSERT_TRUE(game.xdo("key --window " + game.window() + " Down"));
  // Down moves the selection one row without onSelect.
  ASSERT_TRUE(game.waitFor("selected row 4 14")) << game.output();
  const std::string text = game.output();
  const size_t first = text.find("onSelect");
  EXPECT_EQ(text.substr(first, 16), "onSelect 13 row3");
  EXPECT_EQ(text.find("onSelect", first + 1), std::string::npos) << text;
}

}  // namespace controlsProgramTest
