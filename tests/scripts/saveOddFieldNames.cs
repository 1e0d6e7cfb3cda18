// Dynamic fields whose names are no script names, saved as script text and
// run back: every name that begins like a script name comes back with its
// value; the others are left out with one warning for the object that names
// them all. The object stream keeps every name of up to 255 bytes.
function onExit() {}

%long = "";
for (%i = 0; %i < 60; %i++) %long = %long @ "word " @ %i;
$names = "two words" TAB "a:b" TAB "ns::name" TAB "SPC" TAB "if" TAB "class x" TAB "x.y" TAB "quote\"d" TAB
         "back\\slash" TAB "_under score" TAB "Trailing " TAB %long TAB "9lead" TAB "-dash" TAB " lead" TAB
         "plain";

function fill(%obj) {
  for (%i = 0; %i < getFieldCount($names); %i++)
    %obj.setFieldValue(getField($names, %i), "v" @ %i @ " \"q\" \\ end");
  %obj.f = "field";
}

function report(%obj, %what) {
  %back = 0;
  %lost = "";
  for (%i = 0; %i < getFieldCount($names); %i++) {
    %name = getField($names, %i);
    %want = "v" @ %i @ " \"q\" \\ end";
    if (%obj.getFieldValue(%name) $= %want)
      %back++;
    else
      %lost = %lost @ "[" @ (strlen(%name) > 40 ? getSubStr(%name, 0, 12) @ "..." : %name) @ "]";
  }
  echo(%what, ": ", %back, " of ", getFieldCount($names), " back; lost ", %lost, "; f [", %obj.f, "] count ",
       %obj.getDynamicFieldCount());
}

echo("-- script text");
new ScriptObject(Odd);
fill(Odd);
report(Odd, "before");
Odd.save("odd.cs");
Odd.delete();
%f = new FileObject();
%f.openForRead("odd.cs");
while (!%f.isEOF()) {
  %line = %f.readLine();
  echo("  |", strlen(%line) > 100 ? getSubStr(%line, 0, 100) @ "..." : %line);
}
%f.close();
%f.delete();
exec("odd.cs");
report(Odd, "after exec");

echo("-- members of a set, each warned once");
new SimSet(OddSet) {
  new ScriptObject(M1);
  new ScriptObject(M2);
};
fill(M1);
fill(M2);
OddSet.save("oddset.cs");
OddSet.delete();
M1.delete();
M2.delete();
exec("oddset.cs");
report(M1, "M1 after exec");
report(M2, "M2 after exec");

echo("-- object stream");
new ScriptObject(OddStream);
fill(OddStream);
echo("saved ", saveObject(OddStream, "out/odd.obj"));
OddStream.delete();
%id = loadObject("out/odd.obj");
report(%id, "after loadObject");

quit();
