#include "gui/core/guiControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/editor/guiEditCtrl.h"
#include "math/mathTypes.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "sim/actionMap.h"

IMPLEMENT_CONOBJECT(GuiControl);

S32 GuiControl::smPlatformCursorId = -1;
bool GuiControl::smDesignTime = false;
GuiEditCtrl* GuiControl::smEditorHandle = nullptr;
GuiControl* GuiControl::smTabPrevCursor = nullptr;
GuiControl* GuiControl::smTabNextCursor = nullptr;

namespace {
const EnumTable::Enums kHorizEnums[] = {
    {GuiControl::horizResizeRight, "right"},   {GuiControl::horizResizeWidth, "width"},
    {GuiControl::horizResizeLeft, "left"},     {GuiControl::horizResizeCenter, "center"},
    {GuiControl::horizResizeRelative, "relative"},
};
const EnumTable kHorizTable(kHorizEnums);

const EnumTable::Enums kVertEnums[] = {
    {GuiControl::vertResizeBottom, "bottom"}, {GuiControl::vertResizeHeight, "height"},
    {GuiControl::vertResizeTop, "top"},       {GuiControl::vertResizeCenter, "center"},
    {GuiControl::vertResizeRelative, "relative"},
};
const EnumTable kVertTable(kVertEnums);

StringTableEntry emptyString() { return StringTable->insert(""); }
bool isEmpty(const char* s) { return !s || !*s; }
}  // namespace

GuiControl::GuiControl() : Parent(3) {
  mScriptFile = CodeBlock::getCurrentCodeBlockName();
  mLangTableName = emptyString();
  mConsoleVariable = emptyString();
  mConsoleCommand = emptyString();
  mAltConsoleCommand = emptyString();
  mAcceleratorKey = emptyString();
  mTooltip = emptyString();
  setCanSaveDynamicFields(false);
}

GuiControl::~GuiControl() = default;

void GuiControl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("Gui Editing");
  addField("isContainer", TypeBool, Offset(mIsContainer, GuiControl));
  endGroup("Gui Editing");

  addGroup("GuiControl");
  addField("Profile", TypeGuiProfile, Offset(mProfile, GuiControl));
  addField("HorizSizing", TypeEnum, Offset(mHorizSizing, GuiControl), 1, &kHorizTable);
  addField("VertSizing", TypeEnum, Offset(mVertSizing, GuiControl), 1, &kVertTable);
  addField("Position", TypePoint2I, Offset(mBounds.point, GuiControl));
  addField("Extent", TypePoint2I, Offset(mBounds.extent, GuiControl));
  addField("MinExtent", TypePoint2I, Offset(mMinExtent, GuiControl));
  addField("canSave", TypeBool, Offset(mCanSave, GuiControl));
  addField("Visible", TypeBool, Offset(mVisible, GuiControl));
  addDeprecatedField("Modal");
  addDeprecatedField("SetFirstResponder");
  addField("Variable", TypeString, Offset(mConsoleVariable, GuiControl));
  addField("Command", TypeString, Offset(mConsoleCommand, GuiControl));
  addField("AltCommand", TypeString, Offset(mAltConsoleCommand, GuiControl));
  addField("Accelerator", TypeString, Offset(mAcceleratorKey, GuiControl));
  endGroup("GuiControl");

  addGroup("ToolTip");
  addField("tooltipprofile", TypeGuiProfile, Offset(mTooltipProfile, GuiControl));
  addField("tooltip", TypeString, Offset(mTooltip, GuiControl));
  addField("hovertime", TypeS32, Offset(mHoverTime, GuiControl));
  endGroup("ToolTip");

  addGroup("Localization");
  addField("langTableMod", TypeString, Offset(mLangTableName, GuiControl));
  endGroup("Localization");
}

const char* GuiControl::callIfDefined(const char* method) {
  if (!isMethod(method)) return "";
  return Con::executef(this, 1, method);
}

// ---------------------------------------------------------------------------
// Lifecycle

