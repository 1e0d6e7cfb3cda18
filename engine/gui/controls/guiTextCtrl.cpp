#include "gui/controls/guiTextCtrl.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "core/stringTable.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(GuiTextCtrl);

namespace {
}  // namespace

GuiTextCtrl::GuiTextCtrl() {
  mInitialText = StringTable->insert("");
  mInitialTextID = StringTable->insert("");
}

GuiTextCtrl::~GuiTextCtrl() { mFont.purge(); }

void GuiTextCtrl::initPersistFields() {
  Parent::initPersistFields();
  addProtectedField("text", TypeCaseString, Offset(mInitialText, GuiTextCtrl), &setTextField, &getTextField);
  addField("textID", TypeString, Offset(mInitialTextID, GuiTextCtrl));
  addField("maxLength", TypeS32, Offset(mMaxStrLen, GuiTextCtrl));
}

bool GuiTextCtrl::setTextField(ConsoleObject* obj, const char* data) {
  static_cast<GuiTextCtrl*>(obj)->setText(data);
  return true;  // the value is also kept as the initial text
}

const char* GuiTextCtrl::getTextField(ConsoleObject* obj, const char*) {
  return static_cast<GuiTextCtrl*>(obj)->getText();
}

size_t GuiTextCtrl::cutLength(const char* text, S32 limit) {
  if (limit < 0) limit = 0;
  if (limit > MAX_STRING_LENGTH) limit = MAX_STRING_LENGTH;
  size_t n = std::strlen(text);
  if (n > size_t(limit)) {
    n = size_t(limit);
    // Never end inside a UTF-8 sequence.
    while (n > 0 && (U8(text[n]) & 0xC0) == 0x80) n--;
  }
  return n;
}

bool GuiTextCtrl::onAdd() {
  if (!Parent::onAdd()) return false;
  const char* text = mInitialText ? mInitialText : "";
  const size_t n = cutLength(text, MAX_STRING_LENGTH);
  std::memcpy(mText, text, n);
  mText[n] = 0;
  return true;
}

void GuiTextCtrl::inspectPostApply() {
  // The GUI editor's callback in the base may delete this control.
  SimObjectPtr<GuiTextCtrl> alive(this);
  Parent::inspectPostApply();
  if (!alive) return;
  if (!isEmpty(mInitialTextID)) setTextID(mInitialTextID);
  else setText(mInitialText);
}

void GuiTextCtrl::takeProfileFont() {
  mFont.purge();
  if (mProfile) mFont = mProfile->mFont;
}

void GuiTextCtrl::autoSize() {
  if (!mProfile || mFont.isNull()) return;
  Point2I ext = getExtent();
  const bool w = mProfile->mAutoSizeWidth, h = mProfile->mAutoSizeHeight;
  if (!w && !h) return;
  if (w) ext.x = S32(mFont->getStrWidth(mText));
  if (h) ext.y = S32(mFont->getHeight()) + 4;
  resize(getPosition(), ext);
}

bool GuiTextCtrl::onWake() {
  if (!Parent::onWake()) return false;
  takeProfileFont();
  if (mFont.isNull()) {
    Con::errorf("GuiTextCtrl::onWake() - %s: the profile has no font", getIdString());
    // Undo the base wake so that the profile count stays balanced.
    Parent::onSleep();
    return false;
  }
  SimObjectPtr<GuiTextCtrl> self(this);
  if (!isEmpty(mInitialTextID)) setTextID(mInitialTextID);
  if (!self) return false;
  if (!isEmpty(getVariableName())) {
    // An unset variable reads "" and empties the text.
    const char* value = Con::getVariable(getVariableName());
    if (!value) value = "";
    const std::string cut(value, cutLength(value, mMaxStrLen));
    setScriptValue(cut.c_str());
    if (!self) return false;
  }
  autoSize();
  return true;
}

void GuiTextCtrl::onSleep() {
  // Own teardown first: the script's "onSleep" may delete the control.
  mFont.purge();
  Parent::onSleep();
}

void GuiTextCtrl::onPreRender() {
  if (isEmpty(getVariableName())) return;
  const char* value = getVariable();
  // Exact comparison: a change of letter case alone must show too.
  if (!isEmpty(value) && std::strcmp(value, mText) != 0) setText(value);
}

void GuiTextCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (mProfile) {
    const ColorI& c = mProfile->mFontColor;
    qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
    renderJustifiedText(offset, getExtent(), mText);
  }
  renderChildControls(offset, updateRect);
}

const char* GuiTextCtrl::getScriptValue() { return getText(); }

void GuiTextCtrl::setScriptValue(const char* value) { setText(value); }

void GuiTextCtrl::setText(const char* text) {
  // Before onAdd (fields of a GUI file) the text only waits in the field:
  // writing the bound variable then would overwrite it with that text.
  if (!isProperlyAdded()) return;
  if (text) {
    const size_t n = cutLength(text, MAX_STRING_LENGTH);
    std::memmove(mText, text, n);
    mText[n] = 0;
  }
  mText[MAX_STRING_LENGTH] = 0;
  // A control left without any profile keeps the text only.
  GuiControlProfile* profile = mProfile;
  if (!profile) return;
  // Holding a reference keeps the profile's font loaded while we measure.
  profile->incRefCount();
  takeProfileFont();
  if (!mFont.isNull()) {
    autoSize();
    setVariable(mText);
    setUpdate();
  }
  profile->decRefCount();
}

void GuiTextCtrl::setTextIDIndex(S32 index) {
  if (const UTF8* text = getLocalizedString(index)) setText(text);
}

void GuiTextCtrl::setTextID(const char* variableName) {
  if (isEmpty(variableName)) return;
  const S32 index = Con::getIntVariable(variableName, -1);
  if (index == -1) return;
  mInitialTextID = StringTable->insert(variableName);
  setTextIDIndex(index);
}

GFont* GuiTextCtrl::getFont() const { return mFont.getPointer(); }
