// The GUI editor's script commands over a small tree: the root and the add
// set, the selection methods (with and without callbacks), justify, the
// nudge with the grid, z-order, the trash, save and load of a selection
// (odd field and object names left out or quoted so that it loads), and the
// refused selection files.
function onExit() {}

new GuiControlProfile(GuiDefaultProfile) {};

function Ed::onClearSelected(%this) { echo("  onClearSelected"); }
function Ed::onAddSelected(%this, %c) { echo("  onAddSelected ", %c.getName()); }
function Ed::onRemoveSelected(%this, %c) { echo("  onRemoveSelected ", %c.getName()); }
function Ed::onAddNewCtrl(%this, %c) { echo("  onAddNewCtrl ", %c.getName()); }
function Ed::onAddNewCtrlSet(%this, %s) { echo("  onAddNewCtrlSet ", %s.getCount()); }
function Ed::onTrashSelection(%this, %s) { echo("  onTrashSelection ", %s.getCount()); }
function Ed::onPreSelectionNudged(%this, %s) { echo("  onPreSelectionNudged ", %s.getCount()); }
function Ed::onPostSelectionNudged(%this, %s) { echo("  onPostSelectionNudged ", %s.getCount()); }
function Ed::onSelectionMoved(%this, %c) { echo("  onSelectionMoved ", %c.getName()); }

function names(%set) {
  %line = "";
  for (%i = 0; %i < %set.getCount(); %i++) %line = %line @ " " @ %set.getObject(%i).getName();
  return %line;
}
function sel() { return names(Editor.getSelected()); }
function pos(%c) { return %c.getName() @ "=" @ %c.getPosition(); }

new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Screen) {
  extent = "640 480";
  new GuiControl(A) { position = "10 0"; extent = "20 10"; };
  new GuiControl(B) { position = "50 40"; extent = "30 10"; };
  new GuiControl(C) { position = "0 15"; extent = "40 10"; };
  new GuiControl(Box) { position = "300 300"; extent = "100 100"; };
};
new GuiEditCtrl(Editor) { class = "Ed"; extent = "640 480"; };

echo("-- root and add set");
echo("add set before a root: ", Editor.getCurrentAddSet());
Editor.setRoot(Screen);
echo("add set is the root: ", Editor.getCurrentAddSet() == Screen.getId());
Editor.setRoot(NoSuchControl);
Editor.setCurrentAddSet(NoSuchControl);
Editor.setCurrentAddSet(Box);
echo("add set: ", Editor.getCurrentAddSet().getName());
Editor.setCurrentAddSet(Box);
Editor.setCurrentAddSet(Screen);

echo("-- select, selectAll, and the quiet methods");
Editor.select(A);
echo("selected:", sel());
Editor.select(Screen);
echo("root selected leaves:", sel(), " add set ", Editor.getCurrentAddSet().getName());
Editor.selectAll();
echo("all:", sel());
Editor.clearSelection();
Editor.addSelection(B.getId());
Editor.addSelection(A.getId());
Editor.addSelection(B.getId());
Editor.addSelection("NoSuchControl");
echo("added quietly, once each:", sel());
Editor.removeSelection(B.getId());
echo("after remove:", sel(), " size ", Editor.getSelectionSize());
Editor.setSelection(C);
echo("setSelection:", sel());

echo("-- toggle");
Editor.toggle();
echo("editing: ", Editor.isActive());
Editor.toggle();
echo("editing: ", Editor.isActive());

echo("-- justify right edges");
Editor.clearSelection();
Editor.addSelection(A.getId());
Editor.addSelection(B.getId());
Editor.justify(2);
echo(pos(A), " ", pos(B));
Editor.justify(9);
echo("unknown mode leaves ", pos(A), " ", pos(B));
Editor.removeSelection(B.getId());
Editor.justify(0);
echo("one control leaves ", pos(A));

echo("-- even vertical spacing");
A.position = "10 0";
B.position = "50 40";
C.position = "0 15";
Editor.clearSelection();
Editor.addSelection(A.getId());
Editor.addSelection(B.getId());
Editor.addSelection(C.getId());
Editor.justify(5);
echo(pos(A), " ", pos(C), " ", pos(B));
A.position = "0 0";
B.position = "0 5";
C.position = "0 8";
Editor.justify(5);
echo("overlapping: ", pos(A), " ", pos(B), " ", pos(C));
Editor.justify(0);
echo("left edges: ", pos(A), " ", pos(B), " ", pos(C));
Editor.justify(1);
echo("centres: ", pos(A), " ", pos(B), " ", pos(C));

echo("-- nudge");
Editor.setSnapToGrid(8);
Editor.clearSelection();
Editor.addSelection(A.getId());
for (%i = 0; %i < 3; %i++) {
  %d = getWord("1 -1 8", %i);
  A.position = "13 21";
  Editor.moveSelection(%d, 0);
  echo("x 13 by ", %d, ": ", A.getPosition());
}
Editor.setSnapToGrid(0);
A.position = "13 21";
Editor.moveSelection(1, 1);
echo("no grid: ", A.getPosition());
Editor.setSnapToGrid(-4);
Editor.moveSelection(1, 1);
echo("a negative grid snaps nothing: ", A.getPosition());

