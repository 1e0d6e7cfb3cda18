// Callbacks that delete what the engine is inside. Each probe builds a small
// setup, names its candidate victims in $pv[...] (the object whose callback
// runs, its parent or owner or set or scene, the other party, the next
// sibling a loop visits) and makes the callback fire; the callback deletes
// the victim the run asks for. The run must reach its end with every probe
// fired and nothing read after it was freed.
function onExit() {}
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; border = 1; opaque = 1; modal = 1; };
new GuiControlProfile(ProbeTextProfile : GuiDefaultProfile) { canKeyFocus = 1; };
createCanvas("Probes");
new GuiControl(Screen) { extent = "640 480"; };
Canvas.setContent(Screen);

$probeCount = 0;
function addProbe(%name, %victims) {
  $probeName[$probeCount] = %name;
  $probeVictims[$probeCount] = %victims;
  $probeCount++;
}

// Every callback a probe raises lands here. With $strikeOn set, only that
// callback counts.
function strike(%callback) {
  if ($strikeOn !$= "" && %callback !$= $strikeOn)
    return;
  // Callbacks raised while the probe builds its setup do not count.
  if (!$armed)
    return;
  $fired = true;
  $armed = false;
  %v = $pv[$victim];
  if (isObject(%v))
    %v.delete();
}

// The callbacks of every probed class: one namespace, one body.
// A namespace links to one class only: one namespace per probed class.
function pc(%class) {
  %ns = "Probe" @ %class;
  if (!$pcMade[%ns]) {
    $pcMade[%ns] = true;
    for (%i = 0; %i < getWordCount($probeCallbacks); %i++)
      eval("function " @ %ns @ "::" @ getWord($probeCallbacks, %i) @
           "(%this, %a, %b, %c, %d, %e, %f, %g) { strike(\"" @ getWord($probeCallbacks, %i) @ "\"); return 1; }");
  }
  return %ns;
}
$probeCallbacks = ("onAdd onRemove onWake onSleep onClick onAction onMouseEnter onMouseLeave onRightClick onDialogPush" SPC
  "onDialogPop onSelect onUnSelect onDoubleClick onCancel onTabSelected onValidate onReturn onResize onURL" SPC
  "onAddUndo onRemoveUndo onUndo onRedo onClear undo redo onBehaviorAdd onBehaviorRemove onBehaviorMissing" SPC
  "onComponentAdd onComponentRemove onMessageReceived onMessageObjectReceived onAddToQueue onRemoveFromQueue" SPC
  "onAddSelection onRemoveSelection onClearSelection onInspect onDeleteSelection onObjectDeleteCompleted" SPC
  "onClearSelected onAddSelected onAddNewCtrl onSelectionMoved onPreSelectionNudged onPostSelectionNudged" SPC
  "onTrashSelection onAddToScene onRemoveFromScene onTimer onUpdate onCollision onWorldLimit onAnimationStart" SPC
  "onAnimationEnd onFrameChange onChildAdded onChildRemoved onChildResized onParentResized onSelectItem" SPC
  "onMenuSelect onMenuItemSelect onEvent onTick onSafeDelete onUpdateScene onUpdateSceneTick onCollapsed" SPC
  "onExpanded onDefineIcons onTabComplete onDeleteKey onRightMouseDown onRightMouseUp onMouseDown onMouseUp" SPC
  "onMouseDragged click onInputEvent onHotTrackItem onMouseInMenu onSubmenuSelect onControlDragEnter" SPC
  "onControlDragExit onControlDragged onControlDropped onGainFirstResponder onLoseFirstResponder onKeyDown" SPC
  "onInstantGroupSelected onSetBreakPoint onRemoveBreakPoint onSetWatch urlClickCallback onPreEdit onPostEdit" SPC
  "onDelete onRemoveSelected onSelectionParentChange onAddNewCtrlSet onControlInspectPreApply" SPC
  "onControlInspectPostApply onTouchDown onTouchUp onTouchMoved onTouchDragged onRightMouseDragged" SPC
  "onMouseWheelUp onMouseWheelDown onExtentChange onMouseEvent onEnter onStay onLeave onStopEffect" SPC
  "onParticleCollision onReachNode onPathFinished onUpdatePath onRotationTarget onPositionTarget onKill" SPC
  "onTileScript onConnected onLine onDisconnect onConnectFailed onConnectRequest onDNSResolved onDNSFailed");

// Real input: the runner plays the steps with xdotool, W standing for the
// program's window ("mousemove --window W x y", "key --window W Return"),
// then writes the count of inputs played to "played.txt". A probe ends only
// after its input was all played, so none of it lands on the next probe.
$inputsAsked = 0;
function input(%steps) {
  $probeInput = %steps;
  $inputsAsked++;
  echo("input " @ %steps);
}
function inputsPlayed() {
  %f = new FileObject();
  %n = %f.openForRead("played.txt") ? %f.readLine() : 0;
  %f.delete();
  return %n;
}

// A group of three: the middle one is the probe's object, the last the
// sibling a loop visits next.
function trio(%make) {
  %g = new SimGroup();
  for (%i = 0; %i < 3; %i++)
    %g.add(eval("return " @ %make @ ";"));
  return %g;
}

// ---- buttons, check boxes, plain controls ------------------------------------
function dialog(%inner) {
  %d = new GuiControl() { position = "10 10"; extent = "300 200"; };
  Screen.add(%d);
  %d.add(%inner);
  $pv["parent"] = %d;
  $pv["self"] = %inner;
  $top = %d;
  return %inner;
}
addProbe("buttonClick", "self parent");
function probe_buttonClick() {
  %b = dialog(new GuiButtonCtrl() { class = pc("GuiButtonCtrl"); text = "Close"; extent = "80 24"; });
  $armed = true;
  %b.performClick();
}
addProbe("buttonCommand", "self parent");
function probe_buttonCommand() {
  %b = dialog(new GuiButtonCtrl() { text = "Close"; extent = "80 24"; command = "strike();"; });
  $armed = true;
  %b.performClick();
}
addProbe("checkBoxCommand", "self parent");
function probe_checkBoxCommand() {
  %b = dialog(new GuiCheckBoxCtrl() { text = "Tick"; extent = "80 24"; command = "strike();"; });
  $armed = true;
  %b.performClick();
}
addProbe("checkBoxClick", "self parent");
function probe_checkBoxClick() {
  %b = dialog(new GuiCheckBoxCtrl() { class = pc("GuiCheckBoxCtrl"); text = "Tick"; extent = "80 24"; });
  $armed = true;
  %b.performClick();
}
addProbe("radioClick", "self parent");
function probe_radioClick() {
  %b = dialog(new GuiRadioCtrl() { class = pc("GuiRadioCtrl"); text = "One"; groupNum = 1; extent = "80 24"; });
  $armed = true;
  %b.performClick();
}
addProbe("controlWake", "self parent");
function probe_controlWake() {
  %d = new GuiControl() { extent = "300 200"; };
  %d.add(new GuiControl() { class = pc("GuiControl"); extent = "10 10"; });
  $pv["parent"] = %d;
  $pv["self"] = %d.getObject(0);
  $top = %d;
  $armed = true;
  Screen.add(%d);
}
addProbe("controlSleep", "self parent");
function probe_controlSleep() {
  %d = new GuiControl() { extent = "300 200"; };
  %d.add(new GuiControl() { class = pc("GuiControl"); extent = "10 10"; });
  Screen.add(%d);
  $pv["parent"] = %d;
  $pv["self"] = %d.getObject(0);
  $top = %d;
  $armed = true;
  Screen.remove(%d);
}
addProbe("dialogPush", "self");
function probe_dialogPush() {
  %d = new GuiControl() { class = pc("GuiControl"); extent = "640 480"; };
  $pv["self"] = %d;
  $top = %d;
  $armed = true;
  Canvas.pushDialog(%d);
}
addProbe("dialogPop", "self");
function probe_dialogPop() {
  %d = new GuiControl() { class = pc("GuiControl"); extent = "640 480"; };
  $pv["self"] = %d;
  $top = %d;
  Canvas.pushDialog(%d);
  $armed = true;
  Canvas.popDialog(%d);
}

