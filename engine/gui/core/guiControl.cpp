#include "gui/core/guiControl.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/core/guiFieldEpoch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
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
#include "gui/core/guiLimits.h"
#include "gui/core/lang.h"
#include "gui/editor/guiEditCtrl.h"
#include "console/mathTypes.h"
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

// The position and extent fields: read as points, kept within the
// coordinate range.
Point2I readPoint2I(Point2I p, const char* data) {
  Con::setData(TypePoint2I, &p, 0, 1, &data);
  return p;
}
bool setPositionField(ConsoleObject* obj, const char* data) {
  auto* ctrl = static_cast<GuiControl*>(obj);
  ctrl->setPositionDirect(readPoint2I(ctrl->getPosition(), data));
  if (ctrl->getParent()) GuiFieldEpoch::bump();
  return false;
}
bool setExtentField(ConsoleObject* obj, const char* data) {
  auto* ctrl = static_cast<GuiControl*>(obj);
  ctrl->setExtentDirect(readPoint2I(ctrl->getExtent(), data));
  if (ctrl->getParent()) GuiFieldEpoch::bump();
  return false;
}
// Only a control in a container can change the container's layout.
bool setVisibleField(ConsoleObject* obj, const char* data) {
  (void)data;
  if (static_cast<GuiControl*>(obj)->getParent()) GuiFieldEpoch::bump();
  return true;
}
U32 gGuiFieldEpoch = 0;

// Walks that stay recursive through the controls' own virtual operations
// (drawing, layout, hit tests, Tab searches, focus and key climbs) stop this
// deep with a console error, so that no tree can exhaust the stack.
constexpr U32 kMaxGuiDepth = 1000;
U32 gGuiDepth = 0;
bool gGuiDepthHit = false;

struct DepthSite {
  const char* name;
  bool reported = false;
};

// One level down a walk from the site: false past the limit, said once.
bool enterGuiDepth(DepthSite& site) {
  if (++gGuiDepth <= kMaxGuiDepth) return true;
  gGuiDepthHit = true;
  if (!site.reported) {
    site.reported = true;
    Con::errorf("%s - controls nested deeper than %u levels; the deeper ones are left out", site.name,
                kMaxGuiDepth);
  }
  return false;
}

void leaveGuiDepth(DepthSite& site) {
  // Said once, until a walk from this place ends within the limit again.
  if (--gGuiDepth == 0) {
    if (!gGuiDepthHit) site.reported = false;
    gGuiDepthHit = false;
  }
}

class GuiDepthGuard {
 public:
  explicit GuiDepthGuard(DepthSite& site) : mSite(site), mOk(enterGuiDepth(site)) {}
  ~GuiDepthGuard() { leaveGuiDepth(mSite); }
  GuiDepthGuard(const GuiDepthGuard&) = delete;
  GuiDepthGuard& operator=(const GuiDepthGuard&) = delete;
  explicit operator bool() const { return mOk; }

 private:
  DepthSite& mSite;
  bool mOk;
};

DepthSite gResizeSite{"GuiControl::resize"};
// The control whose children are being resized while its whole rectangle
// is marked for redrawing.
const SimObject* gMarkedParent = nullptr;
// The control that marks its new rectangle once its children are placed.
const SimObject* gMarkedAfter = nullptr;
// Set when a control under a parent still asleep left a mark out.
bool gMarkLeftOut = false;

// First-tabbable answers found during a wake walk stay valid while nothing
// that could change them happens: any script, any change of the tree, of
// visibility, profiles or focus starts a new epoch.
U32 gTabEpoch = 1;
bool gTabMemoOn = false;
void treeChanged() { ++gTabEpoch; }
}  // namespace

