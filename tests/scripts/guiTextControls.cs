// The text control and the text list from script: text from the GUI file,
// the bound variable cut to maxLength on wake, auto-size, text ids, and the
// text list's rows, lookups, sorting, active flags and columns.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; fontColor = "0 0 0 255"; };
new GuiControlProfile(AutoProfile) { fontType = "DejaVu Sans"; fontSize = 14; autoSizeWidth = 1; autoSizeHeight = 1; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
TestCanvas.add(Main);
echo("main awake ", Main.isAwake());

echo("-- text from the GUI file");
new GuiTextCtrl(FromFile) { profile = "GuiDefaultProfile"; text = "From the file"; };
echo("getText ", FromFile.getText(), "; field ", FromFile.text, "; value ", FromFile.getValue());
FromFile.setText("Later");
echo("after setText: field ", FromFile.text, "; value ", FromFile.getValue());
FromFile.text = "Written";
echo("after a field write: ", FromFile.getText());

echo("-- the bound variable on wake, cut to maxLength (and written back)");
function long() {
  %s = "";
  for (%i = 0; %i < 200; %i++) %s = %s @ "abcdefghij";
  return %s;
}
echo("variable length ", strlen(long()));
function wakeWith(%value, %max) {
  $Bound = %value;
  %c = new GuiTextCtrl() { profile = "GuiDefaultProfile"; variable = "$Bound"; maxLength = %max; text = "before"; };
  Main.add(%c);
  %t = %c.getText();
  if ($Bound !$= %t) echo("  variable not written back: ", $Bound);
  %c.delete();
  return %t;
}
echo("maxLength 10: ", wakeWith(long(), 10));
// "h", then a two-byte character that a 2-byte cut would split.
echo("maxLength 2 on a 2-byte character: ", wakeWith("h\xc3\xa9llo", 2), " (", strlen(wakeWith("h\xc3\xa9llo", 2)), " bytes)");
echo("maxLength -5: [", wakeWith(long(), -5), "]");
echo("maxLength 5000: ", strlen(wakeWith(long(), 5000)), " bytes");
echo("maxLength 3 on a 3-byte text: ", wakeWith("xyz", 3));
deleteVariables("$Bound");
%c = new GuiTextCtrl() { profile = "GuiDefaultProfile"; variable = "$Bound"; text = "before"; };
Main.add(%c);
echo("unset variable empties the text: [", %c.getText(), "]");
%c.delete();
FromFile.setText(long());
echo("setText keeps 1024 bytes: ", strlen(FromFile.getText()));
new GuiTextCtrl(Bound) { profile = "GuiDefaultProfile"; variable = "$BoundVar"; };
Main.add(Bound);
Bound.setText("written through");
echo("setText writes the variable: ", $BoundVar);

echo("-- auto-size");
new GuiTextCtrl(Auto) { profile = "AutoProfile"; position = "7 9"; extent = "1 1"; };
Main.add(Auto);
Auto.setText("A wider text");
echo("extent ", Auto.getExtent(), ", position ", Auto.getPosition());
Auto.setText("A");
echo("extent ", Auto.getExtent());

echo("-- text ids");
deleteVariables("$NoSuchId");
Bound.setText("kept");
Bound.setTextID("$NoSuchId");
echo("unset id variable: text ", Bound.getText(), ", textID [", Bound.textID, "]");

echo("-- text list rows");
function Rows::onSelect(%this, %id, %text) { echo("  onSelect ", %id, " [", %text, "]"); }
new GuiTextListCtrl(Rows) { profile = "GuiDefaultProfile"; };
Main.add(Rows);
echo("addRow ", Rows.addRow(5, "five"), " ", Rows.addRow(6, "six"), " ", Rows.addRow(7, "seven", 0));
echo("rows ", Rows.getRowText(0), ", ", Rows.getRowText(1), ", ", Rows.getRowText(2));
echo("getRowId(-1) ", Rows.getRowId(-1), ", getRowId(count) ", Rows.getRowId(Rows.rowCount()), ", getRowText(9) [", Rows.getRowText(9), "]");
echo("value with nothing selected: [", Rows.getValue(), "], id ", Rows.getSelectedId());
Rows.clear();
Rows.addRow(3, "first three");
Rows.addRow(4, "four");
Rows.addRow(3, "second three");
echo("getRowNumById(3) ", Rows.getRowNumById(3), ", text ", Rows.getRowTextById(3), ", missing id ", Rows.getRowNumById(99), " [", Rows.getRowTextById(99), "]");
Rows.removeRowById(3);
echo("after removeRowById(3): ", Rows.getRowText(0), ", ", Rows.getRowText(1));
Rows.setRowById(4, "FOUR");
Rows.setRowById(8, "eight");
echo("setRowById: ", Rows.getRowText(0), ", ", Rows.getRowText(1), ", ", Rows.getRowText(2), "; findTextIndex(four) ", Rows.findTextIndex("four"));

echo("-- active flags");
Rows.setSelectedById(8);
echo("selected ", Rows.getSelectedId(), ", value ", Rows.getValue());
Rows.setRowActive(4, false);
echo("another row off: selected ", Rows.getSelectedId(), ", isRowActive(4) ", Rows.isRowActive(4));
Rows.setRowActive(8, false);
echo("selected row off: selected ", Rows.getSelectedId(), ", isRowActive(99) ", Rows.isRowActive(99));

echo("-- sorting");
function dump(%label) {
  %s = "";
  for (%i = 0; %i < Rows.rowCount(); %i++) %s = %s @ " " @ Rows.getRowId(%i);
  echo(%label, ":", %s);
}
Rows.clear();
Rows.addRow(1, "a\t10");
Rows.addRow(2, "b\t9");
Rows.addRow(3, "c\t10");
Rows.addRow(4, "d\t9");
Rows.addRow(5, "e\tx");
Rows.setSelectedRow(1);
Rows.sort(1);
dump("sort(1)");
echo("selection stays on row ", Rows.getSelectedRow(), ", now id ", Rows.getSelectedId());
Rows.sort(1, false);
dump("sort(1, false)");
Rows.sortNumerical(1);
dump("sortNumerical(1)");
Rows.sortNumerical(1, "FALSE");
dump("sortNumerical(1, \"FALSE\")");
Rows.sortNumerical(1, "True");
dump("sortNumerical(1, \"True\")");
Rows.sort(5);
dump("sort(5), no such column");

echo("-- columns");
new GuiTextListCtrl(Cols) { profile = "GuiDefaultProfile"; fitParentWidth = 0; columns = "0 -1 100"; };
Main.add(Cols);
Cols.addRow(1, "x\tWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\ty");
%withHidden = getWord(Cols.getExtent(), 0);
Cols.columns = "0 100";
Cols.setRowById(1, "x\ty");
echo("hidden column leaves the width: ", %withHidden == getWord(Cols.getExtent(), 0));
echo("columns field ", Cols.columns);
Main.delete();
quit();
