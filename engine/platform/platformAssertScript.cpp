// Script side of the assertions: the Assert function and the
// $FP::DisableAsserts switch.
#include "platform/platformAssert.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

bool PlatformAssert::scriptDisablesAsserts() { return StringTable && Con::getBoolVariable("$FP::DisableAsserts"); }

ConsoleFunction(Assert, void, 2, 2, "(condition, message)") {
  bool ok = Platform::atob(argv[1]);
  if (ok) return;
  if (PlatformAssert::processAssert(PlatformAssert::Fatal_ISV, "platform/platformAssert", 161, argv[2]))
    PlatformAssert::debugBreak();
}