U32 GuiFieldEpoch::current() { return gGuiFieldEpoch; }
void GuiFieldEpoch::bump() { ++gGuiFieldEpoch; }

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
  addProtectedField("Profile", TypeGuiProfile, Offset(mProfile, GuiControl), &setProfileField<&GuiControl::mProfile>,
                    &defaultProtectedGetFn);
  addProtectedField("HorizSizing", TypeEnum, Offset(mHorizSizing, GuiControl), &setHorizSizing,
                    &defaultProtectedGetFn, 1, &kHorizTable);
  addProtectedField("VertSizing", TypeEnum, Offset(mVertSizing, GuiControl), &setVertSizing, &defaultProtectedGetFn,
                    1, &kVertTable);
  // Kept within the coordinate range, whatever a script or the inspector
  // gives them.
  addProtectedField("Position", TypePoint2I, Offset(mBounds.point, GuiControl), &setPositionField,
                    &defaultProtectedGetFn);
  addProtectedField("Extent", TypePoint2I, Offset(mBounds.extent, GuiControl), &setExtentField,
                    &defaultProtectedGetFn);
  addProtectedField("MinExtent", TypePoint2I, Offset(mMinExtent, GuiControl),
                    &guiSetClampedPoint2I<GuiControl, &GuiControl::mMinExtent, -kGuiMaxCoord, kGuiMaxCoord>,
                    &defaultProtectedGetFn);
  addField("canSave", TypeBool, Offset(mCanSave, GuiControl));
  addProtectedField("Visible", TypeBool, Offset(mVisible, GuiControl), &setVisibleField, &defaultProtectedGetFn);
  addDeprecatedField("Modal");
  addDeprecatedField("SetFirstResponder");
  addField("Variable", TypeString, Offset(mConsoleVariable, GuiControl));
  addField("Command", TypeString, Offset(mConsoleCommand, GuiControl));
  addField("AltCommand", TypeString, Offset(mAltConsoleCommand, GuiControl));
  addField("Accelerator", TypeString, Offset(mAcceleratorKey, GuiControl));
  endGroup("GuiControl");

  addGroup("ToolTip");
  addProtectedField("tooltipprofile", TypeGuiProfile, Offset(mTooltipProfile, GuiControl),
                    &setProfileField<&GuiControl::mTooltipProfile>, &defaultProtectedGetFn);
  addField("tooltip", TypeString, Offset(mTooltip, GuiControl));
  addField("hovertime", TypeS32, Offset(mHoverTime, GuiControl));
  endGroup("ToolTip");

  addGroup("Localization");
  addField("langTableMod", TypeString, Offset(mLangTableName, GuiControl));
  endGroup("Localization");
}

const char* GuiControl::callIfDefined(const char* method) {
  if (!isMethod(method)) return "";
  treeChanged();
  const char* result = Con::executef(this, 1, method);
  treeChanged();
  return result;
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
  treeChanged();
  callIfDefined("onRemove");
  clearFirstResponder();
  releaseProgramFocus();
  Parent::onRemove();
  if (GuiControl* parent = getParent()) parent->onChildRemoved(this);
}

// The profile fields: the field type's rule, and the control watches the
// profile for its deletion.
template <GuiControlProfile* GuiControl::*Slot>
bool GuiControl::setProfileField(ConsoleObject* object, const char* data) {
  GuiControl* ctrl = static_cast<GuiControl*>(object);
  GuiControlProfile* profile = ctrl->*Slot;
  Con::setData(TypeGuiProfile, &profile, 0, 1, &data);
  // The type's setter moved the reference count from the old profile to
  // the new one; only the watch is left to move.
  if (profile != ctrl->*Slot) ctrl->assignProfileSlot(ctrl->*Slot, profile);
  return false;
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
    assignProfileSlot(mProfile, findClassProfile(getClassName()));
    if (!mProfile)
      Con::errorf("GuiControl::onWake - %s (%s) has no profile and there is no GuiDefaultProfile", getIdString(),
                  getClassName());
  }
  mAwake = true;
  // Direct children of the root canvas keep the layer the canvas gave them.
  GuiControl* parent = getParent();
  if (parent && (parent->getParent() || !dynamic_cast<GuiCanvas*>(parent))) mLayer = parent->mLayer;
  if (!mFirstResponder) mFirstResponder = findFirstTabable();
  if (mProfile) mProfile->incRefCount();
  // A callback that deleted the control ends its wake: callers see a failed
  // wake and touch nothing more of it.
  SimObjectPtr<GuiControl> alive(this);
  callIfDefined("onWake");
  return alive;
}

void GuiControl::onSleep() {
  if (!mAwake) return;
  if (mProfile) mProfile->decRefCount();
  clearFirstResponder();
  releaseProgramFocus();
  releaseMouseLock();
  treeChanged();
  SimObjectPtr<GuiControl> alive(this);
  callIfDefined("onSleep");
  if (alive) mAwake = false;
}

