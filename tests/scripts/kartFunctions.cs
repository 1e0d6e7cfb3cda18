// The kart and duck script functions in the real program: answers, the
// bounded functions' silent neutral results, the checked ones' errors, the
// geometry on sprites and createSprite.
function onExit() {}

new c2dSceneGraph(Track);
new c2dStaticSprite(Origin) { scenegraph = Track; Position = "0 0"; Size = "1 1"; };
new c2dStaticSprite(Up) { scenegraph = Track; Position = "0 -10"; Size = "1 1"; };
new c2dStaticSprite(Right) { scenegraph = Track; Position = "10 0"; Size = "1 1"; };
new c2dStaticSprite(Left) { scenegraph = Track; Position = "-10 0"; Size = "1 1"; Rotation = 45; };
new c2dSceneObject(Plain) { scenegraph = Track; Position = "5 5"; };

echo("-- bounded functions");
echo("getKartPhysics 8: ", getKartPhysics(8));
echo("kartGetBounce 8: ", kartGetBounce(8));
echo("getNetKartID 0 and 8: ", getNetKartID(0), " ", getNetKartID(8));
kartSetBounce(0, 2, -3);
echo("bounce after (2, -3): ", kartGetBounce(0));
setKartPhysics(0, 1, 0, 0, 1, 0.25);
echo("physics: ", getKartPhysics(0));
setKartPhysics(9, 1, 1, 1, 1, 1);
kartDefineParams(-1, 0, 10, 1, 1, 1, 1, 1);

echo("-- checked functions");
kartCenter(8);
echo("drifting 8: [", kartGetDrifting(8), "] backing up -1: [", kartGetBackingUp(-1), "]");
setDuck(16, Origin);
killDuck(-2);
echo("waypoint duck 15: ", setKartWaypoint(15, Up, 1), " kart 15: [", setKartWaypoint(15, Up, 0), "]");
echo("waypoint not a sprite: ", setKartWaypoint(0, Plain, 0), " missing: ", setKartWaypoint(0, Nothing, 0));
kartSetMinimap(0, 0, Origin, Up, Right, Left, 5, Up, Up, Up, Up);
kartUpdateMiniMap(8, 0);
setTotalKarts(9);
setTotalDucks(-1);
setTotalKarts(0);
setTotalKarts(8);

echo("-- geometry");
echo("angles: ", getAngleBetween(Up, Origin), " ", getAngleBetween(Right, Origin), " ",
     getAngleBetween(Left, Origin));
echo("distance: ", getDistanceBetween(Up, Right), " missing: ", getDistanceBetween(Up, Nothing),
     " not a sprite: ", getDistanceBetween(Up, Plain));
echo("relative: ", getRelativeAngleBetween(Left, Origin), " missing: ", getRelativeAngleBetween(Nothing, Up));

echo("-- karts and getClosest");
echo("no karts: [", getClosest(Origin), "]");
setKarts(Origin, Up, Right, "", "", "", "", "");
echo("closest to Origin: ", getClosest(Origin).getName(), " to Up: ", getClosest(Up).getName());
clearKarts();
echo("cleared: [", getClosest(Origin), "]");

echo("-- createSprite");
%id = createSprite(Made, "noSuchMap", KartClass, 2, 3, 4, 5, Track);
echo("made: ", %id == Made.getId(), " ", Made.getClassName(), " ", Made.class, " size ", Made.Size,
     " at ", Made.Position, " in ", Made.scenegraph);
echo("no scene graph: [", createSprite(Lost, "", "", 1, 1, 0, 0, NoSuchGraph), "] ", isObject(Lost));
%id = createAnimation(Anim, "noSuchAnimation", AnimClass, 1, 2, 3, 4, Track);
echo("animation: ", %id == Anim.getId(), " ", Anim.getClassName(), " ", Anim.class, " at ", Anim.Position, " in ",
     Anim.scenegraph);
echo("no scene graph: [", createAnimation(Lost, "", "", 1, 1, 0, 0, NoSuchGraph), "] ", isObject(Lost));

quit();
