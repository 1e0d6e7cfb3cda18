// A function's outermost call re-entered from engine callbacks while its
// loop runs (an object's onAdd, call(), eval, a method raised by an object
// its loop makes): the inner calls see their own locals and leave the outer
// loop's as they were.
function onExit() {}

function Reenter::onAdd(%this) {
  echo("  onAdd at depth " @ %this.depth);
  %this.result = walk(%this.depth, "onAdd");
}
function walk(%depth, %how) {
  %acc = "";
  for (%i = 0; %i < 4; %i++) {
    %acc = %acc @ %i;
    %local = %depth * 10 + %i;
    if (%i == 1 && %depth > 0) {
      if (%how $= "onAdd") {
        %o = new ScriptObject() { class = "Reenter"; depth = %depth - 1; };
        %inner = %o.result;
        %o.delete();
      } else if (%how $= "call") {
        %inner = call("walk", %depth - 1, %how);
      } else {
        %inner = eval("return walk(" @ (%depth - 1) @ ", \"eval\");");
      }
      echo("  depth " @ %depth @ " after inner: i=" @ %i @ " local=" @ %local @ " acc=" @ %acc @ " inner=" @ %inner);
    }
  }
  return %depth @ ":" @ %acc @ ":" @ %local;
}

echo("-- re-entered through an object's onAdd");
echo(walk(2, "onAdd"));
echo("-- through call()");
echo(walk(2, "call"));
echo("-- through eval");
echo(walk(2, "eval"));
echo("-- the next outermost call starts afresh");
echo(walk(0, "call"));

echo("-- a method re-entered from the onAdd of an object its loop makes");
function ReItem::onAdd(%this) {
  if (%this.nested) return;
  echo("  added " @ %this.tag);
  %this.owner.fill(1, %this.tag);
}
function ReGroup::fill(%this, %n, %from) {
  for (%j = 0; %j < %n; %j++) {
    %item = new ScriptObject() { class = "ReItem"; owner = %this; tag = %from @ "." @ %j; nested = %from !$= ""; };
    %this.add(%item);
    echo("  fill " @ %from @ " j=" @ %j @ " n=" @ %n @ " item=" @ %item.tag);
  }
  return %j;
}
%group = new ScriptGroup() { class = "ReGroup"; };
echo(%group.fill(3, ""));
echo(%group.getCount());
%group.delete();

echo("-- a call scheduled from the loop runs after it, from the engine's queue");
function ticker(%label, %n) {
  for (%t = 0; %t < %n; %t++) {
    %mark = %label @ %t;
    if (%label $= "outer" && %t == 1) {
      schedule(0, 0, ticker, "event", 2);
    }
  }
  echo("  " @ %label @ " done: t=" @ %t @ " mark=" @ %mark);
}
ticker("outer", 3);
function finish() { ticker("again", 1); quit(); }
schedule(30, 0, finish);
