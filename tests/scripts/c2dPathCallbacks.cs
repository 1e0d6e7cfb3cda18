// Path callbacks that tear down what the tick is walking, in the real
// program: a callback deletes its object, deletes the path, detaches another
// object, clears the path, removes every node, or attaches a new object
// (which waits for the next tick). Each case runs a few ticks on a square
// path whose four objects reach a node every tick.
function onExit() {}
$timeAdvance = 16;
$actions = "deleteObject deletePath detachOther clear removeNodes attachNew";

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function Walker::onReachNode(%this, %obj, %node, %end) {
  echo("  reach ", %obj.getName(), " ", %node, " ", %end);
  act(%this, %obj);
}
function Walker::onPathFinished(%this, %obj, %node) {
  echo("  finished ", %obj.getName(), " ", %node);
  act(%this, %obj);
}
function Walker::onUpdatePath(%this, %obj, %from, %to) {
  echo("  update ", %obj.getName());
  act(%this, %obj);
}

function act(%path, %obj) {
  switch$ ($action) {
    case "deleteObject":
      %obj.delete();
    case "deletePath":
      %path.delete();
    case "detachOther":
      %other = %path.getAttachedObject(%path.getAttachedObjectCount() - 1);
      if (%other != %obj.getId()) {
        echo("  detaching ", %other.getName());
        %path.detachObject(%other);
      }
    case "clear":
      %path.clear();
    case "removeNodes":
      while (%path.getNodeCount() > 0) %path.removeNode(0);
    case "attachNew":
      if (!isObject(Late)) {
        new c2dSceneObject(Late) { scenegraph = World; };
        %path.attachObject(Late, 2000, 1, 0, 0, "WRAP", 0, true);
        echo("  attached Late: ", %path.getAttachedObjectCount(), " objects");
      }
  }
}

function startCase(%k) {
  for (%i = 0; %i < 4; %i++) if (isObject("O" @ %i)) ("O" @ %i).delete();
  if (isObject(Late)) Late.delete();
  if (isObject(Walker)) Walker.delete();
  $action = getWord($actions, %k);
  echo("-- ", $action, $type $= "" ? "" : " " @ $type);
  new c2dPath(Walker) { scenegraph = World; pathType = $type; };
  Walker.addNode("0 0");
  Walker.addNode("20 0");
  Walker.addNode("20 20");
  Walker.addNode("0 20");
  for (%i = 0; %i < 4; %i++) {
    %o = new c2dSceneObject("O" @ %i) { scenegraph = World; };
    Walker.attachObject(%o, 2000, 1, %i, (%i + 2) % 4, "WRAP", 0, true);
  }
  $case = %k;
  $tick = 0;
}

function World::onUpdateSceneTick(%this) {
  $tick++;
  echo("tick ", $tick, ": path ", isObject(Walker) ? Walker.getAttachedObjectCount() @ " objects " @
       Walker.getNodeCount() @ " nodes" : "gone");
  if ($tick < 3) return;
  if ($case < getWordCount($actions) - 1) {
    startCase($case + 1);
    return;
  }
  if ($type $= "") {
    $type = "CUSTOM";
    startCase(0);
    return;
  }
  quit();
}

startCase(0);
