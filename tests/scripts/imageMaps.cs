// needs-display
// Image maps compiled on a real GL context, cut from the pictures made by
// files/imagemap/make-pictures: every mode, the cell bounds, LINK maps, one
// failing declaration per reachable error, the size preferences, the packing
// report, range warnings and the 2D data block set.
function onExit() {}

$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
echo("createCanvas: ", createCanvas("Image Maps"));

function onImageMapError(%name, %code, %text) {
  echo("onImageMapError(" @ %name @ ", " @ %code @ ", " @ %text @ ")");
}

function show(%map) {
  echo(%map.getName() @ ": valid " @ %map.getIsValid() @ ", " @ %map.getImageMapMode() @ ", frames " @
       %map.getFrameCount() @ ", pages " @ %map.getTexturePageCount() @ ", source " @ %map.getSrcBitmapSize());
  for (%p = 0; %p < %map.getTexturePageCount(); %p++)
    echo("  page " @ %p @ ": " @ %map.getTexturePageSize(%p) @ " holding " @ %map.getTexturePageFrameCount(%p));
  for (%f = 0; %f < %map.getFrameCount(); %f++)
    echo("  frame " @ %f @ ": " @ %map.getFrameSize(%f) @ " on page " @ %map.getFrameTexturePage(%f));
}

echo("-- FULL");
datablock c2dImageMapDatablock(Whole256) { imageName = "files/imagemap/whole256"; imageMode = FULL; };
show(Whole256);
echo("class: ", Whole256.getDatablockClassName(), ", filter pad: ", Whole256.filterPad);

echo("-- CELL, row and column order, with the packing report");
$pref::C2D::imageMapShowPacking = true;
datablock c2dImageMapDatablock(CellRows) {
  imageName = "files/imagemap/cells"; imageMode = CELL; cellWidth = 32; cellHeight = 32;
};
datablock c2dImageMapDatablock(CellColumns : CellRows) { cellRowOrder = false; filterPad = false; };
$pref::C2D::imageMapShowPacking = false;
show(CellRows);
show(CellColumns);

echo("-- CELL with a negative stride");
$pref::C2D::imageMapShowPacking = true;
datablock c2dImageMapDatablock(Backwards) {
  imageName = "files/imagemap/strip"; cellWidth = 32; cellHeight = 32; cellStrideX = -32; cellOffsetX = 96;
};
$pref::C2D::imageMapShowPacking = false;

echo("-- CELL bounds by the outermost cells");
datablock c2dImageMapDatablock(Overlapping) {
  imageName = "files/imagemap/strip"; cellWidth = 32; cellHeight = 32; cellStrideX = 16; cellCountX = 8;
};
datablock c2dImageMapDatablock(FirstPastEdge) {
  imageName = "files/imagemap/strip"; cellWidth = 32; cellHeight = 32; cellStrideX = -32; cellOffsetX = 100;
};
datablock c2dImageMapDatablock(Gaps) {
  imageName = "files/imagemap/strip"; cellWidth = 16; cellHeight = 32; cellStrideX = 32; cellOffsetX = 16;
  cellCountX = 4; filterPad = false;
};
show(Gaps);
datablock c2dImageMapDatablock(OnePixelOver) {
  imageName = "files/imagemap/strip"; cellWidth = 32; cellHeight = 32; cellOffsetX = 1; cellCountX = 4;
};
echo("kept registered: ", isObject(OnePixelOver), ", valid ", OnePixelOver.getIsValid());

echo("-- optimised");
datablock c2dImageMapDatablock(OptimisedCells) {
  imageName = "files/imagemap/whole100"; cellWidth = 20; cellHeight = 30; optimised = true;
};
show(OptimisedCells);
echo("filter pad: ", OptimisedCells.filterPad);

echo("-- the HD source");
$pref::iOS::RetinaEnabled = true;
datablock c2dImageMapDatablock(HighRes) {
  imageName = "files/imagemap/cells"; imageNameHD = "files/imagemap/strip"; useHDImage = true;
  cellWidth = 16; cellHeight = 16; cellCountX = 2; cellCountY = 1;
};
show(HighRes);
echo("rewritten cell size: ", HighRes.cellWidth, " ", HighRes.cellHeight, ", name ", HighRes.getSrcBitmapName());
datablock c2dImageMapDatablock(HighResAnyCount : HighRes) { cellCountX = -1; cellWidth = 32; cellHeight = 32; };
echo("unrewritten cell size: ", HighResAnyCount.cellWidth, ", frames ", HighResAnyCount.getFrameCount());
datablock c2dImageMapDatablock(HighResDefaultName : HighRes) { imageNameHD = ""; };
$pref::iOS::RetinaEnabled = false;

echo("-- KEY");
datablock c2dImageMapDatablock(Keyed) { imageName = "files/imagemap/key"; imageMode = KEY; filterPad = false; };
show(Keyed);
datablock c2dImageMapDatablock(KeyedEmpty) { imageName = "files/imagemap/keyEmpty"; imageMode = KEY; };

echo("-- LINK");
datablock c2dImageMapDatablock(Strip) { imageName = "files/imagemap/strip"; cellWidth = 32; cellHeight = 32; };
datablock c2dImageMapDatablock(Joined) { imageMode = LINK; linkImageMaps = "Strip CellRows Strip"; optimised = true; };
show(Joined);
datablock c2dImageMapDatablock(EarlyLink) { imageMode = LINK; linkImageMaps = "LateA\tLateB"; };
datablock c2dImageMapDatablock(LateA : Strip) { cellCountX = 2; };
datablock c2dImageMapDatablock(LateB : Strip) { cellOffsetX = 64; };
recompileAllImageMaps();
show(EarlyLink);

