/*
 * Lets the base control handle layout, child and focus events, then passes those whose flag is set
 * to a script method of the same name. The overrides all end in notify, which checks the flag and
 * the method; child events add the child's id as an argument. The flags start false, so nothing is
 * raised until the fields turn them on.
 */
#include "gui/utility/guiScriptNotifyCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(GuiScriptNotifyCtrl);

void GuiScriptNotifyCtrl::initPersistFields() {
  // The callbacks come first, before every field of the base control.
  addGroup("Callbacks");
  addField("onChildAdded", TypeBool, Offset(mOnChildAdded, GuiScriptNotifyCtrl));
  addField("onChildRemoved", TypeBool, Offset(mOnChildRemoved, GuiScriptNotifyCtrl));
  addField("onChildResized", TypeBool, Offset(mOnChildResized, GuiScriptNotifyCtrl));
  addField("onParentResized", TypeBool, Offset(mOnParentResized, GuiScriptNotifyCtrl));
  addField("onResize", TypeBool, Offset(mOnResize, GuiScriptNotifyCtrl));
  addField("onLoseFirstResponder", TypeBool, Offset(mOnLoseFirstResponder, GuiScriptNotifyCtrl));
  addField("onGainFirstResponder", TypeBool, Offset(mOnGainFirstResponder, GuiScriptNotifyCtrl));
  endGroup("Callbacks");
  Parent::initPersistFields();
}

void GuiScriptNotifyCtrl::notify(bool flag, const char* callback, GuiControl* child) {
  // A callback the control does not define is skipped, so a flag may be set before its script
  // method exists.
  if (!flag || !isMethod(callback)) return;
  if (child)
    Con::executef(this, 2, callback, child->getIdString());
  else
    Con::executef(this, 1, callback);
}

// The base operations run the children's and the parent's callbacks, which
// may delete this control: it is told only while it is still there.
void GuiScriptNotifyCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // Copied before the base call so the sizes can be compared afterwards: going from 100x20 to
  // 120x20 raises the callback, while moving a control that stays 100x20 does not.
  const Point2I oldExtent = getExtent();
  SimObjectPtr<GuiScriptNotifyCtrl> self(this);
  Parent::resize(newPosition, newExtent);
  if (self && getExtent() != oldExtent) notify(mOnResize, "onResize");
}

void GuiScriptNotifyCtrl::onChildResized(GuiControl* child) {
  Parent::onChildResized(child);
  notify(mOnChildResized, "onChildResized", child);
}

void GuiScriptNotifyCtrl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  SimObjectPtr<GuiScriptNotifyCtrl> self(this);
  Parent::onParentResized(oldParentExtent, newParentExtent);
  if (self) notify(mOnParentResized, "onParentResized");
}

void GuiScriptNotifyCtrl::onChildRemoved(GuiControl* child) {
  Parent::onChildRemoved(child);
  notify(mOnChildRemoved, "onChildRemoved", child);
}

void GuiScriptNotifyCtrl::onChildAdded(GuiControl* child) {
  Parent::onChildAdded(child);
  notify(mOnChildAdded, "onChildAdded", child);
}

void GuiScriptNotifyCtrl::notifyGain() {
  // The base call may leave the focus elsewhere, so the outcome is tested and not the request.
  // Nothing compares it with the focus held before: a call that finds the focus here and leaves it
  // here raises the callback again.
  if (isFirstResponder()) notify(mOnGainFirstResponder, "onGainFirstResponder");
}

void GuiScriptNotifyCtrl::setFirstResponder() {
  SimObjectPtr<GuiScriptNotifyCtrl> self(this);
  Parent::setFirstResponder();
  if (self) notifyGain();
}

void GuiScriptNotifyCtrl::setFirstResponder(GuiControl* firstResponder) {
  SimObjectPtr<GuiScriptNotifyCtrl> self(this);
  Parent::setFirstResponder(firstResponder);
  if (self) notifyGain();
}

void GuiScriptNotifyCtrl::onLoseFirstResponder() {
  Parent::onLoseFirstResponder();
  notify(mOnLoseFirstResponder, "onLoseFirstResponder");
}
