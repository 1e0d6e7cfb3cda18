// Components: trees built from script, methods forwarded to children, a
// child deleted under its container, and the refused adds.
function onExit() {}

echo("-- tree");
function Part::onComponentAdd(%this, %parent) { echo("  ", %this.getName(), " added to ", %parent.getName()); }
%car = new DynamicConsoleMethodComponent(Car) {
  new DynamicConsoleMethodComponent(Engine) { class = "Part"; };
  new DynamicConsoleMethodComponent(Wheels) {
    class = "Part";
    new DynamicConsoleMethodComponent(Tyre) { class = "Part"; };
  };
};
echo(Car.getComponentCount(), " ", Car.getComponent(0).getName(), " ", Car.getComponent(1).getName(),
     " ", Wheels.getComponentCount());
echo("[", Car.getComponent(2), "]");

echo("-- forwarding");
function Engine::honk(%this, %n) { echo("  engine honk ", %n); }
function Tyre::honk(%this, %n) { echo("  tyre honk ", %n); }
function Wheels::honk(%this, %n) { echo("  wheels honk ", %n); }
Car.honk(1);
Wheels.setEnabled(false);
echo("wheels enabled ", Wheels.isEnabled());
Car.honk(2);
Wheels.setEnabled(true);
function Car::honk(%this, %n) { echo("  car honk ", %n); return "car"; }
echo("result ", Car.honk(3));
Car.callMethod("honk", 4);
echo("result ", Car.call("honk", 5));
echo("unknown [", Car.noSuchMethod(), "]");

echo("-- delete a child");
Engine.delete();
echo(Car.getComponentCount(), " ", Car.getComponent(0).getName(), " ", isObject(Engine));
Car.callMethod("honk", 6);

echo("-- refused adds");
echo(Car.addComponents(Car));
echo(Tyre.addComponents(Car));
%other = new DynamicConsoleMethodComponent(Other);
Other.addComponents(Tyre);
echo(Other.getComponentCount(), " ", Wheels.getComponentCount());
Other.addComponents(NoSuchThing);
Wheels.removeComponents(Tyre);
Other.addComponents(Tyre);
echo(Other.getComponentCount(), " ", Wheels.getComponentCount());

echo("-- creation arguments");
new SimComponent(Spare);
new SimComponent(Holder, Spare, NoSuchThing);
echo(Holder.getComponentCount(), " ", Holder.getComponent(0).getName());

echo("-- container deleted");
Car.delete();
echo(isObject(Car), " ", isObject(Wheels), " ", isObject(Tyre));
Other.delete();
echo(isObject(Tyre));

echo("-- registration fails");
// The child finds no interface it depends on, so the container's registration
// fails and takes the registered child with it.
new MoreAdvancedComponent(MacQ);
%bad = new SimComponent(BadRootQ, MacQ);
echo("[", %bad, "] ", isObject(BadRootQ), " ", isObject(MacQ));
function Quitter::onComponentAdd(%this, %parent) { echo("  leaving ", %parent.getName()); %this.delete(); }
%outer = new SimComponent(Outer) { new SimComponent(Kid) { class = "Quitter"; }; new SimComponent(Kid2); };
echo(isObject(Outer), " ", isObject(Kid), " ", Outer.getComponentCount(), " ", Outer.getComponent(0).getName());
Outer.delete();
echo("still running");

echo("-- a child deletes its container");
new DynamicConsoleMethodComponent(Doomed) { new DynamicConsoleMethodComponent(Killer); };
function Killer::boom(%this) { echo("  killer deletes its container"); Doomed.delete(); }
function Doomed::boom(%this) { echo("  never"); }
echo("result [", Doomed.call("boom"), "] ", isObject(Doomed), " ", isObject(Killer));
quit();
