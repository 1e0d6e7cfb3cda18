/*
 * Opens a bubble with the control's text on a click and closes it on the next. onMouseDown builds
 * a dialog holding a bubble holding the text, pushes it on the canvas and locks the mouse, so the
 * closing click reaches this control wherever it lands. popBubble undoes all of this and also runs
 * on sleep and destruction.
 */
#include "gui/controls/guiBubbleTextCtrl.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/simManager.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"

IMPLEMENT_CONOBJECT(GuiBubbleTextCtrl);

namespace {
GuiControlProfile* profileNamed(const char* name) {
  GuiControlProfile* p = nullptr;
  Sim::findObject(name, p);
  return p;
}
}  // namespace

GuiBubbleTextCtrl::~GuiBubbleTextCtrl() { popBubble(); }

void GuiBubbleTextCtrl::onSleep() {
  // The bubble must not outlive the control on the canvas, nor the mouse lock.
  popBubble();
  Parent::onSleep();
}

void GuiBubbleTextCtrl::popBubble() {
  if (!mInAction) return;
  // Cleared first, so that a nested call, such as an onSleep caused by removing the dialog,
  // returns at once.
  mInAction = false;
  if (isMouseLocked()) mouseUnlock();
  if (GuiControl* dlg = mDlg) {
    if (GuiCanvas* root = dlg->getRoot()) root->popDialogControl(dlg);
  }
  // Read again, because the pointer turns null if popping the dialog already deleted it.
  if (GuiControl* dlg = mDlg) dlg->deleteObject();  // takes the bubble and text with it
  mDlg = nullptr;
  mBubble = nullptr;
  mMLText = nullptr;
}

void GuiBubbleTextCtrl::onMouseDown(const GuiEvent& event) {
  if (mInAction) {
    popBubble();
    return;
  }
  GuiCanvas* root = getRoot();
  if (!root) return;
  auto* dlg = new GuiControl;
  dlg->setControlProfile(profileNamed("GuiModelessDialogProfile"));
  dlg->setFieldByName("horizSizing", "width");
  dlg->setFieldByName("vertSizing", "height");
  dlg->setFieldByName("extent", "320 320");
  auto* bubble = new GuiControl;
  bubble->setControlProfile(profileNamed("GuiBubblePopupProfile"));
  auto* text = new GuiMLTextCtrl;
  text->setControlProfile(profileNamed("GuiBubbleTextProfile"));
  // A margin of 2 pixels on each side: 2 + 296 + 2 = 300 and 2 + 51 + 2 = 55, the bubble's size
  // below.
  text->setFieldByName("position", "2 2");
  text->setFieldByName("extent", "296 51");
  if (!text->registerObject() || !bubble->registerObject() || !dlg->registerObject()) {
    // Nothing is parented yet, so each object is freed by itself: a registered one through
    // deleteObject, the others with plain delete.
    if (text->isProperlyAdded()) text->deleteObject(); else delete text;
    if (bubble->isProperlyAdded()) bubble->deleteObject(); else delete bubble;
    if (dlg->isProperlyAdded()) dlg->deleteObject(); else delete dlg;
    return;
  }
  text->setText(mText, U32(std::strlen(mText)));
  bubble->addObject(text);
  dlg->addObject(bubble);
  // The dialog covers the canvas, so a bubble opened anywhere is not clipped
  // by the dialog's own 320 x 320.
  dlg->resize(Point2I(0, 0), Point2I(std::max(320, root->getWidth()), std::max(320, root->getHeight())));
  // The dialog starts at the canvas origin, so the canvas point of the click serves as a position
  // inside it.
  bubble->resize(event.mousePoint, Point2I(300, 55));
  // Set before the push, so that popBubble can find the dialog if the push puts this control to
  // sleep or deletes it.
  mDlg = dlg;
  mBubble = bubble;
  mMLText = text;
  mInAction = true;
  SimObjectPtr<GuiBubbleTextCtrl> self(this);
  root->pushDialogControl(dlg, 0);
  if (!self) return;
  mouseLock();
}
