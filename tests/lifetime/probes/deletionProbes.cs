// Deletions the engine starts, each taking apart an object whose removal
// raises a script callback ("onRemove", or "onDrop" for a connection) that
// deletes a victim: the object's group, its scene, the object that runs the
// deletion (owner) or the next object the same path takes apart (next).
// Run with no window; uses the harness of probes.cs (addProbe, strike, pc,
// runProbes).
exec("./probes.cs");
$timeAdvance = 16;
$probeCallbacks = $probeCallbacks SPC "onDrop";

// The victims a probe names: its group ($extra) and its scene ($top) are
// taken away at the end of the probe when still there.
function delGroup() {
  %g = new SimGroup();
  $extra = %g;
  $pv["group"] = %g;
  return %g;
}
function delScene() {
  %s = new c2dSceneGraph();
  $top = %s;
  $pv["scene"] = %s;
  return %s;
}
// Scene objects in a group; the first has the probed class, the second is
// the one the path takes apart next.
function delBodies(%s, %g, %count) {
  for (%i = 0; %i < %count; %i++) {
    %o = new c2dSceneObject() { class = probedIf(%i == 0, "c2dSceneObject"); scenegraph = %s;
      Position = %i * 10 SPC 0; Size = "2 2"; };
    %g.add(%o);
    $body[%i] = %o;
  }
  $pv["next"] = $body[1];
  return $body[0];
}
// The probed class for the one object that strikes, none for the others.
function probedIf(%yes, %class) {
  return %yes ? pc(%class) : "";
}
function armOn(%callback) {
  $strikeOn = %callback;
  $armed = true;
}

// ---- the scene --------------------------------------------------------------------
// The commonest way a game removes a sprite: a safe delete, done by the tick.
addProbe("tickSafeDelete", "group scene next");
function probe_tickSafeDelete() {
  delBodies(delScene(), delGroup(), 3);
  armOn("onRemove");
  for (%i = 0; %i < 3; %i++)
    $body[%i].safeDelete();
}

addProbe("lifetime", "group scene next");
function probe_lifetime() {
  delBodies(delScene(), delGroup(), 3);
  armOn("onRemove");
  for (%i = 0; %i < 3; %i++)
    $body[%i].setLifetime(0.05);
}

// Out of any scene a safe delete is done at once.
addProbe("safeDeleteAlone", "group next");
function probe_safeDeleteAlone() {
  %g = delGroup();
  %o = new ScriptObject() { class = pc("ScriptObject"); };
  %g.add(%o);
  %a = new c2dSceneObject() { class = pc("c2dSceneObject"); };
  %g.add(%a);
  $pv["next"] = %o;
  armOn("onRemove");
  %a.safeDelete();
}

// Three scene objects in a group, the last made probed, for the paths that
// take them apart last first: the middle one is next.
function lastFirstBodies() {
  %s = delScene();
  %g = delGroup();
  for (%i = 0; %i < 3; %i++) {
    %o = new c2dSceneObject() { class = probedIf(%i == 2, "c2dSceneObject"); scenegraph = %s; };
    %g.add(%o);
    if (%i == 1)
      $pv["next"] = %o;
  }
}

addProbe("clearScene", "group scene next");
function probe_clearScene() {
  lastFirstBodies();
  armOn("onRemove");
  $top.clearScene(true);
}

// A scene deleted with safe deletes pending: those of its own objects are
// done as it clears itself, one that moved to another scene by force.
addProbe("sceneDeletePending", "group scene next");
function probe_sceneDeletePending() {
  %s = delScene();
  delBodies(%s, delGroup(), 3);
  for (%i = 0; %i < 3; %i++)
    $body[%i].safeDelete();
  armOn("onRemove");
  %s.delete();
}
addProbe("sceneDeleteMoved", "group scene next");
function probe_sceneDeleteMoved() {
  %s = delScene();
  %other = new c2dSceneGraph();
  delBodies(%s, delGroup(), 2);
  for (%i = 0; %i < 2; %i++) {
    $body[%i].safeDelete();
    %other.addToScene($body[%i]);
  }
  armOn("onRemove");
  %s.delete();
  if (isObject(%other))
    %other.delete();
}

// ---- groups -------------------------------------------------------------------------
// A group takes its members apart highest id first.
addProbe("groupDelete", "group scene next");
function probe_groupDelete() {
  lastFirstBodies();
  armOn("onRemove");
  $extra.delete();
}

