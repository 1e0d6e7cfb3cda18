#include "gui/controls/guiTextCtrl.h"

#include <cstring>

#include "console/console.h"
#include "core/stringTable.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiTextCtrl);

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

bool GuiTextCtrl::onWake() { return Parent::onWake(); }

void GuiTextCtrl::onSleep() {
  Parent::onSleep();
  mFont.purge();
}

void GuiTextCtrl::onRender(Point2I offset, const RectI& updateRect) { Parent::onRender(offset, updateRect); }

const char* GuiTextCtrl::getScriptValue() { return getText(); }

void GuiTextCtrl::setScriptValue(const char* value) { setText(value); }

void GuiTextCtrl::setText(const char* text) {
  if (!text) text = "";
  std::strncpy(mText, text, MAX_STRING_LENGTH);
  mText[MAX_STRING_LENGTH] = 0;
}

void GuiTextCtrl::setTextID(S32 id) { (void)id; }
void GuiTextCtrl::setTextID(const char* id) { (void)id; }

GFont* GuiTextCtrl::getFont() const { return mFont.getPointer(); }
