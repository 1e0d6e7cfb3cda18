/*
 * Turns mouse, accelerator and key events into clicks and keeps the pressed, hover and on flags
 * that derived buttons draw from. A press sets mDepressed, and a release with the flag still set
 * calls onAction, which changes the toggle or radio state before it calls the script's onClick.
 * Radio buttons keep one choice per group by messaging their siblings. Scripts can delete the
 * button in a callback, so code after one must test isRemoved before it uses members.
 */
#include "gui/buttons/guiButtonBaseCtrl.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiTypes.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiButtonBaseCtrl);

void setDrawColor(const ColorI& color) {
  qglSetModulationColor(ColorF(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f));
}

namespace {
const EnumTable::Enums kButtonTypeEnums[] = {
    {GuiButtonBaseCtrl::ButtonTypePush, "PushButton"},
    {GuiButtonBaseCtrl::ButtonTypeCheck, "ToggleButton"},
    {GuiButtonBaseCtrl::ButtonTypeRadio, "RadioButton"},
};
const EnumTable kButtonTypeTable(kButtonTypeEnums);
}  // namespace

GuiButtonBaseCtrl::GuiButtonBaseCtrl() {
  mButtonText = StringTable->insert("Button", true);
  mButtonTextID = StringTable->insert("");
  mActive = true;
}

void GuiButtonBaseCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("GuiButtonBaseCtrl");
  addField("text", TypeCaseString, Offset(mButtonText, GuiButtonBaseCtrl));
  addField("textID", TypeString, Offset(mButtonTextID, GuiButtonBaseCtrl));
  addField("groupNum", TypeS32, Offset(mRadioGroup, GuiButtonBaseCtrl));
  addField("buttonType", TypeEnum, Offset(mButtonType, GuiButtonBaseCtrl), 1, &kButtonTypeTable);
  addField("useMouseEvents", TypeBool, Offset(mUseMouseEvents, GuiButtonBaseCtrl));
  endGroup("GuiButtonBaseCtrl");
}

bool GuiButtonBaseCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // The console variable decides the state at wake; an unset one gives off.
  if (mConsoleVariable && mConsoleVariable[0]) mStateOn = Con::getBoolVariable(mConsoleVariable, false);
  // A usable text ID replaces the caption given by the text field.
  if (mButtonTextID && mButtonTextID[0]) setTextID(mButtonTextID);
  return true;
}

// ---- text

void GuiButtonBaseCtrl::setText(const char* text) { mButtonText = StringTable->insert(text ? text : "", true); }

void GuiButtonBaseCtrl::setTextID(S32 id) {
  if (const UTF8* text = getLocalizedString(id)) setText(text);
}

void GuiButtonBaseCtrl::setTextID(const char* varName) {
  S32 id = Con::getIntVariable(varName, -1);
  // Returns before the name is stored, so a global without a number leaves both the caption and
  // the former text ID alone.
  if (id == -1) return;
  mButtonTextID = StringTable->insert(varName);
  setTextID(id);
}

// ---- state

void GuiButtonBaseCtrl::setStateOn(bool on) {
  // An inactive button ignores the call; a push button has no state to set and is merely redrawn.
  if (!mActive) return;
  if (mButtonType == ButtonTypeCheck) {
    mStateOn = on;
  } else if (mButtonType == ButtonTypeRadio) {
    // The message turns the other radio buttons of the group off. The assignment follows it so
    // that the requested value stands even if the message also reaches this button, where
    // onMessage would set it on.
    messageSiblings(mRadioGroup);
    mStateOn = on;
  }
  setUpdate();
}

const char* GuiButtonBaseCtrl::getScriptValue() { return mStateOn ? "1" : "0"; }

void GuiButtonBaseCtrl::setScriptValue(const char* value) {
  // Unlike setStateOn, this works on an inactive button and any button type, writes the console
  // variable and sends no message to a radio group.
  mStateOn = Platform::atob(value);
  if (mConsoleVariable && mConsoleVariable[0]) setVariable(mStateOn ? "1" : "0");
  setUpdate();
}

void GuiButtonBaseCtrl::playSound(bool buttonDown) {
  if (!mProfile) return;
  AudioProfile* sound = buttonDown ? mProfile->mSoundButtonDown.getObject() : mProfile->mSoundButtonOver.getObject();
  if (!sound) return;
  alxPlayHandle(alxCreateSourceFromProfile(sound));
}

// ---- mouse

void GuiButtonBaseCtrl::onMouseDown(const GuiEvent&) {
  if (!mActive) return;
  if (mProfile && mProfile->mCanKeyFocus) setFirstResponder();
  playSound(true);
  // Locking the mouse tells the control under it that the mouse left.
  mouseLock();
  if (isRemoved()) return;
  // Set after the lock, so that a leave event sent to this button while locking cannot clear the
  // new press.
  mDepressed = true;
  setUpdate();
}

