// What the engine keeps, with no window: the root group, the groups and
// sets the simulation makes at start and the 2D data block set are taken
// away by every way a script has (each refused), then used by the engine
// again; objects a script may delete that the engine keeps a pointer to are
// deleted, then used.

// ---- the simulation's own groups and sets ----------------------------------
addCase("keptRootGroup");
function case_keptRootGroup() {
  takeAway(RootGroup);
  // Clearing it lets go of everything but what the engine keeps.
  %o = new ScriptObject();
  expectLine(keptLine("SimGroup::removeObject", GuiGroup, "cannot leave its group"));
  expectLine(keptLine("SimGroup::removeObject", DataBlockGroup, "cannot leave its group"));
  RootGroup.clear();
  check(%o.getGroup() == -1 && !RootGroup.isMember(%o), "clear kept a script object");
  %o.delete();
  %kept = "ActiveActionMapSet GhostAlwaysSet ActionMapGroup ClientGroup GuiGroup TCPGroup DataBlockGroup";
  for (%i = 0; %i < getWordCount(%kept); %i++)
    check(RootGroup.isMember(getWord(%kept, %i)), getWord(%kept, %i) @ " left the root group");
  // New objects land in it, and schedules tied to it run.
  %o = new ScriptObject();
  check(RootGroup.isMember(%o), "a new object is not in the root group");
  %o.delete();
  $rootTicked = false;
  schedule(50, 0, "eval", "$rootTicked = true;");
  waitUntil("$rootTicked");
}

// No part of the program uses these (chunk files load only once the chunk
// map is built, which the program never does): the next use is the
// shutdown, which deletes them with the root group (the run ends clean,
// with no leak).
addCase("keptUnusedSets");
function case_keptUnusedSets() {
  %unused = "LightSet WayPointSet fxReplicatorSet fxFoliageSet BehaviorSet AchievementSet ClientConnectionGroup" SPC
            "ChunkFileGroup";
  for (%i = 0; %i < getWordCount(%unused); %i++)
    takeAway(getWord(%unused, %i));
}

addCase("keptActiveActionMapSet");
function case_keptActiveActionMapSet() {
  takeAway(ActiveActionMapSet);
  %m = new ActionMap();
  %m.push();
  check(ActiveActionMapSet.isMember(%m), "a pushed map is not active");
  %m.pop();
  check(!ActiveActionMapSet.isMember(%m), "a popped map is still active");
  %m.delete();
}

// Groups every new object of a class joins: each taken away, then a new
// object of the class.
addCase("keptGroupsOfNewObjects");
function case_keptGroupsOfNewObjects() {
  %rows = "ActionMapGroup ActionMap GuiGroup GuiControl GuiDataGroup GuiControlProfile TCPGroup TCPObject";
  for (%i = 0; %i < getWordCount(%rows); %i += 2) {
    %group = getWord(%rows, %i);
    %class = getWord(%rows, %i + 1);
    takeAway(%group);
    %o = eval("return new " @ %class @ "();");
    check(%o.getGroup() == %group.getId(), "a new " @ %class @ " is not in " @ %group);
    %o.delete();
  }
}

addCase("keptGhostAlwaysSet");
function case_keptGhostAlwaysSet() {
  takeAway(GhostAlwaysSet);
  %n = new SimpleNetObject();
  check(GhostAlwaysSet.isMember(%n), "a scope-always object is not in GhostAlwaysSet");
  %n.delete();
}

// Every server tick walks the client group.
addCase("keptClientGroup");
function case_keptClientGroup() {
  takeAway(ClientGroup);
  %c = new GameConnection();
  %c.delete();
  $clientTicked = false;
  schedule(100, 0, "eval", "$clientTicked = true;");
  waitUntil("$clientTicked");
}

addCase("keptDataBlockGroup");
function case_keptDataBlockGroup() {
  takeAway(DataBlockGroup);
  datablock c2dSceneObjectDatablock(KeptBlockA) { Friction = 0.5; };
  check(DataBlockGroup.isMember(KeptBlockA), "a new data block is not in DataBlockGroup");
  deleteDataBlocks();
  check(!isObject(KeptBlockA) && DataBlockGroup.getCount() == 0, "deleteDataBlocks left blocks");
  datablock c2dSceneObjectDatablock(KeptBlockB) { Friction = 0.5; };
  check(DataBlockGroup.isMember(KeptBlockB), "a data block after deleteDataBlocks is not in DataBlockGroup");
  deleteDataBlocks();
}

