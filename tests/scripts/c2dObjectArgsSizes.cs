// Sizes and scales: a size as "w h", as w and h, or one number for a square;
// the X and Y forms that leave the refresh to the next tick; the collision
// polygon and circle scales with their range checks.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneGraph(World);
new c2dSceneObject(O) { scenegraph = World; };

echo("-- setSize");
t("O.setSize(4)");
q("O.getSize()");
t("O.setSize(\"4 6\")");
q("O.getSize()");
t("O.setSize(5, 7)");
q("O.getSize() SPC O.getSizeX() SPC O.getSizeY() SPC O.getWidth() SPC O.getHeight()");
t("O.setSize(\"4 6\", 2)");
t("O.setSize(\"1 2 3\")");
t("O.setSize(\"\")");
t("O.setSize(3, \"8 9\")");
q("O.getSize()");
t("O.setSize(\"none\")");
q("O.getSize()");

echo("-- refresh");
t("O.setSize(10, 10)");
q("O.getArea()");
t("O.setSizeX(8)");
t("O.setSizeY(2)");
q("O.getSize() SPC \"|\" SPC O.getArea()");
t("O.setWidth(6)");
q("O.getArea()");
t("O.setHeight(4)");
q("O.getArea() SPC \"|\" SPC O.getAreaMin() SPC \"|\" SPC O.getAreaMax()");

echo("-- collision polygon scale");
t("O.setCollisionPolyScale(0.5)");
q("O.getCollisionPolyScale()");
t("O.setCollisionPolyScale(\"0.25 0.75\")");
q("O.getCollisionPolyScale()");
t("O.setCollisionPolyScale(1, 0.5)");
q("O.getCollisionPolyScale()");
t("O.setCollisionPolyScale(0, 1)");
t("O.setCollisionPolyScale(\"1 -1\")");
t("O.setCollisionPolyScale(1.5, 1)");
t("O.setCollisionPolyScale(\"0.5 0.5\", 1)");
t("O.setCollisionPolyScale(\"0.5 0.5 0.5\")");
q("O.getCollisionPolyScale()");

echo("-- collision circle scale");
t("O.setCollisionCircleScale(2.5)");
q("O.getCollisionCircleScale()");
t("O.setCollisionCircleScale(0)");
t("O.setCollisionCircleScale(-1)");
q("O.getCollisionCircleScale()");
quit();
