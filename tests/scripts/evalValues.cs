// Values and locals on the evaluator's fast paths: recursion whose frames
// hold locals of the same names, calls through eval, dynamic local names,
// 32-bit number forms, texts that look like numbers, object ids in locals,
// fields with and without indexes, packages and Parent:: in recursion.
function onExit() {}

echo("-- recursion with locals of the same names");
function sumDown(%n) {
  %here = %n * 10;
  if (%n <= 0) return %here;
  %below = sumDown(%n - 1);
  // %here must still be this call's own value.
  return %here @ "," @ %below;
}
echo(sumDown(4));
function countLocal(%n) { %k++; if (%n > 0) countLocal(%n - 1); return %k; }
echo("fresh local each level: ", countLocal(3));

echo("-- a function that calls itself through eval");
function evalDown(%n) {
  if (%n <= 0) return "end";
  %r = eval("return evalDown(" @ (%n - 1) @ ");");
  return %n @ ">" @ %r;
}
echo(evalDown(3));
function evalLocal(%v) { eval("%w = %v + 1;"); return %w; }
echo("eval sees locals: ", evalLocal(41));

echo("-- locals named dynamically");
function dynNames(%n) {
  for (%i = 0; %i < %n; %i++) %a[%i] = %i * %i;
  %s = "";
  for (%i = 0; %i < %n; %i++) %s = %s @ %a[%i] @ " ";
  %s = %s @ "/" @ %a2 @ "/" @ %a["3"];
  if (%n > 1) %s = %s @ " | " @ dynNames(%n - 1);
  return %s;
}
echo(dynNames(4));

echo("-- numbers as 32-bit values");
%big = 16777217;
echo("16777217 kept: ", %big, " plus zero: ", %big + 0, " stored sum: ", (%f = %big + 0));
%f = 16777216; %f += 1;
echo("float var +1: ", %f);
%i = 16777216; %i++;
echo("int ++: ", %i);
echo("huge int: ", 2147483647 + 1, " ", 4294967296 | 0, " ", 9999999999 % 7, " ", -2147483648 - 1);
echo("%g forms: ", 1000000, " ", 999999, " ", 123456789, " ", 0.1 + 0.2, " ", 1/3, " ", -0.0, " ", 1e20, " ", 0 - 5.5);
echo("division: ", 7 / 2, " ", -7 / 2, " ", 1 / 0, " ", 0 / 0);
function half(%x) { return %x / 2; }
echo("through calls: ", half(3), " ", half(half(half(1000001))), " ", half(16777217));

echo("-- texts that look like numbers");
%texts = "0x10 1e3 5 -0 007 +3 3.50 .5 1e309 12345678901";
for (%j = 0; %j < getWordCount(%texts); %j++) {
  %t = getWord(%texts, %j);
  echo("'", %t, "' + 0 = ", %t + 0, " | int: ", %t | 0, " | == same: ", %t == %t + 0);
}
%sp = " 5";
echo("' 5' + 1 = ", %sp + 1, " | ' 5' | 0 = ", %sp | 0, " | text kept: '", %sp, "'");
function echoArg(%v) { return "[" @ %v @ "]"; }
echo(echoArg("0x10"), echoArg(" 5"), echoArg("1e3"), echoArg(007), echoArg(1e3));

echo("-- object ids held in locals across deletions");
function idAfterDelete() {
  %o = new ScriptObject() { v = 7; };
  %id = %o;
  %before = %o.v;
  %o.delete();
  %after = isObject(%id) ? "alive" : "gone";
  return %before @ " " @ %after @ " [" @ %id.v @ "]";
}
echo(idAfterDelete());

echo("-- fields with and without indexes");
%obj = new ScriptObject() { n = 1; };
for (%k = 0; %k < 3; %k++) { %obj.n = %obj.n + 1; %obj.slot[%k] = %k * 2; }
%obj.slot["x", 1] = "xy";
echo(%obj.n, " ", %obj.slot0, " ", %obj.slot[1], " ", %obj.slot2, " ", %obj.slot["x", 1], " [", %obj.slotx_1, "]");
%obj.pos = "1 2 3";
%obj.pos.y = 9;
echo(%obj.pos, " ", %obj.pos.z, " ", %obj.N);
%obj.delete();

echo("-- packages and Parent:: in recursion");
function Walker::step(%this, %n) { if (%n <= 0) return "base"; return "W" @ %n @ "(" @ %this.step(%n - 1) @ ")"; }
package WalkerPkg {
  function Walker::step(%this, %n) { return "P" @ %n @ ":" @ Parent::step(%this, %n); }
};
%w = new ScriptObject() { class = "Walker"; };
echo(%w.step(2));
activatePackage(WalkerPkg);
echo(%w.step(2));
deactivatePackage(WalkerPkg);
echo(%w.step(1));
%w.delete();

quit();
