// needs-display
// Tile map and tile layer script methods: the position forms chosen by the
// first argument's word count, the counts each form allows, defaults,
// parameter warnings and the result texts.
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Tiles");
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

datablock c2dImageMapDatablock(tiles) {
  imageName = "files/animation/frames10"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};
datablock c2dAnimationDatablock(Spin) { imageMap = tiles; animationFrames = "0 1 2"; animationTime = 1; };

new c2dSceneGraph(World);
new c2dTileMap(Map) { scenegraph = World; };

echo("-- createTileLayer");
q("isObject(Map.createTileLayer(\"4 3 16 16\"))");
q("isObject(Map.createTileLayer(\"4 3\", \"16 16\"))");
q("isObject(Map.createTileLayer(4, 3, 16, 16))");
q("Map.createTileLayer(\"4 3\", 16, 16)");
q("Map.createTileLayer(\"4 3 16\")");
q("Map.createTileLayer(0, 3, 16, 16)");
q("Map.getTileLayerCount()");
for (%i = 0; %i < 3; %i++)
  echo("layer ", %i, ": ", Map.getTileLayer(%i).getTileCount(), " ", Map.getTileLayer(%i).getTileSize());
q("Map.getTileLayer(3)");
$l = Map.getTileLayer(0);
t("Map.deleteTileLayer(2)");
t("Map.deleteTileLayerId(Map.getTileLayer(1))");
q("Map.getTileLayerCount()");
t("Map.addTileLayer(NoSuchLayer)");
t("Map.removeTileLayer(World)");

echo("-- setStaticTile and getTileType");
q("$l.setStaticTile(\"2 1\", tiles)");
q("$l.getTileType(\"2 1\")");
q("$l.setStaticTile(2, 1, tiles)");
q("$l.getTileType(2, 1)");
q("$l.setStaticTile(2, 1, tiles, 5)");
q("$l.getTileType(\"2 1\")");
q("$l.setStaticTile(\"2 1\", tiles, 5, 1)");
q("$l.setStaticTile(\"2 1 0\", tiles)");
q("$l.setStaticTile(2)");
q("$l.setStaticTile(9, 9, tiles)");
q("$l.setStaticTile(0, 0, NoSuchMap)");
q("$l.getTileType(0, 0)");
q("$l.getTileType(9, 9)");
q("$l.getTileType(\"1 2\", 3)");

echo("-- setAnimatedTile and setActiveTile");
q("$l.setAnimatedTile(\"0 1\", Spin)");
q("$l.setAnimatedTile(1, 1, Spin, true)");
q("$l.getTileType(\"0 1\") @ \" / \" @ $l.getTileType(1, 1)");
q("$l.setAnimatedTile(1, 1)");
q("isObject($l.setActiveTile(\"3 2\", c2dTestTile))");
q("$l.getTileType(3, 2)");
q("$l.setActiveTile(3, 2, SimGroup)");
q("$l.setActiveTile(\"3\")");
q("$l.getTileType(3, 2)");

echo("-- cell settings");
q("$l.setTileScript(\"2 1\", \"echo(hit);\", \"ignored\")");
q("$l.getTileScript(2, 1)");
q("$l.setTileScript(2, 1, \"x();\", \"ignored\")");
q("$l.getTileScript(\"2 1\")");
q("$l.getTileScriptActioned(2, 1)");
q("$l.setTileCustomData(2, 1, \"gold 5\")");
q("$l.getTileCustomData(\"2 1\")");
q("$l.setTileCustomData(\"2 1\", a, b)");
q("$l.getTileCustomData(0, 0)");
q("$l.setTileFlip(\"2 1\", true, false)");
q("$l.getTileFlip(2, 1)");
q("$l.setTileFlip(2, 1, true)");
q("$l.getTileFlip(0, 0)");
q("$l.setTileCollisionActive(2, 3)");
q("$l.setTileCollisionActive(\"2 1\", true)");
q("$l.setTileCollisionActive(2, 1, true)");
q("$l.setTileCollisionPolyPrimitive(2, 1, 3)");
q("$l.getTileCollision(2, 1)");
q("$l.setTileCollisionPolyPrimitive(\"2 1\")");

echo("-- setTileCollisionPolyCustom");
q("$l.setTileCollisionPolyCustom(2, 1, 3, \"-1 -1\", \"1 -1\", \"0 1\")");
q("$l.getTileCollision(2, 1)");
q("$l.setTileCollisionPolyCustom(\"2 1\", 3, \"-1 -1 1 -1 0 1\")");
q("$l.getTileCollision(\"2 1\")");
q("$l.setTileCollisionPolyCustom(2, 1, 3, -1, -1, 1, -1)");
q("$l.setTileCollisionPolyCustom(2, 1, 3, -1, -1, 1, -1, 0, 1)");
q("$l.setTileCollisionPolyCustom(2, 1, 3, \"-1 -1\", \"1 -1\")");
q("$l.setTileCollisionPolyCustom(2, 1, 2, \"-1 -1\", \"1 -1 0\")");
q("$l.setTileCollisionPolyCustom(2, 1, 3, \"-1 -1 1 -1\")");
q("$l.setTileCollisionPolyCustom(2, 1, 65, 1, 1)");
q("$l.setTileCollisionPolyCustom(2, 1, 0, 1, 1)");
q("$l.setTileCollisionPolyCustom(2, 1, 3, \"\")");
q("$l.setTileCollisionPolyCustom(\"2 1 0\", 3)");

