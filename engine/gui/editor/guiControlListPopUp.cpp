/*
 * Fills a pop-up list when the control is added: it walks the registered classes, keeps those
 * derived from GuiControl apart from the GuiCanvas and GuiInputCtrl families, and sorts the names.
 */
#include "gui/editor/guiControlListPopUp.h"

#include "gui/controls/guiInputCtrl.h"
#include "gui/core/guiCanvas.h"

IMPLEMENT_CONOBJECT(GuiControlListPopUp);

bool GuiControlListPopUp::onAdd() {
  if (!Parent::onAdd()) return false;
  clear();
  AbstractClassRep* control = GuiControl::getStaticClassRep();
  AbstractClassRep* canvas = GuiCanvas::getStaticClassRep();
  AbstractClassRep* input = GuiInputCtrl::getStaticClassRep();
  for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
    if (rep->isClass(control) && !rep->isClass(canvas) && !rep->isClass(input))
      addEntry(rep->getClassName(), 0, 0);
  sort();
  return true;
}
