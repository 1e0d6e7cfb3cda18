// Particle emitter script methods in the real program: the effect link,
// graph editing with and without a selected graph, every setting's setter
// and getter with its defaults, the name fallbacks, both pivot forms and the
// shapes refused, blending with its factor names, and long results.
function onExit() {}
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

new c2dParticleEffect(Fx);
$e = Fx.addEmitter();
echo("-- effect link");
echo("parent is Fx: ", $e.getParentEffect() == Fx.getId());
$lone = new c2dParticleEmitter();
q("$lone.getParentEffect()");

echo("-- graphs");
q("$e.getDataKeyCount()");
q("$e.getMaxTime()");
t("$e.selectGraph(\"Quantity_Base\")");
q("$e.getDataKey(0)");
q("$e.getDataKeyCount()");
q("$e.getMinValue() @ \" \" @ $e.getMaxValue() @ \" \" @ $e.getMinTime() @ \" \" @ $e.getMaxTime()");
q("$e.addDataKey(1, 30)");
q("$e.getGraphValue(0.5)");
q("$e.addDataKey(2000, 1)");
q("$e.setDataKeyValue(1, 20)");
q("$e.getDataKey(1)");
q("$e.getDataKey(5)");
q("$e.setDataKeyValue(5, 1)");
q("$e.removeDataKey(0)");
q("$e.removeDataKey(1)");
q("$e.getDataKeyCount()");
q("$e.setTimeRepeat(2)");
q("$e.getTimeRepeat()");
q("$e.setTimeRepeat(-1)");
q("$e.setValueScale(0.5)");
q("$e.getValueScale()");
q("$e.setValueScale(-2)");
q("$e.clearDataKeys()");
q("$e.getDataKeyCount()");
t("$e.selectGraph(\"visibility_life\")");
q("$e.getMaxTime() @ \" \" @ $e.getDataKey(0)");
t("$e.selectGraph(\"no_such_graph\")");
echo("-- every graph method with none selected");
q("$e.addDataKey(0.5, 1)");
q("$e.removeDataKey(1)");
q("$e.clearDataKeys()");
q("$e.setDataKeyValue(0, 1)");
q("$e.getDataKey(0)");
q("$e.getDataKeyCount()");
q("$e.getMinValue()");
q("$e.getMaxValue()");
q("$e.getMinTime()");
q("$e.getMaxTime()");
q("$e.getGraphValue(0)");
q("$e.setTimeRepeat(1)");
q("$e.getTimeRepeat()");
q("$e.setValueScale(1)");
q("$e.getValueScale()");
q("$lone.getDataKeyCount()");

echo("-- defaults");
$names = "Visible EmitterName FixedAspect FixedForceAngle ParticleOrientation ParticleOrientationMode " @
                 "AlignAngleOffset AlignKeepAligned RandomAngleOffset RandomArc FixedAngleOffset EmitterType " @
                 "ImageMapNameFrame AnimationName UsingAnimation PivotPoint UseEffectEmission " @
                 "LinkEmissionRotation IntenseParticles SingleParticle AttachPositionToEmitter " @
                 "AttachRotationToEmitter FirstInFrontOrder Blending EffectCollisionStatus";
for (%i = 0; %i < getWordCount($names); %i++) {
  %g = getWord($names, %i);
  eval("echo(\"" @ %g @ " = [\", $e.get" @ %g @ "(), \"]\");");
}

echo("-- flags and numbers");
$names = "Visible FixedAspect UseEffectEmission LinkEmissionRotation IntenseParticles SingleParticle " @
                "AttachPositionToEmitter AttachRotationToEmitter FirstInFrontOrder";
