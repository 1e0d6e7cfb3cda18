// One object's fields read and written in turn the ways a script meets
// them: one name over and over, two objects, a field emptied and made again,
// the same name with and without an index, a field of the class between
// dynamic ones, fields set by name from engine functions, copied from
// another object, and a name too long to take an index.
function onExit() {}

%o = new ScriptObject(TurnA) { n = 1; };
%p = new ScriptObject(TurnB) { n = 100; };
for (%i = 0; %i < 3; %i++) { %o.n = %o.n + 1; %p.n = %p.n + %o.n; }
echo("loop: " @ %o.n SPC %p.n);

%o.n = "";
echo("emptied: [" @ %o.n @ "] [" @ %o.getFieldValue("n") @ "]");
%o.n = %o.n + 5;
echo("made again: " @ %o.n SPC %o.getFieldValue("n"));

%o.n[1] = 7;
%o.n = %o.n + %o.n[1];
echo("indexed: " @ %o.n SPC %o.n1 SPC %o.n[1]);

%o.internalName = "inner";
%o.n = %o.n + 1;
%o.internalName = %o.internalName @ "most";
%o.n = %o.n * 2;
echo("class field between: " @ %o.internalName SPC %o.getInternalName() SPC %o.n);

%o.setFieldValue("n", 40);
%o.n = %o.n + 2;
%o.setFieldValue("n", "");
echo("set by name: [" @ %o.n @ "]");
%o.n = 3;
%o.m = %o.n + 1;
%o.n = %o.m + %o.n;
echo("two names: " @ %o.n SPC %o.m);

%q = new ScriptObject(TurnC : TurnA) { };
%q.n = %q.n + 10;
echo("copied: " @ %q.n SPC %o.n SPC %q.m);

%long = "f";
for (%i = 0; %i < 26; %i++) %long = %long @ "abcdefghij";
%o.setFieldValue(%long, 9);
%o.setFieldValue(%long, %o.getFieldValue(%long) + 1);
echo("long name: " @ strlen(%long) SPC %o.getFieldValue(%long));

%o.delete();
%p.delete();
%q.delete();
quit();