addProbe("controlAdd", "self parent sibling");
function probe_controlAdd() {
  $pv["parent"] = "ProbeBuilt";
  $pv["self"] = "ProbeFirst";
  $pv["sibling"] = "ProbeSecond";
  $armed = true;
  $top = new GuiControl(ProbeBuilt) { extent = "100 100";
    new GuiControl(ProbeFirst) { class = pc("GuiControl"); extent = "10 10"; };
    new GuiControl(ProbeSecond) { class = pc("GuiControl"); extent = "10 10"; };
  };
  if (isObject($top))
    Screen.add($top);
  for (%i = 0; %i < 2; %i++)
    if (isObject(getWord("ProbeFirst ProbeSecond", %i)))
      getWord("ProbeFirst ProbeSecond", %i).delete();
}
addProbe("controlRemove", "self parent sibling");
function probe_controlRemove() {
  %d = new GuiControl() { extent = "100 100"; };
  for (%i = 0; %i < 3; %i++)
    %d.add(new GuiControl() { class = pc("GuiControl"); extent = "10 10"; });
  Screen.add(%d);
  $pv["parent"] = %d;
  $pv["self"] = %d.getObject(0);
  $pv["sibling"] = %d.getObject(1);
  $armed = true;
  %d.delete();
}

// ---- lists ------------------------------------------------------------------
addProbe("textListSelect", "self parent");
function probe_textListSelect() {
  %l = dialog(new GuiTextListCtrl() { class = pc("GuiTextListCtrl"); extent = "100 100"; command = "strike();"; });
  %l.addRow(1, "one");
  %l.addRow(2, "two");
  $armed = true;
  %l.setSelectedRow(1);
}
addProbe("listBoxSelect", "self parent");
function probe_listBoxSelect() {
  %l = dialog(new GuiListBoxCtrl() { class = pc("GuiListBoxCtrl"); extent = "100 100"; allowMultipleSelections = 1; });
  %l.addItem("one");
  %l.addItem("two");
  %l.addItem("three");
  $armed = true;
  %l.setCurSelRange(0, 2);
  if (isObject(%l)) {
    $armed = true;
    %l.clearSelection();
  }
}
addProbe("popUpSelect", "self parent");
function probe_popUpSelect() {
  %p = dialog(new GuiPopUpMenuCtrl() { class = pc("GuiPopUpMenuCtrl"); extent = "100 20"; command = "strike();"; });
  %p.add("one", 1);
  %p.add("two", 2);
  $armed = true;
  %p.setSelected(2);
  if (isObject(%p)) {
    $armed = true;
    %p.setFirstSelected();
  }
}
addProbe("tabSelect", "self parent sibling");
function probe_tabSelect() {
  %b = dialog(new GuiTabBookCtrl() { class = pc("GuiTabBookCtrl"); extent = "200 150"; });
  for (%i = 0; %i < 3; %i++)
    %b.add(new GuiTabPageCtrl() { text = "Page" @ %i; });
  $pv["sibling"] = %b.getObject(1);
  $armed = true;
  %b.selectPage(1);
  if (isObject(%b)) {
    $armed = true;
    %b.selectPageName("Page2");
  }
}
addProbe("treeSelect", "self parent");
new GuiControlProfile(ProbeTreeProfile : ProbeTextProfile) { bitmap = "pieces"; };
function probe_treeSelect() {
  %t = dialog(new GuiTreeViewCtrl() { class = pc("GuiTreeViewCtrl"); profile = ProbeTreeProfile; extent = "200 150"; multipleSelections = 1; });
  %a = %t.insertItem(0, "root", "r");
  %b = %t.insertItem(%a, "leaf", "l");
  %c = %t.insertItem(%a, "leaf2", "l2");
  for (%i = 0; %i < 4 && isObject(%t); %i++) {
    $armed = true;
    switch (%i) {
      case 0: %t.selectItem(%b);
      case 1: %t.addSelection(%c);
      case 2: %t.removeSelection(%c);
      case 3: %t.clearSelection();
    }
  }
}
addProbe("textEditValidate", "self parent");
function probe_textEditValidate() {
  %e = dialog(new GuiTextEditCtrl() { class = pc("GuiTextEditCtrl"); profile = ProbeTextProfile; extent = "100 20";
    validate = "strike();"; text = "x"; });
  $armed = true;
  %e.forceValidateText();
}
addProbe("mlTextResize", "self parent");
function probe_mlTextResize() {
  %t = dialog(new GuiMLTextCtrl() { class = pc("GuiMLTextCtrl"); extent = "100 20"; });
  $armed = true;
  %t.setText("a longer text" NL "on" NL "three lines");
  %t.forceReflow();
}
// The notify control's own resize, its parent's, and the keys gained and lost:
// one callback per probe, so each gets to delete its victim.
function notifyFocus(%callback) {
  %n = dialog(new GuiScriptNotifyCtrl() { class = pc("GuiScriptNotifyCtrl"); profile = ProbeTextProfile;
    extent = "100 100"; onParentResized = 1; onGainFirstResponder = 1; onLoseFirstResponder = 1; });
  %e = new GuiTextEditCtrl() { profile = ProbeTextProfile; position = "0 150"; extent = "100 20"; };
  $pv["parent"].add(%e);
  if (%callback $= "onLoseFirstResponder")
    %n.makeFirstResponder(1);
  $strikeOn = %callback;
  $armed = true;
  if (%callback $= "onParentResized")
    $pv["parent"].resize(10, 10, 320, 220);
  else if (%callback $= "onGainFirstResponder")
    %n.makeFirstResponder(1);
  else
    %e.makeFirstResponder(1);
}
addProbe("notifyParentResized", "self parent");
function probe_notifyParentResized() { notifyFocus("onParentResized"); }
addProbe("notifyGainKeys", "self parent");
function probe_notifyGainKeys() { notifyFocus("onGainFirstResponder"); }
addProbe("notifyLoseKeys", "self parent");
function probe_notifyLoseKeys() { notifyFocus("onLoseFirstResponder"); }
addProbe("notifyChild", "self parent other");
function probe_notifyChild() {
  %n = dialog(new GuiScriptNotifyCtrl() { class = pc("GuiScriptNotifyCtrl"); extent = "100 100"; onChildAdded = 1;
    onChildRemoved = 1; onChildResized = 1; onResize = 1; });
  %c = new GuiControl() { extent = "10 10"; };
  $pv["other"] = %c;
  $armed = true;
  %n.add(%c);
  if (isObject(%c) && isObject(%n)) {
    $armed = true;
    %c.resize(1, 1, 20, 20);
  }
  if (isObject(%c) && isObject(%n)) {
    $armed = true;
    %n.remove(%c);
  }
  if (isObject(%c))
    %c.delete();
}

// ---- the editor -------------------------------------------------------------
addProbe("editorSelect", "self parent other sibling");
function probe_editorSelect() {
  %e = dialog(new GuiEditCtrl() { class = pc("GuiEditCtrl"); extent = "300 200"; });
  %root = new GuiControl() { extent = "300 200"; };
  Screen.add(%root);
  for (%i = 0; %i < 3; %i++)
    %root.add(new GuiControl() { position = %i * 20 SPC 0; extent = "10 10"; });
  $pv["other"] = %root;
  $pv["sibling"] = %root.getObject(1);
  %e.setRoot(%root);
  for (%i = 0; %i < 6 && isObject(%e); %i++) {
    $armed = true;
    switch (%i) {
      case 0: %e.selectAll();
      case 1: %e.moveSelection(1, 1);
      case 2: %e.select(%root.getCount() ? %root.getObject(0) : 0);
      case 3: %e.addNewCtrl(new GuiControl() { extent = "5 5"; });
      case 4: %e.deleteSelection();
      case 5: %e.setRoot(0);
    }
  }
  if (isObject(%root))
    %root.delete();
}

