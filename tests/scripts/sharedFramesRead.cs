// Calls of a namespace's functions that share its frame, met by everything
// that reads the frame stack while they run: backtraces, eval text and names
// built at run time, an engine function setting a local of its caller,
// calls of one namespace nested in another's, a recursion and a method
// raised by an object its method makes.
function onExit() {}

$shelf = new ScriptObject(TheShelf) { class = "Shelf"; };

echo("-- backtraces from calls sharing a namespace's frame");
function Shelf::outer(%this, %n) { %mine = "o" @ %n; %got = %this.inner(%n + 1); return %mine SPC %got; }
function Shelf::inner(%this, %n) { backtrace(); return "i" @ %n; }
function plain(%n) { %p = %n * 2; %r = $shelf.outer(%p); backtrace(); return %r SPC %p; }
echo(plain(3));

echo("-- a method read before and after it calls another of its namespace");
function Shelf::twice(%this, %n) {
  backtrace();
  %r = %this.inner(%n);
  backtrace();
  return %r SPC eval("return %n;");
}
echo($shelf.twice(5));

echo("-- eval and built names in a method called from a method");
function Shelf::evalInner(%this, %v) {
  %local = %v @ "!";
  %seen = eval("return %local @ \":\" @ %v;");
  eval("%local = %local @ \"?\";");
  %slot[%v] = %local;
  %got = %slot[%v - 1 + 1];
  return %seen SPC %local SPC %got;
}
function Shelf::evalOuter(%this) { %local = "outer"; %r = %this.evalInner(7); return %r SPC %local; }
echo($shelf.evalOuter());

echo("-- an engine function sets a local of its method caller");
function Shelf::tokens(%this, %text) {
  %rest = nextToken(%text, "tok", " ");
  if (%rest $= "") return %tok;
  return %tok @ "," @ %this.tokens(%rest) @ "," @ %tok;
}
echo($shelf.tokens("a b c"));

echo("-- locals of one call live on into the next");
function Shelf::keep(%this, %v) { if (%v $= "") return %kept; %kept = %v; return "set"; }
echo($shelf.keep("first"));
echo($shelf.keep(""));

echo("-- a method of an object made inside a method");
function Box::onAdd(%this) { backtrace(); %this.made = Shelf::inner(0, 9); }
function Shelf::make(%this) {
  %b = new ScriptObject() { class = "Box"; };
  %r = %b.made;
  %b.delete();
  return %r;
}
echo($shelf.make());

echo("-- wrong argument counts");
function Shelf::two(%this, %a, %b) { return "[" @ %a @ "|" @ %b @ "]"; }
echo(TheShelf.two("x"));
echo($shelf.two("x", "y", "z"));
$shelf.delete();
echo(TheShelf.two("x"));
quit();
