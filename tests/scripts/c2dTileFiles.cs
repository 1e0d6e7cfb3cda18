// Tile layer and tile map files in the real program: saves and loads with
// their messages, "onLayerSaved", the LayerFile field with its four cases,
// clones loading their source's file, object blocks joining the pending
// scene graph's map, scene files carrying the global tile map, and paths
// that find nothing changing nothing.
function onExit() {}
function cells(%layer) {
  %text = "";
  for (%x = 0; %x < %layer.getTileCountX(); %x++)
    for (%y = 0; %y < %layer.getTileCountY(); %y++)
      if (%layer.getTileType(%x, %y) !$= "")
        %text = %text @ " [" @ %x @ " " @ %y @ " " @ %layer.getTileType(%x, %y) @ " '" @
                %layer.getTileScript(%x, %y) @ "' '" @ %layer.getTileCustomData(%x, %y) @ "']";
  return %layer.getTileCount() @ %text;
}
function c2dTileLayer::onLayerSaved(%this) { echo("  onLayerSaved: file now '", %this.LayerFile, "'"); }

new c2dSceneGraph(World);
$map = World.getGlobalTileMap();
$ground = $map.createTileLayer(3, 2, 4, 4);
$ground.setActiveTile(0, 0, "c2dTestTile");
$ground.setActiveTile(2, 1, "c2dGunTurret");
$ground.setTileScript(0, 0, "hit();");
$ground.setTileCustomData(2, 1, "turret");
$ground.setPanPosition(1, 2);
$ground.Position = "10 20";

echo("-- tile layer files");
echo("save: ", $ground.saveTileLayer("out/ground.lyr"), ", LayerFile '", $ground.LayerFile, "'");
$other = $map.createTileLayer(1, 1, 1, 1);
echo("load: ", $other.loadTileLayer("out/ground.lyr"), " ", cells($other), ", position ", $other.Position,
     ", pan ", $other.getPanPositionX(), " ", $other.getPanPositionY(), ", LayerFile '", $other.LayerFile, "'");
echo("missing file: ", $other.loadTileLayer("out/none.lyr"), ", still ", cells($other));
echo("outside the game folder: ", $ground.saveTileLayer("/proc/ground.lyr"));
$lone = new c2dTileLayer();
echo("no tile map: load ", $lone.loadTileLayer("out/ground.lyr"), ", save ", $lone.saveTileLayer("out/lone.lyr"));

echo("-- LayerFile");
$ground.LayerFile = "-";
echo("\"-\": '", $ground.LayerFile, "', still ", cells($ground));
$third = $map.createTileLayer(1, 1, 1, 1);
$third.LayerFile = "out/ground.lyr";
echo("in a scene: ", cells($third), ", layers ", $map.getTileLayerCount());
$map.removeTileLayer($third);
$third.LayerFile = "out/ground.lyr";
echo("removed from the map, set again: listed again ", $map.getTileLayerCount(), ", ", cells($third));

echo("-- clones");
$ground.saveTileLayer("out/ground.lyr");
$clone = $ground.cloneWithBehaviors();
echo("clone of a saved layer: ", cells($clone), ", LayerFile same ", $clone.LayerFile $= $ground.LayerFile,
     ", layers ", $map.getTileLayerCount());
$bare = $map.createTileLayer(2, 2, 1, 1);
$bare.setActiveTile(1, 1, "c2dTestTile");
$bareClone = $bare.cloneWithBehaviors();
echo("clone of a layer without a file: ", cells($bareClone), ", layers ", $map.getTileLayerCount());
World.performPostInit();
$lastClone = $bare.cloneWithBehaviors();
echo("no pending scene: ", cells($lastClone), ", layers ", $map.getTileLayerCount());
// The record copy cannot set cells in a layer that is in no map yet.
echo("record clone: ", $ground.clone());

echo("-- object blocks");
new c2dSceneGraph(Pending);
new c2dTileLayer(Block) { LayerFile = "out/ground.lyr"; };
echo("pending scene: ", cells(Block), ", in Pending ", Block.getSceneGraph() == Pending.getId(), ", its map's layers ",
     Pending.getGlobalTileMap().getTileLayerCount());
Pending.performPostInit();
new c2dTileLayer(Plain) { LayerFile = "out/ground.lyr"; };
echo("no scene at hand: stored '", Plain.LayerFile !$= "", "', ", cells(Plain));
Plain.delete();
Pending.delete();

echo("-- tile map files");
echo("save: ", $map.saveTileMap("out/world.map"));
new c2dSceneGraph(Reader);
$readMap = Reader.getGlobalTileMap();
$readMap.createTileLayer(5, 5, 1, 1);
echo("missing file: ", $readMap.loadTileMap("out/none.map"), ", layers kept ", $readMap.getTileLayerCount());
echo("load: ", $readMap.loadTileMap("out/world.map"), ", layers ", $readMap.getTileLayerCount(), ", first ",
     cells($readMap.getTileLayer(0)), ", enabled ", $readMap.getTileLayer(0).isEnabled(), ", visible ",
     $readMap.getTileLayer(0).Visible);
datablock c2dSceneObjectDatablock(WorldTiles) { tilemapFile = "out/world.map"; };
echo("data block: ", $readMap.loadTileMapDataBlock(WorldTiles), ", layers ", $readMap.getTileLayerCount(),
     ", config ", $readMap.config $= "WorldTiles");
echo("unknown data block: ", $readMap.loadTileMapDataBlock(NoSuchTiles));
$readMap.deleteAllLayers();
echo("no layers: ", $readMap.saveTileMap("out/empty.map"));
Reader.delete();

echo("-- scene files carry the global tile map");
echo("save: ", World.saveScene("out/world.scene"));
new c2dSceneGraph(Loaded);
echo("load: ", Loaded.loadScene("out/world.scene"), ", objects ", Loaded.getSceneObjectCount());
%list = Loaded.getSceneObjectList();
for (%i = 0; %i < getWordCount(%list); %i++) {
  %o = getWord(%list, %i);
  if (%o.getClassName() $= "c2dTileMap") {
    echo("  map with ", %o.getTileLayerCount(), " layers, the first ", cells(%o.getTileLayer(0)));
  }
}
quit();
