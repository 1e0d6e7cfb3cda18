// The markup text control from script: every method and its messages, the
// "onResize" arguments, maxChars on a character boundary, the addText limit,
// StripMLControlChars over every tag form, and callbacks that delete the
// control in the middle of a layout pass.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; fontColor = "0 0 0 255"; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
TestCanvas.add(Main);

function MLCb::onResize(%this, %w, %h) { echo("  onResize ", %w, " ", %h); }

echo("-- text, onResize and forceReflow");
new GuiMLTextCtrl(ML) { class = "MLCb"; profile = "GuiDefaultProfile"; extent = "200 10"; text = "From the file"; };
echo("asleep: getText ", ML.getText());
ML.forceReflow();
Main.add(ML);
ML.forceReflow();
echo("extent after a pass ", ML.extent);
ML.setText("one<br>two<br>three");
ML.forceReflow();
ML.lineSpacing = 10;
ML.forceReflow();
ML.setText("");
ML.forceReflow();
echo("empty getText [", ML.getText(), "]");
ML.addText("a", false);
ML.addText("<br>b", true);
echo("addText: ", ML.getText());
echo("setCursorPosition(-1) ", ML.setCursorPosition(-1), ", (2) ", ML.setCursorPosition(2),
     ", (length 6) ", ML.setCursorPosition(6), ", (99) ", ML.setCursorPosition(99));
ML.setAlpha(0.5);
ML.setAlpha(7);
ML.setAlpha("nan");

echo("-- scrolling with a scroll parent");
new GuiScrollCtrl(Scroll) { profile = "GuiDefaultProfile"; extent = "200 40"; hScrollBar = "alwaysOff"; vScrollBar = "alwaysOff"; };
Main.add(Scroll);
ML.lineSpacing = 2;
Scroll.add(ML);
ML.setText("top<br><br><br><br><tag:7>seven<br><br><br><br>end");
ML.forceReflow();
ML.scrollToTag(7);
echo("after scrollToTag(7): ", Scroll.getScrollPositionY());
ML.scrollToTag(8);
ML.scrollToBottom();
echo("after scrollToBottom: ", Scroll.getScrollPositionY());
ML.scrollToTop();
echo("after scrollToTop: ", Scroll.getScrollPositionY());
ML.setText("<tag:3>a<tag:3>b");
ML.forceReflow();

echo("-- maxChars");
ML.maxChars = 4;
// "h", "é" (two bytes), "llo": a 4-byte cut would split nothing, a 2-byte one would.
ML.setText("h\xc3\xa9llo");
echo("maxChars 4: ", ML.getText());
ML.maxChars = 2;
ML.setText("h\xc3\xa9llo");
echo("maxChars 2: [", ML.getText(), "] ", strlen(ML.getText()), " byte(s)");
ML.maxChars = 5;
ML.setText("abc");
ML.addText("de", false);
echo("addText to the limit: ", ML.getText());
ML.addText("f", false);
echo("addText past the limit: ", ML.getText());
ML.maxChars = -1;

echo("-- StripMLControlChars");
function strip(%s) { echo("  [", %s, "] -> [", StripMLControlChars(%s), "]"); }
strip("a<br>b");
strip("a<font:DejaVu Sans:12>b");
strip("a<font:DejaVu Sans:0>b");
strip("a<tag:5>b");
strip("a<color:ff0000>b");
strip("a<color:ff0000ff>b");
strip("a<color:ff00>b");
strip("a<shadowcolor:102030>b");
strip("a<linkcolor:102030>b");
strip("a<linkcolorhl:102030>b");
strip("a<shadow:1:1>b");
strip("a<bitmap:pic>b");
strip("a<bitmapk:pic>b");
strip("a<spush>b<spop>c<sbreak>d");
strip("a<just:left>b<just:right>c<just:center>d");
strip("a<a:gamelink 1>b</a>c");
strip("a<a:http://x>b");
strip("a<lmargin%:10>b<lmargin:5>c<rmargin%:90>d<rmargin:100>e");
strip("a<clip:50>b</clip>c<div:1>d<tab:10,20>e");
strip("a<unknown>b<font:>c");
strip("tab\there\nnewline");
%s = "";
for (%i = 0; %i < 10; %i++) %s = %s @ "0123456789";
echo("  100 characters -> ", strlen(StripMLControlChars(%s)));
%s = "";
for (%i = 0; %i < 40; %i++) %s = %s @ "\xc3\xa9";
echo("  40 two-byte characters -> ", strlen(StripMLControlChars(%s)), " bytes");

echo("-- callbacks that delete the control");
function Gone::onResize(%this, %w, %h) { echo("  deleting in onResize"); %this.delete(); }
%c = new GuiMLTextCtrl() { class = "Gone"; profile = "GuiDefaultProfile"; extent = "100 10"; text = "bye"; };
Main.add(%c);
%c.forceReflow();
echo("  still there: ", isObject(%c));
// A text set inside "onResize" is laid out by the next pass, not a nested one.
function Reset::onResize(%this, %w, %h) {
  echo("  onResize ", %h);
  if ($resetOnce) { $resetOnce = false; %this.setText("x<br>y<br>z"); }
}
$resetOnce = true;
%c = new GuiMLTextCtrl() { class = "Reset"; profile = "GuiDefaultProfile"; extent = "100 10"; text = "one"; };
Main.add(%c);
%c.forceReflow();
echo("  text now ", %c.getText(), "; next pass:");
%c.forceReflow();

echo("-- the edit control");
new GuiMLTextEditCtrl(Edit) { profile = "GuiDefaultProfile"; extent = "100 10"; escapeCommand = "echo(\"escape\");"; };
Main.add(Edit);
Edit.forceReflow();
echo("edit control height at least its parent's: ", Edit.extent);
quit();
