// The text edit driven through the canvas as the window would drive it: the
// key tables (text, cursor and selection before and after, the scripts run
// and the denied sound played through the recording OpenAL), the length
// limit, numbers only, history, undo, the mouse, the cursor blink on the
// virtual clock, and scripts that delete the control from every callback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/audioTestUtil.h"
#include "console/console.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "qgl/glRecorder.h"

namespace guiTextEditCtrlTest {
using namespace corvex::test;

constexpr U8 kShift = SI_LSHIFT;
constexpr U8 kCtrl = SI_LCTRL;

// A canvas with a focused text edit whose scripts log to $log, and an
// "InputDeniedSound" that plays through the recording OpenAL.
class TextEditTest : public GuiWindowTest {
 protected:
  void SetUp() override {
    fake = std::make_unique<FakeAL>();
    gl = std::make_unique<GLRecorder>();
    GuiWindowTest::SetUp();
    writeFile(root + "/tone.wav", toneWav(800));
    ASSERT_TRUE(OpenALInit());
    Con::evaluate(
        "new AudioDescription(DeniedDesc) { volume = 1; };"
        "new AudioProfile(InputDeniedSound) { filename = \"tone.wav\"; description = DeniedDesc; };"
        "function logCb(%what) { $log = $log @ %what @ \" \"; }"
        "function EditCb::onReturn(%this) { logCb(onReturn); }"
        "function EditCb::onValidate(%this) { logCb(onValidate); }"
        "function EditCb::onTabComplete(%this, %flag) { logCb(\"tab\" @ %flag); }");
    pieceProfile("EditProfile", 0, "canKeyFocus = 1; tab = 1;");
    pieceProfile("NumberProfile", 0, "canKeyFocus = 1; numbersOnly = 1;");
  }
  void TearDown() override {
    GuiWindowTest::TearDown();
    OpenALShutdownDriver();
    fake.reset();
    gl.reset();
  }

  // A focused edit named Edit with logging scripts and `fields`.
  GuiTextEditCtrl* makeEdit(const char* fields = "", const char* profileName = "EditProfile") {
    Con::evaluatef(
        "new GuiTextEditCtrl(Edit) { class = EditCb; profile = %s; position = \"10 10\"; extent = \"200 20\";"
        " command = \"logCb(cmd);\"; altCommand = \"logCb(alt);\"; validate = \"logCb(validate);\"; %s };",
        profileName, fields);
    auto* edit = object<GuiTextEditCtrl>("Edit");
    EXPECT_TRUE(edit);
    if (!edit) return nullptr;
    content->addObject(edit);
    edit->setFirstResponder();
    EXPECT_TRUE(edit->isFirstResponder());
    resetLog();
    return edit;
  }
  void resetLog() {
    Con::setVariable("$log", "");
    fake->clearLog();
  }
  std::string log() { return Con::getVariable("$log"); }
  size_t denied() { return fake->calls("alSourcePlay").size(); }

  // Whether the GUI took the key (else it goes on to the action maps).
  bool press(U16 code, U8 modifier = 0, U16 ascii = 0) {
    InputEvent e;
    e.deviceType = KeyboardDeviceType;
    e.objType = SI_KEY;
    e.objInst = code;
    e.ascii = ascii;
    e.action = SI_MAKE;
    e.modifier = modifier;
    return canvas->processInputEvent(e);
  }
  void type(const char* ascii) {
    for (const char* p = ascii; *p; p++) press(KEY_NULL, 0, U16(U8(*p)));
  }
  // Puts text, cursor and selection in place without running anything.
  static void state(GuiTextEditCtrl* e, const char* text, S32 cursor, S32 start = 0, S32 end = 0) {
    e->setScriptValue(text);
    e->setCursorPos(cursor);
    e->setSelection(start, end);
  }

