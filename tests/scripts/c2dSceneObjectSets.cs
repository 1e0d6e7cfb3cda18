// Scene object sets and groups in the real program: the cached area and its
// centre, set-wide moves, resizes, rotations, flips, layers and graph groups;
// exclusive group membership moving between groups and scene graphs, the
// self and parent refusals, the callbacks, mount numbering on write; a set
// whose members have no area refusing a resize, and sets that hold each
// other.
function onExit() {}

new c2dSceneGraph(World);
new c2dSceneGraph(Other);

function box(%name, %x, %y) {
  %o = new c2dSceneObject(%name) { Size = "10 10"; };
  %o.setPosition(%x, %y);
  World.addToScene(%o);
  return %o;
}
function show(%label, %o) { echo("  ", %label, " ", %o.getPosition(), " | ", %o.getSize(), " | ", %o.getRotation()); }
// Turned positions to three decimals, so rounding in the last digit does not show.
function turned(%label, %o) {
  %p = %o.getPosition();
  echo("  ", %label, " ", mFloatLength(getWord(%p, 0), 3), " ", mFloatLength(getWord(%p, 1), 3), " | ",
       %o.getRotation());
}
function showSet(%s) {
  echo("  set ", %s.getPosition(), " | ", %s.getSize(), " | ", %s.getRotation());
}

echo("-- area and centre");
%a = box(A, 0, 0);
%b = box(B, 20, 0);
new c2dSceneObjectSet(Pair);
Pair.add(A);
Pair.add(B);
showSet(Pair);
echo("  ", Pair.getPositionX(), " ", Pair.getPositionY(), " ", Pair.getWidth(), " ", Pair.getHeight());
Pair.setPositionX(0);
show(A, A);
show(B, B);
showSet(Pair);

echo("-- a member moving on its own leaves the cached area");
A.setPosition(-100, 0);
showSet(Pair);
A.setPosition(-10, 0);

echo("-- resize");
Pair.setPositionX(10);
Pair.setWidth(60);
show(A, A);
show(B, B);
showSet(Pair);
Pair.setHeight(20);
show(A, A);
show(B, B);
showSet(Pair);

echo("-- rotation");
A.setSize(10, 10);
B.setSize(10, 10);
A.setPosition(0, 0);
B.setPosition(20, 0);
Pair.remove(B);
Pair.add(B);
Pair.setRotation(90);
turned(A, A);
turned(B, B);
echo("  set rotation ", Pair.getRotation());
Pair.setRotation(90);
turned(A, A);
echo("  again: ", Pair.getRotation());
Pair.remove(B);
echo("  one member gives its own: ", Pair.getRotation(), " (", A.getRotation(), ")");
Pair.add(B);
echo("  adding resets: ", Pair.getRotation());

echo("-- flips");
A.setRotation(0);
B.setRotation(0);
A.setPosition(0, 0);
B.setPosition(20, 5);
Pair.remove(B);
Pair.add(B);
Pair.setFlipX(0);
echo("  ", A.getPosition(), " ", A.getFlip(), " | ", B.getPosition(), " ", B.getFlip(), " | ", Pair.getFlipX());
Pair.setFlipX(1);
echo("  ", A.getPosition(), " ", A.getFlip(), " | ", B.getPosition(), " ", B.getFlip(), " | ", Pair.getFlipX());
Pair.setFlipY(1);
echo("  ", A.getPosition(), " ", A.getFlip(), " | ", B.getPosition(), " ", B.getFlip(), " | ", Pair.getFlipY());

echo("-- layers and graph groups");
A.setGraphGroup(2);
B.setGraphGroup(3);
echo("  mixed: ", Pair.getGraphGroup());
Pair.setGraphGroup(2);
echo("  all 2: ", Pair.getGraphGroup(), " ", A.getGraphGroup(), " ", B.getGraphGroup());
Pair.setLayer(40);
echo("  layer 40 stored: ", A.getLayer(), " ", B.getLayer());
Pair.setLayer(5);
echo("  layer 5: ", Pair.getLayer(), " ", A.getLayer(), " ", B.getLayer());