// ---- undo ------------------------------------------------------------------
function undoSetup() {
  // A manager takes no class namespace: its name gives it the callbacks.
  pc("UndoManager");
  %m = new UndoManager(ProbeUndoManager) { numLevels = 2; };
  %a = new UndoScriptAction() { class = pc("UndoScriptAction"); actionName = "a"; };
  %b = new UndoScriptAction() { class = pc("UndoScriptAction"); actionName = "b"; };
  $pv["self"] = %m;
  $pv["other"] = %a;
  $pv["sibling"] = %b;
  $top = %m;
  return %m;
}
addProbe("undoAdd", "self other sibling");
function probe_undoAdd() {
  %m = undoSetup();
  $armed = true;
  $pv["other"].addToManager(%m);
  if (isObject(%m) && isObject($pv["sibling"])) {
    $armed = true;
    $pv["sibling"].addToManager(%m);
  }
  if (isObject(%m)) {
    $armed = true;
    (new UndoScriptAction() { actionName = "c"; }).addToManager(%m);
  }
}
addProbe("undoUndoRedo", "self other sibling");
function probe_undoUndoRedo() {
  %m = undoSetup();
  $pv["other"].addToManager(%m);
  $pv["sibling"].addToManager(%m);
  for (%i = 0; %i < 4 && isObject(%m); %i++) {
    $armed = true;
    if (%i % 2) %m.redo(); else %m.undo();
  }
}
addProbe("undoClear", "self other sibling");
function probe_undoClear() {
  %m = undoSetup();
  $pv["other"].addToManager(%m);
  $pv["sibling"].addToManager(%m);
  $armed = true;
  %m.clearAll();
}

// ---- behaviours and components ----------------------------------------------
if (!isObject(ProbeTemplate))
  new BehaviorTemplate(ProbeTemplate);
function ProbeTemplate::onBehaviorAdd(%this) { strike(); }
function ProbeTemplate::onBehaviorRemove(%this) { strike(); }
addProbe("behaviors", "self parent sibling");
function probe_behaviors() {
  %o = new BehaviorComponent() { class = pc("BehaviorComponent"); };
  $top = %o;
  $pv["parent"] = %o;
  for (%i = 0; %i < 3; %i++) {
    $armed = %i == 1;
    %b[%i] = ProbeTemplate.createInstance();
    if (isObject(%o))
      %o.addBehavior(%b[%i]);
  }
  $pv["self"] = %b[1];
  $pv["sibling"] = %b[2];
  if (!isObject(%o))
    return;
  $armed = true;
  %o.removeBehavior(%b[0]);
  if (isObject(%o)) {
    $armed = true;
    %o.clearBehaviors();
  }
}
addProbe("behaviorMissing", "self");
function probe_behaviorMissing() {
  $pv["self"] = "";
  $armed = true;
  $top = new BehaviorComponent(ProbeLost) { class = pc("BehaviorComponent"); _behavior0 = "NoSuchTemplate"; _behavior1 = "ProbeTemplate"; };
  $pv["self"] = $top;
}
function ProbeLost::onBehaviorMissing(%this) { $pv["self"] = %this; strike(); }
addProbe("components", "self parent sibling");
function probe_components() {
  %car = new DynamicConsoleMethodComponent() { class = pc("DynamicConsoleMethodComponent"); };
  $top = %car;
  $pv["parent"] = %car;
  for (%i = 0; %i < 3; %i++)
    %c[%i] = new SimComponent() { class = pc("SimComponent"); };
  $pv["self"] = %c[1];
  $pv["sibling"] = %c[2];
  $armed = true;
  %car.addComponents(%c[0], %c[1], %c[2]);
  if (isObject(%car)) {
    $armed = true;
    %car.removeComponents(%c[0], %c[1], %c[2]);
  }
  for (%i = 0; %i < 3; %i++)
    if (isObject(%c[%i]))
      %c[%i].delete();
}
addProbe("declaredComponent", "self parent");
function probe_declaredComponent() {
  $armed = true;
  $pv["parent"] = "ProbeCar";
  $pv["self"] = "ProbeWheel";
  $top = new DynamicConsoleMethodComponent(ProbeCar) {
    new SimComponent(ProbeWheel) { class = pc("SimComponent"); };
    new SimComponent(ProbeSpare) { };
  };
  if (isObject(ProbeWheel))
    ProbeWheel.delete();
  if (isObject(ProbeSpare))
    ProbeSpare.delete();
}

// ---- script objects, messages, events ---------------------------------------
addProbe("scriptObject", "self parent sibling");
function probe_scriptObject() {
  %g = new ScriptGroup() { class = pc("ScriptGroup"); };
  $top = %g;
  $pv["parent"] = %g;
  %a = new ScriptObject() { class = pc("ScriptObject"); };
  %b = new ScriptObject() { class = pc("ScriptObject"); };
  %g.add(%a);
  %g.add(%b);
  $pv["self"] = %a;
  $pv["sibling"] = %b;
  $armed = true;
  %g.delete();
}
addProbe("messages", "self other sibling");
function probe_messages() {
  registerMessageQueue("ProbeQueue");
  %l0 = new ScriptMsgListener() { class = pc("ScriptMsgListener"); };
  %l1 = new ScriptMsgListener() { class = pc("ScriptMsgListener"); };
  %l2 = new ScriptMsgListener() { class = pc("ScriptMsgListener"); };
  %m = new Message() { class = pc("Message"); };
  $pv["self"] = %l0;
  $pv["sibling"] = %l1;
  $pv["other"] = %m;
  $armed = true;
  registerMessageListener("ProbeQueue", %l0);
  registerMessageListener("ProbeQueue", %l1);
  registerMessageListener("ProbeQueue", %l2);
  $armed = true;
  dispatchMessage("ProbeQueue", "ev", "data");
  if (isObject(%m)) {
    $armed = true;
    dispatchMessageObject("ProbeQueue", %m);
  }
  for (%i = 0; %i < 3; %i++)
    if (isObject(%l[%i]))
      %l[%i].delete();
  if (isObject(%m))
    %m.delete();
}
function ProbeSub::onEvent(%this, %data) { strike(); }
addProbe("eventManager", "self other sibling");
function probe_eventManager() {
  %em = new EventManager() { queue = "ProbeEvents"; };
  %em.registerEvent("Bang");
  for (%i = 0; %i < 3; %i++) {
    %s[%i] = new ScriptObject() { class = "ProbeSub"; };
    %em.subscribe(%s[%i], "Bang", "onEvent");
  }
  $pv["self"] = %s[0];
  $pv["sibling"] = %s[1];
  $pv["other"] = %em;
  $armed = true;
  %em.postEvent("Bang", "x");
  for (%i = 0; %i < 3; %i++)
    if (isObject(%s[%i]))
      %s[%i].delete();
  if (isObject(%em))
    %em.delete();
}

// ---- the scene ----------------------------------------------------------------
function sceneSetup() {
  %s = new c2dSceneGraph() { class = pc("c2dSceneGraph"); };
  $top = %s;
  $pv["parent"] = %s;
  return %s;
}
addProbe("sceneAdd", "self parent sibling");
function probe_sceneAdd() {
  %s = sceneSetup();
  for (%i = 0; %i < 3; %i++)
    %o[%i] = new c2dSceneObject() { class = pc("c2dSceneObject"); Size = "2 2"; };
  $pv["self"] = %o[0];
  $pv["sibling"] = %o[1];
  for (%i = 0; %i < 3 && isObject(%s); %i++) {
    $armed = true;
    if (isObject(%o[%i]))
      %s.addToScene(%o[%i]);
  }
  if (isObject(%s)) {
    $armed = true;
    %s.clearScene();
  }
  for (%i = 0; %i < 3; %i++)
    if (isObject(%o[%i]))
      %o[%i].delete();
}