  std::unique_ptr<FakeAL> fake;
  std::unique_ptr<GLRecorder> gl;
};

TEST_F(TextEditTest, KeyTable) {
  auto* edit = makeEdit();
  ASSERT_TRUE(edit);
  struct Row {
    const char* what;
    const char* text;
    S32 cursor, start, end;
    U8 modifier;
    U16 key, ascii;
    const char* outText;
    S32 outCursor, outStart, outEnd;
    const char* log;
  } rows[] = {
      {"backspace", "hello", 5, 0, 0, 0, KEY_BACKSPACE, 0, "hell", 4, 0, 0, "cmd "},
      {"backspace, selection", "hello", 3, 1, 3, 0, KEY_BACKSPACE, 0, "hlo", 1, 0, 0, "cmd "},
      {"backspace at 0", "hello", 0, 0, 0, 0, KEY_BACKSPACE, 0, "hello", 0, 0, 0, ""},
      {"ctrl+backspace", "hello", 2, 0, 0, kCtrl, KEY_BACKSPACE, 0, "hllo", 1, 0, 0, "cmd "},
      {"shift+end", "hello", 2, 0, 0, kShift, KEY_END, 0, "hello", 5, 2, 5, ""},
      {"shift+home", "hello", 3, 0, 0, kShift, KEY_HOME, 0, "hello", 0, 0, 3, ""},
      {"shift+left", "hello", 5, 0, 0, kShift, KEY_LEFT, 0, "hello", 4, 4, 5, ""},
      {"shift+left again", "hello", 4, 4, 5, kShift, KEY_LEFT, 0, "hello", 3, 3, 5, ""},
      {"shift+left at block end", "hello", 3, 1, 3, kShift, KEY_LEFT, 0, "hello", 2, 1, 2, ""},
      {"shift+left empties", "hello", 2, 1, 2, kShift, KEY_LEFT, 0, "hello", 1, 0, 0, ""},
      {"shift+left at 0", "hello", 0, 0, 0, kShift, KEY_LEFT, 0, "hello", 0, 0, 0, ""},
      {"shift+right", "hello", 1, 0, 0, kShift, KEY_RIGHT, 0, "hello", 2, 1, 2, ""},
      {"shift+right at block start", "hello", 1, 1, 3, kShift, KEY_RIGHT, 0, "hello", 2, 2, 3, ""},
      {"shift+right empties", "hello", 2, 2, 3, kShift, KEY_RIGHT, 0, "hello", 3, 0, 0, ""},
      {"shift+right at block end", "hello", 3, 1, 3, kShift, KEY_RIGHT, 0, "hello", 4, 1, 4, ""},
      {"shift+right at end", "hello", 5, 0, 0, kShift, KEY_RIGHT, 0, "hello", 5, 0, 0, ""},
      {"shift+character", "hello", 2, 0, 0, kShift, KEY_X, 'X', "heXllo", 3, 0, 0, "cmd "},
      {"shift+escape goes to the parent", "hello", 2, 0, 0, kShift, KEY_ESCAPE, 0, "hello", 2, 0, 0, ""},
      {"ctrl+A selects all", "hello", 3, 1, 2, kCtrl, KEY_A, 0, "hello", 5, 0, 5, ""},
      {"ctrl+A on nothing", "", 0, 0, 0, kCtrl, KEY_A, 0, "", 0, 0, 0, ""},
      {"ctrl+B", "hello", 3, 1, 2, kCtrl, KEY_B, 0, "hello", 2, 0, 0, ""},
      {"ctrl+C clears the selection", "hello", 2, 0, 2, kCtrl, KEY_C, 0, "hello", 2, 0, 0, ""},
      {"ctrl+D", "hello", 0, 0, 0, kCtrl, KEY_D, 0, "ello", 0, 0, 0, "cmd "},
      {"ctrl+E", "hello", 0, 0, 0, kCtrl, KEY_E, 0, "hello", 5, 0, 0, ""},
      {"ctrl+F", "hello", 0, 0, 0, kCtrl, KEY_F, 0, "hello", 1, 0, 0, ""},
      {"ctrl+U", "hello", 3, 1, 2, kCtrl, KEY_U, 0, "", 0, 0, 0, "cmd "},
      {"ctrl+delete", "hello", 3, 0, 0, kCtrl, KEY_DELETE, 0, "", 0, 0, 0, "cmd "},
      {"ctrl+X cuts without Command", "hello", 2, 0, 2, kCtrl, KEY_X, 0, "llo", 0, 0, 0, ""},
      {"ctrl+X without a selection", "hello", 2, 0, 0, kCtrl, KEY_X, 0, "hello", 2, 0, 0, ""},
      {"ctrl+other is not handled", "hello", 2, 0, 0, kCtrl, KEY_Q, 'q', "hello", 2, 0, 0, ""},
      {"end", "hello", 1, 1, 3, 0, KEY_END, 0, "hello", 5, 0, 0, ""},
      {"home", "hello", 4, 1, 3, 0, KEY_HOME, 0, "hello", 0, 0, 0, ""},
      {"left", "hello", 2, 1, 3, 0, KEY_LEFT, 0, "hello", 1, 0, 0, ""},
      {"left at 0", "hello", 0, 0, 0, 0, KEY_LEFT, 0, "hello", 0, 0, 0, ""},
      {"right", "hello", 2, 1, 3, 0, KEY_RIGHT, 0, "hello", 3, 0, 0, ""},
      {"right at end", "hello", 5, 0, 0, 0, KEY_RIGHT, 0, "hello", 5, 0, 0, ""},
      {"delete", "hello", 1, 0, 0, 0, KEY_DELETE, 0, "hllo", 1, 0, 0, "cmd "},
      {"delete, selection", "hello", 4, 1, 4, 0, KEY_DELETE, 0, "ho", 1, 0, 0, "cmd "},
      {"delete at end", "hello", 5, 0, 0, 0, KEY_DELETE, 0, "hello", 5, 0, 0, ""},
      {"character", "hello", 2, 0, 0, 0, KEY_X, 'x', "hexllo", 3, 0, 0, "cmd "},
      {"character at end", "hello", 5, 0, 0, 0, KEY_X, 'x', "hellox", 6, 0, 0, "cmd "},
      {"character over a selection", "hello", 3, 1, 3, 0, KEY_X, 'x', "hxlo", 2, 0, 0, "cmd "},
      {"a character the font lacks", "hello", 2, 0, 0, 0, KEY_NULL, 1, "hello", 2, 0, 0, ""},
      {"return", "hello", 2, 0, 0, 0, KEY_RETURN, 0, "hello", 2, 0, 0, "alt onReturn "},
      {"numpad enter", "hello", 2, 0, 0, 0, KEY_NUMPADENTER, 0, "hello", 2, 0, 0, "alt onReturn "},
      {"escape without escapeCommand", "hello", 2, 0, 0, 0, KEY_ESCAPE, 0, "hello", 2, 0, 0, ""},
      {"up without history", "hello", 2, 0, 0, 0, KEY_UP, 0, "hello", 2, 0, 0, ""},
      {"down without history", "hello", 2, 0, 0, 0, KEY_DOWN, 0, "hello", 2, 0, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    state(edit, r.text, r.cursor, r.start, r.end);
    resetLog();
    press(r.key, r.modifier, r.ascii);
    ASSERT_EQ(object<GuiTextEditCtrl>("Edit"), edit);
    EXPECT_EQ(edit->getTextUTF8(), r.outText);
    EXPECT_EQ(edit->getCursorPos(), r.outCursor);
    EXPECT_EQ(edit->getBlockStart(), r.outStart);
    EXPECT_EQ(edit->getBlockEnd(), r.outEnd);
    EXPECT_EQ(log(), r.log);
    EXPECT_EQ(denied(), 0u);
    EXPECT_TRUE(edit->isFirstResponder());
  }

  // Insert toggles overwrite: a typed character then replaces the one at the
  // cursor.
  state(edit, "hello", 1);
  press(KEY_INSERT);
  EXPECT_FALSE(edit->isInsertMode());
  type("a");
  EXPECT_EQ(edit->getTextUTF8(), "hallo");
  press(KEY_INSERT);
  EXPECT_TRUE(edit->isInsertMode());

  // The bound variable follows every change, written after Command ran.
  Con::evaluate("Edit.variable = \"$Typed\"; Edit.command = \"logCb($Typed);\"; $Typed = old;");
  state(edit, "ab", 2);
  resetLog();
  type("c");
  EXPECT_EQ(log(), "old ");
  EXPECT_STREQ(Con::getVariable("$Typed"), "abc");
}

TEST_F(TextEditTest, TabWithTabCompleteAndInactive) {
  auto* edit = makeEdit("tabComplete = 1;");
  ASSERT_TRUE(edit);
  press(KEY_TAB);
  press(KEY_TAB, kShift);
  EXPECT_EQ(log(), "tab0 tab1 ");
  EXPECT_TRUE(edit->isFirstResponder());

  // An inactive control takes no key.
  state(edit, "abc", 3);
  edit->setActive(false);
  edit->setFirstResponder();
  type("x");
  EXPECT_EQ(edit->getTextUTF8(), "abc");
}

TEST_F(TextEditTest, MaxLengthFive) {
  auto* edit = makeEdit("maxLength = 5;");
  ASSERT_TRUE(edit);
  struct Case {
    const char* what;
    bool insert;
    S32 cursor, start, end;
    const char* out;
    S32 outCursor;
    size_t denied;
  } cases[] = {
      {"insert into a full field", true, 2, 0, 0, "abcde", 2, 1},
      {"overwrite at 2", false, 2, 0, 0, "abxde", 3, 0},
      {"overwrite at 5", false, 5, 0, 0, "abcde", 5, 1},
      {"insert over a selection of two", true, 3, 1, 3, "ade", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (edit->isInsertMode() != c.insert) press(KEY_INSERT);
    state(edit, "abcde", c.cursor, c.start, c.end);
    resetLog();
    type("x");
    EXPECT_EQ(edit->getTextUTF8(), c.out);
    EXPECT_EQ(edit->getCursorPos(), c.outCursor);
    EXPECT_EQ(denied(), c.denied);
    EXPECT_EQ(log(), "cmd ") << "Command runs also after a refusal";
  }
}

TEST_F(TextEditTest, NegativeMaxLengthTakesNothing) {
  auto* edit = makeEdit("maxLength = -3;");
  ASSERT_TRUE(edit);
  type("ab");
  EXPECT_EQ(edit->getTextUTF8(), "");
  EXPECT_EQ(denied(), 2u);
  edit->setText("kept out");
  EXPECT_EQ(edit->getTextUTF8(), "");
}

TEST_F(TextEditTest, NumbersOnly) {
  auto* edit = makeEdit("", "NumberProfile");
  ASSERT_TRUE(edit);
  struct Case {
    const char* text;
    S32 cursor;
    bool insert;
    const char* typed;
    const char* out;
    size_t denied;
  } cases[] = {
      {"", 0, true, "-", "-", 0},      {"5", 1, true, "-", "5", 1},    {"-5", 0, true, "-", "-5", 1},
      {"-5", 0, false, "-", "-5", 0},  {"5", 0, false, "-", "-", 0},   {"12", 1, true, "a", "12", 1},
      {"12", 2, true, "39", "1239", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " + " + c.typed);
    if (edit->isInsertMode() != c.insert) press(KEY_INSERT);
    state(edit, c.text, c.cursor);
    resetLog();
    type(c.typed);
    EXPECT_EQ(edit->getTextUTF8(), c.out);
    EXPECT_EQ(denied(), c.denied);
  }
}

// A field without a history has nothing to step through: up and down (and
// ctrl+P, ctrl+N) leave its text alone and go on past the GUI, where a menu's
// action map moves between the fields; with a history they are the field's.
TEST_F(TextEditTest, ArrowsWithoutHistoryLeaveTheText) {
  for (const char* fields : {"", "historySize = 2;"}) {
    SCOPED_TRACE(fields);
    auto* edit = makeEdit(fields);
    ASSERT_TRUE(edit);
    const bool history = fields[0] != 0;
    for (auto [key, modifier] : {std::pair<U16, U8>{KEY_DOWN, 0}, {KEY_UP, 0}, {KEY_N, kCtrl}, {KEY_P, kCtrl}}) {
      state(edit, "Renee", 5);
      EXPECT_EQ(press(key, modifier), history) << key;
      if (!history) {
        EXPECT_EQ(edit->getTextUTF8(), "Renee") << key;
      }
      EXPECT_TRUE(edit->isFirstResponder());
    }
    edit->deleteObject();
  }
}

// The arrow a field without a history passes on reaches its parent, here a
// fade-in picture that raises click on any key; the callback deletes the
// field, the picture (its parent) or the field's sibling, and nothing is
// touched after (the sanitizer build checks).
TEST_F(TextEditTest, ArrowPassedToAParentWhoseCallbackDeletes) {
  for (const char* victim : {"Edit", "Fade", "Sibling"}) {
    SCOPED_TRACE(victim);
    Con::evaluatef(
        "new GuiFadeinBitmapCtrl(Fade) { class = FadeCb; profile = EditProfile; position = \"0 0\";"
        " extent = \"300 200\"; };"
        "function FadeCb::click(%%this) { logCb(click); %s.delete(); }",
        victim);
    auto* fade = object<GuiControl>("Fade");
    ASSERT_TRUE(fade);
    content->addObject(fade);
    auto* edit = makeEdit();
    ASSERT_TRUE(edit);
    fade->addObject(edit);
    Con::evaluate("new GuiControl(Sibling) { profile = EditProfile; };");
    fade->addObject(object<GuiControl>("Sibling"));
    edit->setFirstResponder();
    ASSERT_TRUE(edit->isFirstResponder());
    resetLog();
    EXPECT_TRUE(press(KEY_DOWN));
    EXPECT_EQ(log(), "click ");
    EXPECT_EQ(object<SimObject>(victim), nullptr);
    for (const char* left : {"Edit", "Sibling", "Fade"})
      if (SimObject* o = object<SimObject>(left)) o->deleteObject();
  }
}

TEST_F(TextEditTest, HistoryOfThree) {
  auto* edit = makeEdit("historySize = 3;");
  ASSERT_TRUE(edit);
  for (const char* line : {"a", "b", "c", "d"}) {
    edit->setText(line);
    press(KEY_RETURN);
  }
  std::vector<std::string> seen;
  for (int i = 0; i < 4; i++) {
    press(KEY_UP);
    seen.push_back(edit->getTextUTF8());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"d", "c", "b", "b"}));
  press(KEY_DOWN);
  press(KEY_DOWN);
  EXPECT_EQ(edit->getTextUTF8(), "d");
  press(KEY_DOWN);
  EXPECT_EQ(edit->getTextUTF8(), "");

  // The same line entered twice is kept once.
  edit->setText("e");
  press(KEY_RETURN);
  press(KEY_RETURN);
  press(KEY_UP);
  press(KEY_UP);
  EXPECT_EQ(edit->getTextUTF8(), "d");

  // A typed line not yet entered joins the history when up is pressed.
  edit->setText("x");
  press(KEY_RETURN);
  state(edit, "typed", 5);
  type("!");
  press(KEY_UP);
  EXPECT_EQ(edit->getTextUTF8(), "x");
  press(KEY_DOWN);
  EXPECT_EQ(edit->getTextUTF8(), "typed!");

  // History lines keep 1023 units, never half a surrogate pair.
  std::vector<UTF16> longLine(1022, 'a');
  longLine.insert(longLine.end(), {0xD83D, 0xDE00, 0});  // one character, two units, at 1022-1023
  edit->addHistoryLine(longLine.data(), true);
  press(KEY_UP);
  EXPECT_EQ(edit->textBuffer().length(), 1022u);
  longLine[1022] = 'b';
  edit->addHistoryLine(longLine.data(), true);
  press(KEY_UP);
  EXPECT_EQ(edit->textBuffer().length(), 1023u);
}

TEST_F(TextEditTest, NoHistoryInPasswordModeOrWithSizeZero) {
  auto* edit = makeEdit("historySize = 3; password = 1;");
  ASSERT_TRUE(edit);
  edit->setText("secret");
  press(KEY_RETURN);
  edit->setText("");
  press(KEY_UP);
  EXPECT_EQ(edit->getTextUTF8(), "");
  EXPECT_EQ(edit->getHistoryLast(), -1);
  edit->deleteObject();

  auto* none = makeEdit("historySize = -2;");
  ASSERT_TRUE(none);
  none->setText("line");
  press(KEY_RETURN);
  press(KEY_UP);
  EXPECT_EQ(none->getHistoryLast(), -1);
  EXPECT_EQ(none->getTextUTF8(), "line");
}

TEST_F(TextEditTest, UndoSwapsAndMouseHeldClears) {
  auto* edit = makeEdit();
  ASSERT_TRUE(edit);
  state(edit, "abc", 3);
  type("d");
  press(KEY_Z, kCtrl);
  EXPECT_EQ(edit->getTextUTF8(), "abc");
  EXPECT_EQ(edit->getCursorPos(), 3);
  press(KEY_Z, kCtrl);
  EXPECT_EQ(edit->getTextUTF8(), "abcd");
  EXPECT_EQ(edit->getCursorPos(), 4);

  // While the mouse is held in the field, ctrl+Z clears it.
  const Point2I at = edit->localToGlobalCoord({5, 5});
  pressAt(at.x, at.y);
  resetLog();
  press(KEY_Z, kCtrl);
  EXPECT_EQ(edit->getTextUTF8(), "");
  EXPECT_EQ(log(), "cmd ");
  releaseAt(at.x, at.y);
}

TEST_F(TextEditTest, SelectAllCoversTheEditBufferInUnits) {
  auto* edit = makeEdit();
  ASSERT_TRUE(edit);
  edit->setText("abcdef");
  for (int i = 0; i < 6; i++) press(KEY_BACKSPACE);
  press(KEY_NULL, 0, 0xE9);  // é: two bytes, one unit
  Con::evaluate("Edit.selectAllText();");
  EXPECT_EQ(edit->getBlockStart(), 0);
  EXPECT_EQ(edit->getBlockEnd(), 1);
  press(KEY_X, kCtrl);
  EXPECT_EQ(edit->getTextUTF8(), "");

  // A double click selects the whole current text as well.
  state(edit, "h\xC3\xA9llo", 0);
  const Point2I at = edit->localToGlobalCoord({5, 5});
  pressAt(at.x, at.y);
  releaseAt(at.x, at.y);
  pressAt(at.x, at.y);
  EXPECT_EQ(edit->getBlockStart(), 0);
  EXPECT_EQ(edit->getBlockEnd(), 5);
  releaseAt(at.x, at.y);
}

TEST_F(TextEditTest, ScriptMethods) {
  auto* edit = makeEdit();
  ASSERT_TRUE(edit);
  state(edit, "h\xC3\xA9llo", 0);
  Con::evaluate("$got = Edit.getText();");
  EXPECT_STREQ(Con::getVariable("$got"), "h\xC3\xA9llo");
  Con::evaluate("Edit.setCursorPos(99); $got = Edit.getCursorPos();");
  EXPECT_STREQ(Con::getVariable("$got"), "5");
  Con::evaluate("Edit.setCursorPos(-4);");
  EXPECT_EQ(edit->getCursorPos(), 0);
  resetLog();
  Con::evaluate("Edit.forceValidateText();");
  EXPECT_EQ(log(), "validate ");

  // getText keeps 1024 bytes and never ends inside a character.
  std::string text(1023, 'a');
  text += "\xC3\xA9";
  edit->setScriptValue(text.c_str());
  Con::evaluate("$got = Edit.getText();");
  EXPECT_EQ(std::string(Con::getVariable("$got")), std::string(1023, 'a'));
}

TEST_F(TextEditTest, SetTextAndTheBoundVariable) {
  Con::setVariable("$Bound", "from the variable");
  auto* edit = makeEdit("variable = \"$Bound\";");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->getTextUTF8(), "from the variable");
  // The variable is read on wake only.
  Con::setVariable("$Bound", "changed later");
  content->preRender();
  EXPECT_EQ(edit->getTextUTF8(), "from the variable");
  // setText("") empties the field but leaves the variable.
  edit->setText("");
  EXPECT_EQ(edit->getTextUTF8(), "");
  EXPECT_STREQ(Con::getVariable("$Bound"), "changed later");
  // setTextUTF16 with empty text empties the text control's text as well.
  edit->setText("shown");
  EXPECT_STREQ(edit->getText(), "shown");
  const UTF16 empty[1] = {0};
  edit->setTextUTF16(empty);
  EXPECT_STREQ(edit->getText(), "");
  EXPECT_STREQ(Con::getVariable("$Bound"), "");
  edit->setTextUTF16(nullptr);
  EXPECT_EQ(edit->textBuffer().length(), 0u);
}

