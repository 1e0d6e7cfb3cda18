// png2jpg in the real program: an RGBA PNG splits into a colour JPEG and a
// greyscale ".alpha.jpg"; an RGB PNG gives only the colour file; bad files
// give their error and the script goes on.
function onExit() {}
function report(%file) {
  echo(%file SPC "exists:" SPC isFile(%file));
}

echo("rgba:" SPC png2jpg("files/bitmap/logo.png"));
report("files/bitmap/logo.jpg");
report("files/bitmap/logo.alpha.jpg");

echo("rgb:" SPC png2jpg("files/bitmap/plain.png", 75));
report("files/bitmap/plain.jpg");
report("files/bitmap/plain.alpha.jpg");

echo("no .png in the name:" SPC png2jpg("files/bitmap/noext"));
report("files/bitmap/noext.jpg");
report("files/bitmap/noext.alpha.jpg");

echo("grey:" SPC png2jpg("files/bitmap/grey.png"));
echo("damaged:" SPC png2jpg("files/bitmap/damaged.png"));
echo("missing:" SPC png2jpg("files/bitmap/missing.png"));
echo("still running");
quit();