addProbe("sceneTimer", "self parent");
function probe_sceneTimer() {
  %s = sceneSetup();
  %o = new c2dSceneObject() { class = pc("c2dSceneObject"); Size = "2 2"; scenegraph = %s; };
  $pv["self"] = %o;
  $armed = true;
  %o.setTimerOn(1);
}
addProbe("sceneUpdate", "self parent sibling");
function probe_sceneUpdate() {
  %s = sceneSetup();
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = new c2dSceneObject() { class = pc("c2dSceneObject"); Size = "2 2"; scenegraph = %s; };
    %o[%i].enableUpdateCallback();
  }
  $pv["self"] = %o[0];
  $pv["sibling"] = %o[1];
  $armed = true;
}

// ---- calls that reach several objects, later events ------------------------------
function ProbeTemplate::poke(%this) { strike(); }
addProbe("behaviorMethod", "self parent sibling");
function probe_behaviorMethod() {
  %o = new BehaviorComponent();
  $top = %o;
  $pv["parent"] = %o;
  for (%i = 0; %i < 3; %i++) {
    %b[%i] = ProbeTemplate.createInstance();
    %o.addBehavior(%b[%i]);
  }
  $pv["self"] = %b[0];
  $pv["sibling"] = %b[1];
  $armed = true;
  %o.poke();
}
function ProbePart::poke(%this) { strike(); }
function ProbeLater::poke(%this) { strike(); }
addProbe("componentMethod", "self parent sibling");
function probe_componentMethod() {
  %car = new DynamicConsoleMethodComponent();
  $top = %car;
  $pv["parent"] = %car;
  for (%i = 0; %i < 3; %i++)
    %c[%i] = new DynamicConsoleMethodComponent() { class = "ProbePart"; };
  %car.addComponents(%c[0], %c[1], %c[2]);
  $pv["self"] = %c[0];
  $pv["sibling"] = %c[1];
  $armed = true;
  %car.poke();
  for (%i = 0; %i < 3; %i++)
    if (isObject(%c[%i]))
      %c[%i].delete();
}
addProbe("scheduled", "self parent");
function probe_scheduled() {
  %g = new SimGroup();
  %o = new ScriptObject() { class = "ProbeLater"; };
  %g.add(%o);
  $top = %g;
  $pv["parent"] = %g;
  $pv["self"] = %o;
  $armed = true;
  %o.schedule(1, "poke");
}
addProbe("autoScrollTick", "self parent");
function probe_autoScrollTick() {
  %a = dialog(new GuiAutoScrollCtrl() { class = pc("GuiAutoScrollCtrl"); extent = "100 100"; tickCallback = 1; });
  %a.add(new GuiControl() { extent = "100 300"; });
  $armed = true;
}
addProbe("rolloutCollapse", "self parent");
function probe_rolloutCollapse() {
  %r = dialog(new GuiRolloutCtrl() { class = pc("GuiRolloutCtrl"); extent = "100 100"; caption = "R"; });
  %r.add(new GuiControl() { extent = "100 80"; });
  Canvas.repaint();
  $armed = true;
  %r.collapse();
}
addProbe("formResize", "self parent");
function probe_formResize() {
  %f = dialog(new GuiFormCtrl() { class = pc("GuiFormCtrl"); extent = "100 100"; caption = "F"; });
  $armed = true;
  %f.resize(0, 0, 150, 120);
}
addProbe("treeWake", "self parent");
function probe_treeWake() {
  %d = new GuiControl() { extent = "200 200"; };
  %t = new GuiTreeViewCtrl() { class = pc("GuiTreeViewCtrl"); extent = "200 150"; };
  %d.add(%t);
  $pv["parent"] = %d;
  $pv["self"] = %t;
  $top = %d;
  $armed = true;
  Screen.add(%d);
  if (isObject(%t)) {
    $armed = true;
    %t.open(Screen);
  }
}

// ---- real input in the window ---------------------------------------------------
// The dialog sits at 10 10, its control at the dialog's 0 0: window
// coordinates are the canvas's. Each probe arms the one callback it waits for.
// A click on the bare screen first: it settles a press a deleted control never saw end.
function away() { return "mousemove --window W 600 460 click 1 sleep 0.1"; }
function button() {
  return dialog(new GuiButtonCtrl() { class = pc("GuiButtonCtrl"); text = "B"; extent = "80 24"; useMouseEvents = 1; });
}
addProbe("buttonEnter", "self parent");
function probe_buttonEnter() {
  button();
  $strikeOn = "onMouseEnter";
  $armed = true;
  input(away() SPC "mousemove --window W 50 22");
}
addProbe("buttonLeave", "self parent");
function probe_buttonLeave() {
  button();
  $strikeOn = "onMouseLeave";
  $armed = true;
  input(away() SPC "mousemove --window W 50 22 sleep 0.1" SPC away());
}
addProbe("buttonRightClick", "self parent");
function probe_buttonRightClick() {
  button();
  $strikeOn = "onRightClick";
  $armed = true;
  input(away() SPC "mousemove --window W 50 22 click 3");
}
addProbe("buttonRealClick", "self parent");
function probe_buttonRealClick() {
  button();
  $strikeOn = "onClick";
  $armed = true;
  input(away() SPC "mousemove --window W 50 22 click 1");
}
new GuiControlProfile(ProbeWindowProfile : GuiDefaultProfile) { bitmap = "pieces"; modal = 1; };
addProbe("windowClose", "self parent");
function probe_windowClose() {
  // 200 wide: the close button's middle is 188 5 from the window's corner.
  dialog(new GuiWindowCtrl() { profile = ProbeWindowProfile; text = "W"; extent = "200 150"; closeCommand = "strike();"; });
  $armed = true;
  input(away() SPC "mousemove --window W 198 15 click 1");
}

// Text edits: clicked for the keys, a second edit to take the keys away.
function edit(%fields) {
  %d = new GuiControl() { position = "10 10"; extent = "300 200"; };
  Screen.add(%d);
  %e = eval("return new GuiTextEditCtrl() { class = pc(\"GuiTextEditCtrl\"); profile = ProbeTextProfile;" @
            " extent = \"120 20\"; text = \"x\"; " @ %fields @ " };");
  %d.add(%e);
  %d.add(new GuiTextEditCtrl() { profile = ProbeTextProfile; position = "0 100"; extent = "120 20"; });
  $pv["parent"] = %d;
  $pv["self"] = %e;
  $top = %d;
  return %e;
}
addProbe("editReturn", "self parent");
function probe_editReturn() {
  edit("");
  $strikeOn = "onReturn";
  $armed = true;
  input(away() SPC "mousemove --window W 40 20 click 1 sleep 0.1 key --window W Return");
}
addProbe("editEscape", "self parent");
function probe_editEscape() {
  edit("escapeCommand = \"strike(\\\"escape\\\");\";");
  $strikeOn = "escape";
  $armed = true;
  input(away() SPC "mousemove --window W 40 20 click 1 sleep 0.1 key --window W Escape");
}
addProbe("editTab", "self parent");
function probe_editTab() {
  edit("tabComplete = 1;");
  $strikeOn = "onTabComplete";
  $armed = true;
  input(away() SPC "mousemove --window W 40 20 click 1 sleep 0.1 key --window W Tab key --window W shift+Tab");
}
addProbe("editValidate", "self parent");
function probe_editValidate() {
  edit("validate = \"strike(\\\"validate\\\");\";");
  $strikeOn = "validate";
  $armed = true;
  input(away() SPC "mousemove --window W 40 20 click 1 sleep 0.1 mousemove --window W 40 120 click 1");
}
addProbe("editOnValidate", "self parent");
function probe_editOnValidate() {
  edit("");
  $strikeOn = "onValidate";
  $armed = true;
  input(away() SPC "mousemove --window W 40 20 click 1 sleep 0.1 mousemove --window W 40 120 click 1");
}
addProbe("mlEditEscape", "self parent");
function probe_mlEditEscape() {
  %e = dialog(new GuiMLTextEditCtrl() { profile = ProbeTextProfile; extent = "120 60"; escapeCommand = "strike();"; });
  %e.makeFirstResponder(1);
  $armed = true;
  input(away() SPC "mousemove --window W 40 20 click 1 sleep 0.1 key --window W Escape");
}

