// Polar forms: an angle in degrees (0 up the screen, 90 to the right) and a
// magnitude for velocities, impulses and constant forces, and the velocity
// read back as direction and speed.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }
function rounded(%pair) { return mFloatLength(getWord(%pair, 0), 3) SPC mFloatLength(getWord(%pair, 1), 3); }

new c2dSceneObject(O) { AutoMassInertia = false; Mass = 2; };

echo("-- velocity");
t("O.setLinearVelocityPolar(90, 10)");
q("rounded(O.getLinearVelocity()) SPC \"|\" SPC rounded(O.getLinearVelocityPolar())");
t("O.setLinearVelocityPolar(0, 10)");
q("rounded(O.getLinearVelocity()) SPC \"|\" SPC rounded(O.getLinearVelocityPolar())");
t("O.setLinearVelocityPolar(-90, 4)");
q("rounded(O.getLinearVelocity()) SPC \"|\" SPC rounded(O.getLinearVelocityPolar())");
t("O.setLinearVelocityPolar(450, 2)");
q("rounded(O.getLinearVelocity()) SPC \"|\" SPC rounded(O.getLinearVelocityPolar())");
t("O.setLinearVelocityPolar(135, 2)");
q("rounded(O.getLinearVelocityPolar())");
t("O.setLinearVelocity(0, 0)");
q("O.getLinearVelocityPolar()");
t("O.setLinearVelocityX(3)");
t("O.setLinearVelocityY(4)");
q("O.getLinearVelocity() SPC O.getLinearVelocityX() SPC O.getLinearVelocityY()");

echo("-- impulses and forces");
t("O.setLinearVelocity(0, 0)");
t("O.setImpulseForcePolar(90, 3)");
q("rounded(O.getLinearVelocity())");
t("O.setImpulseForcePolar(180, 1, true)");
q("rounded(O.getLinearVelocity())");
t("O.setConstantForcePolar(270, 5)");
q("rounded(O.getConstantForce()) SPC O.getGraviticConstantForce()");
t("O.setConstantForcePolar(-360, 5, true)");
q("rounded(O.getConstantForce()) SPC O.getGraviticConstantForce()");
quit();
