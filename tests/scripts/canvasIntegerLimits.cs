// needs-display
// Positions, extents and the cursor at the ends of the integer range:
// positions and extents are held inside the controls' coordinate range
// (+-16777216), and the arithmetic of rectangles, points, layout, the update
// region, hit tests and drawing holds its results inside the range instead of
// overflowing.
function onExit() {}

// The video layer calls this after a mode change.
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; border = 1; modal = true; };
createCanvas("Integer Limits");

new GuiControl(Screen) {
   new GuiControl(Far) { position = "2147483647 2147483647"; extent = "2147483647 2147483647"; tooltip = "far"; hovertime = 0; };
   new GuiControl(Near) { position = "-2147483648 -2147483648"; extent = "2147483647 2147483647";
      new GuiControl(Inner) { position = "2147483647 2147483647"; extent = "2147483647 2147483647"; };
   };
   new GuiControl(Wide) { horizSizing = "relative"; vertSizing = "center"; position = "-2147483648 100"; extent = "2147483647 2147483647"; };
   new GuiControl(Mover) { horizSizing = "left"; vertSizing = "height"; position = "2147483647 0"; extent = "10 2147483647"; };
};
Canvas.setContent(Screen);
Canvas.repaint();

echo("-- extents and positions at the limits");
echo("far: ", Far.getPosition(), " / ", Far.getExtent(), " / center ", Far.getCenter(), " / global ", Far.getGlobalCenter());
echo("inner global: ", Inner.getGlobalPosition());
Far.resize(2147483647, "-2147483648", 2147483647, 2147483647);
Far.setCenter("-2147483648", 2147483647);
echo("far moved: ", Far.getPosition());
echo("hit at the far corner: ", Screen.findHitControl(2147483647, 2147483647) == Screen.getId());
echo("near: ", Near.getPosition(), " / ", Near.getExtent());
echo("near holds (-1 -1): ", Near.pointInControl(-1, -1), ", not (0 0): ", Near.pointInControl(0, 0));

echo("-- layout");
Screen.resize(0, 0, 2147483647, 2147483647);
echo("wide: ", Wide.getPosition(), " / ", Wide.getExtent());
echo("mover: ", Mover.getPosition(), " / ", Mover.getExtent());
Screen.resize(0, 0, 640, 480);
echo("wide: ", Wide.getPosition(), " / ", Wide.getExtent());
echo("mover: ", Mover.getPosition(), " / ", Mover.getExtent());

echo("-- the cursor at the limits");
Canvas.setCursorPos("2147483647 -2147483648");
echo("cursor: ", Canvas.getCursorPos());
Canvas.repaint();
Canvas.setCursorPos("-2147483648 2147483647");
echo("cursor: ", Canvas.getCursorPos());
Canvas.setDoubleClickMoveBuffer(1e30, -1e30);
Canvas.repaint();
Canvas.repaint();
echo("done");
quit();
