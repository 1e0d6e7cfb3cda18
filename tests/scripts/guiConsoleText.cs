// needs-display
// The expression view: its value drawn each frame into $temp, auto-size to
// the result, an expression that does not compile reported once however many
// frames are drawn, a changing global shown anew each frame, and an
// expression that deletes its own control.
function onExit() {}
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
new GuiControlProfile(AutoProfile) { fontType = "DejaVu Sans"; fontSize = 14; autoSizeWidth = 1; autoSizeHeight = 1; };
createCanvas("Console Text");
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
Canvas.setContent(Main);

echo("-- 1+2");
new GuiConsoleTextCtrl(Sum) { profile = "GuiDefaultProfile"; position = "10 10"; extent = "100 20"; expression = "1+2"; };
Main.add(Sum);
$temp = "";
Canvas.repaint();
echo("$temp ", $temp, "; value ", Sum.getValue(), "; extent ", Sum.getExtent());

echo("-- auto-size");
// "abcd" is 30 pixels wide in 14-pixel DejaVu Sans, whose lines are 14 high:
// the control becomes 34 x 18.
new GuiConsoleTextCtrl(Sized) { profile = "AutoProfile"; position = "10 40"; extent = "100 40"; };
Main.add(Sized);
Sized.setValue("\"abcd\"");
Canvas.repaint();
echo("extent ", Sized.getExtent());
Sized.delete();

echo("-- an expression that does not compile, over 60 frames");
$temp = "unchanged";
Sum.setValue("(1 + ");
function frames(%n) { for (%i = 0; %i < %n; %i++) Canvas.repaint(); }
frames(60);
echo("after 60 frames: $temp ", $temp, "; value ", Sum.getValue());
Sum.setValue("2*21");
Canvas.repaint();
echo("fixed: $temp ", $temp);

echo("-- a changing global, one value per frame");
$tick = 0;
Sum.setValue("$tick * 2.5 @ \"x\"");
for ($i = 0; $i < 3; $i++) { $tick++; Canvas.repaint(); echo("frame ", $i, ": ", $temp); }

echo("-- an expression deleting its control");
function deleteSum() { Sum.delete(); return "gone"; }
Sum.setValue("deleteSum()");
Canvas.repaint();
echo("Sum exists ", isObject(Sum), "; $temp ", $temp);
Canvas.repaint();
echo("done");
quit();
