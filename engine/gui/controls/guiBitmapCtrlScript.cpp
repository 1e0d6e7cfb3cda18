// Script methods of GuiBitmapCtrl.
#include <cstdlib>

#include "console/console.h"
#include "gui/controls/guiBitmapCtrl.h"

ConsoleMethod(GuiBitmapCtrl, setBitmap, void, 1, 1, "(name)") { object->setBitmap(argv[2], false); }
ConsoleMethod(GuiBitmapCtrl, setValue, void, 2, 2, "(x, y) The tiling offset.") {
  // Clamped parse: out-of-range text must not be undefined behaviour.
  auto arg = [](const char* s) {
    const long long v = std::strtoll(s, nullptr, 10);
    return S32(v > 0x7fffffffLL ? 0x7fffffffLL : v < -0x80000000LL ? -0x80000000LL : v);
  };
  object->setValue(arg(argv[2]), arg(argv[3]));
}