void GuiControl::inspectPreApply() {
  // The editor's callback may delete this control.
  SimObjectPtr<GuiControl> alive(this);
  if (smDesignTime && smEditorHandle) smEditorHandle->onControlInspectPreApply(this);
  if (!alive) return;
  // Fields change while the control sleeps, so that wake picks them up.
  if (mAwake && !dynamic_cast<GuiCanvas*>(this)) {
    onSleep();
    if (alive) mAwake = true;
  }
}

void GuiControl::inspectPostApply() {
  SimObjectPtr<GuiControl> alive(this);
  if (mAwake && !dynamic_cast<GuiCanvas*>(this)) {
    mAwake = false;
    onWake();
  }
  if (alive && smDesignTime && smEditorHandle) smEditorHandle->onControlInspectPostApply(this);
}

void GuiControl::write(Stream& stream, U32 tabStop, U32 flags) {
  for (GuiControl* c = this; c; c = c->getParent())
    if (!c->mCanSave) return;
  Parent::write(stream, tabStop, flags);
}

// ---------------------------------------------------------------------------
// Tree

// Leaving the old parent and waking run callbacks, which may delete the
// control or this one, or move the control elsewhere.
void GuiControl::addObject(SimObject* obj) {
  GuiControl* ctrl = dynamic_cast<GuiControl*>(obj);
  if (!ctrl || ctrl->getGroup() == this) return;
  treeChanged();
  SimObjectPtr<GuiControl> self(this), child(ctrl);
  Parent::addObject(ctrl);
  if (!self || !child || ctrl->getGroup() != this) return;
  if (mAwake) ctrl->awaken();
  if (!self || !child || ctrl->getGroup() != this) return;
  onChildAdded(ctrl);
}

void GuiControl::removeObject(SimObject* obj) {
  treeChanged();
  if (GuiControl* ctrl = dynamic_cast<GuiControl*>(obj); ctrl && mAwake) {
    SimObjectPtr<GuiControl> self(this), child(ctrl);
    ctrl->sleep();
    // Deleting either took the child out already.
    if (!self || !child) return;
  }
  Parent::removeObject(obj);
}

// Told by the class records rather than a cast: the walks up to the canvas
// (each redraw mark, each coordinate change) ask it once per level.
GuiControl* GuiControl::getParent() const {
  SimGroup* group = getGroup();
  if (!group) return nullptr;
  const AbstractClassRep* rep = group->getClassRep();
  return rep && rep->isClass(&GuiControl::dynClassRep) ? static_cast<GuiControl*>(group) : nullptr;
}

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

namespace {
// One control of a walk and where its children's list lies in the walk's
// shared list of pending children.
struct WalkFrame {
  SimObjectPtr<GuiControl> ctrl;
  U32 first, end, next;
};

// Visits `top` and the controls below it, children before their parent,
// without recursion, so that a tree of any depth is walked in time and stack
// in proportion to its size. enter(child) says whether to walk into a child.
// A control's children are listed when the walk reaches it: those that leave
// it or are deleted before their turn are skipped, those added wait for the
// next walk, and a control deleted meanwhile is not visited.
template <typename Enter, typename Visit>
void walkChildrenFirst(GuiControl* top, Enter enter, Visit visit) {
  // Deques: growing never copies the safe pointers already held.
  std::deque<SimObjectPtr<GuiControl>> pending;
  std::deque<WalkFrame> stack;
  auto open = [&](GuiControl* ctrl) {
    const U32 first = U32(pending.size());
    for (U32 i = 0; i < ctrl->size(); i++)
      if (auto* child = dynamic_cast<GuiControl*>(ctrl->at(i))) pending.emplace_back(child);
    stack.push_back(WalkFrame{ctrl, first, U32(pending.size()), first});
  };
  open(top);
  while (!stack.empty()) {
    WalkFrame& frame = stack.back();
    GuiControl* ctrl = frame.ctrl;
    if (ctrl && frame.next < frame.end) {
      GuiControl* child = pending[frame.next++];
      if (child && child->getGroup() == ctrl && enter(child)) open(child);
      continue;
    }
    pending.resize(frame.first);
    stack.pop_back();
    if (ctrl) visit(ctrl);
  }
}
}  // namespace

