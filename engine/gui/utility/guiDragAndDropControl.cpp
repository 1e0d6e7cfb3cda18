/*
 * Carries a payload control with the pointer and reports the drag to script methods on the
 * controls beneath it. A press or a script call enters startDragging, which takes the mouse lock;
 * each drag event then moves the carrier and compares the control found with mLastTarget to raise
 * exit and enter, and the release raises the drop. Targets are looked up by callback name, so one
 * pointer position can give different targets for different callbacks.
 */
#include "gui/utility/guiDragAndDropControl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(GuiDragAndDropControl);

void GuiDragAndDropControl::initPersistFields() {
  Parent::initPersistFields();
  addField("deleteOnMouseUp", TypeBool, Offset(mDeleteOnMouseUp, GuiDragAndDropControl));
}

bool GuiDragAndDropControl::onAdd() {
  mBounds.extent = guiCheckedExtent(this, "GuiDragAndDropControl::onAdd", mBounds.extent);
  return Parent::onAdd();
}

Point2I GuiDragAndDropControl::pointerInParent(const GuiEvent& event) const {
  GuiControl* parent = getParent();
  return parent ? parent->globalToLocalCoord(event.mousePoint) : event.mousePoint;
}

void GuiDragAndDropControl::startDragging(Point2I offset) {
  // Without a canvas neither lock nor focus is taken, but the offset is still stored. Another
  // control holding the lock hears that the mouse left before losing it.
  if (GuiCanvas* root = getRoot()) {
    GuiControl* locked = root->getMouseLockedControl();
    if (locked && locked != this) {
      locked->onMouseLeave(GuiEvent());
      root->mouseUnlock(locked);
    }
    mouseLock();
    root->setFirstResponder(this);
  }
  mOffset = offset;
  // With no last target, the first drag event can raise enter without an exit to a target of an
  // earlier drag.
  mLastTarget = nullptr;
}

void GuiDragAndDropControl::onMouseDown(const GuiEvent& event) {
  // Pressed at (110, 55) on a carrier at (100, 50), the offset is (10, 5); a later pointer at
  // (200, 80) then puts the corner at (190, 75).
  startDragging(pointerInParent(event) - getPosition());
}

GuiControl* GuiDragAndDropControl::findDragTarget(const GuiEvent& event, const char* method) {
  GuiControl* parent = getParent();
  if (empty() || !parent) return nullptr;
  // Hidden for the search so that the control under the carrier is found.
  const bool wasVisible = mVisible;
  mVisible = false;
  GuiControl* hit = parent->findHitControl(parent->globalToLocalCoord(event.mousePoint));
  mVisible = wasVisible;
  // The walk up may go past the carrier's parent, so a container can answer for children that lack
  // the callback.
  for (GuiControl* ctrl = hit; ctrl; ctrl = ctrl->getParent())
    if (ctrl->isMethod(method)) return ctrl;
  return nullptr;
}

void GuiDragAndDropControl::sendDragEvent(GuiControl* target, const char* method) {
  if (!target || empty() || !target->isMethod(method)) return;
  char payload[16];
  char centre[32];
  Platform::sprintf(payload, sizeof(payload), "%d", S32(first()->getId()));
  const Point2I c = getPosition() + Point2I(getWidth() / 2, getHeight() / 2);
  // In the parent's coordinates: a 64 by 32 carrier at (100, 50) sends "132 66".
  Platform::sprintf(centre, sizeof(centre), "%d %d", c.x, c.y);
  Con::executef(target, 3, method, payload, centre);
}

void GuiDragAndDropControl::onMouseDragged(const GuiEvent& event) {
  // Placed directly: no resize and no repaint request.
  setPositionDirect(pointerInParent(event) - mOffset);

  // Script callbacks may delete this control or the targets.
  SimObjectPtr<GuiDragAndDropControl> self(this);
  GuiControl* target = findDragTarget(event, "onControlDragEnter");
  if (target != mLastTarget) {
    SimObjectPtr<GuiControl> entered(target);
    sendDragEvent(mLastTarget, "onControlDragExit");
    if (!self) return;
    sendDragEvent(entered, "onControlDragEnter");
    if (!self) return;
    mLastTarget = entered.getObject();
  }
  sendDragEvent(findDragTarget(event, "onControlDragged"), "onControlDragged");
}

void GuiDragAndDropControl::onMouseUp(const GuiEvent& event) {
  // Released before the drop callback, which may delete this control.
  mouseUnlock();
  SimObjectPtr<GuiDragAndDropControl> self(this);
  sendDragEvent(findDragTarget(event, "onControlDropped"), "onControlDropped");
  if (self && mDeleteOnMouseUp) deleteObject();
}

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(GuiDragAndDropControl, startDragging, void, 0, 2, "([x offset, y offset]) Begins a drag.") {
  Point2I offset(0, 0);
  if (argc >= 4) offset.set(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
  object->startDragging(offset);
}
