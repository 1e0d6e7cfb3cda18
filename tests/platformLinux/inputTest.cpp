// Key codes, key characters, keyboard and mouse events, the cursor stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platformInput.h"
#include "platformLinux/linuxInput.h"
#include "platformLinux/recordingGame.h"
#include "testUtil.h"

using corvex::test::RecordingGame;

namespace {

// The LinuxInput and Platform calls used here work on state outside the fixture, so SetUp puts
// layout, held keys, wheel remainder, window focus and mouse lock into a known state before each
// test. Tests then call the handlers directly, with no window or SDL event queue, and read what
// was posted from the lists that game records.
struct InputFixture : ::testing::Test {
  RecordingGame game;
  void SetUp() override {
    ASSERT_TRUE(LinuxInput::loadKeyboardLayout("us"));
    LinuxInput::resetKeyboardState();
    LinuxInput::resetWheel();
    LinuxInput::setWindowActive(true);
    Platform::setMouseLock(false);
  }
  void TearDown() override {
    Platform::setMouseLock(false);
    LinuxInput::resetKeyboardState();
    LinuxInput::shutdownCursors();
  }
  // Sends one key event. The lock bits go with the event and are not remembered here, so a test
  // that wants caps lock on for two keys passes KMOD_CAPS both times.
  void key(SDL_Scancode sc, bool press, bool repeat = false, U16 lockMods = 0) {
    LinuxInput::handleKey(sc, usSym(sc), press, repeat, lockMods);
  }
  // The letter a position types on the us layout.
  static SDL_Keycode usSym(SDL_Scancode sc) {
    // SDL numbers the letter scancodes in a row from A to Z, so the offset gives the letter: C is
    // 2 past A and yields 'c'. Other positions get symbol 0, so digits, shifts and keypad keys
    // sent through key() must be recognised by scancode alone.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'a' + (sc - SDL_SCANCODE_A);
    return 0;
  }
};

// Each row pairs a physical position with the symbol the layout gives it. Letters are decided by
// the symbol and the other keys by position: the Y position with 'z' becomes KEY_Z, while the 1
// position stays 24 whether the symbol is '1' or '&'.
TEST(KeyCodes, ScancodesMapToEngineCodes) {
  struct Case {
    SDL_Scancode sc;
    SDL_Keycode sym;
    U16 code;
  } cases[] = {
      {SDL_SCANCODE_A, 'a', KEY_A},
      {SDL_SCANCODE_Z, 'z', KEY_Z},
      // Letters follow the layout: the key in the Y position types z on a
      // German keyboard.
      {SDL_SCANCODE_Y, 'z', KEY_Z},
      {SDL_SCANCODE_Q, 'a', KEY_A},
      {SDL_SCANCODE_1, '1', 24},
      {SDL_SCANCODE_1, '&', 24},  // digits by position whatever the layout prints
      {SDL_SCANCODE_0, '0', 23},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 3},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 86},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 117},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 118},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 113},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 114},
      {SDL_SCANCODE_LALT, SDLK_LALT, 115},
      {SDL_SCANCODE_RALT, SDLK_RALT, 116},
      {SDL_SCANCODE_KP_1, SDLK_END, 71},  // keypad by position, num lock or not
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 70},
      {SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, 84},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 80},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 85},
      {SDL_SCANCODE_KP_COMMA, SDLK_KP_COMMA, 82},
      {SDL_SCANCODE_GRAVE, '`', 59},
      {SDL_SCANCODE_NONUSBACKSLASH, '<', 128},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 9},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 11},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 12},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 19},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 7},
      {SDL_SCANCODE_F1, SDLK_F1, 87},
      {SDL_SCANCODE_F12, SDLK_F12, 98},
      {SDL_SCANCODE_F15, SDLK_F15, 101},
      {SDL_SCANCODE_LGUI, SDLK_LGUI, 119},
      {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 121},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 8},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 111},
      {SDL_SCANCODE_F20, SDLK_F20, 0},  // no engine key
      {SDL_SCANCODE_UNKNOWN, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinuxInput::keyCodeFromScancode(c.sc, c.sym), c.code) << SDL_GetScancodeName(c.sc) << " sym " << c.sym;
  // The reverse lookup goes from an engine code to a position. KEY_ANYKEY stands for no single
  // key, so it has no scancode.
  EXPECT_EQ(LinuxInput::scancodeFromKeyCode(KEY_NUMPADENTER), SDL_SCANCODE_KP_ENTER);
  EXPECT_EQ(LinuxInput::scancodeFromKeyCode(KEY_ANYKEY), SDL_SCANCODE_UNKNOWN);
}

