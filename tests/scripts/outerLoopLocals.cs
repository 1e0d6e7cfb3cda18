// Locals of a function's outermost call (the namespace's shared frame) met
// in the middle of a loop by eval text and by built names: reads, writes,
// locals made there, and what the next call of the function sees.
function onExit() {}

echo("-- eval reads and writes a loop's locals while it runs");
function evalLoop(%n) {
  %sum = 0;
  for (%i = 0; %i < %n; %i++) {
    %sum = %sum + %i * 2;
    eval("%seen = %seen @ \"[\" @ %i @ \":\" @ %sum @ \"]\";");
    if (%i == 2) eval("%i = 4;");
    if (%i == 5) eval("%sum = %sum * 10;");
  }
  return %sum SPC %i SPC %seen;
}
echo(evalLoop(8));
echo(evalLoop(3));

echo("-- built names meet declared locals in a loop");
function builtLoop(%n) {
  %total = 0;
  for (%k = 0; %k < %n; %k++) {
    %cell[%k] = %k * %k;
    %total = %total + %cell[%k];
    %name = "%cell" @ %k;
    eval("%copy" @ %k @ " = " @ %name @ " + 1;");
  }
  %back = "";
  for (%k = %n - 1; %k >= 0; %k--) %back = %back SPC %cell[%k] @ "/" @ %copy[%k];
  return %total @ ":" @ %back;
}
echo(builtLoop(4));
echo(builtLoop(2));

echo("-- a loop counter read as a built name while a nested call runs");
function LoopNs::inner(%v) { return %v + 100; }
function LoopNs::outer(%n) {
  %acc = "";
  for (%j = 0; %j < %n; %j++) {
    %r = LoopNs::inner(%j);
    %acc = %acc @ %r @ ",";
    eval("%acc = %acc @ %j;");
  }
  return %acc;
}
echo(LoopNs::outer(3));

echo("-- locals made by eval in one loop pass are there in the next");
function madeLater(%n) {
  for (%p = 0; %p < %n; %p++) {
    if (%p > 0) echo("pass " @ %p @ " reads [" @ %fromEval @ "] [" @ %built[%p - 1] @ "]");
    eval("%fromEval = " @ %p @ " * 3;");
    %built[%p] = "b" @ %p;
  }
  return %fromEval;
}
echo(madeLater(3));
echo(madeLater(1));

echo("-- numbers in a loop read back as texts through eval");
function numberTexts() {
  %f = 0;
  for (%i = 0; %i < 4; %i++) {
    %f = %f + 0.1;
    %big = 1000000 * (%i + 1) + 0.5;
    %neg = 0 - %i;
    eval("%text = %f SPC %big SPC %neg SPC (%i / 3);");
    echo(%text);
  }
}
numberTexts();
quit();
