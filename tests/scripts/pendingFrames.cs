// Recursive calls whose locals live in slots, met by everything that reads
// the frame stack in the middle of the recursion: backtraces, eval text,
// an engine function that sets a local of its caller, a method of another
// namespace called from deep inside.
function onExit() {}

echo("-- backtraces from inside a recursion");
function Walker::down(%this, %n) { if (%n > 0) return Walker::down(%this, %n - 1); backtrace(); return "m" @ %n; }
function down(%n) {
  if (%n == 0) { backtrace(); return "bottom"; }
  if (%n == 2) backtrace();
  return down(%n - 1) @ "<" @ %n;
}
echo(down(3));
echo(down(1));
function mixed(%n) { if (%n == 0) return Walker::down(0, 1); return mixed(%n - 1) @ %n; }
echo(mixed(2));

echo("-- eval reads and writes the innermost call's locals");
function evalDeep(%n) {
  %mine = "v" @ %n;
  if (%n > 0) %below = evalDeep(%n - 1);
  %seen = eval("return %mine @ \":\" @ %n;");
  eval("%mine = %mine @ \"!\";");
  return %seen SPC %mine SPC %below;
}
echo(evalDeep(2));

echo("-- an engine function sets a local of the recursive caller");
function tokens(%text, %depth) {
  %rest = nextToken(%text, "tok", " ");
  if (%rest $= "" || %depth > 5) return %tok;
  return %tok @ "," @ tokens(%rest, %depth + 1) @ "," @ %tok;
}
echo(tokens("a b c d", 0));

echo("-- a recursion over an object's method");
function Counter::count(%this, %n) {
  if (%n <= 0) return %this.total;
  %this.total = %this.total + %n;
  return %this.count(%n - 1);
}
%c = new ScriptObject() { class = "Counter"; total = 0; };
echo(%c.count(4));
%c.delete();
quit();
