/*
 * Lets a user edit a tree of controls with the mouse and script commands. mRoot is the top of the
 * edited tree, mCurrentAddSet the control that receives new children, and mSelectedControls what
 * the commands act on. A press picks a mouse mode, drags carry it out and the release ends it,
 * with script callbacks around each change. Those callbacks may delete any control or the editor
 * itself, so the code tests callback's result or a guarded pointer before it goes on. Saved
 * selections are parsed and checked before they run.
 */
#include "gui/editor/guiEditCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/ast.h"
#include "console/codeBlock.h"
#include "console/console.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/wholeFile.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiLimits.h"
#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformInput.h"
#include "util/undo.h"

IMPLEMENT_CONOBJECT(GuiEditCtrl);

namespace {
// Coordinates are worked out in 64 bits and narrowed here, so a sum of 3000000000 becomes
// 2147483647 instead of wrapping to a negative number.
S32 clampS32(S64 v) { return S32(std::clamp<S64>(v, INT_MIN, INT_MAX)); }

// A saved selection holds only object blocks with constant field values.
bool isConstant(const ExprNode* e) {
  // A null node matches none of the casts, so a missing class name or value counts as not constant
  // and is refused.
  return dynamic_cast<const StrConstNode*>(e) || dynamic_cast<const ConstantNode*>(e) ||
         dynamic_cast<const IntNode*>(e) || dynamic_cast<const FloatNode*>(e);
}

// Accepts a declaration only if everything in it, down through its sub-objects, is a constant. The
// depth limit bounds the recursion on deeply nested input.
bool isPlainObject(const ObjectDeclNode* decl, S32 depth) {
  if (depth > 256 || decl->isDatablock || decl->isMessage || decl->argList ||
      (decl->parentObject && *decl->parentObject))
    return false;
  if (!isConstant(decl->classNameExpr)) return false;
  if (decl->objectNameExpr && !isConstant(decl->objectNameExpr)) return false;
  for (const StmtNode* s = decl->slotDecls; s; s = s->next) {
    const SlotAssignNode* slot = dynamic_cast<const SlotAssignNode*>(s);
    // An objectExpr would make the assignment act on some other object, so its presence alone
    // refuses the file.
    if (!slot || slot->objectExpr || (slot->arrayExpr && !isConstant(slot->arrayExpr)) || !isConstant(slot->valueExpr))
      return false;
  }
  for (const StmtNode* s = decl->subObjects; s; s = s->next) {
    const ObjectDeclNode* sub = dynamic_cast<const ObjectDeclNode*>(s);
    if (!sub || !isPlainObject(sub, depth + 1)) return false;
  }
  return true;
}

// Integer and float nodes give "", which matches neither of the names compared in isClipboardFile.
const char* constantText(const ExprNode* e) {
  if (const StrConstNode* s = dynamic_cast<const StrConstNode*>(e)) return s->str;
  if (const ConstantNode* c = dynamic_cast<const ConstantNode*>(e)) return c->value;
  return "";
}

bool isClipboardFile(const StmtNode* list) {
  // Exactly one top-level statement is allowed: a second one, of whatever kind, refuses the file.
  if (!list || list->next) return false;
  const ObjectDeclNode* top = dynamic_cast<const ObjectDeclNode*>(list);
  if (!top || !isPlainObject(top, 0) || !top->objectNameExpr) return false;
  return strcasecmp(constantText(top->classNameExpr), "SimSet") == 0 &&
         strcasecmp(constantText(top->objectNameExpr), "guiClipboard") == 0;
}

// Where a script's selection file is written: the per-user copy of its name.
StringTableEntry selectionWritePath(const char* fileName) {
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof expanded, fileName) || !expanded[0]) return nullptr;
  return getPrefsPath(expanded);
}

// The real path of an existing selection file (the per-user copy first, as
// scripts read files) inside the main or the per-user data folder; empty
// otherwise.
std::string allowedSelectionPath(const char* fileName) {
  char expanded[1024];
  // An expansion that fails or comes out empty ends the search with an empty result.
  if (!Con::expandScriptPath(expanded, sizeof expanded, fileName) || !expanded[0]) return std::string();
  std::string candidates[3];
  if (StringTableEntry prefs = getPrefsPath(expanded)) candidates[0] = prefs;
  candidates[1] = expanded;
  if (expanded[0] != '/' && Platform::getMainDirectory())
    candidates[2] = std::string(Platform::getMainDirectory()) + "/" + expanded;
  const char* roots[] = {Platform::getMainDirectory(), getPrefsPath()};
  for (const std::string& candidate : candidates) {
    if (candidate.empty() || !Platform::isFile(candidate.c_str())) continue;
    // Links and ".." are resolved before the comparison, since the folder test below works on
    // plain text. realpath allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&free)> real(realpath(candidate.c_str(), nullptr), &free);
    if (!real) continue;
    for (const char* root : roots) {
      if (!root || !*root) continue;
      std::unique_ptr<char, decltype(&free)> realRoot(realpath(root, nullptr), &free);
      if (!realRoot) continue;
      const size_t n = strlen(realRoot.get());
      // The character after the root must be a slash, or the root /data/game would also admit
      // /data/game2/a.gui.
      if (strncmp(real.get(), realRoot.get(), n) == 0 && real.get()[n] == '/') return std::string(real.get());
    }
    // The first candidate that exists and resolves decides: if it lies outside both folders, the
    // later ones are not tried.
    return std::string();
  }
  return std::string();
}
}  // namespace

GuiEditCtrl::GuiEditCtrl() { mActive = true; }

// Covers an editor destroyed while it is still the active one, so that the shared handle does not
// point at a dead object.
GuiEditCtrl::~GuiEditCtrl() {
  if (smEditorHandle == this) {
    smEditorHandle = nullptr;
    smDesignTime = false;
  }
}

// ---------------------------------------------------------------------------
// Helpers held by reference: a script may delete any of them.

SimSet* GuiEditCtrl::getSelectedSet() {
  // Made on first use and again after a script deleted it. Null when the set cannot be registered,
  // so callers must test the result.
  if (!mSelectedSet) {
    SimSet* set = new SimSet;
    if (!set->registerObject()) {
      delete set;
      return nullptr;
    }
    Sim::getRootGroup()->addObject(set);
    mSelectedSet = set;
  }
  return mSelectedSet;
}

// The trash is a group, not a set: an object belongs to one group at a time, so adding a control
// here takes it away from its parent.
SimGroup* GuiEditCtrl::getTrash() {
  if (!mTrash) {
    SimGroup* group = new SimGroup;
    if (!group->registerObject()) {
      delete group;
      return nullptr;
    }
    Sim::getRootGroup()->addObject(group);
    mTrash = group;
  }
  return mTrash;
}

UndoManager* GuiEditCtrl::getUndoManager() {
  if (!mUndoManager) {
    UndoManager* undo = new UndoManager(100);
    if (!undo->registerObject()) {
      delete undo;
      return nullptr;
    }
    Sim::getRootGroup()->addObject(undo);
    mUndoManager = undo;
  }
  return mUndoManager;
}

