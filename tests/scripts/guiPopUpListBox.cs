// The drop-down selector and the list box from script: entry texts with
// colour suffixes, tildes and long texts, lookups and sorting, schemes,
// enumeration contents, selection by id, and every list box method with its
// warnings.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; canKeyFocus = 1; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
TestCanvas.add(Main);
echo("main awake ", Main.isAwake());

function Pop::onSelect(%this, %id, %text) { echo("  onSelect ", %id, " [", %text, "]"); }
function Pop::onCancel(%this) { echo("  onCancel"); }
new GuiPopUpMenuCtrl(Pop) { position = "20 20"; extent = "120 20"; command = "echo(\"  Command\");"; };
Main.add(Pop);

// The rows of the open list, top to bottom, as "id:text".
function openRows(%popup) {
  %popup.forceOnAction();
  %list = TestCanvas.getObject(TestCanvas.getCount() - 1).getObject(0).getObject(0);
  %out = "";
  for (%i = 0; %i < %list.rowCount(); %i++) %out = %out @ %list.getRowId(%i) @ ":" @ %list.getRowText(%i) @ " ";
  %popup.setNoneSelected();
  %popup.forceClose();
  return %out;
}

echo("-- entry texts");
%long = "";
for (%i = 0; %i < 254; %i++) %long = %long @ "x";
%long = %long @ "\xc3\xa9" @ "tail";
Pop.add("Red|255|0|0", 1);
Pop.add("~File", 2);
Pop.add("One|bar", 3);
Pop.add("Two|bars|here", 4);
Pop.add("Bright|999|-5|300", 5);
Pop.add(%long, 6);
for (%i = 1; %i <= 5; %i++) echo("id ", %i, ": [", Pop.getTextById(%i), "]");
echo("long entry: ", strlen(Pop.getTextById(6)), " bytes, ends in x: ", getSubStr(Pop.getTextById(6), 253, 1));
echo("size ", Pop.size(), "; getSelected without a selection ", Pop.getSelected(), "; getTextById(77) [", Pop.getTextById(77), "]");

echo("-- findText is case-sensitive, sort ignores case and keeps equal texts in order");
Pop.clear();
Pop.add("beta", 10);
Pop.add("Alpha", 11);
Pop.add("BETA", 12);
Pop.add("alpha", 13);
Pop.add("beta", 14);
echo("findText(alpha) ", Pop.findText("alpha"), ", findText(ALPHA) ", Pop.findText("ALPHA"), ", findText(beta) ", Pop.findText("beta"));
Pop.sort();
echo("sorted: ", openRows(Pop));
Pop.sortID();
echo("by id: ", openRows(Pop));

echo("-- selection by id");
Pop.setSelected(12);
echo("text ", Pop.getText(), ", getSelected ", Pop.getSelected());
Pop.setSelected(12, false);
echo("setSelected(12, false): no callbacks");
Pop.setSelected(99);
echo("after an unknown id: [", Pop.getText(), "] getSelected ", Pop.getSelected());
Pop.setFirstSelected();
Pop.replaceText(0);
Pop.setSelected(13, false);
echo("replaceText(0) keeps the text: ", Pop.getText(), ", getSelected ", Pop.getSelected());
Pop.replaceText(1);
Pop.setText("typed");
echo("setText ", Pop.getText(), ", getValue ", Pop.getValue());
Pop.clear();
Pop.setFirstSelected();
echo("after clear: size ", Pop.size(), " [", Pop.getText(), "]");

echo("-- schemes");
Pop.addScheme(0, "1 2 3", "4 5 6", "7 8 9");
Pop.addScheme(3, "255 0", "0 255 0", "0 0 255");
Pop.add("schemed", 1, 3);
Pop.add("unknown scheme", 2, 8);
echo("size ", Pop.size(), ": ", openRows(Pop));

echo("-- enumeration content");
Pop.clear();
Pop.setEnumContent("NoSuchClass", "x");
Pop.setEnumContent("GuiControl", "noSuchField");
Pop.setEnumContent("GuiControl", "extent");
Pop.setEnumContent("guicontrol", "horizsizing");
echo("horizSizing: ", openRows(Pop));
Pop.delete();

