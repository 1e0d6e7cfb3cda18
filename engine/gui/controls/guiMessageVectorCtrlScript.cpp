// Script methods of GuiMessageVectorCtrl.
#include "console/console.h"
#include "console/simManager.h"
#include "gui/controls/guiMessageVectorCtrl.h"

ConsoleMethod(GuiMessageVectorCtrl, attach, bool, 1, 1, "(messageVector)") {
  MessageVector* vector = nullptr;
  // A lookup that fails or leaves vector null prints the error and returns false to script, so the
  // view's attach() below is reached only with a non-null MessageVector.
  if (!Sim::findObject(argv[2], vector) || !vector) {
    Con::errorf("Could not find MessageVector: %s", argv[2]);
    return false;
  }
  return object->attach(vector);
}
ConsoleMethod(GuiMessageVectorCtrl, detach, void, 0, 0, "()") {
  // The view's own warning follows.
  if (!object->isAttached()) Con::warnf("GuiMessageVectorCtrl: double detach");
  object->detach();
}
