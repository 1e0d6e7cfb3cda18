// Message queues: listeners in order, declining, message objects, forwarders,
// listeners deleted while a message is on its way.
function onExit() {}

function Ear::onMessageReceived(%this, %queue, %event, %data) {
  echo("  ", %this.getName(), " got ", %queue, "/", %event, " [", %data, "]");
  return %this.answer;
}
function Ear::onMessageObjectReceived(%this, %queue, %id) {
  echo("  ", %this.getName(), " got message ", %id.getType(), " ", %id.text, " on ", %queue);
  if (%this.keep) { %id.addReference(); $kept = %id; }
  return %this.answer;
}
function Ear::onAddToQueue(%this, %queue) { echo("  ", %this.getName(), " joins ", %queue); }
function Ear::onRemoveFromQueue(%this, %queue) { echo("  ", %this.getName(), " leaves ", %queue); }

echo("-- order and declining");
echo(isQueueRegistered("Radio"));
new ScriptMsgListener(Anna) { class = "Ear"; answer = 1; };
new ScriptMsgListener(Bert) { class = "Ear"; answer = 1; };
new ScriptMsgListener(Cleo) { class = "Ear"; answer = 1; };
echo(registerMessageListener("Radio", Anna), isQueueRegistered("Radio"), isQueueRegistered("radio"));
echo(registerMessageListener("Radio", Bert));
echo(registerMessageListener("Radio", Cleo));
echo(registerMessageListener("Radio", Bert), " (already there)");
echo(dispatchMessage("Radio", "news", "sunny"));
Bert.answer = 0;
echo(dispatchMessage("Radio", "news", "rain"));
Bert.answer = "";
echo(dispatchMessage("Radio", "quiet"));
Bert.answer = 1;

echo("-- queue names are whole names");
registerMessageListener("radio", Anna);
echo(dispatchMessage("radio", "lower", "only Anna"));
echo(dispatchMessage("Nowhere", "x", "y"));
echo(registerMessageListener("Radio", Probe));

echo("-- message objects");
%m = new Message() { class = "Weather"; text = "storm"; };
echo(%m.getType(), " ", %m.getId() < 1027);
echo(dispatchMessageObject("Radio", %m), " ", isObject(%m));
%u = new Message() { text = "plain"; };
echo(%u.getType());
%u.delete();
Cleo.keep = 1;
%m = new Message() { class = "Weather"; text = "kept"; };
echo(dispatchMessageObject("Radio", %m), " ", isObject($kept), " ", $kept.text);
$kept.freeReference();
echo(isObject($kept));
Cleo.keep = 0;
echo(dispatchMessageObject("Radio", "NoSuchMessage"));

echo("-- forwarders");
function Hub::onMessageReceived(%this, %queue, %event, %data) { echo("  Relay passed ", %event, " on"); return 1; }
new MessageForwarder(Relay) { class = "Hub"; toQueue = "Backstage"; };
new ScriptMsgListener(Dora) { class = "Ear"; answer = 1; };
registerMessageListener("Backstage", Dora);
registerMessageListener("Front", Relay);
echo(dispatchMessage("Front", "cue", "lights"));
Relay.toQueue = "";
echo(dispatchMessage("Front", "cue", "dark"));

echo("-- a listener deleted while it listens");
function Ear::onMessageReceived(%this, %queue, %event, %data) {
  echo("  ", %this.getName(), " got ", %event);
  if (%this.getName() $= "Cleo") { echo("  Cleo deletes herself and Bert"); Bert.delete(); %this.delete(); return 1; }
  return 1;
}
echo(dispatchMessage("Radio", "last call"));
echo(isObject(Cleo), isObject(Bert));
echo(dispatchMessage("Radio", "after"));

echo("-- unregistering");
unregisterMessageListener("Radio", Anna);
unregisterMessageListener("Radio", Anna);
echo(dispatchMessage("Radio", "empty"));
unregisterMessageQueue("radio");
echo(isQueueRegistered("radio"), isQueueRegistered("Radio"));
unregisterMessageQueue("Backstage");
Anna.delete();
Dora.delete();
Relay.delete();
quit();