echo("-- setTileCollisionScale");
q("$l.setTileCollisionScale(\"2 1 0.5\")");
q("getWords($l.getTileCollision(2, 1), 0, 3)");
q("$l.setTileCollisionScale(\"2 1\", \"0.5 0.25\")");
q("getWords($l.getTileCollision(2, 1), 0, 3)");
q("$l.setTileCollisionScale(2, 1, 0.75)");
q("getWords($l.getTileCollision(2, 1), 0, 3)");
q("$l.setTileCollisionScale(2, 1, 0.75, 1)");
q("getWords($l.getTileCollision(2, 1), 0, 3)");
q("$l.setTileCollisionScale(\"2 1 0.5 0.5 0.5\")");
q("$l.setTileCollisionScale(\"2 1\", 0.5, 0.5)");
q("$l.setTileCollisionScale(2, 1)");

echo("-- clearTile");
t("$l.clearTile(\"2 1\", 1)");
t("$l.clearTile(\"2 1\")");
q("$l.getTileType(2, 1)");
t("$l.clearTile(0, 1)");
q("$l.getTileType(\"0 1\")");

echo("-- layer settings");
t("$l.resizeLayer(\"5 4\")");
q("$l.getTileCount() SPC $l.getTileCountX() SPC $l.getTileCountY()");
t("$l.resizeLayer(6, 2)");
t("$l.resizeLayer(6)");
t("$l.setTileCountX(3)");
t("$l.setTileCountY(7)");
q("$l.getTileCount()");
t("$l.setTileSize(\"8 4\")");
q("$l.getTileSize()");
t("$l.setTileSize(2)");
q("$l.getTileSize()");
t("$l.setTileSize(3, 5)");
t("$l.setTileSizeX(9)");
q("$l.getTileSizeX() SPC $l.getTileSizeY()");
t("$l.setTileSize(\"1 2 3\")");
t("$l.setTileSizeY(1e8)");
q("$l.getTileSize()");
t("$l.setWrap(true, false)");
t("$l.setWrapY(1)");
q("$l.getWrapX() SPC $l.getWrapY()");
t("$l.setWrapX(false)");
q("$l.getWrapX() SPC $l.getWrapY()");
t("$l.setPanPosition(\"1.5 2\")");
t("$l.setPanPositionY(-3)");
q("$l.getPanPositionX() SPC $l.getPanPositionY()");
t("$l.setPanPosition(4)");
t("$l.setAutoPan(1, 2)");
t("$l.setAutoPanX(3)");
q("$l.getAutoPanX() SPC $l.getAutoPanY()");
t("$l.setAutoPan(\"1 2\", 3)");
t("$l.setAutoPanPolar(450, 1)");
q("mFloatLength($l.getAutoPanX(), 3) SPC mFloatLength($l.getAutoPanY(), 3)");
t("$l.setAutoPanPolar(90, 1)");
q("mFloatLength($l.getAutoPanX(), 3) SPC mFloatLength($l.getAutoPanY(), 3)");
t("$l.setGridActive(true)");
q("$l.getGridActive()");
t("$l.setCursorPosition(\"1 2 3\")");
t("$l.setCursorPosition(1, 2)");
t("$l.setTileIcons(NoSuchMap)");

echo("-- createLayer");
t("$l.createLayer(2, 2, 4, 4)");
q("$l.getTileCount() SPC $l.getTileSize()");
t("$l.createLayer(-1, 2, 4, 4)");
t("$l.createLayer(2, 1e40, 4, 4)");
q("$l.getTileCount()");
t("$l.createLayer(0, 2, 4, 4)");
q("$l.getTileCount() SPC $l.getTileType(0, 0)");
t("$l.createLayer(2.7, 1, 4, 4)");
q("$l.getTileCount()");

echo("-- removing and deleting layers");
t("Map.removeTileLayer($l)");
q("Map.getTileLayerCount()");
q("$l.setStaticTile(0, 0, tiles)");
t("Map.addTileLayer($l)");
q("Map.getTileLayerCount() SPC $l.setStaticTile(0, 0, tiles)");
t("Map.deleteAllLayers()");
q("Map.getTileLayerCount() SPC isObject($l)");
quit();
