// Callbacks no input raises, run with no window: the scene ticking on its
// own, timers, components and loopback sockets. Uses the harness of
// probes.cs (addProbe, strike, pc, runProbes); each probe deletes one victim.
exec("./probes.cs");
$timeAdvance = 16;

// A scene whose objects tick: the scene is the parent victim.
function tickScene() {
  %s = new c2dSceneGraph() { class = pc("c2dSceneGraph"); };
  $top = %s;
  $pv["parent"] = %s;
  return %s;
}
function body(%s, %pos) {
  return new c2dSceneObject() { class = pc("c2dSceneObject"); scenegraph = %s; Position = %pos; Size = "2 2"; };
}

// ---- scene objects ----------------------------------------------------------------
addProbe("combatKill", "self parent other");
function probe_combatKill() {
  %s = tickScene();
  %o = body(%s, "0 0");
  %t = new TakesDamageAdvComponent() { lives = 1; };
  %o.addComponents(%t);
  %t.health = 1;
  %gun = new c2dSceneObject() { scenegraph = %s; };
  %hit = new DealsDamageAdvComponent() { strength = 5; };
  %gun.addComponents(%hit);
  $pv["self"] = %o;
  $pv["other"] = %t;
  $strikeOn = "onKill";
  $armed = true;
  %hit.dealDamage(5, %o.getId());
}

addProbe("safeDelete", "self parent sibling");
function probe_safeDelete() {
  %s = tickScene();
  for (%i = 0; %i < 3; %i++)
    %o[%i] = body(%s, %i * 10 SPC 0);
  $pv["self"] = %o[0];
  $pv["sibling"] = %o[1];
  $strikeOn = "onSafeDelete";
  $armed = true;
  for (%i = 0; %i < 3; %i++)
    %o[%i].safeDelete();
}

addProbe("sceneTick", "parent");
function probe_sceneTick() {
  %s = tickScene();
  body(%s, "0 0");
  $strikeOn = "onUpdateSceneTick";
  $armed = true;
  %s.UseUpdateCallback = true;
}

// moveTo and rotateTo reach their targets during a tick.
addProbe("moveTarget", "self parent sibling");
function probe_moveTarget() {
  %s = tickScene();
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = body(%s, %i * 10 SPC 0);
    %o[%i].UsesPhysics = true;
    %o[%i].moveTo(%i * 10 SPC 1, 50, true, true);
  }
  $pv["self"] = %o[0];
  $pv["sibling"] = %o[1];
  $strikeOn = "onPositionTarget";
  $armed = true;
}
addProbe("rotateTarget", "self parent sibling");
function probe_rotateTarget() {
  %s = tickScene();
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = body(%s, %i * 10 SPC 0);
    %o[%i].UsesPhysics = true;
    %o[%i].rotateTo(20, 200, true, true);
  }
  $pv["self"] = %o[0];
  $pv["sibling"] = %o[1];
  $strikeOn = "onRotationTarget";
  $armed = true;
}

addProbe("worldLimit", "self parent sibling");
function probe_worldLimit() {
  %s = tickScene();
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = body(%s, %i * 5 SPC 0);
    %o[%i].UsesPhysics = true;
    %o[%i].setWorldLimit("CLAMP", "-20 -20 20 20", true);
    %o[%i].LinearVelocity = "0 400";
  }
  $pv["self"] = %o[0];
  $pv["sibling"] = %o[1];
  $strikeOn = "onWorldLimit";
  $armed = true;
}

// Two bodies run into each other: each is the other's other party.
addProbe("collision", "self parent other sibling");
function probe_collision() {
  %s = tickScene();
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = body(%s, %i * 3 SPC 0);
    %o[%i].CollisionActiveSend = true;
    %o[%i].CollisionActiveReceive = true;
    %o[%i].CollisionCallback = true;
    %o[%i].UsesPhysics = true;
  }
  %o[0].LinearVelocity = "100 0";
  $pv["self"] = %o[0];
  $pv["other"] = %o[1];
  $pv["sibling"] = %o[2];
  $strikeOn = "onCollision";
  $armed = true;
}