bool GuiControl::onAdd() {
  if (!Parent::onAdd()) return false;
  if (std::strcmp(getClassName(), "GuiControl") == 0) mIsContainer = true;
  mBounds.extent.x = std::max(mBounds.extent.x, mMinExtent.x);
  mBounds.extent.y = std::max(mBounds.extent.y, mMinExtent.y);
  if (SimGroup* guiGroup = Sim::getGuiGroup()) guiGroup->addObject(this);
  callIfDefined("onAdd");
  return true;
}

void GuiControl::onRemove() {
  callIfDefined("onRemove");
  clearFirstResponder();
  Parent::onRemove();
  if (GuiControl* parent = getParent()) parent->onChildRemoved(this);
}

bool GuiControl::onWake() {
  return false;
}

void GuiControl::onSleep() {}

void GuiControl::inspectPreApply() {}
void GuiControl::inspectPostApply() {}

void GuiControl::write(Stream& stream, U32 tabStop, U32 flags) {
  for (GuiControl* c = this; c; c = c->getParent())
    if (!c->mCanSave) return;
  Parent::write(stream, tabStop, flags);
}

// ---------------------------------------------------------------------------
// Tree

void GuiControl::addObject(SimObject* obj) {
  GuiControl* ctrl = dynamic_cast<GuiControl*>(obj);
  if (!ctrl || ctrl->getGroup() == this) return;
  Parent::addObject(ctrl);
  if (mAwake) ctrl->awaken();
  onChildAdded(ctrl);
}

void GuiControl::removeObject(SimObject* obj) {
  if (GuiControl* ctrl = dynamic_cast<GuiControl*>(obj); ctrl && mAwake) ctrl->sleep();
  Parent::removeObject(obj);
}

GuiControl* GuiControl::getParent() const { return dynamic_cast<GuiControl*>(getGroup()); }

GuiCanvas* GuiControl::getRoot() const {
  const GuiControl* top = this;
  for (GuiControl* p = getParent(); p; p = p->getParent()) top = p;
  if (top == this) return nullptr;
  return dynamic_cast<GuiCanvas*>(const_cast<GuiControl*>(top));
}

Point2I GuiControl::localToGlobalCoord(const Point2I& src) const {
  Point2I ret = src;
  for (const GuiControl* c = this; c; c = c->getParent()) ret += c->getPosition();
  return ret;
}

Point2I GuiControl::globalToLocalCoord(const Point2I& src) const {
  Point2I ret = src;
  for (const GuiControl* c = this; c; c = c->getParent()) ret -= c->getPosition();
  return ret;
}

void GuiControl::awaken() {}
void GuiControl::sleep() {}
void GuiControl::preRender() {}
void GuiControl::renderChildControls(Point2I offset, const RectI& updateRect) {
  (void)offset;
  (void)updateRect;
}
void GuiControl::setUpdateRegion(Point2I pos, Point2I ext) {
  GuiCanvas* root = getRoot();
  if (!root) return;
  root->addUpdateRegion(localToGlobalCoord(pos), ext);
}
bool GuiControl::cursorInControl() {
  GuiCanvas* root = getRoot();
  if (!root) return false;
  RectI global(localToGlobalCoord(Point2I(0, 0)), getExtent());
  return global.pointInRect(root->getCursorPos());
}
void GuiControl::messageSiblings(S32 message) {
  GuiControl* parent = getParent();
  if (!parent) return;
  parent->forEach([&](SimObject* obj) {
    GuiControl* ctrl = dynamic_cast<GuiControl*>(obj);
    if (ctrl && ctrl != this) ctrl->onMessage(this, message);
  });
}

void GuiControl::mouseLock() {
  if (GuiCanvas* root = getRoot()) root->mouseLock(this);
}
void GuiControl::mouseLockFor(GuiControl* lockingControl) {
  if (GuiCanvas* root = getRoot()) root->mouseLock(lockingControl);
}
void GuiControl::mouseUnlock() {
  if (GuiCanvas* root = getRoot()) root->mouseUnlock(this);
}
bool GuiControl::isMouseLocked() {
  GuiCanvas* root = getRoot();
  return root && root->getMouseLockedControl() == this;
}

// ---------------------------------------------------------------------------
// Virtual slots (bodies filled in below the skeleton)

