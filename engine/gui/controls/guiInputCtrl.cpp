/*
 * Turns raw input events into script callbacks while the control is awake. onWake takes the mouse
 * lock and the first responder role, and onSleep gives both back. In between, onInputEvent names
 * the device and the action and passes them on, with "1" for a press and "0" for the release of a
 * modifier key.
 */
#include "gui/controls/guiInputCtrl.h"

#include "console/console.h"
#include "console/simManager.h"
#include "gui/core/guiTypes.h"
#include "platform/platformInput.h"
#include "sim/actionMap.h"

IMPLEMENT_CONOBJECT(GuiInputCtrl);

namespace {
bool isModifierKey(U16 code) {
  switch (code) {
    case KEY_LCONTROL:
    case KEY_RCONTROL:
    case KEY_LALT:
    case KEY_RALT:
    case KEY_LSHIFT:
    case KEY_RSHIFT:
      return true;
    default:
      return false;
  }
}
}  // namespace

bool GuiInputCtrl::onWake() {
  // The profile is looked up before the parent wakes, so that the parent finds it in place; one
  // already assigned is kept.
  if (!mProfile) {
    GuiControlProfile* profile = nullptr;
    if (Sim::findObject("GuiInputCtrlProfile", profile)) assignProfileSlot(mProfile, profile);
  }
  if (!Parent::onWake()) return false;
  // Input is taken only after the parent has woken, so a failed wake leaves no mouse lock behind.
  mouseLock();
  setFirstResponder();
  return true;
}

void GuiInputCtrl::onSleep() {
  Parent::onSleep();
  mouseUnlock();
  clearFirstResponder();
}

bool GuiInputCtrl::onInputEvent(const InputEvent& event) {
  if (event.action == SI_MAKE) {
    const bool key = event.objType == SI_KEY && !isModifierKey(event.objInst);
    if (event.objType != SI_BUTTON && event.objType != 3 && !key) return false;
    char device[32];
    if (!ActionMap::getDeviceName(event.deviceType, event.deviceInst, device, sizeof(device))) return false;
    char action[256];
    ActionMap::getActionText(event, action, sizeof(action));
    // The callback usually pops this control: nothing touches it after.
    Con::executef(this, 4, "onInputEvent", device, action, "1");
    return true;
  }
  // A modifier is reported when it goes up, not when it goes down, so that it can be held for a
  // combination. With Ctrl held and A pressed, script hears of the A press first and of Ctrl only
  // on its release.
  if (event.action == SI_BREAK && event.objType == SI_KEY && isModifierKey(event.objInst)) {
    char name[64];
    if (!ActionMap::getKeyString(event.objInst, name, sizeof(name))) return false;
    Con::executef(this, 4, "onInputEvent", "keyboard", name, "0");
    return true;
  }
  return false;
}
