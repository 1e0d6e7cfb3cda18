// Number lists: debug modes, collision groups and layers given as the words
// of one argument or one number per argument, numbers out of range skipped
// with a message, and an empty first argument. (The debug bits themselves
// have no getter; the unit tests read them.)
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneObject(O);

echo("-- debug modes");
t("O.setDebugOn(\"1 3\")");
t("O.setDebugOff(1)");
t("O.setDebugOn(1, 3)");
t("O.setDebugOn(9)");
t("O.setDebugOn(\"2 -1 8\")");
t("O.setDebugOn(\"\")");
t("O.setDebugOn(\"0 1 2 3 4 5 6 7 0\")");
t("O.setDebugOff(\"\")");
t("O.setDebugOff(\"0 1 2 3 4 5 6 7 0 1\")");
t("O.setDebugOn(\"\", 3)");
t("O.setDebugOn(0, 7)");
t("O.setDebugOff(\"7 12\")");

echo("-- collision groups and layers");
q("O.getCollisionGroups()");
t("O.setCollisionGroups(\"0 3 31\")");
q("O.getCollisionGroups() SPC \"|\" SPC O.getCollisionMasks()");
t("O.setCollisionGroups(5)");
q("O.getCollisionGroups()");
t("O.setCollisionGroups(0, 3, 31)");
q("O.getCollisionGroups()");
t("O.setCollisionGroups(\"1 40 2\")");
q("O.getCollisionGroups()");
t("O.setCollisionGroups(-1, 4)");
q("O.getCollisionGroups()");
t("O.setCollisionLayers(\"2 4\")");
q("O.getCollisionLayers()");
t("O.setCollisionLayers(\"\", 1, 2)");
q("O.getCollisionLayers() SPC \"|\" SPC O.getCollisionMasks()");
t("O.setCollisionLayers(7, 32)");
q("O.getCollisionLayers()");

echo("-- masks");
t("O.setCollisionMasks(5)");
q("O.getCollisionMasks()");
q("O.getCollisionLayers()");
t("O.setCollisionMasks(3, 12)");
q("O.getCollisionMasks() SPC \"|\" SPC O.getCollisionGroups() SPC \"|\" SPC O.getCollisionLayers()");
quit();
