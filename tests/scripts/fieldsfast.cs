// Object fields and object look-ups: values stay exactly the texts written,
// numbers cross as their "%d"/"%g" texts, and ids held in locals never reach
// a deleted or renamed object.
function onExit() {}

echo("-- dynamic fields with and without indexes");
%o = new ScriptObject(FieldBox) { n = 0; label = "a b"; };
for (%i = 0; %i < 5; %i++) %o.n = %o.n + 1;
echo(%o.n, " [", %o.label, "] [", %o.missing, "]");
%o.slot[1] = "one";
%o.slot["x"] = "ex";
%o.slot[1, 2] = "pair";
%o.slot[""] = "bare";
echo(%o.slot1, " ", %o.slot[1], " ", %o.slotx, " ", %o.slot["x"], " ", %o.slot1_2, " ", %o.slot[1, 2], " ", %o.slot);
%k = "slot";
echo(%o.getFieldValue(%k @ 1), " ", FieldBox.slot[1], " ", %o.slot[0 + 1]);
%o.text = "007";
echo(%o.text, " ", %o.text + 0, " ", %o.text @ "");
%count = %o.getDynamicFieldCount();
%o.text = "";
echo(%count - %o.getDynamicFieldCount(), " [", %o.text, "]");
for (%i = 0; %i < 3; %i++) %o.grow = %o.grow @ "abcdefghij";
%o.grow = "s";
echo(%o.grow, " ", strlen(%o.grow));
%o.self = "x y";
%o.self = %o.self @ " z";
echo(%o.self);

echo("-- numbers through field texts");
%o.big = 16777217;
%o.bigf = 16777217.0;
%o.tiny = 1e-7;
%o.sum = 0.1 + 0.2;
%o.third = 1 / 3;
%o.million = 999999 + 1;
%o.neg = -5;
%o.negf = -0.5;
echo(%o.big, " ", %o.bigf, " ", %o.tiny, " ", %o.sum, " ", %o.third, " ", %o.million, " ", %o.neg, " ", %o.negf);
echo(%o.big + 1, " ", %o.big | 0, " ", %o.tiny * 10, " ", %o.sum == 0.3, " ", %o.million / 10);
%o.hex = "0x10";
%o.exp = "1e3";
%o.sp = " 5";
%o.minus = "-1";
%o.junk = "12abc";
%o.huge = "99999999999";
echo(%o.hex + 1, " ", %o.hex | 0, " ", %o.exp + 1, " ", %o.exp | 0, " ", %o.sp + 1, " ", %o.sp | 0);
echo(%o.minus % 10, " ", %o.minus + 0, " ", %o.junk + 0, " ", %o.junk | 0, " ", %o.huge | 0, " ", %o.huge + 0);
%o.c = 0;
for (%i = 0; %i < 1000; %i++) %o.c = %o.c + 1000;
echo(%o.c, " ", %o.c == 1000000);
%o.i = 2147483647;
%o.i = %o.i + 1;
%o.j = 4294967295 | 0;
echo(%o.i, " ", %o.j);

echo("-- static and protected fields");
%o.internalName = "inner";
echo(%o.internalName, " ", %o.internalName[0], " [", %o.internalName[1], "] ", %o.getInternalName());
%o.internalName[1] = "ignored";
echo(%o.internalName, " [", %o.internalName1, "]");
%o.canSaveDynamicFields = 0;
echo(%o.canSaveDynamicFields, " ", %o.getCanSave);
%o.canSaveDynamicFields = "true";
echo(%o.canSaveDynamicFields);
%o.class = "NotLinked";
echo(%o.class, " ", %o.getClassNamespace());
%grp = new SimGroup(FieldGroup);
%o.parentGroup = FieldGroup;
echo(%o.getGroup() == %grp, " ", FieldGroup.getCount(), " [", %o.parentGroup, "]");
%p = new GuiControlProfile(FieldProfile) { fontColors[1] = "1 2 3 4"; };
%p.fontColors[2] = "9 9 9";
echo(%p.fontColors[1], " | ", %p.fontColors[2], " | ", %p.fontColors2, " | ", %p.fontColors);
%p.fontColors[99] = "5 5 5";
echo("[", %p.fontColors99, "] ", %p.getDynamicFieldCount());
%p.delete();