void GuiControl::awaken() {
  if (mAwake) return;
  SimObjectPtr<GuiControl> self(this);
  const bool leftOutBefore = gMarkLeftOut;
  gMarkLeftOut = false;
  if (gAwakenDepth++ == 0) {
    treeChanged();
    gTabMemoOn = true;
  }
  walkChildrenFirst(
      this, [](GuiControl* child) { return !child->mAwake; },
      [](GuiControl* ctrl) {
        if (ctrl->mAwake) return;  // a callback woke it meanwhile
        SimObjectPtr<GuiControl> alive(ctrl);
        const bool woke = ctrl->onWake();
        if (woke || !alive) return;
        Con::errorf("GuiControl::awaken: failed onWake for obj: %s", ctrl->getName() ? ctrl->getName() : "");
        // Its children woke already; put them back so their profiles are
        // released before the whole subtree goes.
        ctrl->forEachChild([](GuiControl* child) { child->sleep(); });
        if (alive) failedWakes().push_back(ctrl->getId());
      });
  // Its controls marked nothing for redrawing while their parents slept.
  if (gMarkLeftOut && self && mAwake) setUpdate();
  gMarkLeftOut = leftOutBefore;
  if (--gAwakenDepth == 0) {
    gTabMemoOn = false;
    Vector<SimObjectId> doomed;
    doomed.swap(failedWakes());
    for (SimObjectId id : doomed)
      if (SimObject* obj = Sim::findObject(id); obj && !obj->isDeleted()) obj->deleteObject();
  }
}

void GuiControl::sleep() {
  if (!mAwake) return;
  walkChildrenFirst(
      this, [](GuiControl* child) { return child->mAwake; },
      [](GuiControl* ctrl) {
        if (ctrl->mAwake) ctrl->onSleep();
      });
}

void GuiControl::preRender() {
  if (!mAwake) return;
  walkChildrenFirst(
      this, [](GuiControl* child) { return child->mAwake; }, [](GuiControl* ctrl) { ctrl->onPreRender(); });
}

void GuiControl::renderChildControls(Point2I offset, const RectI& updateRect) {
  static DepthSite site{"GuiControl::renderChildControls"};
  GuiDepthGuard depth(site);
  if (!depth) return;
  SimObjectPtr<GuiControl> self(this);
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
        if (!self) return;
      }
    }
    // A child that left the list moved the next one into this place.
    if (size() < count && i > 0) i--;
    else if (size() < count) i = U32(-1);
  }
}

