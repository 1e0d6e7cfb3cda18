// Objects that stand still in a ticking scene, changed long after they
// settled: set moving by a script, hit by a moving one (a wall, a pickup
// that reports the hit, a loose crate pushed away), mounted from the other
// side, given an update callback, a lifetime or a world limit, and pulled
// by the scene's constant force. Each must act on the next tick as if it
// had been looked at all along.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function still(%name, %x, %y, %class) {
  return new c2dStaticSprite(%name) { scenegraph = World; Position = %x SPC %y; Size = "2 2"; class = %class; };
}

function Report::onCollision(%this, %dst) { echo("  ", %this.getName(), " hit by ", %dst.getName()); }
function Report::onUpdate(%this) { echo("  ", %this.getName(), " onUpdate at ", %this.Position); }
function Report::onWorldLimit(%this, %mode, %side) { echo("  ", %this.getName(), " limit ", %side); }

still(Idle, 0, 0);
still(Wall, 10, 0);
Wall.setCollisionActive(false, true);
Wall.setImmovable(true);
still(Pickup, 10, 10, Report);
Pickup.setCollisionActive(true, true);
Pickup.setCollisionCallback(true);
Pickup.setCollisionPhysics(false, false);
still(Crate, 10, 20);
Crate.setCollisionActive(false, true);
Crate.setCollisionResponse(RIGID);
still(Rider, -10, 0);
still(Horse, -10, 10);
still(Ticker, -20, 0, Report);
still(Doomed, -20, 10);
still(Fenced, -30, 0, Report);
still(Apple, -40, 0);
Apple.setMass(2);

$step = 0;
function World::onUpdateSceneTick(%this) {
  $step++;
  switch ($step) {
    case 10:
      echo("-- after ten still ticks: ", Idle.Position, " | ", Wall.Position, " | ", Crate.Position);
      Idle.setLinearVelocity("62.5 0");
      new c2dSceneObject(Ball) { scenegraph = World; Position = "4 0"; Size = "1 1"; };
      Ball.setCollisionActive(true, false);
      Ball.setCollisionResponse(BOUNCE);
      Ball.setLinearVelocity("150 0");
      new c2dSceneObject(Runner) { scenegraph = World; Position = "4 10"; Size = "1 1"; };
      Runner.setCollisionActive(true, false);
      Runner.setCollisionPhysics(false, false);
      Runner.setLinearVelocity("150 0");
      new c2dSceneObject(Ram) { scenegraph = World; Position = "4 20"; Size = "1 1"; };
      Ram.setCollisionActive(true, false);
      Ram.setCollisionResponse(RIGID);
      Ram.setLinearVelocity("150 0");
      Horse.setAngularVelocity(90);
      Rider.mount(Horse, "0.5 0", 0, true);
    case 11:
      echo("-- one tick later: Idle ", Idle.Position);
      Idle.setLinearVelocity("0 0");
      Ticker.enableUpdateCallback();
      Doomed.setLifetime(0.05);
      Fenced.setWorldLimit(CLAMP, "-32 -2", "-28 2", true);
      Fenced.setLinearVelocity("0 -200");
    case 12:
      Ticker.disableUpdateCallback();
    case 16:
      echo("-- after the hits");
      echo("Ball ", Ball.Position, " v ", Ball.LinearVelocity, " | Wall ", Wall.Position);
      echo("Runner ", Runner.Position, " | Pickup ", Pickup.Position);
      echo("Ram ", Ram.Position, " v ", Ram.LinearVelocity, " | Crate ", Crate.Position, " v ", Crate.LinearVelocity);
      echo("Rider ", Rider.Position, " on ", Rider.getMountedParent().getName(), " | Horse turned ", Horse.Rotation);
      echo("Doomed ", isObject(Doomed), " | Fenced ", Fenced.Position, " | Idle ", Idle.Position);
      World.setConstantForce("0 10", false);
    case 18:
      echo("-- the scene's force: Apple ", Apple.Position, " v ", Apple.LinearVelocity);
      World.stopConstantForce();
      Apple.setLinearVelocity("0 0");
    case 20:
      echo("Apple ", Apple.Position, " pre ", Apple.getRenderPosition());
      quit();
  }
}