// A trigger that three bodies enter, stay in and leave.
addProbe("trigger", "self parent other sibling");
function probe_trigger() {
  %s = tickScene();
  %t = new c2dTrigger() { class = pc("c2dTrigger"); scenegraph = %s; Position = "0 0"; Size = "10 10";
    EnterCallback = true; StayCallback = true; LeaveCallback = true; };
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = body(%s, %i SPC 0);
    %o[%i].CollisionActiveSend = true;
    %o[%i].UsesPhysics = true;
  }
  $pv["self"] = %t;
  $pv["other"] = %o[0];
  $pv["sibling"] = %o[1];
  $armed = true;
}

// clone: the copy's onAdd deletes the source, the scene or the copy.
addProbe("clone", "self parent");
function probe_clone() {
  %s = tickScene();
  %o = body(%s, "0 0");
  $pv["self"] = %o;
  $strikeOn = "onAdd";
  $armed = true;
  %c = %o.clone(true);
  if (isObject(%c))
    %c.delete();
}

addProbe("sceneGroupAdd", "self");
function probe_sceneGroupAdd() {
  $pv["self"] = "ProbeSceneGroup";
  $strikeOn = "onAdd";
  $armed = true;
  $top = new c2dSceneObjectGroup(ProbeSceneGroup) { class = pc("c2dSceneObjectGroup"); };
}
addProbe("sceneGroupRemove", "self sibling");
function probe_sceneGroupRemove() {
  %s = tickScene();
  %g = new c2dSceneObjectGroup() { class = pc("c2dSceneObjectGroup"); };
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = new c2dSceneObject() { scenegraph = %s; };
    %g.add(%o[%i]);
  }
  $pv["self"] = %g;
  $pv["sibling"] = %o[0];
  $strikeOn = "onRemove";
  $armed = true;
  %g.delete();
}

// ---- paths and effects -----------------------------------------------------------
function pathProbe(%type, %callback, %loops) {
  %s = tickScene();
  %p = new c2dPath() { class = pc("c2dPath"); scenegraph = %s; };
  %p.setPathType(%type);
  %p.addNode("0 0");
  %p.addNode("1 0");
  %p.addNode("2 0");
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = body(%s, "0 0");
    %p.attachObject(%o[%i], 100, 1, 0, 2, "WRAP", %loops, true);
  }
  $pv["self"] = %p;
  $pv["other"] = %o[0];
  $pv["sibling"] = %o[1];
  $strikeOn = %callback;
  $armed = true;
}
addProbe("pathNode", "self parent other sibling");
function probe_pathNode() { pathProbe("LINEAR", "onReachNode", 0); }
addProbe("pathFinished", "self parent other sibling");
function probe_pathFinished() { pathProbe("LINEAR", "onPathFinished", 1); }
addProbe("pathCustom", "self parent other sibling");
function probe_pathCustom() { pathProbe("CUSTOM", "onUpdatePath", 0); }

addProbe("effectStop", "self parent");
function probe_effectStop() {
  %s = tickScene();
  %e = new c2dParticleEffect() { class = pc("c2dParticleEffect"); scenegraph = %s; };
  %e.addEmitter();
  %e.playEffect();
  $pv["self"] = %e;
  $strikeOn = "onStopEffect";
  $armed = true;
  %e.stopEffect(false, true);
}

// ---- a scene window resized inside its parent -----------------------------------------
addProbe("sceneWindowResize", "self parent sibling");
function probe_sceneWindowResize() {
  %d = new GuiControl() { extent = "300 200"; };
  for (%i = 0; %i < 3; %i++)
    %w[%i] = new c2dSceneWindow() { class = pc("c2dSceneWindow"); extent = "100 100";
      horizSizing = "width"; vertSizing = "height"; };
  for (%i = 0; %i < 3; %i++)
    %d.add(%w[%i]);
  $top = %d;
  $pv["parent"] = %d;
  $pv["self"] = %w[0];
  $pv["sibling"] = %w[1];
  $strikeOn = "onExtentChange";
  $armed = true;
  %d.resize(0, 0, 400, 300);
}

