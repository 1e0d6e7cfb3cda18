// Four numbers for an area: setArea and the bounds of setWorldLimit, each as
// one four-word argument, two two-word arguments or four numbers.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneGraph(World);
new c2dSceneObject(O) { scenegraph = World; Rotation = 30; };

echo("-- setArea");
t("O.setArea(\"0 0 10 20\")");
q("O.getPosition() SPC \"|\" SPC O.getSize() SPC \"|\" SPC O.getRotation()");
t("O.setRotation(45)");
t("O.setArea(\"10 20\", \"0 0\")");
q("O.getPosition() SPC \"|\" SPC O.getSize() SPC \"|\" SPC O.getRotation()");
t("O.setArea(10, 0, 0, 20)");
q("O.getPosition() SPC \"|\" SPC O.getSize() SPC \"|\" SPC O.getRotation()");
t("O.setArea(\"1 2 3 4\", 5, 6, 7)");
q("O.getPosition() SPC \"|\" SPC O.getSize()");
t("O.setArea(\"1 2\", \"3\")");
t("O.setArea(\"1 2 3\")");
t("O.setArea(1, 2, 3)");
t("O.setArea(\"1 2\", \"3 4\", 5)");
t("O.setArea(\"\")");
q("O.getPosition() SPC \"|\" SPC O.getSize()");

echo("-- setWorldLimit");
t("O.setWorldLimit(\"CLAMP\")");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"CLAMP\", \"-10 -20 10 20\", true)");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"bounce\", \"-1 -2\", \"1 2\", true)");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"STICKY\", -5, -6, 5, 6, true)");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"KILL\", -10, -10, 10, 10)");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"null\", \"-1 -1 1 1\")");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"rigid\", \"-1 -1\", \"1\")");
t("O.setWorldLimit(\"rigid\", \"-1 -1 1\")");
t("O.setWorldLimit(\"rigid\", -1, -1, 1)");
t("O.setWorldLimit(\"rigid\", \"-1 -1 1 1\", true, 5)");
t("O.setWorldLimit(\"rigid\", -20000, 0, 20000, 1)");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"off\", \"1 2 3 4\", true)");
q("O.getWorldLimit()");
t("O.setWorldLimit(\"KILL\", \"-3 -3 3 3\")");
t("O.setWorldLimit(\"sideways\", \"1 2 3 4\")");
q("O.getWorldLimit()");
t("O.setPosition(2, 3)");
t("O.setSize(1, 2)");
t("O.setDefaultWorldLimit()");
q("O.getWorldLimit()");
quit();
