// Without a display there is no GL context: the reported largest texture is
// 0, so every image map that cuts a bitmap fails with error 11, stays
// registered and invalid, and a LINK map of such maps has no frames.
function onExit() {}

function onImageMapError(%name, %code, %text) {
  echo("onImageMapError(" @ %name @ ", " @ %code @ ", " @ %text @ ")");
}

echo("set before any 2D data block: ", getC2DDatablockSet());
datablock c2dImageMapDatablock(Cells) {
  imageName = "files/imagemap/cells"; cellWidth = 32; cellHeight = 32; defaultConfig = "Base";
};
echo("valid: ", Cells.getIsValid(), ", frames ", Cells.getFrameCount(), ", pages ", Cells.getTexturePageCount(),
     ", source ", Cells.getSrcBitmapSize(), ", name ", Cells.getSrcBitmapName());
echo("class ", Cells.getDatablockClassName(), ", config ", Cells.getDefaultConfigDatablock(), ", mode ",
     Cells.getImageMapMode(), ", filter ", Cells.getFilterMode());
Cells.setDefaultConfigDatablock("Other");
echo("config ", Cells.getDefaultConfigDatablock());
datablock c2dImageMapDatablock(Whole) { imageName = "files/imagemap/whole256"; imageMode = FULL; };
datablock c2dImageMapDatablock(Both) { imageMode = LINK; linkImageMaps = "Cells Whole"; };
echo("set members: ", getC2DDatablockSet().getCount());
echo("[", Cells.getFrameSize(0), "]");
echo("compile: ", Cells.compile());
quit();
