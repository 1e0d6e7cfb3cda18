// Keyboard, mouse, cursor and clipboard on SDL, with key characters from the
// keyboard layout through libxkbcommon.
#include "platformLinux/linuxInput.h"

#include <xkbcommon/xkbcommon.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/gameInterface.h"
#include "platformLinux/linuxJoystick.h"
#include "platformLinux/linuxWindow.h"

namespace {

// Expands the shared key list into code and name pairs. Letters and digits are worked out in
// getKeyCodeByName and getKeyName before this table is searched.
const KeyCodeName kNamedKeys[] = {
#define CORVEX_KEY_ROW(id, code, name) {code, name},
    CORVEX_NAMED_KEYS(CORVEX_KEY_ROW)
#undef CORVEX_KEY_ROW
};

// Key positions: SDL scancode, engine key code, and the evdev code that
// libxkbcommon knows the position by (its keycode is evdev + 8).
struct KeyPosition {
  SDL_Scancode scancode;
  U16 keyCode;
  U16 evdev;
};

// Searched from the front in both directions, so if a scancode or key code were listed twice the
// first row would win. The evdev numbers describe places on the keyboard, not what the layout
// prints there.
const KeyPosition kPositions[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESCAPE, 1},
    {SDL_SCANCODE_1, KEY_1, 2}, {SDL_SCANCODE_2, KEY_2, 3}, {SDL_SCANCODE_3, KEY_3, 4},
    {SDL_SCANCODE_4, KEY_4, 5}, {SDL_SCANCODE_5, KEY_5, 6}, {SDL_SCANCODE_6, KEY_6, 7},
    {SDL_SCANCODE_7, KEY_7, 8}, {SDL_SCANCODE_8, KEY_8, 9}, {SDL_SCANCODE_9, KEY_9, 10},
    {SDL_SCANCODE_0, KEY_0, 11}, {SDL_SCANCODE_MINUS, KEY_MINUS, 12},
    {SDL_SCANCODE_EQUALS, KEY_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, KEY_TAB, 15},
    {SDL_SCANCODE_Q, KEY_Q, 16}, {SDL_SCANCODE_W, KEY_W, 17}, {SDL_SCANCODE_E, KEY_E, 18},
    {SDL_SCANCODE_R, KEY_R, 19}, {SDL_SCANCODE_T, KEY_T, 20}, {SDL_SCANCODE_Y, KEY_Y, 21},
    {SDL_SCANCODE_U, KEY_U, 22}, {SDL_SCANCODE_I, KEY_I, 23}, {SDL_SCANCODE_O, KEY_O, 24},
    {SDL_SCANCODE_P, KEY_P, 25}, {SDL_SCANCODE_LEFTBRACKET, KEY_LBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RBRACKET, 27}, {SDL_SCANCODE_RETURN, KEY_RETURN, 28},
    {SDL_SCANCODE_LCTRL, KEY_LCONTROL, 29},
    {SDL_SCANCODE_A, KEY_A, 30}, {SDL_SCANCODE_S, KEY_S, 31}, {SDL_SCANCODE_D, KEY_D, 32},
    {SDL_SCANCODE_F, KEY_F, 33}, {SDL_SCANCODE_G, KEY_G, 34}, {SDL_SCANCODE_H, KEY_H, 35},
    {SDL_SCANCODE_J, KEY_J, 36}, {SDL_SCANCODE_K, KEY_K, 37}, {SDL_SCANCODE_L, KEY_L, 38},
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, KEY_TILDE, 41}, {SDL_SCANCODE_LSHIFT, KEY_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH, 43},
    {SDL_SCANCODE_Z, KEY_Z, 44}, {SDL_SCANCODE_X, KEY_X, 45}, {SDL_SCANCODE_C, KEY_C, 46},
    {SDL_SCANCODE_V, KEY_V, 47}, {SDL_SCANCODE_B, KEY_B, 48}, {SDL_SCANCODE_N, KEY_N, 49},
    {SDL_SCANCODE_M, KEY_M, 50}, {SDL_SCANCODE_COMMA, KEY_COMMA, 51},
    {SDL_SCANCODE_PERIOD, KEY_PERIOD, 52}, {SDL_SCANCODE_SLASH, KEY_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, KEY_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, KEY_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, KEY_LALT, 56}, {SDL_SCANCODE_SPACE, KEY_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, KEY_F1, 59}, {SDL_SCANCODE_F2, KEY_F2, 60}, {SDL_SCANCODE_F3, KEY_F3, 61},
    {SDL_SCANCODE_F4, KEY_F4, 62}, {SDL_SCANCODE_F5, KEY_F5, 63}, {SDL_SCANCODE_F6, KEY_F6, 64},
    {SDL_SCANCODE_F7, KEY_F7, 65}, {SDL_SCANCODE_F8, KEY_F8, 66}, {SDL_SCANCODE_F9, KEY_F9, 67},
    {SDL_SCANCODE_F10, KEY_F10, 68}, {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK, 69},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, KEY_NUMPAD7, 71}, {SDL_SCANCODE_KP_8, KEY_NUMPAD8, 72},
    {SDL_SCANCODE_KP_9, KEY_NUMPAD9, 73}, {SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT, 74},
    {SDL_SCANCODE_KP_4, KEY_NUMPAD4, 75}, {SDL_SCANCODE_KP_5, KEY_NUMPAD5, 76},
    {SDL_SCANCODE_KP_6, KEY_NUMPAD6, 77}, {SDL_SCANCODE_KP_PLUS, KEY_ADD, 78},
    {SDL_SCANCODE_KP_1, KEY_NUMPAD1, 79}, {SDL_SCANCODE_KP_2, KEY_NUMPAD2, 80},
    {SDL_SCANCODE_KP_3, KEY_NUMPAD3, 81}, {SDL_SCANCODE_KP_0, KEY_NUMPAD0, 82},
    {SDL_SCANCODE_KP_PERIOD, KEY_DECIMAL, 83}, {SDL_SCANCODE_NONUSBACKSLASH, KEY_OEM_102, 86},
    {SDL_SCANCODE_F11, KEY_F11, 87}, {SDL_SCANCODE_F12, KEY_F12, 88},
    {SDL_SCANCODE_F13, KEY_F13, 183}, {SDL_SCANCODE_F14, KEY_F14, 184},
    {SDL_SCANCODE_F15, KEY_F15, 185}, {SDL_SCANCODE_KP_ENTER, KEY_NUMPADENTER, 96},
    {SDL_SCANCODE_RCTRL, KEY_RCONTROL, 97}, {SDL_SCANCODE_KP_COMMA, KEY_SEPARATOR, 121},
    {SDL_SCANCODE_KP_DIVIDE, KEY_DIVIDE, 98}, {SDL_SCANCODE_PRINTSCREEN, KEY_PRINT, 99},
    {SDL_SCANCODE_RALT, KEY_RALT, 100}, {SDL_SCANCODE_PAUSE, KEY_PAUSE, 119},
    {SDL_SCANCODE_HOME, KEY_HOME, 102}, {SDL_SCANCODE_UP, KEY_UP, 103},
    {SDL_SCANCODE_PAGEUP, KEY_PAGE_UP, 104}, {SDL_SCANCODE_LEFT, KEY_LEFT, 105},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT, 106}, {SDL_SCANCODE_END, KEY_END, 107},
    {SDL_SCANCODE_DOWN, KEY_DOWN, 108}, {SDL_SCANCODE_PAGEDOWN, KEY_PAGE_DOWN, 109},
    {SDL_SCANCODE_INSERT, KEY_INSERT, 110}, {SDL_SCANCODE_DELETE, KEY_DELETE, 111},
    {SDL_SCANCODE_LGUI, KEY_WIN_LWINDOW, 125}, {SDL_SCANCODE_RGUI, KEY_WIN_RWINDOW, 126},
    {SDL_SCANCODE_APPLICATION, KEY_WIN_APPS, 127},
};

