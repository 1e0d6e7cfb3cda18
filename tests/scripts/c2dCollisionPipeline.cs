// Objects meeting in a ticking scene: "onCollision" on both sides with and
// without dual callbacks, a rigid body with one iteration, and callbacks
// deleting the other object or their own.
function onExit() {}
$timeAdvance = 16;

new c2dSceneGraph(World) { UseUpdateCallback = true; };

function Box::onCollision(%this, %dst, %srcBody, %dstBody, %time, %normal, %count, %contacts) {
  echo("  ", %this.getName(), " hit ", %dst.getName(), " time ", %time, " normal ", %normal, " contacts ",
       %count, " [", %contacts, "]");
  if (%this.deleteOther) { echo("  deleting ", %dst.getName()); %dst.delete(); }
  if (%this.deleteSelf) { echo("  deleting myself"); %this.delete(); }
}

function pair(%prefix, %rightCallback, %response, %iterations) {
  new c2dSceneObject(%prefix @ "L") {
    class = Box; scenegraph = World; Position = "-2 0"; Size = "2 2"; LinearVelocity = "100 0";
    UsesPhysics = true; CollisionActiveSend = true; CollisionActiveReceive = true; CollisionCallback = true;
    CollisionResponseMode = %response; CollisionMaxIterations = %iterations;
  };
  new c2dSceneObject(%prefix @ "R") {
    class = Box; scenegraph = World; Position = "2 0"; Size = "2 2"; LinearVelocity = "-100 0";
    UsesPhysics = true; CollisionActiveSend = true; CollisionActiveReceive = true; CollisionCallback = %rightCallback;
    CollisionResponseMode = %response; CollisionMaxIterations = %iterations;
  };
}

$step = 0;
function World::onUpdateSceneTick(%this) {
  $step++;
  switch ($step) {
    case 1:
      echo("-- head-on, dual callbacks");
      pair("A", true, "BOUNCE", 3);
    case 3:
      echo("A: ", AL.Position, " v ", AL.LinearVelocity, " | ", AR.Position, " v ", AR.LinearVelocity);
      AL.delete(); AR.delete();
      echo("-- dual callbacks off");
      $pref::C2D::dualCollisionCallbacks = false;
      pair("B", true, "BOUNCE", 3);
    case 5:
      BL.delete(); BR.delete();
      $pref::C2D::dualCollisionCallbacks = true;
      echo("-- rigid with max iterations 1 (and 0, -5)");
      pair("C", false, "RIGID", 1);
      CL.CollisionMaxIterations = 0;
      CR.CollisionMaxIterations = -5;
    case 7:
      echo("C: ", CL.Position, " v ", CL.LinearVelocity, " | ", CR.Position, " v ", CR.LinearVelocity);
      CL.delete(); CR.delete();
      echo("-- a callback deleting the other object");
      pair("D", true, "BOUNCE", 3);
      DL.deleteOther = true;
    case 9:
      echo("D: left ", isObject(DL), " right ", isObject(DR));
      if (isObject(DL)) DL.delete();
      echo("-- a callback deleting itself");
      pair("E", true, "BOUNCE", 3);
      EL.deleteSelf = true;
    case 11:
      echo("E: left ", isObject(EL), " right ", isObject(ER));
      quit();
  }
}