echo("-- bitmap names with no room for their suffix");
// 1022 bytes: a file name the field takes, but not with "_n" added.
%name = "pictures/";
for (%i = 0; %i < 1013; %i++) %name = %name @ "x";
echo("name length ", strlen(%name));
new GuiPopUpMenuCtrl(Pictured) { position = "20 100"; extent = "120 20"; bitmap = %name; };
Main.add(Pictured);
echo("awake ", Pictured.isAwake(), ", bitmap field length ", strlen(Pictured.bitmap));
Pictured.delete();

echo("-- the extended selector");
function PopEx::onSelect(%this, %id, %text) { echo("  onSelect ", %id, " [", %text, "]"); }
function PopEx::onCancel(%this) { echo("  onCancel"); }
new GuiPopUpMenuCtrlEx(PopEx) { position = "20 60"; extent = "120 20"; command = "echo(\"  Command\");"; };
Main.add(PopEx);
PopEx.addCategory("Fruit");
PopEx.add("apple", 1);
PopEx.add("pear", 2);
echo("rows: ", openRows(PopEx), "hotTrackCallback ", PopEx.hotTrackCallback);
PopEx.setSelected(2);
PopEx.setSelected(99);
PopEx.delete();

echo("-- list box items");
function Lb::onSelect(%this, %i, %t) { echo("  onSelect ", %i, " ", %t); }
function Lb::onUnSelect(%this, %i, %t) { echo("  onUnSelect ", %i, " ", %t); }
new GuiListBoxCtrl(Lb) { FitParentWidth = 0; position = "300 20"; };
Main.add(Lb);
echo("empty list asks for 7 x 0: extent ", Lb.getExtent(), " (minimum ", Lb.minExtent, ")");
Lb.addItem("red", "1 0");
Lb.addItem("black", "0 0 0");
Lb.addItem("plain");
Lb.addItem("blue", "0 0 1");
Lb.insertItem("inserted", 99);
Lb.insertItem("first", -4);
%n = Lb.getItemCount();
%all = "";
for (%i = 0; %i < %n; %i++) %all = %all @ Lb.getItemText(%i) @ " ";
echo("count ", %n, ": ", %all);
echo("getItemText(count) [", Lb.getItemText(%n), "]");
echo("findItemText(PLAIN) ", Lb.findItemText("PLAIN"), ", case-sensitive ", Lb.findItemText("PLAIN", true), ", none ", Lb.findItemText("zzz"));
echo("findItemText() ", Lb.findItemText(""));
Lb.setItemText(2, "Plain");
Lb.setItemText(9, "x");
Lb.setItemText(0, "");
echo("item 2 now ", Lb.getItemText(2));
Lb.setItemColor(2, "1 1 0");
Lb.setItemColor(2, "1 1");
Lb.setItemColor(9, "1 1 0");
Lb.clearItemColor(9);
Lb.clearItemColor(2);
Lb.deleteItem(-1);
Lb.deleteItem(%n);

echo("-- list box selection");
Lb.setSelected(9);
Lb.setSelected(9, false);
Lb.setCurSel(9);
Lb.setCurSel(1);
Lb.setSelected(3);
echo("multiple: count ", Lb.getSelCount(), ", items [", Lb.getSelectedItems(), "], lowest ", Lb.getSelectedItem());
Lb.setSelected(1, false);
Lb.setSelected(1, false);
Lb.deleteItem(3);
echo("deleting a selected item: count ", Lb.getSelCount(), ", items [", Lb.getSelectedItems(), "]");
Lb.setCurSel(-1);
Lb.setCurSel(-5);
echo("setCurSel(-1): lowest ", Lb.getSelectedItem(), ", items [", Lb.getSelectedItems(), "]");
Lb.clearItems();
for (%i = 0; %i < 10; %i++) Lb.addItem("n" @ %i);
Lb.setCurSelRange(3);
echo("setCurSelRange(3): [", Lb.getSelectedItems(), "] count ", Lb.getSelCount());
Lb.clearSelection();
Lb.setMultipleSelection(false);
Lb.setCurSelRange(8, -2);
echo("single mode range 8..-2: [", Lb.getSelectedItems(), "]");
Lb.setSelected(4);
echo("single mode setSelected(4): [", Lb.getSelectedItems(), "]");
Lb.clearItems();
echo("cleared: count ", Lb.getItemCount(), ", selected ", Lb.getSelCount());
Lb.setCurSelRange(0, 5);
echo("done");
quit();