// Lists: rows of about 18 pixels; the first row is at 10..27.
function textList() {
  %l = dialog(new GuiTextListCtrl() { class = pc("GuiTextListCtrl"); profile = ProbeTextProfile; extent = "100 100";
    altCommand = "strike(\"alt\");"; });
  %l.addRow(1, "one");
  %l.addRow(2, "two");
  return %l;
}
addProbe("textListReturn", "self parent");
function probe_textListReturn() {
  textList().makeFirstResponder(1);
  $strikeOn = "alt";
  $armed = true;
  input(away() SPC "mousemove --window W 30 15 click 1 sleep 0.1 key --window W Return");
}
addProbe("textListDelete", "self parent");
function probe_textListDelete() {
  textList().makeFirstResponder(1);
  $strikeOn = "onDeleteKey";
  $armed = true;
  input(away() SPC "mousemove --window W 30 15 click 1 sleep 0.1 key --window W Delete");
}
addProbe("textListDoubleClick", "self parent");
function probe_textListDoubleClick() {
  textList();
  $strikeOn = "alt";
  $armed = true;
  input(away() SPC "mousemove --window W 30 15 click --repeat 2 --delay 80 1");
}
addProbe("textListRightClick", "self parent");
function probe_textListRightClick() {
  textList();
  $strikeOn = "onRightMouseDown";
  $armed = true;
  input(away() SPC "mousemove --window W 30 15 click 3");
}
function listBox(%multiple) {
  %l = dialog(new GuiListBoxCtrl() { class = pc("GuiListBoxCtrl"); profile = ProbeTextProfile; extent = "100 100";
    allowMultipleSelections = %multiple; });
  %l.addItem("one");
  %l.addItem("two");
  %l.addItem("three");
  return %l;
}
addProbe("listBoxClick", "self parent");
function probe_listBoxClick() {
  listBox(1);
  $strikeOn = "onSelect";
  $armed = true;
  input(away() SPC "mousemove --window W 30 13 click 1");
}
addProbe("listBoxDoubleClick", "self parent");
function probe_listBoxDoubleClick() {
  listBox(1);
  $strikeOn = "onDoubleClick";
  $armed = true;
  input(away() SPC "mousemove --window W 30 13 click --repeat 2 --delay 80 1");
}
addProbe("listBoxDoubleClickSingle", "self parent");
function probe_listBoxDoubleClickSingle() {
  listBox(0);
  $strikeOn = "onDoubleClick";
  $armed = true;
  input(away() SPC "mousemove --window W 30 13 click --repeat 2 --delay 80 1");
}
addProbe("listBoxDrag", "self parent");
function probe_listBoxDrag() {
  listBox(1);
  $strikeOn = "onMouseDragged";
  $armed = true;
  input(away() SPC "mousemove --window W 30 13 mousedown 1 sleep 0.1 mousemove --window W 30 40 sleep 0.1 mousemove --window W 30 60 mouseup 1");
}

// Controls that hand the mouse or keys to script.
function mouseEventCtrl(%callback) {
  dialog(new GuiMouseEventCtrl() { class = pc("GuiMouseEventCtrl"); extent = "100 100"; lockMouse = 1; });
  $strikeOn = %callback;
  $armed = true;
  input(away() SPC "mousemove --window W 50 50 click 1 click 3");
}
addProbe("mouseEventDown", "self parent");
function probe_mouseEventDown() { mouseEventCtrl("onMouseDown"); }
addProbe("mouseEventUp", "self parent");
function probe_mouseEventUp() { mouseEventCtrl("onMouseUp"); }
addProbe("mouseEventRightDown", "self parent");
function probe_mouseEventRightDown() { mouseEventCtrl("onRightMouseDown"); }
addProbe("mouseEventRightUp", "self parent");
function probe_mouseEventRightUp() { mouseEventCtrl("onRightMouseUp"); }
addProbe("sliderDrag", "self parent");
function probe_sliderDrag() {
  dialog(new GuiSliderCtrl() { class = pc("GuiSliderCtrl"); extent = "200 20"; range = "0 10"; });
  $strikeOn = "onMouseDragged";
  $armed = true;
  input(away() SPC "mousemove --window W 20 20 mousedown 1 sleep 0.1 mousemove --window W 80 20 sleep 0.1 mousemove --window W 120 20 mouseup 1");
}
addProbe("filterDrag", "self parent");
function probe_filterDrag() {
  dialog(new GuiFilterCtrl() { extent = "100 100"; command = "strike();"; });
  $armed = true;
  input(away() SPC "mousemove --window W 50 50 mousedown 1 sleep 0.1 mousemove --window W 60 40 mouseup 1");
}
addProbe("editSliderDrag", "self parent");
function probe_editSliderDrag() {
  dialog(new GuiTextEditSliderCtrl() { profile = ProbeTextProfile; extent = "100 20"; command = "strike();"; range = "0 10"; });
  $armed = true;
  input(away() SPC "mousemove --window W 40 20 mousedown 1 sleep 0.1 mousemove --window W 40 100 sleep 0.1 mouseup 1");
}
addProbe("fadeinClick", "self parent");
function probe_fadeinClick() {
  dialog(new GuiFadeinBitmapCtrl() { class = pc("GuiFadeinBitmapCtrl"); profile = ProbeTextProfile; extent = "100 100"; });
  $strikeOn = "click";
  $armed = true;
  input(away() SPC "mousemove --window W 50 50 mousedown 1 sleep 0.1 mousemove --window W 60 40 mouseup 1");
}
addProbe("fadeinKey", "self parent");
function probe_fadeinKey() {
  %f = dialog(new GuiFadeinBitmapCtrl() { class = pc("GuiFadeinBitmapCtrl"); profile = ProbeTextProfile; extent = "100 100"; });
  %f.makeFirstResponder(1);
  $strikeOn = "click";
  $armed = true;
  input("key --window W space");
}
addProbe("inputCtrlKey", "self parent");
function probe_inputCtrlKey() {
  dialog(new GuiInputCtrl() { class = pc("GuiInputCtrl"); profile = ProbeTextProfile; extent = "640 480"; });
  $strikeOn = "onInputEvent";
  $armed = true;
  input("key --window W ctrl+a");
}

// The scene window: 200 x 200 at 10 10 showing -10..10 of a scene with one
// object under the middle; every press, drag, release and wheel turn goes to
// the window and to the object.
function sceneWindow(%callback) {
  %w = dialog(new c2dSceneWindow() { class = pc("c2dSceneWindow"); extent = "200 200"; useWindowMouseEvents = 1;
    useObjectMouseEvents = 1; });
  %s = new c2dSceneGraph();
  %o = new c2dSceneObject() { class = pc("c2dSceneObject"); Size = "8 8"; scenegraph = %s; UseMouseEvents = 1; };
  %w.setSceneGraph(%s);
  %w.setCurrentCameraArea(-10, -10, 10, 10);
  $pv["other"] = %s;
  $pv["sibling"] = %o;
  $strikeOn = %callback;
  $armed = true;
  input(away() SPC "mousemove --window W 110 110 sleep 0.1 mousemove --window W 112 112 mousedown 1 sleep 0.1" SPC
        "mousemove --window W 114 114 sleep 0.1 mouseup 1 mousedown 3 sleep 0.1 mousemove --window W 110 110 sleep 0.1" SPC
        "mouseup 3 click 4 click 5");
}
addProbe("sceneTouchDown", "self parent other sibling");
function probe_sceneTouchDown() { sceneWindow("onTouchDown"); }
addProbe("sceneTouchUp", "self parent other sibling");
function probe_sceneTouchUp() { sceneWindow("onTouchUp"); }
addProbe("sceneTouchMoved", "self parent other sibling");
function probe_sceneTouchMoved() { sceneWindow("onTouchMoved"); }
addProbe("sceneTouchDragged", "self parent other sibling");
function probe_sceneTouchDragged() { sceneWindow("onTouchDragged"); }
addProbe("sceneRightMouseDown", "self parent other sibling");
function probe_sceneRightMouseDown() { sceneWindow("onRightMouseDown"); }
addProbe("sceneRightMouseUp", "self parent other sibling");
function probe_sceneRightMouseUp() { sceneWindow("onRightMouseUp"); }
addProbe("sceneRightMouseDragged", "self parent other sibling");
function probe_sceneRightMouseDragged() { sceneWindow("onRightMouseDragged"); }
addProbe("sceneMouseWheelUp", "self parent other sibling");
function probe_sceneMouseWheelUp() { sceneWindow("onMouseWheelUp"); }
addProbe("sceneMouseWheelDown", "self parent other sibling");
function probe_sceneMouseWheelDown() { sceneWindow("onMouseWheelDown"); }

