// The "Dynamic Fields" group: rows sorted by name with the add row last,
// adding fields (the numbered names, and none left), renaming (other case,
// a new name, refused names, a static field's name), removing by an empty
// value and by the delete button, and the data block pop-up (subclasses in,
// sibling classes out, a class that does not exist). With the warnings.
exec("./lib/common.cs");

new GuiInspector(Insp) { extent = "204 400"; };
Content.add(Insp);

function dynamicGroup() { return Insp.getObject(Insp.getCount() - 1); }
function dynamicRows() {
  %stack = dynamicGroup().getObject(0);
  %line = "";
  for (%i = 0; %i < %stack.getCount(); %i++) {
    %row = %stack.getObject(%i);
    if (%row.getClassName() $= "GuiInspectorDynamicField")
      %line = %line @ " " @ %row.getObject(0).getText() @ "=" @ %row.getObject(2).getText();
    else
      %line = %line @ " [" @ %row.getClassName() @ "]";
  }
  return %line;
}
// The row of a dynamic field, by its rename box's name.
function dynRow(%name) {
  %box = "IE_GuiTextEditCtrl_" @ Insp.getInspectObject() @ "_" @ %name @ "_Rename";
  return isObject(%box) ? %box.getParent() : 0;
}

echo("-- rows sorted by name ignoring case, the add row last");
new ScriptObject(Bag) { b = "2"; A = "1"; zeta = "z"; };
Insp.inspect(Bag);
echo("rows:", dynamicRows());
echo("group class ", dynamicGroup().getClassName(), ", add button ", zAddButton.getParent().getParent() == dynamicGroup().getObject(0));

echo("-- adding to an object without dynamic fields");
new ScriptObject(Empty);
Insp.inspect(Empty);
dynamicGroup().addDynamicField();
dynamicGroup().addDynamicField();
echo("rows:", dynamicRows());
echo("fields: ", Empty.dynamicField, " ", Empty.dynamicField001);

echo("-- every name taken");
new ScriptObject(Full) { dynamicField = "x"; };
for (%i = 1; %i <= 99; %i++)
  Full.setFieldValue("dynamicField" @ (%i < 10 ? "00" : "0") @ %i, "v" @ %i);
Insp.inspect(Full);
%before = Full.getDynamicFieldCount();
dynamicGroup().addDynamicField();
echo("fields still ", Full.getDynamicFieldCount() == %before, " (", %before, ")");

echo("-- renaming");
new ScriptObject(Ren) { x = "5"; keep = "k"; };
Insp.inspect(Ren);
dynRow("keep").renameField("KEEP");
echo("other case does nothing:", dynamicRows());
dynRow("x").renameField("y");
echo("x renamed y: y=", Ren.y, " x=\"", Ren.x, "\"; count ", Ren.getDynamicFieldCount());
dynRow("x").apply("ignored");
echo("the renamed row writes y:");
%row = dynRow("x");
%row.getObject(2).setText("6");
%row.getObject(2).forceValidateText();
echo("  y=", Ren.y, " x=\"", Ren.x, "\"");
%row.renameField("");
%row.renameField("two words");
%row.renameField("1st");
%row.renameField("a\"b");
echo("refused names leave y=", Ren.y);

echo("-- a static field's name is not a dynamic field");
new InspectorTestThing(Th) { thingCount = 1; };
Th.extra = "8";
Insp.inspect(Th);
dynRow("extra").renameField("thingCount");
echo("extra=", Th.extra);

echo("-- an empty value removes the field; the rebuild drops its row");
new ScriptObject(Drop) { gone = "1"; stay = "2"; };
Insp.inspect(Drop);
%row = dynRow("gone");
%row.getObject(2).setText("");
%row.apply("");
echo("gone=\"", Drop.gone, "\" count ", Drop.getDynamicFieldCount());
%row.renameField("again");
dynamicGroup().inspectGroup();
echo("rows:", dynamicRows());

echo("-- escapes collapse; the copy keeps 1023 bytes");
%row = dynRow("stay");
%row.getObject(2).setText("a\\tb");
%row.apply("a\\tb");
echo("stay has a tab: ", strpos(Drop.stay, "\t") == 1);
%long = "";
for (%i = 0; %i < 600; %i++)
  %long = %long @ "\xc3\xa9";
%row.getObject(2).setText(%long);
%row.apply("changed");
echo("two-byte characters cut on a boundary: ", strlen(Drop.stay), " bytes");

echo("-- the delete button");
%row = dynRow("stay");
echo("its picture: ", %row.getObject(1).iconBitmap);
%row.getObject(1).performClick();
echo("stay=\"", Drop.stay, "\"; rows:", dynamicRows());
echo("the clicked row outlives its command: ", isObject(%row));

echo("-- no target");
%group = dynamicGroup();
Drop.delete();
%group.addDynamicField();
echo("inspectGroup without a target: ", %group.inspectGroup());

echo("-- data block pop-up: the class and its subclasses, sorted");
datablock InspectorTestBlock(ZetaBlock) { note = "x"; };
datablock InspectorTestFastBlock(alphaFast) { note = "x"; };
datablock InspectorTestOtherBlock(Sibling) { note = "x"; };
datablock InspectorTestBlock(MidBlock) { note = "x"; };
datablock InspectorTestBlock(Nameless) { note = "x"; };
%nameless = Nameless.getId();
%nameless.setName("");
new InspectorTestThing(Holder) { thingBlock = "MidBlock"; };
Insp.inspect(Holder);
%pop = editOf(Insp, "GuiPopUpMenuCtrl", "thingBlock");
echo("entries ", %pop.size(), "; text ", %pop.getText());
echo("ZetaBlock ", %pop.findText("ZetaBlock"), ", alphaFast ", %pop.findText("alphaFast"),
     ", MidBlock ", %pop.findText("MidBlock"), ", Sibling ", %pop.findText("Sibling"));
// What picking an entry runs.
%pop.setText("alphaFast");
eval(%pop.command);
echo("picked: ", Holder.thingBlock, "; pop-up shows ", editOf(Insp, "GuiPopUpMenuCtrl", "thingBlock").getText());
%pop = editOf(Insp, "GuiPopUpMenuCtrl", "thingBlock");
echo("a block without a name is listed as its id: ", %pop.findText(%nameless));
%pop.setText(%nameless);
eval(%pop.command);
echo("picked by id: ", Holder.thingBlock == %nameless);

echo("-- a data block class that does not exist");
new InspectorTestLost(Lost);
Insp.inspect(Lost);
echo("entries ", editOf(Insp, "GuiPopUpMenuCtrl", "lostBlock").size());
echo("done");
quit();
