/*
 * Registers the extended selector's classes and fields and changes how its open list answers the
 * mouse. A release on a header row is dropped before the base class sees it. A move is first
 * reported to the owner's onHotTrackItem method, if it has one, and then passed on to the base
 * class.
 */
#include "gui/controls/guiPopUpCtrlEx.h"

#include <cstdio>

#include "console/console.h"
#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(GuiPopUpBackgroundCtrlEx);
IMPLEMENT_CONOBJECT(GuiPopupTextListCtrlEx);
IMPLEMENT_CONOBJECT(GuiPopUpMenuCtrlEx);

void GuiPopUpMenuCtrlEx::initPersistFields() {
  Parent::initPersistFields();
  addPopUpFields();
  addField("hotTrackCallback", TypeBool, Offset(mHotTrackCallback, GuiPopUpMenuCtrlEx),
           "Whether to provide a 'onHotTrackItem' callback when a list item is hovered over");
}

void GuiPopupTextListCtrlEx::onMouseUp(const GuiEvent& event) {
  // A category row is a header: releasing on it does nothing.
  const Point2I cell = hitCell(event.mousePoint);
  if (cellInRange(cell))
    if (const Entry* e = getEntry(cell.y); e && e->id == -1) return;
  Parent::onMouseUp(event);
}

void GuiPopupTextListCtrlEx::onMouseMove(const GuiEvent& event) {
  if (GuiPopUpMenuBase* owner = mOwner; owner && owner->isMethod("onHotTrackItem")) {
    const Point2I cell = hitCell(event.mousePoint);
    const Entry* e = cellInRange(cell) ? getEntry(cell.y) : nullptr;
    char id[16];
    // Header rows and points outside the cells both report -1.
    std::snprintf(id, sizeof(id), "%d", e ? e->id : -1);
    // Taken before the script runs, since no member may be touched once the list is deleted.
    SimObjectPtr<GuiPopupTextListCtrlEx> self(this);
    Con::executef(owner, 2, "onHotTrackItem", id);
    // The callback may have closed the list or deleted it.
    if (!self) return;
  }
  Parent::onMouseMove(event);
}
