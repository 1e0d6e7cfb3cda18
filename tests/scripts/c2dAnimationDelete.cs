// needs-display
// Animated sprites that delete themselves from each of their callbacks, and
// the data blocks and image maps they play deleted, recompiled or rebuilt
// under them; run in the sanitizer build, so a stale read fails the test.
function onExit() {}
$timeAdvance = 16;
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
echo("createCanvas: ", createCanvas("Animation Deletes"));

datablock c2dImageMapDatablock(Sheet) {
  imageName = "files/animation/frames10"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};
datablock c2dAnimationDatablock(Spin) { imageMap = Sheet; animationTime = 0.1; };
datablock c2dAnimationDatablock(Short) { imageMap = Sheet; animationTime = 0.05; animationCycle = false; };
datablock c2dAnimationDatablock(Doomed) { imageMap = Sheet; animationTime = 1; };
datablock c2dAnimationDatablock(Shrinking) { imageMap = Sheet; animationTime = 1; };
datablock c2dImageMapDatablock(Fragile : Sheet) { preload = true; };
datablock c2dAnimationDatablock(OnFragile) { imageMap = Fragile; animationTime = 1; };
datablock c2dImageMapDatablock(Recompiled : Sheet) { preload = true; };
datablock c2dAnimationDatablock(OnRecompiled) { imageMap = Recompiled; animationTime = 1; };

new c2dSceneGraph(Stage) { UseUpdateCallback = true; };

function Quitter::onAnimationStart(%this) { echo("  ", %this.getName(), " deletes itself in onAnimationStart"); %this.delete(); }
function Changer::onFrameChange(%this, %f) { echo("  ", %this.getName(), " deletes itself in onFrameChange ", %f); %this.delete(); }
function Ender::onAnimationEnd(%this) { echo("  ", %this.getName(), " deletes itself in onAnimationEnd"); %this.delete(); }

function make(%name, %class) {
  return new c2dAnimatedSprite(%name) { class = %class; scenegraph = Stage; Size = "16 16"; };
}
function show(%s) {
  if (!isObject(%s)) return "gone";
  return %s.getAnimationName() @ " frame " @ %s.getAnimationFrame() @ " time " @ %s.getAnimationTime();
}

echo("-- onAnimationStart");
make(StartA, Quitter).setAnimation(Spin);
echo("StartA: ", isObject(StartA));
echo("by playAnimation: ", make(StartB, Quitter).playAnimation(Spin), ", StartB: ", isObject(StartB));
// A field write is still in progress: the delete is refused.
make(StartC, Quitter).animationName = Spin;
echo("StartC: ", isObject(StartC));
StartC.delete();

echo("-- onFrameChange and onAnimationEnd");
make(ChangeA, Changer).setFrameChangeCallback(true);
ChangeA.setAnimation(Spin);
make(ChangeB, Changer).setFrameChangeCallback(true);
ChangeB.setAnimation(Spin);
make(EndA, Ender).setAnimation(Short);
make(EndB, Ender).setAnimation(Short);

echo("-- shared by the next ticks");
make(Orphan, "").setAnimation(Doomed);
make(Orphan2, "").setAnimation(Doomed);
make(Cut, "").setAnimation(Shrinking);
Cut.setAnimationFrame(8);
make(Stranded, "").setAnimation(OnFragile);
make(Waiting, "").setAnimation(OnRecompiled);
make(Endless, "").setAnimation(Spin);
Endless.setSpeedFactor(1e39);

$tick = 0;
function Stage::onUpdateSceneTick(%this) {
  $tick++;
  echo("tick ", $tick, ": ChangeA ", isObject(ChangeA), " ChangeB ", isObject(ChangeB), " EndA ", isObject(EndA),
       " EndB ", isObject(EndB), " | Orphan ", show(Orphan), " | Cut ", show(Cut), " | Stranded ", show(Stranded),
       " | Waiting ", show(Waiting), " | Endless ", show(Endless));
  switch ($tick) {
    case 1:
      echo("-- the data block, an image map and a frame list go");
      Doomed.delete();
      Fragile.delete();
      Shrinking.animationFrames = "1 2";
      Shrinking.calculateAnimation();
      Recompiled.imageName = "files/animation/none";
      Recompiled.compile();
    case 2:
      Orphan.setAnimationFrame(1);
      echo("Orphan replays: ", Orphan.playAnimation(Doomed), ", Stranded replays: ", Stranded.playAnimation(OnFragile));
      Recompiled.imageName = "files/animation/frames10";
      echo("recompiled: ", Recompiled.compile());
    case 4:
      echo("-- the sprites go");
      Orphan.delete();
      Cut.delete();
      Stranded.delete();
      Waiting.delete();
      Endless.delete();
    case 5:
      schedule(0, 0, "quit");
  }
}
