// Loop and test shapes the evaluator runs as one step each (a variable
// changed by a constant, a variable compared with a constant before a
// jump), with their variables changed from outside the shape, over texts,
// floats near 2^24 and counts crossing the integer and float forms; and
// deep recursion whose frames hold locals of the same names.
function onExit() {}

echo("-- a loop variable changed by eval");
function evalInLoop() {
  %s = "";
  for (%i = 0; %i < 10; %i++) {
    if (%i == 2) eval("%i = 7;");
    %s = %s @ %i @ " ";
  }
  for (%j = 0; %j < 6; %j++) { eval("%j++;"); %s = %s @ "j" @ %j @ " "; }
  return %s @ "| " @ %i @ " " @ %j;
}
echo(evalInLoop());

echo("-- globals changed by a called function");
function bumpGlobal() { $gLoop += 2; $gSeen = $gSeen @ $gLoop @ " "; }
$gSeen = "";
for ($gLoop = 0; $gLoop < 10; $gLoop++) bumpGlobal();
echo($gSeen, "| ", $gLoop);

echo("-- a callee's locals of the same names");
function innerLoop(%n) { %s = ""; for (%i = 10; %i < 10 + %n; %i++) %s = %s @ %i; return %s; }
function outerLoop() {
  %s = "";
  for (%i = 0; %i < 3; %i++) %s = %s @ "[" @ %i @ ":" @ innerLoop(%i) @ "]";
  return %s @ " " @ %i;
}
echo(outerLoop());
function Looper::count(%this, %n) { for (%i = 0; %i < %n; %i++) %c++; return %c @ "/" @ %i; }
function Looper::twice(%this) { %i = 5; %c = 1; return %this.count(3) @ " " @ %this.count(2) @ " " @ %i @ %c; }
%lo = new ScriptObject() { class = "Looper"; };
echo(%lo.twice());
%lo.delete();

echo("-- texts in loops");
function textLoop() {
  %t = "abc"; %t++;
  %u = "x"; %n = 0;
  for (%v = "abc"; %v < 3; %v++) %n++;
  %w = " 5"; %w += 1;
  %h = "0x10"; %h++;
  %e = "1e3"; %e -= 1;
  %z = ""; %z *= 3;
  return %t @ " " @ %n @ " " @ %v @ " " @ %w @ " " @ %h @ " " @ %e @ " [" @ %z @ "]";
}
echo(textLoop());

echo("-- floats near 2^24");
function nearLimit() {
  %f = 16777213; %s = "";
  for (%k = 0; %k < 6; %k++) { %f++; %s = %s @ %f - 16777200 @ " "; }
  %g = -16777214; for (%k = 0; %k < 4; %k++) { %g -= 1; %s = %s @ %g + 16777200 @ " "; }
  %h = 16777216; %h += 0.5; %s = %s @ %h - 16777216 @ " ";
  %q = 0; for (%k = 0; %k < 10; %k++) %q += 0.1;
  %s = %s @ %q @ " " @ (%q == 1) @ " " @ (%q < 1);
  %m = 3; %m *= 16777217; %s = %s @ " " @ %m - 50331600;
  %d = 7; %d /= 2; %s = %s @ " " @ %d;
  return %s;
}
echo(nearLimit());

echo("-- counts crossing the integer and float forms");
function crossForms() {
  %c = 999998; %s = "";
  for (%k = 0; %k < 3; %k++) { %c++; %s = %s @ %c @ "," @ (%c | 0) @ " "; }
  for (%x = 999998; %x < 1000001; %x++) %s = %s @ "x" @ %x @ " ";
  %big = 2147483646; %big++; %big++; %big++;
  %s = %s @ %big @ "," @ (%big | 0) @ " ";
  %neg = -2147483647; %neg -= 2; %s = %s @ %neg @ "," @ (%neg | 0) @ " ";
  %inf = 5; %inf /= 0; %s = %s @ %inf @ " ";
  %nan = 0; %nan /= 0; %s = %s @ %nan @ "," @ (%nan | 0) @ " ";
  %runs = 0; for (%k = %nan; %k < 3; %k++) %runs++;
  %s = %s @ "nan loop " @ %runs @ " ";
  %huge = 1e38; %huge *= 10; %s = %s @ %huge @ " ";
  %i = 7; %i -= 0.5; %s = %s @ %i @ "," @ (%i | 0);
  return %s;
}
echo(crossForms());

echo("-- every comparison before a jump");
function compares(%v) {
  %s = "";
  if (%v == 3) %s = %s @ "eq ";
  if (%v != 3) %s = %s @ "ne ";
  if (%v < 3) %s = %s @ "lt ";
  if (%v <= 3) %s = %s @ "le ";
  if (%v > 3) %s = %s @ "gt ";
  if (%v >= 3) %s = %s @ "ge ";
  while (%v < 3) %v++;
  while (%v >= 3.5) %v -= 1;
  return %s @ %v;
}
echo(compares(2), " | ", compares(3), " | ", compares(4), " | ", compares("3.0"), " | ", compares("x"));

echo("-- bound engine variables in loops");
for ($timeScale = 1; $timeScale < 2; $timeScale += 0.25) $tsSeen = $tsSeen @ $timeScale @ " ";
echo($tsSeen, "| ", $timeScale);
$timeScale = 1;
for ($frameSkip = 0; $frameSkip < 3; $frameSkip++) $fsSeen = $fsSeen @ $frameSkip @ " ";
echo($fsSeen, "| ", $frameSkip);
$frameSkip = 0;

echo("-- undefined loop variables, with the warning on");
$Con::warnUndefinedVariables = 1;
function undefinedLoop() { for (; %u < 2; %u++) %n++; return %u @ %n; }
echo(undefinedLoop());
$Con::warnUndefinedVariables = 0;

echo("-- top-level loops");
%top = 0;
for (%tl = 0; %tl < 4; %tl++) %top += 2;
echo(%top, " ", %tl);

echo("-- deep recursion with locals of the same names");
function deep(%n) {
  %a = %n; %b = %n * 2;
  for (%i = 0; %i < 2; %i++) %c++;
  if (%n > 0) %r = deep(%n - 1); else %r = 0;
  // This call's locals are still its own.
  if (%a != %n || %b != %n * 2 || %i != 2 || %c != 2) return %r + 1;
  return %r;
}
echo("mismatches: ", deep(300));
function deepEval(%n) {
  %mine = %n;
  if (%n > 0) eval("%got = deepEval(" @ %n - 1 @ ");");
  return %mine == %n ? %n + %got : "lost";
}
echo("through eval: ", deepEval(50));

quit();
