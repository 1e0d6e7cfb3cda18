// Stack, array and frame set containers from script: layouts written as a
// .gui tree, woken in a canvas, relaid by the script methods, and the bad
// settings refused on the console.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };

function dump(%label, %ctrl) {
  %line = %label @ " [" @ %ctrl.getExtent() @ "]:";
  for (%i = 0; %i < %ctrl.getCount(); %i++) {
    %c = %ctrl.getObject(%i);
    %line = %line @ " (" @ %c.getPosition() @ " " @ %c.getExtent() @ ")";
  }
  echo(%line);
}

new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);

echo("-- stacks");
function Stack::onWake(%this) { echo("  onWake ", %this.getName()); }
new GuiStackControl(Column) {
  class = "Stack";
  StackingType = "Vertical";
  Padding = 5;
  extent = "100 64";
  new GuiControl(A) { extent = "10 20"; };
  new GuiControl(B) { extent = "10 30"; };
  new GuiControl(C) { extent = "10 40"; };
};
dump("column", Column);
B.setVisible(false);
dump("column without B", Column);
B.setVisible(true);
Column.VertStacking = "Bottom to Top";
Column.updateStack();
dump("bottom to top", Column);
Column.StackingType = "Horizontal";
Column.HorizStacking = "Left to Right";
Column.updateStack();
dump("row", Column);
Column.StackingType = "Dynamic";
Column.resize(0, 0, 80, 80);
dump("square dynamic", Column);
TestCanvas.addGuiControl(Column);
echo("fields: ", Column.StackingType, " / ", Column.HorizStacking, " / ", Column.VertStacking, " / ", Column.Padding);

echo("-- arrays");
new GuiControlArrayControl(Grid) {
  extent = "300 100";
  colCount = 2;
  colSizes = "100 -1";
  colSpacing = 10;
  new GuiControl() {};
  new GuiControl() {};
  new GuiControl() {};
};
Grid.resize(0, 0, 300, 100);
dump("grid", Grid);
Grid.colCount = 3;
Grid.colSizes = "100 50";
Grid.resize(0, 0, 300, 100);
dump("grid with too few sizes", Grid);

new GuiDynamicCtrlArrayControl(Cells) {
  extent = "200 10";
  new GuiControl() {};
  new GuiControl() {};
  new GuiControl() {};
  new GuiControl() {};
};
dump("cells", Cells);
echo("columns: ", Cells.colCount);
Cells.colSize = 0;
Cells.refresh();
dump("cells with no width", Cells);
Cells.colSize = 100;
Cells.refresh();
dump("cells 100 wide", Cells);

echo("-- frame set");
new GuiFrameSetCtrl(Frames) {
  extent = "400 300";
  new GuiControl(Left) {};
  new GuiControl(Right) {};
  new GuiControl(Spare) {};
};
Frames.addColumn();
dump("two columns", Frames);
echo("columns ", Frames.getColumnCount(), " rows ", Frames.getRowCount(), " offset 1: ", Frames.getColumnOffset(1));
echo("out of range: ", Frames.getColumnOffset(2), " ", Frames.getRowOffset(1));
Frames.setColumnOffset(1, 500);
Frames.setColumnOffset(5, 10);
Frames.setColumnOffset(1, 120);
dump("divider at 120", Frames);
Frames.frameMinExtent(0, 200, 0);
Frames.frameMovable(1, "alwaysOff");
Frames.frameBorder(1);
TestCanvas.addGuiControl(Frames);
dump("awake, min width 200", Frames);
Frames.removeColumn();
Frames.removeColumn();
Frames.removeColumn();
dump("no columns", Frames);
Frames.addColumn();
Frames.addColumn();
Frames.addRow();
dump("two by two", Frames);
Frames.columns = "0 350 100";
Frames.setRowOffset(1, 100);
dump("bad offsets spread evenly", Frames);
echo("fields: ", Frames.columns, " / ", Frames.rows, " / ", Frames.borderEnable, " / ", Frames.borderMovable);

quit();