TEST_F(TextEditTest, FocusValidatesAndTheIMEFollows) {
  const U32 before = GuiTextEditCtrl::awakeCount();
  auto* edit = makeEdit();
  ASSERT_TRUE(edit);
  EXPECT_EQ(GuiTextEditCtrl::awakeCount(), before + 1);
  EXPECT_TRUE(Platform::isIMEEnabled());
  auto* other = probe("Other", object<GuiControlProfile>("EditProfile"), RectI(0, 100, 50, 20), content);
  other->setFirstResponder();
  EXPECT_EQ(log(), "validate onValidate ");
  EXPECT_FALSE(Platform::isIMEEnabled());
  edit->setFirstResponder();
  EXPECT_TRUE(Platform::isIMEEnabled());
  content->removeObject(edit);
  EXPECT_FALSE(edit->isAwake());
  EXPECT_EQ(GuiTextEditCtrl::awakeCount(), before);
  EXPECT_FALSE(Platform::isIMEEnabled());
  edit->deleteObject();
}

TEST_F(TextEditTest, PasteRefusedByNumbersOnlyAndMaxLength) {
  // No display here, so no system clipboard: the paste paths are checked
  // for what they do with an empty one, and under X by the program test.
  auto* edit = makeEdit("", "NumberProfile");
  ASSERT_TRUE(edit);
  state(edit, "12", 2);
  press(KEY_V, kCtrl);
  EXPECT_EQ(edit->getTextUTF8(), "12");
  EXPECT_EQ(log(), "");
}

