#include "gui/utility/guiTickCtrl.h"

#include "console/console.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(GuiTickCtrl);

// Turns tick processing on or off; on without an argument.
ConsoleMethod(GuiTickCtrl, setProcessTicks, void, 0, 1, "([tick])") {
  object->setProcessTicks(argc < 3 || Platform::atob(argv[2]));
}
