// needs-display
// A particle emitter's image map and animation from script: frames checked
// against the map, the name and frame answer switched off by an animation
// and back on by the next image map, and the refusals.
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Particles");
// t runs a call, q shows a value.
function t(%code) { echo("> ", %code); eval(%code @ ";"); }
function q(%code) { echo("> ", %code); eval("%r = " @ %code @ "; echo(\"  = \", %r);"); }

datablock c2dImageMapDatablock(puffs) {
  imageName = "files/animation/frames10"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};
datablock c2dAnimationDatablock(Swirl) { imageMap = puffs; animationFrames = "0 1 2"; animationTime = 1; };

new c2dParticleEffect(Fx);
$e = Fx.addEmitter();
q("$e.getImageMapNameFrame() @ \"|\" @ $e.getAnimationName() @ \"|\" @ $e.getUsingAnimation()");
q("$e.setImageMap(puffs)");
q("$e.getImageMapNameFrame()");
q("$e.setImageMap(\"PUFFS\", 3)");
q("$e.getImageMapNameFrame()");
q("$e.setImageMap(puffs, 99)");
q("$e.setImageMap(puffs, -1)");
q("$e.getImageMapNameFrame()");
q("$e.setAnimationName(Swirl)");
q("$e.getImageMapNameFrame() @ \"|\" @ $e.getAnimationName() @ \"|\" @ $e.getUsingAnimation()");
q("$e.setAnimationName(NoSuchAnimation)");
q("$e.getAnimationName()");
q("$e.setImageMap(puffs, 2)");
q("$e.getImageMapNameFrame() @ \"|\" @ $e.getAnimationName() @ \"|\" @ $e.getUsingAnimation()");
quit();
