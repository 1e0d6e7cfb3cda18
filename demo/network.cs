// Skidlark HD example project: the race over the network.
// "-dedicated [-port N]" on the command line runs a server with no window:
// it keeps the track scene graph with every kart and duck, steps them with
// networked karts and ducks that its clients see as ghosts, and runs the
// race. "-connect ADDRESS[:PORT]" joins one: the client shows the race as
// the single-player game does, with its own kart as kart 0, sends its keys
// to the server and hears the count-down, laps and results from it.
//
// Switches a root script may set before it execs main.cs (the tests do):
//   $Net::trace           print every kart's position and rotation every
//                         32 ms with the machine's monotonic clock
//   $Net::brakeKart       on the server: this kart, on its computer driver,
//   $Net::brakeAfter      brakes to rest this many milliseconds after "Go!"
//   $Net::playersOnComputer  on the server: the players' karts too are
//                         driven by the computer from "Go!"
//   $Net::waitForPlayers  on the server: milliseconds the first player
//                         waits for a second before the count-down
//                         (default 10000)
//   $Net::giveUpAfter     on a client: milliseconds without a word from the
//                         server before it gives up; on the server: without
//                         a word from a player before the computer drives
//                         its kart (default 10000)
//   $Net::finishGrace     on the server: milliseconds the other players
//                         have to finish once the first has (default 30000)

$Net::defaultPort = 28000;
// Karts 0 and 1 are for players; the others are the computer's.
$Net::maxPlayers = 2;
if ($Net::waitForPlayers $= "")
   $Net::waitForPlayers = 10000;
if ($Net::giveUpAfter $= "")
   $Net::giveUpAfter = 10000;
if ($Net::finishGrace $= "")
   $Net::finishGrace = 30000;

// ---------------------------------------------------------------------------
// The command line. A port or an address that is none is an error: a
// server ends with exit code 1 (main.cs), a client shows it on the title.
// An option the game does not know is named and left alone.

function readNetArgs()
{
   %port = $Net::defaultPort;
   $Net::argError = "";
   %first = 1;
   if ($GameProject::argc > 2 && $GameProject::argv1 $= "-project")
      %first = 3;
   // The engine takes the argument in this place as the root script (or
   // leaves it) when it is no option.
   if (%first < $GameProject::argc && getSubStr($GameProject::argv[%first], 0, 1) !$= "-")
      %first++;
   for (%i = %first; %i < $GameProject::argc; %i++)
   {
      %arg = $GameProject::argv[%i];
      %next = %i + 1 < $GameProject::argc ? $GameProject::argv[%i + 1] : "";
      // An option where a value belongs is no value: it is read as itself.
      %hasValue = %next !$= "" && getSubStr(%next, 0, 1) !$= "-";
      if (%arg $= "-dedicated")
         $Net::dedicated = true;
      else if (%arg $= "-port")
      {
         if (%hasValue)
            %i++;
         if (%hasValue && netPortText(%next))
            %port = %next;
         else if (%hasValue)
            netArgError("-port: \"" @ netArgShown(%next) @ "\" is no port (1-65535).");
         else
            netArgError("-port: a port (1-65535) must follow.");
      }
      else if (%arg $= "-connect")
      {
         if (%hasValue)
            %i++;
         $Net::connectTo = %hasValue ? netAddressText(%next) : "";
         if (!%hasValue)
            netArgError("-connect: an address like 127.0.0.1:28000 must follow.");
         else if ($Net::connectTo $= "")
            netArgError("-connect: \"" @ netArgShown(%next) @ "\" is no address like 127.0.0.1:28000.");
      }
      else
         error("Unknown option \"" @ netArgShown(%arg) @ "\" left alone (the game's options are -dedicated, -port PORT and -connect ADDRESS[:PORT]).");
   }
   $Net::port = %port;
}

// The first error is the one the title shows.
function netArgError(%text)
{
   error(%text);
   if ($Net::argError $= "")
      $Net::argError = %text;
}

// An argument as the console and the title show it: control bytes escaped,
// at most 30 bytes of it.
function netArgShown(%text)
{
   %cut = netCutText(%text, 30);
   return expandEscape(%cut) @ (%cut $= %text ? "" : "...");
}

// True when %text is a port number: digits only, 1-65535.
function netPortText(%text)
{
   if (%text $= "" || strlen(%text) > 5)
      return false;
   for (%c = 0; %c < strlen(%text); %c++)
      if (strpos("0123456789", getSubStr(%text, %c, 1)) < 0)
         return false;
   return %text >= 1 && %text <= 65535;
}

// "HOST" or "HOST:PORT" as "HOST:PORT", or "" when it is not one.
function netAddressText(%text)
{
   %colon = strpos(%text, ":");
   %host = %colon < 0 ? %text : getSubStr(%text, 0, %colon);
   %port = %colon < 0 ? $Net::defaultPort : getSubStr(%text, %colon + 1, 100);
   if (%host $= "" || strpos(%host, " ") >= 0 || !netPortText(%port))
      return "";
   return %host @ ":" @ %port;
}


// A key state from a client: exactly "0" or "1".
function netKeyBit(%value)
{
   return %value $= "0" || %value $= "1";
}

// The text of an expanded tagged string: the tag byte, its number and a
// space come first.
function netTagText(%text)
{
   if (getSubStr(%text, 0, 1) !$= "\x01")
      return %text;
   %space = strpos(%text, " ");
   return %space < 0 ? "" : getSubStr(%text, %space + 1, 1024);
}

// ---------------------------------------------------------------------------
// The trace: every kart's place on the machine's own clock, the same in the
// server and its clients.

function netTraceTick()
{
   $Net::traceEvent = schedule(32, 0, netTraceTick);
   if (!$Race::built)
      return;
   %now = getMonotonicTime();
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      %kart = $Race::kartSprite[%i];
      if (isObject(%kart))
         echo("NetTrace: " @ %now SPC %i SPC %kart.getPositionX() SPC %kart.getPositionY() SPC %kart.getRotation());
   }
}