bool GuiEditCtrl::onAdd() {
  if (!Parent::onAdd()) return false;
  getTrash();
  getSelectedSet();
  getUndoManager();
  return true;
}

// The shared editor state is dropped first, and the helpers go after the parent class has done its
// part. Each helper may already have been deleted by script and is then null.
void GuiEditCtrl::onRemove() {
  if (smEditorHandle == this) {
    smDesignTime = false;
    smEditorHandle = nullptr;
  }
  Parent::onRemove();
  if (SimObject* o = mTrash) o->deleteObject();
  if (SimObject* o = mSelectedSet) o->deleteObject();
  if (SimObject* o = mUndoManager) o->deleteObject();
}

// ---------------------------------------------------------------------------
// Watched pointers: each role holds its own delete notification.

void GuiEditCtrl::setRootPtr(GuiControl* ctrl) {
  if (mRoot == ctrl) return;
  if (mRoot) clearNotify(mRoot);
  mRoot = ctrl;
  if (ctrl) deleteNotify(ctrl);
}

void GuiEditCtrl::setAddSetPtr(GuiControl* ctrl) {
  if (mCurrentAddSet == ctrl) return;
  if (mCurrentAddSet) clearNotify(mCurrentAddSet);
  mCurrentAddSet = ctrl;
  if (ctrl) deleteNotify(ctrl);
}

// Takes the notification along with the list entry; removeSelectedAt undoes both. Callers must see
// to it that the control is not already selected.
void GuiEditCtrl::appendSelected(GuiControl* ctrl) {
  mSelectedControls.push_back(ctrl);
  deleteNotify(ctrl);
}

void GuiEditCtrl::removeSelectedAt(U32 index) {
  GuiControl* ctrl = mSelectedControls[index];
  mSelectedControls.erase(index);
  clearNotify(ctrl);
}

// Removes from the end, so no entries have to shift. No script is called; callers raise
// onClearSelected themselves beforehand.
void GuiEditCtrl::emptySelection() {
  while (!mSelectedControls.empty()) removeSelectedAt(mSelectedControls.size() - 1);
}

// The object is already going away, so the entries are just dropped, without clearNotify. The
// break relies on a control being in the selection once.
void GuiEditCtrl::onDeleteNotify(SimObject* object) {
  if (object == mRoot) mRoot = nullptr;
  if (object == mCurrentAddSet) mCurrentAddSet = nullptr;
  for (U32 i = 0; i < mSelectedControls.size(); i++)
    if (mSelectedControls[i] == object) {
      mSelectedControls.erase(i);
      break;
    }
  Parent::onDeleteNotify(object);
}

// Returns false when the editor did not survive the script, and the caller must then return
// without touching a member. A callback that script does not define counts as success.
bool GuiEditCtrl::callback(const char* name, const char* arg) {
  if (!isMethod(name)) return true;
  SimObjectPtr<GuiEditCtrl> self(this);
  if (arg)
    Con::executef(this, 2, name, arg);
  else
    Con::executef(this, 1, name);
  return !self.isNull() && !self->isDeleted();
}

// Passes the selection as the id of a set that is refilled just before the call, or "0" when there
// is no set.
bool GuiEditCtrl::callbackSet(const char* name) {
  updateSelectedSet();
  SimSet* set = getSelectedSet();
  return callback(name, set ? set->getIdString() : "0");
}

// The set is a copy of mSelectedControls for script to read. Membership in a set leaves a
// control's parent unchanged, and edits script makes to the set do not reach the selection.
void GuiEditCtrl::updateSelectedSet() {
  SimSet* set = getSelectedSet();
  if (!set) return;
  set->clear();
  for (GuiControl* ctrl : mSelectedControls) set->addObject(ctrl);
}

// ---------------------------------------------------------------------------
// Life cycle and edit mode

bool GuiEditCtrl::onWake() {
  if (!Parent::onWake()) return false;
  smEditorHandle = this;
  smDesignTime = true;
  // setEditing runs a script callback that may delete the editor, hence the guard around it.
  SimObjectPtr<GuiEditCtrl> self(this);
  setEditing(true);
  if (!self) return false;
  const bool snap = Con::getBoolVariable("$pref::GuiEditor::snap2grid", false);
  const S32 size = Con::getIntVariable("$pref::GuiEditor::snap2gridsize", 8);
  // Written back so that both preferences exist with a value after the first wake, even when they
  // were unset.
  Con::setBoolVariable("$pref::GuiEditor::snap2grid", snap);
  Con::setIntVariable("$pref::GuiEditor::snap2gridsize", size);
  // A step of 0 turns snapping off in snapValue and snapNudge.
  mGridSnap.set(snap ? size : 0, snap ? size : 0);
  return true;
}

void GuiEditCtrl::onSleep() {
  // Another editor may have woken in the meantime and taken the handle; its state must stay.
  if (smEditorHandle == this) {
    smDesignTime = false;
    smEditorHandle = nullptr;
  }
  Parent::onSleep();
}

// Asks for a repaint before every frame, so guides, knobs and the rubber band follow the mouse.
void GuiEditCtrl::onPreRender() { setUpdate(); }

void GuiEditCtrl::setEditing(bool on) {
  mActive = on;
  if (!callback("onClearSelected")) return;
  emptySelection();
  // With no add set, the next press or added control falls back to the root.
  if (on && isAwake()) setAddSetPtr(nullptr);
}

// ---------------------------------------------------------------------------
// Selection

void GuiEditCtrl::setSelection(GuiControl* ctrl) {
  if (!callback("onClearSelected")) return;
  emptySelection();
  if (!ctrl) return;
  // The root is made the add set but not selected, which keeps it out of moves, resizes and
  // deletions.
  if (ctrl == mRoot) {
    setAddSetPtr(ctrl);
    return;
  }
  appendSelected(ctrl);
  callback("onAddSelected", ctrl->getIdString());
}

void GuiEditCtrl::setCurrentAddSet(GuiControl* ctrl) {
  if (mCurrentAddSet == ctrl) return;
  // The callback may delete the control; in that case the former add set stays.
  SimObjectPtr<GuiControl> keep(ctrl);
  if (!callback("onClearSelected")) return;
  emptySelection();
  if (keep) setAddSetPtr(keep);
}

void GuiEditCtrl::setRoot(GuiControl* ctrl) {
  if (!ctrl) return;
  setRootPtr(ctrl);
  // The drop search in onMouseDragged climbs until it meets a container, so the root has to count
  // as one to accept controls.
  ctrl->setIsContainer(true);
  setAddSetPtr(ctrl);
  if (!callback("onClearSelected")) return;
  emptySelection();
}

// Refuses a control that may not go into the add set and reports it under the caller's name: the
// editor itself, a canvas, or a control that has the editor or the add set inside it. Without an
// add set everything is refused.
bool GuiEditCtrl::canAdopt(GuiControl* ctrl, const char* caller) {
  GuiControl* target = mCurrentAddSet;
  bool bad = !target || ctrl == this || dynamic_cast<GuiCanvas*>(ctrl) || ctrl->controlIsChild(this);
  // An ancestor of the add set (the root's ancestors among them) would make a cycle.
  if (!bad && ctrl->controlIsChild(target)) bad = true;
  if (bad)
    Con::errorf("%s(): cannot add %s to the edited controls", caller,
                ctrl->getName() ? ctrl->getName() : ctrl->getIdString());
  return !bad;
}

