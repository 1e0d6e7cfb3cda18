// The race clock on the stepped clock, where each scheduled wait is exactly
// its time, and the lobby functions with their lines and answers.
// env: CORVEX_STEP_CLOCK=1
function onExit() {}

gameTimerReset(1.5);
gameTimerReset(0);
echo("convert: " @ convertTime(61234) SPC convertTime(0) SPC convertTime(-5));
gameTimerStart();
schedule(30000, 0, lap, 1);

function lap(%n) {
  echo("time " @ %n @ ": " @ gameTimerTime(false));
  setLapTix(%n);
  if (%n < 3) {
    schedule(%n == 1 ? 32000 : 33500, 0, lap, %n + 1);
    return;
  }
  echo("laps: " @ getLapTix(1) SPC getLapTix(2) SPC getLapTix(3) SPC getLapTime(3) SPC gameTimerTix());
  echo("lap 6: [" @ getLapTime(6) @ "]");
  gameTimerReset(1);
  schedule(59000, 0, countDown);
}

function countDown() {
  echo("count-down: " @ gameTimerTime(true));
  schedule(2000, 0, countDownEnd);
}

function countDownEnd() {
  echo("count-down: " @ gameTimerTime(true));
  lobby();
  quit();
}

function lobby() {
  echo("server " @ raknetIsServer() @ " client " @ raknetIsClient());
  raknetSendMessage("nobody");
  raknetLoadTrack("t", "r");
  rc();
  echo("server " @ raknetIsServer() @ " client " @ raknetIsClient());
  echo("sleep " @ $Pref::backgroundSleepTime);
  raknetSendMessage("hello");
  raknetSendPlayerReady();
  raknetSendTrackLoaded();
  raknetStartServer();
  echo("server " @ raknetIsServer() @ " client " @ raknetIsClient());
  raknetLoadTrack("track1", "race");
  raknetSendMessage("unsent");
  raknetConnect("10.0.0.1");
  raknetPickupPowerup(1, 2);
  raknetUsePowerup(1);
  raknetJoinFirstServer();
  raknetSetRaceStarted();
  raknetSendPlayerNotReady();
  pingSteam();
  resetAchievements();
  unlockAchievement("x");
}
