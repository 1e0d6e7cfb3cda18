// Text edits in the real skidlark under its own X server, typed into with
// xdotool: the order of Command, AltCommand, validate, onReturn and
// onValidate; escapeCommand, and Escape travelling on to the action map; and
// the system clipboard, read and set with xclip (a copy, a paste, nothing
// copied from a password field, a paste refused by a numbers-only field).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace textEditProgramTest {

const char* kEditScript = R"(
function onExit() {}
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1; };
new GuiControlProfile(EditProfile) { fontType = "DejaVu Sans"; fontSize = 14; modal = 1; canKeyFocus = 1;
  opaque = 1; fillColor = "255 255 255 255"; fillColorHL = "255 255 255 255"; fontColor = "0 0 0 255"; };
new GuiControlProfile(NumberProfile : EditProfile) { numbersOnly = 1; };
function Logged::onReturn(%this) { echo("onReturn"); }
function Logged::onValidate(%this) { echo("onValidate"); }
function say(%what) { echo(%what @ " " @ $ThisControl.getText()); }
function escKey(%value) { if (%value) echo("escape reached the action map"); }
GlobalActionMap.bind(keyboard, escape, escKey);
$pref::Video::windowedRes = "640 480 32";
createCanvas("Edit Test");
new GuiControl(Screen) { profile = GuiDefaultProfile; extent = "640 480";
  new GuiTextEditCtrl(Edit) { class = Logged; profile = EditProfile; position = "20 20"; extent = "200 24";
    command = "say(Command);"; altCommand = "say(AltCommand);"; validate = "say(validate);"; };
  new GuiTextEditCtrl(EscEdit) { profile = EditProfile; position = "20 60"; extent = "200 24";
    escapeCommand = "echo(\"escapeCommand\");"; };
  new GuiTextEditCtrl(Plain) { profile = EditProfile; position = "20 100"; extent = "200 24"; command = "say(Plain);"; };
  new GuiTextEditCtrl(Secret) { profile = EditProfile; position = "20 140"; extent = "200 24"; password = 1;
    command = "say(Secret);"; };
  new GuiTextEditCtrl(Num) { profile = NumberProfile; position = "20 180"; extent = "200 24"; command = "say(Num);"; };
};
Canvas.setContent(Screen);
Edit.makeFirstResponder(true);
echo("ready");
)";

// Whether the output holds each line, in this order (console lines may end
// in a blank).
bool inOrder(std::string out, const std::vector<std::string>& lines, size_t from = 0) {
  for (size_t at; (at = out.find(" \n")) != std::string::npos;) out.erase(at, 1);
  for (const std::string& l : lines) {
    const size_t at = out.find("\n" + l + "\n", from);
    if (at == std::string::npos) return false;
    from = at + 1;
  }
  return true;
}

std::string clipboard() {
  std::string out;
  runCommand("timeout 10 xclip -selection clipboard -o 2>/dev/null", &out);
  return out;
}
void setClipboard(const std::string& text) {
  ASSERT_EQ(runCommand("printf '%s' '" + text + "' | timeout 60 xclip -selection clipboard -i >/dev/null 2>&1"), 0);
}

TEST(TextEditProgram, CallbackOrderEscapeAndClipboard) {
  CANVAS_NEEDS_DISPLAY();
  const std::string tree = makeTempDir("edittree");
  writeFile(tree + "/main.cs", kEditScript);
  SkidlarkUnderX game(tree);
  removeTree(tree);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("ready")) << game.output();
  ASSERT_NE(game.findWindow("Edit Test"), "") << game.output();
  ASSERT_TRUE(game.focus());
  const std::string w = "--window " + game.window();
  auto clickAt = [&](int x, int y) {
    return game.xdo("mousemove " + w + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  };

  // Typing, Return, then a click elsewhere takes the focus away.
  ASSERT_TRUE(game.xdo("type " + w + " ab"));
  ASSERT_TRUE(game.xdo("key " + w + " Return"));
  ASSERT_TRUE(game.waitFor("onReturn")) << game.output();
  ASSERT_TRUE(clickAt(100, 72));
  ASSERT_TRUE(game.waitFor("onValidate")) << game.output();
  EXPECT_TRUE(inOrder(game.output(), {"Command a", "Command ab", "AltCommand ab", "onReturn", "validate ab",
                                      "onValidate"}))
      << game.output();

  // Escape with escapeCommand stays in the field; without, it reaches the
  // action map.
  ASSERT_TRUE(game.xdo("key " + w + " Escape"));
  ASSERT_TRUE(game.waitFor("escapeCommand")) << game.output();
  ASSERT_TRUE(clickAt(100, 112));
  ASSERT_TRUE(game.xdo("key " + w + " Escape"));
  ASSERT_TRUE(game.waitFor("escape reached the action map")) << game.output();
  {
    const std::string out = game.output();
    EXPECT_EQ(out.find("escape reached the action map"), out.rfind("escape reached the action map")) << out;
  }

  // A copy reaches the system clipboard; a paste comes from it.
  ASSERT_TRUE(game.xdo("type " + w + " 'copy me'"));
  ASSERT_TRUE(game.waitFor("Plain copy me")) << game.output();
  ASSERT_TRUE(game.xdo("key " + w + " shift+Home ctrl+c"));
  std::string got;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       got != "copy me" && std::chrono::steady_clock::now() < until;) {
    got = clipboard();
    if (got != "copy me") std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(got, "copy me");
  setClipboard(" and more");
  ASSERT_TRUE(game.xdo("key " + w + " End ctrl+v"));
  ASSERT_TRUE(game.waitFor("Plain copy me and more")) << game.output();

  // A password field copies nothing.
  ASSERT_TRUE(clickAt(100, 152));
  ASSERT_TRUE(game.xdo("type " + w + " hunter2"));
  ASSERT_TRUE(game.waitFor("Secret hunter2")) << game.output();
  ASSERT_TRUE(game.xdo("key " + w + " shift+Home ctrl+c"));
  ASSERT_TRUE(game.xdo("key " + w + " End ctrl+v"));
  ASSERT_TRUE(game.waitFor("Secret hunter2 and more")) << game.output();
  EXPECT_EQ(clipboard(), " and more");

  // A numbers-only field refuses a paste with a letter in it, takes digits.
  ASSERT_TRUE(clickAt(100, 192));
  setClipboard("12a");
  ASSERT_TRUE(game.xdo("key " + w + " ctrl+v"));
  setClipboard("34");
  ASSERT_TRUE(game.xdo("key " + w + " ctrl+v"));
  ASSERT_TRUE(game.waitFor("Num 34")) << game.output();
  const std::string out = game.output();
  EXPECT_EQ(out.find("Num 12"), std::string::npos) << out;
  // No "InputDeniedSound" here: the refusal is silent, without a message.
  EXPECT_EQ(out.find("InputDeniedSound"), std::string::npos) << out;
}

}  // namespace textEditProgramTest
