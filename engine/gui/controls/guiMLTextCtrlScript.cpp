// Script methods of GuiMLTextCtrl and the function StripMLControlChars.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/controls/guiMLTextCtrl.h"

namespace {
// "true" in any case, or a non-zero number.
bool flagArgML(const char* s) { return strcasecmp(s, "true") == 0 || std::atof(s) != 0.0; }
}  // namespace

ConsoleMethod(GuiMLTextCtrl, setText, void, 1, 1, "(text)") {
  // Script arguments start at argv[2] in a method; the length is in bytes, not characters, so a
  // two-byte UTF-8 letter counts as 2.
  object->setText(argv[2], U32(std::strlen(argv[2])));
}
ConsoleMethod(GuiMLTextCtrl, getText, const char*, 0, 0, "()") {
  return Con::getReturnBuffer(object->getScriptValue());
}
ConsoleMethod(GuiMLTextCtrl, addText, void, 2, 2, "(text, reformat)") {
  // "TRUE" and "0.5" both ask for a reformat, while "yes" reads as 0 and does not.
  object->addText(argv[2], U32(std::strlen(argv[2])), flagArgML(argv[3]));
}
ConsoleMethod(GuiMLTextCtrl, setCursorPosition, bool, 1, 1, "(position) True when the position was clamped.") {
  // Text that is not a number becomes position 0; "25" on a text of 10 units returns true.
  return object->setCursorPosition(std::atoi(argv[2]));
}
ConsoleMethod(GuiMLTextCtrl, scrollToTag, void, 1, 1, "(id)") { object->scrollToTag(std::atoi(argv[2])); }
ConsoleMethod(GuiMLTextCtrl, scrollToTop, void, 0, 0, "()") { object->scrollToTop(); }
ConsoleMethod(GuiMLTextCtrl, scrollToBottom, void, 0, 0, "()") { object->scrollToBottom(); }
ConsoleMethod(GuiMLTextCtrl, forceReflow, void, 0, 0, "()") {
  if (!object->isAwake()) {
    Con::errorf("GuiMLTextCtrl::forceReflow can only be called on visible controls.");
    return;
  }
  // Keep this the last use of object, since reflow raises "onResize", which may delete the
  // control.
  object->reflow();
}
ConsoleMethod(GuiMLTextCtrl, setAlpha, void, 1, 1, "(alpha) Held within 0..1.") {
  object->setAlpha(F32(std::atof(argv[2])));
}

ConsoleFunction(StripMLControlChars, const char*, 1, 1, "(text) The text without markup, at most 63 bytes.") {
  // Room for 63 bytes and the terminator.
  char out[64];
  GuiMLTextCtrl::stripControlChars(argv[1], out, sizeof(out));
  // The local array ends with this call, so the result goes out through the console's return
  // buffer.
  return Con::getReturnBuffer(out);
}
