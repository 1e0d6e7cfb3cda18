// Picks and draw-order commands of a scene graph in the real program: every
// argument shape of the four picks, their warnings, front layers picked
// first, a line pick in order along the segment, the exclusion and
// invisible options, and the draw-order commands with their edge cases.
function onExit() {}

function names(%list) {
  %out = "";
  for (%i = 0; %i < getWordCount(%list); %i++) %out = %out @ getWord(%list, %i).getName() @ " ";
  return %out;
}

new c2dSceneGraph(World);
new c2dSceneObject(Far) { scenegraph = World; Position = "0 0"; Size = "4 4"; Layer = 5; };
new c2dSceneObject(Near) { scenegraph = World; Position = "1 0"; Size = "4 4"; Layer = 2; };
new c2dSceneObject(Late) { scenegraph = World; Position = "-1 0"; Size = "4 4"; Layer = 2; };
new c2dSceneObject(Ghost) { scenegraph = World; Position = "10 0"; Size = "2 2"; Visible = false; };
new c2dSceneObject(Lone) { scenegraph = World; Position = "20 0"; Size = "2 2"; Layer = 9; };

echo("-- pickPoint");
echo("one argument: ", names(World.pickPoint("0 0")));
echo("two arguments: ", names(World.pickPoint(0, 0)));
echo("layer mask 5 only: ", names(World.pickPoint("0 0", -1, 1 << 5)));
echo("excluding Late: ", names(World.pickPoint("0 0", -1, -1, false, Late)));
echo("hidden: [", names(World.pickPoint("10 0")), "] shown: ", names(World.pickPoint("10 0", -1, -1, true)));
echo("nothing: [", World.pickPoint("100 100"), "]");
echo("bad exclude: [", World.pickPoint("0 0", -1, -1, false, NoSuchThing), "]");
echo("bad shape: [", World.pickPoint("0 0 0"), "]");
echo("not a point: [", World.pickPoint("nan nan"), "] [", World.pickPoint("inf 0"), "] [", World.pickPoint(0, "-inf"), "]");

echo("-- pickLine");
echo("one argument: ", names(World.pickLine("-10 0 30 0")));
echo("two arguments: ", names(World.pickLine("30 0", "-10 0")));
echo("four arguments: ", names(World.pickLine(-10, 0, 30, 0, -1, -1, true)));
echo("bad shape: [", World.pickLine("1 2 3"), "]");
echo("not a line: [", World.pickLine("nan nan 30 0"), "] [", World.pickLine("-10 0 inf 0"), "]");

echo("-- pickRect");
echo("one argument: ", names(World.pickRect("-1 -1 1 1")));
echo("two arguments: ", names(World.pickRect("19 1", "21 -1")));
echo("four arguments: ", names(World.pickRect(9, -1, 11, 1, -1, -1, true)));
echo("bad shape: [", World.pickRect("1"), "]");
echo("not an area: [", World.pickRect("nan nan 1 1"), "] [", World.pickRect("-inf -inf inf inf"), "]");

echo("-- pickRadius");
echo("two arguments: ", names(World.pickRadius("20 0", 1.5)));
echo("three arguments: ", names(World.pickRadius(0, 0, 2.5)));
echo("zero: [", World.pickRadius("0 0", 0), "] negative: [", World.pickRadius(0, 0, -2), "]");
echo("bad shape: [", World.pickRadius("0 0 0", 1), "]");
echo("not a circle: [", World.pickRadius("nan nan", 1), "] [", World.pickRadius("0 0", "inf"), "] [",
     World.pickRadius("0 0", "nan"), "]");

echo("-- draw order");
echo("front of front: ", World.setLayerDrawOrder(Late, "FRONT"));
echo("back of back: ", World.setLayerDrawOrder(Near, "back"));
echo("Near forward: ", World.setLayerDrawOrder(Near, "Forward"), " -> ", names(World.pickPoint("0 0")));
echo("Near backward: ", World.setLayerDrawOrder(Near, "BACKWARD"), " -> ", names(World.pickPoint("0 0")));
echo("unknown command: ", World.setLayerDrawOrder(Near, "UP"));
echo("unknown object: ", World.setLayerDrawOrder(NoSuchThing, "FRONT"));
echo("scene unknown: ", World.setSceneDrawOrder(NoSuchThing, "FRONT"), " ", World.setSceneDrawOrder(Near, "SIDEWAYS"));
echo("Lone back: ", World.setSceneDrawOrder(Lone, "BACK"), " layer ", Lone.Layer);
echo("Near to the front: ", World.setSceneDrawOrder(Near, "FRONT"), " layer ", Near.Layer);
echo("Far forward: ", World.setSceneDrawOrder(Far, "FORWARD"), " layer ", Far.Layer, " -> ",
     names(World.pickPoint("0 0")));
new c2dSceneGraph(Other);
new c2dSceneObject(Stranger) { scenegraph = Other; };
// Alone in its scene: without the scene's own tile map.
Other.getGlobalTileMap().delete();
echo("other scene: ", World.setLayerDrawOrder(Stranger, "FRONT"), " ", World.setSceneDrawOrder(Stranger, "BACK"));
echo("single object: ", Other.setLayerDrawOrder(Stranger, "FRONT"), Other.setLayerDrawOrder(Stranger, "BACK"),
     Other.setLayerDrawOrder(Stranger, "FORWARD"), Other.setLayerDrawOrder(Stranger, "BACKWARD"));
quit();
