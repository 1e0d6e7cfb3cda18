// Shared by c2dAnimationRate8.cs and c2dAnimationRate33.cs, which set
// $timeAdvance first: the scene's ticks, with their frames, times and
// callbacks, must read the same whatever the frame's length.
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
echo("createCanvas: ", createCanvas("Animation Rate"));

datablock c2dImageMapDatablock(Sheet) {
  imageName = "files/animation/frames10"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};
datablock c2dAnimationDatablock(Once) { imageMap = Sheet; animationFrames = "0 1 2 3"; animationCycle = false; };
datablock c2dAnimationDatablock(Bounce) { imageMap = Sheet; animationTime = 0.3; pingPong = true; };

new c2dSceneGraph(Stage) { UseUpdateCallback = true; };
function Runner::onAnimationStart(%this) { echo("  start"); }
function Runner::onFrameChange(%this, %f) { echo("  change ", %f); }
function Runner::onAnimationEnd(%this) { echo("  end"); }
new c2dAnimatedSprite(Run) { class = Runner; scenegraph = Stage; };
Run.setFrameChangeCallback(true);
Run.setAnimation(Once);
new c2dAnimatedSprite(Bouncer) { scenegraph = Stage; animationName = Bounce; };
Bouncer.setSpeedFactor(0.75);

$tick = 0;
function Stage::onUpdateSceneTick(%this) {
  $tick++;
  // A frame of several ticks may run on past the last one watched.
  if ($tick > 70) return;
  echo("tick ", $tick, ": ", Run.getAnimationFrame(), " ", Run.getAnimationTime(), " ", Run.getIsAnimationFinished(),
       " | ", Bouncer.getAnimationFrame(), " ", Bouncer.getAnimationTime());
  if ($tick == 70) schedule(0, 0, "quit");
}
