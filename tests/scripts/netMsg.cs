// msg in the shipped program: a text is posted only on a network
// connection; another object gets an error, an unknown one nothing. A
// message still queued when its connection goes is released with it.
function onExit() {}

new ScriptObject(NotAConnection);
msg(NotAConnection, "hello");
msg("NoSuchObject", "hello");
%c = new NetConnection();
msg(%c, "queued until the connection goes");
msg(%c.getId(), "and a second one");
%c.delete();
echo("done");
quit();
