#include "gui/editor/guiEditCtrl.h"

#include "console/console.h"
#include "console/simManager.h"

IMPLEMENT_CONOBJECT(GuiEditCtrl);

GuiEditCtrl::GuiEditCtrl() = default;

GuiEditCtrl::~GuiEditCtrl() {
  if (smEditorHandle == this) {
    smEditorHandle = nullptr;
    smDesignTime = false;
  }
}

bool GuiEditCtrl::onWake() {
  if (!Parent::onWake()) return false;
  smDesignTime = true;
  smEditorHandle = this;
  return true;
}

void GuiEditCtrl::onSleep() {
  Parent::onSleep();
  if (smEditorHandle == this) {
    smDesignTime = false;
    smEditorHandle = nullptr;
  }
}

void GuiEditCtrl::onRemove() {
  if (smEditorHandle == this) {
    smDesignTime = false;
    smEditorHandle = nullptr;
  }
  Parent::onRemove();
}

void GuiEditCtrl::clearSelection() {
  for (GuiControl* ctrl : mSelectedControls) clearNotify(ctrl);
  mSelectedControls.clear();
  if (isMethod("onClearSelected")) Con::executef(this, 1, "onClearSelected");
}

void GuiEditCtrl::setSelection(GuiControl* ctrl) {
  clearSelection();
  if (!ctrl) return;
  mSelectedControls.push_back(ctrl);
  deleteNotify(ctrl);
}

void GuiEditCtrl::setCurrentAddSet(GuiControl* ctrl) {
  if (mCurrentAddSet == ctrl) return;
  if (mCurrentAddSet && !mSelectedControls.contains(mCurrentAddSet)) clearNotify(mCurrentAddSet);
  mCurrentAddSet = ctrl;
  if (ctrl) deleteNotify(ctrl);
}

void GuiEditCtrl::onControlInspectPreApply(GuiControl* ctrl) {
  if (ctrl && isMethod("onControlInspectPreApply"))
    Con::executef(this, 2, "onControlInspectPreApply", ctrl->getIdString());
}

void GuiEditCtrl::onControlInspectPostApply(GuiControl* ctrl) {
  if (ctrl && isMethod("onControlInspectPostApply"))
    Con::executef(this, 2, "onControlInspectPostApply", ctrl->getIdString());
}

void GuiEditCtrl::onDeleteNotify(SimObject* object) {
  if (object == mCurrentAddSet) mCurrentAddSet = nullptr;
  for (U32 i = 0; i < mSelectedControls.size(); i++)
    if (mSelectedControls[i] == object) {
      mSelectedControls.erase(i);
      break;
    }
  Parent::onDeleteNotify(object);
}

ConsoleMethod(GuiEditCtrl, setCurrentAddSet, void, 1, 1, "(control) Where new controls are added.") {
  GuiControl* ctrl = dynamic_cast<GuiControl*>(Sim::findObject(argv[2]));
  if (!ctrl) {
    Con::errorf("GuiEditCtrl::setCurrentAddSet - %s is not a control", argv[2]);
    return;
  }
  object->setCurrentAddSet(ctrl);
}

ConsoleMethod(GuiEditCtrl, getCurrentAddSet, S32, 0, 0, "()") {
  GuiControl* ctrl = object->getCurrentAddSet();
  return ctrl ? S32(ctrl->getId()) : 0;
}

ConsoleMethod(GuiEditCtrl, setSelection, void, 1, 1, "(control) Makes the control the only selection.") {
  object->setSelection(dynamic_cast<GuiControl*>(Sim::findObject(argv[2])));
}

ConsoleMethod(GuiEditCtrl, getSelectionSize, S32, 0, 0, "()") { return S32(object->getSelected().size()); }
