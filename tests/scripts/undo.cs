// Undo and redo: script actions on a manager, bounded stacks, callbacks in
// order, the default manager, and actions deleted at awkward times.
function onExit() {}

function Journal::onAddUndo(%this) { echo("  onAddUndo"); }
function Journal::onRemoveUndo(%this) { echo("  onRemoveUndo"); }
function Journal::onUndo(%this) { echo("  onUndo"); }
function Journal::onRedo(%this) { echo("  onRedo"); }
function Journal::onClear(%this) { echo("  onClear"); }

function Step::undo(%this) { $value -= %this.amount; echo("  undo ", %this.actionName, " -> ", $value); }
function Step::redo(%this) { $value += %this.amount; echo("  redo ", %this.actionName, " -> ", $value); }
function Step::onRemove(%this) { echo("  removed ", %this.actionName); }

function step(%name, %amount, %manager) {
  %a = new UndoScriptAction() { class = "Step"; actionName = %name; amount = %amount; };
  $value += %amount;
  %a.addToManager(%manager);
  return %a;
}

function counts(%m) {
  echo("undo ", %m.getUndoCount(), " [", %m.getNextUndoName(), "] redo ", %m.getRedoCount(), " [", %m.getNextRedoName(), "]");
}

echo("-- undo and redo");
$value = 0;
%m = new UndoManager(Journal) { numLevels = 10; };
step("add one", 1, %m);
step("add ten", 10, %m);
step("add hundred", 100, %m);
counts(%m);
echo(%m.getUndoName(0), " | ", %m.getUndoName(2), " | [", %m.getUndoName(3), "] [", %m.getUndoName(-1), "]");
%m.undo();
%m.undo();
counts(%m);
echo(%m.getRedoName(0), " | ", %m.getRedoName(1), " | [", %m.getRedoName(2), "]");
%m.redo();
counts(%m);
echo("-- a new action empties the redo stack");
step("add thousand", 1000, %m);
counts(%m);
%m.undo();
%m.undo();
%m.undo();
%m.undo();
%m.undo();
counts(%m);
%m.redo();
echo("-- deleting a recorded action");
%a = step("doomed", 5, %m);
%a.delete();
counts(%m);
echo("-- clearAll");
%m.clearAll();
counts(%m);

echo("-- bounded stacks");
%m.numLevels = 2;
%first = step("first", 1, %m);
step("second", 2, %m);
step("third", 3, %m);
counts(%m);
echo("first still exists: ", isObject(%first), " ", %m.getUndoName(0));

echo("-- an action deleted by the manager's own callback");
function Journal::onUndo(%this) { echo("  onUndo deletes ", %this.getNextRedoName()); $victim.delete(); }
$victim = step("victim", 7, %m);
%m.undo();
counts(%m);

echo("-- the manager goes first");
%m.delete();
echo("first after its manager: ", isObject(%first));

echo("-- the default manager");
echo(isObject(DefaultUndoManager));
step("default one", 1);
step("default two", 2, "NoSuchManager");
echo(isObject(DefaultUndoManager), " ", DefaultUndoManager.numLevels, " ", DefaultUndoManager.getUndoCount());
DefaultUndoManager.undo();
echo(DefaultUndoManager.getNextRedoName());
quit();
