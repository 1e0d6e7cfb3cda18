// Script methods of GuiListBoxCtrl. Every message is a warning.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "platform/platformString.h"

namespace {
// The words of a colour text (split at blanks, tabs and newlines, each at
// most 4095 characters), read as floats.
std::vector<F32> colorWords(const char* text) {
  std::vector<F32> out;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n') p++;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n') p++;
    const std::string word(start, std::min<size_t>(size_t(p - start), 4095));
    out.push_back(Platform::atof(word.c_str()));
  }
  return out;
}
}  // namespace

// (text [, "r g b"]): floats 0..1; another word count adds nothing.
ConsoleMethod(GuiListBoxCtrl, addItem, void, 1, 2, "") {
  if (argc > 3) {
    const std::vector<F32> c = colorWords(argv[3]);
    if (c.size() != 3) {
      Con::warnf("GuiListBoxCtrl::addItem() - Invalid number of parameters for the color!");
      return;
    }
    const ColorF color(c[0], c[1], c[2], 1.0f);
    object->insertItem(object->getItemCount(), argv[2], 0, &color);
    return;
  }
  object->insertItem(object->getItemCount(), argv[2]);
}
// (text, index): at min(index, count); negative counts as 0.
ConsoleMethod(GuiListBoxCtrl, insertItem, void, 2, 2, "") { object->insertItem(std::atoi(argv[3]), argv[2]); }
ConsoleMethod(GuiListBoxCtrl, deleteItem, void, 1, 1, "") { object->deleteItem(std::atoi(argv[2])); }
ConsoleMethod(GuiListBoxCtrl, clearItems, void, 0, 0, "") { object->clearItems(); }
ConsoleMethod(GuiListBoxCtrl, getItemCount, S32, 0, 0, "") { return object->getItemCount(); }
ConsoleMethod(GuiListBoxCtrl, getItemText, const char*, 1, 1, "") {
  return Con::getReturnBuffer(object->getItemText(std::atoi(argv[2])));
}
ConsoleMethod(GuiListBoxCtrl, setItemText, void, 2, 2, "") { object->setItemText(std::atoi(argv[2]), argv[3]); }
// (text [, caseSensitive]): the first index with that text, -1 when none.
ConsoleMethod(GuiListBoxCtrl, findItemText, S32, 1, 2, "") {
  return object->findItemText(argv[2], argc > 3 && Platform::atob(argv[3]));
}
// (index, "r g b")
ConsoleMethod(GuiListBoxCtrl, setItemColor, void, 2, 2, "") {
  const std::vector<F32> c = colorWords(argv[3]);
  if (c.size() != 3) {
    Con::warnf("GuiListBoxCtrl::setItemColor - Invalid color \"%s\": three numbers are needed", argv[3]);
    return;
  }
  object->setItemColor(std::atoi(argv[2]), ColorF(c[0], c[1], c[2], 1.0f));
}
ConsoleMethod(GuiListBoxCtrl, clearItemColor, void, 1, 1, "") { object->clearItemColor(std::atoi(argv[2])); }
ConsoleMethod(GuiListBoxCtrl, setMultipleSelection, void, 1, 1, "") {
  object->setMultipleSelection(Platform::atob(argv[2]));
}
// (index [, select]): select defaults to true.
ConsoleMethod(GuiListBoxCtrl, setSelected, void, 1, 2, "") {
  if (argc < 4 || Platform::atob(argv[3])) object->addSelection(std::atoi(argv[2]));
  else object->removeSelection(std::atoi(argv[2]));
}
// (index): -1 clears the selection.
ConsoleMethod(GuiListBoxCtrl, setCurSel, void, 1, 1, "") { object->setCurSel(std::atoi(argv[2])); }
// (start [, end]): end defaults to 999999.
ConsoleMethod(GuiListBoxCtrl, setCurSelRange, void, 1, 2, "") {
  object->setCurSelRange(std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 999999);
}
ConsoleMethod(GuiListBoxCtrl, clearSelection, void, 0, 0, "") { object->clearSelection(); }
ConsoleMethod(GuiListBoxCtrl, getSelCount, S32, 0, 0, "") { return object->getSelCount(); }
// The lowest selected index, -1 when none.
ConsoleMethod(GuiListBoxCtrl, getSelectedItem, S32, 0, 0, "") { return object->getSelectedItem(); }
// "-1", one index, or every selected index in item order each followed by
// a blank.
ConsoleMethod(GuiListBoxCtrl, getSelectedItems, const char*, 0, 0, "") {
  return Con::getReturnBuffer(object->getSelectedItems().c_str());
}
