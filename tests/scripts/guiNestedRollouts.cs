// needs-display
// A thousand rollouts nested in a window, each added into the one before it
// while awake and, a second time, built asleep and then woken; the outer one
// resized, the window drawn and the nest deleted. Each level fits the one
// below it, the last width reaches the innermost control, and the whole run
// takes well under the runner's minute.
function onExit() {}
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$Con::notices = false;
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
createCanvas("Nested Rollouts");
new GuiControl(Screen) { extent = "640 480"; };
Canvas.setContent(Screen);

function nest(%into)
{
   %outer = new GuiRolloutCtrl() { horizSizing = "width"; Margin = "0 0"; };
   if (isObject(%into)) %into.add(%outer);
   %g = %outer;
   for (%i = 1; %i < 1000; %i++) {
      %n = new GuiRolloutCtrl() { horizSizing = "width"; Margin = "0 0"; };
      %g.add(%n);
      %g = %n;
   }
   %g.add(new GuiControl(Leaf) { horizSizing = "width"; extent = "100 100"; });
   return %outer;
}

function report(%outer)
{
   echo("  leaf ", Leaf.getExtent(), ", its rollout ", Leaf.getGroup().getExtent(), ", awake ", Leaf.isAwake());
   %t = getRealTime();
   %outer.resize(0, 0, 500, 400);
   %outer.resize(0, 0, 300, 200);
   echo("  resized: outer ", %outer.getExtent(), ", leaf ", Leaf.getExtent(), ". Took ", getRealTime() - %t, " ms");
   Canvas.repaint();
   %t = getRealTime();
   %outer.delete();
   echo("  deleted: leaf left ", isObject(Leaf), ". Took ", getRealTime() - %t, " ms");
}

echo("-- built awake");
%t = getRealTime();
%o = nest(Screen);
echo("  built. Took ", getRealTime() - %t, " ms");
report(%o);

echo("-- built asleep, then woken");
%o = nest("");
%t = getRealTime();
Screen.add(%o);
echo("  woken. Took ", getRealTime() - %t, " ms");
report(%o);
quit();
