// needs-display
// Animation data blocks, the controller and animated sprites in the real
// program (image maps need a GL context): frame lists, the random start,
// cycling, the end of a non-cycling animation, ping-pong, merge time and
// auto-restore, frame jumps, start frames, callbacks in order, speed
// factors, pause, bad names and refused times. One scene tick per frame.
function onExit() {}
$timeAdvance = 16;
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
echo("createCanvas: ", createCanvas("Animations"));

// files/animation/frames10: ten 16 x 16 cells.
datablock c2dImageMapDatablock(Frames10) {
  imageName = "files/animation/frames10"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};
datablock c2dImageMapDatablock(Frames4 : Frames10) { cellCountX = 4; };
echo("maps: ", Frames10.getFrameCount(), " and ", Frames4.getFrameCount(), " frames");

echo("-- the random start (the first draw of the 2D generator)");
datablock c2dAnimationDatablock(Shuffled) { imageMap = Frames10; randomStart = true; };
new c2dAnimatedSprite(Lucky) { animationName = Shuffled; };
echo("random start time: ", Lucky.getAnimationTime(), ", frame ", Lucky.getAnimationFrame());
Lucky.delete();

echo("-- frame lists");
datablock c2dAnimationDatablock(Picked) { imageMap = Frames10; animationFrames = "0 5 99"; animationTime = 1; };
datablock c2dAnimationDatablock(Everything) { imageMap = Frames4; };
datablock c2dAnimationDatablock(Negative) { imageMap = Frames10; animationFrames = "-1"; };
datablock c2dAnimationDatablock(Repeated) { imageMap = Frames10; animationFrames = "3 3 3"; };
datablock c2dAnimationDatablock(Timeless) { imageMap = Frames10; animationTime = 0; };
datablock c2dAnimationDatablock(Backwards) { imageMap = Frames10; animationTime = -2; };
datablock c2dAnimationDatablock(NoMap) { imageMap = Nowhere; };
echo("registered: Picked ", isObject(Picked), ", Everything ", isObject(Everything), ", Negative ",
     isObject(Negative), ", Repeated ", isObject(Repeated), ", Timeless ", isObject(Timeless), ", Backwards ",
     isObject(Backwards), ", NoMap ", isObject(NoMap));
echo("fields: ", Picked.imageMap, " [", Picked.animationFrames, "] ", Picked.animationTime, " ",
     Picked.animationCycle, " ", Picked.randomStart, " ", Picked.startFrame, " ", Picked.pingPong, " ",
     Picked.playForward);
// The list's length shows in the frame-jump warning ("of" the last index).
new c2dAnimatedSprite(Probe);
for (%i = 0; %i < 3; %i++) {
  Probe.setAnimation(getWord("Picked Everything Repeated", %i));
  Probe.setAnimationFrame(9);
}
Probe.setAnimation(Picked);
Probe.setAnimationFrame(1);
echo("Picked index 1 starts at ", Probe.getAnimationTime(), " (a frame lasts half the second)");
echo("-- a rebuilt list: animationTime 0 is refused and the list left empty");
Picked.animationTime = 0;
Picked.calculateAnimation();
echo("valid ", Picked.getIsValid(), ", play: ", Probe.playAnimation(Picked));
Picked.animationTime = 1;
Picked.calculateAnimation();
echo("play again: ", Probe.playAnimation(Picked));
Probe.delete();

new c2dSceneGraph(Stage) { UseUpdateCallback = true; };

datablock c2dAnimationDatablock(Cycle4) { imageMap = Frames4; animationTime = 1; };
datablock c2dAnimationDatablock(Once4 : Cycle4) { animationCycle = false; };
datablock c2dAnimationDatablock(Ping4 : Cycle4) { pingPong = true; };
datablock c2dAnimationDatablock(Jump4 : Cycle4) { pingPong = true; };
datablock c2dAnimationDatablock(Shared4 : Cycle4) { pingPong = true; };
datablock c2dAnimationDatablock(Later) {
  imageMap = Frames10; animationFrames = "4 5 6 7"; animationTime = 2; animationCycle = false;
};
datablock c2dAnimationDatablock(BadStart : Cycle4) { startFrame = 7; };

// Callbacks come in the scene's passes, before the tick's report.
function Anim::onAnimationStart(%this) { echo("  ", %this.getName(), " onAnimationStart at ", %this.getAnimationTime()); }
function Anim::onFrameChange(%this, %frame) { echo("  ", %this.getName(), " onFrameChange ", %frame, " tick ", $phaseTick + 1); }
function Anim::onAnimationEnd(%this) {
  echo("  ", %this.getName(), " onAnimationEnd tick ", $phaseTick + 1, " finished ", %this.getIsAnimationFinished());
}

function sprite(%name, %animation, %speed) {
  %s = new c2dAnimatedSprite(%name) { class = Anim; scenegraph = Stage; Size = "16 16"; };
  %s.setSpeedFactor(%speed);
  if (%animation !$= "") %s.setAnimation(%animation);
  $sprites = $sprites SPC %s.getName();
  return %s;
}