void GuiEditCtrl::addNewCtrl(GuiControl* ctrl) {
  if (!ctrl) return;
  if (!mCurrentAddSet) setAddSetPtr(mRoot);
  if (!canAdopt(ctrl, "addNewCtrl")) return;
  SimObjectPtr<GuiControl> keep(ctrl);
  // The control joins the tree before any callback, so script finds it in place. It is then the
  // sole selection.
  mCurrentAddSet->addObject(ctrl);
  if (!callback("onClearSelected") || !keep) return;
  emptySelection();
  appendSelected(keep);
  if (!callback("onAddSelected", keep->getIdString()) || !keep) return;
  callback("onAddNewCtrl", keep->getIdString());
}

// Changes the selection without telling script; null and controls already selected are ignored.
void GuiEditCtrl::addSelection(GuiControl* ctrl) {
  if (ctrl && !isSelected(ctrl)) appendSelected(ctrl);
}

void GuiEditCtrl::removeSelection(GuiControl* ctrl) {
  for (U32 i = 0; i < mSelectedControls.size(); i++)
    if (mSelectedControls[i] == ctrl) return removeSelectedAt(i);
}

void GuiEditCtrl::clearSelection() { emptySelection(); }

void GuiEditCtrl::select(GuiControl* ctrl) {
  if (!ctrl) return;
  SimObjectPtr<GuiControl> keep(ctrl);
  if (ctrl == mRoot) {
    setAddSetPtr(ctrl);
    if (!callback("onClearSelected")) return;
    emptySelection();
    return;
  }
  if (!callback("onClearSelected") || !keep) return;
  emptySelection();
  // The add set follows the selection to its parent, so a control added next becomes a sibling of
  // the selected one.
  setAddSetPtr(keep->getParent());
  appendSelected(keep);
  callback("onAddSelected", keep->getIdString());
}

void GuiEditCtrl::selectAll() {
  if (!mCurrentAddSet) return;
  if (!callback("onClearSelected")) return;
  emptySelection();
  // Each callback may add or remove children or drop the add set, so the set and its size are read
  // anew on each round.
  for (U32 i = 0; mCurrentAddSet && i < mCurrentAddSet->size(); i++) {
    GuiControl* child = dynamic_cast<GuiControl*>(mCurrentAddSet->at(i));
    if (!child || isSelected(child)) continue;
    appendSelected(child);
    if (!callback("onAddSelected", child->getIdString())) return;
  }
}

// ---------------------------------------------------------------------------
// Commands

void GuiEditCtrl::justifySelection(S32 mode) {
  // Modes 0 to 2 align to the left, centre and right of the common box, 3 and 4 to its top and
  // bottom, 5 and 6 space the controls evenly down or across. Two controls are the least that can
  // be aligned, and this also keeps count - 1 below from being zero.
  if (mSelectedControls.size() < 2 || mode < 0 || mode > 6) return;
  S64 minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN, sumW = 0, sumH = 0;
  for (GuiControl* c : mSelectedControls) {
    const Point2I p = c->getPosition(), e = c->getExtent();
    minX = std::min<S64>(minX, p.x);
    minY = std::min<S64>(minY, p.y);
    maxX = std::max<S64>(maxX, S64(p.x) + e.x);
    maxY = std::max<S64>(maxY, S64(p.y) + e.y);
    sumW += e.x;
    sumH += e.y;
  }
  // A copy: resize may raise callbacks that change the selection.
  Vector<SimObjectPtr<GuiControl>> ctrls;
  if (mode == 5 || mode == 6) {
    Vector<GuiControl*> sorted = mSelectedControls;
    // A stable sort leaves controls at the same coordinate in the order they were selected.
    std::stable_sort(sorted.begin(), sorted.end(), [mode](GuiControl* a, GuiControl* b) {
      return mode == 5 ? a->getPosition().y < b->getPosition().y : a->getPosition().x < b->getPosition().x;
    });
    const S64 count = S64(sorted.size());
    // Three controls 20 high between 0 and 100 leave (100 - 60) / 2 = 20 between them, so their
    // tops go to 0, 40 and 80. The gap is negative when the controls are together larger than the
    // box, and they then overlap evenly.
    const S64 space = mode == 5 ? (maxY - minY - sumH) / (count - 1) : (maxX - minX - sumW) / (count - 1);
    S64 cur = mode == 5 ? minY : minX;
    for (GuiControl* c : sorted) {
      const Point2I p = c->getPosition(), e = c->getExtent();
      if (mode == 5) {
        c->resize(Point2I(p.x, clampS32(cur)), e);
        cur += e.y + space;
      } else {
        c->resize(Point2I(clampS32(cur), p.y), e);
        cur += e.x + space;
      }
      if (isDeleted()) return;
    }
    return;
  }
  for (GuiControl* c : mSelectedControls) ctrls.push_back(c);
  for (GuiControl* c : ctrls) {
    if (!c) continue;
    const Point2I p = c->getPosition(), e = c->getExtent();
    Point2I np = p;
    switch (mode) {
      case 0: np.x = clampS32(minX); break;
      // With a box from 10 to 110 and a control 40 wide, x becomes 10 + (100 - 40) / 2 = 40.
      case 1: np.x = clampS32(minX + ((maxX - minX - e.x) >> 1)); break;
      case 2: np.x = clampS32(maxX - e.x + 1); break;
      case 3: np.y = clampS32(minY); break;
      case 4: np.y = clampS32(maxY - e.y + 1); break;
      default: break;
    }
    c->resize(np, e);
  }
}

void GuiEditCtrl::bringToFront() {
  if (mSelectedControls.size() != 1 || !mCurrentAddSet) return;
  // A null target moves the control to the end of the child list; later children draw over earlier
  // ones.
  mCurrentAddSet->reOrder(mSelectedControls[0], nullptr);
}

void GuiEditCtrl::pushToBack() {
  if (mSelectedControls.size() != 1 || !mCurrentAddSet || mCurrentAddSet->empty()) return;
  // Placing it before the first child makes it draw first, beneath its siblings.
  mCurrentAddSet->reOrder(mSelectedControls[0], mCurrentAddSet->at(0));
}

void GuiEditCtrl::deleteSelection() {
  // Script gets the selection while the controls still sit under their parents, in time to record
  // where they belong.
  if (!callbackSet("onTrashSelection")) return;
  SimGroup* trash = getTrash();
  Vector<GuiControl*> moving = mSelectedControls;
  emptySelection();
  if (!trash) return;
  // The controls are moved and not deleted, so they live on in the trash and can be put back.
  for (GuiControl* c : moving) trash->addObject(c);
}

// Cuts toward zero to a multiple of the step: with a step of 8, 23 gives 16 and -5 gives 0.
S32 GuiEditCtrl::snapValue(S64 v, S32 step) {
  if (step <= 0) return clampS32(v);
  return clampS32(v - v % step);
}

