// Scheduled calls run in time order after the script; cancelled ones and
// those of deleted objects never run.
function onExit() {}

function tick(%n) {
  echo("tick ", %n);
  if (%n < 3) schedule(10, 0, tick, %n + 1);
  else schedule(10, 0, finish);
}
function finish() { echo("done"); quit(); }
function never() { echo("cancelled call ran"); }
function Timer::ping(%this, %v) { echo(%this.getName(), " ping ", %v); }

schedule(20, 0, tick, 1);
new ScriptObject(Clock) { class = "Timer"; };
Clock.schedule(5, "ping", "x");
%id = schedule(1, 0, never);
echo("pending: ", isEventPending(%id));
cancel(%id);
echo("pending after cancel: ", isEventPending(%id));
function Ghost::ping(%this, %v) { echo("ping ", %v); }
%gone = new ScriptObject(Gone) { class = "Ghost"; };
%gone.schedule(1, "ping", "from a deleted object");
%gone.delete();
echo("scheduled");
