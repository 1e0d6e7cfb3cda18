/*
 * Records undoable actions on two bounded stacks and moves them between the two as they are undone
 * and redone. addToManager puts an action on top of the undo stack, undo() moves the top to the
 * redo stack and runs it, redo() does the reverse, and a newly added action empties the redo
 * stack. The manager deletes the actions it holds, while an action deleted by other means takes
 * itself off the lists through its mUndoManager pointer. Script callbacks run in between and may
 * delete actions or the manager, so pointers are checked again after them.
 */
#include "util/undo.h"

#include <initializer_list>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/stringStack.h"
#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(UndoAction);
IMPLEMENT_CONOBJECT(UndoScriptAction);
IMPLEMENT_CONOBJECT(UndoManager);

//-----------------------------------------------------------------------------
// Actions

UndoAction::UndoAction(const char* actionName) : SimObject(3), mActionName(StringTable->insert(actionName)) {}

UndoAction::~UndoAction() {
  // Deleted by other means than its manager: no stack may keep it.
  if (UndoManager* manager = mUndoManager) manager->forgetAction(this);
  withdrawNotifications();
  for (UndoAction* child : mChildActions) delete child;
  mChildActions.clear();
}

void UndoAction::initPersistFields() {
  Parent::initPersistFields();
  addField("actionName", TypeString, Offset(mActionName, UndoAction),
           "A brief description of the action, for UI representation of this undo/redo action.");
}

void UndoAction::undo() {
  for (UndoAction* child : mChildActions) child->undo();
}

void UndoAction::redo() {
  for (UndoAction* child : mChildActions) child->redo();
}

// Null picks the default manager. A previous manager forgets the action without deleting it, so
// that two managers never both list it.
void UndoAction::addToManager(UndoManager* manager) {
  if (!manager) manager = &UndoManager::getDefault();
  if (mUndoManager && mUndoManager != manager) mUndoManager->forgetAction(this);
  mUndoManager = manager;
  manager->addAction(this);
}

// The parent takes ownership: its destructor deletes the children, so the caller must not. Null is
// ignored.
void UndoAction::addChildAction(UndoAction* action) {
  if (action) mChildActions.push_back(action);
}

bool UndoScriptAction::onAdd() {
  if (!Parent::onAdd()) return false;
  if (isMethod("onAdd")) Con::executef(this, 1, "onAdd");
  return true;
}

void UndoScriptAction::onRemove() {
  // Only unlists the action: removeAction does not delete script actions, as this one's removal is
  // already under way.
  if (UndoManager* manager = mUndoManager) manager->removeAction(this);
  if (isMethod("onRemove")) Con::executef(this, 1, "onRemove");
  Parent::onRemove();
}

void UndoScriptAction::undo() { Con::executef(this, 1, "undo"); }
void UndoScriptAction::redo() { Con::executef(this, 1, "redo"); }

//-----------------------------------------------------------------------------
// The manager

namespace {
// Becomes null when the manager is deleted, so the next getDefault call makes a new one.
SimObjectPtr<UndoManager> gDefaultManager;
}

UndoManager::UndoManager(S32 levels) : mNumLevels(levels) {
  mUndoStack.reserve(10);
  mRedoStack.reserve(10);
}

UndoManager::~UndoManager() {
  clearStack(mUndoStack);
  clearStack(mRedoStack);
  // Deletes overflow that pushBounded set aside and that is still waiting.
  while (!mDropped.empty()) {
    UndoAction* action = mDropped.first();
    mDropped.pop_front();
    deleteAction(action);
  }
}

void UndoManager::initPersistFields() {
  addField("numLevels", TypeS32, Offset(mNumLevels, UndoManager), "Number of undo & redo levels.");
}

// Gives a usable manager even when registration fails: the error is logged and the unregistered
// manager is kept.
UndoManager& UndoManager::getDefault() {
  if (!gDefaultManager) {
    auto* manager = new UndoManager(100);
    if (!manager->registerObjectNamed("DefaultUndoManager"))
      Con::errorf("UndoManager - the default manager could not be registered.");
    else if (SimGroup* root = Sim::getRootGroup())
      root->addObject(manager);  // so the simulation deletes it at shutdown
    gDefaultManager = manager;
  }
  return *gDefaultManager;
}