echo("-- one failing declaration per error");
datablock c2dImageMapDatablock(Missing) { imageName = "files/imagemap/none"; };
datablock c2dImageMapDatablock(TooWide) { imageName = "files/imagemap/wide16385"; imageMode = FULL; filterPad = false; };
datablock c2dImageMapDatablock(TooWidePadded) { imageName = "files/imagemap/wide16383"; imageMode = FULL; };
$pref::C2D::imageMapFixedMaxTextureSize = 64;
datablock c2dImageMapDatablock(OverLimitWidth) { imageName = "files/imagemap/cells"; imageMode = FULL; };
datablock c2dImageMapDatablock(OverLimitHeight) { imageName = "files/imagemap/tall"; imageMode = FULL; };
datablock c2dImageMapDatablock(OverLimitPaddedWidth) {
  imageName = "files/imagemap/cells"; cellWidth = 64; cellHeight = 32; cellCountX = 1;
};
datablock c2dImageMapDatablock(OverLimitPaddedHeight) {
  imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 64; cellCountX = 1;
};
$pref::C2D::imageMapFixedMaxTextureSize = 32768;
datablock c2dImageMapDatablock(OverHardware) { imageName = "files/imagemap/cells"; imageMode = FULL; };
$pref::C2D::imageMapFixedMaxTextureError = 0;
datablock c2dImageMapDatablock(HardwareInstead) { imageName = "files/imagemap/cells"; imageMode = FULL; };
show(HardwareInstead);
$pref::C2D::imageMapFixedMaxTextureSize = 0;
datablock c2dImageMapDatablock(BadOffsetX) { imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 32; cellOffsetX = 100; };
datablock c2dImageMapDatablock(BadOffsetY) { imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 32; cellOffsetY = -1; };
datablock c2dImageMapDatablock(BadWidth) { imageName = "files/imagemap/cells"; cellWidth = 0; cellHeight = 32; };
datablock c2dImageMapDatablock(BadHeight) { imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 65; };
datablock c2dImageMapDatablock(BadCount) { imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 32; cellCountY = 0; };
datablock c2dImageMapDatablock(BadCaptureTop) {
  imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 32; cellOffsetY = 10; cellStrideY = -16; cellCountY = 2;
};
datablock c2dImageMapDatablock(BadCaptureBottom) {
  imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 32; cellCountY = 3;
};
datablock c2dImageMapDatablock(WrongCount) {
  imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 32; frameCount = 4;
};
datablock c2dImageMapDatablock(NoLinks) { imageMode = LINK; };
datablock c2dImageMapDatablock(OneLink) { imageMode = LINK; linkImageMaps = "Strip"; };
datablock c2dImageMapDatablock(UnknownLink) { imageMode = LINK; linkImageMaps = "Strip NoSuchMap"; };
datablock c2dImageMapDatablock(LinkCount) { imageMode = LINK; linkImageMaps = "Strip LateA"; frameCount = 3; };
datablock c2dImageMapDatablock(EmptyLinks) { imageMode = LINK; linkImageMaps = "Missing BadWidth"; };
$pref::C2D::imageMapEchoErrors = false;
datablock c2dImageMapDatablock(Quiet) { imageName = "files/imagemap/none"; };
$pref::C2D::imageMapEchoErrors = true;

echo("-- callbacks that delete or recompile their map");
function onImageMapError(%name, %code, %text) {
  echo("onImageMapError(" @ %name @ ", " @ %code @ ") deleting");
  if (isObject(%name)) %name.delete();
}
Strip.imageName = "files/imagemap/none";
echo("compile: ", Strip.compile(), ", still there: ", isObject(Strip));
function onImageMapError(%name, %code, %text) {
  echo("onImageMapError(" @ %name @ ", " @ %code @ ") recompiling");
  %name.imageName = "files/imagemap/strip";
  echo("  inner compile: ", %name.compile());
}
LateA.imageName = "files/imagemap/none";
echo("compile: ", LateA.compile(), ", valid: ", LateA.getIsValid());
function onImageMapError(%name, %code, %text) {
  echo("onImageMapError(" @ %name @ ", " @ %code @ ", " @ %text @ ")");
}

echo("-- range warnings and neutral results");
echo("[", CellRows.getFrameSize(-1), "]");
echo("[", CellRows.getFrameTexturePage(6), "]");
echo("[", CellRows.getTexturePageFrameCount(1), "]");
echo("[", Missing.getTexturePageSize(0), "]");
echo("[", Missing.getSrcBitmapSize(), "] [", Missing.getSrcBitmapName(), "]");

echo("-- filter modes");
datablock c2dImageMapDatablock(Nearest : CellRows) { filterMode = NONE; };
Nearest.setFilterMode("smooth");
echo("filter mode: ", Nearest.getFilterMode());
Nearest.setFilterMode("blurry");

echo("-- the 2D data block set");
%set = getC2DDatablockSet();
echo("set is an object: ", isObject(%set), ", members ", %set.getCount(), ", first ", %set.getObject(0).getName());
%set.delete();
echo("after delete: ", isObject(%set));
%count = %set.getCount();
for (%i = 0; %i < %count; %i++) %set.getObject(0).delete();
echo("emptied: ", isObject(%set), ", id ", getC2DDatablockSet());
datablock c2dImageMapDatablock(Again) { imageName = "files/imagemap/strip"; cellWidth = 32; cellHeight = 32; };
echo("again: ", isObject(getC2DDatablockSet()), ", members ", getC2DDatablockSet().getCount());
quit();
