// Rows by console type: enumeration pop-ups (labels, each row its own
// element, a control's sizing), the profile pop-up, check boxes applying 1
// and 0, the file name and colour rows with their layout and browse calls,
// and browse functions the scripts do not define.
exec("./lib/common.cs");

new GuiInspector(Insp) { extent = "204 400"; };
Content.add(Insp);
new InspectorTestThing(Thing) { thingFile = "art/kart.png"; thingTint = "1 2 3 4"; thingShade = "0.5 0.25 0 1"; };

echo("-- each type names its row class");
Insp.inspect(Thing);
%fields = "thingModes0 thingLit thingFile thingTint thingShade thingBlock";
%classes = "GuiPopUpMenuCtrl GuiCheckBoxCtrl GuiTextEditCtrl";
for (%i = 0; %i < getWordCount(%fields); %i++) {
  %f = getWord(%fields, %i);
  %ctrl = 0;
  for (%j = 0; %j < getWordCount(%classes); %j++)
    if (isObject(editOf(Insp, getWord(%classes, %j), %f)))
      %ctrl = editOf(Insp, getWord(%classes, %j), %f);
  echo("  ", %f, ": ", %ctrl.getParent().getClassName(), " with ", %ctrl.getClassName());
}

echo("-- enumeration rows: labels from the table, each row its own element");
%pop = editOf(Insp, "GuiPopUpMenuCtrl", "thingModes1");
echo("entries ", %pop.size(), ": 0=", %pop.getTextById(0), " 1=", %pop.getTextById(1), " 2=", %pop.getTextById(2));
%pop.setText("Fast");
eval(%pop.command);
echo("modes ", Thing.thingModes[0], " ", Thing.thingModes[1], "; row shows ", editOf(Insp, "GuiPopUpMenuCtrl", "thingModes1").getText());
rowOf(Insp, "GuiPopUpMenuCtrl", "thingModes0").apply("Slow");
echo("modes ", Thing.thingModes[0], " ", Thing.thingModes[1]);

echo("-- a control's sizing: assigned by label, inspected again");
new GuiControl(Box) { extent = "50 50"; };
Content.add(Box);
Insp.inspect(Box);
%pop = editOf(Insp, "GuiPopUpMenuCtrl", "HorizSizing");
echo("entries ", %pop.size(), ", shows ", %pop.getText());
%pop.setText("center");
eval(%pop.command);
echo("horizSizing ", Box.horizSizing, "; shows ", editOf(Insp, "GuiPopUpMenuCtrl", "HorizSizing").getText());

echo("-- the profile pop-up lists every profile");
%pop = editOf(Insp, "GuiPopUpMenuCtrl", "Profile");
echo("entries ", %pop.size(), " of ", GuiDataGroup.getCount(), ", shows ", %pop.getText());
%pop.setText("GuiTransparentProfile");
eval(%pop.command);
echo("profile ", Box.profile);

echo("-- check boxes apply 1 and 0");
Insp.inspect(Thing);
%box = editOf(Insp, "GuiCheckBoxCtrl", "thingLit");
%box.performClick();
echo("enabled ", Thing.thingLit);
%box.performClick();
echo("enabled ", Thing.thingLit);

echo("-- browse rows: a 200-pixel row");
%edit = editOf(Insp, "GuiTextEditCtrl", "thingFile");
%row = %edit.getParent();
%button = %row.getObject(0);
echo("row ", %row.getPosition(), " ", %row.getExtent(), "; edit ", %edit.getPosition(), " ", %edit.getExtent(),
     "; button ", %button.getPosition(), " ", %button.getExtent(), " \"", %button.getText(), "\"");

echo("-- browse functions the scripts do not define: the click does nothing");
%button.performClick();
editOf(Insp, "GuiTextEditCtrl", "thingTint").getParent().getObject(0).performClick();

echo("-- browse calls get the value and the callback");
function getLoadFilename(%filter, %callback, %current) {
  echo("  getLoadFilename(", %filter, ", ", %callback $= (editOf(Insp, "GuiTextEditCtrl", "thingFile").getParent() @ ".apply"),
       ", ", %current, ")");
  eval(%callback @ "(\"art/other.png\");");
}
function getColorI(%current, %callback) {
  echo("  getColorI(", %current, ", ", %callback $= (editOf(Insp, "GuiTextEditCtrl", "thingTint").getParent() @ ".apply"), ")");
  eval(%callback @ "(\"9 8 7 6\");");
}
function getColorF(%current, %callback) {
  echo("  getColorF(", %current, ")");
}
%button.performClick();
echo("file ", Thing.thingFile, "; shows ", editOf(Insp, "GuiTextEditCtrl", "thingFile").getText());
editOf(Insp, "GuiTextEditCtrl", "thingTint").getParent().getObject(0).performClick();
echo("tint ", Thing.thingTint);
editOf(Insp, "GuiTextEditCtrl", "thingShade").getParent().getObject(0).performClick();
echo("the next click passes the new value:");
%button.performClick();
echo("done");
quit();