// Members that a member's onRemove adds while its group is being deleted are
// taken apart when the group's memory goes.
function LateAdder::onRemove(%this) {
  %g = $pv["group"];
  for (%i = 0; %i < 2; %i++) {
    %late = new ScriptObject() { class = pc("ScriptObject"); };
    %g.add(%late);
  }
  $pv["next"] = %late;
}
addProbe("groupLateMembers", "group next");
function probe_groupLateMembers() {
  %g = delGroup();
  %g.add(new ScriptObject() { class = "LateAdder"; });
  armOn("onRemove");
  %g.delete();
}

// A member that, as its group takes it apart, gives itself to another group,
// which is deleted at once with it; or a member its onRemove adds then, which
// does the same as the group's memory goes.
function TakenMember::onRemove(%this) {
  if ($victim $= "late" && !%this.late) {
    $pv["group"].add(new ScriptObject() { class = "TakenMember"; late = true; });
    return;
  }
  if (!$armed)
    return;
  $armed = false;
  $fired = true;
  %other = new SimGroup();
  %other.add(%this);
  %other.delete();
}
addProbe("groupMemberTaken", "freed late");
function probe_groupMemberTaken() {
  %g = delGroup();
  %g.add(new ScriptObject());
  %g.add(new ScriptObject() { class = "TakenMember"; });
  %g.add(new ScriptObject());
  armOn("onRemove");
  %g.delete();
}

// A tree deeper than the group recursion goes bottom-up; a script group in
// its middle strikes as it is unregistered. After its group, the pass takes
// that group's group.
addProbe("deepGroupDelete", "group next owner");
function probe_deepGroupDelete() {
  %top = delGroup();
  %g = %top;
  for (%i = 0; %i < 300; %i++) {
    %sub = %i == 150 ? new ScriptGroup() { class = pc("ScriptGroup"); } : new SimGroup();
    %g.add(%sub);
    if (%i == 150) {
      $pv["group"] = %g;
      $pv["next"] = %g.getGroup();
    }
    %g = %sub;
  }
  %g.add(new ScriptObject());
  $pv["owner"] = %top;
  armOn("onRemove");
  %top.delete();
}

// A member of a deep group adds two script groups to its group as it goes,
// after the group took its members apart: the pass over the deep tree as its
// memory goes unregisters them, the first made last.
function LateGroupAdder::onRemove(%this) {
  // Its group has let it go already.
  %g = %this.home;
  for (%i = 0; %i < 2; %i++) {
    %late = new ScriptGroup() { class = probedIf(%i == 1, "ScriptGroup"); };
    %g.add(%late);
  }
  $pv["next"] = %g.getObject(%g.getCount() - 2);
}
addProbe("deepGroupLate", "next");
function probe_deepGroupLate() {
  %g = delGroup();
  for (%i = 0; %i < 300; %i++) {
    %sub = new SimGroup();
    %g.add(%sub);
    %g = %sub;
    if (%i == 150)
      %g.add(new ScriptObject() { class = "LateGroupAdder"; home = %g; });
  }
  armOn("onRemove");
  $extra.delete();
}

// The object's own delete, from script.
addProbe("scriptDelete", "group scene");
function probe_scriptDelete() {
  %o = delBodies(delScene(), delGroup(), 1);
  armOn("onRemove");
  %o.delete();
}

// deleteDataBlocks takes apart whatever its group holds, last first.
addProbe("dataBlocks", "next");
function probe_dataBlocks() {
  %a = new ScriptObject();
  %b = new ScriptObject() { class = pc("ScriptObject"); };
  DataBlockGroup.add(%a);
  DataBlockGroup.add(%b);
  $pv["next"] = %a;
  armOn("onRemove");
  deleteDataBlocks();
}

// ---- tile maps and paths ---------------------------------------------------------------
function c2dTileLayer::onRemove(%this) { strike("onRemove"); }
function tileLayers(%count) {
  %s = delScene();
  %map = %s.getGlobalTileMap();
  $pv["owner"] = %map;
  for (%i = 0; %i < %count; %i++)
    %l[%i] = %map.createTileLayer(2, 2, 8, 8);
  $pv["next"] = %l[1];
  return %map;
}
addProbe("tileLayerDelete", "scene owner");
function probe_tileLayerDelete() {
  %map = tileLayers(2);
  armOn("onRemove");
  %map.deleteTileLayer(0);
}
addProbe("tileLayersDeleteAll", "scene owner next");
function probe_tileLayersDeleteAll() {
  %map = tileLayers(3);
  armOn("onRemove");
  %map.deleteAllLayers();
}

