// Paths in script-text scenes in the real program: nodes and attachments
// written as dynamic fields by the scene graph and rebuilt by
// performPostInit (two identical nodes come back as one; a rotation offset
// survives), the older eight-word object entry, entries that are empty,
// short, overlong or malformed, and a node count far beyond the fields.
function onExit() {}

function report(%p) {
  echo("  ", %p.getName(), ": type ", %p.getPathType(), " nodes ", %p.getNodeCount(), " objects ",
       %p.getAttachedObjectCount());
  for (%i = 0; %i < %p.getNodeCount(); %i++) echo("  node ", %i, ": ", %p.getNode(%i));
  for (%i = 0; %i < %p.getAttachedObjectCount(); %i++) {
    %o = %p.getAttachedObject(%i);
    echo("  object ", %o.getName(), " at ", %o.getPosition(), ": start ", %p.getStartNode(%o), " end ",
         %p.getEndNode(%o), " speed ", %p.getSpeed(%o), " forward ", %p.getMoveForward(%o), " orient ",
         %p.getOrient(%o), " offset ", %p.getRotationOffset(%o), " loops ", %p.getLoops(%o), " mode ",
         %p.getFollowMode(%o));
  }
  echo("  fields: nodeCount [", %p.nodeCount, "] node0 [", %p.node0, "] objectCount [", %p.objectCount,
       "] object0 [", %p.object0, "] object1 [", %p.object1, "]");
}

echo("-- written by the scene graph");
new c2dSceneGraph(Built) {
  new c2dSceneObject(Rider) { Position = "3 4"; };
  new c2dPath(Track) { pathType = "CATMULL"; };
  new c2dSceneObject(Turned) { };
};
if (Built.getGlobalTileMap()) Built.getGlobalTileMap().delete();
Track.addNode("0 0", -1, 5, 10);
Track.addNode("40 0", -1, 6, 20);
Track.addNode("40 0", -1, 6, 20);
Track.attachObject(Rider, 12.5, 1, 1, -1, "REVERSE", 3);
Track.attachObject(Turned, 7, -1, 2, 0, "RESTART", 0);
Track.setRotationOffset(Turned, 45);
report(Track);
Built.save("pathScene.cs");
echo("after the write:");
report(Track);
Built.delete();
exec("pathScene.cs");
// Saved without its tile map: loaded without one, so the mount numbers agree.
if (Built.getGlobalTileMap()) Built.getGlobalTileMap().delete();
Built.performPostInit();
echo("rebuilt:");
report(Track);
Built.delete();

echo("-- the older eight-word entry");
new c2dSceneGraph(Old) {
  new c2dPath(OldPath) {
    nodeCount = 2; node0 = "0 0 0 10"; node1 = "10 0 0 10"; objectCount = 1; object0 = "2 1 0 5.5 1 1 2 RESTART";
  };
  new c2dSceneObject(OldRider) { };
};
if (Old.getGlobalTileMap()) Old.getGlobalTileMap().delete();
Old.performPostInit();
report(OldPath);
Old.delete();

echo("-- entries that cannot be read");
new c2dSceneGraph(Bad) {
  new c2dPath(BadPath) {
    nodeCount = 5; node0 = "1 2 3 4"; node2 = "1 2 3"; node3 = "a b c d"; node4 = "5 6 7 8 9";
    objectCount = 6; object1 = "2 0 0"; object2 = "x 0 0 1 1 1 0 0 WRAP"; object3 = "2 0 0 1 1 1 0 0 WRAP extra words";
    object4 = "3 0 0 1.5 -1 0 90 0 SIDEWAYS"; object5 = "99 0 0 1 1 1 0 0 WRAP";
  };
  new c2dSceneObject(BadRider) { };
  new c2dSceneObject(Other) { };
};
if (Bad.getGlobalTileMap()) Bad.getGlobalTileMap().delete();
Bad.performPostInit();
report(BadPath);
Bad.delete();

echo("-- a node count beyond every field");
new c2dSceneGraph(Huge) {
  new c2dPath(HugePath) { nodeCount = 2000000000; node0 = "1 1 0 0"; objectCount = 2000000000; };
};
if (Huge.getGlobalTileMap()) Huge.getGlobalTileMap().delete();
Huge.performPostInit();
report(HugePath);
Huge.delete();
quit();
