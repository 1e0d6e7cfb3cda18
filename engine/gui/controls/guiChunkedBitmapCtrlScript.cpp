// Script methods of GuiChunkedBitmapCtrl.
#include "console/console.h"
#include "gui/controls/guiChunkedBitmapCtrl.h"

ConsoleMethod(GuiChunkedBitmapCtrl, setBitmap, void, 1, 1, "(file name)") { object->setBitmap(argv[2]); }
