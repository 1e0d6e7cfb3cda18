/*
 * Makes a text control serve as a container page. Rendering and hit tests go straight to
 * GuiControl, so the text is not painted on the page, and a mouse press is handed on to the child
 * under the pointer. A text change runs through the base class first and then asks the parent to
 * redraw. The two tab searches work alike: they ask the children in order and, when none answers,
 * wrap to the page's first or last tabable control.
 */
#include "gui/controls/guiTabPageCtrl.h"

#include "core/stringTable.h"
#include "gui/editor/guiEditCtrl.h"

IMPLEMENT_CONOBJECT(GuiTabPageCtrl);

GuiTabPageCtrl::GuiTabPageCtrl() {
  mBounds.extent.set(100, 200);
  mMinExtent.set(0, 0);
  mActive = true;
  mIsContainer = true;
  // The text field's default: the text is taken from it when the page is added.
  mInitialText = StringTable->insert("TabPage");
}

void GuiTabPageCtrl::initPersistFields() { Parent::initPersistFields(); }

// The book draws the title on the tab strip.
void GuiTabPageCtrl::setText(const char* text) {
  Parent::setText(text);
  if (GuiControl* book = getParent()) book->setUpdate();
}

bool GuiTabPageCtrl::onWake() { return Parent::onWake(); }

// The label is drawn by the book's tab strip, not on the page.
void GuiTabPageCtrl::onRender(Point2I offset, const RectI& updateRect) { GuiControl::onRender(offset, updateRect); }

GuiControl* GuiTabPageCtrl::findHitControl(const Point2I& pt, S32 initialLayer) {
  return GuiControl::findHitControl(pt, initialLayer);
}

void GuiTabPageCtrl::onMouseDown(const GuiEvent& event) {
  setUpdate();
  GuiControl* hit = findHitControl(globalToLocalCoord(event.mousePoint));
  // The hit test can return the page itself, and calling onMouseDown on that would recurse without
  // end.
  if (hit && hit != this) hit->onMouseDown(event);
}

GuiControl* GuiTabPageCtrl::findNextTabable(GuiControl* curResponder, bool firstCall) {
  if (!controlIsChild(curResponder)) return nullptr;
  // Only the outermost call resets the shared cursor; children are asked with false so that they
  // continue the same search.
  if (firstCall) smTabNextCursor = nullptr;
  GuiControl* found = nullptr;
  for (U32 i = 0; i < size() && !found; i++)
    if (GuiControl* child = dynamic_cast<GuiControl*>(at(i))) found = child->findNextTabable(curResponder, false);
  if (!found) found = findFirstTabable();
  mFirstResponder = found;
  return found;
}

GuiControl* GuiTabPageCtrl::findPrevTabable(GuiControl* curResponder, bool firstCall) {
  if (!controlIsChild(curResponder)) return nullptr;
  if (firstCall) smTabPrevCursor = nullptr;
  GuiControl* found = nullptr;
  for (U32 i = 0; i < size() && !found; i++)
    if (GuiControl* child = dynamic_cast<GuiControl*>(at(i))) found = child->findPrevTabable(curResponder, false);
  if (!found) found = findLastTabable();
  mFirstResponder = found;
  return found;
}

bool GuiTabPageCtrl::onEditorMouseDown(const GuiEvent&, const Point2I&) {
  if (GuiEditCtrl* editor = GuiEditCtrl::getActive()) editor->setSelection(this);
  return false;
}
