// Nested script calls: locals reached by name from inside recursion,
// frames of parent namespaces, objects deleted under a running call,
// parent calls through packages, engine code calling back into script in
// the middle of a call, and tracing of nested calls.
function onExit() {}

echo("-- locals by eval and by built names inside recursion");
function evalRec(%n) {
  %here = "h" @ %n;
  eval("%here = %here @ \"e\";");
  %name = "here";
  %copy = eval("return %" @ %name @ ";");
  %slot[%n] = %n * 3;
  %slot[%n] = %slot[%n] + 1;
  %dyn = %slot[%n];
  %r = "";
  if (%n > 0) %r = evalRec(%n - 1);
  eval("%after = %here @ \"/\" @ %slot" @ %n @ ";");
  return "[" @ %here @ " " @ %copy @ " " @ %dyn @ " " @ %after @ "]" @ %r;
}
echo(evalRec(3));
echo(evalRec(1));
function evalWrites(%n, %acc) {
  eval("%acc = %acc + " @ %n @ ";");
  if (%n > 0) eval("%acc = %acc + evalWrites(" @ (%n - 1) @ ", 0);");
  return %acc;
}
echo(evalWrites(4, 100), " ", evalWrites(0, 7));
function numberCrossing(%x, %depth) {
  if (%depth > 0) return numberCrossing(%x * 2, %depth - 1) @ "," @ %x;
  return %x;
}
echo(numberCrossing(3, 4), " ", numberCrossing(0.1, 2), " ", numberCrossing(999999, 2), " ", numberCrossing("07", 1));
function idOf(%o) { return %o; }
function objectThrough(%o, %depth) {
  if (%depth > 0) return objectThrough(idOf(%o), %depth - 1);
  return %o.getName() @ "/" @ (%o == %o.getId()) @ "/" @ %o.tag;
}
new ScriptObject(NestCarrier) { tag = "carried"; };
echo(objectThrough(NestCarrier, 3), " ", objectThrough(NestCarrier.getId(), 2));
%held = NestCarrier.getId();
%held.tag = "set through an id in a local";
echo(NestCarrier.tag, " ", %held.tag, " ", (%held + 0) == NestCarrier.getId());
NestCarrier.delete();

echo("-- a local found through a parent namespace's frame");
new ScriptObject(NestKid) { class = "NestChild"; superClass = "NestBase"; };
function NestBase::look(%this, %v) { %w = %v @ "b"; return %v @ %w; }
function NestChild::look(%this, %v) {
  %w = "c" @ %v;
  %p = Parent::look(%this, %v @ "p");
  return %w @ "|" @ %p @ "|" @ %v @ "|" @ %w;
}
echo(NestBase::look(NestKid, 0));
echo(NestKid.look(1));
echo(NestKid.look(2), " ", NestBase::look(NestKid, 3), " ", NestKid.look(4));
function NestChild::lookRec(%this, %v) {
  if (%v > 0) return %this.lookRec(%v - 1) @ "," @ %v @ eval("return %v;");
  return Parent::look(%this, "r");
}
function NestBase::lookRec(%this, %v) { return "base" @ %v; }
echo(NestBase::lookRec(NestKid, 8), " ", NestKid.lookRec(2), " ", NestKid.lookRec(1));
NestKid.delete();

echo("-- a callee that deletes its caller's object");
new ScriptObject(NestVictim) { class = "NestVictimClass"; };
function NestVictimClass::selfDestruct(%this) {
  %before = %this.getName();
  %r = killer(%this);
  return %before @ " " @ %r @ " " @ isObject(%this) @ " [" @ %this.getName() @ "]";
}
function killer(%o) { %o.delete(); return "deleted"; }
echo(NestVictim.selfDestruct());
echo(isObject(NestVictim));
new ScriptObject(NestVictim2) { class = "NestVictimClass"; };
function NestVictimClass::deep(%this, %n) {
  if (%n <= 0) { %this.delete(); return "gone"; }
  return %this.deep(%n - 1) @ "," @ %n @ isObject(%this);
}
echo(NestVictim2.deep(3));
echo("[", NestVictim2.deep(1), "]");

echo("-- a method calling Parent:: recursively through a package");
new ScriptObject(NestPk) { class = "NestPkClass"; };
function NestPkClass::walk(%this, %n) {
  if (%n <= 0) return "base";
  return "b" @ %n @ "(" @ %this.walk(%n - 1) @ ")";
}
package NestPackage {
  function NestPkClass::walk(%this, %n) {
    %mine = "p" @ %n;
    %r = Parent::walk(%this, %n);
    return %mine @ "{" @ %r @ "}";
  }
};
echo(NestPk.walk(2));
activatePackage(NestPackage);
echo(NestPk.walk(2));
echo(NestPk.walk(0));
deactivatePackage(NestPackage);
echo(NestPk.walk(1));
NestPk.delete();

echo("-- engine code calling back into script during a call");
function NestCb::onAdd(%this) { echo("  onAdd ", %this.getName(), " depth ", $nestDepth); %this.added = $nestDepth; }
function NestCb::onRemove(%this) { echo("  onRemove ", %this.getName()); }
function makeIn(%n) {
  $nestDepth = %n;
  %local = "L" @ %n;
  if (%n > 0) {
    %o = new ScriptObject("NestCb" @ %n) { class = "NestCb"; };
    %inner = makeIn(%n - 1);
    %got = %o.added;
    %o.delete();
    return %local @ ":" @ %got @ "(" @ %inner @ ")";
  }
  return %local;
}
echo(makeIn(2));
function viaCall(%n) {
  if (%n <= 0) return "bottom";
  %mine = %n * 11;
  %r = call("viaCall", %n - 1);
  return %mine @ "<" @ %r @ ">";
}
echo(viaCall(3));
function scheduledLater(%tag) { echo("  scheduled ", %tag, " ", $nestSeen); }
function schedulesAndRuns(%n) {
  schedule(1, 0, scheduledLater, "t" @ %n);
  $nestSeen = "during " @ %n;
  return %n;
}
echo(schedulesAndRuns(5));

echo("-- tracing of nested calls");
function trInner(%a) { return %a * 2; }
function trMiddle(%a) { return trInner(%a + 1) + 1; }
function trOuter(%a) { %x = trMiddle(%a); return trMiddle(%x) @ "/" @ NestTr.m(%x); }
new ScriptObject(NestTr) { class = "NestTrClass"; };
function NestTrClass::m(%this, %v) { return trInner(%v) - 1; }
trace(true);
echo(trOuter(1));
trace(false);
NestTr.delete();

echo("-- arguments too many, too few, and methods of deleted objects");
function nArgs(%a, %b) { return "[" @ %a @ "|" @ %b @ "]"; }
function passOn(%x) { return nArgs(%x) @ nArgs(%x, %x, %x) @ nArgs(); }
echo(passOn(9));
new ScriptObject(NestGone) { class = "NestGoneClass"; };
function NestGoneClass::hello(%this) { return "hello"; }
NestGone.delete();
function callsGone(%o) { return "[" @ %o.hello() @ "]"; }
echo(callsGone("NestGone"));

function finish() { echo("finished"); quit(); }
schedule(5, 0, finish);
