// Paths from script in the real program: fields and names, nodes and the
// path's size, attaching and its refusals, detach order, node removal,
// resizing, getters and setters with and without a reset, the counts the
// console refuses, and ticks for a one-node path, the finished flag shared by
// two objects and a CUSTOM path moved by its script.
function onExit() {}
$timeAdvance = 16;

function show(%p, %o) {
  echo("  ", %o.getName(), ": start ", %p.getStartNode(%o), " end ", %p.getEndNode(%o), " speed ", %p.getSpeed(%o),
       " forward ", %p.getMoveForward(%o), " orient ", %p.getOrient(%o), " offset ", %p.getRotationOffset(%o),
       " loops ", %p.getLoops(%o), " mode ", %p.getFollowMode(%o));
}
function nodes(%p) {
  for (%i = 0; %i < %p.getNodeCount(); %i++) echo("  node ", %i, ": ", %p.getNode(%i));
}
function attached(%p) {
  %out = "";
  for (%i = 0; %i < %p.getAttachedObjectCount(); %i++) %out = %out @ %p.getAttachedObject(%i).getName() @ " ";
  return %out;
}

new c2dSceneGraph(World) { UseUpdateCallback = true; };

echo("-- fields and names");
new c2dPath(P) { scenegraph = World; pathType = "bezier"; pathModeEnum = "Reverse"; };
echo(P.pathType, " ", P.getPathType(), " ", P.pathModeEnum);
P.pathType = "nonsense";
echo(P.pathType);
P.setPathType("CatMull");
echo(P.getPathType());
P.setPathType("LINEAR");
echo("empty path: nodes ", P.getNodeCount(), " getNode [", P.getNode(0), "]");

echo("-- nodes and the path's size");
echo(P.addNode("5 7"), " size ", P.getSize(), " at ", P.getPosition());
echo(P.addNode("25 8", -1, 3, 45), " size ", P.getSize(), " at ", P.getPosition());
echo(P.addNode("15", 0), " size ", P.getSize(), " at ", P.getPosition());
nodes(P);
echo("out of range getNode(9): ", P.getNode(9));
echo("-- setSize to double width about the path's position");
P.setSize("40 4");
nodes(P);
P.setPosition("0 0");
nodes(P);

echo("-- attaching");
new c2dSceneObject(A) { scenegraph = World; };
new c2dSceneObject(B) { scenegraph = World; };
new c2dSceneObject(C) { scenegraph = World; };
new c2dSceneObject(D) { scenegraph = World; };
new ScriptObject(NotScene);
show(P, A);
P.attachObject(NoSuchThing, 10);
P.attachObject(NotScene, 10);
P.attachObject(P, 10);
P.attachObject(A, 10);
echo("A attached to P: ", A.getAttachedToPath() == P.getId(), " at ", A.getPosition());
show(P, A);
P.attachObject(B, 10, 0, 1, 2, "RESTART", 3, true);
show(P, B);
echo("B at ", B.getPosition());
P.attachObject(C, 10, -5, 1, 1, "REVERSE", 0, false);
show(P, C);
P.attachObject(D, 10, 1, 0, 0, "bogus");
show(P, D);
echo("attached: ", attached(P), " count ", P.getAttachedObjectCount(), " [9] ", P.getAttachedObject(9),
     " [-1] ", P.getAttachedObject(-1));

echo("-- send to start with an object on another path");
new c2dPath(Q) { scenegraph = World; };
Q.addNode("100 100");
Q.addNode("200 100");
Q.attachObject(A, 5, 1, 1, 1, "WRAP", 0, true);
echo("A at ", A.getPosition(), " on ", A.getAttachedToPath() == P.getId() ? "P" : "?", " Q count ",
     Q.getAttachedObjectCount());

echo("-- setters");
P.setMoveForward(A, false);
show(P, A);
P.setSpeed(A, 20);
P.setSpeed(A, 30, true);
show(P, A);
P.setStartNode(A, 2);
echo("A at ", A.getPosition());
P.setStartNode(A, 7);
P.setEndNode(A, -1);
P.setEndNode(A, 1);
P.setOrient(A, false);
P.setRotationOffset(A, 12.5);
P.setLoops(A, 4);
P.setFollowMode(A, "reverse");
show(P, A);
P.setFollowMode(A, "sideways");
show(P, A);
P.setSpeed(NotScene, 1);
P.setStartNode(Q, 0);

echo("-- counts the console refuses");
P.setOrient(A, true, true);
P.setLoops(A);
P.addNode();
P.addNode("1 1", 0, 1, 0, 9);
P.attachObject(A);
P.getNodeCount(1);
P.setSpeed(A, 1, true, 1);
show(P, A);

echo("-- detaching and removing");
P.detachObject(NoSuchThing);
P.detachObject(A);
echo("attached: ", attached(P), " A on ", A.getAttachedToPath());
P.attachObject(A, 10, 1, 2, -1);
echo("attached: ", attached(P));
echo(P.removeNode(0), " nodes left");
nodes(P);
show(P, A);
show(P, B);
echo("removal outside the list: ", P.removeNode(5));
echo(P.removeNode(1), " ", P.removeNode(0), " nodes; attached [", attached(P), "] B on ", B.getAttachedToPath());
P.delete();
Q.delete();

echo("-- ticks");
new c2dPath(One) { scenegraph = World; };
One.addNode("50 60");
echo("one node: size ", One.getSize(), " at ", One.getPosition());
One.attachObject(A, 100, 1, 0, 0, "WRAP", 0, true);
function One::onReachNode(%this, %obj, %node, %end) { echo("  One reach ", %obj.getName(), " ", %node, " ", %end); }

new c2dPath(Shared) { scenegraph = World; };
Shared.addNode("0 0");
Shared.addNode("100 0");
Shared.addNode("100 100");
Shared.attachObject(B, 4000, 1, 0, 1, "WRAP", 1, true);
Shared.attachObject(C, 3000, 1, 0, 2, "WRAP", 1, true);
function Shared::onReachNode(%this, %obj, %node, %end) {
  echo("  Shared reach ", %obj.getName(), " ", %node, " ", %end);
}
function Shared::onPathFinished(%this, %obj, %node) { echo("  Shared finished ", %obj.getName(), " ", %node); }

new c2dPath(Scripted) { scenegraph = World; pathType = CUSTOM; };
Scripted.addNode("0 0");
Scripted.addNode("10 0");
Scripted.attachObject(D, 100, 1, 0, 1, "WRAP", 0, true);
function Scripted::onUpdatePath(%this, %obj, %from, %to) {
  echo("  Scripted update ", %obj.getName(), " from ", %from, " to ", %to, " at ", %obj.getPosition());
  // Within speed x tick (1.6) of the destination: it arrives next tick.
  %obj.setPosition(getWord(%to, 0) - 1 SPC getWord(%to, 1));
}
function Scripted::onReachNode(%this, %obj, %node, %end) { echo("  Scripted reach ", %obj.getName(), " ", %node, " ", %end); }

$tick = 0;
function World::onUpdateSceneTick(%this) {
  $tick++;
  echo("tick ", $tick, " A ", A.getPosition(), " B ", B.getPosition(), " C ", C.getPosition(), " D ",
       D.getPosition());
  if ($tick == 5) quit();
}