// The caller must have unlisted the action. With mUndoManager cleared, the action's onRemove and
// destructor do not call back into this manager.
void UndoManager::deleteAction(UndoAction* action) {
  if (!action) return;
  action->mUndoManager = nullptr;  // already off every stack
  if (action->isProperlyAdded())
    action->deleteObject();
  else
    delete action;
}

// Takes out the first occurrence only, keeps the order of the rest and deletes nothing.
bool UndoManager::takeOut(Vector<UndoAction*>& stack, UndoAction* action) {
  for (U32 i = 0; i < stack.size(); ++i) {
    if (stack[i] == action) {
      stack.erase(i);
      return true;
    }
  }
  return false;
}

void UndoManager::pushBounded(Vector<UndoAction*>& stack, UndoAction* action) {
  stack.push_back(action);
  // With two levels, pushing C on [A, B] leaves [B, C] and moves A to mDropped. Overflow is not
  // deleted here because with zero levels it is the pushed action itself, which undo() and redo()
  // have yet to run. The signed comparison makes a negative level count act like zero.
  while (!stack.empty() && S32(stack.size()) > mNumLevels) {
    mDropped.push_back(stack.first());
    stack.pop_front();
  }
}

void UndoManager::addAction(UndoAction* action) {
  if (!action) return;
  // Entered from the action's code: the actions it drops may delete this
  // manager in their onRemove.
  Hold hold(this);
  // Listed once: an action recorded again moves to the top.
  takeOutEverywhere(action);
  action->mUndoManager = this;
  pushBounded(mUndoStack, action);
  SimObjectPtr<UndoManager> self(this);
  // The script sees the new action in place and the redo stack still filled. If it deletes the
  // manager, the redo stack must not be touched here.
  Con::executef(this, 1, "onAddUndo");
  if (self) clearStack(mRedoStack);
}

// Each action leaves the stack before it is deleted, because its removal can run script that comes
// back to this manager. The stack is read afresh on every turn for the same reason.
void UndoManager::clearStack(Vector<UndoAction*>& stack) {
  while (!stack.empty()) {
    UndoAction* action = stack.first();
    stack.pop_front();
    deleteAction(action);
  }
}

void UndoManager::clampStack(Vector<UndoAction*>& stack) {
  while (!stack.empty() && S32(stack.size()) > mNumLevels) {
    UndoAction* action = stack.first();
    stack.pop_front();
    deleteAction(action);
  }
}

void UndoManager::clearAll() {
  // An action's onRemove may delete the manager; its caller holds it, so the
  // stacks are emptied all the same (as its destruction would), and a
  // deleted manager hears no onClear.
  clearStack(mUndoStack);
  clearStack(mRedoStack);
  if (isRemoved()) return;
  Con::executef(this, 1, "onClear");
}

bool UndoManager::holdsAction(UndoAction* action) const {
  return mUndoStack.contains(action) || mRedoStack.contains(action) || mDropped.contains(action);
}

// The pointer is cleared only if it names this manager and no list here still has the action;
// otherwise the action's destructor could not take itself off that list.
void UndoManager::letGoIfUnlisted(UndoAction* action) {
  if (action->mUndoManager == this && !holdsAction(action)) action->mUndoManager = nullptr;
}

// An action on neither stack is at most taken out of mDropped, with no deletion and no
// onRemoveUndo. One found on a stack is deleted too, unless it is a script action, whose deletion
// is left to the caller.
void UndoManager::removeAction(UndoAction* action) {
  if (!takeOut(mUndoStack, action) && !takeOut(mRedoStack, action)) {
    takeOut(mDropped, action);
    letGoIfUnlisted(action);
    return;
  }
  letGoIfUnlisted(action);
  // A script action calls this from its own removal and is deleted by it.
  if (!dynamic_cast<UndoScriptAction*>(action)) deleteAction(action);
  // A manager taken out of the simulation only keeps its lists in order.
  if (isProperlyAdded()) Con::executef(this, 1, "onRemoveUndo");
}

// Unlike removeAction, this neither deletes the action nor calls the script, so an action's
// destructor can use it.
void UndoManager::forgetAction(UndoAction* action) {
  takeOutEverywhere(action);
  letGoIfUnlisted(action);
}