// The menu bar across the top: a click opens "File", a click on its first
// item chooses it, ctrl+o is that item's accelerator.
function menuBar(%callback) {
  %m = dialog(new GuiMenuBar() { class = pc("GuiMenuBar"); extent = "300 20"; });
  %m.addMenu("File", 1);
  %m.addMenuItem("File", "Open", 1, "ctrl o");
  %m.addMenuItem("File", "More", 2);
  %m.setMenuItemSubmenuState("File", "More", 1);
  %m.addSubmenuItem("File", "More", "Deep", 3);
  // Resting in the bar for a while is counted in ticks.
  %m.setProcessTicks(1);
  $strikeOn = %callback;
  $armed = true;
  if (%callback $= "accelerator") {
    // The canvas takes a layer's accelerators when the layer is pushed.
    Canvas.pushDialog($top);
    $strikeOn = "onMenuItemSelect";
    input("key --window W ctrl+o");
  } else if (%callback $= "onMouseInMenu")
    input(away() SPC "mousemove --window W 25 20");
  else
    input(away() SPC "mousemove --window W 25 20 sleep 0.1 click 1 sleep 0.2 mousemove --window W 40 62 sleep 0.2" SPC
          "mousemove --window W 40 42 sleep 0.2 click 1 sleep 0.1" SPC away());
}
addProbe("menuBarInMenu", "self parent");
function probe_menuBarInMenu() { menuBar("onMouseInMenu"); }
addProbe("menuBarMenu", "self parent");
function probe_menuBarMenu() { menuBar("onMenuSelect"); }
addProbe("menuBarItem", "self parent");
function probe_menuBarItem() { menuBar("onMenuItemSelect"); }
addProbe("menuBarSubmenu", "self parent");
function probe_menuBarSubmenu() { menuBar("onSubmenuSelect"); }
addProbe("menuBarAccelerator", "self parent");
function probe_menuBarAccelerator() { menuBar("accelerator"); }
addProbe("menuBarAcceleratorMenu", "self parent");
function probe_menuBarAcceleratorMenu() {
  menuBar("accelerator");
  $strikeOn = "onMenuSelect";
}

// A pop-up opened with the real mouse, then a row chosen, or closed by a
// click outside; the Ex kind reports the row under the mouse.
function popUp(%class, %callback, %steps) {
  %p = dialog(eval("return new " @ %class @ "() { class = pc(\"" @ %class @ "\"); extent = \"120 24\";" @
                   " command = \"strike(\\\"command\\\");\"; hotTrackCallback = 1; };"));
  %p.add("one", 1);
  %p.add("two", 2);
  %p.add("three", 3);
  $strikeOn = %callback;
  $armed = true;
  input(away() SPC "mousemove --window W 60 22 click 1 sleep 0.3" SPC %steps);
}
$pickRow = "mousemove --window W 60 60 sleep 0.1 mousemove --window W 62 62 sleep 0.1 click 1";
$outside = "mousemove --window W 500 400 sleep 0.1 click 1";
addProbe("popUpPick", "self parent");
function probe_popUpPick() { popUp("GuiPopUpMenuCtrl", "onSelect", $pickRow); }
addProbe("popUpPickCommand", "self parent");
function probe_popUpPickCommand() { popUp("GuiPopUpMenuCtrl", "command", $pickRow); }
addProbe("popUpCancel", "self parent");
function probe_popUpCancel() { popUp("GuiPopUpMenuCtrl", "onCancel", $outside); }
addProbe("popUpCancelCommand", "self parent");
function probe_popUpCancelCommand() { popUp("GuiPopUpMenuCtrl", "command", $outside); }
addProbe("popUpHotTrack", "self parent");
function probe_popUpHotTrack() { popUp("GuiPopUpMenuCtrlEx", "onHotTrackItem", $pickRow); }

// An inspector tree of a group of two, its first row (the group) at 10 10.
function tree(%callback, %steps) {
  dialog(new GuiTreeViewCtrl() { class = pc("GuiTreeViewCtrl"); profile = ProbeTreeProfile; extent = "200 150";
    MultipleSelections = 1; DeleteObjectAllowed = 1; altCommand = "strike(\"alt\");"; }).open(probeGroup());
  $strikeOn = %callback;
  $armed = true;
  input(away() SPC "mousemove --window W 40 18" SPC %steps);
}
function probeGroup() {
  %g = new SimGroup();
  %g.add(new SimGroup());
  %g.add(new ScriptObject());
  $extra = %g;
  $pv["other"] = %g;
  return %g;
}
addProbe("treeClick", "self parent other");
function probe_treeClick() { tree("onSelect", "click 1"); }
addProbe("treeCtrlClick", "self parent other");
function probe_treeCtrlClick() { tree("onAddSelection", "keydown ctrl click 1 keyup ctrl"); }
addProbe("treeAltClick", "self parent other");
function probe_treeAltClick() { tree("onInstantGroupSelected", "keydown alt click 1 keyup alt"); }
addProbe("treeRightClick", "self parent other");
function probe_treeRightClick() { tree("onRightMouseDown", "click 3"); }
addProbe("treeKey", "self parent other");
function probe_treeKey() { tree("onKeyDown", "click 1 sleep 0.1 key --window W a"); }
addProbe("treeReturn", "self parent other");
function probe_treeReturn() { tree("alt", "click 1 sleep 0.1 key --window W Return"); }
addProbe("treeDelete", "self parent");
function probe_treeDelete() { tree("onDeleteSelection", "click 1 sleep 0.1 key --window W Delete"); }
addProbe("treeDeleteDone", "self parent");
function probe_treeDeleteDone() { tree("onObjectDeleteCompleted", "click 1 sleep 0.1 key --window W Delete"); }

