// needs-display
// The canvas cursor from script: on and off, shown and hidden, its position
// in both argument forms, the default cursor and names that are no cursor.
function onExit() {}

// The video layer calls this after a mode change.
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
createCanvas("Canvas Cursor");

echo("-- on and off");
echo(Canvas.isCursorOn());
Canvas.cursorOff();
echo(Canvas.isCursorOn());
Canvas.cursorOn();
echo(Canvas.isCursorOn());
Canvas.hideCursor();
Canvas.showCursor();

echo("-- position");
Canvas.setCursorPos("120 80");
echo(Canvas.getCursorPos());
Canvas.setCursorPos(7, 9);
echo(Canvas.getCursorPos());
echo("mouse control: ", Canvas.getMouseControl());

echo("-- cursors");
new GuiCursor(PointerCursor) { hotSpot = "1 1"; };
Canvas.setCursor(PointerCursor);
Canvas.setCursor(NoSuchCursor);
Canvas.setCursor(GuiDefaultProfile);
Canvas.setCursor("");
PointerCursor.delete();
Canvas.setCursor(PointerCursor);

echo("-- double clicks and frames");
Canvas.setDoubleClickDelay(300);
Canvas.setDoubleClickMoveBuffer(6.7, 2);
Canvas.renderFront(false);
Canvas.reset();
Canvas.repaint();
echo("done");
quit();
