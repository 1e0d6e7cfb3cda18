// The real skidlark under its own X server drawing markup text and the small
// display controls: pixels of a coloured run, its shadow, link underlines,
// a div fill, a mouse selection, a clipped run's "...", a floating picture,
// half alpha; the separator's bands, a progress bar, and the bubble opened at
// the mouse and closed by the next click.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace markupProgramTest {

const char* kScript = R"(
function onExit() {}
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 20; opaque = 1;
  fillColor = "0 0 0 255"; fontColor = "255 255 255 255"; };
new GuiControlProfile(MLProfile) { fontType = "DejaVu Sans"; fontSize = 20; fontColor = "255 255 255 255";
  fillColorHL = "255 255 0 255"; fontColorHL = "0 0 0 255"; modal = 1; canKeyFocus = 1; };
new GuiControlProfile(SelProfile : MLProfile) { fillColorHL = "0 255 255 255"; };
new GuiControlProfile(SepProfile) { fontType = "DejaVu Sans"; fontSize = 14; fillColor = "255 128 0 255";
  fontColor = "255 255 255 255"; };
new GuiControlProfile(BarProfile) { fontType = "DejaVu Sans"; fontSize = 14; fillColor = "0 0 255 255"; };
new GuiControlProfile(GuiModelessDialogProfile) { modal = 0; };
new GuiControlProfile(GuiBubblePopupProfile) { opaque = 1; border = 1; fillColor = "160 0 160 255";
  borderColor = "160 0 160 255"; };
new GuiControlProfile(BubbleProfile : MLProfile) {};
new GuiControlProfile(GuiBubbleTextProfile) { fontType = "DejaVu Sans"; fontSize = 12; fontColor = "255 255 255 255"; };
$pref::Video::windowedRes = "640 480 32";
createCanvas("Markup Test");
new GuiControl(Screen) { profile = GuiDefaultProfile; extent = "640 480";
  new GuiMLTextCtrl(Run) { profile = MLProfile; position = "10 10"; extent = "200 40";
    text = "<color:ff0000>\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"; };
  new GuiMLTextCtrl(Shadow) { profile = MLProfile; position = "10 60"; extent = "200 40";
    text = "<shadowcolor:0000ff><shadow:40:0><color:00ff00>\xe2\x96\x88"; };
  new GuiMLTextCtrl(Link) { profile = MLProfile; position = "10 110"; extent = "200 40";
    text = "<linkcolor:ff00ff><a:x>          </a>"; };
  new GuiMLTextCtrl(GameLink) { profile = MLProfile; position = "250 110"; extent = "200 40";
    text = "<linkcolor:ff00ff><a:gamelink x>          </a>"; };
  new GuiMLTextCtrl(Div) { profile = MLProfile; position = "10 160"; extent = "200 30"; text = "<div:1>x"; };
  new GuiMLTextCtrl(Sel) { profile = SelProfile; position = "10 200"; extent = "200 40";
    text = "<color:ff0000>abcdefghijklmn"; };
  new GuiMLTextCtrl(Clip) { profile = MLProfile; position = "10 250"; extent = "200 60";
    text = "<clip:60>\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88</clip>"; };
  new GuiMLTextCtrl(Pic) { profile = MLProfile; position = "250 250"; extent = "100 60"; text = "<bitmap:pic>"; };
  new GuiMLTextCtrl(Half) { profile = MLProfile; position = "250 10"; extent = "200 40";
    text = "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"; };
  new GuiSeparatorCtrl(Sep) { profile = SepProfile; position = "10 330"; extent = "300 20"; type = "Horizontal";
    caption = "Options"; leftMargin = 10; };
  new GuiSeparatorCtrl(VSep) { profile = SepProfile; position = "350 330"; extent = "20 60"; caption = "ignored"; };
  new GuiProgressCtrl(Bar) { profile = BarProfile; position = "10 400"; extent = "200 20"; };
  new GuiBubbleTextCtrl(Bubble) { profile = BubbleProfile; position = "400 400"; extent = "100 20";
    text = "Bubble"; };
};
Canvas.setContent(Screen);
Half.setAlpha(0.5);
Bar.setValue(0.37);
echo("bar ", Bar.getValue());
echo("ready");
)";

// Pixels of the picture within (x, y, w, h) near the colour.
int countNear(const WindowPicture& pic, int x, int y, int w, int h, const std::string& colour, int tolerance = 3) {
  int n = 0;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (SkidlarkUnderX::near(pic.at(i, j), colour, tolerance)) n++;
  return n;
}
// Rightmost x within (x, y, w, h) of a pixel that is not black, -1 for none.
int rightmostLit(const WindowPicture& pic, int x, int y, int w, int h) {
  int right = -1;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (!SkidlarkUnderX::near(pic.at(i, j), "#000000", 40)) right = std::max(right, i);
  return right;
}

