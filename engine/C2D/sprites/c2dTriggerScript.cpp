// Script methods of the trigger.
#include <string>

#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "C2D/sprites/c2dTrigger.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
// Gives scripts a setter and a getter for each of the trigger's three callback switches: onEnter,
// onStay and onLeave. The methods just change or read a flag on the trigger; none of them raises a
// callback.
ConsoleMethod(c2dTrigger, setEnterCallback, void, 0, 1, "([flag]) raise onEnter (true when no flag is given)") {
  // argv[0] and argv[1] hold the method name and the object, so the flag is argv[2]. A call
  // without it has argc 2 and turns the switch on.
  object->setEnterCallback(argc > 2 ? Platform::atob(argv[2]) : true);
}

ConsoleMethod(c2dTrigger, setStayCallback, void, 0, 1, "([flag]) raise onStay (true when no flag is given)") {
  object->setStayCallback(argc > 2 ? Platform::atob(argv[2]) : true);
}

ConsoleMethod(c2dTrigger, setLeaveCallback, void, 0, 1, "([flag]) raise onLeave (true when no flag is given)") {
  object->setLeaveCallback(argc > 2 ? Platform::atob(argv[2]) : true);
}

ConsoleMethod(c2dTrigger, getEnterCallback, bool, 0, 0, "() whether onEnter is raised") {
  return object->getEnterCallback();
}

ConsoleMethod(c2dTrigger, getStayCallback, bool, 0, 0, "() whether onStay is raised") {
  return object->getStayCallback();
}

ConsoleMethod(c2dTrigger, getLeaveCallback, bool, 0, 0, "() whether onLeave is raised") {
  return object->getLeaveCallback();
}