// ---- TCP on 127.0.0.1: the program talks to itself --------------------------------
// The listener adopts the connection; the server end sends three lines at
// once, so the client's onLine runs with lines still to come.
// A TCP object takes its callbacks from its name.
function ProbeTcpClient::onConnected(%this) { strike("onConnected"); }
function ProbeTcpClient::onLine(%this, %line) { strike("onLine"); }
function ProbeTcpClient::onDisconnect(%this) { strike("onDisconnect"); }
// Each probe run listens on a port of its own: $probePort and up, below the
// debugger's ($probePort + 15) and the queried one ($probePort + 14).
function ProbeTcpServer::onConnectRequest(%this, %address, %tag) {
  %c = new TCPObject(ProbeTcpServed, %tag);
  $top.add(%c);
  $pv["other"] = %c;
  %c.send("one\ntwo\nthree\n");
  if ($probeHangUp)
    %c.delete();
}
function tcpProbe(%callback, %hangUp) {
  $top = new SimGroup();
  %l = new TCPObject(ProbeTcpServer);
  %c = new TCPObject(ProbeTcpClient);
  $top.add(%l);
  $top.add(%c);
  %port = $probePort + $probeTcpCount;
  $probeTcpCount++;
  %l.listen(%port);
  $pv["parent"] = %l;
  $pv["self"] = %c;
  $probeHangUp = %hangUp;
  $strikeOn = %callback;
  $armed = true;
  %c.connect("127.0.0.1:" @ %port);
}
addProbe("tcpConnected", "self parent");
function probe_tcpConnected() { tcpProbe("onConnected", false); }
// The other party is the server's end, made when the client connects.
addProbe("tcpLine", "self parent other");
function probe_tcpLine() { tcpProbe("onLine", false); }
addProbe("tcpDisconnect", "self parent");
function probe_tcpDisconnect() { tcpProbe("onDisconnect", true); }

// ---- the race: the kart table and the race view, ticked by a Mode7Ticker ------------------
function ProbeKart::powerup(%this) { strike("powerup"); }
function ProbeKart::fireHog(%this) { strike("fireHog"); }
function ProbeKart::onTick(%this) { strike("onTick"); }
function ProbeHud::updateHUD(%this) { strike("updateHUD"); }
function ProbeHud::onTick(%this) { strike("hudTick"); }
function kart(%s, %pos) {
  return new c2dStaticSprite() { class = "ProbeKart"; scenegraph = %s; Position = %pos; Size = "1 1"; };
}
// The scene and the ticker go together; the tables forget the karts after.
function raceScene() {
  raceDone();
  %s = tickScene();
  $top = new SimGroup();
  $top.add(%s);
  $top.add(new Mode7Ticker());
  return %s;
}
function raceDone() {
  // A kart made with no connection to a server puts the table back to local
  // physics, after the probes of a kart ghosted over a connection.
  (new NetKart()).delete();
  setTotalKarts(0);
  clearKarts();
  mode7Reset(0);
  mode7SetTotalSprites(0, 0);
  setRace(0, "");
  mode7NumWindows(0);
}
function kartProbe(%callback, %powerup, %hedgehog) {
  %s = raceScene();
  %wp = kart(%s, "0 -40");
  for (%i = 0; %i < 3; %i++)
    %k[%i] = kart(%s, %i * 40 SPC 0);
  setKarts(%k0, %k1, %k2, "", "", "", "", "");
  setTotalKarts(3);
  for (%i = 0; %i < 3; %i++) {
    setKartAI(%i, 1, 0, 0);
    setKartWaypoint(%i, %wp, 0);
    setKartPowerup(%i, %powerup);
    setKartHedgehog(%i, %hedgehog);
  }
  $pv["self"] = %k0;
  $pv["other"] = %wp;
  $pv["sibling"] = %k1;
  $strikeOn = %callback;
  $armed = true;
  $top.getObject(1).setProcessTicks(true);
}
addProbe("kartPowerup", "self parent other sibling");
function probe_kartPowerup() { kartProbe("powerup", 1, 0); }
addProbe("kartHedgehog", "self parent other sibling");
function probe_kartHedgehog() { kartProbe("fireHog", 0, 2); }

