// Each world-limit mode on a box moving into the limit's right edge at 100
// units a second (1.6 a tick), with the "onWorldLimit" callback on; then a
// callback deleting its own object, a polygon box bouncing off the left edge
// without the callback, and a box whose half-size polygon has not reached the
// edge when its bounds cross it: RIGID answers the predicted contact, BOUNCE
// waits for the overlap.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function Mover::onWorldLimit(%this, %mode, %side) {
  echo("  tick ", $tick + 1, " onWorldLimit ", %mode, " ", %side, " at ", %this.Position, " v ", %this.LinearVelocity);
  if (%this.deleteSelf) { echo("  deleting myself"); %this.delete(); }
}

// A 2 x 2 box at x = 6 inside a limit from (-10, -10) to (10, 10): its right
// side reaches x = 10 in the second tick.
function mover(%mode, %detection) {
  return new c2dSceneObject() {
    class = Mover; scenegraph = World; Position = "6 0"; Size = "2 2"; LinearVelocity = "100 0";
    UsesPhysics = true; CollisionDetectionMode = %detection; Restitution = 0.5;
    WorldLimitMode = %mode; WorldLimitMin = "-10 -10"; WorldLimitMax = "10 10"; WorldLimitCallback = true;
  };
}

function show() {
  if (isObject($obj))
    echo("  after ", $tick, " ticks: ", $obj.Position, " v ", $obj.LinearVelocity);
  else
    echo("  after ", $tick, " ticks: gone");
}

$cases = "NULL RIGID BOUNCE CLAMP STICKY KILL SELF LEFT RIGID-AHEAD BOUNCE-AHEAD";
$case = -1;
$tick = 0;
function World::onUpdateSceneTick(%this) {
  $tick++;
  if ($case >= 0 && $tick < 6) return;
  if ($case >= 0) {
    show();
    if (isObject($obj)) $obj.delete();
  }
  $case++;
  $tick = 0;
  %name = getWord($cases, $case);
  if (%name $= "") { quit(); return; }
  echo("-- ", %name);
  if (%name $= "SELF") {
    $obj = mover("NULL", "FULL");
    $obj.deleteSelf = true;
  } else if (%name $= "LEFT") {
    $obj = mover("BOUNCE", "POLYGON");
    $obj.Position = "-8 3";
    $obj.LinearVelocity = "-100 -30";
    $obj.WorldLimitCallback = false;
  } else if (strstr(%name, "-AHEAD") > 0) {
    $obj = mover(getSubStr(%name, 0, strstr(%name, "-")), "POLYGON");
    $obj.CollisionPolyScale = "0.5 0.5";
  } else {
    $obj = mover(%name, "FULL");
  }
}
