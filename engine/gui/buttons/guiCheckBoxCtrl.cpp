/*
 * Draws a check box and its caption, and runs its clicks in two modes. Without mUseInactiveState
 * the calls go to the base button. With it, mActive becomes part of the value, so the handlers
 * here repeat the base steps without refusing an inactive box, and scripts read "-1", "0" or "1".
 */
#include "gui/buttons/guiCheckBoxCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "gui/core/guiTypes.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiCheckBoxCtrl);
IMPLEMENT_CONOBJECT(GuiRadioCtrl);

GuiCheckBoxCtrl::GuiCheckBoxCtrl() {
  mBounds.extent.set(140, 30);
  mButtonType = ButtonTypeCheck;
  mStateOn = false;
}

GuiRadioCtrl::GuiRadioCtrl() { mButtonType = ButtonTypeRadio; }

void GuiCheckBoxCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("useInactiveState", TypeBool, Offset(mUseInactiveState, GuiCheckBoxCtrl));
}

bool GuiCheckBoxCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // Prepares the profile's rectangles, which onRender reads from mBitmapArrayRects.
  if (mProfile) mProfile->constructBitmapArray();
  return true;
}

void GuiCheckBoxCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (mProfile) {
    const ColorI& fontColor = mMouseOver ? mProfile->mFontColorHL : mProfile->mFontColor;
    qglClearModulationColor();
    S32 textX = offset.x;
    const Vector<RectI>& rects = mProfile->mBitmapArrayRects;
    if (rects.size() >= 4 && mProfile->mTextureHandle) {
      // Pressing adds 2 to the off or on index, so on and pressed gives 1 + 2 = 3; an inactive box
      // uses 2 whatever its other flags are.
      const S32 index = !mActive ? 2 : (mStateOn ? 1 : 0) + (mDepressed ? 2 : 0);
      // Centres the box vertically: one 14 high in a control 30 high starts 8 below the top.
      const S32 y = offset.y + (mBounds.extent.y - rects[0].extent.y) / 2;
      qglDrawBitmapSubRect(mProfile->mTextureHandle.getObject(), Point2I(offset.x + mIndent, y), rects[index]);
      // The caption starts 2 pixels after the box: indent 4 and a box 14 wide put it at 20.
      textX = offset.x + mIndent + rects[0].extent.x + 2;
    }
    if (mButtonText && mButtonText[0]) {
      setDrawColor(fontColor);
      renderJustifiedText(Point2I(textX, offset.y),
                          Point2I(mBounds.extent.x - mBounds.extent.y, mBounds.extent.y), mButtonText);
    }
  }
  renderChildControls(offset, updateRect);
}

const char* GuiCheckBoxCtrl::getScriptValue() {
  // The indeterminate state hides the stored on value from scripts.
  if (mUseInactiveState && !mActive) return "-1";
  return Parent::getScriptValue();
}

void GuiCheckBoxCtrl::onMouseDown(const GuiEvent& event) {
  if (!mUseInactiveState) {
    Parent::onMouseDown(event);
    return;
  }
  // The indeterminate box still takes clicks.
  if (mProfile && mProfile->mCanKeyFocus) setFirstResponder();
  playSound(true);
  mouseLock();
  if (isRemoved()) return;
  mDepressed = true;
  setUpdate();
}

void GuiCheckBoxCtrl::onMouseUp(const GuiEvent& event) {
  if (!mUseInactiveState) {
    Parent::onMouseUp(event);
    return;
  }
  mouseUnlock();
  if (isRemoved()) return;
  setUpdate();
  if (mDepressed) onAction();
  if (isRemoved()) return;
  mDepressed = false;
}

void GuiCheckBoxCtrl::onAction() {
  if (!mUseInactiveState) {
    Parent::onAction();
    return;
  }
  if (mButtonType == ButtonTypeCheck) {
    // inactive -> on -> off -> inactive
    if (!mActive) {
      // The flag has to change here, since a click on an indeterminate box is what makes it active
      // again.
      mActive = true;
      mStateOn = true;
    } else if (mStateOn) {
      mStateOn = false;
    } else {
      mActive = false;
    }
    // The variable has two values for three states: both off and indeterminate write "0".
    if (mConsoleVariable && mConsoleVariable[0]) setVariable(mStateOn ? "1" : "0");
    // This path bypasses the base onAction, so it runs the command itself, after the variable
    // holds the new state.
    if (mConsoleCommand && mConsoleCommand[0]) Con::evaluate(mConsoleCommand, false);
    // The command may delete the box or its dialog.
    if (isRemoved()) return;
  }
  setUpdate();
  callIfDefined("onClick");
}

void GuiCheckBoxCtrl::setStateOn(S32 state) {
  if (!mUseInactiveState) {
    Parent::setStateOn(state != 0);
    return;
  }
  if (state < 0) {
    // The on value stays as it was while the box shows inactive.
    setActive(false);
    // The base setStateOn returns at once for an inactive button, which is why the stored value
    // survives this call.
    Parent::setStateOn(false);
  } else {
    // Activation comes first, or the base would ignore the new state.
    setActive(true);
    Parent::setStateOn(state > 0);
  }
}

ConsoleMethod(GuiCheckBoxCtrl, setStateOn, void, 1, 1,
              "(\"true\", \"false\" or a number) Sets the state; a negative number makes the box indeterminate.") {
  const char* arg = argv[2];
  if (Platform::strICmp(arg, "true") == 0 || Platform::strICmp(arg, "false") == 0) {
    const bool on = Platform::strICmp(arg, "true") == 0;
    if (object->getUseInactiveState()) object->setActive(true);
    // The qualified name reaches the bool version, which setStateOn(S32) hides in this class.
    object->GuiButtonBaseCtrl::setStateOn(on);
  } else {
    object->setStateOn(Platform::atoi(arg));
  }
}
