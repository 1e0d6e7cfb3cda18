// A field read and written through a variable holding the object, the way
// most game scripts meet fields: the variable holds the id as a number, as
// text, a name, a list of words, nothing, a deleted object's id; the value
// is a whole number, a fraction, a text, an integer from bit operations;
// the statement's value is used; in a function's outermost call, in a
// recursive call and with a global holding the object.
function onExit() {}

new ScriptObject(ShapeObj) { n = 1; };
%o = ShapeObj.getId();
%o.n = %o.n + 1;
%t = "" @ %o;
%t.n = %t.n * 10;
%name = "ShapeObj";
%name.n = %name.n - 3;
echo("id, text, name: " @ %o.n SPC ShapeObj.n);

%o.f = 0.1 + 0.2;
%o.g = %o.f * 3;
%o.h = -0;
%o.k = 1e6 + %o.n;
%o.m = 1234567 * 3;
%o.b = (%o.n | 8) ^ 1;
%o.s = "abc";
%o.s = %o.s @ "def";
%o.s2 = %o.s + 1;
echo("values: " @ %o.f SPC %o.g SPC %o.h SPC %o.k SPC %o.m SPC %o.b SPC %o.s SPC %o.s2);
echo("as int: " @ (%o.f | 0) SPC (%o.g | 0) SPC (%o.m | 0) SPC (%o.s | 0));
echo("as text: " @ %o.n @ %o.f @ %o.s);
echo("statement value: " @ (%o.n = %o.n * 2) SPC %o.n);

%pos = "1 2 3";
%pos.y = %pos.y + 5;
%pos.z = %pos.x * 4;
%pos.w = %pos.w + 1;
echo("words: " @ %pos SPC %pos.w);

%none = "";
%none.n = %none.n + 1;
echo("nothing: [" @ %none @ "] [" @ %none.n @ "]");

%gone = new ScriptObject() { n = 5; };
%goneId = %gone;
%gone.delete();
%goneId.n = %goneId.n + 1;
echo("deleted: [" @ %goneId.n @ "]");

%o.x = 7;
%o.x = %o.x + 1;
echo("x field: " @ %o.x SPC %o.getFieldValue("x"));

%o.internalName = %o.n + 1;
echo("class field: " @ %o.internalName SPC %o.getInternalName());

function shapeLoop(%obj, %count) {
  for (%i = 0; %i < %count; %i++) { %obj.n = %obj.n + %i; %obj.t = %obj.t @ %i; }
  return %obj.n SPC %obj.t;
}
function shapeRecurse(%obj, %depth) {
  %obj.d = %obj.d + %depth;
  if (%depth > 0) shapeRecurse(%obj, %depth - 1);
  %obj.d = %obj.d * 2;
  return %obj.d;
}
function ShapeHolder::bump(%this, %by) {
  %this.n = %this.n + %by;
  return %this.n;
}
%o.n = 0;
echo("outermost call: " @ shapeLoop(%o, 5));
echo("recursive: " @ shapeRecurse(%o, 3));
%holder = new ScriptObject() { class = "ShapeHolder"; n = 10; };
echo("method: " @ %holder.bump(2) SPC %holder.bump(0.5) SPC %holder.bump("x"));
$shapeGlobal = %holder;
$shapeGlobal.n = $shapeGlobal.n + 100;
echo("global: " @ $shapeGlobal.n SPC %holder.n);

%names = "n f g h k m b s s2 t d x";
for (%i = 0; %i < getWordCount(%names); %i++) echo("  " @ getWord(%names, %i) @ " = " @ %o.getFieldValue(getWord(%names, %i)));
%holder.delete();
%o.delete();
quit();
