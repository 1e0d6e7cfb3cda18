// Skidlark HD example project: builds the race's two particle effects
// through the effect and emitter script methods and saves them as effect
// files. Needs a window (image maps compile only with GL) and the demo
// folder as the game folder: a root script there execs this file
// (tools/make-demo-effects does that and copies the files into place).
//
//   $MakeEffects::folder  where to write dust.eff and splash.eff
//                         (default "data/effects")
//
// dust:   soft brown puffs from an area, slow and drifting, that grow and
//         fade over their life.
// splash: blue droplets thrown upwards in a narrow arc and pulled down by a
//         fixed force; the effect stops emitting after a moment and deletes
//         itself once its droplets have fallen (life mode KILL).

function resetCanvas() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";

// The same names as the race's image maps: effect files keep them by name.
function defineEffectImages()
{
   datablock c2dImageMapDatablock(DustPuffImageMap)
   {
      imageName = "pictures/puff";
      imageMode = CELL;
      cellWidth = 32;
      cellHeight = 32;
   };
   datablock c2dImageMapDatablock(SplashDropImageMap)
   {
      imageName = "pictures/droplet";
      imageMode = FULL;
   };
}

// One graph set to the keys "time value time value ..." (key 0 replaced).
function setKeys(%owner, %graph, %keys)
{
   %owner.selectGraph(%graph);
   %owner.clearDataKeys();
   %owner.setDataKeyValue(0, getWord(%keys, 1));
   for (%i = 2; %i + 1 < getWordCount(%keys); %i += 2)
      %owner.addDataKey(getWord(%keys, %i), getWord(%keys, %i + 1));
}

function makeDust(%scene)
{
   // The area under a kart's image that the puffs rise from.
   %fx = new c2dParticleEffect() { scenegraph = %scene; Size = "3 0.6"; };
   %e = %fx.addEmitter();
   %e.setEmitterName("puffs");
   %e.setEmitterCollisionStatus(false);
   %e.setEmitterType(AREA);
   if (!%e.setImageMap(DustPuffImageMap, 0))
      return 0;
   %e.setParticleOrientationMode(RANDOM);
   %e.setUseEffectEmission(false);
   setKeys(%e, "quantity_base", "0 30");
   setKeys(%e, "particlelife_base", "0 1.1");
   setKeys(%e, "particlelife_var", "0 0.4");
   setKeys(%e, "sizex_base", "0 2.4");
   setKeys(%e, "sizex_var", "0 0.8");
   // Each puff grows to twice and a half its first size...
   setKeys(%e, "sizex_life", "0 0.6 1 1.5");
   setKeys(%e, "speed_base", "0 1");
   setKeys(%e, "emissionforce_base", "0 0.8");
   setKeys(%e, "emissionforce_var", "0 0.6");
   setKeys(%e, "randommotion_base", "0 2");
   setKeys(%e, "spin_base", "0 20");
   setKeys(%e, "spin_var", "0 40");
   // ... and fades out.
   setKeys(%e, "visibility_life", "0 0.9 0.4 0.7 1 0");
   return %fx;
}

function makeSplash(%scene)
{
   %fx = new c2dParticleEffect() { scenegraph = %scene; };
   %fx.setEffectLifeMode(KILL, 0.35);
   %e = %fx.addEmitter();
   %e.setEmitterName("droplets");
   %e.setEmitterCollisionStatus(false);
   %e.setEmitterType(POINT);
   if (!%e.setImageMap(SplashDropImageMap, 0))
      return 0;
   %e.setUseEffectEmission(false);
   setKeys(%e, "quantity_base", "0 90");
   setKeys(%e, "particlelife_base", "0 1.2");
   setKeys(%e, "particlelife_var", "0 0.3");
   setKeys(%e, "sizex_base", "0 1");
   setKeys(%e, "sizex_var", "0 0.4");
   setKeys(%e, "speed_base", "0 1");
   // Up (angle 0) within a 40 degree arc...
   setKeys(%e, "emissionangle_base", "0 0");
   setKeys(%e, "emissionarc_base", "0 40");
   setKeys(%e, "emissionforce_base", "0 14");
   setKeys(%e, "emissionforce_var", "0 4");
   // ... and down again under a fixed force.
   %e.setFixedForceAngle(180);
   setKeys(%e, "fixedforce_base", "0 20");
   setKeys(%e, "visibility_life", "0 1 0.7 1 1 0");
   return %fx;
}

function makeEffects()
{
   if (!createCanvas("Skidlark HD effects"))
   {
      echo("make-effects: no window, so no image maps: nothing written.");
      return;
   }
   defineEffectImages();
   %to = $MakeEffects::folder !$= "" ? $MakeEffects::folder : "data/effects";
   new c2dSceneGraph(MakeEffectsGraph);
   // An effect without its frames is not written.
   %dust = makeDust(MakeEffectsGraph);
   %splash = makeSplash(MakeEffectsGraph);
   %ok = %dust && %splash && %dust.saveEffect(%to @ "/dust.eff") && %splash.saveEffect(%to @ "/splash.eff");
   echo("make-effects: " @ (%ok ? "wrote " : "could not write ") @ %to @ "/dust.eff and splash.eff");
}

makeEffects();
quit();
