// needs-display
// Containers in a window whose children's "onResize" deletes the child
// itself, its parent or a sibling, while the child is added and while the
// parent resizes; what is left still lays out and draws. Then an awake
// stack emptied from the front lays out what is left once, with the events
// due next or before the next frame drawn (or at once on updateStack).
function onExit() {}
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; border = 1; opaque = 1; };
createCanvas("Resize Delete");
new GuiControl(Screen) { extent = "640 480"; };
Canvas.setContent(Screen);

function ResizeVictim::onResize(%this) {
  $fired++;
  if (!$armed)
    return;
  $armed = false;
  %p = %this.getParent();
  if ($victim $= "self")
    %v = %this;
  else if ($victim $= "parent")
    %v = %p;
  else {
    for (%i = 0; %i < %p.getCount(); %i++)
      if (%p.getObject(%i) == %this)
        break;
    %v = %i + 1 < %p.getCount() ? %p.getObject(%i + 1) : %p.getObject(%i - 1);
  }
  if (isObject(%v)) {
    $gone = %v.getName();
    %v.delete();
  }
}

function child(%name) {
  return new GuiScriptNotifyCtrl(%name) { class = "ResizeVictim"; onResize = 1;
    horizSizing = "width"; vertSizing = "height"; extent = "40 30"; };
}

function box(%class, %fields) {
  eval("new " @ %class @ "(Box) { position = \"10 10\"; extent = \"300 200\"; " @ %fields @ " };");
  Screen.add(Box);
}

function leftText() {
  if (!isObject(Box))
    return "box gone";
  %t = "left:";
  for (%i = 0; %i < Box.getCount(); %i++)
    %t = %t SPC Box.getObject(%i).getName();
  return %t;
}

function run(%class, %fields, %before) {
  for (%v = 0; %v < 3; %v++) {
    $victim = getWord("self parent sibling", %v);
    // While the child is added.
    $fired = 0; $gone = "";
    box(%class, %fields);
    Box.add(child(First));
    $fired = 0;
    $armed = true;
    Box.add(child(Second));
    $armed = false;
    Canvas.repaint();
    echo(%class, " added, ", $victim, ": fired ", $fired, ", deleted ", $gone, ", ", leftText());
    if (isObject(Box)) Box.delete();
    if (isObject(Second)) Second.delete();
    // While the parent resizes.
    $fired = 0; $gone = "";
    box(%class, %fields);
    Box.add(child(First));
    Box.add(child(Second));
    Canvas.repaint();
    if (%before !$= "")
      eval(%before);
    $fired = 0;
    $armed = true;
    Box.resize(20, 15, 360, 270);
    $armed = false;
    Canvas.repaint();
    echo(%class, " resized, ", $victim, ": fired ", $fired, ", deleted ", $gone, ", ", leftText());
    if (isObject(Box)) { Box.resize(5, 5, 280, 190); Canvas.repaint(); Box.delete(); }
    if (isObject(Second)) Second.delete();
  }
}

run("GuiStackControl", "StackingType = \"Vertical\";", "");
run("GuiStackControl", "StackingType = \"Horizontal\";", "");
run("GuiDynamicCtrlArrayControl", "colSize = 50; rowSize = 45;", "Box.colSize = 60;");
run("GuiControlArrayControl", "colCount = 2; colSizes = \"100 -1\"; rowSize = 45;", "Box.colSizes = \"120 -1\";");
run("GuiAutoScrollCtrl", "childBorder = 7;", "");
run("GuiFormCtrl", "HasMenu = 1; Caption = \"Form\";", "");
run("GuiScrollCtrl", "", "");
run("GuiFrameSetCtrl", "columns = \"0 150\";", "");
run("GuiPaneControl", "caption = \"Pane\";", "");
run("GuiRolloutCtrl", "caption = \"Rollout\";", "");
run("GuiTabPageCtrl", "", "");
run("GuiControl", "", "");

echo("-- an awake stack emptied from the front");
new GuiStackControl(Column) { extent = "200 24"; };
Screen.add(Column);
for (%i = 0; %i < 5; %i++)
  Column.add(new GuiControl("Row" @ %i) { extent = "20 20"; });
echo("filled: ", Column.getExtent(), ", last row at ", Row4.getPosition());
Row0.delete();
Row1.delete();
Canvas.repaint();
echo("two deleted: ", Column.getExtent(), ", rows at ", Row2.getPosition(), " / ", Row3.getPosition(), " / ",
     Row4.getPosition());
Row2.delete();
Column.updateStack();
echo("one more and updateStack: ", Column.getExtent(), ", rows at ", Row3.getPosition(), " / ", Row4.getPosition());
Row3.delete();
echo("one more, same statement: ", Column.getExtent(), ", row at ", Row4.getPosition());
function afterEvents() {
  echo("after the events due now: ", Column.getExtent(), ", row at ", Row4.getPosition());
  quit();
}
schedule(0, 0, "afterEvents");
