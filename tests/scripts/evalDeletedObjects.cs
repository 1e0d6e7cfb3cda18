// Fields of a deleted object, a missing name, a deleted id and a number,
// each right after a statement that used another object and a variable:
// loads read "", stores change nothing (neither that object nor the
// variable), and nothing reads freed memory. Then objects deleted while the
// evaluator holds them: by a method of their own, by the hooks of a field
// store, and inside "new" blocks.
function onExit() {}

new ScriptObject(Gone) { a = 1; };
Gone.b = 2;
Gone.delete();
echo("read: [" @ Gone.profile @ "]");

new ScriptObject(Other);

// The statements run before each case: the last object touched is Other
// (or the one deleted), the last variable selected $v.
function prelude(%subject) {
  switch$ (%subject) {
    case "Gone":
      return "$v = \"1 2 3\"; new ScriptObject(Gone) { a = 1; }; Gone.f = \"5 6\"; Gone.f1 = \"7 8\"; Gone.delete();";
    case "$id":
      return "$v = \"1 2 3\"; $id = new ScriptObject() { a = 1; }; $was = $id; $id.f = \"5 6\"; $id.f1 = \"7 8\";" SPC
             "$id.delete();";
    case "$n":
      return "$n = 987654; $was = $n; $v = \"1 2 3\"; Other.f = \"5 6\"; Other.f1 = \"7 8\";";
  }
  return "$v = \"1 2 3\"; Other.f = \"5 6\"; Other.f1 = \"7 8\";";
}

%subjects = "Gone Nobody $id $n";
// Each form with S for the subject; a store is followed by nothing else, so
// whatever it changed shows in Other and $v.
%forms = "$r = S.f;" TAB "$r = S.f[1];" TAB "$r = S.x;" TAB "$r = S.f.x;" TAB "$r = S.f[1].y;" TAB
         "$r = S->child;" TAB "S.f = 9;" TAB "S.f[1] = 9;" TAB "S.x = 9;" TAB "S.f.x = 9;" TAB "S.f += 1;" TAB
         "S.x += 1;" TAB "S.f[1].y = 9;";
for (%s = 0; %s < getWordCount(%subjects); %s++) {
  %subject = getWord(%subjects, %s);
  echo("-- ", %subject);
  for (%f = 0; %f < getFieldCount(%forms); %f++) {
    %form = strreplace(getField(%forms, %f), "S", %subject);
    $r = "(none)";
    Other.f = "";
    Other.f1 = "";
    eval(prelude(%subject) SPC %form);
    // A variable's text that names no object is a list of words: its
    // components read and write those words (the id's own text here).
    %own = "";
    if (%subject $= "$id" || %subject $= "$n") {
      if ($r $= $was) $r = "(its text)";
      %now = %subject $= "$id" ? $id : $n;
      %own = "  " @ %subject @ " [" @ (%now $= $was ? "(its text)" : (%now $= $was + 1 ? "(its text) + 1" : %now)) @ "]";
    }
    echo(%form, "  -> r [", $r, "]  Other.f [", Other.f, "] Other.f1 [", Other.f1, "]  v [", $v, "]", %own);
  }
}

echo("-- a number written as such");
eval("$v = \"1 2 3\"; Other.f = \"5 6\"; $r = (987654).f @ \"|\" @ (987654).x; (987654).f = 1; (987654).x = 2;");
echo("r [", $r, "]  Other.f [", Other.f, "]  v [", $v, "]");

echo("-- components still work");
%p = "1 2 3";
%p.y = 9;
%q = "";
%q.z = 7;
Other.pos = "4 5 6";
Other.pos.z = 0;
echo("p [", %p, "] p.y [", %p.y, "] q [", %q, "] pos [", Other.pos, "] pos.y [", Other.pos.y, "] text [",
     ("7 8 9").y, "]");
// Either branch of a conditional is the variable or field the store goes to.
%a = "1 2 3";
%b = "4 5 6";
(%p !$= "" ? %a : %b).x = 9;
(%p $= "" ? %a : %b).x = 8;
Other.pos2 = "1 1 1";
(%p !$= "" ? Other.pos : Other.pos2).y = 3;
(%p $= "" ? Other.pos : Other.pos2).y = 2;
echo("a [", %a, "] b [", %b, "] pos [", Other.pos, "] pos2 [", Other.pos2, "]");

