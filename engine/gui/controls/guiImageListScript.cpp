// Script methods of GuiImageList.
#include <cstdlib>

#include "console/console.h"
#include "gui/controls/guiImageList.h"

namespace {
// An id argument; text that is no id matches no entry.
U32 imageIdArg(const char* s) { return U32(std::strtoul(s, nullptr, 10)); }
}  // namespace

ConsoleMethod(GuiImageList, insert, S32, 1, 1, "(path) The new id, or -1 when the image does not load.") {
  return object->insert(argv[2]);
}
ConsoleMethod(GuiImageList, getIndex, S32, 1, 1, "(path) The id of the first entry with that path; -1 none.") {
  // The result is an id, not a position: after inserting two images and removing the first, the
  // second still gives 2.
  return object->indexOf(argv[2]);
}
ConsoleMethod(GuiImageList, getImage, const char*, 1, 1, "(id) The entry's path; \"\" none.") {
  return object->pathOf(imageIdArg(argv[2]));
}
ConsoleMethod(GuiImageList, remove, bool, 1, 1, "(id)") { return object->remove(imageIdArg(argv[2])); }
ConsoleMethod(GuiImageList, clear, bool, 0, 0, "()") {
  object->clear();
  // The result is true even when the list was already empty.
  return true;
}
// After a removal the highest id can exceed this count, so a script cannot reach every entry by
// counting ids from 1 up to it.
ConsoleMethod(GuiImageList, count, S32, 0, 0, "()") { return S32(object->count()); }
