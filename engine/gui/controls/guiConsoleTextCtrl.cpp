#include "gui/controls/guiConsoleTextCtrl.h"

#include <string>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiConsoleTextCtrl);

GuiConsoleTextCtrl::GuiConsoleTextCtrl() = default;

GuiConsoleTextCtrl::~GuiConsoleTextCtrl() { mFont.purge(); }

void GuiConsoleTextCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("GuiConsoleTextCtrl");
  addField("expression", TypeCaseString, Offset(mExpression, GuiConsoleTextCtrl));
  endGroup("GuiConsoleTextCtrl");
}

bool GuiConsoleTextCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // Without a profile (GuiDefaultProfile deleted) no result text is drawn.
  if (mProfile) mFont = mProfile->mFont;
  return true;
}

void GuiConsoleTextCtrl::onSleep() {
  Parent::onSleep();
  mFont.purge();
}

const char* GuiConsoleTextCtrl::getScriptValue() { return mExpression ? mExpression : ""; }

void GuiConsoleTextCtrl::setScriptValue(const char* value) { setExpression(value); }

void GuiConsoleTextCtrl::setExpression(const char* text) {
  mExpression = StringTable->insert(text ? text : "", true);
  if (mProfile) {
    GuiControlProfile* profile = mProfile;
    profile->incRefCount();
    mFont = profile->mFont;
    setUpdate();
    profile->decRefCount();
  }
}

void GuiConsoleTextCtrl::prepareCode() {
  // The field may be written directly, so the text is compared each frame;
  // interned strings make that a pointer test.
  if (mCompiledFor == mExpression) return;
  mCompiledFor = mExpression;
  mResultText.clear();
  std::string source = "$temp = ";
  source += mExpression;
  source += ";";
  // A text that does not compile is reported here, once, and not tried
  // again until it changes.
  mCompileCount++;
  mCode.compile(source.c_str());
}

void GuiConsoleTextCtrl::onPreRender() {
  if (!mExpression || !*mExpression) return;
  prepareCode();
  if (!mCode.isCompiled()) return;

  // The expression may delete this control (and with it the held code, which
  // the run keeps alive until it returns).
  SimObjectPtr<GuiConsoleTextCtrl> self(this);
  mCode.run();
  if (!self) return;
  mResultText = Con::getVariable("$temp");

  if (mResultText.empty() || !mProfile) return;
  GFont* font = mFont.getPointer();
  if (!font) return;
  const S32 textW = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(mResultText.c_str())));
  const S32 fontH = S32(font->getHeight());
  Point2I ext = getExtent();
  if (mProfile->mAutoSizeWidth) {
    ext.x = textW + 4;
    if (mProfile->mAutoSizeHeight) ext.y = fontH + 4;
  } else if (mProfile->mAutoSizeHeight) {
    ext.y = fontH + 4;
  } else {
    return;
  }
  if (ext != getExtent()) resize(getPosition(), ext);
}

void GuiConsoleTextCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const RectI box(offset, getExtent());
  qglDrawRectFill(box, ColorI(255, 255, 255, 255));
  qglDrawRect(box, ColorI(0, 0, 0, 0));
  GFont* font = mFont.getPointer();
  if (!mResultText.empty() && font && mProfile) {
    const S32 w = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(mResultText.c_str())));
    S32 x = 2;
    if (mProfile->mAlignment == GuiJustifyRight) x = getExtent().x - w - 2;
    else if (mProfile->mAlignment == GuiJustifyCenter) x = (getExtent().x - w) / 2;
    const ColorI& c = mProfile->mFontColor;
    qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
    qglDrawText(font, Point2I(offset.x + x, offset.y), reinterpret_cast<const UTF8*>(mResultText.c_str()),
                mProfile->mFontColors);
  }
  renderChildControls(offset, updateRect);
}
