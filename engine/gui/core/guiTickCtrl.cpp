/*
 * Exposes tick switching to scripts; calling setProcessTicks with no argument turns ticks on.
 */
#include "gui/core/guiTickCtrl.h"

#include "console/console.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(GuiTickCtrl);

ConsoleMethod(GuiTickCtrl, setProcessTicks, void, 0, 1, "([bool]) Turns tick processing on or off.") {
  object->setProcessTicks(argc < 3 || Platform::atob(argv[2]));
}