void GuiControl::setVisible(bool value) { mVisible = value; }
void GuiControl::getScrollLineSizes(U32& rowHeight, U32& columnWidth) {
  rowHeight = 30;
  columnWidth = 30;
}
void GuiControl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent) {
  (void)cursor;
  (void)showCursor;
  (void)lastGuiEvent;
}
void GuiControl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  mBounds.set(newPosition, newExtent);
}
void GuiControl::setPosition(const Point2I& newPosition) { resize(newPosition, getExtent()); }
void GuiControl::setExtent(const Point2I& newExtent) { resize(getPosition(), newExtent); }
void GuiControl::setBounds(const RectI& bounds) { resize(bounds.point, bounds.extent); }
void GuiControl::setLeft(S32 newLeft) { resize(Point2I(newLeft, getTop()), getExtent()); }
void GuiControl::setTop(S32 newTop) { resize(Point2I(getLeft(), newTop), getExtent()); }
void GuiControl::setWidth(S32 newWidth) { resize(getPosition(), Point2I(newWidth, getHeight())); }
void GuiControl::setHeight(S32 newHeight) { resize(getPosition(), Point2I(getWidth(), newHeight)); }
void GuiControl::onChildResized(GuiControl* child) { (void)child; }
void GuiControl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  (void)oldParentExtent;
  (void)newParentExtent;
}
void GuiControl::onRender(Point2I offset, const RectI& updateRect) {
  (void)offset;
  (void)updateRect;
}
bool GuiControl::renderTooltip(Point2I cursorPos, const char* tipText) {
  (void)cursorPos;
  (void)tipText;
  return false;
}
void GuiControl::setUpdate() { setUpdateRegion(Point2I(0, 0), getExtent()); }
void GuiControl::onPreRender() {}
void GuiControl::onChildRemoved(GuiControl* child) { (void)child; }
void GuiControl::onChildAdded(GuiControl* child) { (void)child; }
const char* GuiControl::getScriptValue() { return nullptr; }
void GuiControl::setScriptValue(const char* value) { (void)value; }
bool GuiControl::pointInControl(const Point2I& parentCoordPoint) { return mBounds.pointInRect(parentCoordPoint); }
GuiControl* GuiControl::findHitControl(const Point2I& pt, S32 initialLayer) {
  (void)pt;
  (void)initialLayer;
  return this;
}
bool GuiControl::onInputEvent(const InputEvent& event) {
  (void)event;
  return false;
}
void GuiControl::onMouseUp(const GuiEvent&) {}
void GuiControl::onMouseDown(const GuiEvent&) {}
void GuiControl::onMouseMove(const GuiEvent&) {}
void GuiControl::onMouseDragged(const GuiEvent&) {}
void GuiControl::onMouseEnter(const GuiEvent&) {}
void GuiControl::onMouseLeave(const GuiEvent&) {}
bool GuiControl::onMouseWheelUp(const GuiEvent&) { return false; }
bool GuiControl::onMouseWheelDown(const GuiEvent&) { return false; }
void GuiControl::onRightMouseDown(const GuiEvent&) {}
void GuiControl::onRightMouseUp(const GuiEvent&) {}
void GuiControl::onRightMouseDragged(const GuiEvent&) {}
void GuiControl::onMiddleMouseDown(const GuiEvent&) {}
void GuiControl::onMiddleMouseUp(const GuiEvent&) {}
void GuiControl::onMiddleMouseDragged(const GuiEvent&) {}
bool GuiControl::onTouchDown(const GuiEvent&, const Point2I&, U32) { return false; }
bool GuiControl::onTouchReserved1(const GuiEvent&, const Point2I&, U32) { return false; }
bool GuiControl::onTouchReserved2(const GuiEvent&, const Point2I&, U32) { return false; }
bool GuiControl::onTouchReserved3(const GuiEvent&, const Point2I&, U32) { return false; }
GuiControl* GuiControl::findFirstTabable() { return nullptr; }
GuiControl* GuiControl::findLastTabable(bool) { return nullptr; }
GuiControl* GuiControl::findPrevTabable(GuiControl*, bool) { return nullptr; }
GuiControl* GuiControl::findNextTabable(GuiControl*, bool) { return nullptr; }
bool GuiControl::controlIsChild(GuiControl* child) { return child == this; }
void GuiControl::setFirstResponder() {}
void GuiControl::setFirstResponder(GuiControl* firstResponder) { (void)firstResponder; }
void GuiControl::makeFirstResponder(bool value) { (void)value; }
void GuiControl::onLoseFirstResponder() { setUpdate(); }
void GuiControl::buildAcceleratorMap() {}
void GuiControl::acceleratorKeyPress(U32) { onAction(); }
void GuiControl::acceleratorKeyRelease(U32) {}
bool GuiControl::onKeyDown(const GuiEvent&) { return false; }
bool GuiControl::onKeyUp(const GuiEvent&) { return false; }
bool GuiControl::onKeyRepeat(const GuiEvent& event) { return onKeyDown(event); }
void GuiControl::onAction() {}
void GuiControl::onMessage(GuiControl*, S32) {}
void GuiControl::onDialogPush() { callIfDefined("onDialogPush"); }
void GuiControl::onDialogPop() { callIfDefined("onDialogPop"); }