const KeyPosition* findPosition(SDL_Scancode sc) {
  for (const KeyPosition& p : kPositions)
    if (p.scancode == sc) return &p;
  return nullptr;
}

// Spacing forms of the dead keys, so a dead key still names its character.
struct DeadKey {
  xkb_keysym_t sym;
  U16 character;
};
// xkb gives no character for a dead key, so keyCharacter looks its keysym up here. An accent that
// is not listed yields 0.
const DeadKey kDeadKeys[] = {
    {XKB_KEY_dead_grave, '`'},       {XKB_KEY_dead_acute, 0xB4},  {XKB_KEY_dead_circumflex, '^'},
    {XKB_KEY_dead_tilde, '~'},       {XKB_KEY_dead_macron, 0xAF}, {XKB_KEY_dead_breve, 0x2D8},
    {XKB_KEY_dead_abovedot, 0x2D9},  {XKB_KEY_dead_diaeresis, 0xA8}, {XKB_KEY_dead_abovering, 0xB0},
    {XKB_KEY_dead_doubleacute, 0x2DD}, {XKB_KEY_dead_caron, 0x2C7}, {XKB_KEY_dead_cedilla, 0xB8},
    {XKB_KEY_dead_ogonek, 0x2DB},
};

// The context survives a change of layout, while keymap and state are replaced together. Modifier
// indices belong to the current keymap and are read again on each successful load. The table is
// indexed by key code, hence 129 entries for codes 0 to 128.
struct Keyboard {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  xkb_mod_index_t shift = XKB_MOD_INVALID, lock = XKB_MOD_INVALID, ctrl = XKB_MOD_INVALID,
                  alt = XKB_MOD_INVALID, num = XKB_MOD_INVALID, level3 = XKB_MOD_INVALID;
  // True when the right Alt key selects the third level (AltGr) in the loaded layout;
  // depressedMask then stops treating it as Alt.
  bool raltIsLevel3 = false;
  KeyCharacters table[129] = {};
} gKeyboard;

// gModifiers follows the modifier keys as they go down and up. gInputModifiers is a copy taken at
// each key event, which Platform::setInputModifiers may overwrite without disturbing the tracking.
U8 gModifiers = 0;
U8 gInputModifiers = 0;
bool gKeyDown[512] = {};
bool gMouseDown[3] = {};
bool gCapsToggled = false;
// Wheel movement not yet posted, kept until it reaches a full step of 120.
S32 gWheelTotal = 0;
bool gMouseLocked = false;
bool gWindowActive = true;
// Relative motion gathered while the mouse is locked, posted as axis events by handleLockedMouse.
S32 gLockedDx = 0, gLockedDy = 0;
// Characters sent with key presses that the input method may repeat.
std::deque<U16> gPendingText;
bool gInputEnabled = false;
bool gInputActive = false;
// Which device classes were active when input was last deactivated.
bool gKeyboardWasActive = true, gMouseWasActive = true, gJoystickWasActive = true;

