#include "gui/controls/guiTextCtrl.h"

#include <cstring>

#include "console/console.h"
#include "core/stringTable.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiTextCtrl);

namespace {
bool isEmpty(const char* s) { return !s || !*s; }
}  // namespace

GuiTextCtrl::GuiTextCtrl() {
  mInitialText = StringTable->insert("");
  mInitialTextID = StringTable->insert("");
}

GuiTextCtrl::~GuiTextCtrl() { mFont.purge(); }

void GuiTextCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("text", TypeCaseString, Offset(mInitialText, GuiTextCtrl));
  addField("textID", TypeString, Offset(mInitialTextID, GuiTextCtrl));
  addField("maxLength", TypeS32, Offset(mMaxStrLen, GuiTextCtrl));
}

bool GuiTextCtrl::onAdd() {
  if (!Parent::onAdd()) return false;
  setText(mInitialText);
  return true;
}

void GuiTextCtrl::inspectPostApply() {
  Parent::inspectPostApply();
  setText(mInitialText);
}

bool GuiTextCtrl::onWake() {
  if (!Parent::onWake()) return false;
  mFont = mProfile ? mProfile->mFont : Resource<GFont>();
  if (mFont.isNull()) {
    Con::errorf("GuiTextCtrl::onWake() - %s: the profile has no font", getIdString());
    // Undo the base wake so that the profile count stays balanced.
    Parent::onSleep();
    return false;
  }
  if (!isEmpty(mInitialTextID)) setTextID(mInitialTextID);
  return true;
}

void GuiTextCtrl::onSleep() {
  // Own teardown first: the script's "onSleep" may delete the control.
  mFont.purge();
  Parent::onSleep();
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
  if (!text) text = "";
  const S32 limit = (mMaxStrLen > 0 && mMaxStrLen < MAX_STRING_LENGTH) ? mMaxStrLen : MAX_STRING_LENGTH;
  size_t n = std::strlen(text);
  if (n > size_t(limit)) {
    n = size_t(limit);
    // Never end inside a UTF-8 sequence.
    while (n > 0 && (U8(text[n]) & 0xC0) == 0x80) n--;
  }
  std::memcpy(mText, text, n);
  mText[n] = 0;
  setUpdate();
}

void GuiTextCtrl::setTextID(S32 id) {
  if (const UTF8* text = getLocalizedString(id)) setText(text);
}

void GuiTextCtrl::setTextID(const char* id) {
  // A text id is the name of a console variable holding the string index.
  const S32 index = Con::getIntVariable(id, -1);
  if (index != -1) {
    mInitialTextID = StringTable->insert(id);
    setTextID(index);
  }
}

ConsoleMethod(GuiTextCtrl, setText, void, 1, 1, "(text)") { object->setText(argv[2]); }
ConsoleMethod(GuiTextCtrl, getText, const char*, 0, 0, "()") { return object->getText(); }
ConsoleMethod(GuiTextCtrl, setTextID, void, 1, 1, "(id) Text from the language table.") { object->setTextID(argv[2]); }

GFont* GuiTextCtrl::getFont() const { return mFont.getPointer(); }
