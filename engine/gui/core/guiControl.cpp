#include "gui/core/guiControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/lang.h"
#include "gui/editor/guiEditCtrl.h"
#include "math/mathTypes.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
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

// A sizing name the table does not know is reported; the field then takes
// the first rule, so the control stays usable.
bool checkSizingName(const EnumTable& table, const char* field, ConsoleObject* obj, const char* data) {
  for (S32 i = 0; i < table.size; i++)
    if (data && strcasecmp(table.table[i].label, data) == 0) return true;
  SimObject* so = static_cast<SimObject*>(obj);
  Con::errorf("GuiControl: %s (%s) has no %s rule \"%s\"; using \"%s\"", so->getIdString(),
              so->getName() ? so->getName() : "", field, data ? data : "", table.table[0].label);
  return true;
}
bool setHorizSizing(ConsoleObject* obj, const char* data) {
  return checkSizingName(kHorizTable, "HorizSizing", obj, data);
}
bool setVertSizing(ConsoleObject* obj, const char* data) {
  return checkSizingName(kVertTable, "VertSizing", obj, data);
}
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
  addProtectedField("HorizSizing", TypeEnum, Offset(mHorizSizing, GuiControl), &setHorizSizing,
                    &defaultProtectedGetFn, 1, &kHorizTable);
  addProtectedField("VertSizing", TypeEnum, Offset(mVertSizing, GuiControl), &setVertSizing, &defaultProtectedGetFn,
                    1, &kVertTable);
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
  releaseProgramFocus();
  Parent::onRemove();
  if (GuiControl* parent = getParent()) parent->onChildRemoved(this);
}

// The profile a control without one takes: the class name up to "Ctrl"
// followed by "Profile" (GuiFooCtrlBar -> GuiFooProfile), else the default.
static GuiControlProfile* findClassProfile(const char* className) {
  const char* ctrl = std::strstr(className, "Ctrl");
  GuiControlProfile* profile = nullptr;
  if (ctrl != className) {
    std::string name = ctrl ? std::string(className, size_t(ctrl - className)) : std::string(className);
    name += "Profile";
    Sim::findObject(name.c_str(), profile);
  }
  if (!profile) Sim::findObject("GuiDefaultProfile", profile);
  return profile;
}

bool GuiControl::onWake() {
  if (mAwake) return false;
  mLangTable = nullptr;
  if (!mProfile) {
    mProfile = findClassProfile(getClassName());
    if (!mProfile)
      Con::errorf("GuiControl::onWake - %s (%s) has no profile and there is no GuiDefaultProfile", getIdString(),
                  getClassName());
  }
  mAwake = true;
  GuiControl* parent = getParent();
  if (parent && parent != getRoot()) mLayer = parent->mLayer;
  if (!mFirstResponder) mFirstResponder = findFirstTabable();
  if (mProfile) mProfile->incRefCount();
  callIfDefined("onWake");
  return true;
}

void GuiControl::onSleep() {
  if (!mAwake) return;
  if (mProfile) mProfile->decRefCount();
  clearFirstResponder();
  releaseProgramFocus();
  mouseUnlock();
  callIfDefined("onSleep");
  mAwake = false;
}

void GuiControl::inspectPreApply() {
  if (smDesignTime && smEditorHandle) smEditorHandle->onControlInspectPreApply(this);
  // Fields change while the control sleeps, so that wake picks them up.
  if (mAwake && !dynamic_cast<GuiCanvas*>(this)) {
    onSleep();
    mAwake = true;
  }
}

void GuiControl::inspectPostApply() {
  if (mAwake && !dynamic_cast<GuiCanvas*>(this)) {
    mAwake = false;
    onWake();
  }
  if (smDesignTime && smEditorHandle) smEditorHandle->onControlInspectPostApply(this);
}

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

namespace {
// Controls whose wake failed. They are deleted once the outermost wake walk
// is over, never while a parent is still looping over its children.
U32 gAwakenDepth = 0;
Vector<SimObjectId>& failedWakes() {
  static Vector<SimObjectId> list;
  return list;
}
}  // namespace

