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

bool waitForPixel(SkidlarkUnderX& game, int x, int y, const std::string& colour, int ms = 60000) {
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

// A dialog and its button, deleted by the button's own callbacks under real
// input: each case builds a fresh dialog, the test sends the mouse or key
// input, the callback deletes the button or the dialog, and the program
// goes on to the next case. The first is the commonest way to close a
// dialog: its close button's onClick deletes it.
// The canvas fits every dialog to the window before each frame, so the
// dialog is built at 0 0 and the button placed in window coordinates. The
// pointer ends a case where the last one left it, often on the button: the
// next dialog goes up only once the pointer has left the button's place, or
// its enter callback would fire from the push instead of from the input.
TEST(ButtonsProgram, CallbacksThatDeleteTheButtonOrItsDialogUnderRealInput) {
  CANVAS_NEEDS_DISPLAY();
  struct Case {
    const char* button;  // class and fields of the button at 200 150, 120 x 40
    const char* victim;  // "Dialog" or "Btn"
    const char* input;   // what the test does once the case is ready
  };
  const Case cases[] = {
      {"GuiButtonCtrl(Btn) { text = \"Close\"; class = \"Doomed\"; }", "Dialog", "click"},
      {"GuiButtonCtrl(Btn) { class = \"Doomed\"; }", "Btn", "click"},
      {"GuiButtonCtrl(Btn) { command = \"doom();\"; }", "Dialog", "click"},
      {"GuiButtonCtrl(Btn) { buttonType = \"ToggleButton\"; command = \"doom();\"; }", "Btn", "click"},
      {"GuiButtonCtrl(Btn) { class = \"Doomed\"; useMouseEvents = 1; doomOn = \"onMouseEnter\"; }", "Btn", "enter"},
      {"GuiButtonCtrl(Btn) { class = \"Doomed\"; useMouseEvents = 1; doomOn = \"onMouseEnter\"; }", "Dialog",
       "enter"},
      {"GuiButtonCtrl(Btn) { class = \"Doomed\"; useMouseEvents = 1; doomOn = \"onMouseLeave\"; }", "Dialog",
       "leave"},
      {"GuiButtonCtrl(Btn) { class = \"Doomed\"; doomOn = \"onRightClick\"; }", "Dialog", "right"},
      {"GuiButtonCtrl(Btn) { class = \"Doomed\"; accelerator = \"x\"; }", "Btn", "key"},
      {"GuiButtonCtrl(Btn) { class = \"Doomed\"; accelerator = \"x\"; }", "Dialog", "key"},
      {"GuiCheckBoxCtrl(Btn) { class = \"Doomed\"; }", "Dialog", "click"},
      {"GuiCheckBoxCtrl(Btn) { useInactiveState = 1; command = \"doom();\"; }", "Dialog", "click"},
      {"GuiCheckBoxCtrl(Btn) { useInactiveState = 1; class = \"Doomed\"; }", "Btn", "click"},
      {"GuiRadioCtrl(Btn) { groupNum = 3; class = \"Doomed\"; }", "Btn", "click"},
      {"GuiRadioCtrl(Btn) { groupNum = 3; command = \"doom();\"; }", "Dialog", "click"},
  };
  const int count = int(sizeof cases / sizeof cases[0]);
  std::string script = std::string(kWindow) +
                       "new GuiControlProfile(DialogProfile) { modal = true; fillColor = \"0 0 80 255\"; opaque = 1; };\n"
                       "function doom() {\n"
                       "  echo(\"case \" @ $case @ \" fired\");\n"
                       "  $victim.delete();\n"
                       "  schedule(0, 0, next);\n"
                       "}\n"
                       "function Doomed::onClick(%this) { if (%this.doomOn $= \"\") doom(); }\n"
                       "function Doomed::onMouseEnter(%this) { if (%this.doomOn $= \"onMouseEnter\") doom(); }\n"
                       "function Doomed::onMouseLeave(%this) { if (%this.doomOn $= \"onMouseLeave\") doom(); }\n"
                       "function Doomed::onRightClick(%this) { if (%this.doomOn $= \"onRightClick\") doom(); }\n"
                       "function next() {\n"
                       "  echo(\"case \" @ $case @ \" after: dialog \" @ isObject(Dialog) @ \" button \" @ isObject(Btn));\n"
                       "  if (isObject(Dialog)) Dialog.delete();\n"
                       "  $case++;\n"
                       "  if ($case == " + std::to_string(count) + ") { echo(\"all cases done\"); quit(); return; }\n"
                       "  pushWhenAway();\n"
                       "}\n"
                       "function pushWhenAway() {\n"
                       "  %at = Canvas.getCursorPos();\n"
                       "  %x = getWord(%at, 0); %y = getWord(%at, 1);\n"
                       "  if (%x >= 200 && %x < 320 && %y >= 150 && %y < 190) { schedule(20, 0, pushWhenAway); return; }\n"
                       "  eval(\"new GuiControl(Dialog) { profile = DialogProfile; position = \\\"0 0\\\";"
                       " extent = \\\"640 480\\\"; new \" @ $button[$case] @ \"; };\");\n"
                       "  Btn.position = \"200 150\";\n"
                       "  Btn.extent = \"120 40\";\n"
                       "  $victim = $victimOf[$case];\n"
                       "  Canvas.pushDialog(Dialog);\n"
                       "  echo(\"case \" @ $case @ \" ready\");\n"
                       "}\n";
  for (int i = 0; i < count; ++i) {
    std::string button = cases[i].button;
    std::string quoted;
    for (char c : button) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    script += "$button[" + std::to_string(i) + "] = \"" + quoted + "\";\n";
    script += "$victimOf[" + std::to_string(i) + "] = \"" + cases[i].victim + "\";\n";
  }
  script += "$case = -1;\nnext();\n";
  Tree tree(script);
  SkidlarkUnderX game(tree.dir());
  ASSERT_TRUE(game.started());
  ASSERT_NE(game.findWindow("Buttons X Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  const std::string w = "--window " + game.window() + " ";
  for (int i = 0; i < count; ++i) {
    const std::string n = "case " + std::to_string(i);
    // Each case starts with the pointer away from the button.
    ASSERT_TRUE(game.xdo("mousemove " + w + "20 20"));
    ASSERT_TRUE(game.waitFor(n + " ready")) << game.output();
    const std::string input = cases[i].input;
    if (input == "click") {
      ASSERT_TRUE(game.xdo("mousemove " + w + "260 170 click 1"));
    } else if (input == "right") {
      ASSERT_TRUE(game.xdo("mousemove " + w + "260 170 click 3"));
    } else if (input == "enter") {
      ASSERT_TRUE(game.xdo("mousemove " + w + "260 170"));
    } else if (input == "leave") {
      ASSERT_TRUE(game.xdo("mousemove " + w + "260 170"));
      ASSERT_TRUE(game.xdo("mousemove " + w + "20 20"));
    } else {
      ASSERT_TRUE(game.xdo("key --window " + game.window() + " x"));
    }
    ASSERT_TRUE(game.waitFor(n + " after:")) << game.output();
    const std::string out = game.output();
    EXPECT_NE(out.find(n + " fired"), std::string::npos) << out;
    // Deleting the button leaves its dialog up until the next case takes it down.
    const std::string dialogLeft = std::string(cases[i].victim) == "Dialog" ? "0" : "1";
    EXPECT_NE(out.find(n + " after: dialog " + dialogLeft + " button 0"), std::string::npos) << out;
  }
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_NE(game.output().find("all cases done"), std::string::npos) << game.output();
}

}  // namespace
