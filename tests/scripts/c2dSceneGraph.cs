// A scene graph ticking its objects in the real program: objects set up by
// fields, callbacks in order, scene time and pause, movement under the
// scene's gravitic force, a lifetime ending in "onSafeDelete", lists and
// their warnings, debug modes, refused set-ups, re-adding, clearing both
// ways, the default scene graph, and callbacks that delete their object,
// rebuild the scene or delete the scene graph.
function onExit() {}
$timeAdvance = 16;

datablock c2dSceneGraphDatablock(TinyBins) { containerBinSize = 8; containerBinCount = 4; };
datablock c2dSceneGraphDatablock(NoBins) { containerBinCount = 0; };

function Thing::onAdd(%this) { echo("  onAdd ", %this.getName()); }
function Thing::onAddToScene(%this, %scene) { echo("  onAddToScene ", %this.getName(), " ", %scene.getName()); }
function Thing::onRemoveFromScene(%this, %scene) {
  // The scene may be on its way out (no methods left): compare ids.
  echo("  onRemoveFromScene ", %this.getName(), " ", %scene == $worldId ? "World" : %scene);
  if (%this.selfDestruct) %this.delete();
}
function Thing::onRemove(%this) { echo("  onRemove ", %this.getName()); }
function World::onSafeDelete(%this, %id) {
  echo("  onSafeDelete ", %id.getName());
  if ($rebuildOnDelete) {
    $rebuildOnDelete = 0;
    echo("  rebuilding from onSafeDelete");
    %this.initialise(16, 32, true, true);
  }
}

// Names of the scene's objects in ring order.
function names(%scene) {
  %list = %scene.getSceneObjectList();
  %out = "";
  for (%i = 0; %i < getWordCount(%list); %i++) %out = %out @ getWord(%list, %i).getName() @ " ";
  return %out;
}

echo("-- set-up");
new c2dSceneGraph(Broken) { config = NoBins; };
new c2dSceneGraph(World) { config = TinyBins; UseUpdateCallback = true; };
$worldId = World.getId();
World.setConstantForce("0 62.5", true);
echo(World.getConstantForce(), " | ", World.getSceneObjectCount(), " | ", World.getGlobalTileMap());
new c2dSceneObject(Ball) { class = Thing; scenegraph = World; Position = "0 0"; LinearVelocity = "62.5 0"; };
new c2dSceneObject(Brief) { class = Thing; scenegraph = World; Lifetime = 0.04; Immovable = true; };
new c2dSceneObject(Still) { class = Thing; scenegraph = World; Paused = true; LinearVelocity = "100 0"; };
echo(names(World), "| Ball in ", Ball.scenegraph);

$tick = 0;
function World::onUpdateSceneTick(%this) {
  $tick++;
  echo("tick ", $tick, " time ", %this.getSceneTime(), " objects ", %this.getSceneObjectCount(), " ball ",
       Ball.Position, " v ", Ball.LinearVelocity, " still ", Still.Position);
  switch ($tick) {
    case 2:
      echo("-- pause");
      %this.setScenePause(true);
      schedule(48, 0, "resume");
    case 4:
      echo("-- lists and warnings");
      echo(names(%this));
      echo(%this.getSceneObject(1).getName(), " ", %this.getSceneObject(2), " ", %this.getSceneObject(-1));
      %this.setDebugOn("1 9");
      %this.setDebugOn(-1, 3);
      %this.setDebugOn("");
      echo(%this.getDebugOn(1), %this.getDebugOn(3), %this.getDebugOn(33), %this.getDebugOn(0), " ", %this.DebugRendering);
      %this.setDebugOff(1, 3);
      %this.initialise(0, 32, true, true);
      %this.initialise(16, 0, true, true);
      %this.initialise(16, 1025, true, true);
      echo(%this.getSceneObjectCount(), " objects kept");
      %this.addToScene(NoSuchObject);
      echo("-- re-adding");
      %this.addToScene(Ball);
      echo(names(%this));
    case 5:
      echo("-- clearScene(false)");
      new c2dSceneObject(Clingy) { class = Thing; scenegraph = World; selfDestruct = true; };
      %this.clearScene(false);
      echo(%this.getSceneObjectCount(), " objects; Ball registered ", isObject(Ball), "; Clingy ", isObject(Clingy),
           "; Ball in [", Ball.scenegraph, "]");
      echo("-- the default scene graph");
      c2dBeginScene(World);
      new c2dSceneObject(Joiner) { class = Thing; Lifetime = 0.016; };
      c2dBeginScene(NoSuchScene);
      new c2dSceneObject(Loner) { class = Thing; };
      c2dEndScene();
      echo(names(%this), "| Loner in [", Loner.scenegraph, "]");
      Ball.scenegraph = World;
      Still.scenegraph = World;
      $rebuildOnDelete = 1;
    case 8:
      echo("-- clearScene(true)");
      %this.clearScene(true);
      echo(%this.getSceneObjectCount(), " objects; Ball ", isObject(Ball));
      new c2dSceneObject(Last) { class = Thing; scenegraph = World; };
    case 9:
      echo("-- deleting the scene graph from its own tick");
      %this.delete();
      echo("World ", isObject(World), "; Last ", isObject(Last));
      schedule(32, 0, "quit");
  }
}

function resume() {
  echo("-- resume at time ", World.getSceneTime(), " paused ", World.getScenePause());
  World.setScenePause(false);
}

function World::onRemove(%this) { echo("  World onRemove"); }
