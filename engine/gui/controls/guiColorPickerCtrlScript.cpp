// Script methods of GuiColorPickerCtrl.
#include <cstdio>

#include "console/console.h"
#include "console/stringStack.h"
#include "gui/controls/guiColorPickerCtrl.h"

ConsoleMethod(GuiColorPickerCtrl, getSelectorPos, const char*, 0, 0, "() \"x y\" of the selector.") {
  char* buf = Con::getReturnBuffer(32);
  std::snprintf(buf, 32, "%d %d", object->getSelectorPos().x, object->getSelectorPos().y);
  return buf;
}
ConsoleMethod(GuiColorPickerCtrl, setSelectorPos, void, 1, 1, "(\"x y\")") {
  // Numbers that do not parse stay 0 and setSelectorPos() clamps the result: "5" on a 140 by 30
  // hue bar ends at 5 1.
  S32 x = 0, y = 0;
  std::sscanf(argv[2], "%d %d", &x, &y);
  object->setSelectorPos(Point2I(x, y));
}
ConsoleMethod(GuiColorPickerCtrl, updateColor, void, 0, 0, "() Reads the colour again at the next frame.") {
  // Raises the flag only; no redraw is requested here.
  object->updateColor();
}
