// Every script method of the particle effect and the particle emitter, from
// one table: each is called with every argument count it takes, with one
// argument too few (when it takes any) and with one too many, which the
// console refuses. Each call runs on a fresh effect in a scene graph with
// one emitter and a graph selected on both.
function onExit() {}
new c2dSceneGraph(World);

// method, least and most script arguments, result kind, then sample
// arguments: FX and EM stand for the effect's and the emitter's ids.
$effectRows = 0;
$emitterRows = 0;
function effectRow(%row) { $effectRow[$effectRows] = %row; $effectRows++; }
function emitterRow(%row) { $emitterRow[$emitterRows] = %row; $emitterRows++; }
effectRow("addEmitter 0 1 int NoSuchObject");
effectRow("removeEmitter 1 2 none EM false");
effectRow("clearEmitters 0 0 none");
effectRow("getEmitterCount 0 0 int");
effectRow("findEmitterObject 1 1 int emitter_1");
effectRow("getEmitterObject 1 1 int 0");
effectRow("moveEmitter 2 2 none 0 0");
effectRow("playEffect 0 1 bool false");
effectRow("stopEffect 0 2 none false false");
effectRow("getIsEffectPlaying 0 0 bool");
effectRow("setEffectLifeMode 1 2 none stop 2");
effectRow("getEffectLifeMode 0 0 string");
effectRow("setEffectCollisionStatus 1 1 none true");
effectRow("getEffectCollisionStatus 0 0 bool");
effectRow("findParticlePeak 3 3 string 0.5 0.25 1000");
effectRow("moveEffectTo 2 2 string 0.5 0.25");
effectRow("loadEffect 1 1 bool missing.eff");
effectRow("saveEffect 1 1 bool counts.eff");
effectRow("mode7AddObject 2 2 bool 4 FX");
effectRow("selectGraph 1 1 none spin_scale");
effectRow("addDataKey 2 2 int 10 2");
effectRow("removeDataKey 1 1 bool 0");
effectRow("clearDataKeys 0 0 bool");
effectRow("setDataKeyValue 2 2 bool 0 3");
effectRow("getDataKey 1 1 string 0");
effectRow("getDataKeyCount 0 0 int");
effectRow("getMinValue 0 0 float");
effectRow("getMaxValue 0 0 float");
effectRow("getMinTime 0 0 float");
effectRow("getMaxTime 0 0 float");
effectRow("getGraphValue 1 1 float 0");
effectRow("setTimeRepeat 1 1 bool 1");
effectRow("getTimeRepeat 0 0 float");
effectRow("setValueScale 1 1 bool 2");
effectRow("getValueScale 0 0 float");