// The callbacks below may delete the button or its dialog: the caller holds
// the button, which stops at isRemoved() before touching its state again.
void GuiButtonBaseCtrl::onMouseUp(const GuiEvent&) {
  if (!mActive) return;
  mouseUnlock();
  if (isRemoved()) return;
  setUpdate();
  // Only a press that began here and never left the button clicks it.
  if (mDepressed) onAction();
  if (isRemoved()) return;
  mDepressed = false;
}

void GuiButtonBaseCtrl::onMouseEnter(const GuiEvent&) {
  setUpdate();
  if (mUseMouseEvents) callIfDefined("onMouseEnter");
  if (isRemoved()) return;
  // Coming in with the mouse locked counts as a press and plays no hover sound.
  if (isMouseLocked()) {
    mDepressed = true;
    mMouseOver = true;
  } else {
    if (mActive) playSound(false);
    mMouseOver = true;
  }
}

void GuiButtonBaseCtrl::onMouseLeave(const GuiEvent&) {
  // This test must come before mouseUnlock: once the lock is gone it would fail, and the press
  // would survive the mouse leaving.
  if (isMouseLocked()) mDepressed = false;
  mouseUnlock();
  setUpdate();
  if (mUseMouseEvents) callIfDefined("onMouseLeave");
  if (isRemoved()) return;
  mMouseOver = false;
}

void GuiButtonBaseCtrl::onRightMouseUp(const GuiEvent& event) {
  callIfDefined("onRightClick");
  if (isRemoved()) return;
  Parent::onRightMouseUp(event);
}

// ---- accelerator and keys

void GuiButtonBaseCtrl::acceleratorKeyPress(U32) {
  if (!mActive) return;
  mDepressed = true;
  if (mProfile && mProfile->mTabable) setFirstResponder();
}

void GuiButtonBaseCtrl::acceleratorKeyRelease(U32) {
  if (!mActive) return;
  if (mDepressed) {
    // Cleared before the click, so onClick already finds the button released; after a mouse click
    // the flag is cleared once onAction has returned.
    mDepressed = false;
    onAction();
    if (isRemoved()) return;
  }
  setUpdate();
}

namespace {
bool isClickKey(const GuiEvent& event) {
  return (event.keyCode == KEY_RETURN || event.keyCode == KEY_SPACE) && event.modifier == 0;
}
}  // namespace

bool GuiButtonBaseCtrl::onKeyDown(const GuiEvent& event) {
  // An inactive button reports the key as handled and does not pass it to the base class.
  if (!mActive) return true;
  if (isClickKey(event)) {
    playSound(true);
    return true;
  }
  return Parent::onKeyDown(event);
}

bool GuiButtonBaseCtrl::onKeyUp(const GuiEvent& event) {
  if (!mActive) return true;
  // Key down does not press the button: Return and Space click it only while
  // the mouse or the accelerator holds it down.
  if (isClickKey(event) && mDepressed) {
    // Returns straight after the click, as onAction may have deleted the button.
    onAction();
    return true;
  }
  return Parent::onKeyUp(event);
}

// ---- the click

void GuiButtonBaseCtrl::onAction() {
  if (!mActive) return;
  if (mButtonType == ButtonTypeCheck) {
    // State and console variable change before onClick runs, so the script reads the new value: a
    // toggle at off has "1" in its variable by then.
    mStateOn = !mStateOn;
    if (mConsoleVariable && mConsoleVariable[0]) setVariable(mStateOn ? "1" : "0");
  } else if (mButtonType == ButtonTypeRadio) {
    // Set before the message goes out; should the message come back to this button, onMessage
    // finds itself the sender and keeps it on.
    mStateOn = true;
    messageSiblings(mRadioGroup);
  }
  setUpdate();
  callIfDefined("onClick");
  if (isRemoved()) return;
  Parent::onAction();
}

void GuiButtonBaseCtrl::onMessage(GuiControl* sender, S32 message) {
  Parent::onMessage(sender, message);
  // The message number is the group number. When a button of group 3 is clicked, 3 is sent, and
  // radio buttons of group 3 other than the sender go off; other groups and button types ignore
  // it.
  if (message == mRadioGroup && mButtonType == ButtonTypeRadio) {
    setUpdate();
    mStateOn = (sender == this);
  }
}

// ---- script methods

ConsoleMethod(GuiButtonBaseCtrl, performClick, void, 0, 0, "() Clicks the button as a completed mouse click does.") {
  // Goes straight to the action, with no press, mouse lock or sound.
  object->onAction();
}

ConsoleMethod(GuiButtonBaseCtrl, setText, void, 1, 1, "(text) Sets the caption.") { object->setText(argv[2]); }

ConsoleMethod(GuiButtonBaseCtrl, setTextID, void, 1, 1,
              "(varName) Takes the caption from the language table entry the named global holds.") {
  object->setTextID(argv[2]);
}

ConsoleMethod(GuiButtonBaseCtrl, getText, const char*, 0, 0, "() The caption.") { return object->getText(); }

ConsoleMethod(GuiButtonBaseCtrl, setStateOn, void, 1, 1, "(bool) Sets the toggle or radio state; no command runs.") {
  object->setStateOn(Platform::atob(argv[2]));
}