void GuiControl::awaken() {
  if (mAwake) return;
  gAwakenDepth++;
  forEach([](SimObject* obj) {
    GuiControl* child = dynamic_cast<GuiControl*>(obj);
    if (child && !child->mAwake) child->awaken();
  });
  if (!onWake()) {
    Con::errorf("GuiControl::awaken: failed onWake for obj: %s", getName() ? getName() : "");
    // Its children woke already; put them back so their profiles are
    // released before the whole subtree goes.
    forEach([](SimObject* obj) {
      if (GuiControl* child = dynamic_cast<GuiControl*>(obj)) child->sleep();
    });
    failedWakes().push_back(getId());
  }
  if (--gAwakenDepth == 0) {
    Vector<SimObjectId> doomed;
    doomed.swap(failedWakes());
    for (SimObjectId id : doomed)
      if (SimObject* obj = Sim::findObject(id); obj && !obj->isDeleted()) obj->deleteObject();
  }
}

void GuiControl::sleep() {
  if (!mAwake) return;
  forEach([](SimObject* obj) {
    GuiControl* child = dynamic_cast<GuiControl*>(obj);
    if (child && child->mAwake) child->sleep();
  });
  if (mAwake) onSleep();
}

void GuiControl::preRender() {
  if (!mAwake) return;
  forEach([](SimObject* obj) {
    if (GuiControl* child = dynamic_cast<GuiControl*>(obj)) child->preRender();
  });
  onPreRender();
}

void GuiControl::renderChildControls(Point2I offset, const RectI& updateRect) {
  for (U32 i = 0; i < size(); i++) {
    GuiControl* ctrl = dynamic_cast<GuiControl*>(at(i));
    if (!ctrl) {
      Con::errorf("GuiControl::renderChildControls() object %i is NULL", S32(i));
      continue;
    }
    const U32 count = size();
    if (ctrl->mVisible) {
      Point2I childPosition = offset + ctrl->getPosition();
      RectI childClip(childPosition, ctrl->getExtent());
      RectI clip;
      if (childClip.intersect(updateRect, clip) && clip.isValidRect()) {
        qglSetClipRect(clip);
        glDisable(GL_CULL_FACE);
        ctrl->onRender(childPosition, clip);
      }
    }
    // A child that left the list moved the next one into this place.
    if (size() < count && i > 0) i--;
    else if (size() < count) i = U32(-1);
  }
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
// Visibility, sizing and drawing

void GuiControl::setVisible(bool value) {
  mVisible = value;
  setUpdate();
  forEach([](SimObject* obj) {
    if (GuiControl* child = dynamic_cast<GuiControl*>(obj)) child->clearFirstResponder();
  });
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
}

void GuiControl::getScrollLineSizes(U32& rowHeight, U32& columnWidth) {
  rowHeight = 30;
  columnWidth = 30;
}

void GuiControl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent) {
  (void)cursor;
  (void)showCursor;
  (void)lastGuiEvent;
  if (smPlatformCursorId == -1) return;
  GuiCanvas* root = getRoot();
  if (root && root->getMouseLockedControl() == this) return;
  Platform::popCursor();
  smPlatformCursorId = -1;
}

void GuiControl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  const Point2I actualExtent(std::max(mMinExtent.x, newExtent.x), std::max(mMinExtent.y, newExtent.y));
  if (actualExtent == getExtent()) {
    mBounds.point = newPosition;
    return;
  }
  setUpdate();
  const Point2I oldExtent = getExtent();
  forEach([&](SimObject* obj) {
    if (GuiControl* child = dynamic_cast<GuiControl*>(obj)) child->onParentResized(oldExtent, actualExtent);
  });
  mBounds.set(newPosition, actualExtent);
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  setUpdate();
}

