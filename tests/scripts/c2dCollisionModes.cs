// Response modes met in a ticking scene: STICKY, KILL, CUSTOM response and
// detection, mixed modes; a source that does not send physics resolving its
// contacts in time order; a RIGID body with one iteration taking three
// rounds in one tick.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function Box::onCollision(%this, %dst, %srcBody, %dstBody, %time, %normal, %count, %contacts) {
  echo("  tick ", $tick, ": ", %this.getName(), " hit ", %dst.getName(), " time ", %time, " normal ", %normal);
}

// Two 2 x 2 boxes 2 apart closing at 100 units a second each.
function pair(%prefix, %leftResponse, %rightResponse) {
  new c2dSceneObject(%prefix @ "L") {
    class = Box; scenegraph = World; Position = "-2 0"; Size = "2 2"; LinearVelocity = "100 0";
    UsesPhysics = true; CollisionActiveSend = true; CollisionActiveReceive = true; CollisionCallback = true;
    CollisionResponseMode = %leftResponse;
  };
  new c2dSceneObject(%prefix @ "R") {
    class = Box; scenegraph = World; Position = "2 0"; Size = "2 2"; LinearVelocity = "-100 0";
    UsesPhysics = true; CollisionActiveSend = true; CollisionActiveReceive = true; CollisionCallback = false;
    CollisionResponseMode = %rightResponse;
  };
}

function show(%name) {
  if (isObject(%name))
    echo("  ", %name, ": ", %name.Position, " v ", %name.LinearVelocity);
  else
    echo("  ", %name, ": gone");
}

function wall(%name, %x) {
  new c2dSceneObject(%name) {
    scenegraph = World; Position = %x SPC 0; Size = "2 10"; Immovable = true; CollisionActiveReceive = true;
  };
}

$tick = 0;
$step = 0;
function World::onUpdateSceneTick(%this) {
  $step++;
  $tick++;
  switch ($step) {
    case 1:
      echo("-- STICKY both");
      pair("S", "STICKY", "STICKY");
    case 3:
      show(SL); show(SR);
      SL.delete(); SR.delete();
      echo("-- KILL both");
      pair("K", "KILL", "KILL");
    case 5:
      show(KL); show(KR);
      echo("-- CUSTOM response both (the base marks the pair handled, nothing more)");
      pair("C", "CUSTOM", "CUSTOM");
    case 7:
      show(CL); show(CR);
      CL.delete(); CR.delete();
      echo("-- CUSTOM detection on the left (the base finds nothing)");
      pair("D", "RIGID", "RIGID");
      DL.CollisionDetectionMode = "CUSTOM";
    case 9:
      show(DL); show(DR);
      DL.delete(); DR.delete();
      echo("-- mixed: BOUNCE against STICKY");
      pair("M", "BOUNCE", "STICKY");
    case 11:
      show(ML); show(MR);
      ML.delete(); MR.delete();
      echo("-- mixed: CUSTOM against KILL");
      pair("X", "CUSTOM", "KILL");
    case 13:
      show(XL); show(XR);
      if (isObject(XL)) XL.delete();
      if (isObject(XR)) XR.delete();
      echo("-- a source that does not send physics: contacts in time order");
      // Made farthest first: the order heard is by time, not by creation.
      new c2dSceneObject(Far) { scenegraph = World; Position = "1.9 0"; Size = "0.4 0.4"; CollisionActiveReceive = true; };
      new c2dSceneObject(Middle) { scenegraph = World; Position = "1.5 -0.3"; Size = "0.4 0.4"; CollisionActiveReceive = true; };
      new c2dSceneObject(Near) { scenegraph = World; Position = "1.2 0.3"; Size = "0.4 0.4"; CollisionActiveReceive = true; };
      new c2dSceneObject(Ghost) {
        class = Box; scenegraph = World; Position = "0 0"; Size = "1 1"; LinearVelocity = "100 0"; UsesPhysics = true;
        CollisionActiveSend = true; CollisionPhysicsSend = false; CollisionCallback = true;
      };
      $tick = 0;
    case 15:
      show(Ghost); show(Near); show(Middle); show(Far);
      Ghost.delete(); Near.delete(); Middle.delete(); Far.delete();
      echo("-- RIGID with max iterations 1 between two walls 0.5 away on each side");
      wall(WallL, -2); wall(WallR, 2);
      new c2dSceneObject(Rigid) {
        class = Box; scenegraph = World; Position = "0 0"; Size = "1 1"; LinearVelocity = "200 0"; UsesPhysics = true;
        CollisionActiveSend = true; CollisionCallback = true; CollisionResponseMode = "RIGID"; CollisionMaxIterations = 1;
      };
      $tick = 0;
    case 17:
      show(Rigid);
      Rigid.delete();
      echo("-- BOUNCE with max iterations 1 in the same place");
      new c2dSceneObject(Bouncy) {
        class = Box; scenegraph = World; Position = "0 0"; Size = "1 1"; LinearVelocity = "200 0"; UsesPhysics = true;
        CollisionActiveSend = true; CollisionCallback = true; CollisionResponseMode = "BOUNCE"; CollisionMaxIterations = 1;
      };
      $tick = 0;
    case 19:
      show(Bouncy);
      quit();
  }
}
