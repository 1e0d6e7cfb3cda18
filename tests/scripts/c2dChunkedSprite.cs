// needs-display
// Chunked images and chunked sprites from script: a picture that cannot load
// refuses its data block, names that find no valid chunked image, the shapes
// of setRepeat, repeats below one and above the bound. Pictures:
// files/sprites/make-pictures.
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
createCanvas("Sprites");

datablock c2dChunkedImageDatablock(Big) { imageName = "files/sprites/big600x300"; };
echo("Big: ", isObject(Big), " valid ", Big.getIsValid());
datablock c2dChunkedImageDatablock(Missing) { imageName = "files/sprites/noSuchPicture"; };
echo("Missing: ", isObject(Missing));
datablock c2dImageMapDatablock(NotChunked) { imageName = "files/sprites/cells"; imageMode = FULL; };

new c2dChunkedSprite(Chunky);
echo("-- setChunkedImage");
echo("Big: ", Chunky.setChunkedImage(Big));
echo("\"\": ", Chunky.setChunkedImage(""));
echo("NoSuchThing: ", Chunky.setChunkedImage(NoSuchThing));
echo("NotChunked: ", Chunky.setChunkedImage(NotChunked));

echo("-- setRepeat");
Chunky.setRepeat("3 2");
Chunky.setRepeat(3, 2);
Chunky.setRepeat("3 2", 1);
Chunky.setRepeat("3");
Chunky.setRepeat(0, 5);
Chunky.setRepeat("-4 1");
Chunky.setRepeat(257, 1);
Chunky.setRepeat("1 1000000000");
Chunky.setRepeat(256, 256);
echo("done");
quit();