// The last entry is the wanted cursor and the first is never popped. A negative id takes a place
// on the stack but leaves the shown cursor alone.
std::vector<S32> gCursorStack{CursorArrow};
S32 gShownCursor = CursorArrow;
// Created at first use, kept for reuse and freed in shutdownCursors.
SDL_Cursor* gSdlCursors[NumCursorIds] = {};

// Backs the pointer that getClipboard returns.
std::string gClipboardText;

// Events raised while there is no Game object are dropped.
void post(const Event& e) {
  if (Game) Game->postEvent(e);
}

// Can be called at any stage of loading: it skips what is null and leaves both pointers null. The
// context is kept for the next layout.
void freeKeymap() {
  if (gKeyboard.state) xkb_state_unref(gKeyboard.state);
  if (gKeyboard.keymap) xkb_keymap_unref(gKeyboard.keymap);
  gKeyboard.state = nullptr;
  gKeyboard.keymap = nullptr;
}

// Asks what a key types under the given modifiers, using the shared xkb state as scratch space:
// the masks go in before the queries and are cleared afterwards, so no call affects the next. dead
// is set when the character comes from kDeadKeys. level, if wanted, receives the shift level used
// in the first layout. Characters above 0xFFFF give 0, since events carry 16 bits.
U32 keyCharacter(U16 evdev, xkb_mod_mask_t depressed, xkb_mod_mask_t locked, bool& dead, xkb_level_index_t* level) {
  dead = false;
  if (!gKeyboard.state) return 0;
  // X keycodes are evdev codes plus 8: the A position, evdev 30, is asked for as 38.
  xkb_keycode_t key = evdev + 8;
  xkb_state_update_mask(gKeyboard.state, depressed, 0, locked, 0, 0, 0);
  if (level) *level = xkb_state_key_get_level(gKeyboard.state, key, 0);
  U32 c = xkb_state_key_get_utf32(gKeyboard.state, key);
  if (c == 0) {
    xkb_keysym_t sym = xkb_state_key_get_one_sym(gKeyboard.state, key);
    for (const DeadKey& d : kDeadKeys)
      if (d.sym == sym) {
        dead = true;
        c = d.character;
      }
  }
  xkb_state_update_mask(gKeyboard.state, 0, 0, 0, 0, 0, 0);
  return c > 0xFFFF ? 0 : c;
}

// A modifier the keymap lacks has no index. It becomes an empty mask here, because shifting by
// XKB_MOD_INVALID would be undefined.
xkb_mod_mask_t bit(xkb_mod_index_t index) { return index == XKB_MOD_INVALID ? 0 : (1u << index); }

// Translates the engine's modifier bits into the keymap's own. Left and right Alt are handled
// apart because the right one may be AltGr, which picks other characters than Alt does.
xkb_mod_mask_t depressedMask(U8 modifiers) {
  xkb_mod_mask_t m = 0;
  if (modifiers & SI_SHIFT) m |= bit(gKeyboard.shift);
  if (modifiers & SI_CTRL) m |= bit(gKeyboard.ctrl);
  if (modifiers & SI_LALT) m |= bit(gKeyboard.alt);
  if (modifiers & SI_RALT) m |= gKeyboard.raltIsLevel3 ? bit(gKeyboard.level3) : bit(gKeyboard.alt);
  return m;
}

// Evdev position of the key that types `letter` alone, else its own position.
U16 evdevForKeyCode(U16 keyCode) {
  // Letters follow the layout: on a French keyboard KEY_A is found at evdev 16, where a US
  // keyboard has Q. A layout that types no Latin letters finds no match and falls through to the
  // fixed position.
  if (keyCode >= KEY_A && keyCode <= KEY_Z && gKeyboard.state) {
    U32 letter = 'a' + (keyCode - KEY_A);
    for (const KeyPosition& p : kPositions) {
      bool dead;
      if (keyCharacter(p.evdev, 0, 0, dead, nullptr) == letter) return p.evdev;
    }
  }
  for (const KeyPosition& p : kPositions)
    if (p.keyCode == keyCode) return p.evdev;
  return 0;
}

// Caches what each key types plain, with shift and with AltGr, so the Input lookups need no xkb
// calls. Must run after the modifier indices are read, as it builds its masks from them. Without a
// layout the table stays all zero.
void rebuildCharacterTable() {
  memset(gKeyboard.table, 0, sizeof gKeyboard.table);
  if (!gKeyboard.state) return;
  // Codes below 9 are not filled in; Input::getKeyCode searches the same range.
  for (U16 code = 9; code <= 128; ++code) {
    U16 evdev = evdevForKeyCode(code);
    if (!evdev) continue;
    KeyCharacters& k = gKeyboard.table[code];
    bool dead;
    k.lower = U16(keyCharacter(evdev, 0, 0, dead, nullptr));
    k.lowerDead = dead;
    k.upper = U16(keyCharacter(evdev, bit(gKeyboard.shift), 0, dead, nullptr));
    k.upperDead = dead;
    xkb_level_index_t level = 0;
    U32 alt = keyCharacter(evdev, bit(gKeyboard.level3), 0, dead, &level);
    // Keys without a third level of their own type nothing with alternate
    // graphics.
    if (level >= 2 && alt != k.lower) {
      k.alt = U16(alt);
      k.altDead = dead;
    }
  }
}

