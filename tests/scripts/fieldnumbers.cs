// Numbers written to dynamic fields and read back: as numbers, as texts,
// through every reader of a field's text (copies, saved files, the field
// list), with static fields, indexed fields and values that are not whole.
function onExit() {}

new ScriptObject(FieldBox);
echo("-- whole numbers");
FieldBox.n = 5;
echo(FieldBox.n, " ", FieldBox.n + 1, " ", FieldBox.n | 8, " [", FieldBox.n @ "]");
for (%i = 0; %i < 10; %i++) FieldBox.n = FieldBox.n + 1;
echo(FieldBox.n);
FieldBox.n++;
FieldBox.n += 3;
echo(FieldBox.n, " ", getWordCount(FieldBox.n));
FieldBox.neg = -7;
echo(FieldBox.neg, " ", FieldBox.neg | 0, " ", FieldBox.neg + 0.5, " ", FieldBox.neg $= "-7");
FieldBox.bits = 6 | 9;
echo(FieldBox.bits, " ", FieldBox.bits * 2);

echo("-- numbers whose text is not their digits");
FieldBox.half = 2.5;
FieldBox.negZero = -0 * 1;
FieldBox.big = 999999 + 1;
FieldBox.bigger = 123456789 * 1;
FieldBox.intMax = 2147483647 | 0;
FieldBox.over = 2147483647 + 1;
FieldBox.tiny = 1 / 3;
echo(FieldBox.half, " ", FieldBox.negZero, " ", FieldBox.big, " ", FieldBox.bigger, " ", FieldBox.intMax, " ",
     FieldBox.over, " ", FieldBox.tiny);
echo(FieldBox.big + 1, " ", FieldBox.bigger | 0, " ", FieldBox.intMax | 0, " ", FieldBox.intMax + 1);

echo("-- texts and numbers replace each other");
FieldBox.t = "007";
echo(FieldBox.t, " ", FieldBox.t + 1);
FieldBox.t = 7;
echo(FieldBox.t, " ", strlen(FieldBox.t));
FieldBox.t = "x";
echo(FieldBox.t, " ", FieldBox.t + 1);
FieldBox.t = 0;
echo("[" @ FieldBox.t @ "] ", FieldBox.getDynamicFieldCount());
FieldBox.t = "";
echo("[" @ FieldBox.t @ "] ", FieldBox.getDynamicFieldCount());

echo("-- numbers from locals, calls and ids");
function fieldAdd(%a, %b) { return %a + %b; }
%local = 40;
FieldBox.fromLocal = %local;
FieldBox.fromCall = fieldAdd(20, 22);
FieldBox.ref = FieldBox.getId();
echo(FieldBox.fromLocal, " ", FieldBox.fromCall, " ", FieldBox.ref == FieldBox.getId(), " ",
     FieldBox.ref.getName());
%o = FieldBox;
%o.count = 0;
for (%i = 0; %i < 5; %i++) %o.count = %o.count + %i;
echo(%o.count, " ", %o.getFieldValue("count"));
FieldBox.ref = "";

echo("-- indexed fields");
for (%i = 0; %i < 4; %i++) FieldBox.v[%i] = %i * %i;
echo(FieldBox.v0, " ", FieldBox.v[1], " ", FieldBox.v2, " ", FieldBox.v[3] + 1);

echo("-- components of a field");
FieldBox.pos = "1 2 3";
FieldBox.pos.y = 5;
echo(FieldBox.pos);

echo("-- static fields take the text");
%s = new ScriptObject();
%s.canSaveDynamicFields = 0;
echo(%s.canSaveDynamicFields, " ", %s.canSaveDynamicFields + 1);
%s.canSaveDynamicFields = 1;
%s.delete();

echo("-- every reader of the text");
%copy = new ScriptObject(FieldCopy : FieldBox);
echo(FieldCopy.n, " ", FieldCopy.neg, " ", FieldCopy.count, " ", FieldCopy.v3, " ", FieldCopy.fromCall);
%names = "";
for (%i = 0; %i < FieldBox.getDynamicFieldCount(); %i++) %names = %names SPC FieldBox.getDynamicField(%i);
echo(getWordCount(%names));
%file = "fieldnumbers.saved.cs";
FieldBox.save(%file);
%f = new FileObject();
%f.openForRead(%file);
while (!%f.isEOF()) {
  %line = %f.readLine();
  if (strstr(%line, " = \"") >= 0) echo(trim(%line));
}
%f.close();
%f.delete();
FieldCopy.delete();

echo("-- done");
quit();