TEST_F(TextEditTest, MouseDragSelectsAndScrollsOneCharacterPerFrame) {
  auto* edit = makeEdit();
  ASSERT_TRUE(edit);
  edit->setText("abcdefghijklmnop");
  content->preRender();
  // Lay the text out once so that the origin is known.
  edit->renderText(RectI(edit->localToGlobalCoord({0, 0}), edit->getExtent()), true);
  const Point2I origin = edit->localToGlobalCoord({0, 0});
  pressAt(origin.x + 190, origin.y + 5);
  EXPECT_EQ(edit->getCursorPos(), 16);
  moveTo(origin.x + 60, origin.y + 5);
  const S32 start = edit->getCursorPos();
  ASSERT_GT(start, 4);
  ASSERT_LT(start, 16);
  EXPECT_EQ(edit->getBlockStart(), start);
  EXPECT_EQ(edit->getBlockEnd(), 16);
  moveTo(origin.x - 20, origin.y + 5);  // left of the control: the cursor stays
  EXPECT_EQ(edit->getCursorPos(), start);
  for (int frame = 1; frame <= 3; frame++) {
    content->preRender();
    EXPECT_EQ(edit->getCursorPos(), start - frame);
  }
  releaseAt(origin.x - 20, origin.y + 5);
  content->preRender();
  EXPECT_EQ(edit->getCursorPos(), start - 3);
}