// ===========================================================================
// The server.

function startDedicatedServer()
{
   $Net::server = true;
   // The track without views, mini-map or sounds: the karts and ducks are
   // stepped by their networked objects, never by a ticker.
   $Race::noViews = true;
   if ($Race::laps $= "" || $Race::laps < 1 || $Race::laps > 5)
      $Race::laps = 3;
   $Race::laps = mFloor($Race::laps);
   $Race::kartCount = 4;
   exec("race.cs");
   if (!setNetPort($Net::port))
   {
      quitWithErrorMessage("The server cannot listen on port " @ $Net::port @ ".");
      return;
   }
   allowConnections(true);
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      $Net::playerClient[%k] = "";
   buildServerRace();
   schedule(64, 0, serverRaceTick);
   if ($Net::trace)
      netTraceTick();
   echo("Server ready on port " @ $Net::port @ ": " @ $Race::laps @ " laps, up to " @ $Net::maxPlayers @ " players.");
}

// The track, its karts and ducks, each bound to a networked object that
// every client sees. %peer: the player whose leave or request built it, if
// any.
function buildServerRace(%peer)
{
   if ($Race::built)
      endRaceScene();
   buildTrack();
   placeTrackObjects();
   setTotalKarts($Race::kartCount);
   setTotalDucks($Race::duckCount);
   if (!isObject(NetRaceGroup))
   {
      // The networked objects outlive a race: the next race binds the new
      // sprites to the same records, and the clients keep their ghosts.
      new SimGroup(NetRaceGroup);
      for (%i = 0; %i < $Race::kartCount; %i++)
      {
         %n = new NetKart("NetKart" @ %i);
         NetRaceGroup.add(%n);
         %n.setKart(%i);
      }
      for (%d = 0; %d < $Race::duckCount; %d++)
      {
         %n = new NetDuck("NetDuck" @ %d);
         NetRaceGroup.add(%n);
         %n.setKart(%d);
      }
   }
   $Race::built = true;
   $Race::running = true;
   $Race::started = false;
   $Race::over = false;
   $Race::goPending = false;
   $Net::phase = "waiting";
   cancel($Net::brakeEvent);
   cancel($Net::graceEvent);
   $Net::raceEndsAt = "";
   $Net::timeUp = false;
   // A player who left keeps the name in this race's results, not the next.
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      if (!isObject($Net::playerClient[%k]))
         $Net::playerName[%k] = "";
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      $Net::sentStanding[%i] = "";
      $Net::braking[%i] = false;
      $Net::silent[%i] = false;
      $Net::left[%i] = false;
   }
   // A player who went silent in the last race drives its kart again in
   // this one: the stand-in goes and the connection controls the kart.
   for (%k = 0; %k < $Net::maxPlayers; %k++)
   {
      if (isObject($Net::playerClient[%k]))
         $Net::playerClient[%k].setControlObject("NetKart" @ %k);
      %idle = "NetIdle" @ %k;
      if (isObject(%idle))
         %idle.delete();
   }
   %built = "Race built: " @ $Race::kartCount @ " karts, " @ $Race::duckCount @ " ducks, " @ $Race::laps @ " laps.";
   if (%peer !$= "")
      peerEcho(%peer, %built);
   else
      echo(%built);
}

// Nobody is left in a race that has not started: it waits for the next
// player as it is, for a fresh one would be the same (the karts move only
// from "Go!").
function serverWaitAgain()
{
   cancel($Net::waitEvent);
   cancel($Race::countDownEvent);
   $Net::phase = "waiting";
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      $Net::playerName[%k] = "";
}

// The state text of a server query's answer: what the race is doing and
// how many players are in it.
function onServerInfoQuery()
{
   if (!$Net::server)
      return "";
   if ($Net::phase $= "countdown")
      %what = "Counting down";
   else if ($Net::phase $= "racing")
      %what = "Racing";
   else if ($Net::phase $= "over")
      %what = "Race over";
   else
      %what = "Waiting for players";
   return %what @ ": " @ serverPlayerCount() @ " of " @ $Net::maxPlayers @ " players, " @ $Race::laps @ " laps";
}

function serverShutDown()
{
   if (!isObject(ClientGroup))
      return;
   for (%i = ClientGroup.getCount() - 1; %i >= 0; %i--)
      ClientGroup.getObject(%i).delete("The server shut down");
}

function serverDropClient(%client, %reason)
{
   if (isObject(%client))
      %client.delete(%reason);
}

function serverPlayerCount()
{
   %n = 0;
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      if (isObject($Net::playerClient[%k]))
         %n++;
   return %n;
}

// The kart the server gave this connection, or -1. Only the server's own
// table says which kart a connection drives.
function serverKartOf(%client)
{
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      if ($Net::playerClient[%k] !$= "" && $Net::playerClient[%k] == %client && isObject(%client))
         return %k;
   return -1;
}

function GameConnection::onConnectRequest(%this, %address, %name)
{
   if (!$Net::server)
      return "CR_NOT_A_SERVER";
   if (serverPlayerCount() >= $Net::maxPlayers)
      return "The race is full";
   return "";
}

// A player's name from a peer: no control or colour-code byte (C0, DEL, and
// C1), so it can neither steer a terminal nor recolour a row.
function netCleanName(%name)
{
   return stripControlChars(%name);
}

// %text cut to at most %bytes bytes between two UTF-8 characters: one that
// does not fit whole is left out.
// The bytes that continue a UTF-8 character (0x80 to 0xBF), made once.
function netUtf8Tails()
{
   if ($Net::utf8Tails $= "")
   {
      %hex = "0123456789ABCDEF";
      for (%i = 8; %i < 12; %i++)
         for (%j = 0; %j < 16; %j++)
            $Net::utf8Tails = $Net::utf8Tails @ collapseEscape("\\x" @ getSubStr(%hex, %i, 1) @ getSubStr(%hex, %j, 1));
   }
   return $Net::utf8Tails;
}

