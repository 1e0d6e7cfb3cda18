// Track colour maps in the real program, on the fixtures written by
// data/make-colour-maps: every table entry, near misses, alpha, the pixel
// mapping's edge cases, mirror, a map kept until its reset, and refusals.
function onExit() {}

new c2dSceneGraph(Track);
new c2dStaticSprite(Kart) { scenegraph = Track; Size = "1 1"; };
new c2dScroller(Ground) { scenegraph = Track; Size = "10 10"; };

function at(%px, %py) {
  // The centre of terrain pixel (px, py).
  Kart.Position = (%px + 0.5) / 3.56555555555556 - 27 SPC (%py + 0.5) / 3.56555555555556 + 4.5;
}

echo("-- terrain");
Kart.Position = "-27 4.5";
echo("(-27, 4.5): ", Kart.getGroundType(3, false, false));
%line = "";
for (%i = 0; %i < 21; %i++) {
  at(10 + %i, 50);
  %line = %line @ Kart.getGroundType(3, false, false) @ " ";
}
echo("entries: ", %line);
at(5, 60);
echo("near miss: [", Kart.getGroundType(3, false, false), "]");
Kart.Position = "0 0";
echo("(0, 0) reads pixel (96, -17): [", Kart.getGroundType(3, false, false), "]");
Kart.Position = "26.85 58.35";
echo("(26.85, 58.35): ", Kart.getGroundType(3, false, false));
Kart.Position = "-27 4.5";
echo("mirrored: ", Kart.getGroundType(3, true, false));
echo("track 4 still reads track 3: ", Kart.getGroundType(4, false, false));
Kart.resetGroundType();
at(192, 0);
echo("after the reset, mirrored: ", Kart.getGroundType(4, true, false));
Kart.resetGroundType();
echo("missing: [", Kart.getGroundType(7, false, true), "] again: [", Kart.getGroundType(7, false, true), "]");
Kart.resetGroundType();
echo("track 100: [", Kart.getGroundType(100, false, false), "]");

echo("-- objects");
%line = "";
for (%i = 0; %i < 48; %i++) echo(%i, ": ", Ground.getObjectType(2, %i, 10, true));
echo("alpha 0: [", Ground.getObjectType(2, 0, 20, true), "] near miss: [", Ground.getObjectType(2, 1, 20, true),
     "] outside: [", Ground.getObjectType(2, 193, 0, true), "] [", Ground.getObjectType(2, -1, 0, true), "]");
Ground.resetObjectType();
echo("track -1: [", Ground.getObjectType(-1, 0, 10, false), "]");
quit();
