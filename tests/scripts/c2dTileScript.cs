// "onTileScript" in the real program: raised on the tile map once per cell
// with a script, with the cell's real indices, after the layer is drawn; re-armed
// by resetLayer; callbacks that clear their cell, resize the layer, or delete the
// layer, an object still to be drawn (in a layer sorted after it), the map or the
// scene graph.
// needs-display
function onExit() {}
$timeAdvance = 16;
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Tile Scripts");
datablock c2dImageMapDatablock(CellsMap) {
  imageName = "files/sprites/cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
new c2dSceneGraph(World) { UseUpdateCallback = true; };
new GuiControlProfile(TileWindowProfile) { fontType = "DejaVu Sans"; fontSize = 12; borderThickness = 0; };
new c2dSceneWindow(Win) { profile = TileWindowProfile; position = "0 0"; extent = "640 480"; };
Win.setSceneGraph(World);
Win.setCurrentCameraArea("0 0 640 480");
Canvas.setContent(Win);

function newLayer(%map, %countX, %countY) {
  %l = %map.createTileLayer(%countX, %countY, 32, 32);
  %l.Size = %countX * 32 SPC %countY * 32;
  %l.Position = 20 + %countX * 16 SPC 20 + %countY * 16;
  for (%y = 0; %y < %countY; %y++) for (%x = 0; %x < %countX; %x++) %l.setStaticTile(%x, %y, CellsMap, 0);
  return %l;
}

function c2dTileMap::onTileScript(%this, %layer, %cell, %script) {
  echo("onTileScript ", %this == $map ? "map" : %this.getName(), " layer ", %layer == $layer ? "L" : %layer,
       " [", %cell, "] ", %script);
  %x = getWord(%cell, 0);
  %y = getWord(%cell, 1);
  switch$ (%script) {
    case "clear":
      $layer.clearTile(%x, %y);
    case "resize":
      $layer.resizeLayer(1, 1);
    case "delete layer":
      Later.delete();
      $layer.delete();
    case "delete map":
      Map2.delete();
    case "delete scene":
      World2.delete();
  }
}

$map = World.getGlobalTileMap();
$ticks = 0;
function World::onUpdateSceneTick(%this) {
  $ticks++;
  switch ($ticks) {
    case 1:
      echo("-- a wrapping layer seen several times");
      $layer = newLayer($map, 2, 2);
      // Three copies across and two down inside the area, the grid half a cell left.
      $layer.Size = "192 128";
      $layer.Position = "116 84";
      $layer.setWrap(true, true);
      $layer.setPanPosition(-16, 0);
      $layer.setTileScript(0, 0, "first");
      $layer.setTileScript(1, 1, "second");
    case 6:
      echo("actioned: ", $layer.getTileScriptActioned(0, 0), " ", $layer.getTileScriptActioned(1, 1),
           " ", $layer.getTileScriptActioned(1, 0));
      echo("-- resetLayer");
      $layer.resetLayer();
      echo("actioned after reset: ", $layer.getTileScriptActioned(0, 0));
    case 10:
      echo("-- setting a script re-arms its cell");
      $layer.setTileScript(1, 1, "second again");
    case 14:
      echo("-- a callback clears its own cell");
      $layer.setTileScript(0, 0, "clear");
      $layer.setTileScript(1, 1, "after the clear");
    case 18:
      echo("cell 0 0: ", $layer.getTileType(0, 0));
      echo("-- a callback resizes the layer");
      $layer.setStaticTile(0, 0, CellsMap, 1);
      $layer.setTileScript(0, 0, "resize");
      $layer.setTileScript(1, 1, "outside the new size");
    case 22:
      echo("count: ", $layer.getTileCount());
      echo("-- a callback deletes the layer and an object drawn after it");
      $layer.delete();
      $layer = newLayer($map, 2, 1);
      $layer.setLayer(5);
      new c2dStaticSprite(Later) { scenegraph = World; Position = "300 300"; Size = "32 32"; Layer = 0; };
      Later.setImageMap(CellsMap, 2);
      // A second object in that layer, so the layer is sorted after the deletion.
      new c2dStaticSprite(Beside) { scenegraph = World; Position = "340 300"; Size = "32 32"; Layer = 0; };
      Beside.setImageMap(CellsMap, 3);
      $layer.setTileScript(0, 0, "delete layer");
      $layer.setTileScript(1, 0, "never raised");
    case 26:
      echo("layer ", isObject($layer), ", later ", isObject(Later), ", beside ", isObject(Beside));
      echo("-- a callback deletes the map");
      new c2dTileMap(Map2) { scenegraph = World; };
      $layer = newLayer(Map2, 2, 1);
      $layer.setTileScript(0, 0, "delete map");
      $layer.setTileScript(1, 0, "never raised");
    case 30:
      echo("map ", isObject(Map2), ", layer ", isObject($layer));
      echo("-- a callback deletes the scene graph");
      new c2dSceneGraph(World2);
      $map2 = World2.getGlobalTileMap();
      $map2.setName("SecondMap");
      $layer = newLayer($map2, 2, 1);
      $layer.setTileScript(0, 0, "delete scene");
      $layer.setTileScript(1, 0, "never raised");
      Win.setSceneGraph(World2);
      schedule(200, 0, "finish");
  }
}

function finish() {
  echo("scene ", isObject(World2), ", layer ", isObject($layer), ", window scene ", Win.getSceneGraph());
  quit();
}
