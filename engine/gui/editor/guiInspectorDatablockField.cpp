/*
 * Offers the data blocks that fit a field as a sorted pop-up menu. setClassName must have found a
 * class before createEditControl runs, or the menu has no entries. Picking an entry runs the
 * script command built here, which assigns the field and refreshes the inspector; showValue
 * changes just the text on display.
 */
#include "gui/editor/guiInspectorDatablockField.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simDataBlock.h"
#include "console/simManager.h"
#include "gui/controls/guiPopUpCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorGroup.h"
#include <strings.h>

IMPLEMENT_CONOBJECT(GuiInspectorDatablockField);

void GuiInspectorDatablockField::setClassName(const char* name) {
  for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass()) {
    // A null name is compared as empty text, so it ends in the warning like an unknown class.
    if (strcasecmp(rep->getClassName(), name ? name : "") == 0) {
      mDatablockClass = rep;
      return;
    }
  }
  Con::warnf("GuiInspectorDatablockField::setClassName - no class '%s' found!", name ? name : "");
}

GuiControl* GuiInspectorDatablockField::createEditControl() {
  auto* popup = new GuiPopUpMenuCtrl;
  popup->setFieldByName("profile", "InspectorTypeEnumProfile");
  const std::string value = readValue();
  popup->setFieldByName("text", value.c_str());
  const bool registered =
      mTarget ? popup->registerObjectNamed(editorName(popup, "Field").c_str()) : popup->registerObject();
  if (!registered) {
    delete popup;
    return nullptr;
  }

  // Picking an entry assigns the field by script (the type resolves a name
  // or an id) and inspects the object again.
  std::string command;
  // For target 1200, pop-up 1350 and inspector 1100 the text is 1200.field =
  // 1350.getText();1100.inspect(1200); with [2] after the field name for array index 2. Without a
  // field or target the command stays empty.
  if (mField && mTarget) {
    command = std::to_string(mTarget->getId()) + "." + mField->pFieldname;
    if (mArrayIndex) command += std::string("[") + mArrayIndex + "]";
    command += " = " + std::to_string(popup->getId()) + ".getText();";
    GuiInspectorGroup* group = mParentGroup;
    if (GuiInspector* inspector = group ? group->getParentInspector() : nullptr)
      command += std::to_string(inspector->getId()) + ".inspect(" + std::to_string(mTarget->getId()) + ");";
  }
  popup->setFieldByName("Command", command.c_str());

  std::vector<std::string> names;
  if (SimGroup* blocks = Sim::getDataBlockGroup()) {
    for (SimObject* obj : *blocks) {
      auto* block = dynamic_cast<SimDataBlock*>(obj);
      if (!block || !mDatablockClass) continue;
      AbstractClassRep* rep = block->getClassRep();
      bool derived = false;
      // The walk starts at the block's own class and climbs through its parents, so both the class
      // itself and its descendants match.
      for (; rep && !derived; rep = rep->getParentClass()) derived = rep == mDatablockClass;
      if (!derived) continue;
      // A block without a name is offered as its id, which the field takes too.
      const char* name = block->getName();
      names.push_back(name && *name ? name : block->getIdString());
    }
  }
  // Sorting ignores case; names that differ in case alone keep their order from the data block
  // group.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  for (const std::string& name : names) popup->addEntry(name.c_str(), 0, 0);
  return popup;
}

void GuiInspectorDatablockField::showValue(const char* value) {
  // A null value clears the text, and nothing happens when the edit control is gone or is not a
  // pop-up.
  if (auto* popup = dynamic_cast<GuiPopUpMenuCtrl*>(mEditControl.getObject())) popup->setText(value ? value : "");
}