echo("-- z-order");
Editor.setCurrentAddSet(Screen);
Editor.addSelection(C.getId());
Editor.bringToFront();
echo("with two selected:", names(Screen));
Editor.removeSelection(C.getId());
Editor.bringToFront();
echo("front:", names(Screen));
Editor.pushToBack();
echo("back:", names(Screen));

echo("-- trash");
Editor.addSelection(B.getId());
Editor.addSelection(C.getId());
Editor.removeSelection(A.getId());
Editor.deleteSelection();
echo("trash:", names(Editor.getTrash()), "; screen:", names(Screen), "; selected", sel());
echo("undo manager: ", Editor.getUndoManager().getClassName());

echo("-- save and load");
Editor.clearSelection();
Editor.addSelection(A.getId());
Editor.addSelection(Box.getId());
Editor.saveSelection("clip.gui");
echo("saved:");
%f = new FileObject();
%f.openForRead("clip.gui");
while (!%f.isEOF()) echo("  |", %f.readLine());
%f.close();
%f.delete();
echo("guiClipboard gone: ", !isObject(guiClipboard));
Editor.clearSelection();
Editor.saveSelection("empty.gui");
echo("nothing selected writes nothing: ", !isFile("empty.gui"));
A.delete();
Box.delete();
Editor.setCurrentAddSet(Screen);
Editor.loadSelection("clip.gui");
echo("loaded:", names(Screen), "; selected", sel(), "; clipboard gone ", !isObject(guiClipboard));

echo("-- odd names: the writer leaves out what the reader would refuse");
new GuiControl(Odd) { canSaveDynamicFields = 1; extent = "5 5"; };
new GuiControl("if") { extent = "6 6"; };
Screen.add(Odd);
Screen.add(nameToId("if"));
%odd = "a:b ns::name true SPC new if 9lead";
for (%i = 0; %i < getWordCount(%odd); %i++) Odd.setFieldValue(getWord(%odd, %i), "value");
Odd.setFieldValue("two words", "value");
Odd.setFieldValue("plain", "kept");
Odd.setFieldValue("_under9", "kept too");
Editor.clearSelection();
Editor.addSelection(Odd.getId());
Editor.addSelection(nameToId("if"));
Editor.saveSelection("odd.gui");
%f = new FileObject();
%f.openForRead("odd.gui");
while (!%f.isEOF()) echo("  |", %f.readLine());
%f.close();
%f.delete();
Odd.delete();
nameToId("if").delete();
Editor.loadSelection("odd.gui");
echo("loaded:", names(Screen), "; plain '", Odd.plain, "' _under9 '", Odd._under9, "' a:b '",
     Odd.getFieldValue("a:b"), "'");

echo("-- refused selection files");
function writeFile(%name, %text) {
  %f = new FileObject();
  %f.openForWrite(%name);
  %f.writeLine(%text);
  %f.close();
  %f.delete();
}
writeFile("call.gui", "new SimSet(guiClipboard) { new GuiControl(X1) { extent = setGlobal(); }; };");
writeFile("expr.gui", "new SimSet(guiClipboard) { new GuiControl(X2) { extent = $Leak = 1; }; };");
writeFile("two.gui", "new SimSet(guiClipboard) { new GuiControl(X3) {}; }; $Leak = 2;");
writeFile("other.gui", "$Leak = 3;");
function setGlobal() { $Leak = 4; return "1 1"; }
%files = "call.gui expr.gui two.gui other.gui /etc/hostname nosuch.gui";
for (%i = 0; %i < getWordCount(%files); %i++)
  Editor.loadSelection(getWord(%files, %i));
echo("nothing ran: leak '", $Leak, "'; X1 ", isObject(X1), " X2 ", isObject(X2), " X3 ", isObject(X3));

echo("-- adopting the editor or an ancestor is refused");
Editor.addNewCtrl(Editor);
Editor.addNewCtrl(TestCanvas);
Editor.addNewCtrl(Screen);
new GuiButtonCtrl(Fresh) { extent = "40 20"; };
Editor.addNewCtrl(Fresh);
echo("new control in ", Fresh.getParent().getName(), "; selected", sel());

echo("-- deleting what the editor holds");
Editor.getTrash().delete();
Editor.getSelected().delete();
Editor.getUndoManager().delete();
echo("made again: ", isObject(Editor.getTrash()), " ", isObject(Editor.getSelected()), " ", isObject(Editor.getUndoManager()));
Editor.select(Fresh);
Fresh.delete();
echo("selection after delete: ", Editor.getSelectionSize());
Screen.delete();
echo("root gone: ", Editor.getCurrentAddSet());
Editor.delete();
echo("done");
quit();
