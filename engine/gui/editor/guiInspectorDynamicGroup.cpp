/*
 * Keeps one row for each dynamic field of the target, sorted by name, with a row holding an add
 * button at the end. buildStack makes the button row once; inspectGroup freezes the stack, has
 * refillRows replace the field rows, and lays the stack out again. addDynamicField picks a free
 * name, sets it on the target and then runs the same rebuild. Retiring and adding rows can run
 * script, so handles to the group are checked between steps.
 */
#include "gui/editor/guiInspectorDynamicGroup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "gui/buttons/guiIconButtonCtrl.h"
#include "gui/containers/guiStackCtrl.h"
#include "gui/core/guiTypes.h"
#include "gui/editor/guiInspectorDynamicField.h"
#include <strings.h>

IMPLEMENT_CONOBJECT(GuiInspectorDynamicGroup);

// False means that the base class failed or the group is gone. Failing to make the button or its
// row still counts as success, and refillRows copes with a null mAddRow.
bool GuiInspectorDynamicGroup::buildStack() {
  if (!Parent::buildStack()) return false;
  SimObjectPtr<GuiInspectorDynamicGroup> self(this);

  auto* button = new GuiIconButtonCtrl;
  button->setIconBitmap("tools/gui/images/iconAdd");
  GuiControlProfile* editorButton = nullptr;
  if (Sim::findObject("EditorButton", editorButton)) button->setControlProfile(editorButton);
  char command[64];
  std::snprintf(command, sizeof(command), "%u.addDynamicField();", getId());
  button->setFieldByName("command", command);
  button->setSizing(horizResizeLeft, vertResizeCenter);
  // The button is placed by the group's width, which its row is given below, so it sits 20 from
  // the row's right edge.
  button->resize(Point2I(getWidth() - 20, 2), Point2I(16, 16));
  SimObjectPtr<GuiIconButtonCtrl> buttonAlive(button);
  if (!button->registerObjectNamed("zAddButton")) {
    delete button;
    return bool(self);
  }

  auto* row = new GuiControl;
  row->setFieldByName("profile", "GuiTransparentProfile");
  SimObjectPtr<GuiControl> rowAlive(row);
  if (!row->registerObject()) {
    delete row;
    return bool(self);
  }
  if (!self || !rowAlive) return bool(self);
  row->resize(Point2I(0, 0), Point2I(getWidth(), 28));
  if (buttonAlive) row->addObject(button);
  mAddRow = row;
  if (GuiStackControl* stack = mStack) stack->addObject(row);
  return bool(self);
}

// Scans the buckets one by one so that names can be matched without case. The entry returned may
// be freed by the next field change.
SimFieldDictionary::Entry* GuiInspectorDynamicGroup::findDynamicFieldEntry(const char* name) {
  SimObject* target = mTarget;
  SimFieldDictionary* dict = target ? target->getFieldDictionary() : nullptr;
  if (!dict || !name) return nullptr;
  for (U32 b = 0; b < SimFieldDictionary::HashTableSize; ++b)
    for (SimFieldDictionary::Entry* e = dict->bucket(b); e; e = e->next)
      if (strcasecmp(e->slotName, name) == 0) return e;
  return nullptr;
}

bool GuiInspectorDynamicGroup::inspectGroup() {
  if (!mTarget || !mStack) return false;
  SimObjectPtr<GuiInspectorDynamicGroup> self(this);
  // The stack is laid out once, after every row has gone and come.
  SimObjectPtr<GuiStackControl> frozen(mStack);
  frozen->freeze(true);
  const bool done = refillRows();
  // The handle outlives the group's own pointer, so the stack is thawed even when refilling failed
  // or the group was deleted.
  if (GuiStackControl* stack = frozen) {
    stack->freeze(false);
    stack->updatePanes();
  }
  if (!self || !done) return false;
  setUpdate();
  return true;
}

bool GuiInspectorDynamicGroup::refillRows() {
  SimObjectPtr<GuiInspectorDynamicGroup> self(this);
  // The add row waits outside the stack while the rows go.
  if (GuiControl* addRow = mAddRow)
    if (SimGroup* parking = Sim::getGuiGroup()) parking->addObject(addRow);
  if (!self) return false;
  std::vector<SimObjectPtr<GuiInspectorField>> old;
  // mRows is emptied before any row is retired, so script run by a leaving row does not find the
  // old ones there.
  old.swap(mRows);
  for (const SimObjectPtr<GuiInspectorField>& row : old) {
    if (row) retire(row);
    if (!self) return false;
  }
  GuiStackControl* stack = mStack;
  // The add row comes back before the field rows are made, so a later early return does not leave
  // it outside; it is moved to the end afterwards.
  if (stack && mAddRow) stack->addObject(mAddRow);
  if (!self) return false;

  SimObject* target = mTarget;
  if (!target) return false;
  // Names are gathered before any row is made, since adding rows may run script that changes the
  // dictionary being walked. They are interned, so they outlast their entries.
  std::vector<StringTableEntry> names;
  if (SimFieldDictionary* dict = target->getFieldDictionary())
    for (U32 b = 0; b < SimFieldDictionary::HashTableSize; ++b)
      for (SimFieldDictionary::Entry* e = dict->bucket(b); e; e = e->next) names.push_back(e->slotName);
  // Bucket order means nothing to a reader, so the names are sorted without regard to case.
  std::stable_sort(names.begin(), names.end(),
                   [](StringTableEntry a, StringTableEntry b) { return strcasecmp(a, b) < 0; });

  for (StringTableEntry name : names) {
    // The target can vanish while rows are added; the loop then ends, but the add row is still
    // moved into place.
    if (!mTarget) break;
    if (!addRow(new GuiInspectorDynamicField(this, mTarget, name))) return false;
  }

  stack = mStack;
  // A null second argument sends the add row to the end, below the new field rows.
  if (stack && mAddRow) stack->reOrder(mAddRow, nullptr);
  return bool(self);
}

void GuiInspectorDynamicGroup::addDynamicField() {
  SimObject* target = mTarget;
  if (!target || !mStack) {
    Con::warnf("GuiInspectorDynamicGroup::addDynamicField - no target SimObject to add a dynamic field to.");
    return;
  }
  char name[32] = "dynamicField";
  if (findDynamicFieldEntry(name)) {
    bool found = false;
    // With dynamicField and dynamicField001 taken, the second pass settles on dynamicField002.
    // After 099 the search gives up with a warning and adds nothing.
    for (S32 i = 1; i <= 99 && !found; ++i) {
      std::snprintf(name, sizeof(name), "dynamicField%03d", i);
      found = findDynamicFieldEntry(name) == nullptr;
    }
    if (!found) {
      Con::warnf("GuiInspectorDynamicGroup::addDynamicField - no free dynamic field name.");
      return;
    }
  }
  SimObjectPtr<GuiInspectorDynamicGroup> self(this);
  // The starting value must not be empty, because setting a field to empty text removes it.
  target->setDataField(StringTable->insert(name), nullptr, "defaultValue");
  if (!self) return;
  inspectGroup();
  // The extra row makes the contents taller, so the group is fitted again once the rebuild is
  // done.
  if (self) fitToContents();
}
