// Script side of the Unicode routines.
#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "core/unicode.h"

ConsoleFunction(stripControlChars, const char*, 1, 1,
                "(string text) The text without control characters (C0, DEL and C1), as shown to a terminal.") {
  // argv[1] holds the text; the std::string that comes back goes through returnText to become the
  // script's value.
  return ConsoleLib::returnText(stripControlChars(argv[1]));
}
