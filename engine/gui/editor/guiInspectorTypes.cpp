/*
 * Supplies the rows whose console types need more than a plain text edit: pop-ups for enumerations
 * and profiles, a check box for booleans, and an edit with a browse button for file names and
 * colours. Each consoleInit stores a row class name with a console type, and
 * GuiInspectorGroup::createFieldForType later creates the row from that name. createEditControl
 * then builds the editor and gives it a script command holding object ids, so the editor has to be
 * registered before its command is made. The commands lead to the row's apply, except for the
 * enumeration pop-up, which assigns the field in script.
 */
#include "gui/editor/guiInspectorTypes.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/controls/guiPopUpCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiTypes.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorGroup.h"
#include <strings.h>

IMPLEMENT_CONOBJECT(GuiInspectorTypeEnum);
IMPLEMENT_CONOBJECT(GuiInspectorTypeGuiProfile);
IMPLEMENT_CONOBJECT(GuiInspectorTypeCheckBox);
IMPLEMENT_CONOBJECT(GuiInspectorTypeFileName);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColor);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorI);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorF);

namespace {

// The class name is looked up as text when a row is made, so it must match the name of an
// implemented console class. A type id without a registered type is passed over.
void serveType(S32 typeId, const char* rowClass) {
  if (ConsoleBaseType* type = ConsoleBaseType::getType(typeId)) type->setInspectorFieldType(rowClass);
}

// Registers an editor under the row's editor name when the row has a target.
template <class T>
T* registerEditor(GuiInspectorField* row, T* editor) {
  // On failure the editor is deleted here, so a caller that gets null has nothing left to release.
  const bool ok = row->getTarget() ? editor->registerObjectNamed(row->editorName(editor, "Field").c_str())
                                   : editor->registerObject();
  if (ok) return editor;
  delete editor;
  return nullptr;
}

std::string applyCommand(GuiInspectorField* row, GuiControl* editor, const char* getter) {
  // Row 1500, editor 1501 and "getValue" give "1500.apply(1501.getValue());".
  return std::to_string(row->getId()) + ".apply(" + std::to_string(editor->getId()) + "." + getter + "());";
}

}  // namespace

// ---------------------------------------------------------------------------
// Enumerations

void GuiInspectorTypeEnum::consoleInit() { serveType(TypeEnum, "GuiInspectorTypeEnum"); }

// Field "align", index "2", of object 1204 with pop-up 1501 in inspector 900 gives "1204.align[2]
// = 1501.getText();900.inspect(1204);". The inspect call, left out when the group has no
// inspector, brings the other rows up to date after the choice. The ids are fixed when the command
// is built, so it belongs to this target and pop-up alone.
std::string GuiInspectorTypeEnum::assignCommand(GuiControl* popup) {
  if (!mField || !mTarget) return std::string();
  std::string command = std::to_string(mTarget->getId()) + "." + mField->pFieldname;
  if (mArrayIndex) command += std::string("[") + mArrayIndex + "]";
  command += " = " + std::to_string(popup->getId()) + ".getText();";
  GuiInspectorGroup* group = mParentGroup;
  if (GuiInspector* inspector = group ? group->getParentInspector() : nullptr)
    command += std::to_string(inspector->getId()) + ".inspect(" + std::to_string(mTarget->getId()) + ");";
  return command;
}

GuiControl* GuiInspectorTypeEnum::createEditControl() {
  auto* popup = new GuiPopUpMenuCtrl;
  popup->setFieldByName("profile", "InspectorTypeEnumProfile");
  const std::string value = readValue();
  // Shows the current value as text without selecting an entry, so a value missing from the table
  // is still displayed.
  popup->setFieldByName("text", value.c_str());
  if (!registerEditor(this, popup)) return nullptr;
  popup->setFieldByName("Command", assignCommand(popup).c_str());
  // The labels are what getText returns and so what the assignment writes. A field without a table
  // gets an empty list.
  if (const EnumTable* table = mField ? mField->table : nullptr)
    for (S32 i = 0; i < table->size; ++i) popup->addEntry(table->table[i].label, table->table[i].index, 0);
  return popup;
}

