// Mounts, link points and copies: each accepted argument shape, each refused
// one with its message, the defaults of the options, neutral results of
// objects that are not mounted, copies saved to and loaded from a file, and a
// clone that is not mounted.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneGraph(World);
new c2dSceneObject(P) { Position = "10 20"; Size = "4 2"; };
new c2dSceneObject(C) { Size = "1 1"; };
new c2dSceneObject(D) { Size = "1 1"; };
new c2dSceneObject(Loose);
new ScriptObject(Plain);
World.addToScene(P);
World.addToScene(C);
World.addToScene(D);

echo("-- not mounted: neutral results, setters do nothing");
q("C.getIsMounted()");
q("C.getMountedParent()");
t("C.setMountForce(3)");
t("C.setMountTrackRotation(false)");
t("C.setMountOwned(false)");
t("C.setMountInheritAttributes(false)");
q("C.getMountForce() SPC C.getMountTrackRotation() SPC C.getMountOwned() SPC C.getMountInheritAttributes()");
q("C.MountForce SPC C.MountTrackRotation SPC C.MountOwned SPC C.MountInheritAttributes");
t("C.dismount()");
t("Loose.dismount()");
q("P.getAllMountedChildren()");

echo("-- mount: refused shapes and objects");
t("C.mount(NoSuch)");
t("C.mount(Plain)");
t("C.mount(P, \"\")");
t("C.mount(P, \"1 1 1\")");
t("C.mount(P, 1)");
q("C.mount(P, \"1 1\", 0, true, true, true, true, 9)");
q("C.getIsMounted() SPC P.getLinkCount()");

echo("-- mount: defaults, snap and refresh");
q("C.mount(P)");
q("C.getMountedParent() == P.getId()");
q("C.getPosition()");
q("C.getMountForce() SPC C.getMountTrackRotation() SPC C.getMountOwned() SPC C.getMountInheritAttributes()");
q("P.getAllMountedChildren() $= (C.getId() @ \" \")");

echo("-- mount: a two-word offset with all five options");
q("C.mount(P, \"1 1\", 2.5, false, false, false, false)");
q("C.getPosition()");
q("C.getMountForce() SPC C.getMountTrackRotation() SPC C.getMountOwned() SPC C.getMountInheritAttributes()");
q("P.getLinkPoint(1)");

echo("-- mount: x and y with options, snapped");
q("C.mount(P, -1, -1, 0, true, true)");
q("C.getPosition()");
q("P.getLinkCount()");

echo("-- setMount options while mounted");
t("C.setMountForce(3)");
t("C.setMountTrackRotation(false)");
t("C.setMountOwned(0)");
t("C.setMountInheritAttributes(false)");
q("C.getMountForce() SPC C.getMountTrackRotation() SPC C.getMountOwned() SPC C.getMountInheritAttributes()");

echo("-- mountToLinkpoint");
t("D.mountToLinkpoint(NoSuch)");
t("D.mountToLinkpoint(Plain, 0)");
q("D.mountToLinkpoint(P, 99)");
q("D.getIsMounted()");
q("D.mountToLinkpoint(P)");
q("D.getPosition()");
q("D.mountToLinkpoint(P, 0)");
q("D.mountToLinkpoint(P, 2, 1.5, false)");
q("D.getMountForce() SPC D.getMountTrackRotation() SPC D.getMountOwned() SPC D.getMountInheritAttributes()");
q("D.getPosition()");
q("D.mountToLinkpoint(P, 2)");

echo("-- children of link points");
q("P.getChildrenOfLinkpoint(2) $= (D.getId() @ \" \")");
q("P.getChildrenOfLinkpoint(3) $= (C.getId() @ \" \")");
q("P.getChildrenOfLinkpoint(0)");
q("P.getChildrenOfLinkpoint(99)");
q("getWordCount(P.getAllMountedChildren())");
q("C.getAllMountedChildren()");

echo("-- dismount");
t("D.dismount()");
q("D.getIsMounted() SPC D.getMountedParent() SPC D.getMountForce()");
q("P.getChildrenOfLinkpoint(2)");
t("D.dismount()");

echo("-- clone: not mounted, fields on request");
C.note = "kept";
$plain = C.clone();
q("$plain.getIsMounted() SPC $plain.getMountedParent() SPC ($plain.getSceneGraph() == World.getId())");
q("$plain.note");
$withFields = C.clone(true);
q("$withFields.getIsMounted() SPC $withFields.note");
q("Loose.clone()");
q("getWordCount(P.getAllMountedChildren())");

echo("-- copy");
new c2dSceneObject(Target);
World.addToScene(Target);
q("Target.copy(NoSuch)");
q("Target.copy(Plain, true)");
P.note = "from P";
q("Target.copy(P)");
q("Target.getSize() SPC \"|\" SPC Target.note");
q("Target.copy(P, true)");
q("Target.note");

echo("-- saveCopy and loadCopy");
new c2dSceneObject(Saved) { Position = "3 4"; Size = "5 6"; Rotation = 30; };
World.addToScene(Saved);
new c2dSceneObject(Restored);
World.addToScene(Restored);
q("Saved.saveCopy(\"copies/saved.copy\")");
q("isFile(\"copies/saved.copy\")");
q("Restored.loadCopy(\"copies/saved.copy\")");
q("Restored.getPosition() SPC \"|\" SPC Restored.getSize() SPC \"|\" SPC Restored.getRotation()");
q("Restored.loadCopy(\"copies/missing.copy\")");
q("Loose.saveCopy(\"copies/loose.copy\")");
q("Loose.loadCopy(\"copies/saved.copy\")");
quit();
