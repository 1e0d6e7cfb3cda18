// Script methods of the inspector and its rows.
#include <cstdlib>

#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorDynamicField.h"
#include "gui/editor/guiInspectorDynamicGroup.h"
#include "gui/editor/guiInspectorField.h"

// (object) Shows the object's fields; a name or id of nothing clears the
// inspector (a positive number also warns).
ConsoleMethod(GuiInspector, inspect, void, 1, 1, "") {
  SimObject* target = Sim::findObject(argv[2]);
  if (target) {
    object->inspect(target);
    return;
  }
  if (std::atoi(argv[2]) > 0) Con::warnf("%s::inspect(): invalid object: %s", argv[0], argv[2]);
  object->clearGroups();
}

// () The inspected object's id, "" when none.
ConsoleMethod(GuiInspector, getInspectObject, const char*, 0, 0, "") {
  SimObject* target = object->getInspectObject();
  return target ? Con::getReturnBuffer(target->getIdString()) : "";
}

// (name) Names the inspected object; "" takes its name away. Names are
// letters, digits and "_", not beginning with a digit.
ConsoleMethod(GuiInspector, setName, void, 1, 1, "") {
  SimObject* target = object->getInspectObject();
  if (!target) return;
  if (!GuiInspector::isPlainName(argv[2])) {
    Con::errorf("GuiInspector::setName - invalid name \"%s\": use letters, digits and _, not beginning with a digit",
                argv[2]);
    return;
  }
  target->assignName(argv[2]);
}

// (text) Writes the text to the row's field.
ConsoleMethod(GuiInspectorField, apply, void, 1, 1, "") { object->applyFromEditor(argv[2]); }

// () Rebuilds the dynamic field rows.
ConsoleMethod(GuiInspectorDynamicGroup, inspectGroup, bool, 0, 0, "") { return object->inspectGroup(); }

// () Adds a dynamic field named "dynamicField" (or the first free numbered name).
ConsoleMethod(GuiInspectorDynamicGroup, addDynamicField, void, 0, 0, "") { object->addDynamicField(); }

// (newName) Renames the row's dynamic field, keeping its value.
ConsoleMethod(GuiInspectorDynamicField, renameField, void, 1, 1, "") { object->renameField(argv[2]); }
