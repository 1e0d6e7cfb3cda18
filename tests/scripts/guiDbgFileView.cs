// The debugger's source view from script: files written here and opened
// (line ends, tabs, an empty and a missing file), finding text without
// wrap-around, the current line and scrolling in a short pane, the break
// methods with lines outside the file, and a view deleted from its own
// selection callback during a find.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
TestCanvas.add(Main);
new GuiControl(Pane) { profile = "GuiDefaultProfile"; extent = "300 100"; };
Main.add(Pane);

function writeFile(%name, %lines) {
  %f = new FileObject();
  %f.openForWrite(%name);
  for (%i = 0; %i < getRecordCount(%lines); %i++) %f.writeLine(getRecord(%lines, %i));
  %f.close();
  %f.delete();
}
function ViewCb::onSelect(%this, %x, %y) { echo("  onSelect row ", %y, ", view y ", getWord(%this.position, 1)); }

new DbgFileView(View) { class = "ViewCb"; profile = "GuiDefaultProfile"; };
Pane.add(View);
%rowH = getWord(View.extent, 1);
echo("-- no file: extent ", View.extent, ", current line [", View.getCurrentLine(), "]");

echo("-- open");
writeFile("dbg/one.cs", "first line" NL "two\tthree" NL "$foo::bar = 1;");
echo("  open ", View.open("dbg/one.cs"));
%rowH = getWord(View.extent, 1) / 3;
echo("  three rows of ", %rowH, " pixels: ", getWord(View.extent, 1) == 3 * %rowH && %rowH > 10);
echo("  tab as three spaces: ", View.findString("two   three"));
echo("  carriage return gone: ", View.findString("\r"));
echo("  same file again: ", View.open("dbg/one.cs"));
echo("  empty name: ", View.open(""));

echo("-- missing and empty files keep the old one");
echo("  missing: ", View.open("dbg/none.cs"));
%f = new FileObject();
%f.openForWrite("dbg/empty.cs");
%f.close();
%f.delete();
echo("  empty: ", View.open("dbg/empty.cs"));
echo("  still shows one.cs: ", View.findString("FIRST"));

echo("-- find");
writeFile("dbg/find.cs", "x = 1; y = 2; X2 = 3;" NL "nothing" NL "last x");
echo("  open ", View.open("dbg/find.cs"));
for (%i = 0; %i < 5; %i++) echo("  find x: ", View.findString("x"));
echo("  find absent: ", View.findString("zzz"));
echo("  find empty: ", View.findString(""));

echo("-- current line and scrolling");
%lines = "";
for (%i = 1; %i <= 30; %i++) %lines = %lines @ (%i > 1 ? "\n" : "") @ "line " @ %i;
writeFile("dbg/long.cs", %lines);
echo("  open ", View.open("dbg/long.cs"));
View.setCurrentLine(12, false);
echo("  after 12 unselected: [", View.getCurrentLine(), "], view y is -7 rows: ", getWord(View.position, 1) == -7 * %rowH);
View.setCurrentLine(12, true);
echo("  after 12 selected: [", View.getCurrentLine(), "]");
View.setCurrentLine(2, true);
echo("  line 2: view y ", getWord(View.position, 1));
View.setCurrentLine(30, true);
echo("  line 30: bottom row at the pane's bottom: ", getWord(View.position, 1) == 100 - 30 * %rowH);
View.setCurrentLine(2147483647, false);
echo("  huge line: same as the last: ", getWord(View.position, 1) == 100 - 30 * %rowH);
View.setCurrentLine(-2147483647, false);
echo("  very negative line: view y ", getWord(View.position, 1));
View.setCurrentLine(-1, true);
echo("  -1 selected: [", View.getCurrentLine(), "]");

echo("-- break methods");
View.clearBreakPositions();
%bad = "0 -1 31 2147483647 1 30";
for (%i = 0; %i < getWordCount(%bad); %i++) {
  %l = getWord(%bad, %i);
  View.setBreakPosition(%l);
  View.setBreak(%l);
  View.removeBreak(%l);
}
echo("  done");

echo("-- deleted by its selection callback during a find");
function ViewCb::onSelect(%this, %x, %y) { echo("  onSelect row ", %y, ": deleting"); %this.delete(); }
echo("  find: ", View.findString("line 7"));
echo("  view exists: ", isObject(View));
quit();
