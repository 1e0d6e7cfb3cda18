// Hostile callbacks that delete what the engine is still using: copies whose
// field copy ticks the copy into the scene, setters whose position target
// callback deletes the object, a path's start-node placement deleting the
// path, a mount's snap deleting the parent, a moving trigger deleting itself
// from its own contact, and an attached scene window whose resize deletes
// objects mid-walk. Each must end with a clean result, never freed memory.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World);

// ---- copies ---------------------------------------------------------------
// A copy made by cloneWithBehaviors joins the scene through its "scenegraph"
// field; lying on its source, it raises the source's "onCollision".
function Source::onCollision(%this, %other) {
  echo("  Source onCollision (", $onHit, ")");
  switch$ ($onHit) {
    case "deleteSource": %this.delete();
    case "clearScene": World.clearScene();
  }
}
function source() {
  %s = new c2dSceneObject(S) { class = Source; scenegraph = World; Position = "0 0"; Size = "4 4";
    CollisionActiveSend = true; CollisionActiveReceive = true; CollisionCallback = true; UsesPhysics = true; };
  %s.extra = "copied";
  return %s;
}
function report(%what, %copy) {
  %count = World.getSceneObjectCount();
  echo(%what, ": copy ", %copy ? "made" : "none", ", source ", isObject(S) ? "alive" : "gone", ", ", %count,
       " in the scene");
  if (isObject(%copy) && %copy != 0) echo("  copy's extra field [", %copy.extra, "] in ", %copy.scenegraph);
}

for (%i = 0; %i < 3; %i++) {
  $onHit = getWord("none deleteSource clearScene", %i);
  echo("-- cloneWithBehaviors, onCollision: ", $onHit);
  World.clearScene();
  source();
  report("cloneWithBehaviors", S.cloneWithBehaviors());
}

// The copy's own "onAdd" (it has its source's class) deletes the source:
// the copy stands, made whole before, and the source is not read again.
function Source::onAdd(%this) {
  if (!$deleteOnAdd || !isObject(S) || %this == S.getId()) return;
  echo("  the copy's onAdd deletes its source");
  S.delete();
}
echo("-- cloneWithBehaviors, the copy's onAdd deletes the source");
World.clearScene();
source();
$deleteOnAdd = true;
report("cloneWithBehaviors", S.cloneWithBehaviors());
$deleteOnAdd = false;

// clone and copy place the copy in the scene themselves: the field copy
// leaves it there instead of taking it out and ticking it in again.
for (%i = 0; %i < 2; %i++) {
  $onHit = getWord("deleteSource clearScene", %i);
  echo("-- clone(true), onCollision: ", $onHit);
  World.clearScene();
  source();
  report("clone", S.clone(true));
  echo("-- copy(S, true), onCollision: ", $onHit);
  World.clearScene();
  source();
  %target = new c2dSceneObject(T) { scenegraph = World; Position = "40 0"; };
  %ok = T.copy(S, true);
  echo("copy: ", %ok, ", source ", isObject(S) ? "alive" : "gone", ", T ", isObject(T) ? "alive" : "gone");
  if (isObject(T)) echo("  T's extra field [", T.extra, "] at ", T.getPosition());
}
World.clearScene();

// ---- setters raising a position target's callback ---------------------------
function Mover::onPositionTarget(%this) {
  echo("  onPositionTarget ", %this.getName(), ": deleting ", $victim.getName());
  $victim.delete();
}
function mover(%name) {
  %m = new c2dSceneObject(%name) { class = Mover; scenegraph = World; UsesPhysics = true; };
  %m.setPositionTarget("5 5", true, true, true, 0.5);
  return %m;
}
echo("-- setPosition onto the target, the callback deletes the object");
$victim = mover(A);
A.setPosition("5 5");
echo("A ", isObject(A));
echo("-- setArea around the target, the callback deletes the object");
$victim = mover(B);
B.setArea("4 4 6 6");
echo("B ", isObject(B));
echo("-- the Position field, the callback deletes the object");
$victim = mover(C);
C.Position = "5 5";
echo("C ", isObject(C));

echo("-- a path sends its new rider to the start node; the callback deletes the path");
new c2dPath(Track) { scenegraph = World; };
Track.addNode("5 5");
Track.addNode("20 5");
$victim = Track;
mover(D);
Track.attachObject(D, 10, 1, 0, 1, "WRAP", 0, true);
echo("Track ", isObject(Track), ", D ", isObject(D), " on a path ", D.getAttachedToPath() != 0 ? "yes" : "no");

echo("-- a mount snaps the rider onto its target; the callback deletes the parent");
new c2dSceneObject(Parent) { scenegraph = World; Position = "5 5"; };
$victim = Parent;
mover(E);
%id = E.mount(Parent, "0 0", 0, true, true);
echo("mount ", %id, ", Parent ", isObject(Parent), ", E ", isObject(E), " mounted ", E.getIsMounted());
World.clearScene();

// ---- a moving trigger and a contact whose callback deletes ---------------------
function Gate::onCollision(%this, %other) {
  %doomed = $gateDeletes $= "itself" ? %this : %other;
  echo("  Gate onCollision: deleting ", %doomed.getName());
  %doomed.delete();
}
function runTrigger(%what) {
  $gateDeletes = %what;
  echo("-- a moving trigger runs into a body whose onCollision deletes ", %what);
  new c2dSceneObject(Pillar) { class = Gate; scenegraph = World; Position = "4 0"; Size = "2 2";
    CollisionActiveReceive = true; CollisionCallback = true; };
  new c2dTrigger(Runner) { scenegraph = World; Position = "0 0"; Size = "2 2"; UsesPhysics = true;
    LinearVelocity = "200 0"; };
  $ticks = 0;
  World.UseUpdateCallback = true;
}
function World::onUpdateSceneTick(%this) {
  $ticks++;
  if ($ticks < 3) return;
  echo("after 3 ticks: Runner ", isObject(Runner), ", Pillar ", isObject(Pillar));
  World.UseUpdateCallback = false;
  World.clearScene();
  if ($gateDeletes $= "itself")
    runTrigger("the trigger");
  else
    done();
}
runTrigger("itself");

function done() {
  echo("-- done");
  quit();
}
