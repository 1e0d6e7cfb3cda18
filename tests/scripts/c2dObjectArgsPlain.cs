// Plain setters and getters of scene objects: flags, numbers, life and
// timers, layers and groups, rotations, movement switches, the effective
// collision flags, mass properties, velocity limits and blending values.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }
$timeAdvance = 16;

new c2dSceneGraph(World);
new c2dSceneObject(O) { scenegraph = World; };

echo("-- state");
q("O.getSceneGraph() == World.getId()");
t("O.setVisible(false)");
q("O.getVisible()");
t("O.setPaused(1)");
q("O.getPaused()");
t("O.setPaused(0)");
t("O.setUseMouseEvents(\"TRUE\")");
q("O.getUseMouseEvents()");
t("O.setMouseLocked(true)");
q("O.getMouseLocked()");
q("O.getIsChild()");
t("O.setEnabled(false)");
q("O.isEnabled()");
t("O.setEnabled(true)");
t("O.setLifetime(2.5)");
q("O.getLifetime()");
t("O.setLifetime(-1)");
q("O.getLifetime()");
new c2dSceneObject(Loose);
t("Loose.setMouseLocked(true)");
t("Loose.removeFromScene()");

echo("-- spatial");
t("O.setPositionX(3)");
t("O.setPositionY(-4)");
q("O.getPosition()");
t("O.setRotation(370)");
q("O.getRotation()");
t("O.setMountRotation(-370)");
q("O.getMountRotation()");
t("O.setFlipX(true)");
q("O.getFlip() SPC O.getFlipX() SPC O.getFlipY()");
t("O.setFlip(false, true)");
q("O.getFlip()");
t("O.setFlipY(0)");
q("O.getFlip()");
t("O.setLayer(31)");
q("O.getLayer()");
t("O.setLayer(32)");
t("O.setLayer(-1)");
q("O.getLayer()");
t("O.setGraphGroup(7)");
t("O.setGraphGroup(40)");
q("O.getGraphGroup()");
q("O.getRenderPosition() SPC \"|\" SPC O.getRenderRotation()");

echo("-- movement");
t("O.setAutoRotation(45)");
q("O.getAutoRotation()");
t("O.setAutoMountRotation(-30)");
q("O.getAutoMountRotation()");
t("O.setForwardSpeed(5)");
q("O.getLinearVelocity()");
t("O.setForwardSpeed(-1)");
t("O.setForwardMovementOnly(true)");
q("O.getForwardMovementOnly()");
t("O.setForwardSpeed(5)");
q("O.getLinearVelocity()");
t("O.setLinearVelocity(0, 0)");
t("O.setAngularVelocity(12)");
q("O.getAngularVelocity()");
q("O.getAtRest()");
t("O.setAtRest()");
q("O.getAtRest() SPC O.getAngularVelocity()");

echo("-- collision switches");
q("O.getCollisionActive() SPC O.getCollisionPhysics()");
t("O.setCollisionActive(true, true)");
q("O.getCollisionActive() SPC O.getCollisionActiveSend() SPC O.getCollisionActiveReceive()");
t("O.setCollisionSuppress(true)");
q("O.getCollisionSuppress() SPC \"|\" SPC O.getCollisionActive()");
t("O.setCollisionSuppress(false)");
t("O.setCollisionActiveSend(false)");
t("O.setCollisionActiveReceive(true)");
q("O.getCollisionActive()");
t("O.setPhysicsSuppress(true)");
q("O.getPhysicsSuppress() SPC \"|\" SPC O.getCollisionPhysics()");
t("O.setCollisionPhysicsSend(true)");
t("O.setPhysicsSuppress(false)");
q("O.getCollisionPhysics() SPC O.getCollisionPhysicsSend() SPC O.getCollisionPhysicsReceive()");
t("O.setCollisionPhysics(true, true)");
q("O.getCollisionPhysics()");
t("O.setCollisionPhysicsReceive(false)");
q("O.getCollisionPhysics()");
t("O.setCollisionCallback(true)");
q("O.getCollisionCallback()");
t("O.setCollisionMaxIterations(7)");
q("O.getCollisionMaxIterations()");
t("O.setCollisionCircleSuperscribed(false)");
q("O.getCollisionCircleSuperscribed()");

echo("-- mass and material");
t("O.setFriction(0.5)");
t("O.setFriction(-1)");
t("O.setRestitution(0.25)");
t("O.setRestitution(1.5)");
t("O.setDamping(0.75)");
t("O.setDamping(-0.5)");
t("O.setDensity(3)");
t("O.setDensity(-3)");
q("O.getFriction() SPC O.getRestitution() SPC O.getDamping() SPC O.getDensity()");
t("O.setAutoMassInertia(false)");
t("O.setMass(0)");
t("O.setInertialMoment(9)");
q("O.getAutoMassInertia() SPC O.getMass() SPC O.getInertialMoment() SPC O.getImmovable()");
t("O.setMass(4)");
q("O.getImmovable()");
t("O.setImmovable()");
q("O.getImmovable()");
t("O.setImmovable(false)");
q("O.getImmovable()");
t("O.setForceScale(-2)");
q("O.getForceScale()");
t("O.setUsesPhysics(true)");
q("O.getUsesPhysics()");

echo("-- velocity limits");
t("O.setMaxLinearVelocity(50)");
t("O.setMinLinearVelocity(5)");
t("O.setMaxAngularVelocity(90)");
t("O.setMinAngularVelocity(10)");
q("O.getMinLinearVelocity() SPC O.getMaxLinearVelocity() SPC O.getMinAngularVelocity() SPC O.getMaxAngularVelocity()");
t("O.setLinearVelocity(100, 0)");
q("O.getLinearVelocity()");

echo("-- blending values");
q("O.getAlphaTestValue()");
t("O.setAlphaTestValue(128)");
q("O.getAlphaTestValue()");

echo("-- update callback, timers and deletion");
function O::onUpdate(%this) { $updates++; }
function O::onTimer(%this) {
  $timers++;
  if ($timers == 40) {
    %this.setTimerOff();
    // A period below 1 ms still waits 1 ms between calls.
    echo("  40 timers in at least 40 ms: ", getSimTime() - $timerStart >= 40, "; updates seen ", $updates > 0);
    %this.disableUpdateCallback();
    %this.safeDelete();
    echo("  deleted later: ", isObject(%this));
    schedule(64, 0, "finish");
  }
}
function finish() {
  echo("  O ", isObject(O), " timers ", $timers);
  quit();
}
t("O.enableUpdateCallback()");
$timerStart = getSimTime();
t("O.setTimerOn(0.9)");
t("O.setTimerOn(0.5)");