void GuiControl::setUpdateRegion(Point2I pos, Point2I ext) {
  // Inside a parent whose whole rectangle is marked already, a control that
  // marks its new one once its children are placed, or a parent still asleep
  // (a tree is marked whole once awake): in a deep nest each mark would walk
  // up to the canvas.
  if (gMarkedParent && (getGroup() == gMarkedParent || this == gMarkedAfter)) return;
  GuiControl* parent = getParent();
  if (parent && !parent->mAwake) {
    gMarkLeftOut = true;
    return;
  }
  // One walk up for the canvas and the position on it.
  Point2I global = pos;
  const GuiControl* top = this;
  for (const GuiControl* c = this; c; c = c->getParent()) {
    global += c->getPosition();
    top = c;
  }
  if (top == this) return;
  if (GuiCanvas* root = dynamic_cast<GuiCanvas*>(const_cast<GuiControl*>(top))) root->addUpdateRegion(global, ext);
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
  SimObjectPtr<GuiControl> self(this);
  parent->forEachChild([&](GuiControl* ctrl) {
    if (self && ctrl != this) ctrl->onMessage(this, message);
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
  treeChanged();
  mVisible = value;
  setUpdate();
  // Losing focus runs script, which may delete this control.
  SimObjectPtr<GuiControl> self(this);
  forEachChild([](GuiControl* child) { child->clearFirstResponder(); });
  if (!self) return;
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

void GuiControl::resize(const Point2I& position, const Point2I& newExtent) {
  // Held within the coordinate range, as the fields are.
  const Point2I newPosition = guiClampCoord(position);
  const Point2I actualExtent =
      guiClampCoord(Point2I(std::max(mMinExtent.x, newExtent.x), std::max(mMinExtent.y, newExtent.y)));
  if (actualExtent == getExtent()) {
    mBounds.point = newPosition;
    return;
  }
  setUpdate();
  const Point2I oldExtent = getExtent();
  SimObjectPtr<GuiControl> self(this);
  if (!empty()) {
    // The new rectangle is marked once the children are placed.
    GuiChildPlacing placing(this, true, true);
    if (placing)
      forEachChild([&](GuiControl* child) { child->onParentResized(oldExtent, actualExtent); });
  }
  if (!self) return;
  mBounds.set(newPosition, actualExtent);
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  if (self) setUpdate();
}

bool GuiControl::resizeOwnBounds(const Point2I& position, const Point2I& newExtent) {
  const Point2I newPosition = guiClampCoord(position);
  const Point2I actualExtent =
      guiClampCoord(Point2I(std::max(mMinExtent.x, newExtent.x), std::max(mMinExtent.y, newExtent.y)));
  if (actualExtent == getExtent()) {
    mBounds.point = newPosition;
    return true;
  }
  SimObjectPtr<GuiControl> self(this);
  setUpdate();
  mBounds.set(newPosition, actualExtent);
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  if (self) setUpdate();
  return self;
}

GuiChildPlacing::GuiChildPlacing(const GuiControl* parent, bool parentMarked, bool markedAfter)
    : mOuterMarked(gMarkedParent), mOuterMarkedAfter(gMarkedAfter), mDepthOk(enterGuiDepth(gResizeSite)) {
  gMarkedParent = parentMarked ? parent : nullptr;
  gMarkedAfter = parentMarked && markedAfter ? parent : nullptr;
}

GuiChildPlacing::~GuiChildPlacing() {
  gMarkedParent = mOuterMarked;
  gMarkedAfter = mOuterMarkedAfter;
  leaveGuiDepth(gResizeSite);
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
// Worked out in 64 bits and held inside the S32 range: script positions and
// extents may be anything.
void applySizing(S32 rule, S32 oldParent, S32 newParent, S32& pos, S32& ext) {
  const S64 delta = S64(newParent) - oldParent;
  switch (rule) {
    case 1:
      ext = Point2I::clampS64(ext + delta);
      break;
    case 2:
      pos = Point2I::clampS64(pos + delta);
      break;
    case 3:
      pos = Point2I::clampS64((S64(newParent) - ext) >> 1);
      break;
    case 4:
      if (oldParent != 0) {
        const S64 newPos = S64(newParent) * pos / oldParent;
        const S64 newRight = S64(newParent) * (S64(pos) + ext) / oldParent;
        pos = Point2I::clampS64(newPos);
        ext = Point2I::clampS64(newRight - newPos);
      }
      break;
    default:
      break;
  }
}
}  // namespace

void GuiControl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  const RectI r = boundsForParentResize(oldParentExtent, newParentExtent);
  resize(r.point, r.extent);
}

RectI GuiControl::boundsForParentResize(const Point2I& oldParentExtent, const Point2I& newParentExtent) const {
  Point2I pos = getPosition();
  Point2I ext = getExtent();
  applySizing(mHorizSizing, oldParentExtent.x, newParentExtent.x, pos.x, ext.x);
  applySizing(mVertSizing, oldParentExtent.y, newParentExtent.y, pos.y, ext.y);
  return RectI(pos, ext);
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
  if (!mTooltipProfile) assignProfileSlot(mTooltipProfile, mProfile);
  if (!mTooltipProfile) return false;
  GFont* font = mTooltipProfile->mFont.getPointer();
  if (!font) return false;

  const S32 textWidth = S32(font->getStrWidth(text));
  const S32 fontHeight = S32(font->getHeight());
  const S32 boxHeight = fontHeight + 4;
  S32 screenWidth = 0, screenHeight = 0;
  Platform::getWindowSize(screenWidth, screenHeight);

  Point2I at = cursorPos + Point2I(0, 22);
  if (screenWidth < S64(cursorPos.x) + textWidth + 13) at.x = screenWidth - textWidth - 13;
  if (screenHeight < S64(cursorPos.y) + boxHeight + 27) at.y = Point2I::satSub(cursorPos.y, boxHeight + 5);

  const RectI oldClip = qglGetClipRect();
  const RectI box(at, Point2I(textWidth + 8, boxHeight));
  qglSetClipRect(box);
  qglDrawRectFill(box, mTooltipProfile->mFillColor);
  qglDrawRect(box, mTooltipProfile->mBorderColor);
  const ColorI& fc = mTooltipProfile->mFontColor;
  qglSetModulationColor(ColorF(fc.red / 255.0f, fc.green / 255.0f, fc.blue / 255.0f, fc.alpha / 255.0f));
  const ColorI* colorTable = mProfile ? mProfile->mFontColors : mTooltipProfile->mFontColors;
  qglDrawText(font, at + Point2I(4, (boxHeight - fontHeight) >> 1), text, colorTable, 9);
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
  static DepthSite site{"GuiControl::findHitControl"};
  GuiDepthGuard depth(site);
  if (!depth) return this;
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
  static DepthSite site{"GuiControl::onMouseMove"};
  if (!mVisible || !mAwake) return;
  GuiDepthGuard depth(site);
  if (!depth) return;
  if (GuiControl* parent = getParent()) parent->onMouseMove(event);
}
void GuiControl::onMouseDragged(const GuiEvent&) {}
void GuiControl::onMouseEnter(const GuiEvent&) {}
void GuiControl::onMouseLeave(const GuiEvent&) {}
bool GuiControl::onMouseWheelUp(const GuiEvent& event) {
  static DepthSite site{"GuiControl::onMouseWheelUp"};
  if (!mVisible || !mAwake) return true;
  GuiDepthGuard depth(site);
  if (!depth) return false;
  GuiControl* parent = getParent();
  return parent ? parent->onMouseWheelUp(event) : false;
}
bool GuiControl::onMouseWheelDown(const GuiEvent& event) {
  static DepthSite site{"GuiControl::onMouseWheelDown"};
  if (!mVisible || !mAwake) return true;
  GuiDepthGuard depth(site);
  if (!depth) return false;
  GuiControl* parent = getParent();
  return parent ? parent->onMouseWheelDown(event) : false;
}
void GuiControl::onRightMouseDown(const GuiEvent&) {}
void GuiControl::onRightMouseUp(const GuiEvent&) {}
void GuiControl::onRightMouseDragged(const GuiEvent&) {}
void GuiControl::onMiddleMouseDown(const GuiEvent&) {}
void GuiControl::onMiddleMouseUp(const GuiEvent&) {}
void GuiControl::onMiddleMouseDragged(const GuiEvent&) {}
bool GuiControl::onEditorMouseDown(const GuiEvent&, const Point2I&) { return false; }
bool GuiControl::onEditorMouseUp(const GuiEvent&, const Point2I&) { return false; }
bool GuiControl::onEditorRightMouseDown(const GuiEvent&, const Point2I&) { return false; }
bool GuiControl::onEditorMouseDragged(const GuiEvent&, const Point2I&) { return false; }

bool GuiControl::onKeyDown(const GuiEvent& event) {
  static DepthSite site{"GuiControl::onKeyDown"};
  GuiDepthGuard depth(site);
  if (!depth) return false;
  GuiControl* parent = getParent();
  return parent ? parent->onKeyDown(event) : false;
}
bool GuiControl::onKeyUp(const GuiEvent& event) {
  static DepthSite site{"GuiControl::onKeyUp"};
  GuiDepthGuard depth(site);
  if (!depth) return false;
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

// The first control, children before their parent, whose profile allows Tab
// and that is awake and visible (a child's answer comes before its parent);
// every control on the way down to it records it as its first responder.
// Searched without recursion; during a wake walk the answers of subtrees
// already searched are reused, so that waking a tree costs time in
// proportion to its size.
GuiControl* GuiControl::findFirstTabable() {
  auto known = [](GuiControl* c, GuiControl*& answer) {
    if (!gTabMemoOn || c->mTabMemoEpoch != gTabEpoch) return false;
    answer = c->mTabMemo;
    return true;
  };
  auto remember = [](GuiControl* c, GuiControl* answer) {
    if (!gTabMemoOn) return;
    c->mTabMemo = answer;
    c->mTabMemoEpoch = gTabEpoch;
  };
  GuiControl* found = nullptr;
  if (known(this, found)) {
    if (found && found != this) mFirstResponder = found;
    return found;
  }
  struct Frame {
    GuiControl* ctrl;
    U32 next;
  };
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty() && !found) {
    Frame& frame = stack.back();
    GuiControl* ctrl = frame.ctrl;
    if (frame.next < ctrl->size()) {
      GuiControl* child = dynamic_cast<GuiControl*>(ctrl->at(frame.next++));
      if (!child) continue;
      GuiControl* answer = nullptr;
      if (!known(child, answer)) {
        stack.push_back({child, 0});
      } else if (answer) {
        if (answer != child) child->mFirstResponder = answer;
        found = answer;
      }
      continue;
    }
    // No child answered.
    stack.pop_back();
    if (tabs(ctrl) && ctrl->mAwake && ctrl->mVisible) found = ctrl;
    remember(ctrl, found);
  }
  for (const Frame& frame : stack) {
    frame.ctrl->mFirstResponder = found;
    remember(frame.ctrl, found);
  }
  return found;
}

// The last control in walk order whose profile allows Tab (neither awake,
// visible nor active is asked); each control records the cursor as it stands
// after its own subtree. Walked without recursion: nothing is overridden
// below the top.
GuiControl* GuiControl::findLastTabable(bool firstCall) {
  if (firstCall) smTabPrevCursor = nullptr;
  struct Frame {
    GuiControl* ctrl;
    U32 next;
  };
  std::vector<Frame> stack;
  auto enter = [&](GuiControl* ctrl) {
    if (tabs(ctrl)) smTabPrevCursor = ctrl;
    stack.push_back({ctrl, 0});
  };
  enter(this);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next < frame.ctrl->size()) {
      if (GuiControl* child = dynamic_cast<GuiControl*>(frame.ctrl->at(frame.next++))) enter(child);
      continue;
    }
    frame.ctrl->mFirstResponder = smTabPrevCursor;
    stack.pop_back();
  }
  return smTabPrevCursor;
}

