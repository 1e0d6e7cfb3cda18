#pragma once
// Engine key codes and their names, the per-layout key character table, the
// mouse lock, the cursor stack, the clipboard and the input life cycle.
#include "platform/event.h"
#include "platform/types.h"

// Named keys in the order their names are printed (the first name of a code
// wins). One list gives the codes and the names.
#define CORVEX_NAMED_KEYS(X)                                                                    \
  X(KEY_BACKSPACE, 1, "backspace") X(KEY_TAB, 2, "tab") X(KEY_RETURN, 3, "return")              \
  X(KEY_ENTER, 3, "enter") X(KEY_SHIFT, 6, "shift") X(KEY_CONTROL, 4, "ctrl")                   \
  X(KEY_ALT, 5, "alt") X(KEY_PAUSE, 7, "pause") X(KEY_CAPSLOCK, 8, "capslock")                  \
  X(KEY_ESCAPE, 9, "escape") X(KEY_SPACE, 10, "space") X(KEY_PAGE_DOWN, 11, "pagedown")         \
  X(KEY_PAGE_UP, 12, "pageup") X(KEY_END, 13, "end") X(KEY_HOME, 14, "home")                    \
  X(KEY_LEFT, 15, "left") X(KEY_UP, 16, "up") X(KEY_RIGHT, 17, "right") X(KEY_DOWN, 18, "down") \
  X(KEY_PRINT, 19, "print") X(KEY_INSERT, 20, "insert") X(KEY_DELETE, 21, "delete")             \
  X(KEY_HELP, 22, "help") X(KEY_WIN_LWINDOW, 119, "win_lwindow")                                \
  X(KEY_WIN_RWINDOW, 120, "win_rwindow") X(KEY_WIN_APPS, 121, "win_apps")                       \
  X(KEY_CMD, 5, "cmd") X(KEY_OPT, 144, "opt") X(KEY_LOPT, 145, "lopt") X(KEY_ROPT, 146, "ropt") \
  X(KEY_NUMPAD0, 70, "numpad0") X(KEY_NUMPAD1, 71, "numpad1") X(KEY_NUMPAD2, 72, "numpad2")     \
  X(KEY_NUMPAD3, 73, "numpad3") X(KEY_NUMPAD4, 74, "numpad4") X(KEY_NUMPAD5, 75, "numpad5")     \
  X(KEY_NUMPAD6, 76, "numpad6") X(KEY_NUMPAD7, 77, "numpad7") X(KEY_NUMPAD8, 78, "numpad8")     \
  X(KEY_NUMPAD9, 79, "numpad9") X(KEY_MULTIPLY, 80, "numpadmult") X(KEY_ADD, 81, "numpadadd")   \
  X(KEY_SEPARATOR, 82, "numpadsep") X(KEY_SUBTRACT, 83, "numpadminus")                          \
  X(KEY_DECIMAL, 84, "numpaddecimal") X(KEY_DIVIDE, 85, "numpaddivide")                         \
  X(KEY_NUMPADENTER, 86, "numpadenter") X(KEY_F1, 87, "f1") X(KEY_F2, 88, "f2")                 \
  X(KEY_F3, 89, "f3") X(KEY_F4, 90, "f4") X(KEY_F5, 91, "f5") X(KEY_F6, 92, "f6")               \
  X(KEY_F7, 93, "f7") X(KEY_F8, 94, "f8") X(KEY_F9, 95, "f9") X(KEY_F10, 96, "f10")             \
  X(KEY_F11, 97, "f11") X(KEY_F12, 98, "f12") X(KEY_F13, 99, "f13") X(KEY_F14, 100, "f14")      \
  X(KEY_F15, 101, "f15") X(KEY_F16, 102, "f16") X(KEY_F17, 103, "f17") X(KEY_F18, 104, "f18")   \
  X(KEY_F19, 105, "f19") X(KEY_F20, 106, "f20") X(KEY_F21, 107, "f21") X(KEY_F22, 108, "f22")   \
  X(KEY_F23, 109, "f23") X(KEY_F24, 110, "f24") X(KEY_NUMLOCK, 111, "numlock")                  \
  X(KEY_SCROLLLOCK, 112, "scrolllock") X(KEY_LSHIFT, 117, "lshift") X(KEY_RSHIFT, 118, "rshift") \
  X(KEY_LCONTROL, 113, "lcontrol") X(KEY_RCONTROL, 114, "rcontrol") X(KEY_LALT, 115, "lalt")    \
  X(KEY_RALT, 116, "ralt") X(KEY_TILDE, 59, "tilde") X(KEY_MINUS, 60, "minus")                  \
  X(KEY_EQUALS, 61, "equals") X(KEY_LBRACKET, 62, "lbracket") X(KEY_RBRACKET, 63, "rbracket")   \
  X(KEY_BACKSLASH, 64, "backslash") X(KEY_SEMICOLON, 65, "semicolon")                           \
  X(KEY_APOSTROPHE, 66, "apostrophe") X(KEY_COMMA, 67, "comma") X(KEY_PERIOD, 68, "period")     \
  X(KEY_SLASH, 69, "slash") X(KEY_OEM_102, 128, "lessthan")