// A layer whose registration takes the map out of its scene is deleted at
// once, made by the map or read from a file.
function c2dTileLayer::onAdd(%this) {
  if ($delUnsceneMap) {
    $delUnsceneMap = false;
    $top.removeFromScene($pv["owner"]);
  }
}
addProbe("tileLayerUnscened", "scene owner");
function probe_tileLayerUnscened() {
  %map = tileLayers(0);
  $delUnsceneMap = true;
  armOn("onRemove");
  %map.createTileLayer(2, 2, 8, 8);
  $delUnsceneMap = false;
}
addProbe("tileMapLoadUnscened", "scene owner");
function probe_tileMapLoadUnscened() {
  %map = tileLayers(1);
  %map.saveTileMap("deletionMap.map");
  $delUnsceneMap = true;
  armOn("onRemove");
  %map.loadTileMap("deletionMap.map");
  $delUnsceneMap = false;
}

// A loading scene that a new object's onAddToScene deletes, after moving the
// object to another scene: the object is deleted there. A scene file keeps
// no script class: the callbacks are those of the class.
function c2dSceneObject::onAddToScene(%this, %scene) {
  if ($delLoadMove) {
    $delLoadMove = false;
    $delMoved = %this;
    $pv["scene"].addToScene(%this);
    %scene.delete();
  }
}
function c2dSceneObject::onRemove(%this) {
  if (%this == $delMoved)
    strike("onRemove");
}
addProbe("sceneLoadMoved", "scene");
function probe_sceneLoadMoved() {
  %a = new c2dSceneGraph();
  new c2dSceneObject() { scenegraph = %a; };
  %a.saveScene("deletionScene.scene");
  %a.delete();
  delScene();
  %loading = new c2dSceneGraph();
  $extra = %loading;
  $delLoadMove = true;
  armOn("onRemove");
  %loading.loadScene("deletionScene.scene");
  $delLoadMove = false;
  $delMoved = "";
}

// A grid's paths and its debug arrows: made by the engine, so the callbacks
// are those of their classes.
function pathAStar2d::onRemove(%this) { strike("onRemove"); }
function c2dShapeVector::onRemove(%this) { strike("onRemove"); }
function pathGrid() {
  %s = delScene();
  %map = %s.getGlobalTileMap();
  %layer = %map.createTileLayer(4, 4, 10, 10);
  %layer.setSize(40, 40);
  for (%y = 0; %y < 4; %y++)
    for (%x = 0; %x < 4; %x++)
      %layer.setActiveTile(%x, %y, "c2dTestTile", "");
  %grid = new pathGrid2d() { scenegraph = %s; };
  %grid.setTileLayer(%layer);
  %grid.setDiagonalMovement(true);
  $pv["owner"] = %grid;
  return %grid;
}
addProbe("pathDelete", "owner next");
function probe_pathDelete() {
  %grid = pathGrid();
  %grid.createPath("-15 -15", "15 15", 0, 0);
  $pv["next"] = %grid.createPath("-15 15", "15 -15", 0, 0);
  armOn("onRemove");
  %grid.deletePath(0);
}
addProbe("pathsDeleteAll", "owner next");
function probe_pathsDeleteAll() {
  %grid = pathGrid();
  $pv["next"] = %grid.createPath("-15 -15", "15 15", 0, 0);
  %grid.createPath("-15 15", "15 -15", 0, 0);
  armOn("onRemove");
  %grid.deleteAllPaths();
}
// A path that cannot be found is deleted as it is made.
addProbe("pathNotFound", "owner scene");
function probe_pathNotFound() {
  %grid = pathGrid();
  %grid.setWeight(0, 0, 10);
  armOn("onRemove");
  %grid.createPath("-15 -15", "5 5", 0, 0);
}
addProbe("pathArrows", "owner scene next");
function probe_pathArrows() {
  %grid = pathGrid();
  %grid.setDebugDraw(true);
  %grid.createPath("-15 -15", "15 15", 0, 0);
  // The arrows go last first.
  %list = $top.getSceneObjectList();
  for (%i = 0; %i < getWordCount(%list); %i++)
    if (getWord(%list, %i).getClassName() $= "c2dShapeVector")
      %arrows = trim(%arrows SPC getWord(%list, %i));
  $pv["next"] = getWord(%arrows, getWordCount(%arrows) - 2);
  armOn("onRemove");
  %grid.setDebugDraw(false);
}