for (%i = 0; %i < getWordCount($names); %i++) {
  %f = getWord($names, %i);
  eval("$e.set" @ %f @ "(\"TRUE\"); $a = $e.get" @ %f @ "(); $e.set" @ %f @ "(0); $b = $e.get" @ %f @
       "(); $e.set" @ %f @ "(\"2\"); $c = $e.get" @ %f @ "(); $e.set" @ %f @ "(\"no\"); $d = $e.get" @ %f @ "();");
  echo(%f, ": ", $a, " ", $b, " ", $c, " ", $d);
}
t("$e.setEmitterCollisionStatus(false)");
q("$e.getEffectCollisionStatus() @ \" effect \" @ Fx.getEffectCollisionStatus()");
t("$e.setAlignKeepAligned(true)");
q("$e.getAlignKeepAligned()");
t("$e.setAlignKeepAligned(false)");
q("$e.getAlignKeepAligned()");
$names = "FixedForceAngle AlignAngleOffset RandomAngleOffset RandomArc FixedAngleOffset";
for (%i = 0; %i < getWordCount($names); %i++) {
  %n = getWord($names, %i);
  eval("$e.set" @ %n @ "(\"-12.5 ignored\"); $a = $e.get" @ %n @ "(); $e.set" @ %n @ "(\"x\"); $b = $e.get" @ %n @ "();");
  echo(%n, ": ", $a, " ", $b);
}
t("$e.setEmitterName(\"Sparks\")");
q("$e.getEmitterName()");
q("Fx.findEmitterObject(\"SPARKS\") == $e");

echo("-- orientation and type names");
t("$e.setParticleOrientationMode(\"random\")");
q("$e.getParticleOrientation() @ \" \" @ $e.getParticleOrientationMode()");
t("$e.setParticleOrientationMode(\"Aligned\")");
q("$e.getParticleOrientation()");
t("$e.setParticleOrientationMode(\"sideways\")");
q("$e.getParticleOrientationMode()");
t("$e.setEmitterType(\"area\")");
q("$e.getEmitterType()");
t("$e.setEmitterType(\"LineY\")");
q("$e.getEmitterType()");
t("$e.setEmitterType(\"circle\")");
q("$e.getEmitterType()");

echo("-- pivot");
t("$e.setPivotPoint(\"0.25 0.75\")");
q("$e.getPivotPoint()");
t("$e.setPivotPoint(0.5, 0.5)");
t("$e.setPivotPoint(0.25, 0.75)");
q("$e.getPivotPoint()");
t("$e.setPivotPoint(\"0.1 0.2\", 1)");
t("$e.setPivotPoint(\"0.1\")");
t("$e.setPivotPoint(\"0.1 0.2 0.3\")");
q("$e.getPivotPoint()");

echo("-- blending");
t("$e.setBlending(false, \"one\", \"Zero\")");
q("$e.getBlending()");
t("$e.setBlending(true)");
q("$e.getBlending()");
t("$e.setBlending(1, DST_COLOR, SRC_COLOR)");
q("$e.getBlending()");
t("$e.setBlending(1, SRC_COLOR, DST_COLOR)");
q("$e.getBlending()");
t("$e.setBlending(0, SRC_ALPHA_SATURATE)");
q("$e.getBlending()");

echo("-- image map and animation refusals");
q("$e.setImageMap(NoSuchMap)");
q("$e.setImageMap(NoSuchMap, 3)");
q("$e.setAnimationName(NoSuchAnimation)");
q("$e.getImageMapNameFrame() @ \"|\" @ $e.getAnimationName() @ \"|\" @ $e.getUsingAnimation()");

echo("-- results whole");
t("$e.setPivotPoint(1e30, -1e30)");
q("$e.getPivotPoint()");
t("$e.selectGraph(speed_base)");
t("$e.setDataKeyValue(0, 1e30)");
q("$e.getDataKey(0)");
q("$e.addDataKey(-1e39, 1)");
q("$e.setDataKeyValue(0, -1e39)");
q("$e.getDataKey(0)");
$long = "A_very_long_emitter_name_that_runs_on_well_past_thirty_two_characters_and_beyond_sixty_four_too";
t("$e.setEmitterName($long)");
q("$e.getEmitterName() $= $long");
quit();
