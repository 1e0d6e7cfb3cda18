// Shooting in the real program: fields and defaults, owners that are no
// scene objects, the projectile errors, the rate limit, the projectile's
// place, rotation and velocity, shot sounds on OpenAL's null device, and the
// timer's shots after setRandomSeed (tests/C2D/components/timedShooting.py computes the
// same ticks on its own). One scene tick per frame.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(Stage) { UseUpdateCallback = true; };
echo("open ", OpenALInitDriver());
new AudioDescription(Plain);
new AudioProfile(Pew) { filename = "files/sound/tone1s.wav"; description = Plain; };

function fields(%obj, %list) {
  %out = "";
  for (%i = 0; %i < getWordCount(%list); %i++) {
    %f = getWord(%list, %i);
    %out = %out @ %f @ "=[" @ %obj.getFieldValue(%f) @ "] ";
  }
  return %out;
}

// A clone hears "onAdd" from its registration and from its copy: one line each.
function Bullet::onAdd(%this) {
  if (%this.getId() == $template || $seen[%this.getId()]) return;
  $seen[%this.getId()] = 1;
  $lastShot = %this;
  if ($timing) echo($manual ? "fire() shot at " : "timed shot at ", getSimTime() - $t0, " ms");
}
new c2dSceneObject(Round) { class = Bullet; Position = "-7 -7"; };
$template = Round.getId();

echo("-- fields and defaults");
%shoots = new ShootsAdvComponent();
echo(fields(%shoots, "Owner projectile fireRate projectileSpeed fireAngleOffset rotationOffset shootsound"));
%timer = new TimerShootsAdvComponent();
echo(fields(%timer, "Owner projectile fireRate projectileSpeed fireAngleOffset rotationOffset shootsound"));
echo(fields(%timer, "fireStartDelay fireRateVariance"));

echo("-- owners that are no scene objects");
%box = new SimComponent(Box);
%box.addComponents(%shoots, %timer);
%shoots.projectile = Round;
%timer.projectile = Round;
echo("children ", %box.getComponentCount(), " owners [", %shoots.Owner, %timer.Owner, "] fire ", %shoots.fire(),
     %timer.fire());

echo("-- projectile errors");
new c2dSceneObject(Turret) { Position = "3 4"; Rotation = 90; };
new ShootsAdvComponent(Gun) { fireRate = 1; projectileSpeed = 10; };
new TimerShootsAdvComponent(Auto);
Turret.addComponents(Gun, Auto);
echo("no projectile: ", Gun.fire(), Auto.fire());
Gun.projectile = "Nowhere";
Auto.projectile = "Nowhere";
echo("none by that name: ", Gun.fire(), Auto.fire());
Gun.projectile = "Stage";
echo("no scene object: ", Gun.fire());
Turret.removeComponents(Auto);
Auto.delete();

echo("-- fire twice within fireRate: the first shot sets the next time");
Gun.projectile = Round;
echo("first ", Gun.fire(), ", second ", Gun.fire());
echo("rotation 90, speed 10: at ", $lastShot.getPosition(), ", velocity ", $lastShot.getLinearVelocity(),
     ", rotation ", $lastShot.getRotation(), ", enabled ", $lastShot.Enabled);

echo("-- the timer's own fire() is not rate limited and moves no time");
new c2dSceneObject(Tower);
new TimerShootsAdvComponent(Clock) {
  projectile = Round; fireRate = 2; fireRateVariance = 0.5; fireStartDelay = 1; shootsound = "Nope";
};
Tower.addComponents(Clock);
echo("fire ", Clock.fire(), " ", Clock.fire());
Clock.shootsound = "";

echo("-- timed shots after setRandomSeed(4242)");
setRandomSeed(4242);
$t0 = getSimTime();
$timing = 1;
Stage.addToScene(Tower);

$tick = 0;
function Stage::onUpdateSceneTick(%this) {
  $tick++;
  if ($tick == 1) echo("first tick at ", getSimTime() - $t0, " ms");
  switch ($tick) {
    case 40:
      echo("-- tick 40, 640 ms after the first shot: still held");
      Gun.fireAngleOffset = -90;
      Gun.rotationOffset = 45;
      $manual = 1;
      echo("fire ", Gun.fire());
      $manual = 0;
    case 63:
      echo("-- tick 63, 1008 ms after: free again, with offsets; a missing sound is reported, the shot made");
      Gun.shootsound = "NoSuchProfile";
      $manual = 1;
      echo("fire ", Gun.fire());
      $manual = 0;
      echo("velocity ", $lastShot.getLinearVelocity(), ", rotation ", $lastShot.getRotation());
    case 130:
      echo("-- a sound that plays");
      Gun.shootsound = Pew;
      $manual = 1;
      echo("fire ", Gun.fire());
      $manual = 0;
    case 200:
      echo("-- the clock's own fire() in between");
      $manual = 1;
      echo("fire ", Clock.fire());
      $manual = 0;
    case 700:
      OpenALShutdownDriver();
      quit();
  }
}
