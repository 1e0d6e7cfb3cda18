// Path grids and A* paths in the real program: weights from the tiles'
// custom data, setWeight, the grid's path list and its warnings, debug
// arrows, the five-cell run, the queries along a path, node merging and the
// path's own warnings.
function onExit() {}
$timeAdvance = 16;
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneGraph(World);
c2dBeginScene(World);
$map = World.getGlobalTileMap();

// A layer of 10 x 10 cells whose rows ("." no tile) are the words of %rows;
// other characters are the cells' custom data, X for "10".
function layerOf(%rows, %tileX, %tileY) {
  %w = strlen(getWord(%rows, 0));
  %h = getWordCount(%rows);
  if (%tileX $= "") %tileX = 10;
  if (%tileY $= "") %tileY = 10;
  %layer = $map.createTileLayer(%w, %h, %tileX, %tileY);
  // The layer's area covers its cells exactly.
  %layer.setSize(%w * %tileX, %h * %tileY);
  for (%y = 0; %y < %h; %y++) {
    %row = getWord(%rows, %y);
    for (%x = 0; %x < %w; %x++) {
      %c = getSubStr(%row, %x, 1);
      if (%c $= ".") continue;
      %layer.setActiveTile(%x, %y, "c2dTestTile", "");
      %layer.setTileCustomData(%x, %y, %c $= "X" ? "10" : %c);
    }
  }
  return %layer;
}

function arrowCount() {
  %n = 0;
  %list = World.getSceneObjectList();
  for (%i = 0; %i < getWordCount(%list); %i++)
    if (getWord(%list, %i).getClassName() $= "c2dShapeVector") %n++;
  return %n;
}

echo("-- before a layer");
new pathGrid2d(Grid);
q("Grid.getTileLayer()");
q("Grid.createPath(\"0 0\", \"1 1\", 0, 0)");
q("Grid.setTileLayer(NoSuchLayer)");
q("Grid.setTileLayer(World)");
new c2dTileLayer(Bare);
q("Grid.setTileLayer(Bare)");
q("Grid.getTileLayer() == Bare.getId()");
q("Grid.createPath(\"0 0\", \"1 1\", 0, 0)");
echo("-- layers too large for a grid are refused with a message (at most 32767 cells a side, 16777216 in all)");
for (%k = 0; %k < 2; %k++) {
  %w = getWord("40000 4097", %k);
  %h = getWord("1 4096", %k);
  Bare.createLayer(%w, %h, 1, 1);
  Bare.setSize(%w, %h);
  echo("  ", %w, " x ", %h, ": ", Grid.setTileLayer(Bare), "; a path: ", Grid.createPath("0 0", "0.4 0.4", 0, 0));
}
Bare.createLayer(1000, 1000, 1, 1);
Bare.setSize(1000, 1000);
q("Grid.setTileLayer(Bare)");
q("Grid.createPath(\"-400 -400\", \"400 400\", 0, 0) > 0");
Grid.delete();
Bare.delete();

echo("-- custom data of the middle cell, from the left cell to the right one");
for (%k = 0; %k < 6; %k++) {
  %data = getWord("7 10 abc 12 empty none", %k);
  %layer = layerOf("... .0. ...");
  if (%data $= "empty") %layer.setTileCustomData(1, 1, "");
  else if (%data $= "none") %layer.clearTile(1, 1);
  else %layer.setTileCustomData(1, 1, %data);
  %grid = new pathGrid2d();
  %grid.setDiagonalMovement(true);
  %grid.setTileLayer(%layer);
  %path = %grid.createPath("-10 0", "10 0", false, false);
  echo("  \"", %data, "\": ", %path.getPathCoordsList(), " | steps ", %path.getSteps());
  %grid.delete();
  $map.deleteTileLayerId(%layer);
}

