// Calls whose arguments are all computed numbers, on the direct paths and
// beside them: recursive and outermost callees, exact and inexact floats,
// integers, a global parameter, missing and extra arguments, nested calls,
// engine functions and methods given such numbers, a function not yet
// defined, the trace, and runs abandoned with such calls half built.
function onExit() {}

function show(%a, %b, %c) { return "[" @ %a @ "|" @ %b @ "|" @ %c @ "]"; }
function twice(%n) { return %n * 2; }
function sum(%n) { if (%n <= 0) return 0; return %n + sum(%n - 1); }
function setGlobal($typedGlobal, %v) { return $typedGlobal @ "/" @ %v; }
function nearly(%x) { %t = %x; return %t @ ":" @ (%t + 0); }

echo("-- numbers as they read");
%i = 3;
%f = 0.5;
echo(show(%i + 1, %f * 3, %i / 3));
echo(show(%f + 0.1, 1 / 3, 16777216 * 2 + 1));
echo(show(-%f * 0, 1e20 * 10, %i - 10));
echo(show(%i + 1, %i + 2), " ", show(%i + 1, %i + 2, %i + 3, %i + 4));
echo(show(), " ", show(%i * 1));
echo("nearly ", nearly(%f + 0.1), " ", nearly(0.7 * 3), " ", nearly(2147483647 + 1));
echo("sum ", sum(%i + 7), " twice ", twice(twice(%i + 1) + 1), " ", twice(sum(%i) - 1) @ "!");
echo("global ", setGlobal(%i + 0.25, %i - 1), " ", $typedGlobal);
echo("text around ", "a" @ twice(%i + 0) @ "b" SPC twice(%f + 0) TAB "c");
%s = "x" @ twice(%i + 1);
echo("stored ", %s, " ", strlen(twice(%i + 1) @ ""));

echo("-- engine functions and methods");
echo("engine ", mAbs(%i - 10), " ", mFloor(%f * 5) + 1, " ", getWord("a b c d", %i - 1), " ", strlen(%i * 100));
echo("int result used as number ", mAbs(%i - 10) + mFloor(%f * 5));
for (%k = 0; %k < 3; %k++) echo("engine inside a call ", twice(mAbs(%k - 10) + 1), " ", mAbs(twice(%k + 1) - 5));
%o = new ScriptObject(NumberHolder) { class = "NumberTarget"; };
%id = %o.getId();
function NumberTarget::scale(%this, %v) { return (%this == NumberHolder.getId()) @ " " @ %v * 10; }
echo("method on a computed id ", (%id + 0).scale(%f + 1), " ", (%id * 1).getName());
echo("method on a missing id [", (%i + 999996).scale(1 + 1), "]");
%o.delete();

echo("-- a function defined later");
function callLater(%v) { return notYetThere(%v + 1, %v + 2); }
echo("before [", callLater(%i), "]");
function notYetThere(%a, %b) { return %a * %b; }
echo("after ", callLater(%i), " ", callLater(%i + 1));

echo("-- the trace");
trace(true);
echo(twice(%i + 0.5));
trace(false);
echo("trace off ", twice(%i + 0.5));

echo("-- abandoned runs");
function deeper(%n) { return deeper(%n + 1) + 1; }
function halfBuilt(%n) { return show(%n + 1, deeper(%n + 0) + 1, %n + 3); }
function afterRunaway() {
  %i = 3;
  echo("after runaway ", show(%i + 1, twice(%i + 1), sum(%i + 0)));
  schedule(1, 0, afterHalfBuilt);
  echo("half built [", halfBuilt(%i * 1), "]");
  echo("not reached: the run was abandoned");
}
function afterHalfBuilt() {
  %i = 3;
  echo("after half built ", show(%i + 1, twice(%i + 1), sum(%i + 0)), " ", "a" @ twice(%i + 1));
  quit();
}
schedule(1, 0, afterRunaway);
echo("runaway [", deeper(%i + 0), "]");
echo("not reached: the run was abandoned");
