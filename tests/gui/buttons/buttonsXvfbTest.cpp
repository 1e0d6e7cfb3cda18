// Buttons in the real program under the test's own X server (tests/gui/
// buttons/Tests.cmake runs each case on a fresh Xvfb): a click by xdotool runs
// a push button's command, and a bitmap button shows its highlight picture
// while the pointer is over it (pixels grabbed from the window).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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

// The colour of a window pixel as "#RRGGBB" from ImageMagick's grab: the
// first line of its text form is a header that holds a '#' of its own.
std::string pixel(SkidlarkUnderX& game, int x, int y) {
  std::string out;
  runCommand("import -window " + game.window() + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                 " -depth 8 txt:- 2>/dev/null",
             &out);
  const size_t line = out.find('\n');
  const size_t hash = line == std::string::npos ? std::string::npos : out.find('#', line);
  return hash == std::string::npos ? "" : out.substr(hash, 7);
}

bool waitForPixel(SkidlarkUnderX& game, int x, int y, const std::string& colour, int ms = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pixel(game, x, y) == colour) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pixel(game, x, y) == colour;
}

// Opens a 640 x 480 window with a plain screen; the script adds to "Screen".
const char* const kWindow =
    "$pref::Video::fullScreen = 0;\n"
    "$pref::Video::windowedRes = \"640 480 32\";\n"
    "createCanvas(\"Buttons X Test\");\n"
    "new GuiControlProfile(GuiDefaultProfile) { fillColor = \"0 0 0 255\"; modal = true;\n"
    "  fontType = \"DejaVu Sans\"; fontSize = 14; border = 1; fillColorHL = \"0 0 0 255\"; };\n"
    "new GuiControlProfile(ScreenProfile) { border = 5; fillColor = \"20 20 20 255\"; borderColor = \"20 20 20 255\";\n"
    "  modal = true; };\n"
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
            "  bitmap = \"pics/button\"; command = \"echo(\\\"pressed\\\");\"; };\n"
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
  EXPECT_TRUE(waitForPixel(game, 140, 120, "#0000FF")) << pixel(game, 140, 120);
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 140 120"));
  EXPECT_TRUE(waitForPixel(game, 120, 110, "#FF0000")) << pixel(game, 120, 110);
  // The screen around it keeps its colour.
  EXPECT_EQ(pixel(game, 90, 110), "#141414");
  // Pressed without a depressed picture: still the highlight one.
  ASSERT_TRUE(game.xdo("mousedown 1"));
  EXPECT_TRUE(waitForPixel(game, 120, 110, "#FF0000")) << pixel(game, 120, 110);
  ASSERT_TRUE(game.xdo("mouseup 1"));
  EXPECT_TRUE(game.waitFor("pressed")) << game.output();
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 400 400"));
  EXPECT_TRUE(waitForPixel(game, 140, 120, "#0000FF")) << pixel(game, 140, 120);
}

}  // namespace
