// Script methods of GuiTextCtrl.
#include "console/console.h"
#include "gui/controls/guiTextCtrl.h"

// argv[0] and argv[1] hold the method's name and the object's id, so the script's own argument is
// argv[2].
ConsoleMethod(GuiTextCtrl, setText, void, 1, 1, "(text)") { object->setText(argv[2]); }
ConsoleMethod(GuiTextCtrl, getText, const char*, 0, 0, "()") { return object->getText(); }
ConsoleMethod(GuiTextCtrl, setTextID, void, 1, 1, "(variableName) Text from the language table.") {
  object->setTextID(argv[2]);
}
