// The connection's script face in the shipped program: a plain connection
// cannot be the server half of a local pair, an unparsable address changes
// nothing, the ghost methods answer their neutral values until ghosting
// exists, and the rate preferences are clamped.
function onExit() {}

%c = new NetConnection();
%id = %c.getId();
echo("address:" SPC %c.getAddress());
echo("ping:" SPC %c.getPing() SPC "loss:" SPC %c.getPacketLoss());
echo("ghosts:" SPC %c.resolveGhostID(5) SPC %c.resolveObjectFromGhostIndex(4096) SPC %c.getGhostID(%c) SPC %c.getGhostsActive());
echo("ghost of nothing:" SPC %c.getGhostID("NoSuchObject"));
%c.connect("not an address:port:extra:");
echo("still here:" SPC isObject(%id));
echo("connectLocal:" SPC %c.connectLocal());
echo("deleted:" SPC !isObject(%id));

$pref::Net::PacketRateToServer = 100;
$pref::Net::PacketRateToClient = 0;
$pref::Net::PacketSize = 50;
%d = new NetConnection();
%d.checkMaxRate();
echo("prefs:" SPC $pref::Net::PacketRateToServer SPC $pref::Net::PacketRateToClient SPC $pref::Net::PacketSize);
%d.setSimulatedNetParams(0.5, 20);
%d.delete();

QNetSetLogging(true);
QNetSetLogging(false);
allowConnections(false);
allowConnections(true);
echo("stats:" SPC $Stats::netBitsSent SPC $Stats::netBitsReceived SPC $Stats::netGhostUpdates);
quit();
