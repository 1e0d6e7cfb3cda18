/*
 * Shows one field of the inspected object as a caption with a text edit beside it and carries text
 * both ways between edit and field. The target has to be set before the row is registered, since
 * onAdd refuses a row without one; it then creates the editor, places it and fills it from
 * readValue. An edit comes back through the editor's script command to applyFromEditor, which
 * drops unchanged text and hands the rest to applyValue. Scripts can run at several of these
 * steps, so row and target are watched through SimObjectPtr and tested again afterwards.
 */
#include "gui/editor/guiInspectorField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/stringTable.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiTypes.h"
#include "gui/editor/guiInspectorGroup.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiInspectorField);

GuiInspectorField::GuiInspectorField() {
  mBounds.set(0, 0, 100, 18);
  mCanSave = false;
}

GuiInspectorField::GuiInspectorField(GuiInspectorGroup* group, SimObject* target, const AbstractClassRep::Field* field)
    : GuiInspectorField() {
  mParentGroup = group;
  mTarget = target;
  bindField(field, nullptr);
}

void GuiInspectorField::setTarget(SimObject* target) { mTarget = target; }

void GuiInspectorField::setParentGroup(GuiInspectorGroup* group) { mParentGroup = group; }

// The row keeps the field pointer itself, so the field record has to outlive the row. Element 3 of
// a field "skin" gets the index "3" and the row name "skin3", the same joined name that
// inspectGroup looks up to find the row again.
void GuiInspectorField::bindField(const AbstractClassRep::Field* field, const char* arrayIndex) {
  mField = field;
  if (!field) {
    mRowName = StringTable->insert("");
    mArrayIndex = nullptr;
    return;
  }
  if (arrayIndex) {
    // Interned because inspectGroup passes a local buffer that is gone after the element's turn.
    mArrayIndex = StringTable->insert(arrayIndex);
    const std::string name = std::string(field->pFieldname) + arrayIndex;
    mRowName = StringTable->insert(name.c_str(), true);
  } else {
    mArrayIndex = nullptr;
    mRowName = field->pFieldname;
  }
}

std::string GuiInspectorField::escapedForScript(const char* text) {
  if (!text) return std::string();
  const size_t n = std::strlen(text);
  // Room for every byte to grow to four characters, plus the terminator: a text of 5 bytes gets
  // 21.
  std::vector<char> buffer(n * 4 + 1);
  expandEscape(buffer.data(), text);
  return std::string(buffer.data());
}

std::string GuiInspectorField::editorName(GuiControl* editor, const char* suffix) {
  const std::string row = getRowName();
  // Row "skin3" of object 1204 gives "IE_GuiTextEditCtrl_1204_skin3_Field". GuiInspectorGroup's
  // retire recognises these names by the "IE_" prefix, so the two must stay in step.
  return std::string("IE_") + editor->getClassName() + "_" + std::to_string(mTarget ? mTarget->getId() : 0) + "_" + row +
         "_" + suffix;
}

GuiControl* GuiInspectorField::createEditControl() {
  auto* edit = new GuiTextEditCtrl;
  edit->setFieldByName("profile", "GuiInspectorTextEditProfile");
  const bool registered = mTarget ? edit->registerObjectNamed(editorName(edit, "Field").c_str()) : edit->registerObject();
  if (!registered) {
    delete edit;
    return nullptr;
  }
  char command[96];
  // Built after registration because the editor's id is part of it. Row 1500 with editor 1501 gets
  // "1500.apply(1501.getText());".
  std::snprintf(command, sizeof(command), "%u.apply(%u.getText());", getId(), edit->getId());
  edit->setFieldByName("AltCommand", command);
  edit->setFieldByName("Validate", command);
  return edit;
}

void GuiInspectorField::noteShownText() {
  auto* edit = dynamic_cast<GuiTextEditCtrl*>(mEditControl.getObject());
  mHasShownText = edit != nullptr;
  // Read back from the control instead of taken from the caller, so the later comparison is with
  // what the edit really holds. Any other kind of editor clears the flag, and then applyFromEditor
  // filters nothing.
  mShownText = edit ? edit->getTextUTF8() : std::string();
}

void GuiInspectorField::showValue(const char* value) {
  if (auto* edit = dynamic_cast<GuiTextEditCtrl*>(mEditControl.getObject())) {
    edit->setText(value ? value : "");
    noteShownText();
  }
}

const char* GuiInspectorField::getRowName() {
  if (!mField) return "";
  return mRowName ? mRowName : "";
}

