// Script methods of DbgFileView.
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "gui/controls/dbgFileView.h"

namespace {
// Accepts "true" in any case or a nonzero number, so "1" and "0.5" are true while "0" and "false"
// are not.
bool dbgFlagArg(const char* s) { return strcasecmp(s, "true") == 0 || std::atof(s) != 0.0; }
}  // namespace

// The script's own arguments start at argv[2], after the method name and the object; the two
// counts leave those out.
ConsoleMethod(DbgFileView, open, bool, 1, 1, "(file)") { return object->openFile(argv[2]); }
ConsoleMethod(DbgFileView, setCurrentLine, void, 2, 2, "(line, selected)") {
  object->setCurrentLine(std::atoi(argv[2]), dbgFlagArg(argv[3]));
}
ConsoleMethod(DbgFileView, getCurrentLine, const char*, 0, 0, "() The file name, a tab and the line.") {
  return object->getCurrentLine();
}
ConsoleMethod(DbgFileView, clearBreakPositions, void, 0, 0, "()") { object->clearBreakPositions(); }
ConsoleMethod(DbgFileView, setBreakPosition, void, 1, 1, "(line)") {
  object->setBreakPosition(std::atoi(argv[2]));
}
ConsoleMethod(DbgFileView, setBreak, void, 1, 1, "(line)") { object->setBreakPointStatus(std::atoi(argv[2]), true); }
ConsoleMethod(DbgFileView, removeBreak, void, 1, 1, "(line)") {
  object->setBreakPointStatus(std::atoi(argv[2]), false);
}
ConsoleMethod(DbgFileView, findString, bool, 1, 1, "(text)") { return object->findString(argv[2]); }
