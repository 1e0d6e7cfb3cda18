/*
 * Turns the mouse handlers into script callbacks of the same names, all through sendEvent, which
 * passes the event on as strings. The button handlers change the mouse lock first when mLockMouse
 * is set and send last, because script may delete the control. consoleInit publishes the modifier
 * bits as script variables, so that a callback can test its first argument against them.
 */
#include "gui/controls/guiMouseEventCtrl.h"

#include <cstdio>

#include "console/console.h"
#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(GuiMouseEventCtrl);

void GuiMouseEventCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("lockMouse", TypeBool, Offset(mLockMouse, GuiMouseEventCtrl));
}

void GuiMouseEventCtrl::consoleInit() {
  Con::setIntVariable("$EventModifier::LSHIFT", SI_LSHIFT);
  Con::setIntVariable("$EventModifier::RSHIFT", SI_RSHIFT);
  Con::setIntVariable("$EventModifier::SHIFT", SI_SHIFT);
  Con::setIntVariable("$EventModifier::LCTRL", SI_LCTRL);
  Con::setIntVariable("$EventModifier::RCTRL", SI_RCTRL);
  Con::setIntVariable("$EventModifier::CTRL", SI_CTRL);
  Con::setIntVariable("$EventModifier::LALT", SI_LALT);
  Con::setIntVariable("$EventModifier::RALT", SI_RALT);
  Con::setIntVariable("$EventModifier::ALT", SI_ALT);
}

// (modifier bits, "x y" in canvas coordinates, click count). The callback
// may delete the control: the caller touches nothing after it.
void GuiMouseEventCtrl::sendEvent(const char* method, const GuiEvent& event) {
  // The point buffer holds two full 32-bit values: "-2147483648 -2147483648" is 23 characters plus
  // the terminator. snprintf cuts a longer modifier or count short instead of overrunning.
  char modifier[8], point[32], count[8];
  std::snprintf(modifier, sizeof(modifier), "%d", int(event.modifier));
  std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
  std::snprintf(count, sizeof(count), "%d", int(event.mouseClickCount));
  Con::executef(this, 4, method, modifier, point, count);
}

void GuiMouseEventCtrl::onMouseDown(const GuiEvent& event) {
  // Locked before the callback, since the control may be gone once script has run.
  if (mLockMouse) mouseLock();
  sendEvent("onMouseDown", event);
}

void GuiMouseEventCtrl::onMouseUp(const GuiEvent& event) {
  // Released first, so the lock does not depend on what the callback does.
  if (mLockMouse) mouseUnlock();
  sendEvent("onMouseUp", event);
}

void GuiMouseEventCtrl::onMouseMove(const GuiEvent& event) { sendEvent("onMouseMove", event); }
void GuiMouseEventCtrl::onMouseDragged(const GuiEvent& event) { sendEvent("onMouseDragged", event); }
void GuiMouseEventCtrl::onMouseEnter(const GuiEvent& event) { sendEvent("onMouseEnter", event); }
void GuiMouseEventCtrl::onMouseLeave(const GuiEvent& event) { sendEvent("onMouseLeave", event); }

void GuiMouseEventCtrl::onRightMouseDown(const GuiEvent& event) {
  if (mLockMouse) mouseLock();
  sendEvent("onRightMouseDown", event);
}

void GuiMouseEventCtrl::onRightMouseUp(const GuiEvent& event) {
  if (mLockMouse) mouseUnlock();
  sendEvent("onRightMouseUp", event);
}

void GuiMouseEventCtrl::onRightMouseDragged(const GuiEvent& event) { sendEvent("onRightMouseDragged", event); }
