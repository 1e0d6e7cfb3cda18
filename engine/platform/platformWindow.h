#pragma once
// Window services the rest of the engine uses: title, client size,
// minimise and restore, the input method, and the window's focus state.
#include "platform/types.h"

namespace Platform {

// Empty or null text is ignored; at most 512 characters are kept.
void setWindowTitle(const char* title);
const char* getWindowTitle();
void getWindowSize(S32& width, S32& height);
void setWindowSize(S32 width, S32 height);
void minimizeWindow();
void restoreWindow();
void enableKeyboardTranslation();
void disableKeyboardTranslation();

// Set once the display device made the window; background detection only
// runs then.
bool isWindowCreated();
void setWindowCreated(bool created);
// A created window that is neither minimised nor hidden: its buffer swaps
// pace the main loop.
bool isWindowShown();
// Set while a menu or message box runs, and while the window lacks focus.
bool isWindowInactive();
void setWindowInactive(bool inactive);

// A video mode text ("800 600 32", "1024x768x16"): width and height are the
// first two words (split at spaces or "x"), bits per pixel the rest; a
// missing part gives 320, 320 and 16, a negative number or one past the S32
// range 0.
void parseVideoMode(const char* text, S32& width, S32& height, S32& bitDepth);

}  // namespace Platform
