// Shape vectors from script in the real program: regular and custom
// polygons with their refusals, the polygon scale, flips and sizes in the
// world polygon (seen through getPoly of a copy and the fields), colours in
// both spellings, the four fields through their setters, and a clone that
// keeps five decimals but not the scale.
function onExit() {}

new c2dSceneGraph(World);
new c2dShapeVector(S) { scenegraph = World; Size = "20 10"; };

function show(%s) {
  echo("  poly [", %s.getPoly(), "] PolyList [", %s.PolyList, "]");
  echo("  line ", %s.getLineColor(), " fill ", %s.getFillColor(), " mode ", %s.getFillMode(), " | ", %s.LineColor,
       " | ", %s.FillColor, " | ", %s.FillMode);
}

echo("-- a new shape");
show(S);

echo("-- regular polygons");
S.setPolyPrimitive(3);
show(S);
S.setPolyPrimitive(4);
show(S);
S.setPolyPrimitive(1);
show(S);
S.setPolyPrimitive(6);
show(S);
S.setPolyPrimitive(0);
S.setPolyPrimitive(-1);
S.setPolyPrimitive("lots");
show(S);

echo("-- custom polygons");
S.setPolyCustom(3, "0 0 1 1");
S.setPolyCustom(2, "0 0 1.5 0");
S.setPolyCustom(0, "");
S.setPolyCustom(-2, "0 0 1 1");
show(S);
S.setPolyCustom(3, "-1 -1 1 -1 0.123456789 1");
show(S);

echo("-- scales");
S.setPolyScale("0.5");
S.setPolyScale("0.5 2");
S.setPolyScale("0 0.5");
S.setPolyScale("");
S.setPolyScale("0.25 0.5");
S.setPolyScale("0.3 0.4 0.9");

echo("-- colours");
S.setLineColour("1 0 0");
S.setFillColor("0 0.5 1 0.25");
show(S);
S.setLineColor("2 -1 0.5 3");
S.setLineAlpha(0.5);
S.setFillColour("0.1 0.2");
S.setFillAlpha("0.75");
S.setFillMode(true);
show(S);
S.setFillMode("0");
echo("  mode ", S.getFillMode());

echo("-- the fields go through the setters");
S.PolyList = "-1 0 1 0 0 1";
S.LineColor = "0 1 0";
S.FillColor = "0.5";
S.FillMode = "TRUE";
show(S);
S.PolyList = "0 0 0";
S.PolyList = "0 0 2 0";
show(S);

echo("-- a clone");
S.setPolyCustom(3, "-0.333333333 0 0.666666666 0.5 0 -1");
S.setPolyScale("0.5 0.5");
S.setLineColour("0.3 0.6 0.9 1");
// Through the "2DSV" record: colours come back in steps of 1/255.
%c = S.clone(false);
echo("  clone of S: ", %c.getClassName());
show(%c);
// Through copyTo: the polygon passes through getPoly's five decimals.
%c = S.cloneWithBehaviors();
show(%c);
quit();
