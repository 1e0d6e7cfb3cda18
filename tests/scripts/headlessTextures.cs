// With no display there is no GL context: fonts, profiles, text, bitmaps and
// cursors are still made and measured, and nothing reaches GL until a window
// opens (the console shows no missing GL entry point).
function onExit() {}

$GUI::fontCacheDirectory = "cache";

echo("-- profiles with fonts and bitmaps");
new GuiControlProfile(HeadlessText) {
  fontType = "DejaVu Sans";
  fontSize = 14;
  fontColor = "0 0 0 255";
};
new GuiControlProfile(HeadlessBig : HeadlessText) { fontSize = 30; bitmap = "files/bitmap/logo"; };
new GuiControlProfile(HeadlessFrame : HeadlessText) { border = -2; bitmap = "files/bitmap/logo"; };
new GuiCursor(HeadlessCursor) { bitmapName = "files/bitmap/plain"; hotSpot = "1 1"; };

echo("-- controls woken on a canvas");
new GuiCanvas(HeadlessCanvas);
HeadlessCanvas.resize(0, 0, 320, 200);
new GuiControl(HeadlessMain) {
  profile = "HeadlessText";
  extent = "320 200";
  new GuiTextCtrl(HeadlessLabel) { profile = "HeadlessText"; position = "4 4"; extent = "200 20"; text = "Hello, headless world"; };
  new GuiTextCtrl(HeadlessTitle) { profile = "HeadlessBig"; position = "4 40"; extent = "300 40"; text = "Title"; };
  new GuiControl(HeadlessFramed) { profile = "HeadlessFrame"; position = "100 90"; extent = "64 64"; };
  new GuiBitmapButtonCtrl(HeadlessPicture) { profile = "HeadlessText"; position = "4 90"; extent = "64 64"; bitmap = "files/bitmap/plain"; };
};
HeadlessCanvas.setContent(HeadlessMain);
HeadlessCanvas.setCursor(HeadlessCursor);
echo("label text: ", HeadlessLabel.getText());
HeadlessCanvas.repaint();
HeadlessLabel.setText("Changed text with more glyphs: 0123456789");
echo("label text: ", HeadlessLabel.getText());

echo("-- font cache");
populateFontCacheString("DejaVu Sans", 14, "The quick brown fox");
populateFontCacheRange("DejaVu Sans", 14, 33, 127);
writeFontCache();
exportCachedFont("DejaVu Sans", 14, "out/strip.png", 1, 0);
importCachedFont("DejaVu Sans", 14, "out/strip.png", 1, 0);

echo("-- texture cache flushed with no context");
flushTextureCache();
echo("holds cleared: ", clearTextureHolds());

echo("-- no window to open");
echo("createCanvas: ", createCanvas("Headless"));
HeadlessLabel.setText("After the failed canvas");
HeadlessCanvas.delete();
HeadlessMain.delete();
echo("done");
quit();