// Lookup by name ignores case, lets several names share a code, and answers 0 for an unknown or
// null name.
TEST(KeyCodes, NamesAndCodesComeFromOneTable) {
  struct Case {
    const char* name;
    U16 code;
  } cases[] = {
      {"return", 3}, {"enter", 3}, {"ENTER", 3}, {"alt", 5}, {"cmd", 5}, {"ctrl", 4},
      {"numpadenter", 86}, {"lessthan", 128}, {"tilde", 59}, {"f24", 110}, {"ropt", 146},
      {"a", 33}, {"Z", 58}, {"0", 23}, {"9", 32},
      {"nosuchkey", 0}, {"", 0}, {"aa", 0}, {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Input::getKeyCodeByName(c.name), c.code) << (c.name ? c.name : "null");

  // The first name of a code is the one printed.
  EXPECT_STREQ(Input::getKeyName(3), "return");
  // Both "alt" and "cmd" read as 5, but printing 5 gives "alt". The order of names that share a
  // code therefore matters: putting "cmd" first would change what is printed.
  EXPECT_STREQ(Input::getKeyName(5), "alt");
  EXPECT_STREQ(Input::getKeyName(KEY_Q), "q");
  EXPECT_STREQ(Input::getKeyName(KEY_7), "7");
  // A code without a name gives null and not an empty string, so a caller has to check before
  // using the result as text.
  EXPECT_EQ(Input::getKeyName(200), nullptr);

  // Every name reads back to its own code.
  U32 count = 0;
  const KeyCodeName* table = Input::getKeyNameTable(count);
  // An empty table would let the loop below pass without checking anything.
  ASSERT_GT(count, 0u);
  // This also catches a name entered twice with different codes, because the lookup can return
  // just one of them.
  for (U32 i = 0; i < count; ++i) EXPECT_EQ(Input::getKeyCodeByName(table[i].name), table[i].code) << table[i].name;
}

// The columns are the plain, shifted and third-level characters of a key. The us rows have nothing
// on the third level, and keys that type no character, such as shift and F1, hold 0 in all three.
TEST(KeyCharacters, UsLayoutTable) {
  ASSERT_TRUE(LinuxInput::loadKeyboardLayout("us"));
  struct Case {
    U16 code;
    U16 lower, upper, alt;
  } cases[] = {
      {KEY_A, 'a', 'A', 0},       {KEY_Z, 'z', 'Z', 0},         {KEY_1, '1', '!', 0},
      {KEY_0, '0', ')', 0},       {KEY_MINUS, '-', '_', 0},     {KEY_TILDE, '`', '~', 0},
      {KEY_SPACE, ' ', ' ', 0},   {KEY_SLASH, '/', '?', 0},     {KEY_BACKSLASH, '\\', '|', 0},
      {KEY_LSHIFT, 0, 0, 0},      {KEY_F1, 0, 0, 0},            {KEY_MULTIPLY, '*', '*', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Input::getAscii(c.code, STATE_LOWER), c.lower) << Input::getKeyName(c.code);
    EXPECT_EQ(Input::getAscii(c.code, STATE_UPPER), c.upper) << Input::getKeyName(c.code);
    EXPECT_EQ(Input::getAscii(c.code, STATE_GOOFY), c.alt) << Input::getKeyName(c.code);
  }
  // A code that names no key and a state other than the three used above both answer 0.
  EXPECT_EQ(Input::getAscii(200, STATE_LOWER), 0);
  EXPECT_EQ(Input::getAscii(KEY_A, KeyCharacterState(7)), 0);

  // Lower characters first, then shifted ones.
  EXPECT_EQ(Input::getKeyCode('a'), KEY_A);
  // No key types 'A' without shift, so the search finds it among the shifted characters, on the
  // same key as 'a'.
  EXPECT_EQ(Input::getKeyCode('A'), KEY_A);
  EXPECT_EQ(Input::getKeyCode('!'), KEY_1);
  EXPECT_EQ(Input::getKeyCode('*'), KEY_MULTIPLY);  // typed alone beats typed with shift
  // 0x20AC is the euro sign, which no key of the us table types, so the search ends with KEY_NULL.
  EXPECT_EQ(Input::getKeyCode(0x20AC), KEY_NULL);
}

TEST(KeyCharacters, GermanLayoutHasAltGrLevelAndDeadKeys) {
  CORVEX_NEEDS_TOOL(LinuxInput::loadKeyboardLayout("de"), "no German layout installed");
  // The letter codes name the key that types them.
  EXPECT_EQ(Input::getAscii(KEY_Z, STATE_LOWER), 'z');
  // The German layout swaps the places of Y and Z, yet KEY_Y still types 'y', because a letter
  // code is looked up through the letter and not through its us position.
  EXPECT_EQ(Input::getAscii(KEY_Y, STATE_LOWER), 'y');
  EXPECT_EQ(Input::getKeyCode('z'), KEY_Z);
  EXPECT_EQ(Input::getAscii(KEY_Q, STATE_GOOFY), '@');
  // The euro sign does not fit in one byte, so characters have to stay U16 all the way through.
  EXPECT_EQ(Input::getAscii(KEY_E, STATE_GOOFY), 0x20AC);
  EXPECT_EQ(Input::getAscii(KEY_2, STATE_UPPER), '"');
  EXPECT_EQ(Input::getAscii(KEY_7, STATE_GOOFY), '{');
  // The key left of 1 is a dead circumflex.
  const KeyCharacters* k = Input::getKeyCharacters(KEY_TILDE);
  ASSERT_NE(k, nullptr);
  // A dead key still stores its character in lower. The flag beside it is what tells it from a key
  // that types '^' at once.
  EXPECT_EQ(k->lower, '^');
  EXPECT_TRUE(k->lowerDead);
  // Right alt picks the third level, as AltGr does on a German keyboard, so the Q position gives
  // the same '@' that the table holds under STATE_GOOFY.
  EXPECT_EQ(LinuxInput::characterOf(SDL_SCANCODE_Q, SI_RALT, false, false), '@');
  // The loaded layout is shared by the whole process, so us is put back for tests that follow.
  ASSERT_TRUE(LinuxInput::loadKeyboardLayout("us"));
}

// A failed load must leave nothing of an earlier layout behind: the table, the reverse search and
// characterOf all answer as if no key typed anything. The last line loads us again, since the
// empty table would otherwise stay for later tests.
TEST(KeyCharacters, UnknownLayoutGivesEmptyTableNotACrash) {
  EXPECT_FALSE(LinuxInput::loadKeyboardLayout("no-such-layout-xx"));
  EXPECT_EQ(Input::getAscii(KEY_A, STATE_LOWER), 0);
  EXPECT_EQ(LinuxInput::characterOf(SDL_SCANCODE_A, 0, false, false), 0);
  EXPECT_EQ(Input::getKeyCode('a'), KEY_NULL);
  ASSERT_TRUE(LinuxInput::loadKeyboardLayout("us"));
}

// Six key events go in and exactly six input events must come out, in the same order. The final A
// comes after shift was released, so it shows that the modifier is really gone from both the bits
// and the character.
TEST_F(InputFixture, ShiftMakeRepeatBreak) {
  key(SDL_SCANCODE_RSHIFT, true);
  key(SDL_SCANCODE_A, true);
  key(SDL_SCANCODE_A, true, true);
  key(SDL_SCANCODE_A, false);
  key(SDL_SCANCODE_RSHIFT, false);
  key(SDL_SCANCODE_A, true);

  // Makes and repeats carry the value 1 and breaks carry 0. The break of A still has SI_RSHIFT and
  // 'A', because shift is held until the event after it.
  struct Expect {
    U16 code;
    U8 action;
    F32 value;
    U8 modifier;
    U16 ascii;
  } expect[] = {
      {118, SI_MAKE, 1.0f, 0, 0},            // a modifier key carries no modifier itself
      {KEY_A, SI_MAKE, 1.0f, SI_RSHIFT, 'A'},
      {KEY_A, SI_REPEAT, 1.0f, SI_RSHIFT, 'A'},
      {KEY_A, SI_BREAK, 0.0f, SI_RSHIFT, 'A'},
      {118, SI_BREAK, 0.0f, 0, 0},
      {KEY_A, SI_MAKE, 1.0f, 0, 'a'},
  };
  // Has to stop the test on a mismatch, because the loop indexes the recorded events by the
  // position in expect.
  ASSERT_EQ(game.inputs.size(), std::size(expect));
  for (size_t i = 0; i < std::size(expect); ++i) {
    const InputEvent& e = game.inputs[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.deviceType, KeyboardDeviceType);
    EXPECT_EQ(e.deviceInst, 0u);
    EXPECT_EQ(e.objType, SI_KEY);
    EXPECT_EQ(e.objInst, expect[i].code);
    EXPECT_EQ(e.action, expect[i].action);
    EXPECT_EQ(e.fValue, expect[i].value);
    EXPECT_EQ(e.modifier, expect[i].modifier);
    EXPECT_EQ(e.ascii, expect[i].ascii);
  }
  EXPECT_EQ(LinuxInput::getModifiers(), 0);
}

TEST_F(InputFixture, ModifierBitsAndLockStates) {
  key(SDL_SCANCODE_LCTRL, true);
  key(SDL_SCANCODE_LALT, true);
  key(SDL_SCANCODE_X, true);
  ASSERT_EQ(game.inputs.size(), 3u);
  // Events 0 and 1 are the two modifier keys themselves, so X is event 2 and carries both bits
  // together.
  EXPECT_EQ(game.inputs[2].modifier, SI_LCTRL | SI_LALT);
  EXPECT_EQ(LinuxInput::getModifiers(), SI_LCTRL | SI_LALT);
  key(SDL_SCANCODE_LCTRL, false);
  key(SDL_SCANCODE_LALT, false);
  // Drops the modifier events and their breaks, so that the indices below start from 0.
  game.clear();

  // Caps lock shifts letters only; num lock makes the keypad type digits.
  key(SDL_SCANCODE_A, true, false, KMOD_CAPS);
  key(SDL_SCANCODE_1, true, false, KMOD_CAPS);
  // The same key is pressed with num lock on and then off. The engine code stays KEY_NUMPAD1 both
  // times and just the character changes, from '1' to 0, so a binding to the keypad does not
  // depend on num lock.
  key(SDL_SCANCODE_KP_1, true, false, KMOD_NUM);
  key(SDL_SCANCODE_KP_1, true, false, 0);
  ASSERT_EQ(game.inputs.size(), 4u);
  EXPECT_EQ(game.inputs[0].ascii, 'A');
  EXPECT_EQ(game.inputs[1].ascii, '1');
  EXPECT_EQ(game.inputs[2].objInst, KEY_NUMPAD1);
  EXPECT_EQ(game.inputs[2].ascii, '1');
  EXPECT_EQ(game.inputs[3].objInst, KEY_NUMPAD1);
  EXPECT_EQ(game.inputs[3].ascii, 0);
}

TEST_F(InputFixture, InputMethodTextIsNotSentTwice) {
  key(SDL_SCANCODE_H, true);
  key(SDL_SCANCODE_I, true);
  // Both key events already carried their characters, so the text "hi" matches what is pending and
  // posts nothing: the count stays at 2.
  LinuxInput::handleTextInput("hi");
  ASSERT_EQ(game.inputs.size(), 2u);

  // Composed text no key produced arrives as a make and a break.
  LinuxInput::handleTextInput("\xC3\xA9");  // e acute
  // The two bytes decode to one character, 0xE9, which posts a make and a break, so the count goes
  // from 2 to 4.
  ASSERT_EQ(game.inputs.size(), 4u);
  EXPECT_EQ(game.inputs[2].ascii, 0xE9);
  EXPECT_EQ(game.inputs[2].objInst, KEY_NULL);
  EXPECT_EQ(game.inputs[2].action, SI_MAKE);
  EXPECT_EQ(game.inputs[2].fValue, 0.0f);
  EXPECT_EQ(game.inputs[3].action, SI_BREAK);

  // Once the queue was drained, a key's character can no longer swallow text.
  key(SDL_SCANCODE_X, true);
  // Without this call the pending 'x' from the key would cancel the text. With it the key adds one
  // event and the text adds two: 4 + 1 + 2 = 7.
  LinuxInput::clearPendingText();
  LinuxInput::handleTextInput("x");
  EXPECT_EQ(game.inputs.size(), 7u);

  // Character 8 is the ASCII backspace, so it is delivered as the backspace key.
  LinuxInput::handleImeCharacter(8);
  EXPECT_EQ(game.inputs.back().objInst, KEY_BACKSPACE);

  // Malformed UTF-8 does not crash.
  LinuxInput::handleTextInput("\xE2\x82");
  LinuxInput::handleTextInput(nullptr);
}

// Deltas are summed until the total reaches 120 in either direction, and then the whole total is
// posted as one event. With {100, 100, 100} the first 100 waits, the second makes 200 and posts
// 200, and the third waits again. Opposite turns cancel out: 60 - 30 + 90 gives 120.
TEST_F(InputFixture, WheelAccumulatesToWholeNotches) {
  struct Case {
    std::vector<S32> deltas;
    std::vector<F32> posted;
  } cases[] = {
      {{120}, {120}},
      {{60, 60}, {120}},
      {{-120}, {-120}},
      {{60, -30, 90}, {120}},
      {{40}, {}},
      {{240}, {240}},
      {{100, 100, 100}, {200}},
  };
  for (const Case& c : cases) {
    game.clear();
    // The case {40} ends with 40 still waiting. Without the reset the next case would post 280 and
    // not 240.
    LinuxInput::resetWheel();
    for (S32 d : c.deltas) LinuxInput::handleWheel(d);
    ASSERT_EQ(game.inputs.size(), c.posted.size());
    for (size_t i = 0; i < c.posted.size(); ++i) {
      EXPECT_EQ(game.inputs[i].deviceType, MouseDeviceType);
      EXPECT_EQ(game.inputs[i].objType, SI_ZAXIS);
      EXPECT_EQ(game.inputs[i].action, SI_MOVE);
      EXPECT_EQ(game.inputs[i].fValue, c.posted[i]);
    }
  }
}

TEST_F(InputFixture, MouseButtonsMovesAndLock) {
  key(SDL_SCANCODE_LSHIFT, true);
  LinuxInput::handleMouseButton(true, KEY_BUTTON0);
  LinuxInput::handleMouseMotion(10, 20, 1, 1);
  // Event 0 is the shift key and event 1 the button. The motion is not in this list, because an
  // unlocked mouse reports it through game.moves.
  ASSERT_EQ(game.inputs.size(), 2u);
  EXPECT_EQ(game.inputs[1].deviceType, MouseDeviceType);
  EXPECT_EQ(game.inputs[1].objType, SI_BUTTON);
  EXPECT_EQ(game.inputs[1].objInst, KEY_BUTTON0);
  EXPECT_EQ(game.inputs[1].action, SI_MAKE);
  EXPECT_EQ(game.inputs[1].modifier, SI_LSHIFT);
  ASSERT_EQ(game.moves.size(), 1u);
  EXPECT_EQ(game.moves[0].xPos, 10);
  EXPECT_EQ(game.moves[0].yPos, 20);
  EXPECT_EQ(game.moves[0].modifier, SI_LSHIFT);

  // Losing focus releases what is held, once.
  LinuxInput::releaseMouseButtons();
  LinuxInput::releaseMouseButtons();
  ASSERT_EQ(game.inputs.size(), 3u);
  EXPECT_EQ(game.inputs[2].objInst, KEY_BUTTON0);
  EXPECT_EQ(game.inputs[2].action, SI_BREAK);
  EXPECT_EQ(game.inputs[2].fValue, 0.0f);

  // A locked mouse reports motion as axis moves once per pass.
  game.clear();
  Platform::setMouseLock(true);
  // While locked, the relative distances count and the position does not. Two motions of (5, -3)
  // are summed and come out of handleLockedMouse as 10 on X and then -6 on Y; posting empties the
  // sums, so the second call adds nothing.
  LinuxInput::handleMouseMotion(0, 0, 5, -3);
  LinuxInput::handleMouseMotion(0, 0, 5, -3);
  EXPECT_TRUE(game.moves.empty());
  LinuxInput::handleLockedMouse();
  LinuxInput::handleLockedMouse();  // nothing new
  ASSERT_EQ(game.inputs.size(), 2u);
  EXPECT_EQ(game.inputs[0].objType, SI_XAXIS);
  EXPECT_EQ(game.inputs[0].fValue, 10.0f);
  EXPECT_EQ(game.inputs[1].objType, SI_YAXIS);
  EXPECT_EQ(game.inputs[1].fValue, -6.0f);

  // Not while the window is inactive.
  LinuxInput::setWindowActive(false);
  // The mouse is still locked here, so it is the inactive window alone that keeps the count at 2.
  LinuxInput::handleMouseMotion(0, 0, 4, 4);
  LinuxInput::handleLockedMouse();
  EXPECT_EQ(game.inputs.size(), 2u);
}

// Cursor names are matched without regard to case, and an unknown or null name gives -1. The rest
// follows the stack from one entry up to four and back down to one.
TEST_F(InputFixture, CursorStack) {
  EXPECT_EQ(Input::findCursorId("ibeam"), CursorIBeam);
  EXPECT_EQ(Input::findCursorId("IBEAM"), CursorIBeam);
  EXPECT_EQ(Input::findCursorId("ResizeNESW"), CursorResizeNESW);
  EXPECT_EQ(Input::findCursorId("NoSuchCursor"), -1);
  EXPECT_EQ(Input::findCursorId(nullptr), -1);

  EXPECT_EQ(Platform::getCursorStackDepth(), 1u);
  Platform::pushCursor(CursorIBeam);
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorIBeam);
  // Ids that change nothing on screen still take an entry, so each push can be matched by a pop.
  // The depth goes 1, 2, 3, 4; two pops remove the -1 and the 42 and leave IBeam on top, and a
  // third uncovers the arrow.
  Platform::pushCursor(-1);  // shows nothing new
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorIBeam);
  Platform::pushCursor(42);  // not a cursor: unchanged
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorIBeam);
  EXPECT_EQ(Platform::getCursorStackDepth(), 4u);
  Platform::popCursor();
  Platform::popCursor();
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorIBeam);
  Platform::popCursor();
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorArrow);
  Platform::popCursor();  // the last entry stays
  EXPECT_EQ(Platform::getCursorStackDepth(), 1u);
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorArrow);
}

}  // namespace
