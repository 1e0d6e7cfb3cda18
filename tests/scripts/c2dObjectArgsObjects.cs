// Object arguments: objects named by name or id, objects that do not exist
// and objects of the wrong class, each with its message and nothing changed.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneGraph(World);
new c2dSceneObject(O);
new c2dSceneObject(Other) { Layer = 4; GraphGroup = 6; };
new ScriptObject(Plain);

echo("-- addToScene");
t("O.addToScene(NoSuch)");
t("O.addToScene(Plain)");
q("O.getSceneGraph()");
t("O.addToScene(" @ World.getId() @ ")");
q("O.getSceneGraph() == World.getId()");
t("O.removeFromScene()");
q("O.getSceneGraph()");
t("O.removeFromScene()");

echo("-- setCollisionAgainst");
t("O.setCollisionMasks(1, 1)");
t("O.setCollisionAgainst(NoSuch)");
t("O.setCollisionAgainst(Plain, true)");
q("O.getCollisionMasks()");
t("O.setCollisionAgainst(Other)");
q("O.getCollisionGroups() SPC \"|\" SPC O.getCollisionLayers()");
t("O.setCollisionAgainst(Other, true)");
q("O.getCollisionGroups() SPC \"|\" SPC O.getCollisionLayers()");

echo("-- attachGui");
new GuiControl(Label);
new c2dSceneWindow(View);
t("O.attachGui(NoSuch, View)");
t("O.attachGui(Plain, View)");
t("O.attachGui(Label, NoSuch)");
t("O.attachGui(Label, Label)");
q("Label.getParent()");
t("O.attachGui(Label, View, true)");
q("Label.getParent() == View.getId()");
t("O.detachGui()");
q("Label.getParent() == View.getId()");

echo("-- config and material data blocks");
datablock c2dSceneObjectDatablock(Big) { Size = "8 8"; };
datablock c2dCollisionMaterialDatablock(Bouncy) { restitution = 0.5; friction = 0.1; };
q("O.getConfigDatablock()");
t("O.setConfigDatablock(Big)");
q("O.getConfigDatablock() SPC \"|\" SPC O.getSize()");
t("O.setConfigDatablock(none)");
q("O.getConfigDatablock()");
t("O.setConfigDatablock(Big)");
t("O.setConfigDatablock()");
q("O.getConfigDatablock()");
t("O.setConfigDatablock(NoSuch)");
q("O.getConfigDatablock()");
t("setDefaultSceneObjectDatablock(NoSuch)");
t("setDefaultSceneObjectDatablock(Big)");
t("O.setCollisionMaterial(\"\")");
t("O.setCollisionMaterial(NoSuch)");
t("O.setCollisionMaterial(Big)");
t("O.setCollisionMaterial(Bouncy)");
q("O.getRestitution() SPC O.getFriction()");

echo("-- behaviours and clones");
new BehaviorTemplate(Wobble);
q("O.behavior(Wobble)");
q("O.addBehavior(Wobble.createInstance())");
q("O.behavior(wobble) == O.getBehaviorByIndex(0)");
q("O.behavior(Other)");
t("O.setEnabled(false)");
q("($c = O.cloneWithBehaviors()) != 0");
q("$c.isEnabled() SPC $c.getBehaviorCount() SPC $c.behavior(Wobble) != O.behavior(Wobble)");
q("($k = O.cloneWithBehaviors(true)) != 0");
q("$k.isEnabled()");
q("O.getAttachedToPath()");
quit();
