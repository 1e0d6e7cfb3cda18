// Scene object methods that take nothing but a point: one "x y" argument or
// x and y, every other shape refused with the method's message and nothing
// changed; local and world points; link points by point.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneGraph(World);
new c2dSceneObject(O) { scenegraph = World; Size = "4 2"; };

echo("-- setPosition");
t("O.setPosition(\"10 20\")");
q("O.getPosition()");
t("O.setPosition(-3, 7.5)");
q("O.getPosition()");
t("O.setPosition(\"1 2\", 3)");
t("O.setPosition(5)");
t("O.setPosition(\"1 2 3\")");
t("O.setPosition(\"\", 4)");
q("O.getPosition()");
t("O.setPosition(\"abc def\")");
q("O.getPosition() SPC O.getPositionX() SPC O.getPositionY()");
q("O.getArea()");

echo("-- setSortPoint");
t("O.setSortPoint(\"0.5 -0.5\")");
q("O.getSortPoint()");
t("O.setSortPoint(1, 1, 1)");
t("O.setSortPoint(\"1\")");
t("O.setSortPointX(0.25)");
t("O.setSortPointY(-1)");
q("O.getSortPoint() SPC O.getSortPointX() SPC O.getSortPointY()");

echo("-- local and world points");
t("O.setPosition(0, 0)");
q("O.getLocalPoint(\"0 0\")");
q("O.getWorldPoint(1, 1)");
q("O.getWorldPoint(\"-1 -1\")");
q("O.getLocalPoint(2, 1)");
q("O.getLocalPoint(\"2\")");
q("O.getWorldPoint(\"1 1\", 2)");
t("O.setPosition(10, 10)");
t("O.setRotation(90)");
q("O.getLocalPoint(\"10 10\")");
q("O.getWorldPoint(1, 0)");
q("O.getIsPointInObject(\"10 10\")");
q("O.getIsPointInObject(10, 13)");
q("O.getIsPointInObject(10)");
q("O.getIsPointInObject(\"10 10 10\")");

echo("-- setLinearVelocity");
t("O.setLinearVelocity(\"3 4\")");
q("O.getLinearVelocity()");
t("O.setLinearVelocity(-1, 2)");
q("O.getLinearVelocity()");
t("O.setLinearVelocity(\"5 6\", 7)");
t("O.setLinearVelocity(8)");
q("O.getLinearVelocity()");

echo("-- link points");
t("O.setRotation(0)");
t("O.setPosition(0, 0)");
q("O.addLinkPoint()");
q("O.addLinkPoint(\"1 1\")");
q("O.addLinkPoint(1, 1)");
q("O.addLinkPoint(-1, 0.5)");
q("O.addLinkPoint(\"1 1\", 2)");
q("O.addLinkPoint(3)");
q("O.getLinkCount()");
q("O.getAllLinkpointIDs()");
q("O.getLinkPoint(2)");
t("O.setLinkPoint(2, \"-1 -1\")");
q("O.getLinkPoint(2)");
t("O.setLinkPoint(2, 0.5, 0.5)");
q("O.getLinkPoint(2)");
t("O.setLinkPoint(2, \"1\")");
t("O.setLinkPoint(2, \"1 1 1\")");
t("O.setLinkPoint(99, 0, 0)");
q("O.getLinkPoint(99)");
t("O.removeLinkPoint(2)");
q("O.getAllLinkpointIDs()");
t("O.removeLinkPoint(2)");
q("O.getAllLinkpointIDs()");
t("O.removeLinkPoint(2)");
t("O.removeAllLinkPoints()");
q("O.getLinkCount()");
q("O.getAllLinkpointIDs()");
quit();