// Reads one character and moves p past it. For E2 82 AC the lead byte keeps its low 4 bits, 2; the
// next bytes give 0x82 and then 0x20AC, the euro sign.
U32 decodeUtf8(const unsigned char*& p) {
  U32 c = *p++;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra) c &= 0x3F >> extra;
  for (int i = 0; i < extra; ++i) {
    // A broken sequence gives the replacement character and leaves the offending byte to be read
    // next. The terminating zero fails this test too, so a cut-off string is never read past its
    // end.
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (*p++ & 0x3F);
  }
  return c;
}

// Indexed directly by cursor id, so the rows must keep the order of the ids and the caller must
// check the range; setCursor does.
SDL_SystemCursor systemCursorOf(S32 id) {
  static const SDL_SystemCursor kMap[NumCursorIds] = {
      SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_CROSSHAIR,
      SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEALL,
      SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE,
  };
  return kMap[id];
}

void setCursor(S32 id) {
  if (id < 0 || id >= NumCursorIds) return;
  // Recorded even without a display, so that getCurrentCursorId still answers with the requested
  // cursor.
  gShownCursor = id;
  if (!LinuxWindow::hasDisplay()) return;
  if (!gSdlCursors[id]) gSdlCursors[id] = SDL_CreateSystemCursor(systemCursorOf(id));
  if (gSdlCursors[id]) SDL_SetCursor(gSdlCursors[id]);
}

const struct {
  const char* name;
  S32 id;
} kCursorNames[] = {
    {"Arrow", CursorArrow},           {"Wait", CursorWait},
    {"Plus", CursorPlus},             {"ResizeVert", CursorResizeVert},
    {"ResizeHorz", CursorResizeHorz}, {"ResizeAll", CursorResizeAll},
    {"ibeam", CursorIBeam},           {"ResizeNESW", CursorResizeNESW},
};

// Stamps the modifiers held at this moment on every mouse button, wheel and axis event.
InputEvent mouseEvent(U16 objType, U16 objInst, U8 action, F32 value) {
  InputEvent e;
  e.deviceType = MouseDeviceType;
  e.objType = objType;
  e.objInst = objInst;
  e.action = action;
  e.fValue = value;
  e.modifier = gModifiers;
  return e;
}

}  // namespace

// ---------------------------------------------------------------------------