void GuiControl::setPosition(const Point2I& newPosition) { resize(newPosition, getExtent()); }
void GuiControl::setExtent(const Point2I& newExtent) { resize(getPosition(), newExtent); }
void GuiControl::setBounds(const RectI& bounds) { resize(bounds.point, bounds.extent); }
void GuiControl::setLeft(S32 newLeft) { resize(Point2I(newLeft, getTop()), getExtent()); }
void GuiControl::setTop(S32 newTop) { resize(Point2I(getLeft(), newTop), getExtent()); }
void GuiControl::setWidth(S32 newWidth) { resize(getPosition(), Point2I(newWidth, getHeight())); }
void GuiControl::setHeight(S32 newHeight) { resize(getPosition(), Point2I(getWidth(), newHeight)); }
void GuiControl::onChildResized(GuiControl* child) { (void)child; }

namespace {
// One axis of the sizing rules. The rule values match on both axes:
// 0 keeps, 1 stretches, 2 moves, 3 centres, 4 scales.
void applySizing(S32 rule, S32 oldParent, S32 newParent, S32& pos, S32& ext) {
  const S32 delta = newParent - oldParent;
  switch (rule) {
    case 1:
      ext += delta;
      break;
    case 2:
      pos += delta;
      break;
    case 3:
      pos = (newParent - ext) >> 1;
      break;
    case 4:
      if (oldParent != 0) {
        const S32 newPos = S32(S64(newParent) * pos / oldParent);
        const S32 newRight = S32(S64(newParent) * (pos + ext) / oldParent);
        pos = newPos;
        ext = newRight - newPos;
      }
      break;
    default:
      break;
  }
}
}  // namespace

void GuiControl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  Point2I pos = getPosition();
  Point2I ext = getExtent();
  applySizing(mHorizSizing, oldParentExtent.x, newParentExtent.x, pos.x, ext.x);
  applySizing(mVertSizing, oldParentExtent.y, newParentExtent.y, pos.y, ext.y);
  resize(pos, ext);
}

void GuiControl::onRender(Point2I offset, const RectI& updateRect) {
  if (mProfile && mProfile->mBorder != 0) renderBorder(RectI(offset, getExtent()), mProfile);
  renderChildControls(offset, updateRect);
}

bool GuiControl::renderTooltip(Point2I cursorPos, const char* tipText) {
  if (!mAwake) return false;
  if (isEmpty(tipText) && isEmpty(mTooltip)) return false;
  const char* text = !isEmpty(tipText) ? tipText : mTooltip;
  if (!getRoot()) return false;
  if (!mTooltipProfile) mTooltipProfile = mProfile;
  if (!mTooltipProfile) return false;
  GFont* font = mTooltipProfile->mFont.getPointer();
  if (!font) return false;

  const S32 textWidth = S32(font->getStrWidth(text));
  const S32 fontHeight = S32(font->getHeight());
  const S32 boxHeight = fontHeight + 4;
  S32 screenWidth = 0, screenHeight = 0;
  Platform::getWindowSize(screenWidth, screenHeight);

  Point2I at(cursorPos.x, cursorPos.y + 22);
  if (screenWidth < cursorPos.x + textWidth + 13) at.x = screenWidth - textWidth - 13;
  if (screenHeight < cursorPos.y + boxHeight + 27) at.y = cursorPos.y - boxHeight - 5;

  const RectI oldClip = qglGetClipRect();
  const RectI box(at, Point2I(textWidth + 8, boxHeight));
  qglSetClipRect(box);
  qglDrawRectFill(box, mTooltipProfile->mFillColor);
  qglDrawRect(box, mTooltipProfile->mBorderColor);
  const ColorI& fc = mTooltipProfile->mFontColor;
  qglSetModulationColor(ColorF(fc.red / 255.0f, fc.green / 255.0f, fc.blue / 255.0f, fc.alpha / 255.0f));
  const ColorI* colorTable = mProfile ? mProfile->mFontColors : mTooltipProfile->mFontColors;
  qglDrawText(font, Point2I(at.x + 4, at.y + ((boxHeight - fontHeight) >> 1)), text, colorTable, 9);
  qglSetClipRect(oldClip);
  return true;
}

