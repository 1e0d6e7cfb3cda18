// Buttons driven through their script methods in the real program, with no
// window: types and defaults, states, radio groups, commands and callbacks in
// the order they run.
function onExit() {}

function show(%b) {
  echo(%b.getName() @ ": value " @ %b.getValue() @ ", active " @ %b.isActive() @ ", text \"" @ %b.getText() @ "\"");
}

echo("-- defaults");
new GuiButtonBaseCtrl(Base);
new GuiButtonCtrl(Plain);
new GuiCheckBoxCtrl(Box);
new GuiRadioCtrl(Radio);
new GuiBorderButtonCtrl(Frame);
for (%i = 0; %i < 5; %i++) {
  %name = getWord("Base Plain Box Radio Frame", %i);
  echo(%name @ ": " @ %name.buttonType @ ", extent " @ %name.getExtent() @ ", text \"" @ %name.text @ "\", active " @ %name.isActive());
}

echo("-- push button: onClick, then the command with $ThisControl");
new GuiButtonCtrl(OkButton) { command = "echo(\"command of \" @ $ThisControl.getName());"; };
function OkButton::onClick(%this) { echo("onClick of " @ %this.getName()); }
OkButton.performClick();
echo("setStateOn does nothing to a push button");
OkButton.setStateOn(true);
show(OkButton);
echo("-- without a command the onAction callback runs");
new GuiButtonCtrl(NoCommand);
function NoCommand::onClick(%this) { echo("onClick"); }
function NoCommand::onAction(%this) { echo("onAction"); }
NoCommand.performClick();

echo("-- toggle button with a variable");
new GuiButtonCtrl(Flipper) { buttonType = "togglebutton"; variable = "$toggled"; command = "echo(\"toggle command, $toggled = \" @ $toggled);"; };
Flipper.performClick();
show(Flipper);
Flipper.performClick();
show(Flipper);
echo("setStateOn writes no variable and runs nothing");
Flipper.setStateOn("TRUE");
show(Flipper);
echo("$toggled = " @ $toggled);
echo("setValue writes the variable");
Flipper.setValue("true");
echo("$toggled = " @ $toggled);
echo("inactive: clicks and setStateOn change nothing; setValue still does");
Flipper.setActive(false);
Flipper.performClick();
Flipper.setStateOn(0);
show(Flipper);
Flipper.setValue(0);
show(Flipper);
echo("$toggled = " @ $toggled);

echo("-- radio groups are scoped to one parent");
new GuiControl(PanelA) {
  new GuiButtonCtrl(A1) { buttonType = "RadioButton"; command = "echo(\"A1 command\");"; };
  new GuiButtonCtrl(A2) { buttonType = "RadioButton"; command = "echo(\"A2 command\");"; };
  new GuiButtonCtrl(A3) { buttonType = "RadioButton"; groupNum = 5; };
  new GuiRadioCtrl(A4) { groupNum = 5; };
};
new GuiControl(PanelB) {
  new GuiButtonCtrl(B1) { buttonType = "RadioButton"; };
};
function radios() {
  echo("A1 " @ A1.getValue() @ " A2 " @ A2.getValue() @ " A3 " @ A3.getValue() @ " A4 " @ A4.getValue() @ " B1 " @ B1.getValue());
}
B1.performClick();
A1.performClick();
radios();
A2.performClick();
radios();
A3.performClick();
radios();
A4.performClick();
radios();
echo("setStateOn on a radio button turns off its group first");
A1.setStateOn(true);
radios();
A1.setStateOn(false);
radios();

echo("-- toolbox buttons are radio buttons");
new GuiControl(Palette) {
  new GuiToolboxButtonCtrl(Brush);
  new GuiToolboxButtonCtrl(Eraser);
};
echo("Brush: " @ Brush.buttonType @ ", extent " @ Brush.getExtent() @ ", min " @ Brush.getMinExtent() @ ", hovertime " @ Brush.hovertime);
Brush.performClick();
Eraser.performClick();
echo("Brush " @ Brush.getValue() @ " Eraser " @ Eraser.getValue());

echo("-- check box");
new GuiCheckBoxCtrl(Check) { variable = "$checked"; };
Check.performClick();
show(Check);
echo("$checked = " @ $checked);
Check.setStateOn(0);
show(Check);
Check.setStateOn(7);
show(Check);

echo("-- three-state check box");
new GuiCheckBoxCtrl(Tri) { useInactiveState = true; variable = "$tri"; command = "echo(\"tri command, $tri = \" @ $tri);"; };
function Tri::onClick(%this) { echo("Tri onClick"); }
function Tri::onAction(%this) { echo("never: no onAction for a three-state box"); }
Tri.setStateOn(-1);
show(Tri);
for (%i = 0; %i < 3; %i++) {
  Tri.performClick();
  show(Tri);
}
echo("-1 keeps the on value while the box shows inactive");
Tri.setStateOn(1);
Tri.setStateOn(-1);
show(Tri);
Tri.setActive(true);
show(Tri);
Tri.setStateOn(-1);
Tri.setStateOn("true");
show(Tri);
Tri.setStateOn("false");
show(Tri);

echo("-- text");
Plain.setText("Hello there");
show(Plain);
$noSuchString = -1;
Plain.setTextID("$noSuchString");
Plain.setTextID("$unsetVariable");
echo("textID \"" @ Plain.textID @ "\", text \"" @ Plain.getText() @ "\"");

echo("-- caption from the language table of the control's module");
%f = new FileStreamObject();
%f.open("lang/buttons.lng", "Write");
%f.writeString("Hello");
%f.writeString("Goodbye");
%f.close();
%f.delete();
new LangTable(ButtonStrings);
ButtonStrings.addLanguage("lang/buttons.lng", "English");
$I18N::buttonTest = ButtonStrings.getId();
new GuiControl(Localised) { langTableMod = "buttonTest"; new GuiButtonCtrl(Bye); };
$byeString = 1;
Bye.setTextID("$byeString");
echo("textID \"" @ Bye.textID @ "\", text \"" @ Bye.getText() @ "\"");
$pastTheEnd = 7;
Bye.setTextID("$pastTheEnd");
echo("textID \"" @ Bye.textID @ "\", text \"" @ Bye.getText() @ "\"");

echo("-- bad type names keep the console's enumeration handling");
new GuiButtonCtrl(Odd) { buttonType = "SpinButton"; };
echo("Odd: " @ Odd.buttonType);
quit();
