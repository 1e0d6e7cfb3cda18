// Behaviours: templates with fields, instances on objects, forwarding to
// behaviours before the object, saving and loading them as fields.
function onExit() {}

echo("-- templates");
new BehaviorTemplate(Spin) { friendlyName = "Spinner"; description = "Turns the owner"; };
Spin.addBehaviorField(speed, "Turns per second", float, "1.5");
Spin.addBehaviorField(label, "Shown above", string, "spin", "ui");
Spin.addBehaviorField(speed, "again", int, "9");
echo(Spin.getBehaviorFieldCount(), " ", Spin.friendlyName, " ", Spin.description);
%f = Spin.getBehaviorField(0);
echo(getField(%f, 0), "|", getField(%f, 1), "|", getField(%f, 2));
echo(Spin.getBehaviorFieldUserData(1), " ", Spin.getBehaviorFieldDescription(0), " [", Spin.getBehaviorField(5), "]");
echo(BehaviorSet.isMember(Spin));
new BehaviorTemplate(Glow);
Glow.addBehaviorField(colour, "", string, "white");

echo("-- instances");
function Spin::onBehaviorAdd(%this) { echo("  spin added to ", %this.Owner.getName(), " speed ", %this.speed); }
function Spin::onBehaviorRemove(%this) { echo("  spin removed"); }
function Spin::bump(%this, %n) { echo("  spin bump ", %n, " on ", %this.template, " owned by ", %this.Owner); }
function Glow::bump(%this, %n) { echo("  glow bump ", %n, " ", %this.colour); }
%box = new BehaviorComponent(Box);
%spin = Spin.createInstance();
echo(%spin.template, " ", %spin.speed, " ", %spin.label);
// The instance answers to its template's namespace, not its own class.
echo("[", %spin.getTemplateName(), "]");
%spin.speed = 3;
echo(Box.addBehavior(%spin));
%glow = Glow.createInstance();
Box.addBehavior(%glow);
echo(Box.getBehaviorCount(), " ", Box.getBehaviorByIndex(1) == %glow, " ", Box.getBehavior("spin") == %spin,
     " ", Box.getBehaviorByIndex(-1), " ", Box.getBehaviorByIndex(2));

echo("-- forwarding");
Box.bump(1);
function Box::bump(%this, %n) { echo("  box bump ", %n); }
Box.bump(2);
Box.reOrder(%glow);
Box.bump(3);
echo("add junk ", Box.addBehavior(Box), " ", Box.addBehavior(""));

echo("-- save and load");
%glow.colour = "";
Box.save("box.cs");
%text = "";
%file = new FileObject();
%file.openForRead("box.cs");
while (!%file.isEOF()) {
  %line = %file.readLine();
  if (strstr(%line, "_behavior") >= 0) echo(strreplace(%line, "\t", "<tab>"));
}
%file.close();
%file.delete();
Box.delete();
echo(isObject(%spin), " ", isObject(%glow));
exec("box.cs");
echo(Box.getBehaviorCount(), " ", Box.getBehaviorByIndex(0).template, " [", Box.getBehaviorByIndex(0).colour,
     "] ", Box.getBehaviorByIndex(1).speed, " [", Box._behavior0, "]");

echo("-- missing templates");
new BehaviorComponent(Lost) { _behavior0 = "Nowhere\tspeed\t2"; _behavior1 = "Spin"; _behavior3 = "Glow"; };
echo(Lost.getBehaviorCount(), " ", Lost.getBehaviorByIndex(0).template);
function Found::onBehaviorMissing(%this, %name) { echo("  missing ", %name); }
new BehaviorComponent(Found) { _behavior0 = "Gone"; };

echo("-- copy");
%target = new ScriptObject(Target);
echo(copyBehaviorToComponent(Box.getBehaviorByIndex(1), %target), " ", Target.speed, " ", Target.label);
echo(copyBehaviorToComponent(Box.getBehaviorByIndex(1), 999999));
echo(copyBehaviorToComponent(%target, %target));

echo("-- removal");
%s = Box.getBehaviorByIndex(1);
echo(Box.removeBehavior(%s, false), " ", Box.removeBehavior(%s), " ", isObject(%s));
%s.delete();
%g = Box.getBehaviorByIndex(0);
%g.delete();
echo(Box.getBehaviorCount());
Box.addBehavior(Spin.createInstance());
Box.clearBehaviors();
echo(Box.getBehaviorCount());
quit();