GuiControl* GuiControl::findPrevTabable(GuiControl* curResponder, bool firstCall) {
  static DepthSite site{"GuiControl::findPrevTabable"};
  if (firstCall) smTabPrevCursor = nullptr;
  if (curResponder == this) return smTabPrevCursor;
  if (tabs(this) && mAwake && mVisible && mActive) smTabPrevCursor = this;
  GuiDepthGuard depth(site);
  if (!depth) return nullptr;
  GuiControl* found = firstChildAnswer(this, [&](GuiControl* c) { return c->findPrevTabable(curResponder, false); });
  mFirstResponder = found;
  return found;
}

GuiControl* GuiControl::findNextTabable(GuiControl* curResponder, bool firstCall) {
  static DepthSite site{"GuiControl::findNextTabable"};
  if (firstCall) smTabNextCursor = nullptr;
  if (curResponder == this) smTabNextCursor = this;
  else if (smTabNextCursor && tabs(this) && mAwake && mVisible && mActive) return this;
  GuiDepthGuard depth(site);
  if (!depth) return nullptr;
  GuiControl* found = firstChildAnswer(this, [&](GuiControl* c) { return c->findNextTabable(curResponder, false); });
  mFirstResponder = found;
  return found;
}

// Up from the control rather than down through the tree.
bool GuiControl::controlIsChild(GuiControl* child) {
  for (GuiControl* c = child; c; c = c->getParent())
    if (c == this) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Focus

void GuiControl::setFirstResponder() {
  if (!mAwake || !mVisible || !mProfile || !mProfile->mCanKeyFocus) return;
  GuiControl* parent = getParent();
  if (!parent) return;
  // The old focus validates as it loses the focus: its scripts may delete this control.
  SimObjectPtr<GuiControl> alive(this);
  parent->setFirstResponder(this);
  if (alive) setUpdate();
}

void GuiControl::setFirstResponder(GuiControl* firstResponder) {
  static DepthSite site{"GuiControl::setFirstResponder"};
  treeChanged();
  if (firstResponder && firstResponder->mProfile && firstResponder->mProfile->mCanKeyFocus)
    mFirstResponder = firstResponder;
  GuiDepthGuard depth(site);
  if (!depth) return;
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
// Asks every canvas rather than walking up to the root, which would make
// putting a deep tree to sleep cost time in the square of its depth.
void GuiControl::releaseProgramFocus() {
  for (GuiCanvas* canvas : GuiCanvas::getCanvases())
    if (canvas->getFirstResponder() == this) static_cast<GuiControl*>(canvas)->mFirstResponder = nullptr;
}

void GuiControl::releaseMouseLock() {
  const std::vector<GuiCanvas*> canvases = GuiCanvas::getCanvases();
  for (GuiCanvas* canvas : canvases)
    if (canvas->getMouseLockedControl() == this) canvas->mouseUnlock(this);
}

bool GuiControl::isFirstResponder() {
  GuiCanvas* root = getRoot();
  return root && root->getFirstResponder() == this;
}

void GuiControl::onLoseFirstResponder() { setUpdate(); }

// This control's accelerator, then its children's in walk order, without
// recursion: nothing is overridden below the top.
void GuiControl::addAccelerators(GuiCanvas* root) {
  if (isEmpty(mAcceleratorKey)) return;
  ActionMap::EventDescriptor desc;
  if (ActionMap::createEventDescriptor(mAcceleratorKey, &desc))
    root->addAcceleratorKey(this, 0, desc.eventCode, desc.modifiers);
}

void GuiControl::buildAcceleratorMap() {
  GuiCanvas* root = getRoot();
  if (!root) return;
  // Walked without recursion; each control adds its own keys.
  std::vector<std::pair<GuiControl*, U32>> stack{{this, 0}};
  addAccelerators(root);
  while (!stack.empty()) {
    auto& [ctrl, next] = stack.back();
    if (next >= ctrl->size()) {
      stack.pop_back();
      continue;
    }
    if (GuiControl* child = dynamic_cast<GuiControl*>(ctrl->at(next++))) {
      child->addAccelerators(root);
      stack.push_back({child, 0});
    }
  }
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
  treeChanged();
  if (mAwake) {
    if (mProfile) mProfile->decRefCount();
    assignProfileSlot(mProfile, prof);
    if (mProfile) mProfile->incRefCount();
  } else {
    assignProfileSlot(mProfile, prof);
  }
}

void GuiControl::assignProfileSlot(GuiControlProfile*& slot, GuiControlProfile* profile) {
  GuiControlProfile* old = slot;
  if (old == profile) return;
  GuiControlProfile* other = &slot == &mProfile ? mTooltipProfile : mProfile;
  slot = profile;
  // One watch for each profile in either slot.
  if (old && old != other) clearNotify(old);
  if (profile && profile != other) deleteNotify(profile);
}

void GuiControl::onDeleteNotify(SimObject* object) {
  if (object && (object == mProfile || object == mTooltipProfile)) {
    // Compared, never read: the profile is being taken apart.
    const SimObject* gone = object;
    GuiControlProfile* fallback = nullptr;
    if (Sim::findObject("GuiDefaultProfile", fallback) && (fallback == gone || fallback->isRemoved()))
      fallback = nullptr;
    // The deleted profile's watch went with it; the default one may need one.
    const bool watched = fallback && (mProfile == fallback || mTooltipProfile == fallback);
    // Each slot held a reference as a field would; the drawing slot also
    // one while awake.
    if (mProfile == gone) {
      mProfile = fallback;
      if (fallback) {
        fallback->incRefCount();
        if (mAwake) fallback->incRefCount();
      }
    }
    if (mTooltipProfile == gone) {
      mTooltipProfile = fallback;
      if (fallback) fallback->incRefCount();
    }
    if (fallback && !watched) deleteNotify(fallback);
    if (mAwake) setUpdate();
  }
  Parent::onDeleteNotify(object);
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
  treeChanged();
  Con::setVariable("$ThisControl", getIdString());
  const char* result = Con::evaluate(mConsoleCommand, false);
  treeChanged();
  return result;
}
const char* GuiControl::execAltConsoleCallback() {
  if (isEmpty(mAltConsoleCommand)) return "";
  treeChanged();
  Con::setVariable("$ThisControl", getIdString());
  const char* result = Con::evaluate(mAltConsoleCommand, false);
  treeChanged();
  return result;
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
    if (mProfile->mAlignment == GuiJustifyRight) start.x = Point2I::satAdd(start.x, extent.x - textWidth);
    else if (mProfile->mAlignment == GuiJustifyCenter) start.x = Point2I::satAdd(start.x, (extent.x - textWidth) / 2);
  }
  const S32 fontHeight = S32(font->getHeight());
  if (extent.y >= fontHeight) start.y = Point2I::satAdd(start.y, (extent.y - fontHeight) >> 1);
  else start.y = Point2I::clampS64(start.y - ((S64(fontHeight) - extent.y) >> 1));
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
  GuiControl* ctrl1 = dynamic_cast<GuiControl*>(Sim::findObjectByIdText(argv[2]));
  GuiControl* ctrl2 = dynamic_cast<GuiControl*>(Sim::findObjectByIdText(argv[3]));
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
  return pointResult(p + e / 2);
}

ConsoleMethod(GuiControl, setCenter, void, 2, 2, "(x, y) Moves the centre there (through resize).") {
  const Point2I c = pointArgs(argv[2], argv[3]);
  const Point2I& e = object->getExtent();
  object->setPosition(c - e / 2);
}

ConsoleMethod(GuiControl, getGlobalCenter, const char*, 0, 0, "()") {
  const Point2I g = object->localToGlobalCoord(Point2I(0, 0));
  const Point2I& e = object->getExtent();
  return pointResult(g + e / 2);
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
