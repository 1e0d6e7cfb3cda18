// needs-display
// An effect built through the script methods, with two emitters, every graph
// edited and every setting changed from its default (but visibility, which
// effect files do not hold), saved to an effect file and loaded into a new
// effect: every getter reads back the same.
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Particles");

datablock c2dImageMapDatablock(puffs) {
  imageName = "files/animation/frames10"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};
datablock c2dAnimationDatablock(Swirl) { imageMap = puffs; animationFrames = "0 1 2"; animationTime = 1; };

$effectGraphs = "particlelife_scale quantity_scale sizex_scale sizey_scale speed_scale spin_scale " @
                "fixedforce_scale randommotion_scale visibility_scale emissionforce_base emissionforce_var " @
                "emissionangle_base emissionangle_var emissionarc_base emissionarc_var";
$emitterGraphs = "particlelife_base particlelife_var quantity_base quantity_var sizex_base sizex_var sizex_life " @
                 "sizey_base sizey_var sizey_life speed_base speed_var speed_life spin_base spin_var spin_life " @
                 "fixedforce_base fixedforce_var fixedforce_life randommotion_base randommotion_var " @
                 "randommotion_life emissionforce_base emissionforce_var emissionangle_base emissionangle_var " @
                 "emissionarc_base emissionarc_var red_life green_life blue_life visibility_life";

// Two keys inside each graph's bounds, then a repeat and a scale, all
// different from graph to graph.
function editGraphs(%owner, %names, %seed) {
  for (%i = 0; %i < getWordCount(%names); %i++) {
    %owner.selectGraph(getWord(%names, %i));
    %low = %owner.getMinValue();
    %span = %owner.getMaxValue() - %low;
    %t = %owner.getMaxTime();
    %owner.setDataKeyValue(0, %low + %span * ((%i + %seed) % 7) / 8);
    %owner.addDataKey(%t / 4, %low + %span * ((%i + %seed) % 5) / 6);
    %owner.addDataKey(%t / 2, %low + %span / 3);
    %owner.setTimeRepeat((%i + %seed) % 3);
    %owner.setValueScale(1 + ((%i + %seed) % 4) / 4);
  }
}

// Every key, repeat and scale of every graph, one line per graph.
function dumpGraphs(%owner, %names) {
  %out = "";
  for (%i = 0; %i < getWordCount(%names); %i++) {
    %owner.selectGraph(getWord(%names, %i));
    %line = getWord(%names, %i) @ ":";
    for (%k = 0; %k < %owner.getDataKeyCount(); %k++) %line = %line @ " (" @ %owner.getDataKey(%k) @ ")";
    %out = %out @ %line @ " repeat " @ %owner.getTimeRepeat() @ " scale " @ %owner.getValueScale() @ "\n";
  }
  return %out;
}

$getters = "EmitterName Visible FixedAspect FixedForceAngle ParticleOrientation AlignAngleOffset AlignKeepAligned " @
           "RandomAngleOffset RandomArc FixedAngleOffset EmitterType ImageMapNameFrame AnimationName UsingAnimation " @
           "PivotPoint UseEffectEmission LinkEmissionRotation IntenseParticles SingleParticle " @
           "AttachPositionToEmitter AttachRotationToEmitter FirstInFrontOrder Blending EffectCollisionStatus";

function dumpEmitter(%e) {
  $dumpEmitter = %e;
  %out = "";
  for (%i = 0; %i < getWordCount($getters); %i++) {
    %g = getWord($getters, %i);
    eval("$dumpValue = $dumpEmitter.get" @ %g @ "();");
    %out = %out @ %g @ "=" @ $dumpValue @ " ";
  }
  return %out @ "\n" @ dumpGraphs(%e, $emitterGraphs);
}

function dumpEffect(%fx) {
  %out = "life " @ %fx.getEffectLifeMode() @ " collisions " @ %fx.getEffectCollisionStatus() @ " emitters " @
         %fx.getEmitterCount() @ "\n" @ dumpGraphs(%fx, $effectGraphs);
  for (%i = 0; %i < %fx.getEmitterCount(); %i++) %out = %out @ dumpEmitter(%fx.getEmitterObject(%i));
  return %out;
}

new c2dSceneGraph(World);
new c2dParticleEffect(Original) { scenegraph = World; };
Original.setEffectLifeMode(CYCLE, 3.5);
Original.setEffectCollisionStatus(true);
editGraphs(Original, $effectGraphs, 1);

$a = Original.addEmitter();
$a.setEmitterName("Sparks");
$a.setFixedAspect(false);
$a.setFixedForceAngle(135);
$a.setParticleOrientationMode(ALIGNED);
$a.setAlignAngleOffset(-20);
$a.setAlignKeepAligned(true);
$a.setRandomAngleOffset(15);
$a.setRandomArc(90);
$a.setFixedAngleOffset(45);
$a.setEmitterType(LINEX);
$a.setImageMap(puffs, 4);
$a.setPivotPoint(0.25, 0.75);
$a.setUseEffectEmission(false);
$a.setLinkEmissionRotation(true);
$a.setIntenseParticles(true);
$a.setSingleParticle(true);
$a.setAttachPositionToEmitter(true);
$a.setAttachRotationToEmitter(true);
$a.setFirstInFrontOrder(true);
$a.setBlending(false, DST_COLOR, ONE);
$a.setEmitterCollisionStatus(false);
editGraphs($a, $emitterGraphs, 2);

$b = Original.addEmitter();
$b.setEmitterName("Smoke");
$b.setParticleOrientationMode(RANDOM);
$b.setEmitterType(AREA);
$b.setAnimationName(Swirl);
$b.setPivotPoint("0.1 0.9");
$b.setBlending(true, ONE, ONE_MINUS_SRC_COLOR);
editGraphs($b, $emitterGraphs, 3);

$before = dumpEffect(Original);
echo("saved: ", Original.saveEffect("roundTrip.eff"));
new c2dParticleEffect(Loaded) { scenegraph = World; };
echo("loaded: ", Loaded.loadEffect("roundTrip.eff"));
$after = dumpEffect(Loaded);
echo("every getter the same: ", $before $= $after);
// The loaded effect, line by line; a line that differs shows both.
for (%i = 0; getRecord($after, %i) !$= "" || getRecord($before, %i) !$= ""; %i++) {
  if (getRecord($after, %i) $= getRecord($before, %i))
    echo(getRecord($after, %i));
  else
    echo("DIFFERS: ", getRecord($before, %i), " / ", getRecord($after, %i));
}
quit();
