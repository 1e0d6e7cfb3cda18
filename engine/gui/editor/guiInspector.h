#pragma once
// The object inspector: a vertical stack of field groups for one object,
// each row editing one field in place.
#include <vector>

#include "console/simObject.h"
#include "gui/containers/guiStackCtrl.h"

class GuiInspectorGroup;

class GuiInspector : public GuiStackControl {
  typedef GuiStackControl Parent;

 public:
  GuiInspector();
  DECLARE_CONOBJECT(GuiInspector);

  bool onAdd() override;
  void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;

  // Shows the object's fields; the same object again refreshes the values.
  // Nothing happens while the inspector is not on the canvas.
  void inspect(SimObject* object);
  // Drops the target and every group.
  void clearGroups();
  SimObject* getInspectObject() const { return mTarget; }
  // The groups that still exist, in creation order.
  std::vector<GuiInspectorGroup*> groups() const;

  // Names an object may take: empty, or letters, digits and "_" not
  // beginning with a digit.
  static bool isPlainName(const char* name);

 private:
  // Registers a group and adds it; false when the inspector went away.
  bool addGroup(GuiInspectorGroup* group);

  std::vector<SimObjectPtr<GuiInspectorGroup>> mGroups;
  SimObjectPtr<SimObject> mTarget;
  // Counts inspections and clears: a script run from inside one (a row
  // validating as it leaves) may start another, which then wins.
  U32 mGeneration = 0;
};