// ---- links, drag and drop, the debugger's file view ------------------------------------
addProbe("mlTextLink", "self parent");
function probe_mlTextLink() {
  dialog(new GuiMLTextCtrl() { class = pc("GuiMLTextCtrl"); profile = ProbeTextProfile; extent = "200 40";
    text = "<a:somewhere>link link link</a>"; });
  $strikeOn = "onURL";
  $armed = true;
  input(away() SPC "mousemove --window W 30 18 click 1");
}
addProbe("messageVectorLink", "self parent other");
function probe_messageVectorLink() {
  %v = new MessageVector();
  %v.pushBackLine("http://somewhere.example and on", 0);
  %c = dialog(new GuiMessageVectorCtrl() { class = pc("GuiMessageVectorCtrl"); profile = ProbeTextProfile;
    extent = "280 100"; allowedMatches[0] = "http"; });
  %c.attach(%v);
  $extra = %v;
  $pv["other"] = %v;
  $strikeOn = "urlClickCallback";
  $armed = true;
  input(away() SPC "mousemove --window W 40 16 click 1");
}
new GuiControlProfile(ProbeLoadProfile : GuiDefaultProfile) { modal = 0; };
// A target filling the dialog's corner and a carrier over it: the carrier is
// pressed, dragged onto the target, off it, back and dropped.
function drag(%callback) {
  %target = dialog(new GuiControl() { class = pc("GuiControl"); extent = "200 150"; });
  %carrier = new GuiDragAndDropControl() { position = "10 10"; extent = "40 40"; deleteOnMouseUp = 1; };
  // The load lets the mouse through to its carrier.
  %carrier.add(new GuiControl() { profile = ProbeLoadProfile; extent = "40 40"; });
  %target.getGroup().add(%carrier);
  $pv["other"] = %carrier;
  $strikeOn = %callback;
  $armed = true;
  input(away() SPC "mousemove --window W 30 30 mousedown 1 sleep 0.1 mousemove --window W 100 100 sleep 0.1" SPC
        "mousemove --window W 110 110 sleep 0.1 mousemove --window W 260 190 sleep 0.1 mousemove --window W 120 120" SPC
        "sleep 0.1 mouseup 1");
}
addProbe("dragEnter", "self parent other");
function probe_dragEnter() { drag("onControlDragEnter"); }
addProbe("dragMove", "self parent other");
function probe_dragMove() { drag("onControlDragged"); }
addProbe("dragExit", "self parent other");
function probe_dragExit() { drag("onControlDragExit"); }
addProbe("dragDrop", "self parent other");
function probe_dragDrop() { drag("onControlDropped"); }
// A file of one line with a variable; its first line may take a breakpoint.
function fileView(%callback, %steps) {
  %f = new FileObject();
  %f.openForWrite("watched.cs");
  %f.writeLine("$probeWatched = 1;");
  %f.close();
  %f.delete();
  %v = dialog(new DbgFileView() { class = pc("DbgFileView"); profile = ProbeTextProfile; extent = "280 100"; });
  %v.open("watched.cs");
  %v.setBreakPosition(1);
  %v.setCurrentLine(1, true);
  $strikeOn = %callback;
  $armed = true;
  input(away() SPC %steps);
}
addProbe("fileViewBreak", "self parent");
function probe_fileViewBreak() { fileView("onSetBreakPoint", "mousemove --window W 14 16 click 1"); }
addProbe("fileViewWatch", "self parent");
function probe_fileViewWatch() {
  fileView("onSetWatch", "mousemove --window W 74 16 sleep 0.1 mousemove --window W 76 16 sleep 0.1 click --repeat 2 --delay 80 1");
}

// ---- the editor with the real mouse and keys ------------------------------------------
// The root lies under the editor, both at 10 10; its controls at window
// x 10..20, 30..40 and 50..60, y 10..20.
function editor(%callback, %selected) {
  %root = new GuiControl() { position = "10 10"; extent = "300 200"; };
  Screen.add(%root);
  for (%i = 0; %i < 3; %i++)
    %root.add(new GuiControl() { position = %i * 20 SPC 0; extent = "10 10"; });
  %e = dialog(new GuiEditCtrl() { class = pc("GuiEditCtrl"); profile = ProbeTextProfile; extent = "300 200"; });
  $extra = %root;
  $pv["other"] = %root;
  $pv["sibling"] = %root.getObject(1);
  %e.setRoot(%root);
  if (%selected)
    %e.select(%root.getObject(0));
  $strikeOn = %callback;
  $armed = true;
  return %e;
}
function editorInput(%callback, %selected, %steps) {
  editor(%callback, %selected);
  input(away() SPC %steps);
}
$editorMove = "mousemove --window W 15 15 mousedown 1 sleep 0.1 mousemove --window W 20 20 sleep 0.1 mousemove --window W 25 25 sleep 0.1 mouseup 1";
$editorBand = "mousemove --window W 150 100 mousedown 1 sleep 0.1 mousemove --window W 100 60 sleep 0.1 mousemove --window W 5 5 sleep 0.1 mouseup 1";
addProbe("editorClickClear", "self parent other sibling");
function probe_editorClickClear() { editorInput("onClearSelected", 0, "mousemove --window W 15 15 click 1"); }
addProbe("editorClickAdd", "self parent other sibling");
function probe_editorClickAdd() { editorInput("onAddSelected", 0, "mousemove --window W 15 15 click 1"); }
addProbe("editorShiftAdd", "self parent other sibling");
function probe_editorShiftAdd() { editorInput("onAddSelected", 1, "mousemove --window W 35 15 keydown shift click 1 keyup shift"); }
addProbe("editorShiftRemove", "self parent other sibling");
function probe_editorShiftRemove() { editorInput("onRemoveSelected", 1, "mousemove --window W 15 15 keydown shift click 1 keyup shift"); }
addProbe("editorMovePre", "self parent other sibling");
function probe_editorMovePre() { editorInput("onPreEdit", 1, $editorMove); }
addProbe("editorMoveMoved", "self parent other sibling");
function probe_editorMoveMoved() { editorInput("onSelectionMoved", 1, $editorMove); }
addProbe("editorMoveSelect", "self parent other sibling");
function probe_editorMoveSelect() { editorInput("onSelect", 1, $editorMove); }
addProbe("editorMovePost", "self parent other sibling");
function probe_editorMovePost() { editorInput("onPostEdit", 1, $editorMove); }
// The selected control's lower right knob is at window 23 23.
$editorSize = "mousemove --window W 23 23 mousedown 1 sleep 0.1 mousemove --window W 30 30 sleep 0.1 mousemove --window W 40 40 sleep 0.1 mouseup 1";
addProbe("editorSizePre", "self parent other sibling");
function probe_editorSizePre() { editorInput("onPreEdit", 1, $editorSize); }
addProbe("editorSizeSelect", "self parent other sibling");
function probe_editorSizeSelect() { editorInput("onSelect", 1, $editorSize); }
// Moved onto its sibling, a container: the selection changes parent.
addProbe("editorReparent", "self parent other sibling");
function probe_editorReparent() {
  editorInput("onSelectionParentChange", 1, "mousemove --window W 15 15 mousedown 1 sleep 0.1 mousemove --window W 25 15 sleep 0.1" SPC
              "mousemove --window W 35 15 sleep 0.1 mouseup 1");
}
addProbe("editorBandClear", "self parent other sibling");
function probe_editorBandClear() { editorInput("onClearSelected", 1, $editorBand); }
addProbe("editorBandAdd", "self parent other sibling");
function probe_editorBandAdd() { editorInput("onAddSelected", 0, $editorBand); }
addProbe("editorRightClick", "self parent other sibling");
function probe_editorRightClick() { editorInput("onClearSelected", 1, "mousemove --window W 35 15 click 3"); }
addProbe("editorDeleteKey", "self parent other sibling");
function probe_editorDeleteKey() { editorInput("onDelete", 0, "mousemove --window W 15 15 click 1 sleep 0.1 key --window W Delete"); }
// By script: the add set, the selection, a saved selection loaded, the
// editor woken, a field applied in an inspector while the editor is up.
function inspectorField(%c) {
  if (%c.isMemberOfClass("GuiInspectorField"))
    return %c;
  for (%i = 0; %i < %c.getCount(); %i++) {
    %f = inspectorField(%c.getObject(%i));
    if (%f !$= "")
      return %f;
  }
  return "";
}
function editorScript(%callback, %step) {
  %e = editor("", 1);
  %root = $pv["other"];
  if (%step $= "load")
    %e.saveSelection("probeSelection.gui");
  if (%step $= "inspect") {
    %i = new GuiInspector() { position = "0 0"; extent = "200 300"; };
    $top.add(%i);
    %i.inspect(%root.getObject(0));
    %f = inspectorField(%i);
  }
  $strikeOn = %callback;
  $armed = true;
  switch$ (%step) {
    case "addSet": %e.setCurrentAddSet(%root.getObject(2));
    case "selection": %e.setSelection(%root.getObject(2));
    case "load": %e.loadSelection("probeSelection.gui");
    case "wake": Screen.remove($top); Screen.add($top);
    case "inspect": if (%f !$= "") %f.apply("");
  }
}
addProbe("editorAddSet", "self parent other sibling");
function probe_editorAddSet() { editorScript("onClearSelected", "addSet"); }
addProbe("editorSetSelection", "self parent other sibling");
function probe_editorSetSelection() { editorScript("onAddSelected", "selection"); }
addProbe("editorLoadClear", "self parent other sibling");
function probe_editorLoadClear() { editorScript("onClearSelected", "load"); }
addProbe("editorLoadAdd", "self parent other sibling");
function probe_editorLoadAdd() { editorScript("onAddSelected", "load"); }
addProbe("editorLoadSet", "self parent other sibling");
function probe_editorLoadSet() { editorScript("onAddNewCtrlSet", "load"); }
addProbe("editorWake", "self parent other sibling");
function probe_editorWake() { editorScript("onClearSelected", "wake"); }
addProbe("editorInspectPre", "self parent other sibling");
function probe_editorInspectPre() { editorScript("onControlInspectPreApply", "inspect"); }
addProbe("editorInspectPost", "self parent other sibling");
function probe_editorInspectPost() { editorScript("onControlInspectPostApply", "inspect"); }

