// Recursion through methods and plain calls stopped by the depth limit:
// the run is abandoned, no frame stays behind, and the next scheduled call
// finds calls, locals and tracing as before.
function onExit() {}
new ScriptObject(RunawayObj) { class = "RunawayClass"; };
function RunawayClass::spin(%this, %n) { %mine = %n; return twist(%this, %n + 1) @ %mine; }
function twist(%o, %n) { %t = %n; return %o.spin(%n + 1) @ %t; }
function counted(%n) { %k = %n; if (%n <= 0) return "0"; return counted(%n - 1) @ "," @ %k; }

function afterwards() {
  echo("after: ", counted(5));
  backtrace();
  trace(true);
  echo(counted(1));
  trace(false);
  echo("object still there: ", isObject(RunawayObj), " ", RunawayObj.getName());
  %i = 3;
  echo("local at depth one: ", %i, " [", %mine, "] [", %t, "]");
  RunawayObj.delete();
  quit();
}

echo("before: ", counted(3));
schedule(1, 0, afterwards);
function starts() { %local = "starts"; echo(RunawayObj.spin(0)); echo("not reached"); return %local; }
starts();
echo("not reached either");