function netCutText(%text, %bytes)
{
   if (strlen(%text) <= %bytes)
      return %text;
   %tails = netUtf8Tails();
   // Back from the first byte left out to the first byte of its character
   // (a character has at most three bytes after its first).
   %end = %bytes;
   for (%k = 0; %k < 3 && %end > 0 && strpos(%tails, getSubStr(%text, %end, 1)) >= 0; %k++)
      %end--;
   return getSubStr(%text, 0, %end);
}

function GameConnection::onConnect(%this, %name)
{
   if (!$Net::server)
      return;
   %kart = -1;
   for (%k = 0; %k < $Net::maxPlayers && %kart < 0; %k++)
      if (!isObject($Net::playerClient[%k]))
         %kart = %k;
   if (%kart < 0)
   {
      schedule(0, 0, serverDropClient, %this, "The race is full");
      return;
   }
   // A name from the peer: printable, one line, at most 24 bytes of whole
   // characters.
   %name = trim(netCutText(netCleanName(%name), 24));
   if (%name $= "")
      %name = "Player " @ %kart + 1;
   $Net::playerClient[%kart] = %this;
   $Net::playerName[%kart] = %name;
   $Net::playerReady[%kart] = false;
   $Net::left[%kart] = false;
   serverHeard(%kart);
   %this.setControlObject("NetKart" @ %kart);
   %this.activateGhosting();
   // While the race runs the joining player takes the kart over from the
   // computer where it is.
   setKartAI(%kart, 0, 0, 100);
   setKartPhysics(%kart, 0, 0, 0, 0, 0);
   peerEcho(%this.getAddress(), "Player joined: kart " @ %kart @ ", " @ %name);
   commandToClient(%this, 'RaceSetup', %kart, $Race::laps, $Race::kartCount);
}

function GameConnection::onDrop(%this, %reason)
{
   if (!$Net::server || $Net::quitting)
      return;
   %kart = serverKartOf(%this);
   if (%kart < 0)
      return;
   $Net::playerClient[%kart] = "";
   // The results of this race say so, whoever drives the kart on.
   $Net::left[%kart] = true;
   peerEcho(%this.getAddress(), "Player left: kart " @ %kart @ " (" @ %reason @ ")");
   %idle = "NetIdle" @ %kart;
   if (isObject(%idle))
      %idle.delete();
   if (serverPlayerCount() == 0)
   {
      // Nobody races: the next player finds a fresh race. One that has not
      // started still is, so a peer that joins and leaves over and over
      // builds nothing.
      peerEcho(%this.getAddress(), "No players: the race waits for the next one.");
      if ($Race::started || $Race::goPending)
         buildServerRace(%this.getAddress());
      else
         serverWaitAgain();
      return;
   }
   // The computer drives the kart that was left behind.
   if ($Race::started)
   {
      setKartPhysics(%kart, 0, 0, 0, 0, 0);
      serverComputerTakesKart(%kart);
   }
   serverCheckRaceOver(%this.getAddress());
}

function serverComputerTakesKart(%kart)
{
   $Race::waypoint[%kart] = (nearestWaypoint($Race::kartSprite[%kart]) + 1) % $Race::waypointCount;
   setKartWaypoint(%kart, "Waypoint" @ $Race::waypoint[%kart], 0);
   setKartAI(%kart, 1, 0, 100);
}

// A player's kart: one that a connected client drives, that has not
// finished in a race still running and whose player has not gone silent (a
// test may hand every kart to the computer).
function serverKartHuman(%i)
{
   return !$Net::playersOnComputer && %i < $Net::maxPlayers && isObject($Net::playerClient[%i]) &&
          $Race::finishTime[%i] $= "" && !$Race::over && !$Net::silent[%i];
}

// A word from the player of kart %k. One who had gone silent takes the
// kart back from the computer.
function serverHeard(%k)
{
   $Net::heardAt[%k] = getSimTime();
   if (!$Net::silent[%k])
      return;
   $Net::silent[%k] = false;
   echo("Player back: kart " @ %k);
   if (isObject($Net::playerClient[%k]))
      $Net::playerClient[%k].setControlObject("NetKart" @ %k);
   %idle = "NetIdle" @ %k;
   if (isObject(%idle))
      %idle.delete();
   if ($Race::started && serverKartHuman(%k))
   {
      setKartAI(%k, 0, 0, 100);
      serverApplyKeys(%k);
   }
}

// A client whose program died sends nothing, and its connection lasts until
// the engine times it out, long after: after as long a silence as a client
// waits for a silent server, the computer drives the kart on. Every client
// says it is there once a second while it races.
function serverCheckSilence(%now)
{
   for (%k = 0; %k < $Net::maxPlayers; %k++)
   {
      if (!serverKartHuman(%k) || %now - $Net::heardAt[%k] < $Net::giveUpAfter)
         continue;
      $Net::silent[%k] = true;
      echo("Player silent: kart " @ %k @ ", the computer drives it");
      // A kart that its player controls moves only on that player's moves:
      // the silent connection is given a stand-in to control instead.
      if (!isObject("NetIdle" @ %k))
         new GameBase("NetIdle" @ %k);
      $Net::playerClient[%k].setControlObject("NetIdle" @ %k);
      setKartPhysics(%k, 0, 0, 0, 0, 0);
      serverComputerTakesKart(%k);
   }
}

function serverCmdHere(%client)
{
   %kart = serverKartOf(%client);
   if (%kart >= 0)
      serverHeard(%kart);
}

function serverKartOnComputer(%i)
{
   return !serverKartHuman(%i);
}

// ---- commands from the clients ------------------------------------------------

