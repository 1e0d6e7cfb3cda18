// needs-display
// Fonts, profile bitmaps and text made before the window opens wait for its
// GL context: nothing reaches GL before it, and the window then draws them.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";

echo("-- before the window");
populateFontCacheString("DejaVu Sans", 14, "Early glyphs");
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
new GuiControlProfile(EarlyFrame : GuiDefaultProfile) { border = -2; bitmap = "files/bitmap/logo"; };
new GuiCanvas(EarlyCanvas);
EarlyCanvas.resize(0, 0, 320, 200);
new GuiControl(EarlyMain) {
  extent = "320 200";
  new GuiTextCtrl(EarlyLabel) { position = "4 4"; extent = "200 20"; text = "Made before the window"; };
  new GuiControl(EarlyFramed) { profile = "EarlyFrame"; position = "4 40"; extent = "64 64"; };
};
EarlyCanvas.setContent(EarlyMain);
EarlyCanvas.setContent(0);
EarlyCanvas.delete();

echo("-- the window");
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
echo("createCanvas: ", createCanvas("Textures Before The Window"));
Canvas.setContent(EarlyMain);
EarlyLabel.setText("Drawn in the window");
Canvas.repaint();
echo("content: ", Canvas.getContent().getName());
quit();