void UndoManager::takeOutEverywhere(UndoAction* action) {
  for (Vector<UndoAction*>* list : {&mUndoStack, &mRedoStack, &mDropped})
    while (takeOut(*list, action)) {
    }
}

// With undo [A, B, C] and an empty redo stack, one call leaves [A, B] and [C], a second [A] and
// [C, B], so redo() next takes B. The move comes before onUndo, which therefore sees the stacks as
// they will be afterwards.
void UndoManager::undo() {
  if (mUndoStack.empty()) return;
  UndoAction* action = mUndoStack.last();
  mUndoStack.pop_back();
  pushBounded(mRedoStack, action);
  // onUndo can delete the action, for instance by recording a new one, which empties the redo
  // stack where this one now is.
  SimObjectPtr<UndoAction> alive(action);
  Con::executef(this, 1, "onUndo");
  if (!alive) {
    Con::warnf("UndoManager::undo - the action was deleted before it could be undone; nothing undone.");
    return;
  }
  action->undo();
}

// Mirrors undo(). The action goes back by pushBounded and not by addAction, which would empty the
// rest of the redo stack.
void UndoManager::redo() {
  if (mRedoStack.empty()) return;
  UndoAction* action = mRedoStack.last();
  mRedoStack.pop_back();
  pushBounded(mUndoStack, action);
  SimObjectPtr<UndoAction> alive(action);
  Con::executef(this, 1, "onRedo");
  if (!alive) {
    Con::warnf("UndoManager::redo - the action was deleted before it could be redone; nothing redone.");
    return;
  }
  action->redo();
}

StringTableEntry UndoManager::getNextUndoName() const {
  return mUndoStack.empty() ? nullptr : mUndoStack.last()->getActionName();
}

StringTableEntry UndoManager::getNextRedoName() const {
  return mRedoStack.empty() ? nullptr : mRedoStack.last()->getActionName();
}

// Index 0 is the oldest action; the next one to be undone is at getUndoCount() - 1.
StringTableEntry UndoManager::getUndoName(S32 index) const {
  if (index < 0 || index >= getUndoCount()) return nullptr;
  return mUndoStack[U32(index)]->getActionName();
}

// Counts from the top, opposite to getUndoName: with three actions, index 0 reads slot 2, the next
// to be redone, and index 2 reads slot 0.
StringTableEntry UndoManager::getRedoName(S32 index) const {
  if (index < 0 || index >= getRedoCount()) return nullptr;
  return mRedoStack[mRedoStack.size() - 1 - U32(index)]->getActionName();
}

//-----------------------------------------------------------------------------
// Script methods

namespace {
// Null, meaning an empty stack or an index out of range, reaches scripts as an empty text.
const char* nameResult(StringTableEntry name) { return name ? Con::getReturnBuffer(name) : ""; }
}  // namespace

ConsoleMethod(UndoManager, undo, void, 0, 0, "") { object->undo(); }
ConsoleMethod(UndoManager, redo, void, 0, 0, "") { object->redo(); }
ConsoleMethod(UndoManager, clearAll, void, 0, 0, "") { object->clearAll(); }
ConsoleMethod(UndoManager, getUndoCount, S32, 0, 0, "") { return object->getUndoCount(); }
ConsoleMethod(UndoManager, getRedoCount, S32, 0, 0, "") { return object->getRedoCount(); }
ConsoleMethod(UndoManager, getUndoName, const char*, 1, 1, "") {
  return nameResult(object->getUndoName(ConsoleLib::toInt(argv[2])));
}
ConsoleMethod(UndoManager, getRedoName, const char*, 1, 1, "") {
  return nameResult(object->getRedoName(ConsoleLib::toInt(argv[2])));
}
ConsoleMethod(UndoManager, getNextUndoName, const char*, 0, 0, "") { return nameResult(object->getNextUndoName()); }
ConsoleMethod(UndoManager, getNextRedoName, const char*, 0, 0, "") { return nameResult(object->getNextRedoName()); }

// Without an argument the manager stays null, and addToManager then uses the default one.
ConsoleMethod(UndoAction, addToManager, void, 0, 1, "") {
  UndoManager* manager = nullptr;
  if (argc > 2) Sim::findObject(argv[2], manager);
  object->addToManager(manager);
}
