// Deletions of a server's connections that a peer starts, over real sockets
// on 127.0.0.1: the peers are the runner's (run-deletion-table net-probes),
// one per way of ending a connection, each making one connection each time
// peerCycle asks it to. The server side raises onDrop as it goes. Runs in the
// program with the test-only functions, which tell the peers the class
// checksum. Uses the helpers of deletionProbes.cs.
exec("./deletionProbes.cs");
$Pref::Net::BindAddress = "127.0.0.1";
setNetPort($probeNetPort);
allowConnections(true);

function writeLines(%path, %text) {
  %f = new FileObject();
  %f.openForWrite(%path);
  %f.writeLine(%text);
  %f.close();
  %f.delete();
}
writeLines("crc.txt", netTestClassCRC(0));
// Asks the peer of that name for one more connection.
function peerCycle(%name) {
  $peerCycles[%name]++;
  writeLines("peer-" @ %name @ ".txt", $peerCycles[%name]);
}

// The server side joins the probe's group once established; a pair of them
// are each other's next.
function GameConnection::onConnect(%this) {
  $pv["group"].add(%this);
  $delPair = trim($delPair SPC %this);
  if (getWordCount($delPair) == 2 && $delFastOnPair)
    $timeAdvance = 500;
}
function GameConnection::onDrop(%this, %reason) {
  if (getWordCount($delPair) == 2)
    $pv["next"] = getWord($delPair, 0) == %this ? getWord($delPair, 1) : getWord($delPair, 0);
  strike("onDrop");
}
function peerProbe(%name) {
  delGroup();
  $delPair = "";
  armOn("onDrop");
  peerCycle(%name);
}
package DeletionPeerClock {
  function endProbe() {
    // While the clock runs fast, the wait looks once a frame, not once for
    // every 10 ms the frame stands for.
    if (!$fired && $timeAdvance > 16 && getRealTime() - $probeStart < $probeWaitMs) {
      schedule($timeAdvance, 0, "endProbe");
      return;
    }
    if ($fired || getRealTime() - $probeStart >= $probeWaitMs) {
      $timeAdvance = 16;
      $delFastOnPair = false;
      $delRefuse = false;
    }
    Parent::endProbe();
  }
};
activatePackage(DeletionPeerClock);

addProbe("peerDisconnect", "group");
function probe_peerDisconnect() { peerProbe("disconnect"); }
addProbe("peerBadPacket", "group");
function probe_peerBadPacket() { peerProbe("badPacket"); }
// The peer connects again from the same port: the new request replaces the
// connection.
addProbe("peerReconnect", "group");
function probe_peerReconnect() { peerProbe("reconnect"); }
addProbe("peerRefused", "group");
function probe_peerRefused() {
  $delRefuse = true;
  peerProbe("refused");
}
// Two peers fall silent: once both are in, the clock runs fast and both time
// out in the checks of the same passes; the first one's onDrop deletes the
// other. (The group is the other probes' victim: the removal is the same.)
addProbe("peersTimedOut", "next");
function probe_peersTimedOut() {
  $delFastOnPair = true;
  peerProbe("silent");
  peerCycle("silentToo");
}