void GuiControl::setUpdate() { setUpdateRegion(Point2I(0, 0), getExtent()); }
void GuiControl::onPreRender() {}
void GuiControl::onChildRemoved(GuiControl* child) { (void)child; }
void GuiControl::onChildAdded(GuiControl* child) { (void)child; }
const char* GuiControl::getScriptValue() { return nullptr; }
void GuiControl::setScriptValue(const char* value) { (void)value; }
bool GuiControl::pointInControl(const Point2I& parentCoordPoint) { return mBounds.pointInRect(parentCoordPoint); }

// ---------------------------------------------------------------------------
// Input

GuiControl* GuiControl::findHitControl(const Point2I& pt, S32 initialLayer) {
  for (S32 i = S32(size()) - 1; i >= 0; i--) {
    GuiControl* ctrl = dynamic_cast<GuiControl*>(at(U32(i)));
    if (!ctrl) continue;
    if (initialLayer >= 0 && ctrl->mLayer > initialLayer) continue;
    if (!ctrl->mVisible || !ctrl->pointInControl(pt)) continue;
    GuiControl* hit = ctrl->findHitControl(pt - ctrl->getPosition(), -1);
    if (hit && hit->mProfile && hit->mProfile->mModal) return hit;
  }
  return this;
}

bool GuiControl::onInputEvent(const InputEvent& event) {
  (void)event;
  return false;
}

void GuiControl::onMouseUp(const GuiEvent&) {}
void GuiControl::onMouseDown(const GuiEvent&) {}
void GuiControl::onMouseMove(const GuiEvent& event) {
  if (!mVisible || !mAwake) return;
  if (GuiControl* parent = getParent()) parent->onMouseMove(event);
}
void GuiControl::onMouseDragged(const GuiEvent&) {}
void GuiControl::onMouseEnter(const GuiEvent&) {}
void GuiControl::onMouseLeave(const GuiEvent&) {}
bool GuiControl::onMouseWheelUp(const GuiEvent& event) {
  if (!mVisible || !mAwake) return true;
  GuiControl* parent = getParent();
  return parent ? parent->onMouseWheelUp(event) : false;
}
bool GuiControl::onMouseWheelDown(const GuiEvent& event) {
  if (!mVisible || !mAwake) return true;
  GuiControl* parent = getParent();
  return parent ? parent->onMouseWheelDown(event) : false;
}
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

bool GuiControl::onKeyDown(const GuiEvent& event) {
  GuiControl* parent = getParent();
  return parent ? parent->onKeyDown(event) : false;
}
bool GuiControl::onKeyUp(const GuiEvent& event) {
  GuiControl* parent = getParent();
  return parent ? parent->onKeyUp(event) : false;
}
bool GuiControl::onKeyRepeat(const GuiEvent& event) { return onKeyDown(event); }

// ---------------------------------------------------------------------------
// Tab order: pre-order walks of the tree.

namespace {
bool tabs(GuiControl* ctrl) {
  GuiControlProfile* p = ctrl->getControlProfile();
  return p && p->mTabable;
}
template <typename Fn>
GuiControl* firstChildAnswer(GuiControl* parent, Fn fn) {
  for (U32 i = 0; i < parent->size(); i++)
    if (GuiControl* child = dynamic_cast<GuiControl*>(parent->at(i)))
      if (GuiControl* answer = fn(child)) return answer;
  return nullptr;
}
}  // namespace

GuiControl* GuiControl::findFirstTabable() {
  if (GuiControl* found = firstChildAnswer(this, [](GuiControl* c) { return c->findFirstTabable(); })) {
    mFirstResponder = found;
    return found;
  }
  return tabs(this) && mAwake && mVisible ? this : nullptr;
}

GuiControl* GuiControl::findLastTabable(bool firstCall) {
  if (firstCall) smTabPrevCursor = nullptr;
  if (tabs(this)) smTabPrevCursor = this;
  for (U32 i = 0; i < size(); i++)
    if (GuiControl* child = dynamic_cast<GuiControl*>(at(i))) child->findLastTabable(false);
  mFirstResponder = smTabPrevCursor;
  return smTabPrevCursor;
}