// The set of every 2D data block: registered while it has members.
addCase("keptDatablockSet");
function case_keptDatablockSet() {
  datablock c2dSceneObjectDatablock(KeptBlockC) { Friction = 0.5; };
  %set = getC2DDatablockSet();
  takeAway(%set, "c2dDatablockSet::delete() - The global 2D data block set cannot be deleted!");
  check(%set.isMember(KeptBlockC), "the block left the set");
  deleteDataBlocks();
  // Made again with the next block, and kept again.
  datablock c2dSceneObjectDatablock(KeptBlockD) { Friction = 0.5; };
  %set = getC2DDatablockSet();
  check(%set.isMember(KeptBlockD), "a new block is not in the set");
  takeAway(%set, "c2dDatablockSet::delete() - The global 2D data block set cannot be deleted!");
  deleteDataBlocks();
}

// ---- objects the engine points at, which scripts may delete ---------------
// The scene new objects join: deleted, new objects join none.
addCase("defaultSceneDeleted");
function case_defaultSceneDeleted() {
  %s = new c2dSceneGraph();
  c2dBeginScene(%s);
  %s.delete();
  %o = new c2dSceneObject();
  check(!isObject(%o.getSceneGraph()), "a new object joined a deleted scene");
  %o.delete();
  c2dEndScene();
}

// The data block new scene objects take their defaults from.
addCase("defaultDatablockDeleted");
function case_defaultDatablockDeleted() {
  datablock c2dSceneObjectDatablock(KeptDefaults) { Friction = 0.25; };
  setDefaultSceneObjectDatablock(KeptDefaults);
  KeptDefaults.delete();
  %o = new c2dSceneObject();
  %o.delete();
}

// The undo manager actions go to when they name none: made again.
addCase("undoManagerDeleted");
function case_undoManagerDeleted() {
  %a = new UndoScriptAction();
  %a.addToManager();
  check(isObject(DefaultUndoManager), "no default undo manager");
  DefaultUndoManager.delete();
  %b = new UndoScriptAction();
  %b.addToManager();
  check(isObject(DefaultUndoManager) && DefaultUndoManager.getUndoCount() == 1, "the manager was not made again");
  DefaultUndoManager.undo();
  DefaultUndoManager.delete();
}

// A control's language table: deleted, the control looks it up again.
addCase("langTableDeleted");
function case_langTableDeleted() {
  %t = new LangTable();
  $I18N::keptMod = %t.getId();
  %c = new GuiTextCtrl() { langTableMod = "keptMod"; };
  $keptTextId = 0;
  %c.setTextID("$keptTextId");
  %t.delete();
  %c.setTextID("$keptTextId");
  %c.delete();
}

// A menu's submenu set is registered: a script may find and delete it.
addCase("menuSubmenusDeleted");
function case_menuSubmenusDeleted() {
  %m = new PopupMenu();
  %s = new PopupMenu();
  %m.insertSubMenu(0, "Sub", %s);
  // The set was registered just before the menu.
  for (%id = %m.getId() - 1; %id > 0; %id--)
    if (isObject(%id) && %id.getClassName() $= "SimSet" && %id.isMember(%s))
      break;
  check(%id > 0, "no submenu set found");
  %id.delete();
  %t = new PopupMenu();
  check(%m.insertSubMenu(1, "Other", %t) != -1, "no submenu after the set went");
  %m.attachToMenuBar(0, "Kept");
  %m.removeItem(1);
  %m.delete();
  %s.delete();
}

// A local connection: the server side is named, the client side is the
// connection to the server each frame asks for. Each deleted in turn, then
// the frames and ticks go on.
addCase("localConnectionDeleted");
function case_localConnectionDeleted() {
  $keptClient = new GameConnection();
  check($keptClient.connectLocal() $= "", "no local connection");
  check(isObject(LocalClientConnection), "no LocalClientConnection");
  LocalClientConnection.delete();
  $keptTicks = 0;
  schedule(100, 0, "localConnectionDeleted2");
  waitUntil("$keptTicks == 2");
}
function localConnectionDeleted2() {
  $keptTicks++;
  $keptClient.delete();
  schedule(100, 0, "eval", "$keptTicks++;");
}

// A tree view told to select a number that names no object and no item:
// the object that takes the number later is not what it selected.
addCase("treeSelectsNoObject");
function case_treeSelectsNoObject() {
  %t = new GuiTreeViewCtrl();
  %probe = new ScriptObject();
  %free = %probe.getId() + 1;
  %probe.delete();
  %t.addSelection(%free);
  %later = new ScriptObject();
  check(%later.getId() == %free, "the number was taken by another object first");
  %t.deleteSelection();
  check(isObject(%later), "the tree deleted an object it never selected");
  %later.delete();
  %t.delete();
}