// ---- undo, messages, components --------------------------------------------------------
// Three actions in a group; the one at %probed strikes.
function undoStack(%probed) {
  %m = new UndoManager() { numLevels = 10; };
  $top = %m;
  $pv["owner"] = %m;
  %g = delGroup();
  for (%i = 0; %i < 3; %i++) {
    %a = new UndoScriptAction() { class = probedIf(%i == %probed, "UndoScriptAction"); actionName = "a" @ %i; };
    %g.add(%a);
    %a.addToManager(%m);
  }
  $pv["next"] = %g.getObject(1);
  return %m;
}
// The stack goes oldest first.
addProbe("undoClearAll", "group owner next");
function probe_undoClearAll() {
  %m = undoStack(0);
  armOn("onRemove");
  %m.clearAll();
}
// A new action drops the redo stack.
addProbe("undoDropRedo", "group owner next");
function probe_undoDropRedo() {
  %m = undoStack(2);
  for (%i = 0; %i < 3; %i++)
    %m.undo();
  armOn("onRemove");
  (new UndoScriptAction() { actionName = "new"; }).addToManager(%m);
}

// A message is deleted when the last listener is done with it.
addProbe("messageFreed", "group");
function probe_messageFreed() {
  registerMessageQueue("DeletionQueue");
  %l = new ScriptMsgListener();
  $top = %l;
  registerMessageListener("DeletionQueue", %l);
  %m = new Message() { class = pc("Message"); };
  delGroup().add(%m);
  armOn("onRemove");
  dispatchMessageObject("DeletionQueue", %m);
}

// A container's child components go with it.
addProbe("componentChildren", "group next");
function probe_componentChildren() {
  %c = new SimComponent();
  %g = delGroup();
  %g.add(%c);
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = new c2dSceneObject() { class = probedIf(%i == 0, "c2dSceneObject"); };
    %c.addComponents(%o[%i]);
  }
  $pv["group"] = %g;
  $pv["next"] = %o[1];
  armOn("onRemove");
  %c.delete();
}

// ---- menus, trees -----------------------------------------------------------
// A menu's submenus go with it, the first made first. A menu takes no
// class: the first submenu's name gives it the callback.
function DelSubmenu0::onRemove(%this) { strike("onRemove"); }
addProbe("popupSubmenus", "group next");
function probe_popupSubmenus() {
  %menu = new PopupMenu();
  %g = delGroup();
  %g.add(%menu);
  for (%i = 0; %i < 2; %i++) {
    %sub[%i] = new PopupMenu("DelSubmenu" @ %i);
    %menu.insertSubMenu(%i, "sub" @ %i, %sub[%i]);
  }
  $pv["next"] = %sub[1];
  armOn("onRemove");
  %menu.delete();
}

// A tree view deletes the objects of its selected rows (through the rows of
// the group it browses, in a window, or by their ids).
function treeGroup(%count) {
  %g = delGroup();
  for (%i = 0; %i < %count; %i++) {
    %o[%i] = new ScriptObject() { class = probedIf(%i == 0, "ScriptObject"); };
    %g.add(%o[%i]);
  }
  $pv["next"] = %o[1];
  return %g;
}
function deletionTree() {
  %t = new GuiTreeViewCtrl() { extent = "200 150"; MultipleSelections = 1; DeleteObjectAllowed = 1; };
  Screen.add(%t);
  $top = %t;
  $pv["owner"] = %t;
  return %t;
}
addProbe("treeDeleteIds", "group owner next");
function probe_treeDeleteIds() {
  %g = treeGroup(3);
  %t = deletionTree();
  for (%i = 0; %i < 3; %i++)
    %t.addSelection(%g.getObject(%i));
  armOn("onRemove");
  %t.deleteSelection();
}

