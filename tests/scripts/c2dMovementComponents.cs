// The four ready-made movement components in the real program: fields and
// defaults, owners that are no scene objects, the missing and invalid object
// errors, facing and turning, the forward velocity refreshed at its update
// rate, moving toward an object that goes away and comes back, the staggered
// wave phases and the wave's direction. One scene tick per frame.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(Stage) { UseUpdateCallback = true; };

function fields(%obj, %list) {
  %out = "";
  for (%i = 0; %i < getWordCount(%list); %i++) {
    %f = getWord(%list, %i);
    %out = %out @ %f @ "=[" @ %obj.getFieldValue(%f) @ "] ";
  }
  return %out;
}

echo("-- the fields of all eight, in order, with their types");
%classes = "FaceObjectComponent MoveForwardComponent MoveTowardComponent MoveWaveComponent " @
           "DealsDamageAdvComponent TakesDamageAdvComponent ShootsAdvComponent TimerShootsAdvComponent";
for (%c = 0; %c < getWordCount(%classes); %c++) {
  %class = getWord(%classes, %c);
  %o = eval("return new " @ %class @ "();");
  %line = %class @ ":";
  for (%i = 0; %i < %o.getFieldCount(); %i++)
    %line = %line @ " " @ %o.getField(%i) @ "/" @ %o.getFieldType(%o.getField(%i));
  echo(%line);
  %o.delete();
}

echo("-- fields and defaults");
%face = new FaceObjectComponent();
echo(fields(%face, "Enabled Owner object turnspeed rotationOffset"));
%fwd = new MoveForwardComponent();
echo(fields(%fwd, "Owner speed angleOffset updateRate"));
%toward = new MoveTowardComponent();
echo(fields(%toward, "Owner object speed"));
%wave = new MoveWaveComponent();
echo(fields(%wave, "Owner direction speed useWaveOffset waveOffset"));

echo("-- owners that are no scene objects");
%box = new SimComponent(Box);
%box.addComponents(%face, %fwd, %toward, %wave);
echo("children ", %box.getComponentCount(), " owners [", %face.Owner, %fwd.Owner, %toward.Owner, %wave.Owner, "]");
%wave.updateMove();
echo("updateMove without an owner: nothing");

echo("-- Owner takes scene objects only");
new c2dSceneObject(Hunter);
new c2dSceneObject(Right) { Position = "10 0"; };
new c2dSceneObject(Above) { Position = "0 -10"; };
%face.Owner = Box;
echo("[", %face.Owner, "]");
%face.Owner = Hunter;
echo("[", %face.Owner, "]");
%face.Owner = "Nowhere";
echo("[", %face.Owner, "]");
%face.delete();
%fwd.delete();
%toward.delete();
%wave.delete();

echo("-- facing: no object on add, then right (90)");
new FaceObjectComponent(Face);
Hunter.addComponents(Face);
echo("owner ", Face.Owner, ", children ", Hunter.getComponentCount());
Face.object = Right;
// Entering a scene runs one update at once.
Stage.addToScene(Hunter);
echo("right: ", Hunter.getRotation());

echo("-- invalid objects: none by that name, and an object that is no scene object");
new FaceObjectComponent(Blind) { object = "Nowhere"; };
new MoveTowardComponent(Lost) { object = "Stage"; speed = 3; };
new c2dSceneObject(Idle);
Idle.addComponents(Blind, Lost);
Stage.addToScene(Idle);

echo("-- added to an owner already in a scene: no onPostUpdate until it enters one again");
new c2dSceneObject(Late) { scenegraph = Stage; };
Late.addComponents(new FaceObjectComponent() { object = Hunter; });
echo("usesPhysics ", Late.UsesPhysics);
Stage.addToScene(Late);
echo("usesPhysics after entering again ", Late.UsesPhysics);
Late.delete();