// Makes even a nudge of one pixel reach the next grid line in its direction. With a step of 8 and
// a control at 16, a nudge of 1 gives 17 and then 24, while a nudge of -1 gives 15 and then 8.
// Plain snapping would send 17 back to 16 and the control would stay put.
S32 GuiEditCtrl::snapNudge(S64 v, S32 step, S32 delta) {
  if (step <= 0 || delta == 0) return clampS32(v);
  const S64 r = v % step;
  v -= r;
  if (delta > 0 && r != 0) v += step;
  return clampS32(v);
}

void GuiEditCtrl::moveSelection(S32 dx, S32 dy) {
  if (!callbackSet("onPreSelectionNudged")) return;
  // Guarded copies, because a resize may run code that deletes a control or changes the selection
  // during the walk.
  Vector<SimObjectPtr<GuiControl>> ctrls;
  for (GuiControl* c : mSelectedControls) ctrls.push_back(c);
  for (GuiControl* c : ctrls) {
    if (!c) continue;
    const Point2I p = c->getPosition();
    const Point2I np(snapNudge(S64(p.x) + dx, mGridSnap.x, dx), snapNudge(S64(p.y) + dy, mGridSnap.y, dy));
    c->resize(np, c->getExtent());
    if (isDeleted()) return;
  }
  if (!callbackSet("onPostSelectionNudged")) return;
  if (mSelectedControls.size() == 1) callback("onSelectionMoved", mSelectedControls[0]->getIdString());
}

void GuiEditCtrl::saveSelection(const char* fileName) {
  if (mSelectedControls.empty() || !ResourceManager) return;
  SafeFile file;
  // The resource manager's own line names the path when it cannot write.
  StringTableEntry path = selectionWritePath(fileName);
  // The file is opened before the set is built, so a path that cannot be written leaves no stray
  // object behind.
  if (!path || !strchr(path, '/') || !ResourceManager->isValidWriteFileName(path, "saveSelection") ||
      !file.open(path, "saveSelection"))
    return;
  // A set rather than a group, so that the controls keep their parents while they are written out.
  SimSet* clip = new SimSet;
  if (!clip->registerObject()) {
    delete clip;
    return;
  }
  Sim::getRootGroup()->addObject(clip);
  // loadSelection accepts only a file whose single object has this name, and finds the loaded set
  // by it.
  clip->assignName("guiClipboard");
  for (GuiControl* c : mSelectedControls) clip->addObject(c);
  clip->write(file.stream(), 0);
  // Deletes the temporary set, which does not own the controls in it.
  clip->deleteObject();
  file.commit();
}

void GuiEditCtrl::loadSelection(const char* fileName) {
  if (!mCurrentAddSet) setAddSetPtr(mRoot);
  const std::string path = allowedSelectionPath(fileName);
  if (path.empty()) {
    Con::errorf("loadSelection(): %s is not a file in the game or user data folder", fileName);
    return;
  }
  std::string text;
  {
    WholeFile::Text whole;
    bool refused = false;
    if (!WholeFile::readFile(path.c_str(), whole, "loadSelection()", refused)) {
      // The message is printed only when readFile did not set refused.
      if (!refused) Con::errorf("loadSelection(): cannot read %s", fileName);
      return;
    }
    text.assign(whole.c_str(), whole.size);
  }
  // Nothing runs unless the file is only what saveSelection writes.
  if (!isClipboardFile(CodeBlock::parseOnly(path.c_str(), text.c_str()))) {
    Con::errorf("loadSelection(): %s is not a saved selection; nothing in it was run", fileName);
    return;
  }
  SimObjectPtr<GuiEditCtrl> self(this);
  CodeBlock* block = new CodeBlock;
  block->compileExec(StringTable->insert(path.c_str()), text.c_str(), false);
  if (!self) return;

  // Running the file creates the set under this name; the controls are then reached through it.
  SimObjectPtr<SimSet> clip = dynamic_cast<SimSet*>(Sim::findObject("guiClipboard"));
  if (!clip) return;
  if (!clip->empty() && mCurrentAddSet) {
    if (!callback("onClearSelected")) return;
    emptySelection();
    Vector<SimObjectPtr<SimObject>> members;
    // Copied first, because adding members to the tree and the callbacks may change the set while
    // it is walked.
    for (U32 i = 0; clip && i < clip->size(); i++) members.push_back(clip->at(i));
    for (SimObject* member : members) {
      GuiControl* ctrl = dynamic_cast<GuiControl*>(member);
      // A control that cannot be adopted is passed over with a message and the rest are still
      // added.
      if (!ctrl || !mCurrentAddSet || !canAdopt(ctrl, "loadSelection")) continue;
      mCurrentAddSet->addObject(ctrl);
      appendSelected(ctrl);
      if (!callback("onAddSelected", ctrl->getIdString())) return;
    }
    if (!callbackSet("onAddNewCtrlSet")) return;
  }
  if (clip) clip->deleteObject();
}

// ---------------------------------------------------------------------------
// Geometry

RectI GuiEditCtrl::editorRect(GuiControl* ctrl) const {
  return RectI(globalToLocalCoord(ctrl->localToGlobalCoord(Point2I(0, 0))), ctrl->getExtent());
}

// The band includes both end pixels, hence the + 1: an anchor at 10 and a mouse at 14 give a width
// of 5, and a press without a drag gives 1 by 1. It can be drawn in any direction from the anchor.
RectI GuiEditCtrl::rubberBandRect() const {
  const S32 x = std::min(mRubberBandAnchor.x, mLastMousePoint.x), y = std::min(mRubberBandAnchor.y, mLastMousePoint.y);
  const S32 w = clampS32(std::abs(S64(mRubberBandAnchor.x) - mLastMousePoint.x) + 1);
  const S32 h = clampS32(std::abs(S64(mRubberBandAnchor.y) - mLastMousePoint.y) + 1);
  return RectI(x, y, w, h);
}

// Returns the edges a knob moves as bits, 1 left, 2 right, 4 top and 8 bottom, so the upper left
// corner is 5; 0 means no knob. Knob centres lie 4 pixels outside the box. For a box at 100,100 of
// 50 by 20 the lower right centre is 153,123 and takes points from 149,119 to 157,127. On a tiny
// box knobs overlap and the earlier one in the table wins.
S32 GuiEditCtrl::hitSizingKnob(const Point2I& pt, const RectI& box) {
  const S32 left = box.point.x, top = box.point.y;
  const S32 right = clampS32(S64(left) + box.extent.x - 1), bottom = clampS32(S64(top) + box.extent.y - 1);
  const S64 cx = (S64(left) + right) >> 1, cy = (S64(top) + bottom) >> 1;
  const S64 lx = S64(left) - 4, rx = S64(right) + 4, ty = S64(top) - 4, by = S64(bottom) + 4;
  struct Knob {
    S64 x, y;
    S32 edges;
  };
  const Knob knobs[] = {{lx, ty, 5}, {cx, ty, 4}, {rx, ty, 6}, {lx, by, 9},
                        {cx, by, 8}, {rx, by, 10}, {lx, cy, 1}, {rx, cy, 2}};
  for (const Knob& k : knobs)
    if (std::abs(pt.x - k.x) <= 4 && std::abs(pt.y - k.y) <= 4) return k.edges;
  return 0;
}