// A view with its camera, ground and HUD; its sprites' parents tick.
function raceView(%callback) {
  %s = raceScene();
  %cam = kart(%s, "0 0");
  %ground = new c2dScroller() { scenegraph = %s; Size = "100 100"; };
  mode7NumWindows(1);
  mode7SetCamera(0, %cam);
  mode7SetGround(0, %ground);
  %hud = new c2dSceneObject() { class = "ProbeHud"; scenegraph = %s; };
  setRace(0, %hud);
  for (%i = 0; %i < 3; %i++) {
    %p[%i] = kart(%s, %i * 5 SPC 20);
    %p[%i].setMode7ShouldTick(true);
    %o[%i] = kart(%s, %i * 5 SPC 25);
    %o[%i].setMode7ShouldUpdate(true);
    %o[%i].mode7AddObject(0, %p[%i]);
  }
  $pv["hud"] = %hud;
  $pv["camera"] = %cam;
  $pv["ground"] = %ground;
  $pv["rider"] = %o[0];
  $pv["ticker"] = %p[0];
  $pv["nextRider"] = %o[1];
  $strikeOn = %callback;
  $armed = true;
  $top.getObject(1).setProcessTicks(true);
}
addProbe("raceHud", "hud parent camera ground");
function probe_raceHud() { raceView("updateHUD"); }
addProbe("raceHudTick", "hud parent camera ground");
function probe_raceHudTick() { raceView("hudTick"); }
addProbe("raceTick", "ticker rider nextRider parent camera");
function probe_raceTick() { raceView("onTick"); }

// ---- the script debugger: a breakpoint whose condition deletes ------------------------------
// The program is its own debugger client on 127.0.0.1. The condition deletes
// the victim and answers false, so the method runs on without stopping.
function ProbeDbg::run(%this, %set) {
  %this.before = 1;
  %this.after = %set.getCount(); // break here
  for (%i = 0; %i < %set.getCount(); %i++) %set.getObject(%i).seen = 1;
}
// The line of the breakpoint, read from this file.
function breakpointLine() {
  %f = new FileObject();
  %f.openForRead("./scriptProbes.cs");
  %at = 0;
  for (%n = 1; !%f.isEOF() && %at == 0; %n++)
    if (strstr(%f.readLine(), "// break" @ " here") >= 0)
      %at = %n;
  %f.delete();
  return %at;
}
function probeBreak() {
  strike("breakpoint");
  return 0;
}
function ProbeDbgClient::onLine(%this, %line) {
  if (%line !$= "PASS Connected.")
    return;
  %this.send("BRKSET scriptProbes.cs " @ $probeBreakLine @ " false 0 probeBreak()\r\n");
  dbgPoke();
}
function dbgPoke() {
  if ($fired || !isObject($top))
    return;
  if (isObject($pv["self"]))
    $pv["self"].run($pv["parent"]);
  schedule(10, 0, "dbgPoke");
}
addProbe("breakpointCondition", "self parent");
function probe_breakpointCondition() {
  if ($probeBreakLine $= "") {
    $probeBreakLine = breakpointLine();
    dbgSetParameters($probePort + 15, "probe");
  }
  $top = new SimGroup();
  %set = new SimSet();
  for (%i = 0; %i < 3; %i++) {
    %o[%i] = new ScriptObject() { class = "ProbeDbg"; };
    %set.add(%o[%i]);
    $top.add(%o[%i]);
  }
  $top.add(%set);
  %c = new TCPObject(ProbeDbgClient);
  $top.add(%c);
  $pv["self"] = %o[0];
  $pv["parent"] = %set;
  $strikeOn = "breakpoint";
  $armed = true;
  %c.connect("127.0.0.1:" @ ($probePort + 15));
  %c.send("probe\r\n");
}

