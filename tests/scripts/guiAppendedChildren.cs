// Controls filled and emptied one item at a time on an awake canvas, the way
// a script builds a long list: stacks and cell arrays given children one by
// one (some sized or hidden through their fields between the adds), text
// lists and list boxes whose widest row comes and goes, a message view whose
// vector loses lines at either end and in the middle, and a group deleted
// while a member's onRemove deletes another.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };

new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Screen) { extent = "640 480"; };
TestCanvas.addGuiControl(Screen);
echo("screen awake: ", Screen.isAwake());

function dump(%label, %ctrl) {
  %line = %label @ " [" @ %ctrl.getExtent() @ "]:";
  for (%i = 0; %i < %ctrl.getCount(); %i++) {
    %c = %ctrl.getObject(%i);
    %line = %line @ " (" @ %c.getPosition() @ " " @ %c.getExtent() @ ")";
  }
  echo(%line);
}

// Adds n children of growing sizes; the third is sized through its field
// after the fourth came, the sixth hidden through its field after it came.
function fill(%box, %n) {
  for (%i = 0; %i < %n; %i++) {
    %c = new GuiControl() { extent = (10 + %i) SPC (10 + %i); };
    %box.add(%c);
    if (%i == 3) {
      %o = %box.getObject(2);
      %o.extent = "40 40";
    }
    if (%i == 5) %c.visible = false;
    if (%i == 7) %box.getObject(1).setVisible(false);
  }
}

echo("-- stacks");
function stack(%type) {
  %s = new GuiStackControl() { StackingType = %type; Padding = 3; extent = "100 30"; };
  Screen.add(%s);
  fill(%s, 10);
  dump(%type, %s);
  %s.updateStack();
  dump(%type @ " relaid", %s);
}
stack("Vertical");
stack("Horizontal");
%s = new GuiStackControl() { StackingType = "Vertical"; VertStacking = "Bottom to Top"; extent = "100 30"; };
Screen.add(%s);
fill(%s, 5);
dump("bottom to top", %s);

echo("-- cell array");
%a = new GuiDynamicCtrlArrayControl() { extent = "200 10"; colSize = 60; rowSize = 30; colSpacing = 4; rowSpacing = 2; };
Screen.add(%a);
fill(%a, 11);
dump("cells", %a);
%a.refresh();
dump("cells relaid", %a);

echo("-- text list");
%t = new GuiTextListCtrl() { profile = GuiDefaultProfile; fitParentWidth = false; };
Screen.add(%t);
%t.addRow(1, "wide wide wide");
%t.addRow(2, "a");
%t.addRow(3, "wide wide wide");
%t.addRow(4, "bb");
echo("four rows: ", %t.getExtent());
%t.removeRow(0);
echo("one wide row gone: ", %t.getExtent());
%t.removeRowById(3);
echo("both gone: ", %t.getExtent());
%t.setRowById(4, "much wider than any row before it");
echo("row set wider: ", %t.getExtent());
%t.removeRow(0);
%t.removeRow(0);
echo("empty: ", %t.getExtent());

echo("-- list box");
%l = new GuiListBoxCtrl() { profile = GuiDefaultProfile; FitParentWidth = false; };
Screen.add(%l);
for (%i = 0; %i < 5; %i++) %l.insertItem(%i == 2 ? "the widest item here" : "item" @ %i, 0);
echo("five items: ", %l.getExtent());
%l.deleteItem(%l.findItemText("the widest item here"));
echo("widest deleted, no size update: ", %l.getExtent());
%l.insertItem("x", 0);
echo("next insert: ", %l.getExtent());
%l.setItemText(0, "now the widest item of them all");
%l.insertItem("y", 99);
echo("text set wider, next insert: ", %l.getExtent());

echo("-- message view");
new MessageVector(Chat);
%v = new GuiMessageVectorCtrl() { profile = GuiDefaultProfile; extent = "100 10"; };
Screen.add(%v);
%v.attach(Chat);
for (%i = 0; %i < 6; %i++) Chat.pushBackLine("line " @ %i @ (%i == 1 ? " that is long enough to wrap in a narrow view" : ""), %i);
echo("six lines: ", %v.getExtent());
Chat.popFrontLine();
echo("first gone: ", %v.getExtent());
Chat.popFrontLine();
echo("wrapped one gone: ", %v.getExtent());
Chat.popBackLine();
Chat.deleteLine(1);
echo("last and a middle one gone: ", %v.getExtent(), " lines ", Chat.getNumLines(), ": ", Chat.getLineText(0), " / ", Chat.getLineText(1));
Chat.pushFrontLine("again first that is long enough to wrap in a narrow view", 9);
echo("pushed to the front: ", %v.getExtent());
while (Chat.popFrontLine()) {}
echo("empty: ", %v.getExtent());

echo("-- group");
function Member::onRemove(%this) {
  echo("  ", %this.getName(), " goes, taking ", %this.other);
  if (isObject(%this.other)) %this.other.delete();
}
%g = new SimGroup();
for (%i = 0; %i < 50; %i++) {
  if (%i == 10 || %i == 40)
    %o = new ScriptObject("Member" @ %i) { class = "Member"; };
  else
    %o = new ScriptObject("Member" @ %i);
  %g.add(%o);
}
Member10.other = "Member5";
Member40.other = "Member45";
echo("members: ", %g.getCount());
%g.delete();
echo("left: ", isObject(Member0), isObject(Member5), isObject(Member10), isObject(Member45), isObject(Member49));

quit();
