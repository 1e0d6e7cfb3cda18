// Numbers advanced over on the string stack before their text is needed:
// joined to what follows (texts, call results, other numbers, nested
// joins), assigned to fields and indexed fields, compared, and passed on.
function onExit() {}
function half(%x) { return %x / 2; }
function twice(%x) { return %x * 2; }

echo("-- joined");
%i = 7; %f = 2.5; %n = -3;
echo(%i @ "x", " ", %f @ %f, " ", (%i + 1) @ (%i * 2), " ", %n @ "" @ %n, " ", (%f * 2) SPC %i);
echo((%i + 0.25) @ half(%i), " ", twice(%i) @ twice(%f) @ twice(%n), " ", 1e7 @ ":" @ 1e-7, " ", (0 * -1) @ "|");
echo((%i * 1000000) @ "/" @ (%i / 3) @ "/" @ (2147483647 + 1));
echo(((%i + 1) @ "a") @ ((%i + 2) @ "b"), " ", strlen((%i * 11) @ (%i * 13)));
for (%k = 0; %k < 3; %k++) %acc = %acc @ (%k * 1.5) @ ",";
echo(%acc);

echo("-- assigned to fields");
%o = new ScriptObject();
%o.a = %i + 1;
%o.b = %f * 3;
%o.c[%i] = %i / 4;
%o.d[%i + 1, %n] = %n - 0.5;
%o.e[(%i @ "q")] = %i @ "q";
%o.f = twice(%i) + half(%f);
%o.g = (%i + 1) @ "";
echo(%o.a SPC %o.b SPC %o.c7 SPC %o.d8_m3 SPC %o.getFieldValue("d8_-3") SPC %o.e7q SPC %o.f SPC %o.g);
echo(%o.getFieldValue("a") @ "|" @ %o.getFieldValue("b") @ "|" @ %o.getFieldValue("c7") @ "|" @ %o.getFieldValue("f"));
%o.position = %i SPC %f;
%o.position.x = %i * 3;
echo(%o.position);
%o.delete();

echo("-- compared and passed on");
echo((%i + 1) $= "8", " ", (%f * 2) $= 5, " ", (%i @ "") $= %i, " ", strcmp(%i * 2, "14"), " ", getWord((%i + 1) SPC %f, 0) + 1);
echo(getSubStr(%i * 123, 1, 2), " ", strreplace(%f * 10, "5", "x"), " ", (%i > 3 ? %i * 2 : "no") @ "!");
quit();