// The client has built its race screen.
function serverCmdReady(%client)
{
   %kart = serverKartOf(%client);
   if (%kart < 0)
      return;
   serverHeard(%kart);
   $Net::playerReady[%kart] = true;
   if ($Net::phase $= "waiting")
   {
      // The count-down starts once every seat is taken and ready, or after
      // a while with the players there are.
      %ready = 0;
      for (%k = 0; %k < $Net::maxPlayers; %k++)
         if (isObject($Net::playerClient[%k]) && $Net::playerReady[%k])
            %ready++;
      if (%ready >= $Net::maxPlayers || $Net::waitForPlayers <= 0)
         serverCountDown(3);
      else
      {
         commandToClient(%client, 'Waiting');
         if (!isEventPending($Net::waitEvent))
            $Net::waitEvent = schedule($Net::waitForPlayers, 0, serverStopWaiting);
      }
   }
   else if ($Race::over)
   {
      // Nobody drives in a race that is over: a player who joins it sees
      // its results, and Enter races again.
      serverSendResultsTo(%client);
   }
   else if ($Race::started)
   {
      // A player who joins a race that runs takes its clock, and hears its
      // lap and place on the next tick even when they have not changed.
      $Net::sentStanding[%kart] = "";
      commandToClient(%client, 'Go', getSimTime() - $Race::startSimTime);
      if (isEventPending($Net::graceEvent))
         commandToClient(%client, 'RaceEndsIn', $Net::raceEndsAt - getSimTime());
   }
}

function serverStopWaiting()
{
   if ($Net::phase $= "waiting" && serverPlayerCount() > 0)
      serverCountDown(3);
}

// Key states: each exactly 0 or 1, for the kart this connection drives.
function serverCmdKeys(%client, %up, %down, %left, %right)
{
   %kart = serverKartOf(%client);
   if (%kart < 0)
      return;
   if (!netKeyBit(%up) || !netKeyBit(%down) || !netKeyBit(%left) || !netKeyBit(%right))
   {
      peerError(%client.getAddress(), "serverCmdKeys: key states from client " @ %client @ " must be 0 or 1");
      return;
   }
   $Net::keys[%kart] = %up SPC %down SPC %left SPC %right;
   serverHeard(%kart);
   serverApplyKeys(%kart);
}

function serverApplyKeys(%kart)
{
   if (!$Race::started || !serverKartHuman(%kart))
      return;
   %keys = $Net::keys[%kart];
   %up = getWord(%keys, 0) == 1;
   %down = getWord(%keys, 1) == 1;
   %left = getWord(%keys, 2) == 1;
   %right = getWord(%keys, 3) == 1;
   %steer = 0;
   if (%left && !%right)
      %steer = -$Race::steerInput;
   else if (%right && !%left)
      %steer = $Race::steerInput;
   setKartPhysics(%kart, %up, %down, %left && !%right, %right && !%left, %steer);
   // Straight again as the key is let go, as in the single-player race.
   if (%steer == 0)
      kartCenter(%kart);
}

function serverCmdUseBoost(%client)
{
   %kart = serverKartOf(%client);
   if (%kart >= 0 && $Race::started && serverKartHuman(%kart))
      $Race::kartSprite[%kart].powerup();
}

function serverCmdRaceAgain(%client)
{
   if (serverKartOf(%client) < 0 || !$Race::over)
      return;
   echo("Race again.");
   buildServerRace(%client.getAddress());
   for (%k = 0; %k < $Net::maxPlayers; %k++)
   {
      $Net::keys[%k] = "0 0 0 0";
      $Net::playerReady[%k] = false;
      if (isObject($Net::playerClient[%k]))
         commandToClient($Net::playerClient[%k], 'RaceSetup', %k, $Race::laps, $Race::kartCount);
   }
}

// ---- the race on the server ---------------------------------------------------

function serverToAll(%command, %a1, %a2, %a3, %a4, %a5)
{
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      if (isObject($Net::playerClient[%k]))
         commandToClient($Net::playerClient[%k], %command, %a1, %a2, %a3, %a4, %a5);
}

function serverCountDown(%step)
{
   cancel($Net::waitEvent);
   cancel($Race::countDownEvent);
   $Net::phase = "countdown";
   serverToAll('CountDown', %step);
   if (%step > 0)
      $Race::countDownEvent = schedule(1000, 0, serverCountDown, %step - 1);
   else
      $Race::goPending = true;
}

function serverGoRace()
{
   $Race::goPending = false;
   $Race::started = true;
   $Net::phase = "racing";
   $Race::startSimTime = getSimTime();
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      $Net::heardAt[%k] = $Race::startSimTime;
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      $Net::lapStart[%i] = $Race::startSimTime;
      if (serverKartOnComputer(%i))
         setKartAI(%i, 1, 0.4 * %i, 100);
      else
         serverApplyKeys(%i);
   }
   for (%d = 0; %d < $Race::duckCount; %d++)
      setDuckAI(%d, 1);
   if ($Net::brakeKart !$= "" && $Net::brakeAfter > 0)
      $Net::brakeEvent = schedule($Net::brakeAfter, 0, serverBrakeKart, mFloor($Net::brakeKart));
   serverToAll('Go');
   echo("Race start at " @ $Race::startSimTime);
}

// A test's kart: off its computer driver, braking until it stands, then
// left alone.
function serverBrakeKart(%kart)
{
   if (%kart < $Net::maxPlayers || %kart >= $Race::kartCount || !$Race::started)
      return;
   $Net::braking[%kart] = true;
   setKartAI(%kart, 0, 0, 100);
   setKartPhysics(%kart, 0, 1, 0, 0, 0);
   echo("Braking kart " @ %kart @ " at " @ getSimTime());
}

function serverRaceTick()
{
   schedule(64, 0, serverRaceTick);
   if (!$Race::running)
      return;
   if ($Race::goPending)
      serverGoRace();
   if (!$Race::started)
      return;
   %now = getSimTime();
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      if ($Net::braking[%i])
         serverBrakeStep(%i);
      else
         updateKart(%i, %now);
   }
   %finishers = rankTickFinishers();
   if (%finishers !$= "")
      serverAnnounceFinishers(%finishers);
   for (%d = 0; %d < $Race::duckCount; %d++)
      updateDuck(%d);
   for (%b = 0; %b < $Race::boostCount; %b++)
      updateBoost(%b, %now);
   if (!$Race::over)
      serverCheckSilence(%now);
   // Once time is up the standings are those of the results.
   if (!$Net::timeUp)
      serverSendStandings();
}

