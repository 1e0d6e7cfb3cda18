/*
 * Gathers the fields of one caption from the target's class field list and keeps a row for each in
 * a stack inside the rollout. onAdd builds the stack before inspectGroup fills it; later
 * inspectGroup calls refresh the rows they find by name and make only the missing ones.
 * Registering or adding a control may run scripts, so group, stack and target are checked again
 * between steps. Rows and groups that leave go through retire, which detaches them at once and
 * deletes them by an event.
 */
#include "gui/editor/guiInspectorGroup.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "gui/containers/guiStackCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorDatablockField.h"
#include "gui/editor/guiInspectorField.h"
#include <strings.h>

IMPLEMENT_CONOBJECT(GuiInspectorGroup);

namespace {

// Deletes a retired control once the event queue reaches it.
class GuiInspectorRetireEvent : public SimEvent {
 public:
  void process(SimObject* object) override { object->deleteObject(); }
};

// Drops the editor names of a retired subtree, so that a name lookup finds
// the row that replaced it.
void dropEditorNames(SimObject* obj) {
  // Only names with the prefix that editorName writes are cleared; a control named in another way
  // keeps its name.
  if (StringTableEntry name = obj->getName(); name && std::strncmp(name, "IE_", 3) == 0) obj->assignName("");
  if (auto* set = dynamic_cast<SimSet*>(obj))
    for (SimObject* child : *set) dropEditorNames(child);
}

bool sameText(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

void GuiInspectorGroup::retire(GuiControl* ctrl) {
  if (!ctrl || ctrl->isRemoved()) return;
  SimObjectPtr<GuiControl> alive(ctrl);
  // Comes before the move, so the names are free even while scripts run from it.
  dropEditorNames(ctrl);
  // Leaving the tree puts it to sleep: a focused row validates, and scripts
  // may run from there.
  if (SimGroup* parking = Sim::getGuiGroup()) parking->addObject(ctrl);
  // The move may have deleted the control already, so the event is posted only if it is still
  // there.
  if (alive) Sim::postCurrentEvent(ctrl, new GuiInspectorRetireEvent);
}

GuiInspectorGroup::GuiInspectorGroup() {
  mBounds.set(0, 0, 200, 20);
  mCanSave = false;
}

GuiInspectorGroup::GuiInspectorGroup(SimObject* target, const char* groupName, GuiInspector* parent)
    : GuiInspectorGroup() {
  mTarget = target;
  mParentInspector = parent;
  mCaption = StringTable->insert(groupName ? groupName : "", true);
}

// A deleted row leaves a null entry in mRows, which is skipped here. The result is a copy, so rows
// added during a loop over it do not disturb the loop.
std::vector<GuiInspectorField*> GuiInspectorGroup::rows() const {
  std::vector<GuiInspectorField*> out;
  for (const SimObjectPtr<GuiInspectorField>& row : mRows)
    if (row) out.push_back(row);
  return out;
}

bool GuiInspectorGroup::onAdd() {
  setFieldByName("profile", "GuiInspectorGroupProfile");
  if (!Parent::onAdd()) return false;
  if (!buildStack()) return false;
  // The result is not passed on: a group without a target still registers, just without rows.
  inspectGroup();
  return true;
}

bool GuiInspectorGroup::buildStack() {
  auto* stack = new GuiStackControl;
  stack->setFieldByName("profile", "GuiTransparentProfile");
  if (!stack->registerObject()) {
    delete stack;
    return false;
  }
  SimObjectPtr<GuiStackControl> alive(stack);
  SimObjectPtr<GuiInspectorGroup> self(this);
  // Recorded before addObject, so that scripts run from there already find the stack through
  // getStack.
  mStack = stack;
  addObject(stack);
  if (!self || !alive) return false;
  stack->setFieldByName("padding", "0");
  return true;
}

void GuiInspectorGroup::fitToContents() {
  calculateHeights();
  if (empty())
    animateTo(mHeader.extent.y);
  else
    animateTo(mExpanded.extent.y);
}

// Compares the row name, so an element of an array field is found with its index attached, as in
// "skin3".
GuiInspectorField* GuiInspectorGroup::findRow(const char* name) {
  for (GuiInspectorField* row : rows())
    if (sameText(row->getRowName(), name)) return row;
  return nullptr;
}

GuiInspectorField* GuiInspectorGroup::createFieldForType(S32 typeId) {
  ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
  if (!type) return nullptr;
  if (type->isDatablock()) {
    auto* row = new GuiInspectorDatablockField;
    row->setClassName(type->getTypeClassName());
    return row;
  }
  const char* rowClass = type->getInspectorFieldType();
  if (!rowClass || !*rowClass) return nullptr;
  // The class is created by name, so it may turn out not to be a row at all; such an object is
  // deleted and the caller falls back to the plain text row.
  ConsoleObject* made = ConsoleObject::create(rowClass);
  if (auto* row = dynamic_cast<GuiInspectorField*>(made)) return row;
  delete made;
  return nullptr;
}

// The result speaks of the group, not of the row: a row that fails to register or vanishes during
// registration still gives true, and the caller goes on with the next field.
bool GuiInspectorGroup::addRow(GuiInspectorField* row) {
  SimObjectPtr<GuiInspectorGroup> self(this);
  SimObjectPtr<GuiInspectorField> alive(row);
  if (!row->registerObject()) {
    delete row;
    return bool(self);
  }
  if (!self) return false;
  if (!alive) return true;
  mRows.push_back(alive);
  if (GuiStackControl* stack = mStack) stack->addObject(row);
  return bool(self);
}

bool GuiInspectorGroup::inspectGroup() {
  SimObject* target = mTarget;
  GuiStackControl* stack = mStack;
  if (!target || !stack) return false;
  AbstractClassRep* rep = target->getClassRep();
  if (!rep) return false;
  SimObjectPtr<GuiInspectorGroup> self(this);
  SimObjectPtr<GuiStackControl> stackAlive(stack);

  // Frozen while rows are added, then released and laid out once after the loop instead of once
  // per row.
  stack->freeze(true);
  const bool isGeneral = sameText(mCaption, "General");
  // Set between the start and end markers of a matching group. "General" matches every marker and
  // shows what lies outside. With a, start "Media", b, end "Media", c in the list, "General" shows
  // a and c, and "Media" shows b.
  bool grab = false;
  bool newRows = false;

  // Rows are made or refreshed one by one; each may run scripts that delete
  // this group, its stack or the target.
  auto makeRow = [&](const AbstractClassRep::Field& field, const char* index) -> bool {
    GuiInspectorField* row = createFieldForType(field.type);
    if (!row) {
      row = new GuiInspectorField(this, mTarget, &field);
    } else {
      row->setTarget(mTarget);
      row->setParentGroup(this);
    }
    // Needed for the plain row too: its constructor bound the field without an index, which would
    // give every element of an array the same name.
    row->bindField(&field, index);
    return addRow(row);
  };
  auto refreshOrMake = [&](const AbstractClassRep::Field& field, const char* rowName, const char* index) -> bool {
    if (GuiInspectorField* row = findRow(rowName)) {
      // Copied before showing, so the text does not depend on the buffer that readValue returned.
      const std::string value = row->readValue();
      row->showValue(value.c_str());
      return bool(self);
    }
    newRows = true;
    return makeRow(field, index);
  };

  const AbstractClassRep::FieldList& list = rep->getFieldList();
  for (U32 i = 0; i < list.size(); ++i) {
    // Tested before each field, because the row made last may have run a script that removed one
    // of the three.
    if (!self || !mTarget || !stackAlive) break;
    const AbstractClassRep::Field& field = list[i];
    if (field.type == AbstractClassRep::StartGroupFieldType) {
      if (isGeneral || sameText(field.pGroupname, mCaption)) grab = true;
      continue;
    }
    if (field.type == AbstractClassRep::EndGroupFieldType) {
      if (isGeneral || sameText(field.pGroupname, mCaption)) grab = false;
      continue;
    }
    if (field.type == AbstractClassRep::DepricatedFieldType) continue;
    const bool shown = isGeneral ? !grab : grab;
    if (!shown) continue;
    if (field.elementCount > 1) {
      // A field "skin" with 3 elements gives the rows "skin0", "skin1" and "skin2".
      for (S32 e = 0; e < field.elementCount; ++e) {
        char index[16];
        std::snprintf(index, sizeof(index), "%d", e);
        const std::string rowName = std::string(field.pFieldname) + index;
        if (!refreshOrMake(field, rowName.c_str(), index)) break;
        if (!mTarget || !stackAlive) break;
      }
    } else {
      refreshOrMake(field, field.pFieldname, nullptr);
    }
  }

  if (!self) return false;
  if (stackAlive) {
    stack->freeze(false);
    stack->updatePanes();
  }
  if (!self) return false;
  // A refresh that only changed values leaves the rollout's height alone; it is fitted again when
  // rows were added or there are none.
  if (newRows || rows().empty()) {
    sizeToContents();
    setUpdate();
  }
  return true;
}