function report(%s) {
  echo("  ", %s.getName(), ": frame ", %s.getAnimationFrame(), " time ", %s.getAnimationTime(), " finished ",
       %s.getIsAnimationFinished());
}

// Each phase sets up its sprites and gives the number of ticks to watch;
// "NAMETick" runs at the end of each of its ticks when it exists.
$phases = "cycling ending pingPong pingPongJump shared merge frames startFrame callbacks speedTwo speedZero pause badNames";
$phase = -1;
$phaseLeft = 0;
$sprites = "";

function nextPhase() {
  for (%i = 0; %i < getWordCount($sprites); %i++)
    if (isObject(getWord($sprites, %i))) getWord($sprites, %i).delete();
  $sprites = "";
  $phase++;
  if ($phase >= getWordCount($phases)) {
    schedule(0, 0, "quit");
    return;
  }
  %name = getWord($phases, $phase);
  echo("-- ", %name);
  $phaseTick = 0;
  $watch = true;
  $phaseLeft = call(%name);
}

function Stage::onUpdateSceneTick(%this) {
  if ($phase >= 0) {
    $phaseTick++;
    if ($watch) {
      echo(" tick ", $phaseTick);
      for (%i = 0; %i < getWordCount($sprites); %i++)
        if (isObject(getWord($sprites, %i))) report(getWord($sprites, %i));
    }
    %hook = getWord($phases, $phase) @ "Tick";
    if (isFunction(%hook)) call(%hook, $phaseTick);
  }
  if ($phaseLeft-- <= 0) nextPhase();
}

// 0.3 s gives frame 1, 1.1 s frame 0 again.
function cycling() {
  sprite(Wheel, Cycle4, 18.75);
  return 2;
}
function cyclingTick(%t) { if (%t == 1) Wheel.setSpeedFactor(50); }

// One whole second in one tick: finished on the last frame, time 0.875.
function ending() {
  sprite(Stopper, Once4, 62.5).setFrameChangeCallback(true);
  return 2;
}

// 0.2 s a tick: up 0, 1, 2, 3, the turn at 1, down to below 0 and up again.
function pingPong() {
  sprite(Bouncer, Ping4, 12.5);
  return 12;
}

// 0.7 s a tick: the backward step from 0.3 lands more than a frame below 0.
function pingPongJump() {
  sprite(Leaper, Jump4, 43.75);
  return 5;
}

// The direction lives in the data block: the first to turn turns both.
function shared() {
  sprite(Ahead, "", 12.5).playAnimation(Shared4, false, 3);
  sprite(Behind, Shared4, 12.5);
  return 4;
}

// Merge time at half of Cycle4 starts Later at half of its 2 s; its end
// plays Cycle4 again by its start rules, with no callbacks for the switch.
function merge() {
  sprite(Merger, Cycle4, 31.25);
  return 4;
}
function mergeTick(%t) {
  if (%t == 1) {
    echo("  merge: ", Merger.playAnimation(Later, true, -1, true), " at ", Merger.getAnimationTime());
  }
}

function frames() {
  %s = sprite(Jumper, Cycle4, 0);
  %s.setAnimationFrame(4);
  %s.setAnimationFrame(3);
  echo("  index 3: time ", %s.getAnimationTime(), " frame ", %s.getAnimationFrame());
  %s.setAnimationFrame(-1);
  %s.playAnimation(Cycle4, false, 9);
  echo("  start frame 9 of 3: time ", %s.getAnimationTime());
  return 0;
}

function startFrame() {
  sprite(Starter, BadStart, 0);
  echo("  BadStart.startFrame is now ", BadStart.startFrame);
  sprite(Again, BadStart, 0);
  return 0;
}

// Start at the call; frame changes 1, 2, 3; the end once, on the next tick.
function callbacks() {
  $watch = false;
  sprite(Caller, "", 1).setFrameChangeCallback(true);
  Caller.setAnimation(Once4);
  return 66;
}
function callbacksTick(%t) { if (%t == 66) report(Caller); }

function speedTwo() {
  $watch = false;
  sprite(Quick, "", 2).setFrameChangeCallback(true);
  Quick.setAnimation(Once4);
  return 34;
}

function speedZero() {
  $watch = false;
  sprite(Frozen, Cycle4, 0).setFrameChangeCallback(true);
  return 20;
}
function speedZeroTick(%t) { if (%t == 20) report(Frozen); }

// pauseAnimation holds a cycling animation but not a ping-pong one.
function pause() {
  sprite(Held, Cycle4, 12.5).pauseAnimation(true);
  sprite(Restless, Ping4, 12.5).pauseAnimation(true);
  return 3;
}

function badNames() {
  %s = sprite(Named, Cycle4, 1);
  echo("  Nothing: ", %s.playAnimation(Nothing), ", empty: ", %s.playAnimation(""), ", an image map: ",
       %s.playAnimation(Frames4));
  echo("  still playing ", %s.getAnimationName(), " (", %s.getAnimation(), "), field ", %s.animationName);
  %s.animationName = Once4;
  echo("  by the field: ", %s.getAnimationName(), ", speed ", %s.getSpeedFactor());
  return 0;
}
