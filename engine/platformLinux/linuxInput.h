#pragma once
// SDL keyboard and mouse input turned into engine input events. The pump
// calls these handlers; tests call them directly.
#include <SDL2/SDL.h>

#include "platform/platformInput.h"

namespace LinuxInput {

// Engine key code of a key: letters follow the layout's key symbol, every
// other key its position (scancode). KEY_NULL for keys the engine lacks.
U16 keyCodeFromScancode(SDL_Scancode scancode, SDL_Keycode sym);
// The position that gives a key code (SDL_SCANCODE_UNKNOWN when none).
SDL_Scancode scancodeFromKeyCode(U16 keyCode);

// Loads a keyboard layout through libxkbcommon and rebuilds the key
// character table. Null or empty names take the environment's defaults.
// False (and an empty table) when the layout cannot be loaded.
bool loadKeyboardLayout(const char* layout, const char* variant = nullptr);
// Character of a key position with the given modifier state and the lock
// state of caps lock and num lock; 0 when it gives none.
U16 characterOf(SDL_Scancode scancode, U8 modifiers, bool capsLock, bool numLock);

// Clears the modifier, key and mouse-button state (focus regained).
void resetKeyboardState();
U8 getModifiers();

// lockMods: SDL's KMOD_CAPS and KMOD_NUM bits of the event.
void handleKey(SDL_Scancode scancode, SDL_Keycode sym, bool press, bool repeat, U16 lockMods);
// Text from the input method; characters already sent with a key are dropped.
void handleTextInput(const char* utf8);
// Forgets characters waiting to be matched against text input.
void clearPendingText();
// Also takes a character of its own (8 is sent as backspace).
void handleImeCharacter(U16 character);
void handleMouseButton(bool make, U16 buttonCode);
void handleWheel(S32 delta);
void resetWheel();
// Plain moves post a move event; while the mouse is locked the relative
// motion is collected for the locked-mouse handler.
void handleMouseMotion(S32 x, S32 y, S32 xrel, S32 yrel);
// A mouse move to where the pointer now is in the window, when it is over
// it: a window that appears or moves under a still pointer gets no motion
// event, and the position of the last one no longer holds.
void syncPointer();
void handleLockedMouse();
// Releases every mouse button still down (focus lost).
void releaseMouseButtons();

// Window activity as the input layer sees it.
void setWindowActive(bool active);
bool isWindowActive();
// Re-applies mouse lock and cursor visibility to the window.
void updateClipping();

// Frees SDL cursors; the stack goes back to the arrow.
void shutdownCursors();

}  // namespace LinuxInput