GuiControl* GuiControl::findPrevTabable(GuiControl* curResponder, bool firstCall) {
  if (firstCall) smTabPrevCursor = nullptr;
  if (curResponder == this) return smTabPrevCursor;
  if (tabs(this) && mAwake && mVisible && mActive) smTabPrevCursor = this;
  GuiControl* found = firstChildAnswer(this, [&](GuiControl* c) { return c->findPrevTabable(curResponder, false); });
  mFirstResponder = found;
  return found;
}

GuiControl* GuiControl::findNextTabable(GuiControl* curResponder, bool firstCall) {
  if (firstCall) smTabNextCursor = nullptr;
  if (curResponder == this) smTabNextCursor = this;
  else if (smTabNextCursor && tabs(this) && mAwake && mVisible && mActive) return this;
  GuiControl* found = firstChildAnswer(this, [&](GuiControl* c) { return c->findNextTabable(curResponder, false); });
  mFirstResponder = found;
  return found;
}

bool GuiControl::controlIsChild(GuiControl* child) {
  if (child == this) return true;
  return firstChildAnswer(this, [&](GuiControl* c) { return c->controlIsChild(child) ? c : nullptr; }) != nullptr;
}

// ---------------------------------------------------------------------------
// Focus

void GuiControl::setFirstResponder() {
  if (!mAwake || !mVisible || !mProfile || !mProfile->mCanKeyFocus) return;
  GuiControl* parent = getParent();
  if (!parent) return;
  parent->setFirstResponder(this);
  setUpdate();
}

void GuiControl::setFirstResponder(GuiControl* firstResponder) {
  if (firstResponder && firstResponder->mProfile && firstResponder->mProfile->mCanKeyFocus)
    mFirstResponder = firstResponder;
  if (GuiControl* parent = getParent()) parent->setFirstResponder(firstResponder);
}

void GuiControl::makeFirstResponder(bool value) {
  if (value) setFirstResponder();
  else clearFirstResponder();
}

void GuiControl::clearFirstResponder() {
  for (GuiControl* parent = getParent(); parent; parent = parent->getParent()) {
    if (parent->mFirstResponder != this) break;
    parent->mFirstResponder = nullptr;
  }
}

// The walk of clearFirstResponder stops at an ancestor that records another
// control (a Tab search may have changed it), which could leave the canvas
// holding a control that sleeps or is gone.
void GuiControl::releaseProgramFocus() {
  GuiCanvas* root = getRoot();
  if (root && root->getFirstResponder() == this) static_cast<GuiControl*>(root)->mFirstResponder = nullptr;
}

bool GuiControl::isFirstResponder() {
  GuiCanvas* root = getRoot();
  return root && root->getFirstResponder() == this;
}

void GuiControl::onLoseFirstResponder() { setUpdate(); }

void GuiControl::buildAcceleratorMap() {
  GuiCanvas* root = getRoot();
  if (root && !isEmpty(mAcceleratorKey)) {
    ActionMap::EventDescriptor desc;
    if (ActionMap::createEventDescriptor(mAcceleratorKey, &desc))
      root->addAcceleratorKey(this, 0, desc.eventCode, desc.modifiers);
  }
  for (U32 i = 0; i < size(); i++)
    if (GuiControl* child = dynamic_cast<GuiControl*>(at(i))) child->buildAcceleratorMap();
}

void GuiControl::acceleratorKeyPress(U32) { onAction(); }
void GuiControl::acceleratorKeyRelease(U32) {}

void GuiControl::onAction() {
  if (!mActive) return;
  if (!isEmpty(mConsoleCommand)) execConsoleCallback();
  else callIfDefined("onAction");
}

void GuiControl::onMessage(GuiControl*, S32) {}
void GuiControl::onDialogPush() { callIfDefined("onDialogPush"); }
void GuiControl::onDialogPop() { callIfDefined("onDialogPop"); }

// ---------------------------------------------------------------------------
// State

void GuiControl::setSizing(S32 horz, S32 vert) {
  mHorizSizing = horz;
  mVertSizing = vert;
}

void GuiControl::setControlProfile(GuiControlProfile* prof) {
  if (prof == mProfile) return;
  if (mAwake) {
    if (mProfile) mProfile->decRefCount();
    mProfile = prof;
    if (mProfile) mProfile->incRefCount();
  } else {
    mProfile = prof;
  }
}

