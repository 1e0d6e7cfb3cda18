// needs-display
// Scrollers from script: the argument shapes of the two-form methods, repeat
// checks, positions in world units against offsets in repeats, polar speeds,
// the fields, source rectangles, FULL-only image maps and the
// default scene-object data block. Pictures: files/sprites/make-pictures.
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Sprites");

datablock c2dImageMapDatablock(HalvesMap) { imageName = "files/sprites/halves32"; imageMode = FULL; };
datablock c2dImageMapDatablock(CellsMap) {
  imageName = "files/sprites/cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16;
};

function show(%s) {
  echo("  map '", %s.getImageMap(), "' repeat ", %s.getRepeatX(), " ", %s.getRepeatY(), " scroll ", %s.getScrollX(),
       " ", %s.getScrollY(), " offset ", %s.getScrollPositionX(), " ", %s.getScrollPositionY());
}

new c2dScroller(Scroll) { Size = "100 50"; };
echo("-- a new scroller");
show(Scroll);

echo("-- image maps");
Scroll.setImageMap(CellsMap);
Scroll.setImageMap(NoSuchMap);
Scroll.setImageMap(HalvesMap);
Scroll.setImageMap(CellsMap);
show(Scroll);

echo("-- setRepeat shapes");
Scroll.setRepeat("3 2");
show(Scroll);
Scroll.setRepeat(4, 5);
show(Scroll);
Scroll.setRepeat("0 2");
show(Scroll);
Scroll.setRepeat(-1, 0);
show(Scroll);
Scroll.setRepeat("1 2", 3);
Scroll.setRepeat("7");
Scroll.setRepeat("1 2 3");
show(Scroll);
Scroll.setRepeatX(2);
Scroll.setRepeatY(0);
show(Scroll);

echo("-- setScroll shapes");
Scroll.setScroll("10 -20");
show(Scroll);
Scroll.setScroll(5, 6);
Scroll.setScrollX(7);
Scroll.setScrollY(8);
show(Scroll);
Scroll.setScroll("5");
Scroll.setScroll("5 6", 7);
Scroll.setScrollPolar(90, 10);
echo("  polar 90 10: ", Scroll.getScrollX(), " ", mFloatLength(Scroll.getScrollY(), 4));
Scroll.setScrollPolar(450, 10);
echo("  polar 450 10: ", Scroll.getScrollX(), " ", mFloatLength(Scroll.getScrollY(), 4));
Scroll.setScrollPolar(0, 10);
echo("  polar 0 10: ", Scroll.getScrollX(), " ", Scroll.getScrollY());

echo("-- positions in world units, offsets in repeats");
Scroll.setRepeat(1, 1);
Scroll.setScrollPosition(-25, 0);
show(Scroll);
Scroll.setScrollPosition("150 30");
show(Scroll);
Scroll.setScrollPosition(1);
Scroll.setScrollPosition("1 2", 3);
Scroll.setRepeat(2, 4);
Scroll.setScrollPositionX(10);
show(Scroll);
Scroll.setScrollPositionY(5);
show(Scroll);
Scroll.scrollPositionX = 25;
show(Scroll);
echo("  fields: ", Scroll.scrollPositionX, " ", Scroll.scrollPositionY, " ", Scroll.repeatX, " ", Scroll.scrollX);
Scroll.repeatX = 0;
Scroll.scrollY = 3;
show(Scroll);

echo("-- source rectangles");
Scroll.setSourceRect(10, 20, 0, 5);
echo("  mUseSourceRect ", Scroll.mUseSourceRect, " sourceRect ", Scroll.sourceRect);
Scroll.setSourceRect(8, 0, 16, 16);
echo("  sourceRect ", Scroll.sourceRect);

echo("-- the default scene-object data block");
datablock c2dSceneObjectDatablock(Defaults) { note = "defaults"; };
setDefaultSceneObjectDatablock(Defaults);
new c2dScroller();
echo("  fields: ", Defaults.repeatX, " ", Defaults.repeatY, " ", Defaults.scrollX, " ", Defaults.scrollY, " ",
     Defaults.scrollPositionX, " ", Defaults.scrollPositionY);

echo("-- the image map deleted under the scroller");
HalvesMap.delete();
show(Scroll);
echo("done");
quit();
