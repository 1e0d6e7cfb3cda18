// Control flow, functions and recursion.
function onExit() {}

function fact(%n) { if (%n <= 1) return 1; return %n * fact(%n - 1); }
function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }
function sign(%x) {
  if (%x < 0) return "negative";
  else if (%x == 0) return "zero";
  else return "positive";
}
function noReturn() { %ignored = 1; }
function args(%a, %b, %c) { return "[" @ %a @ "][" @ %b @ "][" @ %c @ "]"; }
function scopes(%x) { %x = %x + 1; $Scopes::seen = %x; return %x; }
function classify(%v) {
  switch (%v) {
    case 1: return "one";
    case 2 or 3: return "two or three";
    default: return "other";
  }
}
function classifyText(%v) {
  switch$ (%v) {
    case "apple": return "fruit";
    case "carrot" or "leek": return "vegetable";
    default: return "unknown";
  }
}
function firstOver(%limit) {
  for (%i = 0; %i < 100; %i++) {
    if (%i * %i > %limit) break;
  }
  return %i;
}

echo("-- if");
echo(sign(-3), " ", sign(0), " ", sign(5));

echo("-- loops");
%s = "";
for (%i = 0; %i < 5; %i++) %s = %s @ %i;
echo("for: ", %s);
%s = "";
for (%i = 0; %i < 10; %i++) {
  if (%i % 2) continue;
  %s = %s @ %i;
}
echo("continue: ", %s);
echo("break: ", firstOver(50));
%n = 0; %count = 0;
while (%n < 100) { %n += 7; %count++; }
echo("while: ", %n, " after ", %count);
%n = 10;
while (%n < 5) %n = 0;
echo("while never: ", %n);
%total = 0;
for (%i = 0; %i < 3; %i++)
  for (%j = 0; %j < 4; %j++)
    %total += %i * %j;
echo("nested: ", %total);

echo("-- switch");
echo(classify(1), ", ", classify(3), ", ", classify(9));
echo(classifyText("APPLE"), ", ", classifyText("leek"), ", ", classifyText("stone"));

echo("-- functions");
echo("fact(8) = ", fact(8));
echo("fib(20) = ", fib(20));
echo("no return: [", noReturn(), "]");
echo(args(1), args(1, 2, 3));
%x = 5;
echo(scopes(%x), " ", %x, " ", $Scopes::seen);

echo("-- redefinition");
function later() { return "first"; }
echo(later());
function later() { return "second"; }
echo(later());

echo("-- empty bodies");
function emptyBody() {}
function emptyWithArgs(%a, %b) {}
emptyBody();
echo("empty: [", emptyBody(), "][", emptyWithArgs(1, 2), "]");

quit();
