// Objects deleted by their own callbacks while C++ code is still inside
// them: buttons and boxes whose click deletes them or their dialog, an undo
// manager deleted while it empties its stacks, an owner deleted while its
// behaviours are taken off, a container deleted while it takes in a
// declared child. Each runs to its end and the script goes on. Then held
// objects whose ids come back: a message id and a data-block id taken by a
// new object are never the deleted one.
function onExit() {}

// ---- buttons: class, the button's settings, the callback that deletes
new GuiControlProfile(GuiDefaultProfile);

function Victim::onClick(%this) { echo("  onClick of ", %this.getName()); deleteVictim(%this); }
function deleteVictim(%button) {
  %target = $victim $= "dialog" ? Dialog : %button;
  echo("  deleting the ", $victim);
  %target.delete();
}

// class TAB settings TAB what deletes: "onClick" or "command"
%cases = "GuiButtonCtrl" TAB "" TAB "onClick" NL
         "GuiButtonCtrl" TAB "" TAB "command" NL
         "GuiButtonCtrl" TAB "buttonType = \"ToggleButton\";" TAB "onClick" NL
         "GuiButtonCtrl" TAB "buttonType = \"RadioButton\"; groupNum = 1;" TAB "onClick" NL
         "GuiCheckBoxCtrl" TAB "" TAB "onClick" NL
         "GuiCheckBoxCtrl" TAB "" TAB "command" NL
         "GuiCheckBoxCtrl" TAB "useInactiveState = 1;" TAB "onClick" NL
         "GuiCheckBoxCtrl" TAB "useInactiveState = 1;" TAB "command" NL
         "GuiRadioCtrl" TAB "groupNum = 2;" TAB "onClick" NL
         "GuiRadioCtrl" TAB "groupNum = 2;" TAB "command";
for (%v = 0; %v < 2; %v++) {
  $victim = %v ? "dialog" : "button";
  for (%i = 0; %i < getRecordCount(%cases); %i++) {
    %case = getRecord(%cases, %i);
    %class = getField(%case, 0);
    %by = getField(%case, 2);
    echo("-- ", %class, " {", getField(%case, 1), "} ", %by, " deletes the ", $victim);
    %command = %by $= "command" ? "command = \"echo(\\\"  command\\\"); deleteVictim(Clicked);\";" : "";
    %klass = %by $= "onClick" ? "class = \"Victim\";" : "";
    eval("new GuiControl(Dialog) { new " @ %class @ "(Clicked) { " @ getField(%case, 1) @ %command @ %klass @
         " }; new GuiButtonCtrl(Sibling) { buttonType = \"RadioButton\"; groupNum = 1; }; };");
    Clicked.performClick();
    echo("  after: button ", isObject(Clicked), " dialog ", isObject(Dialog));
    if (isObject(Dialog)) Dialog.delete();
  }
}

// ---- the undo manager: an action's onRemove deletes the manager
echo("-- clearAll, an action deletes the manager");
function Mgr::onClear(%this) { echo("  onClear"); }
function Act::onRemove(%this) {
  echo("  removed ", %this.actionName);
  if (%this.deletesManager) Mgr.delete();
}
new UndoManager(Mgr) { numLevels = 10; };
for (%i = 0; %i < 4; %i++) {
  %a = new UndoScriptAction() { class = "Act"; actionName = "a" @ %i; deletesManager = %i == 1; };
  %a.addToManager(Mgr);
}
Mgr.undo();
Mgr.clearAll();
echo("  after: manager ", isObject(Mgr));

// ---- behaviours: onBehaviorRemove deletes the owner
echo("-- clearBehaviors, a behaviour deletes its owner");
new BehaviorTemplate(Wreck);
function Wreck::onBehaviorRemove(%this) {
  echo("  removing ", %this.label);
  if (%this.deletesOwner) Owner.delete();
}
new BehaviorComponent(Owner);
for (%i = 0; %i < 3; %i++) {
  %b = Wreck.createInstance();
  %b.label = "b" @ %i;
  %b.deletesOwner = %i == 0;
  Owner.addBehavior(%b);
}
Owner.clearBehaviors();
echo("  after: owner ", isObject(Owner));

// ---- components: a declared child's onComponentAdd deletes the parent
echo("-- a declared child deletes the container being built");
function Wrecker::onComponentAdd(%this, %parent) {
  echo("  ", %this.getName(), " deletes ", %parent.getName());
  %parent.delete();
  return true;
}
%made = new SimComponent(Car) {
  new SimComponent(C0) { class = "Wrecker"; new SimComponent(Inner); };
  new SimComponent(C1);
};
echo("  after: car ", isObject(Car), " made ", isObject(%made), " c0 ", isObject(C0), " c1 ", isObject(C1));

// ---- reused ids: the method's own object is known by more than its id
echo("-- a message id taken again");
function Mine::probe(%this) {
  %id = %this.getId();
  %this.delete();
  %n = new Message(Intruder);
  echo("  same id: ", %n.getId() == %id);
  echo("  [", Parent::getName(%this), "]");
  %n.delete();
}
// Another object of the class keeps its namespace linked for Parent::.
new Message(Keeper) { class = "Mine"; };
%m = new Message() { class = "Mine"; };
%m.probe();

echo("-- a data-block id taken again");
function Block1::probe(%this) {
  %id = %this.getId();
  deleteDataBlocks();
  datablock AudioDescription(Intruder2) { volume = 0.25; };
  echo("  same id: ", Intruder2.getId() == %id);
  echo("  [", SimObject::getName(%this), "]");
}
datablock AudioDescription(Block1) { volume = 0.5; };
Block1.probe();
echo("done");
quit();
