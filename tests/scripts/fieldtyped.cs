// Numbers kept in dynamic fields by the evaluator: values at the limits of
// their exact text, read back as numbers and as texts by every reader, fields
// switching between texts and numbers, and object ids held in fields.
function onExit() {}

new ScriptObject(Typed);

echo("-- values near the limits of their text");
// Each word goes into a field as a float (* 1) and as an integer (| 0).
%list = "0 -0 1 -1 0.5 -0.5 0.1 0.333333333 999999 999999.4 999999.5 1000000 -999999 -999999.5 -1000000" SPC
        "1234567 16777216 16777217 2147483647 2147483648 -2147483648 -2147483649 4294967296 4294967297" SPC
        "1e-7 1e300 inf -inf 12.5e3 0x10 007";
for (%k = 0; %k < getWordCount(%list); %k++) {
  %w = getWord(%list, %k);
  Typed.f = %w * 1;
  Typed.i = %w | 0;
  %lf = Typed.f;
  %li = Typed.i;
  echo(%w, ": f=", Typed.f, " +0=", Typed.f + 0, " |0=", Typed.f | 0, " 1/=", 1 / Typed.f, " neg=", -Typed.f,
       " $=", Typed.f $= %w, " len=", strlen(Typed.f), " get=", Typed.getFieldValue("f"));
  echo("   local=", %lf, " local+0=", %lf + 0, " local|0=", %lf | 0);
  echo("   i=", Typed.i, " +0=", Typed.i + 0, " |0=", Typed.i | 0, " ~=", ~Typed.i,
       " %7=", Typed.i % 7, " local=", %li, " local|0=", %li | 0, " ==", Typed.f == Typed.i);
}

echo("-- sums kept in fields");
Typed.acc = 0;
for (%k = 0; %k < 12; %k++) Typed.acc = Typed.acc + 0.1;
echo(Typed.acc, " ", Typed.acc == 1.2, " ", Typed.acc * 10);
Typed.big = 999990;
for (%k = 0; %k < 20; %k++) Typed.big = Typed.big + 1;
echo(Typed.big, " ", Typed.big + 0, " ", Typed.big - 1000000);
Typed.sh = 1 << 31;
Typed.sh2 = Typed.sh >> 1;
echo(Typed.sh, " ", Typed.sh2, " ", Typed.sh | 0, " ", Typed.sh + 0);
Typed.idx[2] = 5 * 5;
Typed.idx[3] = Typed.idx[2] + Typed.idx2;
echo(Typed.idx2, " ", Typed.idx3, " ", Typed.idx[3] / 2);

echo("-- a field switching between texts and numbers");
%values = "abc|5|5.0| 5|-0|7.25|0|1e3||12|";
for (%k = 0; %k < 10; %k++) {
  %v = getField(strreplace(%values, "|", "\t"), %k);
  if (%k % 2) Typed.sw = %v * 1;
  else Typed.sw = %v;
  echo("[", Typed.sw, "] ", Typed.sw + 1, " ", Typed.sw | 0, " ", Typed.sw $= "", " ", Typed.getDynamicFieldCount(),
       " ", Typed.getFieldValue("sw"));
}
Typed.sw = 3;
Typed.sw = "";
echo("[", Typed.sw, "] ", Typed.getDynamicFieldCount());
Typed.setFieldValue("sw", "4");
Typed.sw = Typed.sw * 2;
echo(Typed.sw, " ", Typed.getFieldValue("sw"));
Typed.sw = 9;
Typed.setFieldValue("sw", "x" @ Typed.sw);
echo(Typed.sw, " ", Typed.sw + 1);

echo("-- every reader of a number's text");
new ScriptObject(Source) { text = "t"; };
Source.whole = 41 + 1;
Source.frac = 1 / 8;
Source.large = 3000000 * 1;
Source.minus = -5 | 0;
Source.nz = -0 * 1;
new ScriptObject(Copied : Source);
echo(Copied.whole, " ", Copied.frac, " ", Copied.large, " ", Copied.minus, " ", Copied.nz, " ", Copied.whole + 1);
%names = "";
for (%k = 0; %k < Source.getDynamicFieldCount(); %k++) {
  %name = Source.getDynamicField(%k);
  %names = %names SPC %name @ "=" @ Source.getFieldValue(%name);
}
echo(getWordCount(%names));
Source.save("fieldtyped.source.cs");
%file = new FileObject();
%file.openForRead("fieldtyped.source.cs");
while (!%file.isEOF()) {
  %line = %file.readLine();
  if (strstr(%line, " = \"") >= 0) echo(trim(%line));
}
%file.close();
%file.delete();
Source.delete();
exec("fieldtyped.source.cs");
echo(Source.whole, " ", Source.frac, " ", Source.large, " ", Source.minus, " ", Source.nz, " ", Source.whole + 1);
%x = Source.nz;
echo(1 / %x, " ", 1 / Source.nz, " ", 1 / Copied.nz);
Copied.delete();
Source.delete();

echo("-- ids held in fields");
function Node::getLabel(%this) { return %this.label; }
function Node::targetName(%this) { return %this.target.getName(); }
%a = new ScriptObject(NodeA) { class = "Node"; label = "a"; n = 1; };
%b = new ScriptObject(NodeB) { class = "Node"; label = "b"; n = 2; };
%c = new ScriptObject(NodeC) { class = "Node"; label = "c"; n = 3; };
%a.next = %b;
%b.next = %c.getId();
%c.next = "NodeA";
%a.target = %c;
echo(%a.next.n, " ", %a.next.next.n, " ", %a.next.next.next.n, " ", %a.next.getLabel(), " ", %a.targetName());
%sum = 0;
%o = %a;
for (%k = 0; %k < 7; %k++) {
  %sum = %sum + %o.n;
  %o = %o.next;
}
echo(%sum, " ", %o.label);
%a.next.next.n = 30;
%a.next.n++;
echo(NodeB.n, " ", NodeC.n);
%a.f = %b.getId() * 1;
%a.g = %b.getId() + 0.5;
%a.h = 0 - %b.getId();
%a.z = 0;
echo(%a.f.label, "|", %a.g.label, "|", %a.h.label, "|", %a.z.label, "|", isObject(%a.f), isObject(%a.g),
     isObject(%a.h), isObject(%a.z));
%a.z.label = "nothing";

echo("-- an id naming a deleted object");
%b.target = %c;
%cid = %c.getId();
%c.delete();
echo("[", %b.target.label, "] ", isObject(%b.target), " ", %b.target == %cid);
%b.target.label = "gone";
echo("[", %a.next.next.label, "]");

echo("-- an id field of a saved and reloaded object");
%keep = new ScriptObject(Kept) { label = "kept"; };
%b.target = %keep;
%b.save("fieldtyped.node.cs");
%b.delete();
exec("fieldtyped.node.cs");
echo(NodeB.target.label, " ", NodeB.targetName(), " ", NodeB.target == %keep, " ", NodeB.n, " ", NodeB.n + 1);
NodeB.target = NodeB.target;
echo(NodeB.target.getName(), " ", NodeB.getFieldValue("target") == %keep.getId());

echo("-- done");
quit();
