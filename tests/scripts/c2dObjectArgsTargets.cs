// Methods that take a point followed by options: position targets, moveTo
// with its speed, rotation targets, and forces and impulses with their
// gravitic flag. Defaults are seen in what happens on arrival.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }
$timeAdvance = 16;

new c2dSceneGraph(World);
function Mover::onPositionTarget(%this) { echo("  onPositionTarget ", %this.getName(), " at ", %this.getPosition()); }
function Mover::onRotationTarget(%this) { echo("  onRotationTarget ", %this.getName(), " at ", %this.getRotation()); }
function mover(%name) { return new c2dSceneObject(%name) { class = Mover; scenegraph = World; UsesPhysics = true; }; }

echo("-- moveTo");
mover(Defaults);
mover(Options);
mover(Polled);
t("Defaults.moveTo(\"10 0\", 62.5)");
q("Defaults.getLinearVelocity()");
t("Options.moveTo(0, 10, 62.5, false, true, false, 0.5)");
q("Options.getLinearVelocity()");
t("Polled.moveTo(\"10 0\")");
t("Polled.moveTo(10, 0)");
t("Polled.moveTo(\"10 0 0\", 5)");
t("Polled.moveTo(\"10 0\", 5, 1, 1, 1, 1, 1)");
t("Polled.moveTo(\"\", 5)");
q("Polled.getLinearVelocity()");
new c2dSceneObject(Static) { scenegraph = World; };
t("Static.moveTo(\"10 0\", 5)");

echo("-- setPositionTarget");
mover(Target1);
mover(Target2);
t("Target1.setPositionTarget(\"-10 0\")");
t("Target1.setLinearVelocity(-62.5, 0)");
t("Target2.setPositionTarget(0, -10, false)");
t("Target2.setLinearVelocity(0, -62.5)");
t("Polled.setPositionTarget(5)");
t("Polled.setPositionTarget(\"5 5\", 1, 1, 1, 1, 1)");
t("Polled.setPositionTarget(5, 5, 1, 1, 1, 1)");
t("Polled.setPositionTarget(\"5 5 5\")");
t("Polled.setPositionTargetOff()");

echo("-- rotation targets");
mover(Turner);
mover(Spinner);
t("Turner.rotateTo(90, -1000, true, true)");
q("Turner.getAngularVelocity()");
t("Spinner.setRotationTarget(-90, true, true, true, 0.5)");
t("Spinner.setAngularVelocity(-1000)");
t("Polled.setRotationTargetOff()");

echo("-- impulses");
new c2dSceneObject(Heavy) { AutoMassInertia = false; Mass = 2; };
t("Heavy.setImpulseForce(\"1 0\", true)");
q("Heavy.getLinearVelocity()");
t("Heavy.setImpulseForce(1, 0)");
q("Heavy.getLinearVelocity()");
t("Heavy.setImpulseForce(1, 0, true)");
q("Heavy.getLinearVelocity()");
t("Heavy.setImpulseForce(\"1 0\")");
q("Heavy.getLinearVelocity()");
t("Heavy.setImpulseForce(\"1 0\", true, 3)");
t("Heavy.setImpulseForce(1)");
t("Heavy.setImpulseForce(\"1 0 0\")");
q("Heavy.getLinearVelocity()");
t("Heavy.setForceScale(2)");
t("Heavy.setImpulseForce(\"0 1\", true)");
q("Heavy.getLinearVelocity()");
t("Heavy.setImmovable()");
t("Heavy.setImpulseForce(\"0 1\", true)");
q("Heavy.getLinearVelocity()");

echo("-- constant forces");
t("Heavy.setConstantForce(\"0 5\", true)");
q("Heavy.getConstantForce() SPC Heavy.getGraviticConstantForce()");
t("Heavy.setConstantForce(1, 2)");
q("Heavy.getConstantForce() SPC Heavy.getGraviticConstantForce()");
t("Heavy.setConstantForce(3, 4, true)");
t("Heavy.setConstantForceX(7)");
t("Heavy.setConstantForceY(8)");
q("Heavy.getConstantForce() SPC Heavy.getConstantForceX() SPC Heavy.getConstantForceY() SPC Heavy.getGraviticConstantForce()");
t("Heavy.setGraviticConstantForce(false)");
q("Heavy.getConstantForce() SPC Heavy.getGraviticConstantForce()");
t("Heavy.setConstantForce(\"1 2\", 3, 4)");
t("Heavy.setConstantForce(9)");
q("Heavy.getConstantForce()");
t("Heavy.stopConstantForce()");
q("Heavy.getConstantForce() SPC Heavy.getGraviticConstantForce()");

function check() {
  echo("-- after the ticks");
  echo("  Defaults ", Defaults.getPosition(), " v ", Defaults.getLinearVelocity());
  echo("  Options moves on: ", Options.getPositionY() > 10, " v ", Options.getLinearVelocity());
  echo("  Target1 ", Target1.getPosition(), " v ", Target1.getLinearVelocity());
  echo("  Target2 moves on: ", Target2.getPositionY() < -10, " v ", Target2.getLinearVelocity());
  echo("  Turner ", Turner.getRotation(), " w ", Turner.getAngularVelocity());
  echo("  Spinner ", Spinner.getRotation(), " w ", Spinner.getAngularVelocity());
  quit();
}
schedule(400, 0, "check");
