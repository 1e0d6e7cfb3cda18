// Mounts carried through scene text and scene files in the real program: a
// script-text scene rebuilt with performPostInit keeps its mount, a scene
// file saved and loaded keeps it too, and the loaded child follows its moving
// parent tick by tick. Then loads that fail: a missing file, and an
// "onAddToScene" that deletes its object while the file is read.
function onExit() {}
$timeAdvance = 16;

function c2dSceneObject::onAddToScene(%this, %scene) {
  if ($killOnAdd) {
    echo("  deleting ", %this.getClassName(), " from onAddToScene");
    %this.delete();
  }
}

echo("-- a script-text scene");
new c2dSceneGraph(Built) {
  new c2dSceneObject(Carrier) { Position = "0 0"; Size = "10 10"; Rotation = 90; };
  new c2dSceneObject(Rider) { Position = "40 40"; Size = "2 2"; MountOffset = "1 0"; MountForce = 0;
                              mountToID = 2; };
};
// The scene's own tile map is object 1 of its mount numbering.
Built.performPostInit();
echo("rider at ", Rider.Position, " offset ", Rider.MountOffset, " mountToID [", Rider.mountToID, "]");

echo("-- written as text and run again");
Built.save("built.cs");
Built.delete();
exec("built.cs");
echo("rebuilt ", isObject(Built), " objects ", Built.getSceneObjectCount());
Built.performPostInit();
Carrier.Position = "10 0";
echo("rider at ", Rider.Position);

$tick = 0;
function Built::onUpdateSceneTick(%this) {
  $tick++;
  echo("text tick ", $tick, " carrier ", Carrier.Position, " rider ", Rider.Position);
  if ($tick == 2) {
    %this.UseUpdateCallback = false;
    saveAndLoad();
  }
}
Built.UseUpdateCallback = true;

function saveAndLoad() {
  echo("-- a scene file");
  echo("save ", Built.saveScene("scenes/carried.scene"));
  new c2dSceneGraph(Loaded) { UseUpdateCallback = true; };
  if (Loaded.getGlobalTileMap()) Loaded.getGlobalTileMap().delete();
  echo("load ", Loaded.loadScene("scenes/carried.scene"), " objects ", Loaded.getSceneObjectCount());
  Built.delete();
  // Object 0 is the tile map the file carries.
  $carrier = Loaded.getSceneObject(1);
  $rider = Loaded.getSceneObject(2);
  echo("carrier ", $carrier.Position, " rotation ", $carrier.Rotation, " rider ", $rider.Position,
       " rotation ", $rider.Rotation);
  $carrier.LinearVelocity = "62.5 0";
  $carrier.AngularVelocity = 0;
  $tick = 0;
}

function Loaded::onUpdateSceneTick(%this) {
  $tick++;
  echo("file tick ", $tick, " carrier ", $carrier.Position, " rider ", $rider.Position);
  if ($tick == 4) {
    %this.UseUpdateCallback = false;
    failedLoads();
  }
}

function failedLoads() {
  echo("-- loads that fail");
  echo("missing ", Loaded.loadScene("scenes/none.scene"), " objects ", Loaded.getSceneObjectCount());
  Loaded.saveScene("scenes/carried.scene");
  $killOnAdd = true;
  echo("deleting ", Loaded.loadScene("scenes/carried.scene"), " objects ", Loaded.getSceneObjectCount());
  $killOnAdd = false;
  echo("again ", Loaded.loadScene("scenes/carried.scene"), " objects ", Loaded.getSceneObjectCount());
  quit();
}
