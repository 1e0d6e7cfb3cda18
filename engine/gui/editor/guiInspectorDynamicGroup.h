#pragma once
// The inspector's last group, "Dynamic Fields": one row per dynamic field of
// the object, sorted by name, and a row with a button that adds a field.
#include "console/simObject.h"
#include "gui/editor/guiInspectorGroup.h"

class GuiInspectorDynamicGroup : public GuiInspectorGroup {
  typedef GuiInspectorGroup Parent;

 public:
  GuiInspectorDynamicGroup() = default;
  GuiInspectorDynamicGroup(SimObject* target, const char* groupName, GuiInspector* parent)
      : GuiInspectorGroup(target, groupName, parent) {}
  DECLARE_CONOBJECT(GuiInspectorDynamicGroup);

  bool buildStack() override;
  // Rebuilds every row: fields may have appeared, gone or been renamed.
  bool inspectGroup() override;
  // ---- virtual operations, after GuiInspectorGroup's
  // The target's dynamic field of that name, ignoring case; null without one.
  virtual SimFieldDictionary::Entry* findDynamicFieldEntry(const char* name);

  // Adds "dynamicField" (or the first free "dynamicField%03d") with the
  // value "defaultValue".
  void addDynamicField();
  GuiControl* getAddRow() const { return mAddRow; }

 protected:
  // Retires the rows and makes one for each field, the stack frozen.
  bool refillRows();
  SimObjectPtr<GuiControl> mAddRow;
};