// The edited controls are hit-tested by the editor itself: while editing, a
// press on one of them is an edit, not a press of that control.
GuiControl* GuiEditCtrl::findHitControl(const Point2I& pt, S32 initialLayer) {
  if (mActive) return this;
  return Parent::findHitControl(pt, initialLayer);
}

// The control of the edited tree under a point in editor coordinates. The
// root usually lies at the editor's origin (as its child or laid under it);
// elsewhere the point is carried over into the root's own coordinates.
GuiControl* GuiEditCtrl::hitInRoot(const Point2I& editorPoint, S32 initialLayer) {
  if (!mRoot) return nullptr;
  // Goes through global coordinates, so it holds wherever the root lies relative to the editor.
  const Point2I inRoot = mRoot->globalToLocalCoord(localToGlobalCoord(editorPoint));
  return mRoot->findHitControl(inRoot, initialLayer);
}

// ---------------------------------------------------------------------------
// Mouse

void GuiEditCtrl::onMouseDown(const GuiEvent& event) {
  if (!mActive) return Parent::onMouseDown(event);
  if (!mRoot) return;
  setFirstResponder();
  // Keeps drags and the release coming to the editor when the mouse leaves it; onMouseUp unlocks.
  mouseLock();
  mLastMousePoint = globalToLocalCoord(event.mousePoint);

  // Knobs come before the hit test because they stick out of their control and may lie over a
  // neighbour. They work only for a lone selection.
  if (mSelectedControls.size() == 1) {
    if (const S32 knob = hitSizingKnob(mLastMousePoint, editorRect(mSelectedControls[0]))) {
      mMouseMode = Sizing;
      mSizingEdges = knob;
      // Announces the edit before anything changes; onMouseUp closes it with onPostEdit.
      callbackSet("onPreEdit");
      return;
    }
  }
  if (!mCurrentAddSet) setAddSetPtr(mRoot);
  SimObjectPtr<GuiEditCtrl> self(this);
  SimObjectPtr<GuiControl> hit = hitInRoot(mLastMousePoint, mCurrentAddSet->getLayer());
  // A control may handle the press itself by returning true, and the editor then leaves the
  // selection alone.
  if (hit && hit->onEditorMouseDown(event, localToGlobalCoord(Point2I(0, 0)))) return;
  if (!self || !hit || !mRoot) return;
  if (!mCurrentAddSet) setAddSetPtr(mRoot);
  const bool shift = (event.modifier & 3) != 0;
  if (isSelected(hit)) {
    if (shift) {
      if (!callback("onRemoveSelected", hit->getIdString())) return;
      if (hit) removeSelection(hit);
      mMouseMode = Idle;
    } else {
      // Kept in canvas coordinates and not advanced during the drag, for the axis lock in
      // onMouseDragged. The start positions are stored in the order of mSelectedControls and are
      // matched by index.
      mDragBeginPoint = event.mousePoint;
      mDragBeginPoints.clear();
      for (GuiControl* c : mSelectedControls) mDragBeginPoints.push_back(c->getPosition());
      mMouseMode = Moving;
      callbackSet("onPreEdit");
    }
  } else if (hit == mCurrentAddSet) {
    // A press on the bare area of the add set starts a rubber band; with shift the existing
    // selection stays and the band adds to it.
    if (!shift) {
      if (!callback("onClearSelected")) return;
      emptySelection();
    }
    mRubberBandAnchor = mLastMousePoint;
    mMouseMode = RubberBand;
  } else if (shift && hit != mRoot && !mSelectedControls.empty()) {
    // Shift adds whatever the parent; a control inside a selected one
    // already moves with it, and selected controls inside the new one leave
    // the selection, so that nothing is moved twice.
    mMouseMode = Idle;
    for (GuiControl* c : mSelectedControls)
      if (c->controlIsChild(hit)) return;
    Vector<SimObjectPtr<GuiControl>> inside;
    for (GuiControl* c : mSelectedControls)
      if (hit->controlIsChild(c)) inside.push_back(c);
    for (GuiControl* c : inside) {
      if (!c || !isSelected(c)) continue;
      if (!callback("onRemoveSelected", c->getIdString())) return;
      if (c) removeSelection(c);
    }
    if (!hit || isSelected(hit)) return;
    appendSelected(hit);
    callback("onAddSelected", hit->getIdString());
  } else if (hit == mRoot) {
    // The root can be pressed while a deeper control is the add set. That changes neither
    // selection nor add set.
    mMouseMode = Idle;
  } else {
    setAddSetPtr(hit->getParent());
    // This press only selects. The mode stays Idle, so moving the control takes a second press on
    // it.
    mMouseMode = Idle;
    if (!callback("onClearSelected") || !hit) return;
    emptySelection();
    appendSelected(hit);
    callback("onAddSelected", hit->getIdString());
  }
}

// A drag past the visible part of the scroll control that holds the editor
// scrolls it that far, so that a band, a move or a resize reaches the whole
// of a screen larger than the editing area.
void GuiEditCtrl::scrollToward(const Point2I& canvasPoint) {
  auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
  if (!scroll) return;
  const Point2I from = scroll->localToGlobalCoord(scroll->getContentPos());
  const Point2I ext = scroll->getContentExtent();
  // Tells how far a point lies outside a range, signed. For a range starting at 100 and 200 long,
  // 90 gives -10, 305 gives 305 - 299 = 6, and a point inside gives 0.
  auto past = [](S32 p, S32 lo, S32 len) -> S64 {
    if (p < lo) return S64(p) - lo;
    if (S64(p) >= S64(lo) + len) return S64(p) - (S64(lo) + len - 1);
    return 0;
  };
  const S64 dx = past(canvasPoint.x, from.x, ext.x), dy = past(canvasPoint.y, from.y, ext.y);
  if (dx || dy) scroll->scrollDelta(clampS32(dx), clampS32(dy));
}