// ---- game connections: a local pair in the one program ----------------------------------
// The victims are the client's half and the server's half of the pair.
function connPair() {
  $pv["client"] = $probeClient;
  if (isObject(ClientGroup) && ClientGroup.getCount() > 0)
    $pv["server"] = ClientGroup.getObject(0);
}
function connStrike(%callback) {
  if ($connCleaning)
    return;
  connPair();
  strike(%callback);
}
function GameConnection::onConnectionAccepted(%this) {
  connStrike("onConnectionAccepted");
  $probeAccepted = true;
  lagStart();
  if (isObject(%this))
    commandToServer('ProbeHi');
}
function GameConnection::onConnect(%this, %a, %b) {
  connStrike("onConnect");
  if ($probeGhosting && isObject(%this))
    %this.activateGhosting();
  if (isObject($probeKart) && isObject(%this))
    %this.setControlObject($probeKart);
  lagStart();
}
// Once both halves are up, the server's loses every packet: the client's
// lag icon comes on.
function lagStart() {
  if ($probeLag && $probeAccepted && isObject(ClientGroup) && ClientGroup.getCount() > 0)
    ClientGroup.getObject(0).setSimulatedNetParams(1, 0);
}
// Once on, the packets flow again: the icon goes off.
function GameConnection::setLagIcon(%this, %on) {
  if (%on $= "true" && isObject(ClientGroup) && ClientGroup.getCount() > 0)
    ClientGroup.getObject(0).setSimulatedNetParams(0, 0);
  connStrike(%on $= "true" ? "lagOn" : "lagOff");
}
// A kart on the server, always in scope: the client gets its ghost, binds it
// to its kart id and takes it as its control object.
function onGhostAlwaysObjectReceived() { connStrike("onGhostAlwaysObjectReceived"); }
function setServerID(%old, %new) { connStrike("setServerID"); }
function GameConnection::initialControlSet(%this) { connStrike("initialControlSet"); }
// Raised on the ghost only.
function NetKart::setControl(%this, %on) {
  $pv["self"] = %this;
  connStrike("setControl");
}
function onGhostAlwaysStarted(%count) { connStrike("onGhostAlwaysStarted"); }
function GameConnection::onGhostAlwaysObjectsReceived(%this) { connStrike("onGhostAlwaysObjectsReceived"); }
function GameConnection::onDrop(%this, %reason) { connStrike("onDrop"); }
function serverCmdProbeHi(%client) {
  connStrike("serverCmd");
  if (isObject(%client))
    commandToClient(%client, 'ProbeYo');
}
function clientCmdProbeYo() {
  connStrike("clientCmd");
  if ($strikeOn $= "onDrop" && isObject($pv["server"]))
    $pv["server"].delete();
}
function connProbe(%callback, %ghosting) {
  $connCleaning = true;
  while (isObject(ClientGroup) && ClientGroup.getCount() > 0)
    ClientGroup.getObject(0).delete();
  $connCleaning = false;
  $probeLag = %ghosting $= "lag";
  $probeAccepted = false;
  $Pref::Net::LagThreshold = $probeLag ? 200 : 0;
  $probeGhosting = %ghosting !$= "" && !$probeLag;
  $top = new SimGroup();
  $probeKart = "";
  if (%ghosting $= "kart") {
    $probeKart = new NetKart();
    $top.add($probeKart);
    // Bound to a record, it sends its kart id.
    $probeKart.setKart(0);
  }
  $probeClient = new GameConnection();
  $top.add($probeClient);
  $strikeOn = %callback;
  $armed = true;
  $probeClient.connectLocal();
}
addProbe("connAccepted", "client server");
function probe_connAccepted() { connProbe("onConnectionAccepted"); }
addProbe("connConnect", "client server");
function probe_connConnect() { connProbe("onConnect"); }
addProbe("connServerCmd", "client server");
function probe_connServerCmd() { connProbe("serverCmd"); }
addProbe("connClientCmd", "client server");
function probe_connClientCmd() { connProbe("clientCmd"); }
addProbe("connDrop", "client server");
function probe_connDrop() { connProbe("onDrop"); }
addProbe("lagOn", "client server");
function probe_lagOn() { connProbe("lagOn", "lag"); }
addProbe("lagOff", "client server");
function probe_lagOff() { connProbe("lagOff", "lag"); }
addProbe("ghostObject", "client server");
function probe_ghostObject() { connProbe("onGhostAlwaysObjectReceived", "kart"); }
addProbe("kartServerId", "client server");
function probe_kartServerId() { connProbe("setServerID", "kart"); }
addProbe("controlSet", "client server");
function probe_controlSet() { connProbe("initialControlSet", "kart"); }
addProbe("controlGhost", "self client server");
function probe_controlGhost() { connProbe("setControl", "kart"); }
addProbe("ghostStarted", "client server");
function probe_ghostStarted() { connProbe("onGhostAlwaysStarted", true); }
addProbe("ghostReceived", "client server");
function probe_ghostReceived() { connProbe("onGhostAlwaysObjectsReceived", true); }

