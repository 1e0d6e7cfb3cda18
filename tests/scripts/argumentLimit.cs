// A call carries as many arguments as the largest maximum a registered
// function declares: 32 collision groups and 32 polygon points (64
// coordinates) arrive whole; a call beyond a function's own maximum gets the
// usage warning, and a call beyond every maximum says what it dropped.
function onExit() {}

new c2dSceneGraph(ArgWorld);
%o = new c2dSceneObject() { scenegraph = ArgWorld; Size = "4 4"; };

echo("-- 25 separate collision groups");
%o.setCollisionGroups(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24);
echo(%o.getCollisionGroups());
echo("-- all 32 layers");
%o.setCollisionLayers(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8,
                      7, 6, 5, 4, 3, 2, 1, 0);
echo(%o.getCollisionLayers());
echo("-- 33 groups: one past the method's maximum");
%o.setCollisionGroups(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                      26, 27, 28, 29, 30, 31, 0);
echo(%o.getCollisionGroups());

echo("-- a custom polygon of 10 points as 20 coordinates");
%o.setCollisionPolyCustom(10, 0, -1, 0.59, -0.81, 0.95, -0.31, 0.95, 0.31, 0.59, 0.81, 0, 1, -0.59, 0.81, -0.95, 0.31,
                          -0.95, -0.31, -0.59, -0.81);
echo(%o.getCollisionPolyCount(), ": ", %o.getCollisionPoly());
echo("-- 10 points given as 19 coordinates");
%o.setCollisionPolyCustom(10, 0, -1, 0.59, -0.81, 0.95, -0.31, 0.95, 0.31, 0.59, 0.81, 0, 1, -0.59, 0.81, -0.95, 0.31,
                          -0.95, -0.31, -0.59);
echo(%o.getCollisionPolyCount());

echo("-- a script function of 25 parameters");
function many(%a0, %a1, %a2, %a3, %a4, %a5, %a6, %a7, %a8, %a9, %a10, %a11, %a12, %a13, %a14, %a15, %a16, %a17,
              %a18, %a19, %a20, %a21, %a22, %a23, %a24) {
  return %a0 SPC %a19 SPC %a20 SPC %a24;
}
echo(many(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24));
echo("-- an engine function of any count");
echo("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w");

echo("-- a call beyond every declared maximum");
%list = "0";
for (%i = 1; %i < 70; %i++) %list = %list @ ", " @ %i;
eval("echo(" @ %list @ ");");
ArgWorld.delete();
quit();
