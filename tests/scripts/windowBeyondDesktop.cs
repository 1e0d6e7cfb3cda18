// needs-display
// Window sizes the desktop cannot hold: a stored size opens the window at
// the largest the desktop takes, setRes and setScreenMode beyond it (huge,
// the largest signed 32-bit value, a negative one read as unsigned) are
// refused and change neither the window nor the stored size, and a size the
// desktop holds still works. Runs in the sanitizer build too.
function onExit() {}
$pref::Video::fullScreen = false;
$pref::Video::windowedRes = "100000 100000 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() {}
echo("createCanvas: ", createCanvas("Too Large"));
echo("desktop: ", getDesktopResolution());
echo("opened at: ", getRes(), ", stored: ", $pref::Video::windowedRes);
echo("setRes(800, 600): ", setRes(800, 600));
echo("setRes(100000, 100000): ", setRes(100000, 100000));
echo("setRes(2147483647, 2147483647): ", setRes(2147483647, 2147483647));
echo("setRes(-1, -1): ", setRes(-1, -1));
echo("setRes(640, 100000): ", setRes(640, 100000));
echo("setScreenMode(5000, 600, 32, false): ", setScreenMode(5000, 600, 32, false));
echo("now: ", getRes(), ", stored: ", $pref::Video::windowedRes);
echo("setRes(700, 500): ", setRes(700, 500));
echo("now: ", getRes(), ", stored: ", $pref::Video::windowedRes);
Canvas.repaint();
quit();