// ---- game connections to a server over UDP ------------------------------------------------
// The servers are the test's (GameServers): each answers a connect in one
// way. The victims are the connection and the group that holds it.
function GameConnection::onConnectRequestTimedOut(%this) { strike("onConnectRequestTimedOut"); }
function GameConnection::onConnectRequestRejected(%this, %reason) { strike("onConnectRequestRejected"); }
function GameConnection::onConnectionTimedOut(%this) { strike("onConnectionTimedOut"); }
function GameConnection::onConnectionDropped(%this, %reason) { strike("onConnectionDropped"); }
function GameConnection::onConnectionError(%this, %text) { strike("onConnectionError"); }
// Time-outs come after seconds of the connection's clock: it runs fast
// where the probe waits for one, from its start or once the server accepted.
function peerProbe(%callback, %way, %fast) {
  if (!$probeNetOpen) {
    $Pref::Net::BindAddress = "127.0.0.1";
    setNetPort($probeNetPort);
    $probeNetOpen = true;
  }
  $timeAdvance = %fast $= "start" ? 500 : 16;
  $probeFastOnAccept = %fast $= "accepted";
  $top = new SimGroup();
  $probeClient = new GameConnection();
  $top.add($probeClient);
  $pv["self"] = $probeClient;
  $pv["parent"] = $top;
  $strikeOn = %callback;
  $armed = true;
  $probeClient.connect("127.0.0.1:" @ $probeServerPort[%way]);
}
package PeerProbeClock {
  function GameConnection::onConnectionAccepted(%this) {
    if ($probeFastOnAccept)
      $timeAdvance = 500;
    Parent::onConnectionAccepted(%this);
  }
  function endProbe() {
    if ($fired || getRealTime() - $probeStart >= $probeWaitMs)
      $timeAdvance = 16;
    Parent::endProbe();
  }
};
activatePackage(PeerProbeClock);
addProbe("peerConnectTimeout", "self parent");
function probe_peerConnectTimeout() { peerProbe("onConnectRequestTimedOut", "mute", "start"); }
addProbe("peerRejected", "self parent");
function probe_peerRejected() { peerProbe("onConnectRequestRejected", "reject"); }
addProbe("peerStartupError", "self parent");
function probe_peerStartupError() { peerProbe("onConnectRequestRejected", "badAccept"); }
addProbe("peerTimedOut", "self parent");
function probe_peerTimedOut() { peerProbe("onConnectionTimedOut", "silent", "accepted"); }
addProbe("peerDropped", "self parent");
function probe_peerDropped() { peerProbe("onConnectionDropped", "drop"); }
addProbe("peerBadPacket", "self parent");
function probe_peerBadPacket() { peerProbe("onConnectionError", "badPacket"); }

