// Locals selected by slot: the same entries a lookup by name finds, in
// shared namespace frames and private recursive ones, across locals created
// by eval, locals reset between runs, names differing in case, and more
// locals than a call keeps slots for.
function onExit() {}

echo("-- a local is empty again on the next call");
function fresh(%k) {
  echo("before: [" @ %made @ "] [" @ %k @ "]");
  %made = "m" @ %k;
  %made = %made @ "!";
  return %made;
}
echo(fresh(1));
echo(fresh(2));

echo("-- functions of one namespace share their frame, each its own locals");
function Slots::outer(%x) {
  %y = %x + 1;
  %inner = Slots::inner(%y);
  %y = %y + %inner;
  return %x SPC %y SPC %inner;
}
function Slots::inner(%x) {
  %y = %x * 10;
  return %y;
}
echo(Slots::outer(1));
echo(Slots::outer(5));

echo("-- eval makes a new local in the middle of a call");
function growing(%n) {
  %a = %n;
  for (%i = 0; %i < 3; %i++) {
    eval("%made" @ %i @ " = " @ %i @ " + %a;");
    %a = %a + 1;
  }
  %sum = %made0 + %made1 + %made2;
  eval("%a = %a * 100;");
  return %a SPC %sum;
}
echo(growing(1));
echo(growing(2));

echo("-- the same inside recursion, with built names");
function growRec(%n) {
  %v = %n;
  eval("%extra" @ %n @ " = %v * 2;");
  %w[%n] = %v + 1;
  %r = %n > 0 ? growRec(%n - 1) : "";
  %v = %v + 10;
  eval("%fromEval = %v @ \"/\" @ %extra" @ %n @ ";");
  return %v SPC %w[%n] SPC %fromEval @ ";" @ %r;
}
echo(growRec(3));

echo("-- names that differ in case are one local");
function cased(%Value) {
  %value = %VALUE + 1;
  %Other = %vaLue * 2;
  return %value SPC %OTHER;
}
echo(cased(4));

echo("-- a parameter given twice and a global parameter");
function twice(%p, %p) { return "[" @ %p @ "]"; }
echo(twice(1, 2));
$slotGlobal = "g";
function globalParam($slotGlobal, %q) { %q = %q @ $slotGlobal; return %q; }
echo(globalParam("G", "q"), " ", $slotGlobal);

echo("-- more locals than slots");
function many(%n) {
  %v0 = %n; %v1 = %v0 + 1; %v2 = %v1 + 1; %v3 = %v2 + 1; %v4 = %v3 + 1; %v5 = %v4 + 1;
  %v6 = %v5 + 1; %v7 = %v6 + 1; %v8 = %v7 + 1; %v9 = %v8 + 1; %v10 = %v9 + 1; %v11 = %v10 + 1;
  %v12 = %v11 + 1; %v13 = %v12 + 1; %v14 = %v13 + 1; %v15 = %v14 + 1; %v16 = %v15 + 1; %v17 = %v16 + 1;
  %v18 = %v17 + 1; %v19 = %v18 + 1; %v20 = %v19 + 1; %v21 = %v20 + 1; %v22 = %v21 + 1; %v23 = %v22 + 1;
  %v24 = %v23 + 1; %v25 = %v24 + 1; %v26 = %v25 + 1; %v27 = %v26 + 1; %v28 = %v27 + 1; %v29 = %v28 + 1;
  %t = 0;
  for (%i = 0; %i < 30; %i++) eval("%t = %t + %v" @ %i @ ";");
  %r = %n > 0 ? many(%n - 1) : "";
  return %t SPC %v29 @ ";" @ %r;
}
echo(many(2));

echo("-- a callee with the caller's local names, both recursive");
function ping(%n, %s) { %s = %s @ "p" @ %n; if (%n > 0) %s = pong(%n - 1, %s); return %s; }
function pong(%n, %s) { %s = %s @ "o" @ %n; if (%n > 0) %s = ping(%n - 1, %s); return %s; }
echo(ping(4, ""));

echo("-- done");
quit();
