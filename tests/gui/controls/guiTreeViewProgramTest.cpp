// The tree view in the real program under the test's own X server
// (tests/gui/controls/Tests.cmake runs each case on a fresh Xvfb), driven by
// xdotool on a script tree of the test's own: a click on a group's glyph
// expands it (the row count in the output), and a drag of an object onto
// another group moves the object there (both groups' members in the output).
#include <gtest/gtest.h>

#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

namespace guiTreeViewProgramTest {
using namespace corvex::test;

// Rows are 20 pixels high; the tree sits at (40, 40) in the window, so a
// row's middle is at y = 50 + 20 x row and a level's glyph at x = 44 + 16 x
// level, its text from x = 60 + 16 x level.
const char* const kMain =
    "$pref::Video::fullScreen = 0;\n"
    "$pref::Video::windowedRes = \"640 480 32\";\n"
    "createCanvas(\"Tree X Test\");\n"
    "new GuiControlProfile(ScreenProfile) { opaque = true; fillColor = \"20 20 20 255\"; modal = true; };\n"
    "new GuiControlProfile(TreeXProfile) { fontType = \"DejaVu Sans\"; fontSize = 12; modal = true;\n"
    "  canKeyFocus = true; bitmap = \"pics/tree\"; fillColorHL = \"0 0 200 255\"; };\n"
    "new GuiControl(Screen) { profile = ScreenProfile; extent = \"640 480\"; };\n"
    "new GuiScrollCtrl(TreeScroll) { profile = ScreenProfile; position = \"40 40\"; extent = \"400 400\";\n"
    "  hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; childMargin = \"0 0\"; };\n"
    "new GuiTreeViewCtrl(Tree) { profile = TreeXProfile; itemHeight = 20; };\n"
    "Screen.add(TreeScroll);\n"
    "TreeScroll.add(Tree);\n"
    "Canvas.setContent(Screen);\n"
    "new SimGroup(Yard) {\n"
    "  new SimGroup(Left) { new ScriptObject(Apple); new ScriptObject(Pear); };\n"
    "  new SimGroup(Right) { new ScriptObject(Plum); };\n"
    "};\n"
    "function members(%g) {\n"
    "  %s = \"\";\n"
    "  for (%i = 0; %i < %g.getCount(); %i++) %s = %s @ \" \" @ %g.getObject(%i).getName();\n"
    "  return %s;\n"
    "}\n"
    // Reports the rows and the groups' members whenever they change.
    "function report() {\n"
    "  %s = \"rows \" @ getWord(Tree.getExtent(), 1) / 20 @ \"; Left:\" @ members(Left) @ \"; Right:\" @ "
    "members(Right);\n"
    "  if (%s !$= $lastReport) { echo(%s); $lastReport = %s; }\n"
    "  schedule(30, 0, report);\n"
    "}\n"
    "Tree.open(Yard);\n"
    "report();\n"
    "echo(\"Tree is up.\");\n";

TEST(TreeViewProgram, GlyphClickExpandsAndADragMovesAnObject) {
  CANVAS_NEEDS_DISPLAY();
  const std::string dir = makeTempDir("treeviewx");
  writeFile(dir + "/main.cs", kMain);
  // Thirteen 16 x 16 pieces on magenta: the glyph images.
  std::string cmd = "mkdir -p '" + dir + "/pics' && convert -size 221x18 xc:magenta +antialias";
  for (int i = 0; i < 13; i++)
    cmd += " -fill 'rgb(" + std::to_string(i * 10) + ",120,40)' -draw 'rectangle " + std::to_string(i * 17) + ",1 " +
           std::to_string(i * 17 + 15) + ",16'";
  cmd += " PNG24:'" + dir + "/pics/tree.png'";
  ASSERT_EQ(runCommand(cmd), 0);
  {
    SkidlarkUnderX game(dir);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("Tree is up.")) << game.output();
    // Only the root's row: nothing is expanded yet.
    ASSERT_TRUE(game.waitFor("rows 1; Left: Apple Pear; Right: Plum")) << game.output();
    ASSERT_NE(game.findWindow("Tree X Test"), "") << game.output();
    ASSERT_TRUE(game.focus());
    const std::string w = "mousemove --window " + game.window() + " ";

    // Yard's glyph (row 0, level 0): Yard, Left, Right.
    ASSERT_TRUE(game.xdo(w + "44 50 click 1"));
    ASSERT_TRUE(game.waitFor("rows 3; Left: Apple Pear; Right: Plum")) << game.output();

    // Left's glyph (row 1, level 1).
    ASSERT_TRUE(game.xdo(w + "60 70 click 1"));
    ASSERT_TRUE(game.waitFor("rows 5; Left: Apple Pear; Right: Plum")) << game.output();

    // Apple (row 2, level 2) dragged onto Right (row 4, level 1), in steps.
    ASSERT_TRUE(game.xdo(w + "100 90 mousedown 1"));
    for (int y = 92; y <= 130; y += 4) ASSERT_TRUE(game.xdo(w + "100 " + std::to_string(y)));
    ASSERT_TRUE(game.xdo(w + "90 130 mouseup 1"));
    // Dropped onto Right, which opens: Yard, Left, Pear, Right, Plum, Apple.
    ASSERT_TRUE(game.waitFor("rows 6; Left: Pear; Right: Plum Apple")) << game.output();

    // A second click on Left's glyph collapses it: Yard, Left, Right, Plum, Apple.
    ASSERT_TRUE(game.xdo(w + "60 70 click 1"));
    ASSERT_TRUE(game.waitFor("rows 5; Left: Pear; Right: Plum Apple")) << game.output();
  }
  removeTree(dir);
}

}  // namespace guiTreeViewProgramTest
