#include "gui/controls/guiTabPageCtrl.h"

IMPLEMENT_CONOBJECT(GuiTabPageCtrl);

GuiTabPageCtrl::GuiTabPageCtrl() {
  mBounds.extent.set(100, 200);
  mMinExtent.set(0, 0);
}

void GuiTabPageCtrl::initPersistFields() { Parent::initPersistFields(); }

bool GuiTabPageCtrl::onWake() { return Parent::onWake(); }

// The label is drawn by the book's tab strip, not on the page.
void GuiTabPageCtrl::onRender(Point2I offset, const RectI& updateRect) { GuiControl::onRender(offset, updateRect); }

bool GuiTabPageCtrl::onTouchDown(const GuiEvent& event, const Point2I& offset, U32 flags) {
  GuiControl* parent = getParent();
  return parent ? parent->onTouchDown(event, offset, flags) : false;
}
