#include "gui/editor/guiEditCtrl.h"

#include "console/console.h"

IMPLEMENT_CONOBJECT(GuiEditCtrl);

GuiEditCtrl::GuiEditCtrl() = default;

GuiEditCtrl::~GuiEditCtrl() {
  if (smEditorHandle == this) {
    smEditorHandle = nullptr;
    smDesignTime = false;
  }
}

bool GuiEditCtrl::onWake() { return Parent::onWake(); }
void GuiEditCtrl::onSleep() { Parent::onSleep(); }
void GuiEditCtrl::onRemove() { Parent::onRemove(); }

void GuiEditCtrl::setSelection(GuiControl* ctrl) { (void)ctrl; }
void GuiEditCtrl::clearSelection() { mSelectedControls.clear(); }
void GuiEditCtrl::setCurrentAddSet(GuiControl* ctrl) { mCurrentAddSet = ctrl; }
void GuiEditCtrl::onControlInspectPreApply(GuiControl* ctrl) { (void)ctrl; }
void GuiEditCtrl::onControlInspectPostApply(GuiControl* ctrl) { (void)ctrl; }
void GuiEditCtrl::onDeleteNotify(SimObject* object) { Parent::onDeleteNotify(object); }