void GuiControl::setActive(bool value) {
  mActive = value;
  if (!value) clearFirstResponder();
  if (mVisible && mAwake) setUpdate();
}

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

// Walks up the tree to the first control with a table, or with a module name
// that names one.
LangTable* GuiControl::getGUILangTable() {
  for (GuiControl* ctrl = this; ctrl; ctrl = ctrl->getParent()) {
    if (ctrl->mLangTable) return ctrl->mLangTable;
    if (!isEmpty(ctrl->mLangTableName)) {
      ctrl->mLangTable = getLangTable(ctrl->mLangTableName);
      return ctrl->mLangTable;
    }
  }
  return nullptr;
}

const UTF8* GuiControl::getLocalizedString(S32 id) {
  LangTable* table = getGUILangTable();
  return table ? table->getString(id) : nullptr;
}

void GuiControl::setLangTableMod(const char* name) { mLangTableName = StringTable->insert(name ? name : ""); }

void GuiControl::renderJustifiedText(Point2I offset, Point2I extent, const char* text) {
  if (!mProfile || !text) return;
  GFont* font = mProfile->mFont.getPointer();
  if (!font) return;
  const S32 textWidth = S32(font->getStrWidth(text));
  Point2I start = offset;
  if (textWidth <= extent.x) {
    if (mProfile->mAlignment == GuiJustifyRight) start.x += extent.x - textWidth;
    else if (mProfile->mAlignment == GuiJustifyCenter) start.x += (extent.x - textWidth) / 2;
  }
  const S32 fontHeight = S32(font->getHeight());
  if (extent.y >= fontHeight) start.y += (extent.y - fontHeight) >> 1;
  else start.y -= (fontHeight - extent.y) >> 1;
  qglDrawText(font, start, text, mProfile->mFontColors);
}

// ---------------------------------------------------------------------------
// Script methods

namespace {
Point2I pointArgs(const char* x, const char* y) { return Point2I(Platform::atoi(x), Platform::atoi(y)); }
const char* pointResult(const Point2I& p) {
  char* buffer = Con::getReturnBuffer(64);
  std::snprintf(buffer, 64, "%d %d", p.x, p.y);
  return buffer;
}
}  // namespace

ConsoleMethod(GuiControl, setCanSave, void, 1, 1, "(bool) Whether the control is saved with its parent.") {
  object->setCanSave(Platform::atob(argv[2]));
}

ConsoleMethod(GuiControl, pointInControl, bool, 2, 2, "(x, y) Parent coordinates inside the control?") {
  return object->pointInControl(pointArgs(argv[2], argv[3]));
}

ConsoleMethod(GuiControl, addGuiControl, void, 1, 1, "(control) Adds a child control.") {
  if (GuiControl* ctrl = dynamic_cast<GuiControl*>(Sim::findObject(argv[2]))) object->addObject(ctrl);
}

ConsoleMethod(GuiControl, reorderChild, void, 2, 2, "(child1, child2) Moves child1 in front of child2.") {
  GuiControl* ctrl1 = dynamic_cast<GuiControl*>(Sim::findObject(SimObjectId(Platform::atoi(argv[2]))));
  GuiControl* ctrl2 = dynamic_cast<GuiControl*>(Sim::findObject(SimObjectId(Platform::atoi(argv[3]))));
  if (ctrl1 && ctrl2) object->reOrder(ctrl1, ctrl2);
}

ConsoleMethod(GuiControl, getParent, S32, 0, 0, "() Id of the parent control, 0 when none.") {
  GuiControl* parent = object->getParent();
  return parent ? S32(parent->getId()) : 0;
}

ConsoleMethod(GuiControl, setValue, void, 1, 1, "(value)") { object->setScriptValue(argv[2]); }

ConsoleMethod(GuiControl, getValue, const char*, 0, 0, "()") {
  const char* value = object->getScriptValue();
  return value ? value : "";
}