enum KeyCodes : U16 {
  KEY_NULL = 0,
#define CORVEX_KEY_ENUM(id, code, name) id = code,
  CORVEX_NAMED_KEYS(CORVEX_KEY_ENUM)
#undef CORVEX_KEY_ENUM
  KEY_0 = 23, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
  KEY_A = 33, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
  KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
  KEY_BUTTON0 = 256, KEY_BUTTON1, KEY_BUTTON2,
  KEY_BUTTON31 = 287,
  KEY_ANYKEY = 65534,
};

// Mouse axes travel as the object type of their move events.
enum InputAxisCodes : U16 {
  SI_XAXIS = 523,
  SI_YAXIS = 524,
  SI_ZAXIS = 525,
};

struct KeyCodeName {
  U16 code;
  const char* name;
};

// Characters a key gives alone, with shift and with the alternate-graphics
// modifier; the dead flags mark keys that start a composition.
struct KeyCharacters {
  U16 upper;
  bool upperDead;
  U16 lower;
  bool lowerDead;
  U16 alt;
  bool altDead;
};

enum KeyCharacterState : U32 {
  STATE_LOWER = 0,
  STATE_UPPER = 1,
  STATE_GOOFY = 2,  // alternate graphics
};

// The system cursors the cursor stack can show.
enum PlatformCursorId : S32 {
  CursorArrow = 0,
  CursorWait = 1,
  CursorPlus = 2,
  CursorResizeVert = 3,
  CursorResizeHorz = 4,
  CursorResizeAll = 5,
  CursorIBeam = 6,
  CursorResizeNESW = 7,
  CursorResizeNWSE = 8,
  NumCursorIds = 9,
};

namespace Input {

// The named keys (letters and digits are named by their character).
const KeyCodeName* getKeyNameTable(U32& count);
// Case-insensitive; single letters and digits too. KEY_NULL when unknown.
U16 getKeyCodeByName(const char* name);
// The first name of a code ("a", "7" for letters and digits), or null.
const char* getKeyName(U16 code);

// Key character table, 129 entries by key code; rebuilt at initialisation.
U16 getAscii(U16 keyCode, KeyCharacterState which);
const KeyCharacters* getKeyCharacters(U16 keyCode);  // null above 128
// First key from 9 to 128 giving the character alone, then with shift, then
// with alternate graphics; KEY_NULL when none.
U16 getKeyCode(U16 ascii);

// Cursor script names ("Arrow", "Wait", ...), -1 when unknown.
S32 findCursorId(const char* name);

void init();
void destroy();
bool enable();
void disable();
void activate();
void deactivate();
bool isEnabled();
bool isActive();
// Once per main-loop pass.
void process();

}  // namespace Input

namespace Platform {

void setMouseLock(bool locked);
bool isMouseLocked();
// Client coordinates of the window.
void setCursorPos(S32 x, S32 y);
void showCursor(bool show);

void pushCursor(S32 cursorId);
void popCursor();
void refreshCursor();
// The id now shown (tests and diagnostics).
S32 getCurrentCursorId();
U32 getCursorStackDepth();

S32 getDoubleClickWidth();
S32 getDoubleClickHeight();

// UTF-8 text; "" when there is none. The result stays valid until the next
// call.
const char* getClipboard();
bool setClipboard(const char* text);

void setInputModifiers(U8 modifiers);
U8 getInputModifiers();

// The input method's place while a text field is awake or focused: the
// rectangle (window pixels) near which it shows what is being composed.
// Typed text keeps arriving either way: other controls rely on it.
void enableIME(S32 x = 0, S32 y = 0, S32 width = 0, S32 height = 0);
void disableIME();
bool isIMEEnabled();

}  // namespace Platform
