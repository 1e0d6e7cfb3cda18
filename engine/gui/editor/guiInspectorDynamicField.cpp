/*
 * Edits one dynamic field in place: its name, its value and its removal. onAdd lets the base class
 * build the value editor, then adds the rename box and the delete button, which act through script
 * commands holding object ids. The field's name in mFieldName is the link to the data; entry looks
 * it up afresh, readValue and renameField rely on that lookup, and applyValue writes through the
 * same name. Setting a field to empty text removes it, which both the delete button and a rename
 * use.
 */
#include "gui/editor/guiInspectorDynamicField.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scriptPath.h"
#include "core/stringTable.h"
#include "gui/buttons/guiIconButtonCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorDynamicGroup.h"
#include <strings.h>

IMPLEMENT_CONOBJECT(GuiInspectorDynamicField);

GuiInspectorDynamicField::GuiInspectorDynamicField() {
  mBounds.set(0, 0, 100, 20);
  mRowName = nullptr;
}

// These members must be set before the row is registered, because onAdd builds the controls and
// their commands from them.
GuiInspectorDynamicField::GuiInspectorDynamicField(GuiInspectorGroup* group, SimObject* target,
                                                   StringTableEntry fieldName)
    : GuiInspectorDynamicField() {
  mParentGroup = group;
  mTarget = target;
  mFieldName = fieldName;
}

// Null when the target is gone, has no dynamic fields or lacks this name. Use the result at once
// and do not keep it across a field change.
SimFieldDictionary::Entry* GuiInspectorDynamicField::entry() const {
  SimObject* target = mTarget;
  SimFieldDictionary* dict = target ? target->getFieldDictionary() : nullptr;
  return dict && mFieldName ? dict->findEntry(mFieldName) : nullptr;
}

const char* GuiInspectorDynamicField::getRowName() { return mFieldName ? mFieldName : ""; }

// The text belongs to the entry, so copy it before changing any field, as renameField does.
const char* GuiInspectorDynamicField::readValue() {
  SimFieldDictionary::Entry* e = entry();
  return e ? e->text() : "";
}

// What gets stored is the text in the edit control; the argument is what the row shows afterwards.
void GuiInspectorDynamicField::applyValue(const char* value) {
  SimObject* target = mTarget;
  if (!target || !mFieldName) return;
  GuiControl* edit = mEditControl;
  const char* current = edit ? edit->getScriptValue() : nullptr;
  // At most 1023 bytes, cut on a character boundary, then the escapes.
  std::string text(current ? current : "");
  text.resize(GuiTextCtrl::cutLength(text.c_str(), 1023));
  // collapseEscape rewrites its text in place, so it gets a writable copy with a closing zero. A
  // typed backslash and n become one newline.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  collapseEscape(buffer.data());
  // A target that has no field dictionary yet goes through setDataField instead.
  if (SimFieldDictionary* dict = target->getFieldDictionary())
    dict->setFieldValue(mFieldName, buffer.data());
  else
    target->setDataField(mFieldName, nullptr, buffer.data());
  const std::string shown(value ? value : "");
  showValue(shown.c_str());
}

bool GuiInspectorDynamicField::onAdd() {
  if (!Parent::onAdd()) return false;
  SimObjectPtr<GuiInspectorDynamicField> self(this);
  GuiControl* rename = createRenameControl();
  // Building the controls can run script that deletes this row, so the handle is checked before a
  // member is written.
  if (!self) return false;
  mRenameControl = rename;
  // The value editor was there first; moving it to the end puts it behind the rename box and the
  // button in child order.
  if (GuiControl* edit = mEditControl) reOrder(edit, nullptr);
  return true;
}

// Takes 20 pixels off the editor's current width for the delete button. A width of 120 becomes
// 100, and a second call would make it 80, so the editor has to be laid out anew before each call.
void GuiInspectorDynamicField::placeRenameControl() {
  const S32 labelWidth = labelWidthFor(getWidth());
  if (GuiControl* rename = mRenameControl) rename->resize(Point2I(getLeft(), 0), Point2I(labelWidth, getHeight()));
  if (GuiControl* edit = mEditControl) edit->resize(edit->getPosition(), Point2I(edit->getWidth() - 20, edit->getHeight()));
}

