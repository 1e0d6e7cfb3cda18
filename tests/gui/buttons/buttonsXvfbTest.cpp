// Buttons in the real program under the test's own X server (tests/gui/
// buttons/Tests.cmake runs each case on a fresh Xvfb): a click by xdotool runs
// a push button's command, and a bitmap button shows its highlight picture
// while the pointer is over it (pixels grabbed from the window).
#include <gtest/gtest.h>

#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace {

// A script tree with main.cs; removed with the object.
class Tree {
 public:
  explicit Tree(const std::string& mainCs) : mDir(makeTempDir("buttonsx")) { writeFile(mDir + "/main.cs", mainCs); }
  ~Tree() { removeTree(mDir); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  const std::string& dir() const { return mDir; }

 private:
  std::string mDir;
};

// Opens a 640 x 480 window with a plain screen; the script adds to "Screen".
const char* const kWindow =
    "$pref::Video::fullScreen = 0;\n"
    "$pref::Video::windowedRes = \"640 480 32\";\n"
    "createCanvas(\"Buttons X Test\");\n"
    "new GuiControlProfile(GuiDefaultProfile) { fillColor = \"0 0 0 255\"; modal = true;\n"
    "  fontType = \"DejaVu Sans\"; fontSize = 14; border = 1; fillColorHL = \"0 0 0 255\"; };\n"
    "new GuiControlProfile(ScreenProfile) { opaque = true; fillColor = \"20 20 20 255\"; modal = true; };\n"
    "new GuiControl(Screen) { profile = ScreenProfile; extent = \"640 480\"; };\n"
    "Canvas.setContent(Screen);\n";

TEST(ButtonsProgram, ClickOnPushButtonRunsItsCommand) {
  CANVAS_NEEDS_DISPLAY();
  Tree tree(std::string(kWindow) +
            "new GuiButtonCtrl(OkButton) { position = \"200 150\"; extent = \"120 40\"; text = \"OK\";\n"
            "  command = \"echo(\\\"command of \\\" @ $ThisControl.getName()); quit();\"; };\n"
            "function OkButton::onClick(%this) { echo(\"onClick first\"); }\n"
            "Screen.add(OkButton);\n"
            "echo(\"Buttons are up.\");\n");
  SkidlarkUnderX game(tree.dir());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Buttons are up.")) << game.output();
  ASSERT_NE(game.findWindow("Buttons X Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  // A click beside the button does nothing.
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 100 100 click 1"));
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 260 170 click 1"));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  const std::string out = game.output();
  const size_t click = out.find("onClick first");
  const size_t command = out.find("command of OkButton");
  ASSERT_NE(click, std::string::npos) << out;
  ASSERT_NE(command, std::string::npos) << out;
  EXPECT_LT(click, command);
  EXPECT_EQ(out.find("command of", command + 1), std::string::npos) << "clicked once";
}

TEST(ButtonsProgram, BitmapButtonShowsItsHighlightPictureUnderThePointer) {
  CANVAS_NEEDS_DISPLAY();
  Tree tree(std::string(kWindow) +
            "new GuiBitmapButtonCtrl(PictureButton) { position = \"100 100\"; extent = \"80 40\";\n"
            "  bitmap = \"./pics/button\"; command = \"echo(\\\"pressed\\\");\"; };\n"
            "Screen.add(PictureButton);\n"
            "echo(\"Buttons are up.\");\n");
  // Normal blue, highlight red; no depressed or inactive pictures.
  ASSERT_EQ(runCommand("mkdir -p '" + tree.dir() + "/pics' && convert -size 16x16 xc:'#0000FF' '" + tree.dir() +
                       "/pics/button.png' && convert -size 16x16 xc:'#FF0000' '" + tree.dir() +
                       "/pics/button_h.png'"),
            0);
  SkidlarkUnderX game(tree.dir());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Buttons are up.")) << game.output();
  ASSERT_NE(game.findWindow("Buttons X Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 400 400"));
  EXPECT_TRUE(game.waitForPixel(140, 120, "#0000FF")) << game.pixel(140, 120);
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 140 120"));
  EXPECT_TRUE(game.waitForPixel(120, 110, "#FF0000")) << game.pixel(120, 110);
  // The screen around it keeps its colour.
  EXPECT_EQ(game.pixel(90, 110), "#141414");
  // Pressed without a depressed picture: still the highlight one.
  ASSERT_TRUE(game.xdo("mousedown 1"));
  EXPECT_TRUE(game.waitForPixel(120, 110, "#FF0000")) << game.pixel(120, 110);
  ASSERT_TRUE(game.xdo("mouseup 1"));
  EXPECT_TRUE(game.waitFor("pressed")) << game.output();
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 400 400"));
  EXPECT_TRUE(game.waitForPixel(140, 120, "#0000FF")) << game.pixel(140, 120);
}

}  // namespace
