// Script methods of the two drop-down selectors; both classes answer the
// same methods, except the extended one's addCategory and one-argument
// setSelected.
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/controls/guiPopUpCtrl.h"
#include "gui/controls/guiPopUpCtrlEx.h"
#include "platform/platformString.h"

namespace {
// Three integers separated by blanks; missing parts 0, alpha 255; each held
// to 0..255.
ColorI colorArg(const char* text) {
  long c[3] = {0, 0, 0};
  const char* p = text;
  for (int i = 0; i < 3 && p && *p; i++) {
    char* end = nullptr;
    c[i] = std::strtol(p, &end, 10);
    if (end == p) break;
    p = end;
  }
  auto clamp = [](long v) { return U8(v < 0 ? 0 : v > 255 ? 255 : v); };
  return ColorI(clamp(c[0]), clamp(c[1]), clamp(c[2]), 255);
}
}  // namespace

// Each body is written once and registered on both classes.
#define POPUP_METHOD(name, returnType, minArgs, maxArgs)                                        \
  static returnType popUp_##name(GuiPopUpMenuBase* object, S32 argc, const char** argv);        \
  ConsoleMethod(GuiPopUpMenuCtrl, name, returnType, minArgs, maxArgs, "") {                     \
    return popUp_##name(object, argc, argv);                                                    \
  }                                                                                             \
  ConsoleMethod(GuiPopUpMenuCtrlEx, name, returnType, minArgs, maxArgs, "") {                   \
    return popUp_##name(object, argc, argv);                                                    \
  }                                                                                             \
  static returnType popUp_##name([[maybe_unused]] GuiPopUpMenuBase* object, [[maybe_unused]] S32 argc, \
                                 [[maybe_unused]] const char** argv)

// (text, id [, scheme])
POPUP_METHOD(add, void, 2, 3) {
  object->addEntry(argv[2], std::atoi(argv[3]), argc > 4 ? U32(std::atoi(argv[4])) : 0);
}
// (id, fontColor, fontColorHL, fontColorSEL); an id of 0 adds nothing.
POPUP_METHOD(addScheme, void, 4, 4) {
  object->addScheme(std::atoi(argv[2]), colorArg(argv[3]), colorArg(argv[4]), colorArg(argv[5]));
}
POPUP_METHOD(setText, void, 1, 1) { object->setText(argv[2]); }
POPUP_METHOD(getText, const char*, 0, 0) { return object->getText(); }
POPUP_METHOD(clear, void, 0, 0) { object->clear(); }
// By text ignoring case; equal texts keep their order.
POPUP_METHOD(sort, void, 0, 0) { object->sort(); }
POPUP_METHOD(sortID, void, 0, 0) { object->sortID(); }
POPUP_METHOD(forceOnAction, void, 0, 0) { object->onAction(); }
POPUP_METHOD(forceClose, void, 0, 0) { object->closeList(); }
// The selected entry's id; 0 when none.
POPUP_METHOD(getSelected, S32, 0, 0) { return object->getSelected(); }
POPUP_METHOD(setFirstSelected, void, 0, 0) { object->setFirstSelected(); }
POPUP_METHOD(setNoneSelected, void, 0, 0) { object->setNoneSelected(); }
// The first entry with the id; "" when none.
POPUP_METHOD(getTextById, const char*, 1, 1) {
  return Con::getReturnBuffer(object->getTextById(std::atoi(argv[2])));
}
// (className, fieldName): the entries of an enumeration field.
POPUP_METHOD(setEnumContent, void, 2, 2) { object->setEnumContent(argv[2], argv[3]); }
// The id of the first entry with exactly this text; -1 when none.
POPUP_METHOD(findText, S32, 1, 1) { return object->findText(argv[2]); }
POPUP_METHOD(size, S32, 0, 0) { return S32(object->getNumEntries()); }
POPUP_METHOD(replaceText, void, 1, 1) { object->replaceText(std::atoi(argv[2]) != 0); }

// (id [, notify]): notify defaults to true.
ConsoleMethod(GuiPopUpMenuCtrl, setSelected, void, 1, 2, "") {
  object->setSelected(std::atoi(argv[2]), argc > 3 ? Platform::atob(argv[3]) : true);
}
// (id): always reports.
ConsoleMethod(GuiPopUpMenuCtrlEx, setSelected, void, 1, 1, "") { object->setSelected(std::atoi(argv[2]), true); }
// (text): a header row, id -1.
ConsoleMethod(GuiPopUpMenuCtrlEx, addCategory, void, 1, 1, "") { object->addEntry(argv[2], -1, 0); }
