// Particle effect script methods in the real program: emitters by name, id
// and index, graph editing with and without a selected graph, the life
// modes and their refusals, play and the three forms of stop, collision
// status, the peak and move runs in and out of a scene, and long results.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }
function c2dParticleEffect::onStopEffect(%this) { echo("  onStopEffect ", %this.getName()); }

new c2dSceneGraph(World);
new c2dParticleEffect(Fx);

echo("-- emitters");
q("Fx.getEmitterCount()");
$a = Fx.addEmitter(NoSuchObject);
q("$a.getEmitterName() @ \" \" @ ($a.getParentEffect() == Fx.getId())");
$b = Fx.addEmitter();
q("$b.getEmitterName()");
$c = Fx.addEmitter(World);
q("$c.getEmitterName()");
q("Fx.getEmitterCount()");
q("Fx.findEmitterObject(\"EMITTER_2\") == $b");
q("Fx.findEmitterObject(\"Emitter_9\")");
q("Fx.getEmitterObject(0) == $a");
q("Fx.getEmitterObject(3)");
q("Fx.getEmitterObject(-1)");
t("Fx.moveEmitter(0, 2)");
echo("order: ", Fx.getEmitterObject(0).getEmitterName(), " ", Fx.getEmitterObject(1).getEmitterName(), " ",
     Fx.getEmitterObject(2).getEmitterName());
t("Fx.moveEmitter(0, 3)");
t("Fx.moveEmitter(-1, 0)");
t("Fx.removeEmitter($b, false)");
q("isObject($b) @ \" \" @ Fx.getEmitterCount()");
t("Fx.removeEmitter($b)");
q("Fx.addEmitter($b) == $b");
q("Fx.getEmitterCount()");
t("Fx.removeEmitter($b)");
q("isObject($b) @ \" \" @ Fx.getEmitterCount()");
t("Fx.clearEmitters()");
q("isObject($a) @ \" \" @ isObject($c) @ \" \" @ Fx.getEmitterCount()");
echo("-- an emitter removed but kept joins the root group, which deletes it at exit");
$d = Fx.addEmitter();
t("Fx.removeEmitter($d, false)");
q("isObject($d) @ \" \" @ RootGroup.isMember($d) @ \" \" @ Fx.getEmitterCount()");

echo("-- graphs");
t("Fx.selectGraph(\"quantity_scale\")");
q("Fx.getDataKey(0)");
q("Fx.getDataKeyCount()");
q("Fx.getMinValue() @ \" \" @ Fx.getMaxValue() @ \" \" @ Fx.getMinTime() @ \" \" @ Fx.getMaxTime()");
q("Fx.addDataKey(10, 3)");
q("Fx.getGraphValue(5)");
q("Fx.addDataKey(1001, 3)");
q("Fx.setDataKeyValue(1, 2)");
q("Fx.getDataKey(1)");
q("Fx.getDataKey(7)");
q("Fx.removeDataKey(0)");
q("Fx.removeDataKey(1)");
q("Fx.setTimeRepeat(3)");
q("Fx.getTimeRepeat()");
q("Fx.setValueScale(2)");
q("Fx.getValueScale()");
q("Fx.clearDataKeys()");
q("Fx.getDataKeyCount()");
t("Fx.selectGraph(\"SPIN_SCALE\")");
q("Fx.getMinValue() @ \" \" @ Fx.getMaxTime()");
t("Fx.selectGraph(\"no_such_graph\")");
echo("-- every graph method with none selected");
q("Fx.getMaxTime()");
q("Fx.addDataKey(1, 1)");
q("Fx.removeDataKey(1)");
q("Fx.clearDataKeys()");
q("Fx.setDataKeyValue(0, 1)");
q("Fx.getDataKey(0)");
q("Fx.getDataKeyCount()");
q("Fx.getMinValue()");
q("Fx.getMaxValue()");
q("Fx.getMinTime()");
q("Fx.getGraphValue(0)");
q("Fx.setTimeRepeat(1)");
q("Fx.getTimeRepeat()");
q("Fx.setValueScale(1)");
q("Fx.getValueScale()");

echo("-- life modes");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(\"kill\")");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(CYCLE, 2)");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(Kill, 0)");
t("Fx.setEffectLifeMode(cycle, -1)");
t("Fx.setEffectLifeMode(STOP)");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(stop, -0)");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(Stop, -3)");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(sometimes, 5)");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(KILL, 1.5)");
q("Fx.getEffectLifeMode()");
t("Fx.setEffectLifeMode(infinite)");
q("Fx.getEffectLifeMode()");

echo("-- collision status");
q("Fx.getEffectCollisionStatus()");
t("Fx.setEffectCollisionStatus(\"True\")");
q("Fx.getEffectCollisionStatus()");
t("Fx.setEffectCollisionStatus(0)");
q("Fx.getEffectCollisionStatus()");

echo("-- play and stop outside a scene");
q("Fx.playEffect()");
Fx.addEmitter();
q("Fx.playEffect()");
q("Fx.findParticlePeak(1, 0.25, 100)");
q("Fx.moveEffectTo(1, 0.25)");

echo("-- play and stop in a scene");
World.addToScene(Fx);
q("Fx.playEffect()");
q("Fx.getIsEffectPlaying()");
t("Fx.stopEffect()");
q("Fx.getIsEffectPlaying()");
q("Fx.playEffect(false)");
t("Fx.stopEffect(false)");
q("Fx.getIsEffectPlaying()");
q("Fx.playEffect(true)");
t("Fx.stopEffect(\"false\", \"true\")");
// The delete waits for the scene's next tick.
q("isObject(Fx)");

echo("-- peak and move runs");
new c2dParticleEffect(Runner) { scenegraph = World; };
$r = Runner.addEmitter();
q("Runner.moveEffectTo(1, 0.3)");
q("Runner.getIsEffectPlaying()");
q("Runner.moveEffectTo(0.2, 0.3)");
q("Runner.findParticlePeak(1, 0.25, 0)");
q("Runner.getIsEffectPlaying()");
q("Runner.findParticlePeak(-1, 0.25, 10)");
q("Runner.findParticlePeak(1e39, 0.25, 10)");
q("Runner.moveEffectTo(1e39, 0.25)");
t("Runner.selectGraph(quantity_scale)");
q("Runner.addDataKey(-1e39, 1)");
q("Runner.setDataKeyValue(0, 1e39)");
q("Runner.getDataKey(0)");

echo("-- results whole");
t("Runner.setEffectLifeMode(STOP, 1e30)");
q("Runner.getEffectLifeMode()");
t("Runner.selectGraph(emissionforce_base)");
t("Runner.setDataKeyValue(0, -1e30)");
q("Runner.getDataKey(0)");
function lastLook() {
  echo("-- a tick later");
  q("isObject(Fx)");
  quit();
}
schedule(100, 0, "lastLook");