// Braking goes on into reverse: the brake comes off once the kart has
// nearly stopped going forwards, and it rolls to rest.
function serverBrakeStep(%i)
{
   %kart = $Race::kartSprite[%i];
   %v = %kart.getLinearVelocity();
   %r = mDegToRad(%kart.getRotation());
   %forwards = getWord(%v, 0) * mSin(%r) - getWord(%v, 1) * mCos(%r);
   if (%forwards < 0.5)
      setKartPhysics(%i, 0, 0, 0, 0, 0);
}

// Each player hears its lap and place when they change.
function serverSendStandings()
{
   for (%k = 0; %k < $Net::maxPlayers; %k++)
   {
      if (!isObject($Net::playerClient[%k]))
         continue;
      %lap = $Race::lap[%k] + 1;
      if (%lap > $Race::laps)
         %lap = $Race::laps;
      %standing = %lap SPC racePlace(%k);
      if (%standing !$= $Net::sentStanding[%k])
      {
         $Net::sentStanding[%k] = %standing;
         commandToClient($Net::playerClient[%k], 'Standing', getWord(%standing, 0), getWord(%standing, 1));
      }
   }
}

function serverKartFinishedLap(%i, %now)
{
   // A race ended on time counts no more laps.
   if ($Net::timeUp)
      return;
   $Race::lap[%i]++;
   %lapTime = %now - $Net::lapStart[%i];
   $Net::lapStart[%i] = %now;
   %client = %i < $Net::maxPlayers ? $Net::playerClient[%i] : "";
   if (isObject(%client))
      commandToClient(%client, 'LapDone', 'Lap %1: %2', $Race::lap[%i], convertTime(%lapTime), %lapTime);
   if ($Race::lap[%i] >= $Race::laps)
      kartFinished(%i, %now);
}

// The karts that finished on this tick, each with its place among them
// all (rankTickFinishers), are announced together.
function serverAnnounceFinishers(%list)
{
   for (%a = 0; %a < getWordCount(%list); %a++)
   {
      %i = getWord(%list, %a);
      %place = $Race::finishOrder[%i];
      %client = %i < $Net::maxPlayers ? $Net::playerClient[%i] : "";
      if (isObject(%client))
      {
         %text = %place == 1 ? 'You win!' : 'Finished %1';
         commandToClient(%client, 'Finished', %text, placeText(%place), $Race::finishTime[%i] - $Race::startSimTime);
         // The computer drives the player's kart on.
         serverComputerTakesKart(%i);
      }
      echo("Finished: kart " @ %i @ ", place " @ %place);
   }
   if (!serverCheckRaceOver())
   {
      serverSendResults();
      serverStartGrace();
   }
}

// Once the first player has finished, the others have $Net::finishGrace
// milliseconds to finish, counted down on every client: a player who
// drives no more cannot hold the race open.
function serverStartGrace()
{
   if ($Race::over || isEventPending($Net::graceEvent))
      return;
   %finished = false;
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      if (isObject($Net::playerClient[%k]) && $Race::finishTime[%k] !$= "")
         %finished = true;
   if (!%finished)
      return;
   %grace = $Net::finishGrace > 0 ? mFloor($Net::finishGrace) : 0;
   $Net::raceEndsAt = getSimTime() + %grace;
   $Net::graceEvent = schedule(%grace, 0, serverTimeUp);
   echo("The race ends in " @ mCeil(%grace / 1000) @ " s.");
   serverToAll('RaceEndsIn', %grace);
}

// Time is up: the players still racing are out, placed by how far they
// came, and the race is over.
function serverTimeUp()
{
   if (!$Race::started || $Race::over)
      return;
   $Net::timeUp = true;
   $Race::over = true;
   $Net::phase = "over";
   for (%k = 0; %k < $Net::maxPlayers; %k++)
   {
      %client = $Net::playerClient[%k];
      if (!isObject(%client) || $Race::finishTime[%k] !$= "")
         continue;
      commandToClient(%client, 'TimeUp');
      serverComputerTakesKart(%k);
      echo("Not finished: kart " @ %k @ ", place " @ racePlace(%k));
   }
   echo("Race over.");
   serverSendResults();
}

// The race is over once every player still connected has finished; true
// when it ends now (the results have gone out). %peer: the player whose
// leave ended it, if any.
function serverCheckRaceOver(%peer)
{
   if (!$Race::started || $Race::over)
      return false;
   for (%k = 0; %k < $Net::maxPlayers; %k++)
      if (isObject($Net::playerClient[%k]) && $Race::finishTime[%k] $= "")
         return false;
   cancel($Net::graceEvent);
   $Race::over = true;
   $Net::phase = "over";
   if (%peer !$= "")
      peerEcho(%peer, "Race over.");
   else
      echo("Race over.");
   serverSendResults();
   return true;
}

// The results, to every player who has finished, and to all once the race
// is over: a row per kart, in server kart numbers, then the end of the
// table. Karts that had not finished when time was up are out.
function serverSendResults()
{
   for (%k = 0; %k < $Net::maxPlayers; %k++)
   {
      %client = $Net::playerClient[%k];
      if (isObject(%client) && ($Race::finishTime[%k] !$= "" || $Race::over))
         serverSendResultsTo(%client);
   }
}

function serverSendResultsTo(%client)
{
   commandToClient(%client, 'ResultsBegin');
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      // A player who left is shown so, whoever drove the kart on; in a race
      // that is over a kart without a time did not finish.
      if (%i < $Net::maxPlayers && $Net::left[%i])
         %time = "left";
      else if ($Race::finishTime[%i] !$= "")
         %time = convertTime($Race::finishTime[%i] - $Race::startSimTime);
      else
         %time = $Race::over ? "not finished" : "racing";
      %laps = $Race::lap[%i] > $Race::laps ? $Race::laps : $Race::lap[%i];
      %name = %i < $Net::maxPlayers ? $Net::playerName[%i] : "";
      commandToClient(%client, 'ResultRow', racePlace(%i), %i, %laps, %time, %name);
   }
   commandToClient(%client, 'ResultsEnd', $Race::over);
}