void GuiInspectorTypeEnum::showValue(const char* value) {
  // The plain row's showValue handles text edits only, so the pop-up's text has to be set here.
  if (auto* popup = dynamic_cast<GuiPopUpMenuCtrl*>(mEditControl.getObject())) popup->setText(value ? value : "");
}

// Writes the field directly, without the inspectPreApply and inspectPostApply calls that
// GuiInspectorField::applyValue makes around it. The text is copied first because the write may
// run scripts, and the row is updated only if it survived them.
void GuiInspectorTypeEnum::applyValue(const char* value) {
  SimObjectPtr<SimObject> target = mTarget;
  if (!mField || !target) return;
  SimObjectPtr<GuiInspectorField> self(this);
  const std::string text(value ? value : "");
  target->setDataField(mField->pFieldname, mArrayIndex, text.c_str());
  if (self) showValue(text.c_str());
}

const char* GuiInspectorTypeEnum::readValue() {
  if (!mField || !mTarget) return "";
  return mTarget->getDataField(mField->pFieldname, mArrayIndex);
}

// ---------------------------------------------------------------------------
// Profiles

void GuiInspectorTypeGuiProfile::consoleInit() {
  serveType(TypeGuiProfile, "GuiInspectorTypeGuiProfile");
  // Stores the same name as GuiInspectorTypeEnum::consoleInit, so it does not matter which of the
  // two runs first.
  serveType(TypeEnum, "GuiInspectorTypeEnum");
}

GuiControl* GuiInspectorTypeGuiProfile::createEditControl() {
  auto* popup = new GuiPopUpMenuCtrl;
  popup->setFieldByName("profile", "InspectorTypeEnumProfile");
  const std::string value = readValue();
  popup->setFieldByName("text", value.c_str());
  if (!registerEditor(this, popup)) return nullptr;
  // Goes through the row's apply. A pop-up is not a text edit, so no shown text is remembered and
  // choosing the current profile again still writes it.
  popup->setFieldByName("Command", applyCommand(this, popup, "getText").c_str());

  // Profiles without a name are listed by their id, so each can still be chosen. The names are
  // collected first because the list is sorted before it is filled.
  std::vector<std::string> names;
  if (SimGroup* profiles = Sim::getGuiDataGroup())
    for (SimObject* obj : *profiles)
      if (auto* profile = dynamic_cast<GuiControlProfile*>(obj))
        names.push_back(profile->getName() && *profile->getName() ? profile->getName() : profile->getIdString());
  // Ignores case; names that differ only in case keep their order from the data group.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  // Every entry has the id 0, which is enough because the command passes on the chosen text and
  // not an id.
  for (const std::string& name : names) popup->addEntry(name.c_str(), 0, 0);
  return popup;
}

// ---------------------------------------------------------------------------
// Check boxes

void GuiInspectorTypeCheckBox::consoleInit() { serveType(TypeBool, "GuiInspectorTypeCheckBox"); }

GuiControl* GuiInspectorTypeCheckBox::createEditControl() {
  auto* box = new GuiCheckBoxCtrl;
  box->setFieldByName("profile", "InspectorTypeCheckboxProfile");
  // The caption column already names the field, so the box has no text of its own.
  box->setFieldByName("text", "");
  box->setIndent(4);
  const std::string value = readValue();
  // The state is set before the Command exists, so filling the box cannot write the value back to
  // the field.
  box->setScriptValue(value.c_str());
  if (!registerEditor(this, box)) return nullptr;
  box->setFieldByName("Command", applyCommand(this, box, "getValue").c_str());
  return box;
}

// ---------------------------------------------------------------------------
// Browse rows: file names and colours

