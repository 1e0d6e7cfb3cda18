// Names and values through the object writers and back: a name or value
// that starts with the colour byte of "\c0", fields named like keywords in
// any letter case, names of any length in script text, and texts longer than
// the object stream's 255 bytes (cut, with a warning).
function onExit() {}

function same(%what, %got, %want) {
   if (%got $= %want)
      echo(%what, ": same");
   else
      echo(%what, ": differs, ", strlen(%got), " bytes for ", strlen(%want));
}

// A text that starts with byte 1 (a literal "\c0" at the start gains the
// byte that keeps it from passing for a tagged string; the rest is the text).
$Tagged = getSubStr("\c0tagged", 1, 100);
$Long = "";
for (%i = 0; %i < 40; %i++) $Long = $Long @ "0123456789";

function fill(%o) {
   %o.colour = $Tagged;
   %o.If = "iffy";
   %o.NEW = "newer";
   %o.setFieldValue("while", "loop");
   %o.plain = "\c0 inside";
}

function check(%where, %o) {
   same(%where @ " colour", %o.colour, $Tagged);
   same(%where @ " If", %o.If, "iffy");
   same(%where @ " NEW", %o.NEW, "newer");
   same(%where @ " while", %o.getFieldValue("while"), "loop");
   same(%where @ " plain", %o.plain, "\c0 inside");
}

// Script text: the object is written, deleted and read back by running the file.
%o = new ScriptObject($Tagged) {};
fill(%o);
%o.save("out/names.cs");
%o.delete();
exec("out/names.cs");
%back = nameToID($Tagged);
echo("script text name found: ", %back > 0);
if (%back > 0) {
   check("script text", %back);
   %back.delete();
}

// Script text keeps a name of any length whole (a name found by name starts
// with a letter: one that starts with a digit is read as an object number).
%o = new ScriptObject("n" @ $Long) {};
%o.save("out/long.cs");
%o.delete();
exec("out/long.cs");
%back = nameToID("n" @ $Long);
echo("script text long name kept: ", %back > 0 ? strlen(%back.getName()) : "not found");
if (%back > 0)
   %back.delete();

// Object stream: the same, and a long name and value are cut with a warning.
%o = new ScriptObject($Tagged) {};
fill(%o);
%o.long = $Long;
echo("stream saved: ", saveObject(%o, "out/names.obj"));
%o.delete();
%back = loadObject("out/names.obj");
echo("stream name: ", %back.getName() $= $Tagged);
check("stream", %back);
echo("long value kept: ", strlen(%back.long));
%back.delete();

%o = new ScriptObject($Long) {};
echo("long name saved: ", saveObject(%o, "out/long.obj"));
%o.delete();
%back = loadObject("out/long.obj");
echo("long name kept: ", strlen(%back.getName()));
%back.delete();
quit();
