#pragma once
// The GUI editor control, as far as the framework needs it: while one is
// awake it sets the design-time flag and editor reference of every control,
// it keeps the current add-set and the selection, and it relays inspector
// changes to its script.
#include "core/tVector.h"
#include "gui/core/guiControl.h"

class GuiEditCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiEditCtrl();
  ~GuiEditCtrl() override;
  DECLARE_CONOBJECT(GuiEditCtrl);

  bool onWake() override;
  void onSleep() override;
  void onRemove() override;

  // Clears the selection ("onClearSelected") and makes the control the
  // single selection.
  void setSelection(GuiControl* ctrl);
  void clearSelection();
  const Vector<GuiControl*>& getSelected() const { return mSelectedControls; }

  GuiControl* getCurrentAddSet() const { return mCurrentAddSet; }
  void setCurrentAddSet(GuiControl* ctrl);

  // Call the script methods of the same names with the control's id.
  void onControlInspectPreApply(GuiControl* ctrl);
  void onControlInspectPostApply(GuiControl* ctrl);

  // The awake editor, or null.
  static GuiEditCtrl* getActive() { return smEditorHandle; }

  void onDeleteNotify(SimObject* object) override;

 protected:
  GuiControl* mCurrentAddSet = nullptr;
  Vector<GuiControl*> mSelectedControls;
};