echo("-- setWeight");
$layer = layerOf("...X. ..... .....");
new pathGrid2d(Grid);
Grid.setDiagonalMovement(true);
q("Grid.setTileLayer($layer)");
q("Grid.getTileLayer() == $layer.getId()");
t("Grid.setWeight(-1, 0, 5)");
t("Grid.setWeight(5, 0, 5)");
t("Grid.setWeight(0, 3, 10)");
t("Grid.setWeight(1, 1)");
t("Grid.setWeight(1, 1, 1, 1)");
t("Grid.setWeight()");
t("Grid.setWeight(0, 1, 10)");
q("Grid.createPath(\"-20 0\", \"20 0\", 0, 0)");
echo("  the cell stays blocked until the next reset");
q("Grid.createPath(\"-20 0\", \"20 0\", 0, 0)");
$p = Grid.createPath("-20 -10", "20 10", 0, 0);
q("$p.getSteps()");
q("$p.clear()");
q("Grid.createPath(\"-20 0\", \"20 0\", 0, 0) > 0");
echo("  a blocked cell opened by setWeight can end a path");
q("Grid.createPath(\"-20 -10\", \"10 -10\", 0, 0)");
t("Grid.setWeight(3, 0, 0)");
$p = Grid.createPath("-20 -10", "10 -10", 0, 0);
q("$p.getPathCoordsList()");
q("Grid.getPathCount()");
t("Grid.deleteAllPaths()");

echo("-- setDiagonalMovement applies to later paths only");
$diag = Grid.createPath("-20 -10", "0 10", 0, 0);
t("Grid.setDiagonalMovement(false)");
$straight = Grid.createPath("-20 -10", "0 10", 0, 0);
q("$diag.getPathCoordsList()");
q("$straight.getPathCoordsList()");
q("$diag.calculate(\"-20 -10\", \"0 10\")");
q("$diag.getSteps() SPC $straight.getSteps()");
t("Grid.setDiagonalMovement(true)");

echo("-- the path list");
q("Grid.getPathCount()");
q("Grid.getPath(0) == $diag");
q("Grid.getPath(2)");
q("Grid.getPath(-1)");
q("Grid.deletePath(2)");
q("Grid.createPath(\"-20\", \"20 0\", 0, 0)");
q("Grid.createPath(\"-20 0\", \"20\", 0, 0)");
q("Grid.createPath(\"-20 0\", \"20 0\", 0)");
q("Grid.createPath(\"-20 0\", \"20 0\", 0, 0, 1, 1) > 0");
q("Grid.createPath(\"-20 0\", \"20 0\", 0, 0, 1, 1, 1)");
q("Grid.createPath(\"-30 0\", \"20 0\", 0, 0)");
q("Grid.createPath(\"-20 0\", \"10 -10\", 0, 0)");
q("Grid.getPathCount()");
t("Grid.deletePathId(99999)");
t("Grid.deletePathId($diag)");
q("Grid.getPathCount() SPC isObject($diag) SPC (Grid.getPath(0) == $straight)");
q("Grid.deletePath(0)");
q("Grid.getPathCount() SPC isObject($straight)");
$p = Grid.getPath(0);
t("$p.delete()");
q("Grid.getPathCount()");

echo("-- debug arrows");
t("Grid.setDebugDraw(true)");
$p = Grid.createPath("-20 -10", "20 10", 0, 0);
q("($p.getSteps() + 1) SPC arrowCount()");
$p = Grid.createPath("-20 10", "20 10", 0, 1);
q("($p.getSteps() + 1) SPC arrowCount()");
q("$p.calculate(\"-20 -10\", \"20 -10\")");
q("($p.getSteps() + 1) SPC arrowCount()");
t("Grid.clearSymbols()");
q("arrowCount()");
q("$p.calculate(\"-20 -10\", \"20 -10\")");
q("arrowCount()");
t("Grid.setDebugDraw(false)");
q("arrowCount()");
t("Grid.clearSymbols()");
t("Grid.delete()");
$map.deleteTileLayerId($layer);