void GuiEditCtrl::onMouseDragged(const GuiEvent& event) {
  if (!mActive || !mRoot || !mCurrentAddSet) return Parent::onMouseDragged(event);
  // Scrolls before the mouse point is converted, so that the local point already reflects the new
  // scroll position.
  if (mMouseMode == RubberBand || mMouseMode == Moving || mMouseMode == Sizing) scrollToward(event.mousePoint);
  const Point2I point = globalToLocalCoord(event.mousePoint);
  SimObjectPtr<GuiEditCtrl> self(this);
  GuiControl* hit = hitInRoot(point, mCurrentAddSet->getLayer());
  if (hit && hit->onEditorMouseDragged(event, localToGlobalCoord(Point2I(0, 0)))) return;
  if (!self || !mRoot || !mCurrentAddSet) return;

  if (mMouseMode == Sizing) {
    if (mSelectedControls.size() != 1) return;
    GuiControl* c = mSelectedControls[0];
    if (c->isLocked()) return;
    // A control's position is relative to its parent, so sizing uses the add set's coordinates and
    // not the editor's.
    const Point2I local = mCurrentAddSet->globalToLocalCoord(event.mousePoint);
    const S64 px = snapValue(local.x, mGridSnap.x), py = snapValue(local.y, mGridSnap.y);
    const Point2I op = c->getPosition(), oe = c->getExtent(), me = c->getMinExtent();
    S64 x = op.x, y = op.y, w = oe.x, h = oe.y;
    // Dragging the left edge keeps the right one in place. With x 40 and width 100, an edge
    // dragged to 56 gives width 84; dragged to 130 with a least width of 20, it stops at x 120.
    // The top edge below works the same way.
    if (mSizingEdges & EdgeLeft) {
      x = px;
      w = S64(op.x) + oe.x - px;
      if (w < me.x) {
        x = S64(op.x) + oe.x - me.x;
        w = me.x;
      }
    } else if (mSizingEdges & EdgeRight) {
      w = std::max<S64>(snapValue(px - op.x, mGridSnap.x), me.x);
    }
    if (mSizingEdges & EdgeTop) {
      y = py;
      h = S64(op.y) + oe.y - py;
      if (h < me.y) {
        y = S64(op.y) + oe.y - me.y;
        h = me.y;
      }
    } else if (mSizingEdges & EdgeBottom) {
      h = std::max<S64>(py - op.y, me.y);
    }
    const Point2I np(snapValue(x, mGridSnap.x), snapValue(y, mGridSnap.y));
    const Point2I ne(snapValue(w, mGridSnap.x), snapValue(h, mGridSnap.y));
    // Both resize and the notice to the add set may run code that deletes the control or the
    // editor.
    SimObjectPtr<GuiControl> keep(c);
    c->resize(np, ne);
    if (!self || !keep) return;
    if (mCurrentAddSet) mCurrentAddSet->onChildResized(keep);
    if (!self || !keep) return;
    callback("onSelect", keep->getIdString());
    return;
  }

  if (mMouseMode == Moving && !mSelectedControls.empty()) {
    // The upper left corner of the unlocked controls stands for the whole group when snapping.
    S32 minX = INT_MAX, minY = INT_MAX;
    bool any = false;
    for (GuiControl* c : mSelectedControls) {
      if (c->isLocked()) continue;
      any = true;
      minX = std::min(minX, c->getPosition().x);
      minY = std::min(minY, c->getPosition().y);
    }
    // With every selected control locked there is nothing to move.
    if (!any) return;
    // The group's corner is snapped and all controls move by the same delta, so their spacing
    // survives. With minX 13, a mouse move of 6 and a step of 8, 19 snaps to 16 and the delta is
    // 3.
    const S64 nx = snapValue(S64(point.x) - mLastMousePoint.x + minX, mGridSnap.x);
    const S64 ny = snapValue(S64(point.y) - mLastMousePoint.y + minY, mGridSnap.y);
    Point2I delta(clampS32(nx - minX), clampS32(ny - minY));
    // With shift held, an axis on which the mouse is within 9 pixels of the press is locked: the
    // controls return to their starting coordinate there. A press at 200,100 dragged to 260,105
    // slides them sideways only.
    if (event.modifier & 3) {
      const S64 dyBegin = S64(event.mousePoint.y) - mDragBeginPoint.y;
      const S64 dxBegin = S64(event.mousePoint.x) - mDragBeginPoint.x;
      if (dyBegin >= -9 && dyBegin <= 9) {
        // Callbacks may have changed the selection since the press, so the index is kept within
        // both lists.
        for (U32 i = 0; i < mSelectedControls.size() && i < mDragBeginPoints.size(); i++) {
          GuiControl* c = mSelectedControls[i];
          if (c->isLocked() || c->getPosition().y == mDragBeginPoints[i].y) continue;
          c->resize(Point2I(c->getPosition().x, mDragBeginPoints[i].y), c->getExtent());
          if (!self) return;
        }
        delta.y = 0;
      }
      if (dxBegin >= -9 && dxBegin <= 9) {
        for (U32 i = 0; i < mSelectedControls.size() && i < mDragBeginPoints.size(); i++) {
          GuiControl* c = mSelectedControls[i];
          if (c->isLocked() || c->getPosition().x == mDragBeginPoints[i].x) continue;
          c->resize(Point2I(mDragBeginPoints[i].x, c->getPosition().y), c->getExtent());
          if (!self) return;
        }
        delta.x = 0;
      }
    }
    offsetSelection(delta);
    if (!self || !mRoot || !mCurrentAddSet || mSelectedControls.empty()) return;

    // The control under the mouse, the selection itself left out.
    Vector<SimObjectPtr<GuiControl>> hidden;
    // The selected controls lie under the mouse and would be hit themselves, so they are hidden
    // for the test and shown again right after it.
    for (GuiControl* c : mSelectedControls) hidden.push_back(c);
    for (GuiControl* c : hidden)
      if (c) c->setVisible(false);
    if (!self || !mRoot || !mCurrentAddSet) return;
    SimObjectPtr<GuiControl> target = hitInRoot(point, mCurrentAddSet->getLayer());
    for (GuiControl* c : hidden)
      if (c) c->setVisible(true);
    if (!self || !mRoot || !mCurrentAddSet || mSelectedControls.empty()) return;
    // The walk stays inside the edited tree.
    GuiControl* walk = target;
    while (walk && walk != mRoot && !walk->getIsContainer()) walk = walk->getParent();
    // The climb stops at the nearest container or at the root. Finding the present parent again
    // means that the drag has not left it.
    if (walk && walk->getIsContainer() && walk != mSelectedControls[0]->getParent()) {
      GuiControl* target = walk;
      SimObjectPtr<GuiControl> keep(target);
      reparentSelection(target);
      if (!self) return;
      // The add set moves along with the controls, since sizing and the next hit test work from
      // it.
      if (keep && keep != mCurrentAddSet) setAddSetPtr(keep);
    }
    // Advances by the distance applied, not to the mouse, so movement lost to snapping adds up.
    // With a step of 8 and a control at 16, drags of 3 pixels give 19, 22 and then 25, and the
    // third moves it to 24.
    mLastMousePoint.x = clampS32(S64(mLastMousePoint.x) + delta.x);
    mLastMousePoint.y = clampS32(S64(mLastMousePoint.y) + delta.y);
    return;
  }
  // For a rubber band this point is the corner opposite the anchor, from which rubberBandRect
  // takes its size.
  mLastMousePoint = point;
}

// Applies one delta to every unlocked control, through a guarded copy because resize may run code
// that alters the selection.
void GuiEditCtrl::offsetSelection(const Point2I& delta) {
  SimObjectPtr<GuiEditCtrl> self(this);
  Vector<SimObjectPtr<GuiControl>> ctrls;
  for (GuiControl* c : mSelectedControls) ctrls.push_back(c);
  for (GuiControl* c : ctrls) {
    if (!c || c->isLocked()) continue;
    const Point2I p = c->getPosition();
    c->resize(Point2I(clampS32(S64(p.x) + delta.x), clampS32(S64(p.y) + delta.y)), c->getExtent());
    if (!self) return;
  }
  if (mSelectedControls.size() == 1) callback("onSelectionMoved", mSelectedControls[0]->getIdString());
}