echo("-- groups");
function Team::onAdd(%this) { echo("  onAdd ", %this.getName()); }
function Team::onRemove(%this) { echo("  onRemove ", %this.getName()); }
new c2dSceneObjectGroup(Red) { class = Team; };
new c2dSceneObjectGroup(Blue) { class = Team; };
new c2dSceneObjectGroup(Inner);
Red.add(Red);
Red.add(Inner);
Inner.add(Red);
echo("  Red ", Red.getCount(), " Inner ", Inner.getCount());
%c = new c2dSceneObject(C) { Size = "2 2"; };
World.addToScene(Red);
echo("  Red in World: ", World.isMember(Red), " C scene ", C.getSceneGraph());
Inner.add(C);
echo("  C joins the group's scene: ", C.getSceneGraph() == World.getId(), " World holds it directly ", World.isMember(C));
Blue.add(C);
echo("  C in Blue ", Blue.isMember(C), " Inner ", Inner.isMember(C), " scene still World ", C.getSceneGraph() == World.getId());
Inner.remove(C);
echo("  removing from the wrong group: Blue still ", Blue.isMember(C));
Other.addToScene(Blue);
echo("  Blue moved: C scene Other ", C.getSceneGraph() == Other.getId());
Other.removeFromScene(Blue);
echo("  Blue out of Other: C scene ", C.getSceneGraph(), " still in Blue ", Blue.isMember(C));
Other.removeFromScene(Blue);

echo("-- an object leaving its scene leaves its group there");
Red.add(C);
echo("  C in Red ", Red.isMember(C), " scene World ", C.getSceneGraph() == World.getId());
World.removeFromScene(C);
echo("  Red ", Red.isMember(C), " scene ", C.getSceneGraph());

echo("-- a group outlives its scene graph");
new c2dSceneGraph(Brief);
Brief.addToScene(Blue);
Brief.delete();
%d = new c2dSceneObject(D);
Blue.add(D);
echo("  D scene after the scene went: ", D.getSceneGraph());

echo("-- deleting a group leaves its members");
Blue.add(C);
Blue.delete();
echo("  C alive ", isObject(C), " D alive ", isObject(D));
Red.add(C);
echo("  C joins another group: ", Red.isMember(C));
new ScriptObject(Plain);
Red.add(Plain);
Plain.delete();
echo("  a plain member deleted leaves: ", Red.getCount());

echo("-- a member's callback deletes its group while the group joins a scene");
function Doomed::onAddToScene(%this, %scene) {
  echo("  onAddToScene ", %this.getName());
  if (isObject(Fragile)) Fragile.delete();
}
new c2dSceneObjectGroup(Fragile);
Fragile.add(new c2dSceneObject(H1) { class = Doomed; });
Fragile.add(new c2dSceneObject(H2) { class = Doomed; });
Other.addToScene(Fragile);
echo("  Fragile ", isObject(Fragile), " H1 in Other ", H1.getSceneGraph() == Other.getId(), " H2 scene ",
     H2.getSceneGraph());

echo("-- mount numbering on write");
new c2dSceneObjectGroup(Saved);
%e = new c2dSceneObject(E);
%f = new c2dSceneObject(F) { mountID = "1"; };
%g = new c2dSceneObject(G);
Saved.add(E);
Saved.add(F);
Saved.add(G);
Saved.save("group.cs");
echo("  ", E.mountID, " ", F.mountID, " ", G.mountID);

echo("-- no area to scale");
new c2dSceneObjectSet(Loose);
Loose.add(new c2dSceneObject(L1) { Size = "4 4"; });
Loose.add(new c2dSceneObject(L2) { Size = "4 4"; });
Loose.setWidth(10);
echo("  ", L1.getSize(), " ", L1.getPosition(), " | ", Loose.getSize());
new c2dSceneObjectSet(Empty);
Empty.setWidth(10);
Empty.setRotation(30);
echo("  empty: ", Empty.getSize(), " ", Empty.getRotation(), " ", Empty.getGraphGroup());

echo("-- sets holding each other");
new c2dSceneObjectSet(Ring1);
new c2dSceneObjectSet(Ring2);
Ring1.add(Ring2);
Ring2.add(Ring1);
Ring1.add(A);
Ring2.add(B);
showSet(Ring1);
showSet(Ring2);
Ring1.setPositionX(10);
show(A, A);
show(B, B);
Ring1.setLayer(7);
echo("  layers ", A.getLayer(), " ", B.getLayer(), " ", Ring2.getLayer());

echo("-- deleting");
A.delete();
showSet(Pair);
Red.delete();
World.delete();
quit();
