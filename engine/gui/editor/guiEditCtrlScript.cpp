// Script methods of GuiEditCtrl.
#include <cstdlib>

#include "console/console.h"
#include "console/simManager.h"
#include "gui/editor/guiEditCtrl.h"
#include "util/undo.h"

namespace {
// The cast gives null both for an unknown object and for an object that is not a control, so the
// methods below cannot tell the two cases apart.
GuiControl* controlNamed(const char* text) { return dynamic_cast<GuiControl*>(Sim::findObject(text)); }
// atoi reads leading digits and gives 0 for other text: "1203" looks up object 1203, while a
// control's name would look up id 0.
GuiControl* controlWithId(const char* text) { return dynamic_cast<GuiControl*>(Sim::findObject(SimObjectId(atoi(text)))); }
}  // namespace

// argv[2] is the first script argument; the counts 1, 1 leave out the method name and the object.
// A failed lookup is passed on as null.
ConsoleMethod(GuiEditCtrl, setRoot, void, 1, 1, "(control) The top of the edited tree.") {
  object->setRoot(controlNamed(argv[2]));
}

ConsoleMethod(GuiEditCtrl, addNewCtrl, void, 1, 1, "(control) Adds the control to the add set and selects it.") {
  object->addNewCtrl(controlNamed(argv[2]));
}

// Takes an id where addNewCtrl and select take a name, because the lookup goes through
// controlWithId.
ConsoleMethod(GuiEditCtrl, addSelection, void, 1, 1, "(id) Appends a control to the selection.") {
  object->addSelection(controlWithId(argv[2]));
}

ConsoleMethod(GuiEditCtrl, removeSelection, void, 1, 1, "(id) Takes a control out of the selection.") {
  object->removeSelection(controlWithId(argv[2]));
}

ConsoleMethod(GuiEditCtrl, clearSelection, void, 0, 0, "() Empties the selection.") { object->clearSelection(); }

ConsoleMethod(GuiEditCtrl, select, void, 1, 1, "(control) Makes the control the only selection.") {
  object->select(controlNamed(argv[2]));
}

ConsoleMethod(GuiEditCtrl, setCurrentAddSet, void, 1, 1, "(control) Where new controls are added.") {
  GuiControl* ctrl = controlNamed(argv[2]);
  // The lookup is checked here, so a bad name prints a message and leaves the add set and the
  // selection as they were.
  if (!ctrl) {
    Con::printf("%s(): Invalid control: %s", argv[0], argv[2]);
    return;
  }
  object->setCurrentAddSet(ctrl);
}

ConsoleMethod(GuiEditCtrl, getCurrentAddSet, S32, 0, 0, "() The add set, else the root, else 0.") {
  GuiControl* ctrl = object->getCurrentAddSet();
  if (!ctrl) ctrl = object->getRoot();
  return ctrl ? S32(ctrl->getId()) : 0;
}

// The control's active flag serves as the edit mode flag: the call asks for the opposite of what
// isActive reports.
ConsoleMethod(GuiEditCtrl, toggle, void, 0, 0, "() Turns edit mode on or off.") { object->setEditing(!object->isActive()); }

// Text that is not a number is read as mode 0, not refused.
ConsoleMethod(GuiEditCtrl, justify, void, 1, 1, "(mode) Lines up or spaces out the selection (modes 0 to 6).") {
  object->justifySelection(atoi(argv[2]));
}

ConsoleMethod(GuiEditCtrl, bringToFront, void, 0, 0, "() Draws the one selected control last.") { object->bringToFront(); }

ConsoleMethod(GuiEditCtrl, pushToBack, void, 0, 0, "() Draws the one selected control first.") { object->pushToBack(); }

ConsoleMethod(GuiEditCtrl, deleteSelection, void, 0, 0, "() Moves the selection into the trash.") {
  object->deleteSelection();
}

// Both distances are whole pixels; atoi drops a fraction, so "2.7" moves by 2.
ConsoleMethod(GuiEditCtrl, moveSelection, void, 2, 2, "(dx, dy) Nudges the selection, snapping to the grid.") {
  object->moveSelection(atoi(argv[2]), atoi(argv[3]));
}

ConsoleMethod(GuiEditCtrl, saveSelection, void, 1, 1, "(fileName) Writes the selection as script text.") {
  object->saveSelection(argv[2]);
}

ConsoleMethod(GuiEditCtrl, loadSelection, void, 1, 1, "(fileName) Adds the controls a saved selection holds.") {
  object->loadSelection(argv[2]);
}

ConsoleMethod(GuiEditCtrl, selectAll, void, 0, 0, "() Selects every child of the add set.") { object->selectAll(); }

ConsoleMethod(GuiEditCtrl, getSelected, S32, 0, 0, "() The id of the set mirroring the selection.") {
  // The set is a copy of the selection, so it is brought up to date before its id is handed out.
  SimSet* set = object->getSelectedSetUpdated();
  return set ? S32(set->getId()) : 0;
}

ConsoleMethod(GuiEditCtrl, getTrash, S32, 0, 0, "() The id of the group holding trashed controls.") {
  SimGroup* trash = object->getTrash();
  return trash ? S32(trash->getId()) : 0;
}

ConsoleMethod(GuiEditCtrl, getUndoManager, S32, 0, 0, "() The id of the editor's undo manager.") {
  UndoManager* undo = object->getUndoManager();
  return undo ? S32(undo->getId()) : 0;
}

// The same step goes to both axes, and text that is not a number becomes 0, which turns snapping
// off.
ConsoleMethod(GuiEditCtrl, setSnapToGrid, void, 1, 1, "(size) The grid step; 0 or less turns snapping off.") {
  object->setSnapToGrid(atoi(argv[2]));
}

ConsoleMethod(GuiEditCtrl, setSelection, void, 1, 1, "(control) Makes the control the only selection.") {
  object->setSelection(controlNamed(argv[2]));
}

// Counts the editor's own list, so the mirror set need not be refreshed first.
ConsoleMethod(GuiEditCtrl, getSelectionSize, S32, 0, 0, "()") { return S32(object->getSelected().size()); }
