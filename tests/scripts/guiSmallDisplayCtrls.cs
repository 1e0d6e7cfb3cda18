// The small display controls from script: the progress bar's values, the
// separator's fields, the chunked bitmap's setBitmap on a picture that does
// not load, the fade-in bitmap's fields, and a bubble text control deleted
// while asleep.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; fontColor = "0 0 0 255"; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
TestCanvas.add(Main);

echo("-- progress");
new GuiProgressCtrl(Bar) { profile = "GuiDefaultProfile"; extent = "200 20"; };
Main.add(Bar);
%values = "0.37 1.5 -3 abc 1 0";
for (%i = 0; %i < getWordCount(%values); %i++) {
  %v = getWord(%values, %i);
  Bar.setValue(%v);
  echo("  ", %v, " reads ", Bar.getValue());
}
Bar.setValue("");
echo("  empty reads ", Bar.getValue());

echo("-- separator");
%s = new GuiSeparatorCtrl() { profile = "GuiDefaultProfile"; };
echo("  defaults: extent ", %s.extent, ", type ", %s.type, ", margin ", %s.borderMargin, ", invisible ", %s.invisible,
     ", leftMargin ", %s.leftMargin);
%s.type = "Horizontal";
echo("  type ", %s.type);
%s.delete();

echo("-- chunked bitmap");
new GuiChunkedBitmapCtrl(Chunk) { profile = "GuiDefaultProfile"; extent = "64 64"; };
Main.add(Chunk);
Chunk.setBitmap("no such picture");
echo("  bitmap ", Chunk.bitmap, ", awake ", Chunk.isAwake(), ", tile ", Chunk.tile, ", useVariable ", Chunk.useVariable);

echo("-- fade-in bitmap");
new GuiFadeinBitmapCtrl(Fade) { profile = "GuiDefaultProfile"; extent = "64 64"; };
Main.add(Fade);
echo("  times ", Fade.fadeinTime, " ", Fade.waitTime, " ", Fade.fadeoutTime, ", done ", Fade.done);

echo("-- bubble text");
%b = new GuiBubbleTextCtrl() { profile = "GuiDefaultProfile"; text = "hello"; };
Main.add(%b);
echo("  text ", %b.getText());
%b.delete();
echo("  deleted: ", isObject(%b));
quit();
