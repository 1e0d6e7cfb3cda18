// needs-display
// Static sprites from script: image maps and frames with the Mode7 frame
// start, the frame field, source rectangles, the flag texts and the
// refusals with their warnings. Pictures: files/sprites/make-pictures.
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Sprites");

datablock c2dImageMapDatablock(CellsMap) {
  imageName = "files/sprites/cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
datablock c2dImageMapDatablock(QuartersMap) { imageName = "files/sprites/quarters"; imageMode = FULL; };
echo("frames: ", CellsMap.getFrameCount(), " and ", QuartersMap.getFrameCount());

new c2dStaticSprite(Sprite);
echo("-- a new sprite");
echo("image map '", Sprite.getImageMap(), "' frame ", Sprite.getFrame(), " source rect ", Sprite.getUseSourceRect(),
     " rotate3D ", Sprite.getRotate3D());
echo("setFrame without a map: ", Sprite.setFrame(1));

echo("-- setImageMap and frames");
echo("setImageMap(CellsMap): ", Sprite.setImageMap(CellsMap), " frame ", Sprite.getFrame());
echo("setImageMap(CellsMap, 3): ", Sprite.setImageMap(CellsMap, 3), " frame ", Sprite.getFrame());
echo("setFrame(1) with the frame start 3: ", Sprite.setFrame(1), " frame ", Sprite.getFrame());
echo("setImageMap(CellsMap, 4): ", Sprite.setImageMap(CellsMap, 4), " frame ", Sprite.getFrame(), " map ",
     Sprite.getImageMap());
echo("setImageMap(CellsMap, 0): ", Sprite.setImageMap(CellsMap, 0), " frame ", Sprite.getFrame());
echo("setFrame(-1): ", Sprite.setFrame(-1), " frame ", Sprite.getFrame());
echo("setFrame(4): ", Sprite.setFrame(4), " frame ", Sprite.getFrame());
echo("setFrame(3): ", Sprite.setFrame(3), " frame ", Sprite.getFrame());
echo("setImageMap(NoSuchMap): ", Sprite.setImageMap(NoSuchMap, 1), " map ", Sprite.getImageMap(), " frame ",
     Sprite.getFrame());
echo("setImageMap(\"\"): ", Sprite.setImageMap(""), " map ", Sprite.getImageMap());
echo("setImageMap(Sprite): ", Sprite.setImageMap(Sprite));
echo("frame field 2: ");
Sprite.frame = 2;
echo("  frame ", Sprite.getFrame(), ", field ", Sprite.frame);
Sprite.frame = 9;
echo("frame field 9: frame ", Sprite.getFrame());
Sprite.imageMap = QuartersMap;
echo("imageMap field QuartersMap with frame 2 stored: map ", Sprite.getImageMap());
Sprite.frame = 0;
Sprite.imageMap = QuartersMap;
echo("imageMap field QuartersMap with frame 0 stored: map ", Sprite.getImageMap(), ", field ", Sprite.imageMap);

echo("-- source rectangles");
Sprite.setUseSourceRect("yes");
echo("setUseSourceRect(yes): ", Sprite.getUseSourceRect());
Sprite.setUseSourceRect("YES");
echo("setUseSourceRect(YES): ", Sprite.getUseSourceRect());
Sprite.setUseSourceRect("NO");
Sprite.setSourceRect(10, 20, 0, 5);
echo("setSourceRect(10, 20, 0, 5): ", Sprite.getUseSourceRect(), ", ", Sprite.getSpriteSourceRect());
Sprite.setSourceRect("32.9", "0", "32", "32");
echo("setSourceRect(32.9, 0, 32, 32): ", Sprite.getSpriteSourceRect());
Sprite.setSpriteSourceRect("1.9 -2.5 64 32");
echo("setSpriteSourceRect(1.9 -2.5 64 32): ", Sprite.getSpriteSourceRect());
Sprite.setSpriteSourceRect("");
Sprite.setSpriteSourceRect("1 2 3");
Sprite.setSpriteSourceRect("1 2 0 3");
Sprite.setSpriteSourceRect("a b c d");
echo("after four refusals: ", Sprite.getSpriteSourceRect());
Sprite.sourceRect = "4 5 6 7";
echo("sourceRect field: ", Sprite.getSpriteSourceRect(), ", mUseSourceRect field ", Sprite.mUseSourceRect);

echo("-- rotate3D");
Sprite.setRotate3D("true");
echo("setRotate3D(true): ", Sprite.getRotate3D());
Sprite.setRotate3D("0");
echo("setRotate3D(0): ", Sprite.getRotate3D());

echo("-- the image map deleted under the sprite");
QuartersMap.delete();
echo("map '", Sprite.getImageMap(), "' setFrame(0) ", Sprite.setFrame(0));
echo("done");
quit();
