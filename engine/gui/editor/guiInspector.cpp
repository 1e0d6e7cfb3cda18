/*
 * Builds a stack of field groups for one object and rebuilds or refreshes it on request. inspect
 * clears the old groups, then adds a general group, one for each further group name in the class's
 * field list, and one for dynamic fields. Registering or retiring a group can run script that
 * deletes the inspector or starts another inspection, so the steps hold object handles and compare
 * mGeneration before going on.
 */
#include "gui/editor/guiInspector.h"

#include <cctype>

#include "console/console.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiInspectorDynamicGroup.h"
#include "gui/editor/guiInspectorGroup.h"
#include <strings.h>

IMPLEMENT_CONOBJECT(GuiInspector);

GuiInspector::GuiInspector() { mPadding = 1; }

bool GuiInspector::onAdd() { return Parent::onAdd(); }

void GuiInspector::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) {
    // Inside a scroll control the width leaves room for the bar and 4 pixels: a parent 300 wide
    // with a bar of 18 gives 278.
    setWidth(newParentExtent.x - scroll->getScrollBarThickness() - 4);
    return;
  }
  Parent::onParentResized(oldParentExtent, newParentExtent);
}

bool GuiInspector::isPlainName(const char* name) {
  if (!name) return false;
  if (!*name) return true;
  // The cast matters because isdigit and isalnum are undefined for negative char values, which
  // bytes above 127 can be.
  if (std::isdigit(static_cast<unsigned char>(*name))) return false;
  for (const char* c = name; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
  return true;
}

std::vector<GuiInspectorGroup*> GuiInspector::groups() const {
  std::vector<GuiInspectorGroup*> out;
  for (const SimObjectPtr<GuiInspectorGroup>& group : mGroups)
    if (group) out.push_back(group);
  return out;
}

void GuiInspector::clearGroups() {
  // Raising the count first makes an inspection that is still running further up the call stack
  // stop at its next check.
  ++mGeneration;
  mTarget = nullptr;
  // Retiring a group puts its rows to sleep, and a focused row validates:
  // the list is taken first.
  std::vector<SimObjectPtr<GuiInspectorGroup>> old;
  old.swap(mGroups);
  for (const SimObjectPtr<GuiInspectorGroup>& group : old)
    if (group) GuiInspectorGroup::retire(group);
}

// Takes ownership of the group. One that fails to register is deleted here, yet the result stays
// true while the inspector lives, so inspect carries on with the next group.
bool GuiInspector::addGroup(GuiInspectorGroup* group) {
  SimObjectPtr<GuiInspector> self(this);
  SimObjectPtr<GuiInspectorGroup> alive(group);
  if (!group->registerObject()) {
    delete group;
    return bool(self);
  }
  if (!self) return false;
  if (!alive) return true;
  mGroups.push_back(alive);
  addObject(group);
  return bool(self);
}

void GuiInspector::inspect(SimObject* object) {
  GuiCanvas* root = getRoot();
  if (!root) return;
  SimObjectPtr<GuiControl> focus = root->getFirstResponder();
  SimObjectPtr<GuiInspector> self(this);
  SimObjectPtr<SimObject> target(object);
  U32 generation = ++mGeneration;
  // True once the inspector is gone or a later inspect or clearGroups has changed the count; the
  // caller must then return without touching members.
  auto superseded = [&]() { return !self || mGeneration != generation; };

  if (object && object == mTarget) {
    // Works on a copy, since refreshing a group may run script that changes mGroups.
    const std::vector<SimObjectPtr<GuiInspectorGroup>> current = mGroups;
    for (const SimObjectPtr<GuiInspectorGroup>& group : current) {
      if (superseded()) return;
      if (group) group->inspectGroup();
    }
  } else {
    clearGroups();
    // clearGroups itself adds one: if this call took 7, the count must now be 8. Anything higher
    // means a nested inspection took over.
    if (!self || mGeneration != generation + 1) return;
    generation = mGeneration;
    // Set after the clear, which resets mTarget, and from the handle, which is null if the object
    // died meanwhile.
    mTarget = target;
    if (target) {
      SimObjectPtr<GuiInspectorGroup> general = new GuiInspectorGroup(target, "General", this);
      if (!addGroup(general) || superseded()) return;

      AbstractClassRep* rep = target->getClassRep();
      const AbstractClassRep::FieldList* list = rep ? &rep->getFieldList() : nullptr;
      for (U32 i = 0; list && i < list->size(); ++i) {
        const AbstractClassRep::Field& field = (*list)[i];
        if (field.type != AbstractClassRep::StartGroupFieldType) continue;
        bool known = false;
        // Group names are compared without case, so a declared group called "general" does not get
        // a second pane.
        for (GuiInspectorGroup* group : groups())
          if (strcasecmp(group->getCaption(), field.pGroupname) == 0) known = true;
        if (known) continue;
        if (!mTarget) break;
        if (!addGroup(new GuiInspectorGroup(mTarget, field.pGroupname, this)) || superseded()) return;
      }
      if (mTarget && (!addGroup(new GuiInspectorDynamicGroup(mTarget, "Dynamic Fields", this)) || superseded()))
        return;

      if (general) {
        GuiStackControl* stack = general->getStack();
        if (!stack || stack->empty()) {
          // An empty general group is taken off the list before it is deleted, and updatePanes
          // then closes the gap it leaves.
          std::erase_if(mGroups, [&](const SimObjectPtr<GuiInspectorGroup>& g) { return g == general; });
          general->deleteObject();
          if (superseded()) return;
          updatePanes();
        }
      }
    }
  }

  // Rebuilding rows can take the keyboard focus away; it is given back if the control that had it
  // is still awake.
  if (self && focus && focus->isAwake()) focus->setFirstResponder();
}
