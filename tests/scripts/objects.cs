// Objects: creation with fields and children, methods, Parent::, packages
// and data blocks.
function onExit() {}

echo("-- fields");
%o = new ScriptObject(Widget) { size = 3; label = "big" SPC "box"; };
echo(isObject(%o), " ", Widget.getName(), " ", Widget.size, " ", %o.label);
%o.size = %o.size * 2;
%o.colour = "red";
%o.slot[2] = "second";
echo(Widget.size, " ", Widget.colour, " ", %o.slot[2], " ", %o.slot2, " [", %o.nothing, "]");
%pos = "1 2 3";
%pos.y = 9;
echo(%pos, " ", %pos.z);

echo("-- methods and Parent::");
function Animal::speak(%this) { return "..."; }
function Animal::describe(%this, %extra) { return %this.getName() @ " says " @ %this.speak() @ %extra; }
function Dog::speak(%this) { return "woof " @ Parent::speak(%this); }
%a = new ScriptObject(Rex) { class = "Dog"; superClass = "Animal"; };
echo(Rex.describe("!"));
echo(%a.speak());
function ScriptObject::kind(%this) { return "script object"; }
echo(Rex.kind());

echo("-- packages");
function greet() { return "hello"; }
package Loud {
  function greet() { return Parent::greet() @ "!!"; }
};
echo(greet());
activatePackage(Loud);
echo(greet(), " ", isPackage(Loud));
deactivatePackage(Loud);
echo(greet());

echo("-- children");
%g = new SimGroup(Box) {
  new ScriptObject(Apple) { weight = 1; };
  new ScriptObject(Pear) { weight = 2; internalName = "pear"; };
};
echo(Box.getCount(), " ", Box.getObject(0).getName(), " ", Box.getObject(1).weight);
%p = Box->pear;
echo(%p.getName(), " ", %p.weight);
Apple.delete();
echo(Box.getCount(), " ", isObject(Apple), " ", isObject(Pear));
Box.delete();
echo(isObject(Pear));

echo("-- data blocks");
datablock SimDataBlock(BaseStats) { speed = 10; grip = 4; };
datablock SimDataBlock(FastStats : BaseStats) { speed = 20; };
echo(BaseStats.speed, " ", FastStats.speed, " ", FastStats.grip);

Widget.delete();
Rex.delete();
echo(isObject(Widget), isObject(Rex));
quit();