function serverPickedUp(%b, %i)
{
   serverToAll('PickUp', %b, 0);
   %client = %i < $Net::maxPlayers ? $Net::playerClient[%i] : "";
   if (isObject(%client))
      commandToClient(%client, 'Sound', 'pickup');
}

function serverPickUpShown(%b)
{
   serverToAll('PickUp', %b, 1);
}

function serverBoosted(%i)
{
   %client = %i < $Net::maxPlayers ? $Net::playerClient[%i] : "";
   if (isObject(%client))
      commandToClient(%client, 'Sound', 'boost');
}

function serverDuckHit(%d)
{
   serverToAll('DuckHit', %d);
}

// ===========================================================================
// The client.

// The server's kart %s as this client numbers it: its own kart is 0, and
// the server's kart 0 takes its number.
function netLocalKart(%s)
{
   if (%s == $Net::myKart)
      return 0;
   if (%s == 0)
      return $Net::myKart;
   return %s;
}

// The server's key in the peer log. Every line a server's message can
// cause goes through peerEcho or peerError with it, so that a hostile
// server cannot grow the log without bound. It is a share of the server's
// address of its own ("ADDRESS game"), beside the engine's lines for the
// connection (four kart lines as a race's ghosts arrive), so that joining
// and the count-down still show whole; the engine tells its held lines
// under the address when the connection goes.
function netPeerOf(%connection)
{
   return %connection.getAddress() @ " game";
}

function netServerPeer()
{
   return isObject(ServerConnection) ? netPeerOf(ServerConnection) : "the server";
}

// %peer: the server whose message or silence caused the status, if any.
function netClientStatus(%text, %peer)
{
   if (%peer !$= "")
      peerEcho(%peer, "Network: " @ %text);
   else
      echo("Network: " @ %text);
   netTitleText(%text);
}

// A line on the title screen under the title: what the network or the
// command line has to tell.
function netTitleText(%text)
{
   if (!$haveCanvas)
      return;
   titleLine(NetStatusText, 140);
   NetStatusText.setText(netCleanName(%text));
}

// Silence from the server for a second shows a message; a long one ends
// the game rather than leave the player waiting.
if ($Pref::Net::LagThreshold $= "" || $Pref::Net::LagThreshold <= 0)
   $Pref::Net::LagThreshold = 1000;

function GameConnection::setLagIcon(%this, %on)
{
   cancel($Net::giveUpEvent);
   // The silence clock starts with the race: building one (joining, racing
   // again) holds this program and the server up for a moment.
   if (%on $= "true" && !$Race::started)
      return;
   if (%on $= "true")
   {
      peerEcho(netPeerOf(%this), "Network: the server is silent");
      if ($Net::inRace)
      {
         RaceMessage.setText("Waiting for the server...");
         RaceMessage.setVisible(true);
      }
      $Net::giveUpEvent = schedule($Net::giveUpAfter, 0, netGiveUp);
   }
   else if ($Net::inRace && RaceMessage.getText() $= "Waiting for the server...")
      RaceMessage.setVisible(false);
}

function netGiveUp()
{
   netLeaveRace("The server stopped answering. Enter connects again.", netServerPeer());
}

function netConnect()
{
   if (isObject(ServerConnection))
      ServerConnection.delete();
   $Net::client = true;
   allowConnections(false);
   setNetPort(0);
   %c = new GameConnection(ServerConnection);
   %c.setConnectArgs($pref::Player::name);
   // An address that cannot be used gets no handshake, and so no callback:
   // it is told here, as a server that does not answer is.
   if (!%c.connect($Net::connectTo))
   {
      %c.delete();
      netLeaveRace("Cannot connect: " @ netAddressProblem($Net::connectTo) @ ". Enter tries again.");
      return;
   }
   netClientStatus("Connecting to " @ $Net::connectTo @ " ...");
   if ($Net::trace && $Net::traceEvent $= "")
      netTraceTick();
}

// Why the engine could not use "HOST:PORT" (its port is one): a host of
// digits and dots is a number that is no address, any other a name that
// does not resolve.
function netAddressProblem(%address)
{
   %host = getSubStr(%address, 0, strpos(%address, ":"));
   %numeric = true;
   for (%c = 0; %c < strlen(%host) && %numeric; %c++)
      %numeric = strpos("0123456789.", getSubStr(%host, %c, 1)) >= 0;
   if (%numeric)
      return %host @ " is no address";
   return "the name " @ %host @ " does not resolve";
}

function GameConnection::onConnectionAccepted(%this)
{
   netClientStatus("Connected to " @ $Net::connectTo @ ": waiting for the race.", netPeerOf(%this));
}

function GameConnection::onConnectRequestRejected(%this, %reason)
{
   netLeaveRace("The server refused: " @ %reason @ ". Enter tries again.", netPeerOf(%this));
}

function GameConnection::onConnectRequestTimedOut(%this)
{
   netLeaveRace("No answer from " @ $Net::connectTo @ ". Enter tries again.", netPeerOf(%this));
}

function GameConnection::onConnectionTimedOut(%this)
{
   netLeaveRace("The server stopped answering. Enter connects again.", netPeerOf(%this));
}

function GameConnection::onConnectionDropped(%this, %reason)
{
   %why = %reason $= "" ? "" : " (" @ %reason @ ")";
   netLeaveRace("The server ended the game" @ %why @ ". Enter connects again.", netPeerOf(%this));
}

function GameConnection::onConnectionError(%this, %text)
{
   netLeaveRace("Network error: " @ %text @ ". Enter connects again.", netPeerOf(%this));
}