void GuiEditCtrl::reparentSelection(GuiControl* target) {
  SimObjectPtr<GuiControl> parent(target);
  SimObjectPtr<GuiEditCtrl> self(this);
  Vector<SimObjectPtr<GuiControl>> ctrls;
  for (GuiControl* c : mSelectedControls) ctrls.push_back(c);
  for (GuiControl* c : ctrls) {
    if (!parent || !self) return;
    if (!c || c->getParent() == parent || c->isLocked()) continue;
    // A container inside the selection cannot take its own ancestor.
    if (c == parent || c->controlIsChild(parent)) continue;
    // The place on screen is noted before the change of parent and turned into the new parent's
    // coordinates after it, so the control does not jump.
    const Point2I global = c->localToGlobalCoord(Point2I(0, 0));
    parent->addObject(c);
    if (!c) continue;
    c->setPosition(parent->globalToLocalCoord(global));
  }
  if (self) callback("onSelectionParentChange");
}

void GuiEditCtrl::onMouseUp(const GuiEvent& event) {
  if (!mActive || !mRoot || !mCurrentAddSet) return Parent::onMouseUp(event);
  SimObjectPtr<GuiEditCtrl> self(this);
  GuiControl* hit = hitInRoot(mLastMousePoint, mCurrentAddSet->getLayer());
  if (hit && hit->onEditorMouseUp(event, localToGlobalCoord(Point2I(0, 0)))) return;
  if (!self) return;
  mouseUnlock();
  mDragBeginPoint.set(-1, -1);
  mDragBeginPoints.clear();
  mLastMousePoint = globalToLocalCoord(event.mousePoint);
  // The mode is remembered and reset before any script runs, so a callback that ends this method
  // early leaves no drag behind.
  const EditMouseMode mode = mMouseMode;
  mMouseMode = Idle;
  if (mode == RubberBand && mCurrentAddSet) {
    const RectI band = rubberBandRect();
    SimObjectPtr<GuiControl> set(mCurrentAddSet);
    for (U32 i = 0; set && i < set->size(); i++) {
      GuiControl* c = dynamic_cast<GuiControl*>(set->at(i));
      if (!c || isSelected(c)) continue;
      const RectI r = editorRect(c);
      // The last pixel inside the control, not the one after it. Both this corner and the upper
      // left one must be in the band, so controls it merely touches are not selected.
      const Point2I br(clampS32(S64(r.point.x) + r.extent.x - 1), clampS32(S64(r.point.y) + r.extent.y - 1));
      if (band.pointInRect(r.point) && band.pointInRect(br)) {
        appendSelected(c);
        if (!callback("onAddSelected", c->getIdString())) return;
      }
    }
  }
  if (mSelectedControls.size() == 1 && !callback("onSelect", mSelectedControls[0]->getIdString())) return;
  // Matches the onPreEdit raised by the press, and comes even when the mouse did not move in
  // between.
  if ((mode == Sizing || mode == Moving) && !callbackSet("onPostEdit")) return;
  setFirstResponder();
}

void GuiEditCtrl::onRightMouseDown(const GuiEvent& event) {
  if (!mActive || !mRoot) return Parent::onRightMouseDown(event);
  setFirstResponder();
  SimObjectPtr<GuiEditCtrl> self(this);
  SimObjectPtr<GuiControl> hit = hitInRoot(globalToLocalCoord(event.mousePoint), mLayer - 1);
  if (!hit) return;
  // A press on another control makes that the add set. A press on the add set itself steps out one
  // level and selects it, except at the root, which has nowhere to step to.
  if (hit != mCurrentAddSet) {
    if (!callback("onClearSelected")) return;
    emptySelection();
    if (hit) setAddSetPtr(hit);
  } else if (mCurrentAddSet != mRoot) {
    setAddSetPtr(hit->getParent());
    setSelection(hit);
  }
  if (!self || !hit) return;
  GuiEvent copy = event;
  copy.mousePoint = mLastMousePoint;
  hit->onEditorRightMouseDown(copy, localToGlobalCoord(Point2I(0, 0)));
}