void GuiControl::clearFirstResponder() {}
bool GuiControl::isFirstResponder() { return false; }

void GuiControl::setSizing(S32 horz, S32 vert) {
  mHorizSizing = horz;
  mVertSizing = vert;
}
void GuiControl::setControlProfile(GuiControlProfile* prof) { mProfile = prof; }
void GuiControl::setActive(bool value) { mActive = value; }

bool GuiControl::setFieldByName(const char* fieldName, const char* value) {
  const Field* field = findField(StringTable->insert(fieldName));
  if (!field) return false;
  setDataField(field->pFieldname, nullptr, value);
  return true;
}

void GuiControl::setVariable(const char* value) {
  if (!isEmpty(mConsoleVariable)) Con::setVariable(mConsoleVariable, value);
}
void GuiControl::setIntVariable(S32 value) {
  if (!isEmpty(mConsoleVariable)) Con::setIntVariable(mConsoleVariable, value);
}
void GuiControl::setFloatVariable(F32 value) {
  if (!isEmpty(mConsoleVariable)) Con::setFloatVariable(mConsoleVariable, value);
}
const char* GuiControl::getVariable() {
  return isEmpty(mConsoleVariable) ? nullptr : Con::getVariable(mConsoleVariable);
}
S32 GuiControl::getIntVariable() { return isEmpty(mConsoleVariable) ? 0 : Con::getIntVariable(mConsoleVariable); }
F32 GuiControl::getFloatVariable() {
  return isEmpty(mConsoleVariable) ? 0.0f : Con::getFloatVariable(mConsoleVariable);
}
void GuiControl::setVariableName(const char* name) { mConsoleVariable = StringTable->insert(name ? name : ""); }
void GuiControl::setConsoleCommand(const char* command) {
  mConsoleCommand = StringTable->insert(command ? command : "", true);
}
void GuiControl::setAltConsoleCommand(const char* command) {
  mAltConsoleCommand = StringTable->insert(command ? command : "", true);
}
const char* GuiControl::execConsoleCallback() {
  if (isEmpty(mConsoleCommand)) return "";
  Con::setVariable("$ThisControl", getIdString());
  return Con::evaluate(mConsoleCommand, false);
}
const char* GuiControl::execAltConsoleCallback() {
  if (isEmpty(mAltConsoleCommand)) return "";
  Con::setVariable("$ThisControl", getIdString());
  return Con::evaluate(mAltConsoleCommand, false);
}

LangTable* GuiControl::getGUILangTable() { return mLangTable; }
const UTF8* GuiControl::getLocalizedString(S32 id) {
  (void)id;
  return nullptr;
}
void GuiControl::setLangTableMod(const char* name) { mLangTableName = StringTable->insert(name ? name : ""); }

void GuiControl::renderJustifiedText(Point2I offset, Point2I extent, const char* text) {
  (void)offset;
  (void)extent;
  (void)text;
}