echo("-- five cells in a row");
$layer = layerOf(".....");
new pathGrid2d(Grid);
Grid.setDiagonalMovement(true);
Grid.setTileLayer($layer);
for (%simplify = 0; %simplify < 2; %simplify++) {
  %p = Grid.createPath("-20 0", "20 0", 0, %simplify);
  echo("  simplify ", %simplify, ": steps ", %p.getSteps(), ", distance ", %p.getDistance(),
       ", angle at 0 ", %p.getLinearAngle(0));
  for (%i = 0; %i <= %p.getSteps(); %i++) echo("    node ", %i, ": ", %p.getNodeWorldCoords(%i));
}
$p = Grid.getPath(0);

echo("-- queries");
q("$p.getLinearWorld(0)");
q("$p.getLinearWorld(39.9999)");
q("$p.getLinearWorld(12.5)");
q("$p.getSplineWorld(12.5)");
q("$p.getLinearAngle(35)");
q("$p.getSplineAngle(35)");
q("$p.getLinearWorld(41)");
q("$p.getLinearAngle(-1)");
q("$p.getSplineWorld(-0.5)");
q("$p.getSplineAngle(100)");
q("$p.getNodeWorldCoords($p.getSteps())");
q("$p.getNodeWorldCoords($p.getSteps() + 1)");
q("$p.getNodeWorldCoords(-1)");
q("Grid.getPath(1).getPathCoordsList()");
q("$p.calculate(\"-20\", \"20 0\")");
q("$p.calculate(\"-20 0\", \"20\", 1, 1)");
q("$p.calculate(\"-20 0\", \"90 0\")");
echo("  an empty path after a failed calculation");
q("$p.getSteps() SPC $p.getDistance()");
q("$p.getLinearWorld(0)");
q("$p.getSplineAngle(0)");
q("$p.getLinearWorld(1)");
q("$p.getNodeWorldCoords(0)");
q("\"[\" @ $p.getPathCoordsList() @ \"]\"");
echo("  a path made by class name has no grid");
new pathAStar2d(Loose);
q("Loose.calculate(\"-20 0\", \"20 0\")");
q("Loose.clear()");
Loose.delete();
Grid.delete();
$map.deleteTileLayerId($layer);

echo("-- start and end in one cell");
$layer = layerOf("..... ..... .....");
new pathGrid2d(Grid);
Grid.setDiagonalMovement(true);
Grid.setTileLayer($layer);
$p = Grid.createPath("-2 -1", "3 4", 0, 0);
q("$p.getPathCoordsList() @ \" | \" @ $p.getNodeWorldCoords(2)");
Grid.delete();
$map.deleteTileLayerId($layer);

echo("-- merging: headings 44.6 then 49.4 merge, 44.4 then 49.6 do not");
$layer = layerOf(".... .... .... ....", 11.6672001, 10);
new pathGrid2d(Grid);
Grid.setDiagonalMovement(true);
Grid.setTileLayer($layer);
$p = Grid.createPath("-15.6949396 15", "17.5008011 -15", 0, 1);
q("$p.getSteps() SPC $p.getLinearAngle(0)");
Grid.delete();
$map.deleteTileLayerId($layer);
$layer = layerOf(".... .... .... ....", 11.7499599, 10);
new pathGrid2d(Grid);
Grid.setDiagonalMovement(true);
Grid.setTileLayer($layer);
$p = Grid.createPath("-15.6677036 15", "17.624939 -15", 0, 1);
q("$p.getSteps() SPC $p.getLinearAngle(0)");

echo("-- the layer deleted under the grid");
$kept = $p;
$map.deleteTileLayerId($layer);
q("Grid.getTileLayer()");
q("Grid.createPath(\"0 0\", \"1 1\", 0, 0)");
q("$kept.calculate(\"-15 15\", \"17 -15\")");
q("Grid.getPathCount() SPC $kept.getSteps()");
Grid.delete();
q("isObject($kept)");
quit();