ConsoleMethod(GuiControl, setActive, void, 1, 1, "(bool)") { object->setActive(Platform::atob(argv[2])); }
ConsoleMethod(GuiControl, isActive, bool, 0, 0, "()") { return object->isActive(); }
ConsoleMethod(GuiControl, setVisible, void, 1, 1, "(bool)") { object->setVisible(Platform::atob(argv[2])); }
ConsoleMethod(GuiControl, makeFirstResponder, void, 1, 1, "(bool)") {
  object->makeFirstResponder(Platform::atob(argv[2]));
}
ConsoleMethod(GuiControl, isVisible, bool, 0, 0, "()") { return object->isVisible(); }
ConsoleMethod(GuiControl, isAwake, bool, 0, 0, "()") { return object->isAwake(); }

ConsoleMethod(GuiControl, setProfile, void, 1, 1, "(profile) Changes the control's profile.") {
  GuiControlProfile* profile = nullptr;
  if (!Sim::findObject(argv[2], profile)) {
    Con::errorf("GuiControl::setProfile - %s is not a GuiControlProfile", argv[2]);
    return;
  }
  object->setControlProfile(profile);
}

ConsoleMethod(GuiControl, resize, void, 4, 4, "(x, y, w, h)") {
  object->resize(pointArgs(argv[2], argv[3]), pointArgs(argv[4], argv[5]));
}

ConsoleMethod(GuiControl, getPosition, const char*, 0, 0, "()") { return pointResult(object->getPosition()); }
ConsoleMethod(GuiControl, getExtent, const char*, 0, 0, "()") { return pointResult(object->getExtent()); }
ConsoleMethod(GuiControl, getMinExtent, const char*, 0, 0, "()") { return pointResult(object->getMinExtent()); }

ConsoleMethod(GuiControl, getCenter, const char*, 0, 0, "() Position plus half the extent.") {
  const Point2I& p = object->getPosition();
  const Point2I& e = object->getExtent();
  return pointResult(Point2I(p.x + e.x / 2, p.y + e.y / 2));
}

ConsoleMethod(GuiControl, setCenter, void, 2, 2, "(x, y) Moves the centre there (through resize).") {
  const Point2I c = pointArgs(argv[2], argv[3]);
  const Point2I& e = object->getExtent();
  object->setPosition(Point2I(c.x - e.x / 2, c.y - e.y / 2));
}

ConsoleMethod(GuiControl, getGlobalCenter, const char*, 0, 0, "()") {
  const Point2I g = object->localToGlobalCoord(Point2I(0, 0));
  const Point2I& e = object->getExtent();
  return pointResult(Point2I(g.x + e.x / 2, g.y + e.y / 2));
}

ConsoleMethod(GuiControl, getGlobalPosition, const char*, 0, 0, "()") {
  return pointResult(object->localToGlobalCoord(Point2I(0, 0)));
}

ConsoleMethod(GuiControl, setPositionGlobal, void, 2, 2, "(x, y) Stores a position given in canvas coordinates.") {
  Point2I pos = pointArgs(argv[2], argv[3]);
  if (GuiControl* parent = object->getParent()) pos -= parent->localToGlobalCoord(Point2I(0, 0));
  object->setPositionDirect(pos);
}

ConsoleMethod(GuiControl, setPosition, void, 2, 2, "(x, y) Stores the position; no resize or repaint.") {
  object->setPositionDirect(pointArgs(argv[2], argv[3]));
}

ConsoleMethod(GuiControl, setExtent, void, 2, 2, "(w, h)") { object->setExtent(pointArgs(argv[2], argv[3])); }

ConsoleMethod(GuiControl, findHitControl, S32, 2, 2, "(x, y) Id of the control hit at that point.") {
  GuiControl* hit = object->findHitControl(pointArgs(argv[2], argv[3]), -1);
  return hit ? S32(hit->getId()) : 0;
}

ConsoleMethod(GuiControl, setFirstResponder, void, 0, 0, "() Takes keyboard focus.") { object->setFirstResponder(); }

ConsoleMethod(GuiControl, getScriptFile, const char*, 0, 0, "()") {
  const char* file = object->getScriptFile();
  return file ? file : "";
}
