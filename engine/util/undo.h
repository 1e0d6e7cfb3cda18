#pragma once
// Undo and redo: a manager keeps two bounded stacks of actions, done (undo)
// and undone (redo). Undoing moves the newest done action to the redo stack
// and runs its undo step; recording a new action empties the redo stack.
// Every change is announced to scripts by callbacks on the manager.
//
// Actions never outlive their manager: one pushed off the bottom of a full
// stack is kept by the manager (unreachable for undo) and deleted with it.
#include "console/simObject.h"
#include "core/tVector.h"

class UndoManager;

class UndoAction : public SimObject {
  typedef SimObject Parent;

 public:
  explicit UndoAction(const char* actionName = " ");
  ~UndoAction() override;
  DECLARE_CONOBJECT(UndoAction);
  static void initPersistFields();

  virtual void undo();
  virtual void redo();

  // Records the action on the manager (null: the default manager).
  void addToManager(UndoManager* manager = nullptr);
  // Contained actions are owned and run in order by undo and redo.
  void addChildAction(UndoAction* action);

  StringTableEntry getActionName() const { return mActionName; }
  UndoManager* getUndoManager() const { return mUndoManager; }

 protected:
  Vector<UndoAction*> mChildActions;
  // The manager whose lists hold this action, set until it lets the action
  // go: while it is set the action tells the manager when it goes, even a
  // manager that is being deleted and still lists it.
  UndoManager* mUndoManager = nullptr;
  StringTableEntry mActionName;

  friend class UndoManager;
};

// An action whose steps are the script methods "undo" and "redo".
class UndoScriptAction : public UndoAction {
  typedef UndoAction Parent;

 public:
  UndoScriptAction() : UndoAction(" ") {}
  DECLARE_CONOBJECT(UndoScriptAction);

  bool onAdd() override;
  void onRemove() override;
  void undo() override;
  void redo() override;
};

class UndoManager : public SimObject {
  typedef SimObject Parent;

 public:
  explicit UndoManager(S32 levels = 100);
  ~UndoManager() override;
  DECLARE_CONOBJECT(UndoManager);
  static void initPersistFields();

  // The process-wide manager "DefaultUndoManager", made on first use.
  static UndoManager& getDefault();

  void addAction(UndoAction* action);
  void removeAction(UndoAction* action);
  void undo();
  void redo();
  void clearAll();
  // Deletes the oldest entries while the stack holds more than the levels.
  void clampStack(Vector<UndoAction*>& stack);

  S32 getUndoCount() const { return S32(mUndoStack.size()); }
  S32 getRedoCount() const { return S32(mRedoStack.size()); }
  // Names; null when the stack is empty or the index is outside it.
  StringTableEntry getNextUndoName() const;
  StringTableEntry getNextRedoName() const;
  // Counted from the oldest.
  StringTableEntry getUndoName(S32 index) const;
  // Counted from the newest: index 0 is the next to redo.
  StringTableEntry getRedoName(S32 index) const;

 private:
  Vector<UndoAction*> mUndoStack;
  Vector<UndoAction*> mRedoStack;
  // Actions pushed off the bottom of a full stack: alive, not undoable,
  // deleted with the manager.
  Vector<UndoAction*> mDropped;
  S32 mNumLevels;

  void clearStack(Vector<UndoAction*>& stack);
  // Takes an action that is going away off every list, raising nothing.
  void forgetAction(UndoAction* action);
  // Whether a list still holds the action; once none does, it forgets this
  // manager.
  bool holdsAction(UndoAction* action) const;
  void letGoIfUnlisted(UndoAction* action);
  void takeOutEverywhere(UndoAction* action);
  friend class UndoAction;
  // Appends and pushes the oldest entry off when the stack is over full.
  void pushBounded(Vector<UndoAction*>& stack, UndoAction* action);
  static void deleteAction(UndoAction* action);
  static bool takeOut(Vector<UndoAction*>& stack, UndoAction* action);
};