void GuiInspectorField::applyValue(const char* value) {
  SimObjectPtr<SimObject> target = mTarget;
  if (!mField || !target) return;
  // Hooks and field writes run scripts that may delete the row or the target.
  SimObjectPtr<GuiInspectorField> self(this);
  // Text, field name and index are taken into locals first, because the row and the caller's
  // buffer may not survive the scripts run below.
  const std::string text(value ? value : "");
  const StringTableEntry fieldName = mField->pFieldname;
  const StringTableEntry index = mArrayIndex;
  target->inspectPreApply();
  if (target) target->setDataField(fieldName, index, text.c_str());
  if (self) showValue(text.c_str());
  if (target) target->inspectPostApply();
}

void GuiInspectorField::applyFromEditor(const char* value) {
  // Null counts as empty text. If "10" was shown, "10" is ignored and "10.5" is written.
  if (mHasShownText && mEditControl && mShownText == (value ? value : "")) return;
  applyValue(value);
}

const char* GuiInspectorField::readValue() {
  if (!mField || !mTarget) return "";
  return mTarget->getDataField(mField->pFieldname, mArrayIndex);
}

S32 GuiInspectorField::captionWidth() {
  const S32 half = labelWidthFor(getWidth());
  if (!mRowName || !*mRowName || !mProfile || mProfile->mFont.isNull()) return half;
  // The name, 2 pixels before it and the 6 after it.
  const S64 want = S64(mProfile->mFont->getStrWidth(mRowName)) + 8;
  // The outer max keeps the clamp's bounds in order on narrow rows. At width 300 a name of 170
  // pixels gets 178, and one of 400 stops at 255. At width 60 both bounds are 30.
  const S32 most = std::max(half, getWidth() - kEditMinWidth - 5);
  return S32(std::clamp<S64>(want, half, most));
}

void GuiInspectorField::placeEditControl() {
  GuiControl* edit = mEditControl;
  if (!edit) return;
  const S32 labelWidth = captionWidth();
  // Leaves 4 pixels free at the right: a row 300 wide with a caption of 150 puts the edit at 151,
  // 145 wide. With the widest caption, 255, the edit is exactly kEditMinWidth.
  edit->resize(Point2I(labelWidth + 1, 1), Point2I(getWidth() - labelWidth - 5, getHeight() - 1));
}

bool GuiInspectorField::onAdd() {
  if (!Parent::onAdd()) return false;
  if (!mTarget) return false;
  SimObjectPtr<GuiInspectorField> self(this);
  // Creating the editor registers controls, which may run scripts that delete this row, so self is
  // tested before any member is used.
  GuiControl* edit = createEditControl();
  if (!self) return false;
  if (!edit) return false;
  mEditControl = edit;
  addObject(edit);
  if (!self) return false;
  placeEditControl();
  setFieldByName("profile", "GuiInspectorFieldProfile");
  const std::string value = readValue();
  showValue(value.c_str());
  return true;
}

// The profile's font is there from the wake on: the caption column may widen.
bool GuiInspectorField::onWake() {
  if (!Parent::onWake()) return false;
  placeEditControl();
  return true;
}

void GuiInspectorField::resize(const Point2I& newPosition, const Point2I& newExtent) {
  Parent::resize(newPosition, newExtent);
  placeEditControl();
}

void GuiInspectorField::onRender(Point2I offset, const RectI& updateRect) {
  if (mRowName && *mRowName && mProfile && !mProfile->mFont.isNull()) {
    const S32 labelWidth = captionWidth();
    RectI caption(offset, Point2I(labelWidth, getHeight()));
    // Clip rectangle and modulation colour are saved here and put back before Parent::onRender, so
    // the caption's settings do not reach what is drawn next.
    const RectI oldClip = qglGetClipRect();
    RectI clip;
    if (caption.intersect(oldClip, clip)) {
      ColorI oldColor;
      qglGetModulationColorI(&oldColor);
      qglSetModulationColor(guiColorF(mProfile->mFontColor));
      qglSetClipRect(RectI(clip.point, Point2I(labelWidth, clip.extent.y)));
      GFont* font = mProfile->mFont.getPointer();
      // In a column of 150, a text 100 wide starts 44 pixels in; one 160 wide would start at -16
      // and is held at 2.
      const S32 textWidth = S32(font->getStrWidth(mRowName));
      // Right-aligned; a name wider than the column still shows its start.
      const Point2I at(std::max(offset.x + labelWidth - textWidth - 6, offset.x + 2),
                       offset.y + S32((getHeight() - S32(font->getHeight())) * 0.5f));
      qglDrawText(font, at, mRowName, mProfile->mFontColors);
      qglSetModulationColor(guiColorF(oldColor));
      qglSetClipRect(oldClip);
    }
  }
  Parent::onRender(offset, updateRect);
}
