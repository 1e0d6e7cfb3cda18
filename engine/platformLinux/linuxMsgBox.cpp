// Message boxes through SDL, or on the console when nobody can answer.
#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "platform/platformAssert.h"
#include "platform/platformMsgBox.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"

namespace {

const MessageBoxName kButtonNames[] = {
    {"Ok", MBOk},
    {"OkCancel", MBOkCancel},
    {"RetryCancel", MBRetryCancel},
    {"SaveDontSave", MBSaveDontSave},
    {"SaveDontSaveCancel", MBSaveDontSaveCancel},
    {"None", MBOk},
};

const MessageBoxName kIconNames[] = {
    {"Information", MIInformation},
    {"Warning", MIWarning},
    {"Stop", MIStop},
    {"Question", MIQuestion},
    {"None", MIWarning},
};

// Matches without regard to case; -1 stands for a null or unknown name, which the script function
// turns into its default.
template <size_t N>
S32 findName(const MessageBoxName (&table)[N], const char* name) {
  if (!name) return -1;
  for (const MessageBoxName& n : table)
    if (strcasecmp(n.name, name) == 0) return n.code;
  return -1;
}

// SDL has no question icon, so a question shares the information one; an unknown code sets no icon
// flag.
Uint32 iconFlags(S32 icon) {
  switch (icon) {
    case MIWarning: return SDL_MESSAGEBOX_WARNING;
    case MIStop: return SDL_MESSAGEBOX_ERROR;
    case MIInformation:
    case MIQuestion: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
  }
}

// Bounded copies of the texts, cut on a character boundary.
std::string clip(const char* text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    // UTF-8 continuation bytes (10xxxxxx) are copied but not counted, so the cut falls only before
    // a new character. With a limit of 2, "aéb" becomes "aé": three bytes, two characters.
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && ++chars > maxChars) break;
    out += *p;
  }
  return out;
}

// One callback serves both kinds of box; the plain one yields false after AlertOK, through the
// comma operator.
bool assertBox(const char* title, const char* message, bool retry) {
  return retry ? Platform::AlertRetry(title, message) : (Platform::AlertOK(title, message), false);
}

}  // namespace

namespace Platform {

S32 findMessageBoxButtons(const char* name) { return findName(kButtonNames, name); }
S32 findMessageBoxIcons(const char* name) { return findName(kIconNames, name); }

// Fills the arrays from entry 0 in display order and returns how many are set; the rest stay
// untouched. Entry 0 becomes the Return key's button and the answer when no box can be shown, so
// the order matters.
U32 getMessageBoxButtons(S32 buttons, const char* labels[3], S32 results[3]) {
  auto set = [&](U32 i, const char* label, S32 result) {
    labels[i] = label;
    results[i] = result;
  };
  switch (buttons) {
    case MBOkCancel: set(0, "OK", MROk); set(1, "Cancel", MRCancel); return 2;
    case MBRetryCancel: set(0, "Retry", MRRetry); set(1, "Cancel", MRCancel); return 2;
    case MBSaveDontSave: set(0, "Yes", MROk); set(1, "No", MRDontSave); return 2;
    case MBSaveDontSaveCancel:
      set(0, "Yes", MROk); set(1, "No", MRDontSave); set(2, "Cancel", MRCancel); return 3;
    default: set(0, "OK", MROk); return 1;
  }
}

S32 messageBox(const char* title, const char* message, S32 buttons, S32 icon) {
  std::string t = clip(title, 1024);
  std::string m = clip(message, 2048);
  const char* labels[3];
  S32 results[3];
  U32 count = getMessageBoxButtons(buttons, labels, results);

  // Without a box the first button counts as pressed: MBRetryCancel gives MRRetry, MBSaveDontSave
  // gives MROk.
  if (PlatformAssert::isBatch() || !LinuxWindow::hasDisplay()) {
    Con::printf("%s", t.c_str());
    Con::printf("%s", m.c_str());
    return results[0];
  }

  SDL_MessageBoxButtonData sdlButtons[3];
  for (U32 i = 0; i < count; ++i) {
    sdlButtons[i].flags = 0;
    if (i == 0) sdlButtons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape gets a button only where one returns MRCancel; the Yes/No and plain OK sets have
    // none.
    if (results[i] == MRCancel) sdlButtons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    sdlButtons[i].buttonid = results[i];
    sdlButtons[i].text = labels[i];
  }
  SDL_MessageBoxData data;
  SDL_zero(data);
  // Left to right keeps the buttons in array order instead of leaving it to SDL.
  data.flags = iconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = LinuxWindow::getWindow();
  // SDL gets bare pointers, so t and m have to live until the box closes.
  data.title = t.c_str();
  data.message = m.c_str();
  data.numbuttons = int(count);
  data.buttons = sdlButtons;

  setWindowInactive(true);
  SDL_ShowCursor(SDL_ENABLE);
  int pressed = MRNone;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    Con::errorf("Platform::messageBox - %s", SDL_GetError());
    pressed = MRNone;
  }
  // Reached after a failure too, so the inactive state set above does not outlast the call.
  setWindowInactive(false);
  return pressed < 0 ? MRNone : pressed;  // closed without a button
}

void AlertOK(const char* title, const char* message) { messageBox(title, message, MBOk, MIInformation); }
bool AlertOKCancel(const char* title, const char* message) {
  return messageBox(title, message, MBOkCancel, MIInformation) == MROk;
}
bool AlertRetry(const char* title, const char* message) {
  return messageBox(title, message, MBRetryCancel, MIInformation) == MRRetry;
}
// Borrows the save set for its Yes and No labels; Yes carries MROk, while No and a closed box give
// false.
bool AlertYesNo(const char* title, const char* message) {
  return messageBox(title, message, MBSaveDontSave, MIInformation) == MROk;
}

void installAssertBoxes() {
  PlatformAssert::setMessageBox(assertBox);
  PlatformAssert::setQuestionBox(AlertYesNo);
}

}  // namespace Platform

ConsoleFunction(messageBox, S32, 2, 4, "(title, message, [buttons], [icons])") {
  // The script's arguments start at argv[1], so argc is at least 4 once buttons are given. An
  // omitted or unknown name ends as -1 and takes the default: OK and Cancel, or the information
  // icon.
  S32 buttons = argc > 3 ? Platform::findMessageBoxButtons(argv[3]) : -1;
  S32 icons = argc > 4 ? Platform::findMessageBoxIcons(argv[4]) : -1;
  return Platform::messageBox(argv[1], argv[2], buttons < 0 ? MBOkCancel : buttons,
                              icons < 0 ? MIInformation : icons);
}