TEST(MarkupProgram, MarkupAndSmallControlsDraw) {
  CANVAS_NEEDS_DISPLAY();
  const std::string tree = makeTempDir("markuptree");
  writeFile(tree + "/main.cs", kScript);
  ASSERT_EQ(runCommand("convert -size 30x20 xc:'rgb(0,200,0)' PNG24:'" + tree + "/pic.png'"), 0);
  SkidlarkUnderX game(tree);
  removeTree(tree);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  EXPECT_NE(game.output().find("bar 0.37"), std::string::npos) << game.output();
  ASSERT_NE(game.findWindow("Markup Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  // Select part of Sel's text with a real drag.
  const std::string w = "--window " + game.window();
  ASSERT_TRUE(game.xdo("mousemove " + w + " 12 215 mousedown 1"));
  ASSERT_TRUE(game.xdo("mousemove " + w + " 60 215"));
  ASSERT_TRUE(game.xdo("mousemove " + w + " 120 215 mouseup 1"));
  ASSERT_TRUE(game.waitForPixel(40, 212, "#00FFFF")) << game.pixel(40, 212);
  // Ctrl+C puts the selected characters on the clipboard.
  ASSERT_TRUE(game.xdo("key " + w + " ctrl+c"));
  std::string copied;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       copied.empty() && std::chrono::steady_clock::now() < until;) {
    runCommand("timeout 5 xclip -selection clipboard -o 2>/dev/null", &copied);
    if (copied.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(copied.size(), 5u) << copied;
  EXPECT_EQ(std::string("abcdefghijklmn").substr(0, copied.size()), copied);

  WindowPicture pic;
  ASSERT_TRUE(game.grab(pic));
  // The coloured run.
  EXPECT_GT(countNear(pic, 10, 10, 200, 40, "#FF0000"), 300);
  // The shadow 40 pixels right of its glyph, in its own colour.
  EXPECT_GT(countNear(pic, 10, 60, 30, 40, "#00FF00"), 100);
  EXPECT_GT(countNear(pic, 52, 60, 30, 40, "#0000FF"), 100);
  // An underline for a link; none for "gamelink".
  EXPECT_GT(countNear(pic, 10, 110, 200, 40, "#FF00FF"), 30);
  EXPECT_EQ(countNear(pic, 250, 110, 200, 40, "#FF00FF"), 0);
  // The div fill spans the control's width.
  EXPECT_GT(countNear(pic, 10, 160, 200, 30, "#FFFF00"), 200 * 15);
  // The selection fill.
  EXPECT_GT(countNear(pic, 10, 200, 200, 40, "#00FFFF"), 400);
  // "...": below the top of the blocks, lit pixels reach past their end; the
  // run does not wrap onto a second line.
  const int blocksEnd = rightmostLit(pic, 10, 253, 200, 6);
  const int dotsEnd = rightmostLit(pic, 10, 250, 200, 30);
  EXPECT_GT(blocksEnd, 20);
  EXPECT_GT(dotsEnd, blocksEnd + 3);
  EXPECT_LE(dotsEnd, 10 + 62);
  EXPECT_EQ(rightmostLit(pic, 10, 282, 200, 28), -1);
  // The floating picture, unscaled at the control's corner.
  EXPECT_EQ(countNear(pic, 250, 250, 100, 60, "#00C800"), 30 * 20);
  EXPECT_TRUE(SkidlarkUnderX::near(pic.at(250, 250), "#00C800"));
  EXPECT_TRUE(SkidlarkUnderX::near(pic.at(279, 269), "#00C800"));
  // Alpha 0.5 halves the text: grey over the black fill, no white.
  EXPECT_GT(countNear(pic, 250, 10, 200, 40, "#808080", 4), 300);
  EXPECT_EQ(countNear(pic, 250, 10, 200, 40, "#FFFFFF", 20), 0);
  // Separator: a 10-pixel band, the caption, a band to the right edge.
  const int bandY = 330 + 6;  // (14-point height - 2) / 2 is 6 or 7
  EXPECT_GT(countNear(pic, 12, bandY - 1, 10, 4, "#FF8000", 30), 15);
  EXPECT_EQ(countNear(pic, 23, bandY - 1, 40, 4, "#FF8000", 30), 0);
  EXPECT_GT(countNear(pic, 250, bandY - 1, 60, 4, "#FF8000", 30), 100);
  // Vertical: one band down the middle, the caption ignored.
  EXPECT_GT(countNear(pic, 359, 335, 4, 50, "#FF8000", 30), 80);
  EXPECT_EQ(rightmostLit(pic, 350, 330, 8, 60), -1);
  // Progress at 0.37: 74 pixels filled.
  EXPECT_EQ(countNear(pic, 10, 400, 200, 20, "#0000FF"), 74 * 20);

  // The bubble opens at the mouse and the next click closes it.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 420 405 click 1"));
  EXPECT_TRUE(game.waitForPixel(600, 405, "#A000A0")) << game.pixel(600, 405);
  ASSERT_TRUE(game.xdo("mousemove " + w + " 100 460 click 1"));
  EXPECT_TRUE(game.waitForPixel(600, 405, "#000000")) << game.pixel(600, 405);
}

}  // namespace markupProgramTest
