// Objects that share a script class keep its methods when one of them goes.
function onExit() {}
function T::hi(%this) { return "hi from " @ %this.getName(); }
new ScriptObject(A) { class = "T"; };
%b = new ScriptObject(B) { class = "T"; };
%c = new ScriptObject() { class = "T"; };
echo(A.hi());
%b.delete();
echo(A.hi());
%c.delete();
echo(A.hi());
A.delete();
%d = new ScriptObject(D) { class = "T"; };
echo(%d.hi());
quit();
