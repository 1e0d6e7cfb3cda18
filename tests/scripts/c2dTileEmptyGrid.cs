// A tile layer of many columns and no rows holds no cells: it saves and
// loads again at once, however many columns it claims.
function onExit() {}
new c2dSceneGraph(World);
$map = World.getGlobalTileMap();
$wide = $map.createTileLayer(1, 1, 1, 1);
$wide.createLayer(1000000000, 0, 2, 2);
echo("created: ", $wide.getTileCount());
echo("save: ", $wide.saveTileLayer("out/wide.lyr"));
$copy = $map.createTileLayer(1, 1, 1, 1);
echo("load: ", $copy.loadTileLayer("out/wide.lyr"), ", ", $copy.getTileCount(), ", tile size ", $copy.getTileSize());
quit();
