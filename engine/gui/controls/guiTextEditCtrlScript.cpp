// Script methods of GuiTextEditCtrl.
#include <cstdlib>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/controls/guiTextEditCtrl.h"

// The text as UTF-8, at most 1024 bytes.
ConsoleMethod(GuiTextEditCtrl, getText, const char*, 0, 0, "()") {
  const std::string text = object->getTextUTF8();
  return Con::getReturnBuffer(text.c_str());
}

ConsoleMethod(GuiTextEditCtrl, getCursorPos, S32, 0, 0, "()") { return object->getCursorPos(); }

// Clamped to the text.
ConsoleMethod(GuiTextEditCtrl, setCursorPos, void, 1, 1, "(pos)") { object->setCursorPos(std::atoi(argv[2])); }

ConsoleMethod(GuiTextEditCtrl, selectAllText, void, 0, 0, "()") { object->selectAllText(); }

// Runs the validate script as losing focus would.
ConsoleMethod(GuiTextEditCtrl, forceValidateText, void, 0, 0, "()") { object->forceValidateText(); }
