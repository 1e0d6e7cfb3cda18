// A loop's step right before its test of the same variable, met every way
// the two can part: each comparison with ++, --, += and -=, a test reached
// by continue, the variable changed or made by eval between step and test,
// a global, a bound engine variable, a recursive call's locals, texts and
// fractions in the variable, and top-level code.
function onExit() {}

echo("-- each comparison after ++, --, += and -=");
function stepCompare() {
  %r = "";
  for (%i = 0; %i < 5; %i++) %r = %r @ %i;
  %r = %r @ "|";
  for (%i = 0; %i <= 5; %i += 2) %r = %r @ %i;
  %r = %r @ "|";
  for (%i = 9; %i > 5; %i--) %r = %r @ %i;
  %r = %r @ "|";
  for (%i = 9; %i >= 3; %i -= 3) %r = %r @ %i;
  %r = %r @ "|";
  for (%i = 0; %i != 4; %i++) %r = %r @ %i;
  %r = %r @ "|";
  for (%i = 0; %i == 0; %i += 5) %r = %r @ %i;
  %r = %r @ "|" @ %i;
  return %r;
}
echo(stepCompare());
echo(stepCompare());

echo("-- continue jumps to the test alone");
function continueLoop() {
  %i = 0;
  %seen = "";
  while (%i < 6) {
    %seen = %seen @ "[" @ %i @ "]";
    %i++;
    if (%i == 3) continue;
    %seen = %seen @ "<" @ %i @ ">";
    %i++;
  }
  return %seen SPC %i;
}
echo(continueLoop());

echo("-- eval between the step and the test");
function evalInLoop() {
  %r = "";
  for (%i = 0; %i < 8; %i++) {
    %r = %r @ %i;
    if (%i == 2) eval("%i = 5;");
    if (%i == 6) eval("%i = \"7.5\";");
  }
  return %r SPC %i;
}
echo(evalInLoop());
echo(evalInLoop());

echo("-- a variable first made by the step");
function madeByStep() {
  for (%k = 0; %k < 3; %k++) %fresh++;
  %u = %fresh;
  for (; %w < 2; %w++) %u = %u @ "w";
  return %u SPC %w;
}
echo(madeByStep());
echo(madeByStep());

echo("-- texts and fractions in the variable");
function textsAndFractions() {
  %t = "abc";
  %n = 0;
  for (%t++; %t < 3; %t++) %n++;
  %f = "";
  for (%x = 0; %x < 1; %x += 0.1) %f = %f SPC %x;
  %g = 0;
  for (%y = 0.5; %y != 3.5; %y += 1) %g++;
  %big = 2147483000;
  for (%z = 0; %z < 2; %z++) %big += 1000;
  return %t SPC %n @ ":" @ %f @ ":" @ %g SPC %y @ ":" @ %big;
}
echo(textsAndFractions());

echo("-- globals and a bound engine variable");
$loopGlobal = 0;
function globalLoop() {
  %r = "";
  for ($loopGlobal = 0; $loopGlobal < 4; $loopGlobal++) %r = %r @ $loopGlobal;
  for ($Con::warnUndefinedVariables = 0; $Con::warnUndefinedVariables < 1; $Con::warnUndefinedVariables++)
    %r = %r @ "b";
  return %r SPC $loopGlobal SPC $Con::warnUndefinedVariables;
}
echo(globalLoop());
$Con::warnUndefinedVariables = 0;

echo("-- a recursive call's loop");
function recLoop(%depth) {
  %s = "";
  for (%i = 0; %i < 3; %i++) {
    %s = %s @ %depth @ %i;
    if (%depth > 0 && %i == 1) %s = %s @ "(" @ recLoop(%depth - 1) @ ")";
  }
  return %s @ "/" @ %i;
}
echo(recLoop(2));

echo("-- the loop's variable read by name from a callee");
function peekLoop(%name) { return "p"; }
function namedLoop() {
  %r = "";
  for (%i = 0; %i < 3; %i++) %r = %r @ peekLoop("%i") @ %i;
  return %r;
}
echo(namedLoop());

echo("-- top-level code");
$top = "";
for (%i = 0; %i < 4; %i++) $top = $top @ %i;
echo($top SPC %i);
for ($j = 10; $j > 7; $j--) $top = $top @ $j;
echo($top SPC $j);
quit();
