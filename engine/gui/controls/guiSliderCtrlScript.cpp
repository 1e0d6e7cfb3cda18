// Script methods of GuiSliderCtrl.
#include "console/console.h"
#include "gui/controls/guiSliderCtrl.h"

ConsoleMethod(GuiSliderCtrl, getValue, F32, 0, 0, "()") { return object->getValue(); }
