// Names and values that would be script if spliced into a command: dynamic
// field names for the delete button, the rename box and a renamed row's
// value editor, and values passed to the browse functions. Each must reach
// exactly the field or the function, and $hacked must stay unset.
exec("./lib/common.cs");

new GuiInspector(Insp) { extent = "204 400"; };
Content.add(Insp);
$hacked = "";

$nasty[0] = "x\";$hacked=1;//";
$nasty[1] = "a;$hacked=2;";
$nasty[2] = "back\\slash\\\";$hacked=3;//";
$nasty[3] = "new\nline\";$hacked=4;\n//";
$nasty[4] = "//$hacked=5;";
$nastyCount = 5;

function rowNamed(%name) {
  %group = Insp.getObject(Insp.getCount() - 1);
  %stack = %group.getObject(0);
  for (%i = 0; %i < %stack.getCount(); %i++) {
    %row = %stack.getObject(%i);
    if (%row.getClassName() $= "GuiInspectorDynamicField" && %row.getObject(0).getText() $= %name)
      return %row;
  }
  return 0;
}

echo("-- the delete button removes exactly its field");
new ScriptObject(Nasty);
for (%i = 0; %i < $nastyCount; %i++)
  Nasty.setFieldValue($nasty[%i], "value" @ %i);
Nasty.setFieldValue("plain", "p");
Insp.inspect(Nasty);
for (%i = 0; %i < $nastyCount; %i++) {
  %row = rowNamed($nasty[%i]);
  %before = Nasty.getDynamicFieldCount();
  %row.getObject(1).performClick();
  echo("  ", %i, ": row found ", %row != 0, ", field gone ", Nasty.getFieldValue($nasty[%i]) $= "",
       ", one fewer ", Nasty.getDynamicFieldCount() == %before - 1, ", hacked \"", $hacked, "\"");
}
echo("plain stays: ", Nasty.plain);

echo("-- the rename box: refused names, and a name with script in it renamed");
for (%i = 0; %i < $nastyCount; %i++)
  Nasty.setFieldValue($nasty[%i], "value" @ %i);
Insp.inspect(Nasty);
%box = rowNamed("plain").getObject(0);
for (%i = 0; %i < $nastyCount; %i++) {
  %box.setText($nasty[%i]);
  %box.forceValidateText();
}
echo("plain still ", Nasty.plain, ", hacked \"", $hacked, "\"");
%row = rowNamed($nasty[0]);
%row.renameField("clean");
echo("clean=", Nasty.clean, ", old gone ", Nasty.getFieldValue($nasty[0]) $= "");

echo("-- the renamed row assigns by name, the value passed as it stands");
%edit = %row.getObject(2);
for (%i = 0; %i < $nastyCount; %i++) {
  %edit.setText($nasty[%i]);
  %edit.forceValidateText();
  echo("  ", %i, ": exact ", Nasty.clean $= $nasty[%i], ", hacked \"", $hacked, "\"");
}

echo("-- dynamic values are stored (escapes collapsed), never run");
Insp.inspect(Nasty);
%row = rowNamed("plain");
for (%i = 0; %i < $nastyCount; %i++) {
  %row.getObject(2).setText($nasty[%i]);
  %row.apply($nasty[%i]);
  echo("  ", %i, ": stored ", Nasty.plain $= collapseEscape($nasty[%i]), ", hacked \"", $hacked, "\"");
}

echo("-- browse buttons pass the value as it stands");
function getLoadFilename(%filter, %callback, %current) { $got = %current; }
function getColorI(%current, %callback) { $got = %current; }
new InspectorTestThing(Thing);
Insp.inspect(Thing);
%fileRow = editOf(Insp, "GuiTextEditCtrl", "thingFile").getParent();
%tintRow = editOf(Insp, "GuiTextEditCtrl", "thingTint").getParent();
for (%i = 0; %i < $nastyCount; %i++) {
  %fileRow.apply($nasty[%i]);
  $got = "";
  %fileRow.getObject(0).performClick();
  %file = $got $= $nasty[%i];
  %tintRow.apply($nasty[%i]);
  $got = "";
  %tintRow.getObject(0).performClick();
  echo("  ", %i, ": file ", %file, ", colour ", $got $= $nasty[%i], ", hacked \"", $hacked, "\"");
}
echo("done");
quit();
