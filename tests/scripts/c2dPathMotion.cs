// Objects carried along a four-node path in the real program, tick by tick,
// for every path type and follow mode: positions, rotations and callbacks.
// tests/fixtures/path/make-paths.py models the same motion on its own and
// checks this transcript against it.
function onExit() {}
$timeAdvance = 16;
$types = "LINEAR BEZIER CATMULL CUSTOM";
$modes = "WRAP REVERSE RESTART";
$ticksPerCase = 40;

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function Track::onReachNode(%this, %obj, %node, %end) {
  echo("  onReachNode ", %obj.getName(), " ", %node, " ", %end);
}
function Track::onPathFinished(%this, %obj, %node) { echo("  onPathFinished ", %obj.getName(), " ", %node); }
// CUSTOM paths: the script puts the object on its destination node.
function Track::onUpdatePath(%this, %obj, %from, %to) {
  echo("  onUpdatePath ", %obj.getName(), " ", %from, " ", %to);
  %obj.setPosition(%to);
}

function startCase(%k) {
  if (isObject(Track)) Track.delete();
  if (isObject(A)) A.delete();
  if (isObject(B)) B.delete();
  if (isObject(C)) C.delete();
  %type = getWord($types, mFloor(%k / 3));
  %mode = getWord($modes, %k % 3);
  echo("-- ", %type, " ", %mode);
  new c2dPath(Track) { scenegraph = World; };
  Track.setPathType(%type);
  Track.addNode("0 0", -1, 10, 0);
  Track.addNode("40 0", -1, 15, 30);
  Track.addNode("40 30", -1, 5, 90);
  Track.addNode("0 30", -1, 10, 180);
  new c2dSceneObject(A) { scenegraph = World; };
  new c2dSceneObject(B) { scenegraph = World; };
  new c2dSceneObject(C) { scenegraph = World; };
  // A: forward from node 0 to the last node (-1), without end, turned by 30.
  Track.attachObject(A, 300, 1, 0, -1, %mode, 0, true);
  Track.setRotationOffset(A, 30);
  // B: backward with start = end = 2 and two loops (the first arrival counts).
  Track.attachObject(B, 300, -1, 2, 2, %mode, 2, true);
  // C: forward from node 1 to node 3, one loop.
  Track.attachObject(C, 300, 1, 1, 3, %mode, 1, true);
  echo("start A ", A.getPosition(), " B ", B.getPosition(), " C ", C.getPosition(), " B forward ",
       Track.getMoveForward(B));
  $case = %k;
  $tick = 0;
}

function World::onUpdateSceneTick(%this) {
  if (!isObject(Track)) return;
  $tick++;
  echo("tick ", $tick, " A ", A.getPosition(), " ", A.getRotation(), " B ", B.getPosition(), " ",
       B.getRotation(), " C ", C.getPosition(), " ", C.getRotation());
  if ($tick < $ticksPerCase) return;
  if ($case == 11) {
    Track.delete();
    quit();
    return;
  }
  startCase($case + 1);
}

startCase(0);
