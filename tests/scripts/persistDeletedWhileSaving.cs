// Object streams whose own script deletes what is being written or read:
// buildFilterList deleting the object, its set or a member not written yet,
// and a field read back whose hook deletes the object. Each save fails and
// leaves the file it would have replaced as it was; each load gives 0.
function onExit() {}

function Sneaky::buildFilterList(%this) {
  echo("  buildFilterList of ", %this.getName(), " deletes ", $victim);
  if (isObject($victim)) $victim.delete();
}

function saveCase(%what, %object, %victim) {
  $victim = %victim;
  %before = fileSize("out/case.obj");
  echo(%what, ": saved ", saveObject(%object, "out/case.obj"), ", file kept ", fileSize("out/case.obj") == %before,
       ", ", %victim, " alive ", isObject(%victim));
}

new ScriptObject(Plain);
echo("first save ", saveObject(Plain, "out/case.obj"));

new ScriptObject(Self) { class = Sneaky; };
saveCase("the object itself", Self, Self);

new SimSet(Outer) { new ScriptObject(A) { class = Sneaky; }; new ScriptObject(B) { class = Sneaky; }; };
saveCase("its set", Outer, Outer);
A.delete();
B.delete();

new SimSet(Outer2) { new ScriptObject(A2) { class = Sneaky; }; new ScriptObject(B2) { class = Sneaky; }; };
saveCase("a member not written yet", Outer2, B2);
$victim = "";
echo("the rest still saves: ", saveObject(Outer2, "out/case.obj"));

echo("-- read back: joining its group deletes it");
function GuiScriptNotifyCtrl::onChildAdded(%this, %child) {
  echo("  onChildAdded deletes ", %this.getName());
  %this.delete();
}
new GuiScriptNotifyCtrl(Holder) { onChildAdded = false; };
new GuiControl(Member) { extent = "5 5"; };
Holder.add(Member);
echo("saved ", saveObject(Member, "out/member.obj"));
Member.delete();
Holder.onChildAdded = true;
echo("loaded ", loadObject("out/member.obj"), "; Holder ", isObject(Holder));

quit();