emitterRow("getParentEffect 0 0 int");
emitterRow("selectGraph 1 1 none spin_life");
emitterRow("addDataKey 2 2 int 10 2");
emitterRow("removeDataKey 1 1 bool 0");
emitterRow("clearDataKeys 0 0 bool");
emitterRow("setDataKeyValue 2 2 bool 0 3");
emitterRow("getDataKey 1 1 string 0");
emitterRow("getDataKeyCount 0 0 int");
emitterRow("getMinValue 0 0 float");
emitterRow("getMaxValue 0 0 float");
emitterRow("getMinTime 0 0 float");
emitterRow("getMaxTime 0 0 float");
emitterRow("getGraphValue 1 1 float 0");
emitterRow("setTimeRepeat 1 1 bool 1");
emitterRow("getTimeRepeat 0 0 float");
emitterRow("setValueScale 1 1 bool 2");
emitterRow("getValueScale 0 0 float");
emitterRow("setVisible 1 1 none false");
emitterRow("getVisible 0 0 bool");
emitterRow("setEmitterName 1 1 none Smoke");
emitterRow("getEmitterName 0 0 string");
emitterRow("setFixedAspect 1 1 none false");
emitterRow("getFixedAspect 0 0 bool");
emitterRow("setFixedForceAngle 1 1 none 90");
emitterRow("getFixedForceAngle 0 0 float");
emitterRow("setParticleOrientationMode 1 1 none aligned");
emitterRow("getParticleOrientation 0 0 string");
emitterRow("getParticleOrientationMode 0 0 string");
emitterRow("setAlignAngleOffset 1 1 none 15");
emitterRow("getAlignAngleOffset 0 0 float");
emitterRow("setAlignKeepAligned 1 1 none true");
emitterRow("getAlignKeepAligned 0 0 float");
emitterRow("setRandomAngleOffset 1 1 none 30");
emitterRow("getRandomAngleOffset 0 0 float");
emitterRow("setRandomArc 1 1 none 45");
emitterRow("getRandomArc 0 0 float");
emitterRow("setFixedAngleOffset 1 1 none 60");
emitterRow("getFixedAngleOffset 0 0 float");
emitterRow("setEmitterType 1 1 none linex");
emitterRow("getEmitterType 0 0 string");
emitterRow("setImageMap 1 2 bool NoSuchMap 0");
emitterRow("getImageMapNameFrame 0 0 string");
emitterRow("setAnimationName 1 1 bool NoSuchAnimation");
emitterRow("getAnimationName 0 0 string");
emitterRow("getUsingAnimation 0 0 bool");
emitterRow("setPivotPoint 1 2 none 0.25 0.75");
emitterRow("getPivotPoint 0 0 string");
emitterRow("setUseEffectEmission 1 1 none false");
emitterRow("getUseEffectEmission 0 0 bool");
emitterRow("setLinkEmissionRotation 1 1 none true");
emitterRow("getLinkEmissionRotation 0 0 bool");
emitterRow("setIntenseParticles 1 1 none true");
emitterRow("getIntenseParticles 0 0 bool");
emitterRow("setSingleParticle 1 1 none true");
emitterRow("getSingleParticle 0 0 bool");
emitterRow("setAttachPositionToEmitter 1 1 none true");
emitterRow("getAttachPositionToEmitter 0 0 bool");
emitterRow("setAttachRotationToEmitter 1 1 none true");
emitterRow("getAttachRotationToEmitter 0 0 bool");
emitterRow("setFirstInFrontOrder 1 1 none true");
emitterRow("getFirstInFrontOrder 0 0 bool");
emitterRow("setBlending 1 3 none false ONE ZERO");
emitterRow("getBlending 0 0 string");
emitterRow("setEmitterCollisionStatus 1 1 none false");
emitterRow("getEffectCollisionStatus 0 0 bool");
emitterRow("loadEmitter 1 1 bool missing.emi");
emitterRow("saveEmitter 1 1 bool counts.emi");

// One call with the first n sample arguments (an extra "1" past the last)
// on fresh objects; prints the call and its result, with the objects' ids
// shown as FX and EM and any other object as "object". A method without a
// result is called as a statement.
function countsCall(%which, %row, %n) {
  %fx = new c2dParticleEffect() { scenegraph = World; };
  %em = %fx.addEmitter();
  %fx.selectGraph("quantity_scale");
  %em.selectGraph("quantity_base");
  %shown = getWord(%row, 0) @ "(";
  %call = %shown;
  for (%i = 0; %i < %n; %i++) {
    %arg = 4 + %i < getWordCount(%row) ? getWord(%row, 4 + %i) : "1";
    %shown = %shown @ (%i ? ", " : "") @ %arg;
    if (%arg $= "FX") %arg = %fx;
    if (%arg $= "EM") %arg = %em;
    %call = %call @ (%i ? ", " : "") @ "\"" @ %arg @ "\"";
  }
  %shown = %shown @ ")";
  $countsObject = %which $= "effect" ? %fx : %em;
  if (getWord(%row, 3) $= "none") {
    eval("$countsObject." @ %call @ ");");
    echo("  ", %shown);
  } else {
    $countsResult = "";
    eval("$countsResult = $countsObject." @ %call @ ");");
    %r = $countsResult;
    if (%r $= %fx && %r !$= "") %r = "FX";
    else if (%r $= %em && %r !$= "") %r = "EM";
    else if (%r > 0 && strlen(%r) > 3 && isObject(%r)) %r = "object";
    echo("  ", %shown, " = ", %r);
  }
  if (isObject(%fx)) %fx.delete();
  if (isObject(%em)) %em.delete();
}

function countsRow(%which, %row) {
  %min = getWord(%row, 1);
  %max = getWord(%row, 2);
  echo(%which, " ", getWord(%row, 0), " takes ", %min, " to ", %max, ", result ", getWord(%row, 3));
  for (%n = (%min > 0 ? %min - 1 : 0); %n <= %max + 1; %n++) countsCall(%which, %row, %n);
}

for ($r = 0; $r < $effectRows; $r++) countsRow("effect", $effectRow[$r]);
for ($r = 0; $r < $emitterRows; $r++) countsRow("emitter", $emitterRow[$r]);
echo("effect methods ", $effectRows, ", emitter methods ", $emitterRows);
quit();
