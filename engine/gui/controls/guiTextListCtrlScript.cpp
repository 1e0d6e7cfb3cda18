// Script methods of GuiTextListCtrl.
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/controls/guiTextListCtrl.h"

namespace {
// "true" in any case, or a non-zero number.
bool textListFlag(const char* s) { return strcasecmp(s, "true") == 0 || std::atof(s) != 0.0; }
}  // namespace

// Script arguments begin at argv[2], and the two counts in each ConsoleMethod line leave out the
// first two argv entries. A method declared with "1, 2" therefore sees argc 3 or 4.
ConsoleMethod(GuiTextListCtrl, getSelectedId, S32, 0, 0, "()") { return object->getSelectedId(); }
ConsoleMethod(GuiTextListCtrl, setSelectedById, void, 1, 1, "(id)") {
  const S32 row = object->findEntryById(std::atoi(argv[2]));
  // A lookup that finds no row gives a negative number; the current selection then stays as it was
  // rather than being cleared.
  if (row >= 0) object->setSelectedCell(Point2I(0, row));
}
ConsoleMethod(GuiTextListCtrl, setSelectedRow, void, 1, 1, "(row)") {
  object->setSelectedCell(Point2I(0, std::atoi(argv[2])));
}
ConsoleMethod(GuiTextListCtrl, getSelectedRow, S32, 0, 0, "()") { return object->getSelectedRow(); }
ConsoleMethod(GuiTextListCtrl, clearSelection, void, 0, 0, "()") { object->setSelectedCell(Point2I(-1, -1)); }
ConsoleMethod(GuiTextListCtrl, addRow, S32, 2, 3, "(id, text [, index]) The row count before the call.") {
  // Counted before the insertion: with 3 rows present the answer is 3, whether or not an index is
  // passed, so it is not the position asked for.
  const S32 before = S32(object->getEntryCount());
  if (argc == 5) object->insertEntry(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
  else object->addEntry(std::atoi(argv[2]), argv[3]);
  return before;
}
ConsoleMethod(GuiTextListCtrl, setRowById, void, 2, 2, "(id, text)") {
  object->setEntry(std::atoi(argv[2]), argv[3]);
}
ConsoleMethod(GuiTextListCtrl, sort, void, 1, 2, "(column [, increasing])") {
  // argc is 4 only when the second argument was passed; without it the order is increasing.
  object->sort(std::atoi(argv[2]), argc == 4 ? textListFlag(argv[3]) : true);
}
ConsoleMethod(GuiTextListCtrl, sortNumerical, void, 1, 2, "(column [, increasing])") {
  object->sortNumerical(std::atoi(argv[2]), argc == 4 ? textListFlag(argv[3]) : true);
}
ConsoleMethod(GuiTextListCtrl, clear, void, 0, 0, "()") { object->clear(); }
ConsoleMethod(GuiTextListCtrl, rowCount, S32, 0, 0, "()") { return S32(object->getEntryCount()); }
ConsoleMethod(GuiTextListCtrl, getRowId, S32, 1, 1, "(row)") {
  // getEntry checks the row against the list, so a negative or too large number gives null, which
  // becomes -1 here.
  const GuiTextListCtrl::Entry* e = object->getEntry(std::atoi(argv[2]));
  return e ? e->id : -1;
}
ConsoleMethod(GuiTextListCtrl, getRowTextById, const char*, 1, 1, "(id)") {
  // The negative result of a failed lookup turns into null in getEntry, so an unknown id ends as
  // the empty string, the same answer as for a row without text.
  const GuiTextListCtrl::Entry* e = object->getEntry(object->findEntryById(std::atoi(argv[2])));
  return e ? Con::getReturnBuffer(e->text.c_str()) : "";
}
ConsoleMethod(GuiTextListCtrl, getRowNumById, S32, 1, 1, "(id)") {
  return object->findEntryById(std::atoi(argv[2]));
}
ConsoleMethod(GuiTextListCtrl, getRowText, const char*, 1, 1, "(row)") {
  const GuiTextListCtrl::Entry* e = object->getEntry(std::atoi(argv[2]));
  return e ? Con::getReturnBuffer(e->text.c_str()) : "";
}
ConsoleMethod(GuiTextListCtrl, removeRowById, void, 1, 1, "(id)") { object->removeEntryById(std::atoi(argv[2])); }
ConsoleMethod(GuiTextListCtrl, removeRow, void, 1, 1, "(row)") { object->removeEntry(std::atoi(argv[2])); }
ConsoleMethod(GuiTextListCtrl, scrollVisible, void, 1, 1, "(row)") {
  object->scrollCellVisible(Point2I(0, std::atoi(argv[2])));
}
ConsoleMethod(GuiTextListCtrl, findTextIndex, S32, 1, 1, "(text)") { return object->findEntryByText(argv[2]); }
ConsoleMethod(GuiTextListCtrl, setRowActive, void, 2, 2, "(id, active)") {
  // "1", "0.5" and "TRUE" switch the row on; "0", "yes" and an empty text switch it off, since
  // atof reads those as 0.
  object->setEntryActive(std::atoi(argv[2]), textListFlag(argv[3]));
}
ConsoleMethod(GuiTextListCtrl, isRowActive, bool, 1, 1, "(id)") {
  return object->isEntryActive(std::atoi(argv[2]));
}
