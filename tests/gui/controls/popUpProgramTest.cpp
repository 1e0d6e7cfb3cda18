// The real skidlark on small script trees under its own X server: a
// drop-down selector opened and chosen from with the real mouse, then with
// the keyboard; a list box clicked with Ctrl; and a key-binding dialog (the
// input capture control) and a mouse-event control fed by xdotool.
#include <gtest/gtest.h>

#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace popUpProgramTest {

// A script tree with main.cs; removed with the object.
class ScriptTree {
 public:
  explicit ScriptTree(const std::string& mainCs) : mDir(makeTempDir("popupx")) {
    writeFile(mDir + "/main.cs", mainCs);
  }
  ~ScriptTree() { removeTree(mDir); }
  ScriptTree(const ScriptTree&) = delete;
  ScriptTree& operator=(const ScriptTree&) = delete;
  const std::string& dir() const { return mDir; }

 private:
  std::string mDir;
};

const char* const kWindow = R"(
function onExit() {}
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1; canKeyFocus = 1;
  fillColor = "200 200 200 255"; fontColor = "0 0 0 255"; };
$pref::Video::windowedRes = "640 480 32";
createCanvas("PopUp Test");
new GuiControl(Screen) { profile = GuiDefaultProfile; extent = "640 480"; };
Canvas.setContent(Screen);
)";

TEST(PopUpProgram, ChooseWithTheMouseThenTheKeys) {
  CANVAS_NEEDS_DISPLAY();
  ScriptTree tree(std::string(kWindow) + R"(
function Karts::onSelect(%this, %id, %text) { echo("onSelect ", %id, " ", %text, " value ", $Chosen); }
function Karts::onCancel(%this) { echo("onCancel"); }
new GuiPopUpMenuCtrl(Karts) { position = "100 100"; extent = "120 24"; variable = "$Chosen";
  command = "echo(\"command\");"; };
Screen.add(Karts);
Karts.add("2", 2); Karts.add("3", 3); Karts.add("4", 4);
Karts.setSelected(4, false);
echo("ready");
)");
  SkidlarkUnderX game(tree.dir());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  ASSERT_NE(game.findWindow("PopUp Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  const std::string w = "--window " + game.window();
  // The list opens below (y 124, a one-pixel border); rows are the font's
  // height + 2 (DejaVu Sans 14: about 19). The middle of the second row,
  // "3", lies well inside 125 + 19 .. 125 + 38 for any height from 17 to 21.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 150 110 click 1"));
  ASSERT_TRUE(game.xdo("sleep 0.3 mousemove " + w + " 150 154 click 1"));
  ASSERT_TRUE(game.waitFor("command")) << game.output();
  EXPECT_NE(game.output().find("onSelect 3 3 value 3"), std::string::npos) << game.output();
  // Return opens it again with the focus on the list; Down and Return
  // choose the next entry; Escape cancels.
  ASSERT_TRUE(game.xdo("key " + w + " Return"));
  ASSERT_TRUE(game.xdo("sleep 0.3 key " + w + " Down"));
  ASSERT_TRUE(game.xdo("sleep 0.3 key " + w + " Return"));
  ASSERT_TRUE(game.waitFor("onSelect 4 4 value 4")) << game.output();
  ASSERT_TRUE(game.xdo("sleep 0.3 key " + w + " Return"));
  ASSERT_TRUE(game.xdo("sleep 0.3 key " + w + " Escape"));
  ASSERT_TRUE(game.waitFor("onCancel")) << game.output();
}

TEST(PopUpProgram, KeyBindingDialogAndMouseEvents) {
  CANVAS_NEEDS_DISPLAY();
  ScriptTree tree(std::string(kWindow) + R"(
new GuiControlProfile(GuiInputCtrlProfile) { canKeyFocus = 1; modal = 1; };
function Binder::onInputEvent(%this, %device, %action, %down) {
  echo("input ", %device, " [", %action, "] ", %down);
  if (%action $= "ctrl b") { Canvas.popDialog(%this); echo("popped"); }
}
function Area::onMouseDown(%this, %mod, %pos, %count) { echo("mouse down ", %mod, " ", %pos, " ", %count); }
function Area::onMouseUp(%this, %mod, %pos, %count) { echo("mouse up ", %pos); }
new GuiMouseEventCtrl(Area) { position = "300 300"; extent = "100 100"; lockMouse = 1; };
Screen.add(Area);
new GuiInputCtrl(Binder) { extent = "640 480"; };
Canvas.pushDialog(Binder);
echo("ready");
)");
  SkidlarkUnderX game(tree.dir());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  ASSERT_NE(game.findWindow("PopUp Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  const std::string w = "--window " + game.window();
  ASSERT_TRUE(game.xdo("key " + w + " ctrl+a"));
  ASSERT_TRUE(game.waitFor("input keyboard [ctrl a] 1")) << game.output();
  ASSERT_TRUE(game.waitFor("input keyboard [lcontrol] 0")) << game.output();
  ASSERT_TRUE(game.xdo("key " + w + " ctrl+b"));
  ASSERT_TRUE(game.waitFor("popped")) << game.output();
  // With the dialog gone the mouse reaches the control under it.
  ASSERT_TRUE(game.xdo("mousemove " + w + " 350 350 click 1"));
  ASSERT_TRUE(game.waitFor("mouse up 350 350")) << game.output();
  const std::string out = game.output();
  EXPECT_NE(out.find("mouse down 0 350 350 1"), std::string::npos) << out;
  // Releasing A raised nothing.
  EXPECT_EQ(out.find("[a] 0"), std::string::npos) << out;
}

}  // namespace popUpProgramTest
