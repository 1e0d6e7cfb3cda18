// The global tile map and active tiles in the real program: every scene
// graph's own map (invisible after its first tick, never picked), and gun
// turrets and test tiles made with new, with each turret message.
// needs-display
function onExit() {}
$timeAdvance = 16;
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Tiles");
datablock c2dImageMapDatablock(CellsMap) {
  imageName = "files/sprites/cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};

datablock c2dActiveTileDatablock(TileBlock) { defaultConfig = ""; };
datablock c2dTestTileDatablock(TestTileBlock) { defaultConfig = ""; };

new c2dSceneGraph(World) { UseUpdateCallback = true; };
$map = World.getGlobalTileMap();
echo("global tile map: ", $map.getClassName(), ", in World ", $map.getSceneGraph() == World.getId(),
     ", objects ", World.getSceneObjectCount(), ", list is the map ", World.getSceneObjectList() == $map);
new c2dSceneGraph(Elsewhere);
echo("another scene graph has its own: ", Elsewhere.getGlobalTileMap() != $map, " ",
     Elsewhere.getGlobalTileMap().getClassName());
Elsewhere.delete();

new c2dSceneObject(Probe) { scenegraph = World; Position = "0 0"; };
$ticks = 0;
function World::onUpdateSceneTick(%this) {
  $ticks++;
  if ($ticks != 2) return;
  echo("after a tick: visible ", $map.getVisible(), ", picked at 0 0: ", World.pickPoint("0 0", -1, -1, true) == Probe.getId());
  turrets();
  schedule(32, 0, "quit");
}

function turrets() {
  echo("-- gun turrets");
  new c2dGunTurret(Turret);
  new c2dTestTile(Tester);
  echo(Turret.getClassName(), " ", isObject(Turret), ", ", Tester.getClassName(), " ", isObject(Tester));
  echo("setFrame without a map: ", Turret.setFrame(0));
  echo("setImageMap(\"\"): ", Turret.setImageMap(""));
  echo("setImageMap(NoSuchMap): ", Turret.setImageMap(NoSuchMap));
  echo("setImageMap(Probe, 1): ", Turret.setImageMap(Probe, 1));
  echo("setImageMap(CellsMap, -1): ", Turret.setImageMap(CellsMap, -1));
  echo("setImageMap(CellsMap, 4): ", Turret.setImageMap(CellsMap, 4));
  echo("setImageMap(CellsMap, 3): ", Turret.setImageMap(CellsMap, 3));
  echo("setImageMap(CellsMap): ", Turret.setImageMap(CellsMap));
  echo("setFrame(2): ", Turret.setFrame(2));
  echo("setFrame(4) names the turret by id: ", Turret.setFrame(4));
  echo("setTrackObject(Tester): ", Turret.setTrackObject(Tester));
  echo("setTrackObject(Nobody): ", Turret.setTrackObject(Nobody));
  echo("setTrackObject(Probe): ", Turret.setTrackObject(Probe));
  echo("setTrackObject(", Probe.getId(), "): ", Turret.setTrackObject(Probe.getId()));
  echo("test tiles have no methods of their own: ", Tester.isMethod("setImageMap"), " ", Turret.isMethod("setImageMap"));
  echo("tile data blocks: ", TileBlock.getClassName(), " ", TestTileBlock.getClassName());
  Turret.delete();
  Tester.delete();
  echo("deleted: ", isObject(Turret), " ", isObject(Tester));
}