namespace LinuxInput {

// Letters are named by what the layout types, other keys by their place. On a French keyboard the
// key at the US Q position has the symbol 'a' and becomes KEY_A, while the digit row keeps KEY_1
// and so on even where it types accents.
U16 keyCodeFromScancode(SDL_Scancode scancode, SDL_Keycode sym) {
  if (sym >= 'a' && sym <= 'z') return U16(KEY_A + (sym - 'a'));
  const KeyPosition* p = findPosition(scancode);
  return p ? p->keyCode : U16(KEY_NULL);
}

// Works from the fixed position table alone; the loaded layout plays no part.
SDL_Scancode scancodeFromKeyCode(U16 keyCode) {
  for (const KeyPosition& p : kPositions)
    if (p.keyCode == keyCode) return p.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

// Replaces the layout and everything derived from it. The old keymap goes first, so a failure
// leaves no layout at all rather than the former one: the table is zeroed and keys still give
// codes but no characters.
bool loadKeyboardLayout(const char* layout, const char* variant) {
  freeKeymap();
  if (!gKeyboard.context) gKeyboard.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (gKeyboard.context) {
    xkb_rule_names names = {};
    // Null or empty means no choice, which lets libxkbcommon use its default.
    names.layout = layout && *layout ? layout : nullptr;
    names.variant = variant && *variant ? variant : nullptr;
    gKeyboard.keymap = xkb_keymap_new_from_names(gKeyboard.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  if (gKeyboard.keymap) gKeyboard.state = xkb_state_new(gKeyboard.keymap);
  if (!gKeyboard.state) {
    freeKeymap();
    memset(gKeyboard.table, 0, sizeof gKeyboard.table);
    Con::warnf("Input - could not load keyboard layout \"%s\"; keys give no characters.",
               layout && *layout ? layout : "default");
    return false;
  }
  xkb_keymap* km = gKeyboard.keymap;
  gKeyboard.shift = xkb_keymap_mod_get_index(km, XKB_MOD_NAME_SHIFT);
  gKeyboard.lock = xkb_keymap_mod_get_index(km, XKB_MOD_NAME_CAPS);
  gKeyboard.ctrl = xkb_keymap_mod_get_index(km, XKB_MOD_NAME_CTRL);
  gKeyboard.alt = xkb_keymap_mod_get_index(km, XKB_MOD_NAME_ALT);
  gKeyboard.num = xkb_keymap_mod_get_index(km, XKB_MOD_NAME_NUM);
  // The third level is looked up by its real modifier name, Mod5, where xkb layouts commonly place
  // it.
  gKeyboard.level3 = xkb_keymap_mod_get_index(km, "Mod5");
  const xkb_keysym_t* syms = nullptr;
  // Reads the plain symbol of the right Alt key, evdev 100, to learn whether this layout uses it
  // as AltGr.
  int n = xkb_keymap_key_get_syms_by_level(km, 100 + 8, 0, 0, &syms);
  gKeyboard.raltIsLevel3 = n > 0 && (syms[0] == XKB_KEY_ISO_Level3_Shift || syms[0] == XKB_KEY_Mode_switch);
  rebuildCharacterTable();
  return true;
}

// Caps Lock and Num Lock go in as locked modifiers rather than pressed ones, which is how xkb
// tells Caps Lock from a held shift. Returns 0 for an unknown position or a key that types
// nothing.
U16 characterOf(SDL_Scancode scancode, U8 modifiers, bool capsLock, bool numLock) {
  const KeyPosition* p = findPosition(scancode);
  if (!p) return 0;
  xkb_mod_mask_t locked = (capsLock ? bit(gKeyboard.lock) : 0) | (numLock ? bit(gKeyboard.num) : 0);
  bool dead;
  return U16(keyCharacter(p->evdev, depressedMask(modifiers), locked, dead, nullptr));
}

// Forgets everything held down without posting releases. Where the buttons' releases must reach
// the game, releaseMouseButtons has to run first, since it relies on gMouseDown.
void resetKeyboardState() {
  gModifiers = 0;
  memset(gKeyDown, 0, sizeof gKeyDown);
  memset(gMouseDown, 0, sizeof gMouseDown);
  gCapsToggled = (SDL_GetModState() & KMOD_CAPS) != 0;
  gPendingText.clear();
}

U8 getModifiers() { return gModifiers; }

// Turns one SDL key event into one engine event. The modifiers are updated before the character is
// looked up, but the event carries those held before it.
void handleKey(SDL_Scancode scancode, SDL_Keycode sym, bool press, bool repeat, U16 lockMods) {
  U16 code = keyCodeFromScancode(scancode, sym);
  // Taken before the update below. Modifier keys themselves report 0, so pressing shift does not
  // arrive as shift plus shift.
  U8 eventModifier = gModifiers;
  U8 modBit = 0;
  switch (code) {
    case KEY_LCONTROL: modBit = SI_LCTRL; break;
    case KEY_RCONTROL: modBit = SI_RCTRL; break;
    case KEY_LALT: modBit = SI_LALT; break;
    case KEY_RALT: modBit = SI_RALT; break;
    case KEY_LSHIFT: modBit = SI_LSHIFT; break;
    case KEY_RSHIFT: modBit = SI_RSHIFT; break;
    default: break;
  }
  if (modBit) {
    if (press)
      gModifiers |= modBit;
    else
      gModifiers &= U8(~modBit);
    eventModifier = 0;
  }
  if (code == KEY_CAPSLOCK && press && !repeat) gCapsToggled = !gCapsToggled;
  if (scancode >= 0 && scancode < SDL_Scancode(sizeof gKeyDown)) gKeyDown[scancode] = press;

  bool caps = (lockMods & KMOD_CAPS) != 0;
  bool num = (lockMods & KMOD_NUM) != 0;
  U16 character = characterOf(scancode, gModifiers, caps, num);
  // Nothing could be done with an event that has neither a code nor a character. A key without a
  // code that still types something goes through.
  if (code == KEY_NULL && character == 0) return;
  // SDL reports typed text separately from the key press. The character is remembered here so that
  // handleTextInput can recognise it and not send it a second time. Releases type nothing and are
  // not remembered.
  if (press && character) {
    gPendingText.push_back(character);
    // Bounds the queue when text never arrives for the presses; the oldest entries go first.
    if (gPendingText.size() > 32) gPendingText.pop_front();
  }

  gInputModifiers = gModifiers;
  InputEvent e;
  e.deviceType = KeyboardDeviceType;
  e.objType = SI_KEY;
  e.objInst = code;
  e.ascii = character;
  e.action = !press ? SI_BREAK : repeat ? SI_REPEAT : SI_MAKE;
  e.fValue = press ? 1.0f : 0.0f;
  e.modifier = eventModifier;
  post(e);
}

// Delivers a character that no key press accounted for as a press and release without a key code.
// Code 8 is the exception and is sent as the backspace key.
void handleImeCharacter(U16 character) {
  InputEvent e;
  e.deviceType = KeyboardDeviceType;
  e.objType = SI_KEY;
  e.objInst = character == 8 ? KEY_BACKSPACE : KEY_NULL;
  e.ascii = character;
  e.action = SI_MAKE;
  post(e);
  e.action = SI_BREAK;
  post(e);
}

// Sends only the text that key presses did not already deliver. Typing a circumflex and then e
// leaves both waiting, but the composed ê matches neither, so it goes out through
// handleImeCharacter.
void handleTextInput(const char* utf8) {
  if (!utf8) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    U32 c = decodeUtf8(p);
    // Does not fit the 16-bit character field of an event, so it is skipped.
    if (c > 0xFFFF) continue;
    bool matched = false;
    for (size_t i = 0; i < gPendingText.size(); ++i) {
      if (gPendingText[i] == c) {
        // Also drops the entries before the match. They belong to earlier presses that produced no
        // text, such as Return: with 13 and 'a' waiting, the text "a" removes both.
        gPendingText.erase(gPendingText.begin(), gPendingText.begin() + ptrdiff_t(i) + 1);
        matched = true;
        break;
      }
    }
    if (!matched) handleImeCharacter(U16(c));
  }
}

// Call this when text for earlier presses can no longer come, or a later identical character would
// be taken for a repeat and swallowed.
void clearPendingText() { gPendingText.clear(); }

void handleMouseButton(bool make, U16 buttonCode) {
  // Posts the locked motion gathered so far, so the game sees the movement before the click that
  // followed it.
  handleLockedMouse();
  // Capturing while a button is held keeps a drag reporting when it leaves the window. A locked
  // mouse needs none of this.
  if (!gMouseLocked && LinuxWindow::hasDisplay()) SDL_CaptureMouse(make ? SDL_TRUE : SDL_FALSE);
  if (buttonCode >= KEY_BUTTON0 && buttonCode <= KEY_BUTTON2) gMouseDown[buttonCode - KEY_BUTTON0] = make;
  post(mouseEvent(SI_BUTTON, buttonCode, make ? SI_MAKE : SI_BREAK, make ? 1.0f : 0.0f));
}

// Gathers small steps until they make a full one, then posts the whole sum: three steps of 50 post
// 150 at the third, with nothing carried over. Steps in opposite directions cancel out.
void handleWheel(S32 delta) {
  gWheelTotal += delta;
  if (std::abs(gWheelTotal) >= 120) {
    post(mouseEvent(SI_ZAXIS, 0, SI_MOVE, F32(gWheelTotal)));
    gWheelTotal = 0;
  }
}

void resetWheel() { gWheelTotal = 0; }

// Locked motion is only summed here and goes out with the next handleLockedMouse call, so many
// small moves become at most one event per axis. Unlocked motion is posted at once with its window
// position.
void handleMouseMotion(S32 x, S32 y, S32 xrel, S32 yrel) {
  if (gMouseLocked) {
    gLockedDx += xrel;
    gLockedDy += yrel;
    return;
  }
  MouseMoveEvent e;
  e.xPos = x;
  e.yPos = y;
  e.modifier = gModifiers;
  post(e);
}

// Reports the pointer's present place without waiting for it to move. Positions are taken on the
// desktop and made relative to the window; a pointer outside the window posts nothing.
void syncPointer() {
  SDL_Window* window = LinuxWindow::getWindow();
  if (!window || gMouseLocked) return;
  int gx = 0, gy = 0, wx = 0, wy = 0, width = 0, height = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(window, &wx, &wy);
  SDL_GetWindowSize(window, &width, &height);
  const S32 x = gx - wx, y = gy - wy;
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  handleMouseMotion(x, y, 0, 0);
}

// Posts and clears the gathered motion. When the mouse is not locked or the window is inactive the
// sums are thrown away, so old movement cannot jump the view later.
void handleLockedMouse() {
  if (!gMouseLocked || !gWindowActive) {
    gLockedDx = gLockedDy = 0;
    return;
  }
  if (gLockedDx) post(mouseEvent(SI_XAXIS, 0, SI_MOVE, F32(gLockedDx)));
  if (gLockedDy) post(mouseEvent(SI_YAXIS, 0, SI_MOVE, F32(gLockedDy)));
  gLockedDx = gLockedDy = 0;
}

// Posts a release for each button still marked down. handleMouseButton clears the mark, so a
// second call posts nothing.
void releaseMouseButtons() {
  for (U16 i = 0; i < 3; ++i)
    if (gMouseDown[i]) handleMouseButton(false, U16(KEY_BUTTON0 + i));
}

// Only records the state; updateClipping must follow for the grab and the cursor to change.
void setWindowActive(bool active) { gWindowActive = active; }
bool isWindowActive() { return gWindowActive; }

void updateClipping() {
  SDL_Window* w = LinuxWindow::getWindow();
  if (!w) return;
  // The lock is a wish that holds only while the window is active. gMouseLocked itself stays set,
  // so returning to the window restores the grab.
  bool lock = gMouseLocked && gWindowActive;
  SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowGrab(w, lock ? SDL_TRUE : SDL_FALSE);
  // The canvas draws its own cursor over an active window.
  if (!gWindowActive || Platform::isWindowInactive())
    SDL_ShowCursor(SDL_ENABLE);
  else
    SDL_ShowCursor(SDL_DISABLE);
}

// Leaves the stack with its single arrow entry, ready for another init.
void shutdownCursors() {
  for (SDL_Cursor*& c : gSdlCursors) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  gCursorStack.assign(1, CursorArrow);
  gShownCursor = CursorArrow;
}

}  // namespace LinuxInput

// ---------------------------------------------------------------------------

namespace Input {

// Letters and digits are not necessarily listed, as they are named by calculation instead.
const KeyCodeName* getKeyNameTable(U32& count) {
  count = U32(sizeof kNamedKeys / sizeof kNamedKeys[0]);
  return kNamedKeys;
}

// Case does not matter. A single character that is neither letter nor digit goes on to the table,
// and an unknown, null or empty name gives KEY_NULL.
U16 getKeyCodeByName(const char* name) {
  if (!name || !*name) return KEY_NULL;
  if (!name[1]) {
    char c = char(tolower(static_cast<unsigned char>(name[0])));
    if (c >= 'a' && c <= 'z') return U16(KEY_A + (c - 'a'));
    if (c >= '0' && c <= '9') return U16(KEY_0 + (c - '0'));
  }
  for (const KeyCodeName& k : kNamedKeys)
    if (strcasecmp(k.name, name) == 0) return k.code;
  return KEY_NULL;
}

const char* getKeyName(U16 code) {
  static const char* const kLetters = "abcdefghijklmnopqrstuvwxyz";
  static const char* const kDigits = "0123456789";
  // One static slot per letter and digit, so a returned name stays valid and is not overwritten by
  // the next call. The second byte of each slot is never written and remains the terminator.
  static char single[26][2];
  static char digits[10][2];
  if (code >= KEY_A && code <= KEY_Z) {
    char* s = single[code - KEY_A];
    s[0] = kLetters[code - KEY_A];
    return s;
  }
  if (code >= KEY_0 && code <= KEY_9) {
    char* s = digits[code - KEY_0];
    s[0] = kDigits[code - KEY_0];
    return s;
  }
  for (const KeyCodeName& k : kNamedKeys)
    if (k.code == code) return k.name;
  return nullptr;
}

// Null above 128, where the table ends. The pointer leads into the live table, so its contents
// change when another layout is loaded.
const KeyCharacters* getKeyCharacters(U16 keyCode) {
  return keyCode <= 128 ? &gKeyboard.table[keyCode] : nullptr;
}

U16 getAscii(U16 keyCode, KeyCharacterState which) {
  if (keyCode > 128) return 0;
  const KeyCharacters& k = gKeyboard.table[keyCode];
  switch (which) {
    case STATE_LOWER: return k.lower;
    case STATE_UPPER: return k.upper;
    case STATE_GOOFY: return k.alt;
  }
  return 0;
}

// Searches in three passes instead of one, so a key that types the character plainly is preferred
// to one needing shift, and shift to AltGr, whatever their codes.
U16 getKeyCode(U16 ascii) {
  if (ascii == 0) return KEY_NULL;
  for (U16 c = 9; c <= 128; ++c)
    if (gKeyboard.table[c].lower == ascii) return c;
  for (U16 c = 9; c <= 128; ++c)
    if (gKeyboard.table[c].upper == ascii) return c;
  for (U16 c = 9; c <= 128; ++c)
    if (gKeyboard.table[c].alt == ascii) return c;
  return KEY_NULL;
}

S32 findCursorId(const char* name) {
  if (!name) return -1;
  for (const auto& c : kCursorNames)
    if (strcasecmp(c.name, name) == 0) return c.id;
  return -1;
}

// Only enables input; the devices stay inactive until activate. The remembered device flags start
// as true so that the first activation can turn on each enabled device.
void init() {
  Con::printf("%s", std::string(81, '-').c_str());
  Con::printf("Input Initialization:");
  gInputActive = false;
  gInputEnabled = true;
  gKeyboardWasActive = gMouseWasActive = gJoystickWasActive = true;
  LinuxJoystick::createManager();
  if (gCursorStack.empty()) gCursorStack.push_back(CursorArrow);
  LinuxInput::loadKeyboardLayout(nullptr);
  Con::printf("%s", "");
}

// The devices are disabled while their manager still exists; only then is it destroyed.
void destroy() {
  disable();
  LinuxJoystick::destroyManager();
  gInputActive = false;
  LinuxInput::shutdownCursors();
}

// Having no manager counts as success, as does one already enabled. Otherwise the manager's own
// answer is returned.
bool enable() {
  gInputEnabled = true;
  LinuxInputManager* m = LinuxJoystick::getManager();
  if (m && !m->isEnabled()) return m->enable();
  return true;
}

void disable() {
  gInputEnabled = false;
  gInputActive = false;
  if (LinuxInputManager* m = LinuxJoystick::getManager()) m->disable();
}

// The modifiers are cleared even when the call then does nothing. Activation needs input enabled,
// the $enableDirectInput variable set and an enabled manager, and is skipped when already active.
void activate() {
  gModifiers = 0;
  gInputModifiers = 0;
  LinuxInputManager* m = LinuxJoystick::getManager();
  if (!gInputEnabled || !Con::getBoolVariable("$enableDirectInput") || !m || !m->isEnabled() || gInputActive) return;
  Con::printf("Activating DirectInput...");
  gInputActive = true;
  // A device comes back only if it was active at the last deactivate, so one switched off by hand
  // stays off.
  if (m->isKeyboardEnabled() && gKeyboardWasActive) m->activateKeyboard();
  // The mouse always comes from window events in a window.
  m->deactivateMouse();
  if (m->isJoystickEnabled() && gJoystickWasActive) m->activateJoystick();
}

void deactivate() {
  LinuxInputManager* m = LinuxJoystick::getManager();
  if (!m || !m->isEnabled() || !gInputActive) {
    gInputActive = false;
    return;
  }
  // Must be read before the calls below, which would turn every answer to inactive.
  gKeyboardWasActive = m->isKeyboardActive();
  gMouseWasActive = m->isMouseActive();
  gJoystickWasActive = m->isJoystickActive();
  m->deactivateKeyboard();
  m->deactivateMouse();
  m->deactivateJoystick();
  gInputActive = false;
  Con::printf("DirectInput deactivated.");
}

bool isEnabled() { return gInputEnabled; }
bool isActive() { return gInputActive; }

void process() {
  LinuxInputManager* m = LinuxJoystick::getManager();
  if (m && m->isEnabled() && gInputActive) m->process();
}

}  // namespace Input

// ---------------------------------------------------------------------------

namespace Platform {

// Motion gathered under the former state is dropped, so switching the lock does not move the view.
void setMouseLock(bool locked) {
  gMouseLocked = locked;
  gLockedDx = gLockedDy = 0;
  LinuxInput::updateClipping();
}

bool isMouseLocked() { return gMouseLocked; }

void setCursorPos(S32 x, S32 y) {
  if (SDL_Window* w = LinuxWindow::getWindow()) SDL_WarpMouseInWindow(w, x, y);
}

void showCursor(bool show) {
  if (LinuxWindow::hasDisplay()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// The entry is pushed whatever its id, so each push can be matched by one pop.
void pushCursor(S32 cursorId) {
  gCursorStack.push_back(cursorId);
  if (cursorId >= 0) setCursor(cursorId);
}

void popCursor() {
  // The bottom entry stays, so surplus pops do nothing.
  if (gCursorStack.size() < 2) return;
  gCursorStack.pop_back();
  if (gCursorStack.back() >= 0) setCursor(gCursorStack.back());
}

// Applies the top of the stack again, for when something else has changed the cursor shown.
void refreshCursor() {
  if (!gCursorStack.empty() && gCursorStack.back() >= 0) setCursor(gCursorStack.back());
}

S32 getCurrentCursorId() { return gShownCursor; }
U32 getCursorStackDepth() { return U32(gCursorStack.size()); }

// X has no system-wide double-click rectangle; this is the common default.
S32 getDoubleClickWidth() { return 4; }
S32 getDoubleClickHeight() { return 4; }

// Returns an empty string, not null, when there is nothing to read. The pointer is good until the
// next call, which reuses the buffer. SDL hands over its own copy, which is released here once
// taken.
const char* getClipboard() {
  gClipboardText.clear();
  if (!LinuxWindow::hasDisplay() || !SDL_HasClipboardText()) return "";
  char* text = SDL_GetClipboardText();
  if (text) {
    gClipboardText = text;
    SDL_free(text);
  }
  return gClipboardText.c_str();
}

bool setClipboard(const char* text) {
  if (!text || !LinuxWindow::hasDisplay()) return false;
  return SDL_SetClipboardText(text) == 0;
}

namespace {
bool gImeEnabled = false;
}

// Tells the input method where the text is being edited, so it can place its candidate window
// there. The flag is set even without a display.
void enableIME(S32 x, S32 y, S32 width, S32 height) {
  gImeEnabled = true;
  if (!LinuxWindow::hasDisplay()) return;
  SDL_Rect rect{x, y, width, height};
  SDL_SetTextInputRect(&rect);
}

// Only forgets the place: stopping SDL's text input would starve every other
// control that takes typed characters.
void disableIME() { gImeEnabled = false; }

bool isIMEEnabled() { return gImeEnabled; }

void setInputModifiers(U8 modifiers) { gInputModifiers = modifiers; }
U8 getInputModifiers() { return gInputModifiers; }

}  // namespace Platform

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(inputPushCursor, void, 1, 1, "(cursorName)") {
  // An unknown name pushes the arrow instead of nothing, which keeps the script's pushes and pops
  // in balance.
  S32 id = Input::findCursorId(argv[1]);
  Platform::pushCursor(id < 0 ? CursorArrow : id);
}

ConsoleFunction(inputPopCursor, void, 0, 0, "()") { Platform::popCursor(); }

ConsoleFunction(lockMouse, void, 1, 1, "(isLocked)") { Platform::setMouseLock(consoleTextToBool(argv[1])); }

// Starts the input devices unless they are already running.
ConsoleFunction(activateDirectInput, void, 0, 0, "()") {
  if (!Input::isActive()) Input::activate();
}

// Stops them when they are running.
ConsoleFunction(deactivateDirectInput, void, 0, 0, "()") {
  if (Input::isActive()) Input::deactivate();
}

// False when there is no manager, when it is disabled, or when the keyboard itself cannot be
// activated.
ConsoleFunction(activateKeyboard, bool, 0, 0, "()") {
  LinuxInputManager* m = LinuxJoystick::getManager();
  return m && m->isEnabled() && m->activateKeyboard();
}

ConsoleFunction(deactivateKeyboard, void, 0, 0, "()") {
  LinuxInputManager* m = LinuxJoystick::getManager();
  if (m && m->isEnabled()) m->deactivateKeyboard();
}

ConsoleFunction(echoInputState, void, 0, 0, "()") {
  LinuxInputManager* m = LinuxJoystick::getManager();
  if (!m || !m->isEnabled()) {
    Con::printf("DirectInput is not enabled.");
    return;
  }
  Con::printf("DirectInput is enabled %s.", Input::isActive() ? "and active" : "but inactive");
  Con::printf("- Keyboard is %sabled and %sactive.", m->isKeyboardEnabled() ? "en" : "dis",
              m->isKeyboardActive() ? "" : "in");
  Con::printf("- Mouse is %sabled and %sactive.", m->isMouseEnabled() ? "en" : "dis", m->isMouseActive() ? "" : "in");
  Con::printf("- Joystick is %sabled and %sactive.", m->isJoystickEnabled() ? "en" : "dis",
              m->isJoystickActive() ? "" : "in");
}

ConsoleFunction(getJoystickAxes, const char*, 1, 1, "(instance)") {
  LinuxInputManager* m = LinuxJoystick::getManager();
  char* end = nullptr;
  long instance = strtol(argv[1], &end, 10);
  // An empty string needs its own test, because strtol then stops at the terminator and would look
  // like a clean 0. Trailing characters, as in "1x", are refused as well.
  if (!*argv[1] || *end) {
    Con::errorf("getJoystickAxes - invalid joystick instance \"%s\"", argv[1]);
    return "";
  }
  // Checked before the cast to U32, which would turn -1 into a huge instance. Numbers too large
  // for strtol come back as its limit and end here too.
  if (instance < 0 || instance > 255) return "";
  return m && m->isEnabled() ? m->getJoystickAxesString(U32(instance)) : "";
}
