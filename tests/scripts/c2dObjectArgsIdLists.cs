// Id lists: "%d " for every id, no more than 4,095 characters, the ids that
// do not fit left out with a message; the lists of casts.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dSceneGraph(World);
new c2dSceneObject(O) { scenegraph = World; };

echo("-- link point ids");
q("O.getAllLinkpointIDs()");
for (%i = 0; %i < 1100; %i++) O.addLinkPoint(%i / 1100, 0);
q("O.getLinkCount()");
%ids = O.getAllLinkpointIDs();
echo("  length ", strlen(%ids), " words ", getWordCount(%ids), " last [", getWord(%ids, getWordCount(%ids) - 1),
     "] ends in a space ", getSubStr(%ids, strlen(%ids) - 1, 1) $= " ");
O.removeAllLinkPoints();

echo("-- casts");
new c2dSceneObject(Caster) { scenegraph = World; Size = "2 2"; Position = "0 0"; CollisionActiveSend = true;
                             LinearVelocity = "100 0"; };
new c2dSceneObject(Wall) { scenegraph = World; Size = "2 10"; Position = "10 0"; CollisionActiveReceive = true;
                           Immovable = true; };
new c2dSceneObject(Far) { scenegraph = World; Size = "2 10"; Position = "20 0"; CollisionActiveReceive = true;
                          Immovable = true; };
q("Caster.castCollision(0.001)");
%hit = Caster.castCollision(1);
echo("  first ", getWord(%hit, 0) == Wall.getId(), " time ", mFloatLength(getWord(%hit, 1), 3), " at ",
     mFloatLength(getWord(%hit, 2), 3), " ", mFloatLength(getWord(%hit, 3), 3), " normal ", getWords(%hit, 4, 5));
%list = Caster.castCollisionList(1);
echo("  list ", getWord(%list, 0) == Wall.getId(), " ", getWord(%list, 1) == Far.getId(), " words ",
     getWordCount(%list), " ends in a space ", getSubStr(%list, strlen(%list) - 1, 1) $= " ");
q("Caster.castCollisionList(0.001)");

echo("-- more collisions than fit");
for (%i = 0; %i < 900; %i++)
  new c2dSceneObject() { scenegraph = World; Size = "2 2"; Position = "10 0"; CollisionActiveReceive = true;
                         Immovable = true; };
%list = Caster.castCollisionList(1);
echo("  length ", strlen(%list), " words ", getWordCount(%list));
quit();