// ---- connections -------------------------------------------------------------------------
// A local connection: the client and its server side in this program. The
// server gives the client a kart to control, whose ghost hears setControl
// as the client connection goes; the server side raises onDrop as it goes.
function GameConnection::onConnectRequest(%this, %address) {
  if (!$delRefuse)
    return "";
  $pv["group"].add(%this);
  return "Refused.";
}
function GameConnection::onDrop(%this, %reason) { strike("onDrop"); }
function NetKart::setControl(%this, %on) {
  if (%on)
    $delControlGhost = %this;
  else
    strike("setControl");
}
function localConnection() {
  %c = new GameConnection();
  delGroup().add(%c);
  $pv["owner"] = %c;
  $delControlGhost = "";
  %c.connectLocal();
  return %c;
}
function giveControl() {
  %kart = new NetKart();
  $extra.add(%kart);
  LocalClientConnection.activateGhosting();
  LocalClientConnection.setControlObject(%kart);
}
// Polls until the client has its control ghost, then runs %then.
function whenControlled(%then) {
  if (!isObject($delControlGhost)) {
    schedule(10, 0, "whenControlled", %then);
    return;
  }
  $pv["next"] = $delControlGhost;
  eval(%then);
}
addProbe("localClientDelete", "group next");
function probe_localClientDelete() {
  localConnection();
  giveControl();
  whenControlled("armOn(\"setControl\"); $pv[\"owner\"].delete();");
}
addProbe("localServerDelete", "group");
function probe_localServerDelete() {
  localConnection();
  $pv["group"].add(LocalClientConnection);
  armOn("onDrop");
  LocalClientConnection.delete();
}
// The server side refuses: both sides are deleted.
addProbe("localRefused", "group owner");
function probe_localRefused() {
  %c = new GameConnection();
  delGroup().add(%c);
  $pv["owner"] = %c;
  $delRefuse = true;
  armOn("onDrop");
  %c.connectLocal();
  $delRefuse = false;
}
// A demo recorded from a local connection is played back: the playback
// connection deletes itself at the demo's end.
addProbe("demoEnd", "group next");
function probe_demoEnd() {
  localConnection().startRecording("demos/deletion.rec");
  giveControl();
  whenControlled("schedule(200, 0, \"playDemoEnd\");");
}
function playDemoEnd() {
  %c = $pv["owner"];
  %c.stopRecording();
  %c.delete();
  $delControlGhost = "";
  %p = new GameConnection();
  $pv["group"].add(%p);
  %p.playDemo("demos/deletion.rec");
  whenControlled("armOn(\"setControl\");");
}

// ---- the GUI editor ---------------------------------------------------------------------
// The editor deletes its trash and its undo manager with itself.
function delEditor() {
  %e = new GuiEditCtrl() { extent = "300 200"; };
  $top = %e;
  $pv["owner"] = %e;
  return %e;
}
addProbe("editorTrash", "group owner next");
function probe_editorTrash() {
  %e = delEditor();
  %trash = %e.getTrash();
  $pv["group"] = %trash;
  for (%i = 0; %i < 3; %i++) {
    %c = new GuiControl() { class = probedIf(%i == 2, "GuiControl"); };
    %trash.add(%c);
    if (%i == 1)
      $pv["next"] = %c;
  }
  armOn("onRemove");
  %e.delete();
}
addProbe("editorUndo", "owner next");
function probe_editorUndo() {
  %e = delEditor();
  %undo = %e.getUndoManager();
  for (%i = 0; %i < 3; %i++) {
    %a = new UndoScriptAction() { class = probedIf(%i == 0, "UndoScriptAction"); actionName = "a" @ %i; };
    %a.addToManager(%undo);
    if (%i == 1)
      $pv["next"] = %a;
  }
  armOn("onRemove");
  %e.delete();
}

// ---- the end ----------------------------------------------------------------------------
// At exit the root group takes everything apart. These are armed before the
// other probes run and strike then, each printing its own line: the object
// deletes its group, its scene or the next object the root group takes
// apart (it was made just before). The input manager, a member of the root
// group, takes apart what it holds last first.
function addExitProbe(%name, %victims) {}
addExitProbe("exit", "group scene next");
addExitProbe("exitInputManager", "owner next");
function ExitVictim::onRemove(%this) {
  echo("probe " @ %this.probe @ " " @ %this.victimName @ ": fired");
  if (isObject(%this.victim))
    %this.victim.delete();
}
function exitVictim(%probe, %victimName, %victim) {
  return new ScriptObject() { class = "ExitVictim"; probe = %probe; victimName = %victimName; victim = %victim; };
}
function armExit() {
  %g = new SimGroup();
  %g.add(new ScriptObject());
  %g.add(exitVictim("exit", "group", %g));
  %s = new c2dSceneGraph();
  new c2dSceneObject() { scenegraph = %s; };
  exitVictim("exit", "scene", %s);
  %next = new ScriptObject();
  exitVictim("exit", "next", %next);
  for (%i = 0; %i < RootGroup.getCount(); %i++)
    if (RootGroup.getObject(%i).getClassName() $= "LinuxInputManager")
      %input = RootGroup.getObject(%i);
  if (%input $= "")
    return;
  %next = new ScriptObject();
  %input.add(%next);
  %input.add(exitVictim("exitInputManager", "next", %next));
  %input.add(exitVictim("exitInputManager", "owner", %input));
}