// Back to the title screen with a message; the connection goes. %peer:
// the server that caused it, if any.
function netLeaveRace(%text, %peer)
{
   cancel($Net::giveUpEvent);
   if ($Race::built)
      endRaceScene();
   $Net::inRace = false;
   if (isFunction(stopEngineSound))
      stopEngineSound();
   if ($haveCanvas)
   {
      Canvas.setProfile(SkidlarkBackgroundProfile);
      Canvas.setContent(MainScreen);
      showArrowCursor();
   }
   netClientStatus(%text, %peer);
   if (isObject(ServerConnection))
      schedule(0, 0, netDropConnection);
}

// Escape in a network race: the server hears that this player left.
function netQuitRace()
{
   if (isObject(ServerConnection))
      ServerConnection.delete("Left the race");
   netLeaveRace("You left the race. Enter joins it again.");
   echo("Back to the title screen.");
}

function netDropConnection()
{
   if (isObject(ServerConnection))
      ServerConnection.delete();
}

// Enter: races again once the race is over, or connects again.
function netEnter()
{
   if (!isObject(ServerConnection))
      netConnect();
   else if ($Net::inRace && $Race::over)
      commandToServer('RaceAgain');
}

// ---- commands from the server -------------------------------------------------

function clientCmdRaceSetup(%kart, %laps, %kartCount)
{
   if (!$haveCanvas)
      return;
   %kart = mFloor(%kart);
   %laps = mFloor(%laps);
   %kartCount = mFloor(%kartCount);
   if (%kartCount < 2 || %kartCount > 4 || %kart < 0 || %kart >= %kartCount || %laps < 1 || %laps > 5)
   {
      peerError(netServerPeer(), "clientCmdRaceSetup: a race of " @ %kartCount @ " karts and " @ %laps @ " laps as kart " @ %kart @ " cannot be shown");
      return;
   }
   if (optionsOpen())
      closeOptions();
   if (editorOpen())
      closeEditor();
   // A silence heard before this race no longer counts (building the race
   // can hold this program up for longer than the wait).
   cancel($Net::giveUpEvent);
   $Net::myKart = %kart;
   $Race::laps = %laps;
   $Race::kartCount = %kartCount;
   $Net::lap = 1;
   $Net::place = "";
   $Net::finished = false;
   $Net::lapTimes = "";
   $Net::lapsShown = 0;
   $Net::raceEndsAt = "";
   startRace();
   $Net::inRace = true;
   peerEcho(netServerPeer(), "Joined as kart " @ %kart);
   commandToServer('Ready');
}

function clientCmdWaiting()
{
   if (!$Net::inRace)
      return;
   RaceMessage.setText("Waiting for another player");
   RaceMessage.setVisible(true);
   peerEcho(netServerPeer(), "Waiting for another player");
}

function clientCmdCountDown(%step)
{
   if (!$Net::inRace)
      return;
   %step = mFloor(%step);
   if (isFunction(playCountdownBeep))
      playCountdownBeep(%step);
   RaceMessage.setText(%step > 0 ? %step : "Go!");
   RaceMessage.setVisible(true);
   peerEcho(netServerPeer(), "Count-down: " @ (%step > 0 ? %step : "Go!"));
}

// %elapsed: milliseconds the race has run (0 at its start; more for a
// player who joins a race that runs).
function clientCmdGo(%elapsed)
{
   if (!$Net::inRace || $Race::started)
      return;
   // At most a day, so that a server's number cannot stop the clock.
   %elapsed = mFloor(%elapsed);
   if (%elapsed < 0 || %elapsed > 86400000)
      %elapsed = 0;
   $Race::started = true;
   // The HUD's clock counts from here, in whole milliseconds, as the
   // single-player race's does.
   $Race::startSimTime = getSimTime() - %elapsed;
   RaceMessage.setText("Go!");
   RaceMessage.setVisible(true);
   $Race::countDownEvent = schedule(1000, 0, hideRaceMessage);
   if (isFunction(startEngineSound))
      startEngineSound();
   $Net::sentKeys = "";
   netSendKeys();
}

function clientCmdStanding(%lap, %place)
{
   $Net::lap = mFloor(%lap);
   $Net::place = mFloor(%place);
}

function clientCmdLapDone(%text, %lap, %timeText, %ms)
{
   if (!$Net::inRace)
      return;
   // One time a lap of the race, cleaned like a name: a server cannot grow
   // the line or recolour it.
   if ($Net::lapsShown < $Race::laps)
   {
      $Net::lapsShown++;
      $Net::lapTimes = $Net::lapTimes @ ($Net::lapTimes $= "" ? "" : "  ") @ netCleanName(%timeText);
      RaceLapTimesText.setText("Laps: " @ $Net::lapTimes);
   }
   peerEcho(netServerPeer(), netTagText(%text) @ " (" @ mFloor(%ms) @ " ms)");
   if (isFunction(playLapSound) && %lap < $Race::laps)
      playLapSound();
}

function clientCmdFinished(%text, %placeText, %ms)
{
   if (!$Net::inRace)
      return;
   $Net::finished = true;
   $Race::over = true;
   %message = netTagText(%text);
   RaceMessage.setText(%message);
   RaceMessage.setVisible(true);
   RaceTimeText.setText("Time " @ convertTime(%ms));
   if (isFunction(stopEngineSound))
      stopEngineSound();
   if (isFunction(playFinishSound))
      playFinishSound();
   peerEcho(netServerPeer(), "Race over: " @ %message @ ", total " @ convertTime(%ms) @ ".");
}

// Another player has finished: the race ends in %ms milliseconds, counted
// down on the HUD (or under the results).
function clientCmdRaceEndsIn(%ms)
{
   if (!$Net::inRace || !$Race::started)
      return;
   %ms = mFloor(%ms);
   if (%ms < 0)
      %ms = 0;
   $Net::raceEndsAt = getSimTime() + %ms;
   peerEcho(netServerPeer(), "The race ends in " @ mCeil(%ms / 1000) @ " s");
}

// Time is up before this player finished: the race is over for it too.
function clientCmdTimeUp()
{
   if (!$Net::inRace || $Net::finished)
      return;
   $Net::finished = true;
   $Race::over = true;
   $Net::raceEndsAt = "";
   RaceMessage.setText("Time is up");
   RaceMessage.setVisible(true);
   if (isFunction(stopEngineSound))
      stopEngineSound();
   peerEcho(netServerPeer(), "Race over: time is up, not finished.");
}