TEST_F(TextEditTest, CursorBlinksAfter500MsAndMoreThanThreeFrames) {
  auto* edit = makeEdit();
  ASSERT_TRUE(edit);
  Platform::resetVirtualMilliseconds();
  Platform::advanceTime(1000);
  const bool first = edit->isCursorShown();
  content->preRender();  // frame 1: time passed, but too few frames
  content->preRender();
  content->preRender();
  EXPECT_EQ(edit->isCursorShown(), first);
  content->preRender();  // frame 4
  EXPECT_NE(edit->isCursorShown(), first);
  // Many frames within 500 ms change nothing.
  for (int i = 0; i < 10; i++) content->preRender();
  Platform::advanceTime(500);
  content->preRender();
  EXPECT_NE(edit->isCursorShown(), first);
  Platform::advanceTime(1);
  content->preRender();
  EXPECT_EQ(edit->isCursorShown(), first);
  Platform::resetVirtualMilliseconds();
}

// Every script the key handler runs may delete the control; the handler
// stops there (the sanitizer build checks that nothing is touched after).
TEST_F(TextEditTest, ScriptsThatDeleteTheControl) {
  struct Case {
    const char* fields;
    U16 key;
    U8 modifier;
    U16 ascii;
  } cases[] = {
      {"command = \"Edit.delete();\";", KEY_NULL, 0, 'x'},
      {"command = \"Edit.delete();\";", KEY_BACKSPACE, 0, 0},
      {"command = \"Edit.delete();\";", KEY_U, kCtrl, 0},
      {"altCommand = \"Edit.delete();\"; historySize = 2;", KEY_RETURN, 0, 0},
      {"validate = \"Edit.delete();\";", KEY_RETURN, 0, 0},
      {"escapeCommand = \"Edit.delete();\";", KEY_ESCAPE, 0, 0},
      {"class = Deleter; tabComplete = 1;", KEY_TAB, 0, 0},
      {"class = Deleter;", KEY_RETURN, 0, 0},
  };
  Con::evaluate(
      "function Deleter::onReturn(%this) { %this.delete(); }"
      "function Deleter::onTabComplete(%this) { %this.delete(); }"
      "function Deleter::onValidate(%this) { %this.delete(); }"
      "new GuiControlProfile(ReturnTabProfile : EditProfile) { returnTab = 1; };");
  for (const Case& c : cases) {
    for (const char* profileName : {"EditProfile", "ReturnTabProfile"}) {
      SCOPED_TRACE(std::string(c.fields) + " " + profileName);
      auto* edit = makeEdit(c.fields, profileName);
      ASSERT_TRUE(edit);
      edit->setText("text");
      press(c.key, c.modifier, c.ascii);
      if (GuiTextEditCtrl* left = object<GuiTextEditCtrl>("Edit")) left->deleteObject();
    }
  }
  // onValidate deleting on a plain loss of focus.
  auto* edit = makeEdit("class = Deleter;");
  ASSERT_TRUE(edit);
  auto* other = probe("Other", object<GuiControlProfile>("EditProfile"), RectI(0, 100, 50, 20), content);
  other->setFirstResponder();
  EXPECT_EQ(object<GuiTextEditCtrl>("Edit"), nullptr);
}

}  // namespace guiTextEditCtrlTest