echo("-- a method deletes its own object, then uses it");
function Victim::selfDelete(%this) {
  %this.delete();
  %this.f = 1;
  %this.f[2] = 1;
  %this.pos.x = 3;
  %this.f += 1;
  echo("  after delete: f [", %this.f, "] f2 [", %this.f[2], "] pos.x [", %this.pos.x, "] alive ", isObject(%this));
  Other.f = "5 6";
  echo("  after touching Other: f [", %this.f, "] Other.f [", Other.f, "]");
  // An engine method called by its namespace runs on the call's object,
  // which is gone: refused, not read.
  echo("  SimObject::getName [", SimObject::getName(%this), "]");
  return "done";
}
%obj = new ScriptObject(V) { class = Victim; f = "kept"; };
echo("selfDelete: ", %obj.selfDelete(), "; V alive ", isObject(V));
%obj = new ScriptObject() { f = "kept"; };
%obj.delete();
echo("deleted local: f [", %obj.f, "]");

echo("-- a field store whose hook runs script that deletes the object, its new group or another object");
// Setting parentGroup adds the control to the group, whose onChildAdded
// runs while the store is under way.
function GuiScriptNotifyCtrl::onChildAdded(%this, %child) {
  echo("  onChildAdded: deleting ", $deleteOnAdd);
  if (isObject($deleteOnAdd)) $deleteOnAdd.delete();
}
function storeCase(%victim) {
  new GuiScriptNotifyCtrl(Holder) { onChildAdded = true; extent = "100 100"; };
  new GuiControl(Moved) { extent = "10 10"; };
  new ScriptObject(Bystander);
  $deleteOnAdd = %victim;
  Moved.parentGroup = Holder;
  echo("  Moved ", isObject(Moved), " in Holder ", isObject(Moved) && Moved.getGroup() == nameToId(Holder),
       ", Holder ", isObject(Holder), ", Bystander ", isObject(Bystander), "; parentGroup read [",
       Moved.parentGroup !$= "", "]");
  %value = (Moved.parentGroup = Holder);
  echo("  as a value: [", %value $= "Holder", "]");
  if (isObject(Holder)) Holder.delete();
  if (isObject(Moved)) Moved.delete();
  if (isObject(Bystander)) Bystander.delete();
}
storeCase("Moved");
storeCase("Holder");
storeCase("Bystander");
// A declaration copying a template's parentGroup joins the group while its
// fields are copied, and the group's callback deletes the group with it.
new GuiScriptNotifyCtrl(Holder) { onChildAdded = true; };
new GuiControl(Template) { extent = "7 7"; };
Holder.add(Template);
$deleteOnAdd = "Holder";
%made = new GuiControl(Copied : Template) { extent = "8 8"; };
echo("  copy of a template: made [", %made, "] Copied ", isObject(Copied), " Holder ", isObject(Holder),
     " Template ", isObject(Template));

echo("-- objects deleted inside new blocks");
function Kid::onAdd(%this) {
  echo("  Kid onAdd deletes ", $kidDeletes);
  if (isObject($kidDeletes)) $kidDeletes.delete();
}
$kidDeletes = "Box";
%id = new SimGroup(Box) { new ScriptObject(Kid1) { class = Kid; f = 1; }; };
echo("Box ", isObject(Box), " Kid1 ", isObject(Kid1), " in the root group ", Kid1.getGroup() == -1,
     "; result kept ", %id > 0);
Kid1.delete();
$kidDeletes = "";
function deleteBox(%box) {
  %box.delete();
  return 1;
}
new SimGroup(Box2) { new ScriptObject(Kid2) { f = deleteBox(Box2); g = 2; }; };
echo("Box2 ", isObject(Box2), " Kid2 ", isObject(Kid2), " g [", Kid2.g, "] in the root group ",
     Kid2.getGroup() == -1);
Kid2.delete();

quit();