bool GuiEditCtrl::onKeyDown(const GuiEvent& event) {
  if (!mActive) return Parent::onKeyDown(event);
  // Left unhandled so that the key can serve elsewhere.
  if (event.modifier & 12) return false;
  if (event.keyCode == KEY_BACKSPACE || event.keyCode == KEY_DELETE) {
    SimObjectPtr<GuiEditCtrl> self(this);
    deleteSelection();
    if (self) callback("onDelete");
    // Both keys count as handled even when nothing was selected.
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Cursor

bool GuiEditCtrl::loadCursors() {
  if (mMoveCursor && mUpDownCursor && mLeftRightCursor && mDefaultCursor && mNESWCursor && mNWSECursor) return true;
  auto find = [](const char* name) { return dynamic_cast<GuiCursor*>(Sim::findObject(name)); };
  mMoveCursor = find("MoveCursor");
  mUpDownCursor = find("UpDownCursor");
  mLeftRightCursor = find("LeftRightCursor");
  mDefaultCursor = find("DefaultCursor");
  mNESWCursor = find("NESWCursor");
  mNWSECursor = find("NWSECursor");
  return mMoveCursor && mUpDownCursor && mLeftRightCursor && mDefaultCursor && mNESWCursor && mNWSECursor;
}

void GuiEditCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent) {
  showCursor = true;
  bool chosen = false;
  if (mSelectedControls.size() == 1 && loadCursors()) {
    S32 knob = hitSizingKnob(globalToLocalCoord(lastGuiEvent.mousePoint), editorRect(mSelectedControls[0]));
    // During a resize the mouse may run ahead of the knob, so the edges taken at the press decide
    // the cursor.
    if (mMouseMode == Sizing) knob = mSizingEdges;
    chosen = true;
    switch (knob) {
      case 1: case 2: cursor = mLeftRightCursor; break;
      case 4: case 8: cursor = mUpDownCursor; break;
      // Opposite corners share a diagonal: 5 is upper left and 10 lower right, while 6 and 9 are
      // the other two.
      case 5: case 10: cursor = mNWSECursor; break;
      case 6: case 9: cursor = mNESWCursor; break;
      default: cursor = nullptr; chosen = false; break;
    }
  }
  if (mMouseMode == Moving && !chosen && loadCursors()) cursor = mMoveCursor;
}

// ---------------------------------------------------------------------------
// Drawing

void GuiEditCtrl::drawSelectionKnobs(const RectI& box, const ColorI& outline, const ColorI& fill) {
  // Held inside the coordinate range: a box far out (a nudge or a grid of a
  // billion) still leaves room for the knobs around it.
  const S32 left = guiClampCoord(box.point.x), top = guiClampCoord(box.point.y);
  const S32 right = guiClampCoord64(S64(left) + box.extent.x - 1), bottom = guiClampCoord64(S64(top) + box.extent.y - 1);
  const S32 cx = (left + right) >> 1, cy = (top + bottom) >> 1;
  // The stronger green marks the guides from the top and left borders to the box, the fainter one
  // those from the box on to the right and bottom.
  const ColorI nearGuide(0, 255, 0, 153), farGuide(0, 255, 0, 77);
  if (left > 0 && top > 0) {
    qglDrawLine(0, top, left, top, nearGuide);
    qglDrawLine(left, 0, left, top, nearGuide);
  }
  if (left > 0 && bottom > 0) qglDrawLine(0, bottom, left, bottom, nearGuide);
  if (right > 0 && top > 0) qglDrawLine(right, 0, right, top, nearGuide);
  // The lower right corner of the editor in canvas coordinates, where the far guides end.
  const Point2I end = localToGlobalCoord(getExtent());
  const S32 ex = end.x, ey = end.y;
  if (left < ex && bottom < ey) qglDrawLine(left, bottom, left, ey, farGuide);
  if (right < ex) {
    if (bottom < ey) {
      qglDrawLine(right, bottom, right, ey, farGuide);
      qglDrawLine(right, bottom, ex, bottom, farGuide);
    }
    if (top < ey) qglDrawLine(right, top, ex, top, farGuide);
  }
  const Point2I knobs[] = {{left - 4, top - 4},    {cx, top - 4},    {right + 4, top - 4}, {left - 4, bottom + 4},
                           {cx, bottom + 4},       {right + 4, bottom + 4}, {left - 4, cy}, {right + 4, cy}};
  // The centres must match those in hitSizingKnob, or the user would have to press beside the knob
  // drawn.
  for (const Point2I& k : knobs) {
    qglDrawRectFill(RectI(k.x - 3, k.y - 3, 6, 6), fill);
    qglDrawRect(RectI(k.x - 4, k.y - 4, 8, 8), outline);
  }
}

void GuiEditCtrl::drawGrid(const RectI& updateRect) {
  Point2I step = mGridSnap;
  // Thins out a fine grid by doubling it at most twice: a step of 5 is drawn as 10, a step of 2 as
  // 8 and a step of 1 as 4. Snapping still uses the real step.
  for (S32 i = 0; i < 2 && step.x < 6; i++) step *= 2;
  if (step.x <= 0 || step.y <= 0) return;
  const Point2I origin = mCurrentAddSet->localToGlobalCoord(Point2I(0, 0));
  const Point2I extent = mCurrentAddSet->getExtent();
  // Only dots inside both the add set and the drawn area.
  const S64 x0 = std::max<S64>(S64(origin.x) + step.x, updateRect.point.x);
  // Starts one step in, which leaves the top and left border of the add set free of dots.
  const S64 y0 = std::max<S64>(S64(origin.y) + step.y, updateRect.point.y);
  const S64 x1 = std::min<S64>(S64(origin.x) + extent.x, S64(updateRect.point.x) + updateRect.extent.x);
  const S64 y1 = std::min<S64>(S64(origin.y) + extent.y, S64(updateRect.point.y) + updateRect.extent.y);
  if (x0 >= x1 || y0 >= y1) return;
  // First grid column and row at or after the start of the drawn area.
  auto firstOnGrid = [](S64 from, S64 base, S32 s) { return base + ((from - base + s - 1) / s) * s; };
  // Rounds up to the grid: from 117 with base 100 and step 8 it gives 100 + 3 * 8 = 124.
  const S64 gx = firstOnGrid(x0, origin.x, step.x), gy = firstOnGrid(y0, origin.y, step.y);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_POINTS);
  glColor4ub(50, 50, 254, 200);
  for (S64 y = gy; y < y1; y += step.y)
    for (S64 x = gx; x < x1; x += step.x) glVertex2i(GLint(x), GLint(y));
  glEnd();
  glDisable(GL_BLEND);
}

// The edited controls draw first and the decoration over them: a view that
// covers the whole screen must not hide what is selected. Such views may
// leave their own GL state behind, so the decoration starts from the
// editor's clip and the plain 2D state, and puts back what it found.
void GuiEditCtrl::onRender(Point2I offset, const RectI& updateRect) {
  SimObjectPtr<GuiEditCtrl> self(this);
  renderChildControls(offset, updateRect);
  // The children may have run code that deleted the editor, and with editing off no decoration is
  // drawn.
  if (!self || !mActive) return;
  // Matched by the glPopAttrib at the end; a return added between the two would leave the
  // attribute stack unbalanced.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT);
  qglSetClipRect(updateRect);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (mCurrentAddSet) {
    // Held inside the coordinate range like the selection knobs: a set far
    // out still leaves room for the frame around it.
    const Point2I at = mCurrentAddSet->localToGlobalCoord(Point2I(0, 0));
    const S32 left = guiClampCoord(at.x), top = guiClampCoord(at.y);
    const S32 right = guiClampCoord64(S64(left) + mCurrentAddSet->getWidth() - 1);
    const S32 bottom = guiClampCoord64(S64(top) + mCurrentAddSet->getHeight() - 1);
    // Reaches 5 pixels beyond the set on each side: for a set from 100 to 199 it starts at 95 and
    // is 110 wide.
    RectI frame(left - 5, top - 5, right - left + 11, bottom - top + 11);
    // Five nested frames, each a pixel further in and more opaque. The last one starts at 99, so
    // none of them covers the set itself.
    for (U8 alpha = 160; alpha <= 200; alpha += 10) {
      qglDrawRect(frame, ColorI(50, 101, 152, alpha));
      frame = RectI(frame.point.x + 1, frame.point.y + 1, frame.extent.x - 2, frame.extent.y - 2);
    }
  }
  const bool one = mSelectedControls.size() == 1;
  const ColorI black(0, 0, 0, 255), white(255, 255, 255, 255), grey(128, 128, 128, 255);
  // Grey knobs show that the editor lacks the keyboard focus, so its delete keys would not arrive.
  // Otherwise a lone control gets black knobs, the ones that can be dragged, and several get
  // white.
  const ColorI fill = !isFirstResponder() ? grey : one ? black : white;
  const ColorI outline = one ? white : black;
  for (GuiControl* c : mSelectedControls)
    drawSelectionKnobs(RectI(c->localToGlobalCoord(Point2I(0, 0)), c->getExtent()), outline, fill);
  if (mMouseMode == RubberBand) {
    RectI band = rubberBandRect();
    // The band is kept in editor coordinates and moved to canvas coordinates for drawing.
    band.point += offset;
    qglDrawRect(band, white);
  }
  if (mCurrentAddSet && mGridSnap.x > 0 && mGridSnap.y > 0 && (mMouseMode == Moving || mMouseMode == Sizing))
    drawGrid(updateRect);
  glPopAttrib();
}

// Tells script that an inspector is about to change the control; onControlInspectPostApply follows
// the change. A null control is ignored.
void GuiEditCtrl::onControlInspectPreApply(GuiControl* ctrl) {
  if (ctrl) callback("onControlInspectPreApply", ctrl->getIdString());
}

void GuiEditCtrl::onControlInspectPostApply(GuiControl* ctrl) {
  if (ctrl) callback("onControlInspectPostApply", ctrl->getIdString());
}
