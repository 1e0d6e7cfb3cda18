// Locals of recursive calls reached from outside the call's own code: a
// parent namespace's frame that appears while the call runs, names set by
// engine functions, eval and built names that meet declared locals, and
// reads of locals not yet given a value.

echo("-- a parent namespace's frame made in the middle of a recursive call");
function RecKid::walk(%this, %d) {
  if (%d == 0) return "";
  %this.walk(%d - 1);
  if (%d == 2) Parent::walk(%this, %d);
  echo("depth " @ %d @ " sees [" @ %seen @ "]");
  %seen = "kid" @ %d;
  return %seen;
}
function RecMom::walk(%this, %d) { %seen = "mom" @ %d; }
new ScriptObject(RecWalker) { class = "RecKid"; superClass = "RecMom"; };
echo("walk gives " @ RecWalker.walk(3));
echo("again gives " @ RecWalker.walk(3));
RecWalker.delete();

echo("-- nextToken writes a local of a recursive call");
function splitRec(%list, %n) {
  %rest = nextToken(%list, "tok", " ");
  %mine = %tok;
  %deeper = %n > 0 && %rest !$= "" ? splitRec(%rest, %n - 1) : "";
  return %mine @ "(" @ %tok @ ")" @ %deeper;
}
echo(splitRec("a b c d e", 3));

echo("-- eval and built names beside declared locals, inside recursion");
function builtRec(%n) {
  %a0 = "decl" @ %n;
  %a[1] = "built" @ %n;
  eval("%a2 = %a0 @ \"+\" @ %a1;");
  %inner = %n > 0 ? builtRec(%n - 1) : "";
  %a[0] = %a[0] @ "!";
  return %a0 SPC %a1 SPC %a2 SPC "[" @ %inner @ "]";
}
echo(builtRec(2));

echo("-- a parameter changed by eval, then read and changed again");
function evalParam(%p, %n) {
  eval("%p = %p * 3;");
  %p = %p + 1;
  %sub = %n > 0 ? evalParam(%p, %n - 1) : "";
  eval("%q = %p;");
  return %q @ "," @ %sub;
}
echo(evalParam(2, 2));

echo("-- locals read before they are set, with the warning on");
$Con::warnUndefinedVariables = 1;
function unsetRec(%n) {
  %out = %n @ ":" @ %never;
  if (%n > 0) %out = %out SPC unsetRec(%n - 1);
  %never = "set";
  return %out;
}
echo(unsetRec(2));
$Con::warnUndefinedVariables = 0;

echo("-- too few and too many arguments to a recursive function");
function argsRec(%a, %b, %n) {
  %r = "[" @ %a @ "|" @ %b @ "]";
  if (%n $= "") return %r;
  if (%n > 0) %r = %r @ argsRec(%a @ "x", %b, %n - 1);
  if (%n == 1) %r = %r @ argsRec(%a) @ argsRec(1, 2, "", 4);
  return %r;
}
echo(argsRec("s", "t", 2));

echo("-- numbers bound to parameters of recursive calls keep their texts");
function numRec(%v, %n) {
  %w = %v / 3;
  %t = %n > 0 ? numRec(%w * 3 + 0.5, %n - 1) : "";
  return %v SPC %w SPC %t;
}
echo(numRec(7, 2));
echo(numRec(-2147483648, 1));
echo(numRec("010", 1));

echo("-- done");
quit();