// ---- server queries: the status callback cancels, stops or restarts the query -------------
// The queried port is closed: the pings go unanswered. The victims name what
// the callback does to the query it is raised from.
function onServerQueryStatus(%what, %message, %value) {
  if ($strikeOn !$= "onServerQueryStatus" || %what !$= $queryPhase || !$armed)
    return;
  $armed = false;
  $fired = true;
  switch$ ($victim) {
    case "cancel": cancelServerQuery();
    case "stop": stopServerQuery();
    case "restart": querySingleServer("127.0.0.1:" @ ($probePort + 14), 0);
  }
}
function queryProbe(%phase) {
  cancelServerQuery();
  $queryPhase = %phase;
  $strikeOn = "onServerQueryStatus";
  $armed = true;
  querySingleServer("127.0.0.1:" @ ($probePort + 14), 0);
}
addProbe("queryStart", "cancel stop restart");
function probe_queryStart() { queryProbe("start"); }

// Particles born inside a body hit it at once.
addProbe("effectCollision", "self parent");
function probe_effectCollision() {
  %s = tickScene();
  %wall = new c2dSceneObject() { scenegraph = %s; Position = "0 0"; Size = "40 40";
    CollisionActiveReceive = true; };
  %e = new c2dParticleEffect() { class = pc("c2dParticleEffect"); scenegraph = %s; Position = "0 0";
    CollisionActiveSend = true; };
  %em = %e.addEmitter();
  %em.setEmitterCollisionStatus(true);
  %e.playEffect();
  $pv["self"] = %e;
  $strikeOn = "onParticleCollision";
  $armed = true;
}

// ---- pop-up menus: listeners on a message queue, added and removed ---------------------
// A pop-up menu takes no class: its callbacks go to its own namespace.
function PopupMenu::onAdd(%this) { strike("onAdd"); }
function PopupMenu::onRemove(%this) { strike("onRemove"); }
function PopupMenu::onMessageReceived(%this, %queue, %a, %b) { strike("onMessageReceived"); return 1; }
addProbe("popupMenuMessages", "self other sibling");
function probe_popupMenuMessages() {
  registerMessageQueue("ProbeMenuQueue");
  for (%i = 0; %i < 3; %i++)
    %l[%i] = new PopupMenu();
  %m = new Message();
  $pv["self"] = %l0;
  $pv["sibling"] = %l1;
  $pv["other"] = %m;
  for (%i = 0; %i < 3; %i++)
    registerMessageListener("ProbeMenuQueue", %l[%i]);
  $strikeOn = "onMessageReceived";
  $armed = true;
  dispatchMessage("ProbeMenuQueue", "ev", "data");
  if (isObject(%m)) {
    $armed = true;
    dispatchMessageObject("ProbeMenuQueue", %m);
  }
  for (%i = 0; %i < 3; %i++)
    if (isObject(%l[%i]))
      %l[%i].delete();
  if (isObject(%m))
    %m.delete();
}
addProbe("popupMenuAddRemove", "self sibling");
function probe_popupMenuAddRemove() {
  // Named: the victim of onAdd is named before it exists. The sibling is
  // deleted by the first one's onRemove.
  $pv["self"] = "ProbeMenuA";
  $pv["sibling"] = "ProbeMenuB";
  $strikeOn = $victim $= "self" ? "onAdd" : "onRemove";
  $armed = $victim $= "self";
  new PopupMenu(ProbeMenuA);
  new PopupMenu(ProbeMenuB);
  $armed = true;
  for (%i = 0; %i < 2; %i++)
    if (isObject(getWord("ProbeMenuA ProbeMenuB", %i)))
      getWord("ProbeMenuA ProbeMenuB", %i).delete();
}
