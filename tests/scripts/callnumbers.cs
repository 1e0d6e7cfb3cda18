// Numbers crossing script calls: arguments, results, implicit results left
// on top, conversions of results to integers, texts that must keep their
// "%g" / "%d" form, object ids held as numbers, globals as parameters.
function onExit() {}

echo("-- results read as numbers and as texts");
function sum(%a, %b) { return %a + %b; }
function modOf(%a, %m) { return %a % %m; }
function negOne() { return 0 - 1; }
function negZero() { return 0 * -1; }
function third(%x) { return %x / 3; }
function big() { return 1000000 + 1; }
function intLocal() { %i = 7 % 4; return %i; }
function floatLocal() { %f = 2.5; %f++; return %f; }
echo(sum(2, 3) + 1, " ", sum(2, 3) @ "x", " ", sum(2, 3) $= "5", " ", sum(0.5, 0.25));
echo(negOne() % 10, " ", negOne() + 0, " ", modOf(-1, 7), " ", modOf(-1, 7) % 10, " ", modOf(9, 7) + 0.5);
echo(negZero(), " ", negZero() + 0, " ", negZero() $= "-0", " ", -negZero());
echo(third(1), " ", third(1) * 3, " ", third(3) * 3, " ", big(), " ", big() - 1, " ", big() % 7);
echo(intLocal(), " ", intLocal() + 0.5, " ", intLocal() % 2, " ", floatLocal(), " ", floatLocal() * 2);
echo(sum(16777216, 1), " ", sum(16777216, 1) - 16777216, " ", sum(2147483647, 0) % 10, " ", sum(-0.5, 0) % 10);
echo(strlen(sum(100, 23)), " ", getSubStr(sum(100, 23), 1, 2), " ", sum(1, 2) SPC sum(3, 4), " ", mFloor(sum(1.5, 1)));

echo("-- results left on top as a function's value");
function leftAfterMath(%x) { %y = sum(%x, 1) + 1; }
function leftAfterStatement(%x) { sum(%x, 10); }
function leftAfterInt(%x) { %y = modOf(%x, 5) + 1; }
function leftAfterObject(%x) { %y = sum(%x, 20) + 1; %o = new ScriptObject(); %o.delete(); }
function leftAfterCompare(%x) { if (sum(%x, 1) == 2) %z = 1; }
function leftAfterSkipped(%x) { %y = sum(%x, 30) + 1; new CallNumbersNoSuchClass(); }
echo("[", leftAfterMath(2), "] [", leftAfterStatement(2), "] [", leftAfterInt(13), "] [", leftAfterObject(2), "] [",
     leftAfterCompare(1), "] [", leftAfterSkipped(3), "]");

echo("-- arguments made from numbers");
function show(%a) { return "<" @ %a @ "|" @ %a + 0 @ "|" @ %a % 1000 @ "|" @ strlen(%a) @ ">"; }
%i = 12 % 5;
%f = 1.5;
%f += 1;
%w = 41;
%w++;
echo(show(%i), show(%f), show(%w), show(%w * 2), show(%w / 8), show(0.1 + 0.2), show(1000000), show(-7));
echo(show(2147483647 | 0), show(-2147483648 | 0), show(16777217 + 0), show(5 - 5), show(0 * -1), show(mSqrt(16)));
function passDown(%n, %acc) {
  if (%n <= 0) return %acc;
  return passDown(%n - 1, %acc * 3 + %n);
}
echo(passDown(5, 1), " ", passDown(12, 1), " ", passDown(3, 0.5));
function asGlobal($callNumbersG, %b) { return $callNumbersG + %b; }
echo(asGlobal(40, 2), " ", $callNumbersG);
export("$callNumbersG");
function evalSees(%v) { return eval("return %v @ \"/\" @ %v * 2;"); }
echo(evalSees(21), " ", evalSees(2.5), " ", evalSees(-3));
function builtName(%k, %v) { %slot[%k] = %v; return %slot[%k] + %slot[%k]; }
echo(builtName(1, 4), " ", builtName(2 + 1, 0.25));

echo("-- object ids held as numbers");
new ScriptObject(NumCarrier) { class = "NumCarrierClass"; tag = "carried"; n = 1; };
function NumCarrierClass::twice(%this, %v) { return %v * 2 + %this.n; }
%id = NumCarrier.getId();
%idf = NumCarrier.getId() + 0;
%idi = NumCarrier.getId() | 0;
echo(%id.tag, " ", %idf.tag, " ", %idi.tag, " ", %idf.twice(3), " ", %idi.twice(4), " ", %idf.getName());
%idf.n = %idf.n + 10;
%idi.n = %idi.n * 2;
echo(NumCarrier.n, " ", %idf.n, " ", %idf.twice(1));
function idBack(%o) { return %o; }
function idPlusZero(%o) { return %o + 0; }
echo(idBack(%idf).tag, " ", idPlusZero(%id).tag, " ", idPlusZero(%id).twice(0), " ", (idPlusZero(%id) == %id));
%zero = 0;
%minus = -1;
%five = 2 + 3;
echo("[", %zero.tag, "] [", %minus.tag, "] [", %five.x, "] [", %minus.y, "]");
NumCarrier.delete();
echo("[", %idf.tag, "] [", isObject(%idf), "] [", isObject(%idi), "]");

quit();
