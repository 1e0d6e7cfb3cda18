// Script-to-script calls: arguments and results that are numbers near the
// limit of exact text, texts that look like numbers, missing and extra
// arguments, a global parameter, recursion through eval, tracing.
function onExit() {}
function id(%x) { return %x; }
function probe(%x) {
  return "[" @ %x @ "] +0=" @ (%x + 0) @ " *1=" @ (%x * 1) @ " |0=" @ (%x | 0) @ " ==1e6=" @ (%x == 1000000) @ " $=5=" @ (%x $= "5");
}
function half(%x) { return %x / 2; }
function dec(%x) { return %x - 1; }
function inc(%x) { return %x + 1; }

echo("-- literal arguments");
echo(probe(999999));
echo(probe(1000000));
echo(probe(1000001));
echo(probe(-999999));
echo(probe(-1000000));
echo(probe(0.1));
echo(probe(-0));
echo(probe("-0"));
echo(probe(16777217));
echo(probe(2147483648));
echo(probe(3.5));
echo(probe("05"));
echo(probe(" 5"));
echo(probe("1e3"));
echo(probe("0x10"));
echo(probe(""));
echo(probe("abc"));

echo("-- computed arguments");
echo(probe(999998 + 1));
echo(probe(999999 + 1));
echo(probe(1000000 + 1));
echo(probe(-999998 - 1));
echo(probe(-999999 - 1));
echo(probe(16777216 + 1));
echo(probe(1 / 3));
echo(probe(0 * -1));
echo(probe(0.5 + 0.5));
echo(probe(2147483647 | 0));
echo(probe(7 % 3));
%n = 999999;
echo(probe(%n));
echo(probe(%n + 1));
echo(probe(%n - 1999998));
%n = 16777217;
echo(probe(%n));
echo(probe(%n - 0));

echo("-- computed results");
for (%i = 0; %i < 4; %i++) {
  %v = getWord("999999 1000000 1000001 16777217", %i);
  echo(%v, ": ", inc(%v), " ", dec(%v), " ", half(%v), " ", inc(%v) + 0, " ", dec(inc(%v)), " ", id(%v) * 2);
}
echo(inc(-1), " ", dec(0), " ", half(1), " ", half(-1), " ", half(3), " ", inc(0.1), " ", id(1e6), " ", id(1e6 + 1));
echo(inc(999998) $= "999999", " ", inc(999999) $= "1e+06", " ", dec(-999999) $= "-1e+06");

echo("-- missing and extra arguments");
function three(%a, %b, %c) { return "[" @ %a @ "][" @ %b @ "][" @ %c @ "] " @ (%a + %b + %c); }
echo(three(1, 2, 3));
echo(three(4));
echo(three());
echo(three(1, 2, 3, 4, 5));
echo(three(7, "x"));

echo("-- a global parameter");
$gp = "before";
function setsGlobal($gp, %y) { return $gp @ "/" @ %y; }
echo(setsGlobal(12, 13), " ", $gp);
echo(setsGlobal(), " [", $gp, "]");
echo(setsGlobal(1000001), " ", $gp, " ", $gp + 1);

echo("-- recursion keeps each call's locals");
function deep(%n) { %x = %n * 10; %y = "t" @ %n; if (%n > 0) deep(%n - 1); return %x @ %y; }
echo(deep(5));
function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }
echo(fib(20), " ", fib(0), " ", fib(1), " ", fib(-3), " ", fib("10"), " ", fib(" 10"), " ", fib(10.5));

echo("-- recursion through eval");
function viaEval(%n) {
  if (%n <= 0) return 0;
  %mine = %n;
  %r = %n + eval("return viaEval(" @ %n - 1 @ ");");
  return %r @ ":" @ %mine;
}
echo(viaEval(4));
function evalNamesLocal(%a) { eval("%a = %a + 1;"); %b = "%a"; return %a @ " " @ %b; }
echo(evalNamesLocal(999999), " ", evalNamesLocal(5));
function dynamicLocal(%k) { %v[%k] = %k * 2; return %v[%k] @ " " @ %v3; }
echo(dynamicLocal(3));

echo("-- a local left from the last call");
function remembers(%set) { if (%set) %kept = "kept"; return "[" @ %kept @ "]"; }
echo(remembers(1), remembers(0), remembers(0));

echo("-- methods");
new ScriptObject(CallPathObj);
function CallPathObj::twice(%this, %v) { return %v * 2; }
function CallPathObj::back(%this, %v) { return %v; }
echo(CallPathObj.twice(499999.5), " ", CallPathObj.twice(500000), " ", CallPathObj.back(16777217), " ", CallPathObj.back(" 5"));
CallPathObj.delete();

echo("-- recursive frames taken again by other functions");
function pa(%a, %b) { if (%a <= 0) return qa(%b, 2); return pa(%a - 1, %b @ %a); }
function qa(%b, %a) { if (%a <= 0) return "<" @ %b @ ">"; return qa(%b @ "q", %a - 1); }
echo(pa(3, "s"), " ", pa(1, "t"), " ", qa("u", 1));
function onlyParams(%n) { if (%n <= 0) return eval("return \"e\" @ %n;"); return onlyParams(%n - 1) @ %n; }
echo(onlyParams(3), " ", onlyParams(2));
function sometimesLocal(%n) {
  if (%n == 2) %only = "two";
  %seen = "[" @ %only @ "]";
  if (%n > 0) %seen = %seen @ sometimesLocal(%n - 1);
  return %seen;
}
echo(sometimesLocal(3), " ", sometimesLocal(1), " ", sometimesLocal(3));
function noArgs() { if ($noArgsDepth++ >= 3) return "end"; return noArgs() @ $noArgsDepth; }
$noArgsDepth = 0;
echo(noArgs());

echo("-- a recursive method beside a parent namespace's frame");
new ScriptObject(CallPathKid) { class = "CallPathChild"; superClass = "CallPathBase"; };
function CallPathBase::rec(%this, %n) { return "base" @ %n; }
function CallPathChild::rec(%this, %n) {
  if (%n <= 0) return "0";
  return %n @ "," @ %this.rec(%n - 1) @ "," @ %n;
}
echo(CallPathKid.rec(3));
echo(CallPathKid.rec(2));
echo(CallPathBase::rec(CallPathKid, 9));
echo(CallPathKid.rec(3));
function CallPathChild::depth(%this, %n) { if (%n <= 0) return Parent::depth(%this, 7); return %this.depth(%n - 1) @ %n; }
function CallPathBase::depth(%this, %n) { return "b" @ %n; }
echo(CallPathKid.depth(3), " ", CallPathKid.depth(3));
CallPathKid.delete();

echo("-- tracing");
trace(true);
echo(fib(3));
echo(three(999999, 1000001));
trace(false);
quit();