// Makes the rename box and the delete button. The result is the box, or null when it could not be
// registered or it or the row vanished on the way.
GuiControl* GuiInspectorDynamicField::createRenameControl() {
  SimObjectPtr<GuiInspectorDynamicField> self(this);
  const S32 labelWidth = labelWidthFor(getWidth());

  auto* rename = new GuiTextEditCtrl;
  rename->setFieldByName("profile", "GuiInspectorTextEditRightProfile");
  SimObjectPtr<GuiTextEditCtrl> renameAlive(rename);
  if (!rename->registerObjectNamed(editorName(rename, "Rename").c_str())) {
    delete rename;
    return nullptr;
  }
  if (!self || !renameAlive) return nullptr;
  char command[160];
  // With box 1401 and row 1400 this reads if( 1401.getText() !$= "" )
  // 1400.renameField(1401.getText()); so a blank box leaves the name alone. Three ids of ten
  // digits still fit the buffer.
  std::snprintf(command, sizeof(command), "if( %u.getText() !$= \"\" ) %u.renameField(%u.getText());",
                rename->getId(), getId(), rename->getId());
  // Both hooks get the command; after a successful rename, a second run with the same text stops
  // at the equal name check in renameField.
  rename->setFieldByName("AltCommand", command);
  rename->setFieldByName("Validate", command);
  rename->setText(getRowName());
  addObject(rename);
  if (!self || !renameAlive) return nullptr;
  rename->resize(Point2I(getLeft(), 0), Point2I(labelWidth, getHeight()));

  if (GuiControl* edit = mEditControl) edit->resize(edit->getPosition(), Point2I(edit->getWidth() - 20, edit->getHeight()));

  // The delete button names the field as an escaped string: dynamic field
  // names may hold any text.
  auto* button = new GuiIconButtonCtrl;
  // An icon button's picture field is "iconBitmap", not "Bitmap": the picture
  // is set directly, from the tools folder when the project names one, else
  // beside the add button's.
  char icon[1024] = "tools/gui/images/iconDelete";
  // A failed expansion may have altered the buffer, so the plain path is written again.
  if (Con::isPathExpando("tools") && !Con::expandScriptFilename(icon, sizeof icon, "^tools/gui/images/iconDelete"))
    std::snprintf(icon, sizeof icon, "%s", "tools/gui/images/iconDelete");
  button->setIconBitmap(icon);
  button->setFieldByName("Text", "X");
  // For target 1200, field foo and group 1300: 1200.setFieldValue("foo", "");1300.inspectGroup();
  // The empty value removes the field and the group then rebuilds its rows.
  const std::string remove = std::to_string(mTarget ? mTarget->getId() : 0) + ".setFieldValue(\"" +
                             escapedForScript(getRowName()) + "\", \"\");" +
                             std::to_string(mParentGroup ? mParentGroup->getId() : 0) + ".inspectGroup();";
  button->setFieldByName("Command", remove.c_str());
  button->setSizing(horizResizeLeft, vertResizeCenter);
  // A row without its delete button still works, so the rename box is returned all the same.
  if (!button->registerObject()) {
    delete button;
    return rename;
  }
  if (!self) return nullptr;
  // A button 16 wide starting 20 from the right edge leaves a margin of 4.
  button->resize(Point2I(getLeft() + getWidth() - 20, 2), Point2I(16, getHeight() - 4));
  addObject(button);
  return self ? rename : nullptr;
}

// The base class lays out the row first; placeRenameControl then adjusts the widths it finds.
void GuiInspectorDynamicField::resize(const Point2I& newPosition, const Point2I& newExtent) {
  Parent::resize(newPosition, newExtent);
  placeRenameControl();
}

// Renames by copying: the value is written under the new name, the new entry is confirmed, and
// then the old one is removed.
void GuiInspectorDynamicField::renameField(const char* newName) {
  SimObject* target = mTarget;
  GuiInspectorGroup* group = mParentGroup;
  if (!target || !entry() || !group || !mEditControl) {
    Con::warnf("GuiInspectorDynamicField::renameField - No target object or dynamic field data found!");
    return;
  }
  if (!newName || !*newName || !GuiInspector::isPlainName(newName)) {
    Con::warnf("GuiInspectorDynamicField::renameField - Invalid field name specified!");
    return;
  }
  // For an unchanged name the later removal would delete the value just written, so it ends here.
  // A change of case alone counts as unchanged.
  if (strcasecmp(newName, mFieldName) == 0) return;
  auto* dynamicGroup = dynamic_cast<GuiInspectorDynamicGroup*>(group);
  if (!dynamicGroup) {
    Con::warnf("GuiInspectorDynamicField::renameField - Unable to locate GuiInspectorDynamicGroup parent!");
    return;
  }
  SimObjectPtr<GuiInspectorDynamicField> self(this);
  SimObjectPtr<SimObject> targetAlive(target);
  const StringTableEntry oldName = mFieldName;
  // Interned text stays valid, so the pointer can be kept in mFieldName after newName is gone.
  const StringTableEntry name = StringTable->insert(newName);
  const std::string value = readValue();
  target->setDataField(name, nullptr, value.c_str());
  if (!self || !targetAlive) return;
  // Checked before the old field is cleared, so a write that did not take effect cannot lose the
  // value.
  if (!dynamicGroup->findDynamicFieldEntry(name)) {
    Con::warnf("GuiInspectorDynamicField::renameField - Unable to find new field!");
    return;
  }
  target->setDataField(oldName, nullptr, "");
  if (!self) return;
  // From here on entry, readValue and getRowName follow the new name.
  mFieldName = name;
  // Later edits assign the field by name, passed as a string.
  if (GuiControl* edit = mEditControl) {
    const std::string command = std::to_string(target->getId()) + ".setFieldValue(\"" + escapedForScript(name) +
                                "\", " + std::to_string(edit->getId()) + ".getText());";
    edit->setFieldByName("AltCommand", command.c_str());
    edit->setFieldByName("Validate", command.c_str());
  }
}