// ---- drawing: a scene in a scene window, drawn every frame ----------------------
// The window shows 0..200 of the scene; the scene goes with the probe.
// The image map needs GL, so it is made with the first window.
function drawnScene(%fields) {
  if (!isObject(ProbeCells)) {
    datablock c2dImageMapDatablock(ProbeCells) { imageName = "pieces"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };
    datablock c2dAnimationDatablock(ProbeSpin) { imageMap = ProbeCells; animationTime = 0.2; };
    datablock c2dAnimationDatablock(ProbeOnce) { imageMap = ProbeCells; animationTime = 0.1; animationCycle = false; };
  }
  %w = dialog(new c2dSceneWindow() { extent = "200 200"; });
  %s = eval("return new c2dSceneGraph() { " @ %fields @ " };");
  %w.setSceneGraph(%s);
  %w.setCurrentCameraArea("0 0 200 200");
  $extra = %s;
  $pv["self"] = %s;
  $pv["parent"] = %w;
  $pv["other"] = %w.getGroup();
  return %s;
}
addProbe("sceneDrawUpdate", "self parent other");
function probe_sceneDrawUpdate() {
  drawnScene("class = pc(\"c2dSceneGraph\"); UseUpdateCallback = 1;");
  $strikeOn = "onUpdateScene";
  $armed = true;
}
// Three sprites; the middle one plays, the last is the one the scene's walk visits next.
function sprites(%callback, %animation) {
  %s = drawnScene("");
  %a = new c2dAnimatedSprite() { scenegraph = %s; Size = "16 16"; Position = "50 50"; };
  %b = new c2dAnimatedSprite() { class = pc("c2dAnimatedSprite"); scenegraph = %s; Size = "16 16"; Position = "100 100"; };
  %c = new c2dAnimatedSprite() { scenegraph = %s; Size = "16 16"; Position = "150 150"; };
  %a.playAnimation(ProbeSpin);
  %c.playAnimation(ProbeSpin);
  %b.setFrameChangeCallback(true);
  $pv["self"] = %b;
  $pv["parent"] = %s;
  $pv["sibling"] = %c;
  $strikeOn = %callback;
  $armed = true;
  %b.playAnimation(%animation);
}
addProbe("spriteStart", "self parent sibling");
function probe_spriteStart() { sprites("onAnimationStart", ProbeSpin); }
addProbe("spriteFrame", "self parent sibling");
function probe_spriteFrame() { sprites("onFrameChange", ProbeSpin); }
addProbe("spriteEnd", "self parent sibling");
function probe_spriteEnd() { sprites("onAnimationEnd", ProbeOnce); }
// Tile scripts are raised on the map once the layer is drawn, one per cell.
function c2dTileMap::onTileScript(%this, %layer, %cell, %script) { strike("onTileScript"); }
addProbe("tileScript", "self parent other");
function probe_tileScript() {
  %s = drawnScene("");
  %map = %s.getGlobalTileMap();
  %l = %map.createTileLayer(2, 2, 32, 32);
  %l.Size = "64 64";
  %l.Position = "100 100";
  for (%y = 0; %y < 2; %y++)
    for (%x = 0; %x < 2; %x++)
      %l.setStaticTile(%x, %y, ProbeCells, 0);
  $pv["self"] = %l;
  $pv["parent"] = %map;
  $pv["other"] = %s;
  $strikeOn = "onTileScript";
  $armed = true;
  %l.setTileScript(0, 0, "first");
  %l.setTileScript(1, 1, "second");
}

// ---- action maps: real keys no control takes --------------------------------------
// Two maps pushed: the probe's on top, the one the walk would visit next under it.
function ProbeKeyTarget::onProbeKey(%this, %value) { if (%value) strike("key"); }
function probeKey(%value) { if (%value) strike("key"); }
function keyMaps() {
  $top = new SimGroup();
  %under = new ActionMap();
  %m = new ActionMap();
  %o = new ScriptObject() { class = ProbeKeyTarget; };
  $top.add(%under);
  $top.add(%m);
  $top.add(%o);
  %under.bindCmd(keyboard, "x", "", "");
  %under.push();
  %m.push();
  $pv["self"] = %o;
  $pv["parent"] = %m;
  $pv["sibling"] = %under;
  return %m;
}
addProbe("keyBoundMethod", "self parent sibling");
function probe_keyBoundMethod() {
  %m = keyMaps();
  %m.bindObj(keyboard, "x", "onProbeKey", $pv["self"]);
  $armed = true;
  input("key --window W x");
}
addProbe("keyBoundFunction", "parent sibling");
function probe_keyBoundFunction() {
  keyMaps().bind(keyboard, "x", "probeKey");
  $armed = true;
  input("key --window W x");
}
addProbe("keyMake", "parent sibling");
function probe_keyMake() {
  keyMaps().bindCmd(keyboard, "x", "strike(\"make\");", "strike(\"break\");");
  $strikeOn = "make";
  $armed = true;
  input("key --window W x");
}
addProbe("keyBreak", "parent sibling");
function probe_keyBreak() {
  keyMaps().bindCmd(keyboard, "x", "strike(\"make\");", "strike(\"break\");");
  $strikeOn = "break";
  $armed = true;
  input("key --window W x");
}
// A make command that pops its own map and deletes it, then the release.
addProbe("keyMakePop", "parent");
function probe_keyMakePop() {
  %m = keyMaps();
  %m.bindCmd(keyboard, "x", %m @ ".pop(); strike(\"make\");", "strike(\"break\");");
  $strikeOn = "make";
  $armed = true;
  input("key --window W x");
}

// ---- the run ------------------------------------------------------------------
// Runs each listed probe once per victim, one after the other; a callback
// raised later (a timer, a tick) is waited for, up to $probeWaitMs.
$probeWaitMs = $probeWaitMs $= "" ? 20000 : $probeWaitMs;
function runProbes(%list) {
  $runList = %list;
  $runIndex = 0;
  $runVictim = 0;
  schedule(0, 0, "startProbe");
}
function probeIndex(%name) {
  for (%i = 0; %i < $probeCount; %i++)
    if ($probeName[%i] $= %name)
      return %i;
  return -1;
}
function startProbe() {
  if ($runIndex >= getWordCount($runList)) {
    echo("probes done");
    quit();
    return;
  }
  %name = getWord($runList, $runIndex);
  %i = probeIndex(%name);
  if (%i < 0) {
    echo("no probe ", %name);
    $runIndex++;
    schedule(0, 0, "startProbe");
    return;
  }
  $victim = getWord($probeVictims[%i], $runVictim);
  deleteVariables("$pv*");
  $top = "";
  $extra = "";
  $fired = false;
  $armed = false;
  $strikeOn = "";
  $probeInput = "";
  $probeStart = getRealTime();
  eval("probe_" @ %name @ "();");
  schedule(0, 0, "endProbe");
}
function endProbe() {
  if (inputsPlayed() < $inputsAsked || (!$fired && getRealTime() - $probeStart < $probeWaitMs)) {
    schedule(10, 0, "endProbe");
    return;
  }
  %name = getWord($runList, $runIndex);
  echo("probe ", %name, " ", $victim, ": ", $fired ? "fired" : "not fired");
  $armed = false;
  if (isObject($top))
    $top.delete();
  if (isObject($extra))
    $extra.delete();
  $runVictim++;
  if ($runVictim >= getWordCount($probeVictims[probeIndex(%name)])) {
    $runVictim = 0;
    $runIndex++;
  }
  schedule(0, 0, "startProbe");
}
