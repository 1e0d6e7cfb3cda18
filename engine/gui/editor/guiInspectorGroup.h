#pragma once
// One field group of the inspector: a rollout captioned with the group's
// name over a stack of rows, one per field of the group ("General" holds the
// fields outside every group).
#include <vector>

#include "console/simObject.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/editor/guiInspector.h"

class GuiInspectorField;
class GuiStackControl;

class GuiInspectorGroup : public GuiRolloutCtrl {
  typedef GuiRolloutCtrl Parent;

 public:
  GuiInspectorGroup();
  GuiInspectorGroup(SimObject* target, const char* groupName, GuiInspector* parent);
  DECLARE_CONOBJECT(GuiInspectorGroup);

  bool onAdd() override;

  // ---- virtual operations, after GuiRolloutCtrl's
  // The row class the console type asks for, or null for a plain text row.
  virtual GuiInspectorField* createFieldForType(S32 typeId);
  virtual GuiInspectorField* findRow(const char* name);
  // Builds the rows, or refreshes the values of those that exist.
  virtual bool inspectGroup();
  virtual void fitToContents();
  virtual bool buildStack();

  SimObject* getTarget() const { return mTarget; }
  GuiInspector* getParentInspector() const { return mParentInspector; }
  GuiStackControl* getStack() const { return mStack; }
  StringTableEntry getCaption() const { return mCaption; }
  // The rows that still exist, in creation order.
  std::vector<GuiInspectorField*> rows() const;

  // Takes a row or group out of the tree at once and deletes it once the
  // command or event now running has returned: it may be the control whose
  // command is running.
  static void retire(GuiControl* ctrl);

 protected:
  // Registers a new row, records it and adds it to the stack; false when
  // the group went away meanwhile.
  bool addRow(GuiInspectorField* row);

  SimObjectPtr<SimObject> mTarget;
  SimObjectPtr<GuiInspector> mParentInspector;
  std::vector<SimObjectPtr<GuiInspectorField>> mRows;
  SimObjectPtr<GuiStackControl> mStack;
};