echo("-- components");
%o.pos = "1 2 3";
%o.pos.y = 7;
echo(%o.pos, " ", %o.pos.z, " [", %o.pos.w, "]");
%o.vec[2] = "4 5";
%o.vec[2].z = 6;
echo(%o.vec2, " ", %o.vec[2].x);
%v = "1";
%v.z = 7;
echo("[", %v, "] ", %v.x);

echo("-- long field names");
%long = "f";
for (%i = 0; %i < 30; %i++) %long = %long @ "abcdefghij";
%o.setFieldValue(%long, "long value");
echo(%o.getFieldValue(%long));
%o.setFieldValue(%long @ "x", "other");
echo(%o.getFieldValue(%long), " ", %o.getFieldValue(%long @ "x"));
$fieldsObj = %o;
eval("$fieldsObj." @ %long @ " = \"direct\";");
eval("$fieldsObj." @ %long @ "[1] = \"indexed\";");
eval("$fieldsRead = $fieldsObj." @ %long @ ";");
echo($fieldsRead, " ", %o.getFieldValue(getSubStr(%long, 0, 255)), " ", %o.getFieldValue(%long));

echo("-- objects by id text and by name");
%id = %o.getId();
%t = "0" @ %id;
echo(%t.n, " ", %t.getName());
%t = %id @ "abc";
echo(%t.n, " ", %t.getName());
%t = "  " @ %id;
echo("[", %t.n, "]");
%t = "0x" @ %id;
echo("[", %t.n, "]");
%t = "-" @ %id;
echo("[", %t.n, "]");
echo(nameToID(%id), " ", nameToID(" " @ %id), " ", nameToID(%id @ "abc"), " ", nameToID("0x" @ %id), " ", nameToID(""));
echo(nameToID("4294968387"), " ", nameToID("1091"), " ", nameToID("fieldbox") == %id, " ", nameToID("FIELDBOX.x"));
echo(isObject(%id), isObject("0"), isObject(""), isObject(" " @ %id), isObject("FieldBox"), isObject("NoSuchThing"));
echo(nameToID("FieldGroup/FieldBox") == %id, " ", nameToID(%grp @ "/FieldBox") == %id, " ", nameToID("/FieldGroup") == %grp);
echo(nameToID(%grp @ "/NoChild"), " ", nameToID(%id @ "/FieldBox"), " ", nameToID("RootGroup"), " ", nameToID("/"));
%t = %grp @ "/FieldBox";
echo(%t.n, " ", FieldBox.n, " ", fieldbox.n);
%t = "FieldBox FieldBox";
echo("[", %t.n, "]");
%t.n = 99;
echo(%o.n, " [", %t, "]");

echo("-- ids held across deletion");
%a = new ScriptObject(Reused) { v = 1; };
%held = %a;
%heldName = "Reused";
echo(%held.v, " ", %heldName.v);
%a.delete();
echo(isObject(%held), " [", %held.v, "] [", %heldName.v, "]");
%held.v = 5;
%heldName.v = 6;
echo("[", %held.v, "]");
%b = new ScriptObject(Reused) { v = 2; };
echo(%b == %held, " ", %heldName.v, " [", %held.v, "] ", Reused.v);
for (%i = 0; %i < 4; %i++) {
  %c = new ScriptObject(Reused) { v = %i; };
  %last = %c;
  %sum = %sum @ Reused.v @ %heldName.v;
  %c.delete();
  %sum = %sum @ "[" @ %last.v @ "]";
}
echo(%sum, " ", Reused.v);
%b.setName("Renamed");
echo("[", Reused.v, "] ", Renamed.v, " ", %b.v, " ", isObject(Reused));
%b.setName("");
echo("[", Renamed.v, "] ", %b.v);
%b.delete();
echo("[", %b.v, "]");
%held.someMethod();

echo("-- twins");
%t1 = new ScriptObject(Twin) { v = 1; };
%t2 = new ScriptObject(Twin) { v = 2; };
echo(Twin.v);
%t2.delete();
echo(Twin.v);
%t1.delete();
echo("[", Twin.v, "]");

echo("-- deleting the object of a running method");
function Doomed::go(%this) {
  %this.v = 1;
  %this.delete();
  return "[" @ %this.v @ "]" @ isObject(%this);
}
%d = new ScriptObject() { class = "Doomed"; };
echo(%d.go());

FieldBox.delete();
FieldGroup.delete();
echo(isObject(%id), " ", isObject(%grp));
quit();