function clientCmdResultsBegin()
{
   if ($Net::inRace)
      RaceResultsList.clear();
}

function clientCmdResultRow(%place, %kart, %laps, %time, %name)
{
   if (!$Net::inRace)
      return;
   %kart = mFloor(%kart);
   if (%kart < 0 || %kart >= $Race::kartCount)
      return;
   %local = netLocalKart(%kart);
   // The players by the names from their options (the server says "Player
   // 1" or "Player 2" for none), the computer's karts by their colours; the
   // player's own row is marked (and selected).
   if (%name $= "")
      %name = %local == 0 ? "Player " @ %kart + 1 : $Race::kartName[%local];
   if (%local == 0)
      %name = %name @ " (you)";
   // Names and times from the server: a row keeps its colours.
   %name = netCleanName(%name);
   %time = netCleanName(%time);
   // One row a kart: a second row for it replaces the first (setRowById
   // adds a row only for a new kart), so that the server cannot grow the list.
   RaceResultsList.setRowById(%local, mFloor(%place) TAB %name TAB mFloor(%laps) @ "/" @ $Race::laps TAB %time);
}

function clientCmdResultsEnd(%over)
{
   if (!$Net::inRace)
      return;
   RaceResultsList.sortNumerical(0);
   RaceResultsList.setSelectedById(0);
   RaceResults.setVisible(true);
   // Over for this player too (one who joined a race that was over).
   if (%over)
   {
      $Race::over = true;
      $Net::raceEndsAt = "";
   }
   RaceResultsHint.setText(%over ? "Press Enter to race again, Escape for the title" : netWaitingText());
   RaceResultsHint.setVisible(true);
   showArrowCursor();
   // The rows as one of the server's lines, so that every row of a results
   // message shows or none does (a row a kart, four at most).
   for (%r = 0; %r < 4; %r++)
      %row[%r] = %r < RaceResultsList.rowCount() ? "Results row: " @ strreplace(RaceResultsList.getRowText(%r), "\t", " | ") : "";
   if (%row[0] !$= "")
      peerEcho(netServerPeer(), %row[0], %row[1], %row[2], %row[3]);
}

function clientCmdPickUp(%b, %shown)
{
   %b = mFloor(%b);
   if (!$Net::inRace || %b < 0 || %b >= $Race::boostCount || !isObject($Race::boost[%b]))
      return;
   %o = $Race::boost[%b];
   %o.setBlendAlpha(%shown ? 1 : 0);
   if (isObject(%o.viewImage))
      %o.viewImage.setVisible(%shown ? true : false);
}

function clientCmdDuckHit(%d)
{
   %d = mFloor(%d);
   if (!$Net::inRace || %d < 0 || %d >= $Race::duckCount)
      return;
   %duck = "Duck" @ %d;
   if (isObject(%duck) && isObject(%duck.viewImage))
      %duck.viewImage.setVisible(false);
}

function clientCmdSound(%which)
{
   %which = netTagText(%which);
   if (%which $= "pickup" && isFunction(playPickupSound))
      playPickupSound();
   else if (%which $= "boost" && isFunction(playBoostSound))
      playBoostSound();
}

// ---- the client's race ----------------------------------------------------------

// Key states go to the server when they change.
function netSendKeys()
{
   if (!$Race::started || $Net::finished || !isObject(ServerConnection))
      return;
   %keys = ($Race::keyUp ? 1 : 0) SPC ($Race::keyDown ? 1 : 0) SPC ($Race::keyLeft ? 1 : 0) SPC ($Race::keyRight ? 1 : 0);
   if (%keys $= $Net::sentKeys)
      return;
   $Net::sentKeys = %keys;
   commandToServer('Keys', getWord(%keys, 0), getWord(%keys, 1), getWord(%keys, 2), getWord(%keys, 3));
}

// The HUD's tick: the server runs the race; the client shows its effects,
// mini-map and engine note.
function netClientTick()
{
   %now = getSimTime();
   // The server hears from a player who races at least once a second.
   if ($Race::started && !$Net::finished && isObject(ServerConnection) && %now - $Net::hereSentAt >= 1000)
   {
      $Net::hereSentAt = %now;
      commandToServer('Here');
   }
   for (%i = 0; %i < $Race::kartCount; %i++)
   {
      if ($Race::started)
         updateKartEffects(%i, %now);
      kartUpdateMiniMap(%i, 0);
   }
   for (%d = 0; %d < $Race::duckCount; %d++)
      kartUpdateMiniMap(%d, 1);
   if (isFunction(setEngineSpeed) && isObject(Kart0))
      setEngineSpeed(VectorLen(Kart0.getLinearVelocity()));
}

function netClientUpdateHUD()
{
   if (!$Race::started)
      return;
   if (!$Net::finished)
      RaceTimeText.setText("Time " @ convertTime(getSimTime() - $Race::startSimTime));
   %place = $Net::place $= "" ? "" : "   Place " @ $Net::place;
   // Once another player has finished: the time left to finish.
   %left = netSecondsLeft();
   if (%left !$= "" && !$Net::finished)
      %place = %place @ "   Race ends in " @ %left @ " s";
   else if (%left !$= "" && RaceResultsHint.isVisible())
      RaceResultsHint.setText(netWaitingText());
   RaceLapText.setText("Lap " @ $Net::lap @ " / " @ $Race::laps @ %place);
}

// Whole seconds until the race ends on time, or "" when no end is set.
function netSecondsLeft()
{
   if ($Net::raceEndsAt $= "")
      return "";
   %left = mCeil(($Net::raceEndsAt - getSimTime()) / 1000);
   return %left > 0 ? %left : 0;
}

function netWaitingText()
{
   %left = netSecondsLeft();
   return "Waiting for the other player" @ (%left $= "" ? "" : ": the race ends in " @ %left @ " s");
}

// Read once every function above is defined.
readNetArgs();