echo("-- turning at 90 degrees a second");
new c2dSceneObject(Turner);
new c2dSceneObject(East) { Position = "50 0"; };
new FaceObjectComponent(Turn) { object = East; turnspeed = 90; };
Turner.addComponents(Turn);
echo("usesPhysics before the scene: ", Turner.UsesPhysics);
Stage.addToScene(Turner);
echo("usesPhysics in the scene: ", Turner.UsesPhysics);

echo("-- moving forward at rotation 0, speed 5, refreshed every 500 ms");
new c2dSceneObject(Runner);
new MoveForwardComponent(Forward) { speed = 5; updateRate = 0.5; };
Runner.addComponents(Forward);
Stage.addToScene(Runner);
echo("velocity ", Runner.getLinearVelocity());
$start = getSimTime();

echo("-- moving toward an object that goes away and comes back");
new c2dSceneObject(Chaser);
new c2dSceneObject(Goal) { Position = "0 40"; };
new MoveTowardComponent(Toward) { object = Goal; speed = 8; };
Chaser.addComponents(Toward);
Stage.addToScene(Chaser);
echo("velocity ", Chaser.getLinearVelocity());

$tick = 0;
$lastVelocity = Runner.getLinearVelocity();
function Stage::onUpdateSceneTick(%this) {
  $tick++;
  %v = Runner.getLinearVelocity();
  if (%v !$= $lastVelocity) {
    echo("tick ", $tick, ": forward velocity ", %v, " after ", getSimTime() - $start, " ms");
    $lastVelocity = %v;
  }
  switch ($tick) {
    case 1:
      Face.rotationOffset = 15;
    case 2:
      echo("tick 2: right + 15: ", Hunter.getRotation());
      Face.object = Above;
      Idle.removeComponents(Blind, Lost);
      echo("removed: owner still ", Blind.Owner, ", children ", Idle.getComponentCount());
      Blind.delete();
    case 3:
      echo("tick 3: the remembered object stays until it goes: ", Hunter.getRotation());
      Right.delete();
    case 4:
      echo("tick 4: above + 15: ", Hunter.getRotation());
  }
  switch ($tick) {
    case 2:
      echo("tick 2: turning the runner to 90; its velocity waits for the refresh 500 ms after tick 1");
      Runner.setRotation(90);
    case 3:
      echo("tick 3: turner at ", Turner.getRotation());
      Goal.delete();
      echo("goal deleted");
    case 5:
      new c2dSceneObject(Goal) { Position = "-30 0"; };
      echo("goal back");
    case 6:
      echo("tick 6: chaser velocity ", Chaser.getLinearVelocity());
    case 40:
      Stage.clearScene(true);
      waves();
      quit();
  }
}

function waves() {
  echo("-- six wave components: phases 0.15 0.30 0.45 0.60 0.75 0 (an owner that is no scene object took none)");
  for (%i = 0; %i < 6; %i++) {
    %o = new c2dSceneObject() { UsesPhysics = true; };
    %w = new MoveWaveComponent() { direction = "right"; speed = 10; };
    %o.addComponents(%w);
    %w.updateMove();
    %v = %o.getLinearVelocity();
    // The first step adds 0.05 to the phase; the target is (x + 10, y + 10 sin phase).
    %phase = mAsin(getWord(%v, 1) / mAbs(getWord(%v, 0))) - 0.05;
    echo("wave ", %i + 1, ": phase ", mFloatLength(%phase, 2), ", x velocity ", mFloatLength(getWord(%v, 0), 2));
    %o.delete();
  }
  echo("-- \"Right\" is not \"right\": towards -x");
  %o = new c2dSceneObject() { UsesPhysics = true; };
  %w = new MoveWaveComponent() { direction = "Right"; speed = 10; };
  %o.addComponents(%w);
  %w.updateMove();
  echo("velocity ", %o.getLinearVelocity(), ", direction ", %w.direction);
  echo("-- the phase turns back beyond 0.99");
  %o.setPosition("0 0");
  %signs = "";
  for (%i = 0; %i < 60; %i++) {
    %w.updateMove();
    %signs = %signs @ (getWord(%o.getLinearVelocity(), 1) < 0 ? "-" : "+");
  }
  echo(%signs);
  %o.delete();
}
