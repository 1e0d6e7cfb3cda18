// Custom collision polygons: the point count, then every coordinate as an
// argument, every point as a "x y" argument, or all coordinates in one
// argument; counts and shapes that do not fit, and the body's own checks.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneObject(O);
q("O.getCollisionPolyCount() SPC \"|\" SPC O.getCollisionPoly()");

echo("-- three shapes, one triangle");
t("O.setCollisionPolyCustom(3, 0, -1, 1, 1, -1, 1)");
q("O.getCollisionPolyCount() SPC \"|\" SPC O.getCollisionPoly()");
t("O.setCollisionPolyPrimitive(4)");
t("O.setCollisionPolyCustom(3, \"0 -1\", \"1 1\", \"-1 1\")");
q("O.getCollisionPolyCount() SPC \"|\" SPC O.getCollisionPoly()");
t("O.setCollisionPolyPrimitive(4)");
t("O.setCollisionPolyCustom(3, \"0 -1 1 1 -1 1\")");
q("O.getCollisionPolyCount() SPC \"|\" SPC O.getCollisionPoly()");
t("O.setCollisionPolyCustom(3, \"0 -1 1 1 -1 1\", \"ignored\", 7)");
q("O.getCollisionPolyCount()");

echo("-- refused");
t("O.setCollisionPolyPrimitive(4)");
t("O.setCollisionPolyCustom(3, \"0 -1\", \"1 1\", \"-1 1\", \"0 0\")");
t("O.setCollisionPolyCustom(3, 0, -1, 1, 1, -1)");
t("O.setCollisionPolyCustom(3, \"0 -1\", \"1\", \"-1 1\")");
t("O.setCollisionPolyCustom(3, \"0 -1 1 1 -1\")");
t("O.setCollisionPolyCustom(3, \"\")");
t("O.setCollisionPolyCustom(0, 1, 1)");
t("O.setCollisionPolyCustom(65, 1, 1)");
t("O.setCollisionPolyCustom(-1, 1, 1)");
t("O.setCollisionPolyCustom(3, 0, -2, 1, 1, -1, 1)");
q("O.getCollisionPolyCount() SPC \"|\" SPC O.getCollisionPoly()");

echo("-- primitives");
t("O.setCollisionPolyPrimitive(0)");
t("O.setCollisionPolyPrimitive(65)");
t("O.setCollisionPolyPrimitive(-3)");
t("O.setCollisionPolyPrimitive(1)");
q("O.getCollisionPolyCount()");
t("O.setCollisionPolyPrimitive(64)");
q("O.getCollisionPolyCount()");
t("O.setCollisionPolyPrimitive(3)");
q("O.getCollisionPolyCount() SPC \"|\" SPC O.getCollisionPoly()");
quit();
