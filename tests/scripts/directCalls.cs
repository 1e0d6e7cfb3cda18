// Script-to-script calls made in the loop on their common paths and next to
// them: methods found through an id held as a number, a whole float, a name
// or a text; engine methods and missing ones; parameters that are globals or
// repeated; missing and extra arguments in recursive and outermost calls;
// numbers and texts coming back; the trace switched on around and inside a
// packaged function; runaway recursion through a method.
function onExit() {}

function Counter::add(%this, %v) { return %v + 1; }
function Counter::name(%this) { return %this.getName() @ ":" @ (%this.getId() == $directId); }
function Counter::nothing(%this) { }
function Counter::text(%this, %v) { return "t" @ %v; }
function Base::fromBase(%this, %v) { return "base " @ %v @ " " @ (%this == %this.getId()); }

echo("-- methods through an id");
%o = new ScriptObject(DirectOne) { class = "Counter"; superClass = "Base"; };
%id = %o.getId();
$directId = %id;
%f = %id * 1;
%t = " DirectOne";
%x = 0;
for (%i = 0; %i < 5; %i++) %x = %o.add(%x);
echo("int id ", %x, " ", %o.add(%x) + 0.5, " ", %o.add(%x) @ "!");
echo("float id ", %f.add(1.5), " ", %f.name(), " ", %f.fromBase(2));
echo("name ", DirectOne.add(10), " ", DirectOne.name(), " text id [", %t.add(3), "]");
echo("nothing [", %o.nothing(), "] text ", %o.text(0.1), " ", %o.text(16777217), " ", %o.text(-0));
echo("engine method ", %o.getId() == %id, " ", %o.getClassNamespace());
echo("missing [", %o.noSuchMethod(1), "]");
%o.delete();
echo("deleted [", %o.add(1), "] [", %f.add(1), "]");
echo("no object [", (999998 + 1).add(1), "] [", (2 * 0.25).add(1), "]");

echo("-- parameters");
function globalParam($directG, %b) { return $directG @ "/" @ %b; }
function twice(%a, %a) { return %a; }
function countDown(%n, $directDepth) { if (%n <= 0) return $directDepth; return countDown(%n - 1, %n); }
function shortOf(%a, %b, %c) { return "[" @ %a @ "|" @ %b @ "|" @ %c @ "]"; }
function shortRec(%n, %a, %b) { if (%n <= 0) return "[" @ %a @ "|" @ %b @ "]"; return shortRec(%n - 1, %a) @ shortRec(%n - 1, %a, %b, %n); }
echo(globalParam(1, 2), " ", $directG, " ", twice(1, 2), " ", countDown(3, 9), " ", $directDepth);
echo(shortOf(1), shortOf(1, 2), shortOf(1, 2, 3, 4), shortOf());
echo(shortRec(2, "a", "b"));
function Counter::short(%this, %a, %b) { return "[" @ %a @ "|" @ %b @ "]"; }
%c = new ScriptObject() { class = "Counter"; };
echo(%c.short(), %c.short(1), %c.short(1, 2, 3));
%c.delete();

echo("-- results");
function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }
function fibText(%n) { if (%n < 2) return "" @ %n; return fibText(%n - 1) + fibText(%n - 2); }
function tenth(%n) { if (%n <= 0) return 0.1; return tenth(%n - 1) * 1; }
echo(fib(15), " ", fibText(10), " ", tenth(3), " ", tenth(3) @ "", " ", fib(10) $= "55", " ", strlen(fib(20)));

echo("-- trace");
package DirectPkg {
  function packed(%a) { return %a * 2; }
  function turnsOn(%a) { trace(1); return %a + 1; }
};
activatePackage(DirectPkg);
function tracedCaller() { trace(1); %r = packed(3); trace(0); return %r; }
echo(tracedCaller());
echo(turnsOn(4));
trace(0);
deactivatePackage(DirectPkg);

echo("-- runaway method");
function Deep::down(%this, %n) { return %this.down(%n + 1); }
%d = new ScriptObject() { class = "Deep"; };
function afterwards() {
  echo("survived ", fib(12));
  quit();
}
schedule(1, 0, afterwards);
%d.down(0);
echo("not reached: the run was abandoned");