GuiControl* GuiInspectorBrowseField::createEditControl() {
  auto* edit = new GuiTextEditCtrl;
  edit->setFieldByName("profile", "GuiInspectorTextEditProfile");
  // Registering the edit or the button, or adding the button, may run scripts that delete the row;
  // self is tested after each of these before the row is used again.
  SimObjectPtr<GuiInspectorBrowseField> self(this);
  if (!registerEditor(this, edit)) return nullptr;
  if (!self) return nullptr;
  const std::string command = applyCommand(this, edit, "getText");
  edit->setFieldByName("AltCommand", command.c_str());
  edit->setFieldByName("Validate", command.c_str());

  auto* button = new GuiButtonCtrl;
  const std::string value = readValue();
  // The button starts with a command for the current value; showValue renews it with each value
  // shown later.
  button->setFieldByName("Command", browseCommand(value.c_str()).c_str());
  button->setFieldByName("text", "...");
  button->setFieldByName("Profile", "GuiInspectorTypeFileNameProfile");
  SimObjectPtr<GuiButtonCtrl> buttonAlive(button);
  if (!button->registerObject()) {
    // A missing button is not fatal: the row goes on with the text edit alone, and
    // updateBrowseCommand and placeEditControl both accept that.
    delete button;
    return edit;
  }
  if (!self) return nullptr;
  if (buttonAlive) {
    mBrowseButton = button;
    addObject(button);
  }
  // Only the edit is returned, to be added by onAdd; the button is already a child of the row by
  // then.
  return self ? edit : nullptr;
}

// Without an override the button's command is empty and a click does nothing.
std::string GuiInspectorBrowseField::browseCommand(const char*) { return std::string(); }

void GuiInspectorBrowseField::updateBrowseCommand(const char* value) {
  if (GuiControl* button = mBrowseButton) button->setFieldByName("Command", browseCommand(value).c_str());
}

void GuiInspectorBrowseField::showValue(const char* value) {
  const std::string text(value ? value : "");
  Parent::showValue(text.c_str());
  // The dialog opens on the value the row shows.
  updateBrowseCommand(text.c_str());
}

void GuiInspectorBrowseField::placeEditControl() {
  const S32 labelWidth = captionWidth();
  // With a row 300 wide and a caption of 150 the edit runs from 149 to 276, which leaves the last
  // 24 pixels for the button of 20.
  if (GuiControl* edit = mEditControl)
    edit->resize(Point2I(labelWidth - 1, 0), Point2I(getWidth() - labelWidth - 23, getHeight()));
  if (GuiControl* button = mBrowseButton)
    button->resize(Point2I(getLeft() + getWidth() - 26, 2), Point2I(20, getHeight() - 4));
}

void GuiInspectorTypeFileName::consoleInit() { serveType(TypeFilename, "GuiInspectorTypeFileName"); }

// The dialogs are script functions of the editor scripts: without one the
// click does nothing. The value is passed as an escaped string: a quote in
// it must not end the string and run the rest as script.
std::string GuiInspectorTypeFileName::browseCommand(const char* value) {
  // The row's apply is passed as text for the dialog function to use. For row 1500 and the value
  // a"b the call ends in "1500.apply", "a\"b");
  return "if (isFunction(\"getLoadFilename\")) getLoadFilename(\"*.*\", \"" + std::to_string(getId()) + ".apply\", \"" +
         escapedForScript(value) + "\");";
}

std::string GuiInspectorTypeColor::browseCommand(const char* value) {
  // A colour row without a function name gets an empty command, so its button does nothing.
  const std::string function = mColorCommand ? mColorCommand : "";
  if (function.empty()) return std::string();
  // The value comes first here and the callback second, the reverse of the file dialog. Row 1500
  // showing "255 0 0" calls getColorI("255 0 0", "1500.apply");
  return "if (isFunction(\"" + function + "\")) " + function + "(\"" + escapedForScript(value) + "\", \"" +
         std::to_string(getId()) + ".apply\");";
}

// The function name is set in the constructor, so it is there before registration builds the first
// browse command. The integer and the float colour row differ in this name and in the console type
// they serve.
GuiInspectorTypeColorI::GuiInspectorTypeColorI() { mColorCommand = StringTable->insert("getColorI"); }
void GuiInspectorTypeColorI::consoleInit() { serveType(TypeColorI, "GuiInspectorTypeColorI"); }

GuiInspectorTypeColorF::GuiInspectorTypeColorF() { mColorCommand = StringTable->insert("getColorF"); }
void GuiInspectorTypeColorF::consoleInit() { serveType(TypeColorF, "GuiInspectorTypeColorF"); }
