// Method look-up: every call sees the current definitions, whatever changed
// between two calls of the same call site (packages, redefinitions, links,
// names).
function onExit() {}

echo("-- packages switched inside a loop");
function Counter::step(%this) { return "a"; }
package Twice {
  function Counter::step(%this) { return "b" @ Parent::step(%this); }
};
package Thrice {
  function Counter::step(%this) { return "c" @ Parent::step(%this); }
};
%c = new ScriptObject() { class = "Counter"; };
for (%i = 0; %i < 8; %i++) {
  if (%i == 2) activatePackage(Twice);
  if (%i == 3) activatePackage(Thrice);
  if (%i == 5) deactivatePackage(Twice);
  if (%i == 6) activatePackage(Thrice);
  %s = %s @ %c.step() @ " ";
}
echo(%s);
deactivatePackage(Thrice);
echo(%c.step(), " ", isPackage(Twice), " ", isPackage(Nothing));

echo("-- redefinition inside a loop");
%s = "";
for (%i = 0; %i < 6; %i++) {
  if (%i == 2) eval("function Counter::step(%this) { return \"r\" @ %this.getClassNamespace(); }");
  if (%i == 4) eval("function Counter::extra(%this) { return \"x\"; } function ScriptObject::step(%this) { return \"base\"; }");
  %s = %s @ %c.step() @ %c.extra() @ " ";
}
echo(%s);

echo("-- methods defined on a parent class after the object");
%plain = new ScriptObject();
echo("[", %plain.late(), "]");
function ScriptObject::late(%this) { return "late " @ %this.getClassName(); }
echo(%plain.late(), " ", %c.late());
function Counter::late(%this) { return "counter " @ Parent::late(%this); }
echo(%plain.late(), " / ", %c.late());

echo("-- Parent:: chains and recursion");
function Animal::speak(%this, %n) { return %n <= 0 ? "." : "a" @ %this.speak(%n - 1); }
function Dog::speak(%this, %n) { return "d" @ Parent::speak(%this, %n); }
%dog = new ScriptObject(Rex) { class = "Dog"; superClass = "Animal"; };
echo(%dog.speak(3), " ", Rex.speak(1), " ", rex.speak(0));
function Rex::speak(%this, %n) { return "R" @ Parent::speak(%this, %n); }
echo(%dog.speak(2));
package Quiet {
  function Animal::speak(%this, %n) { return "q"; }
};
activatePackage(Quiet);
echo(%dog.speak(2));
deactivatePackage(Quiet);
echo(%dog.speak(2));

echo("-- names and ids of the called object");
%id = %dog.getId();
%t = "0" @ %id;
echo(%t.speak(0), " ", (%id @ "x").speak(0));
%dog.setName("Spot");
echo(Spot.speak(0), " ", %dog.speak(0));
Rex.speak(0);
%t = " " @ %id;
%t.speak(0);
%dog.delete();
%dog.speak(0);
echo(%c.isMethod("step"), %c.isMethod("nothing"), %c.isMethod(""));
%c.nothing();

echo("-- a method that redefines itself");
function Counter::once(%this) {
  eval("function Counter::once(%this) { return \"second\"; }");
  return "first";
}
%s = "";
for (%i = 0; %i < 3; %i++) %s = %s @ %c.once() @ " ";
echo(%s);
%c.delete();
quit();
