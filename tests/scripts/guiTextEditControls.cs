// The text edit, the numeric spin edit and the slider from script: the bound
// variable read on wake only and left alone by setText(""), an unknown denied
// sound, the spin edit's clamp, texts that are no number and formats it
// refuses, and the slider's clamp, AltCommand and edge ranges.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; canKeyFocus = 1; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
TestCanvas.add(Main);

echo("-- text edit: the bound variable");
$Name = "Ada";
new GuiTextEditCtrl(Name) { profile = "GuiDefaultProfile"; variable = "$Name"; extent = "100 20"; };
Main.add(Name);
echo("on wake: ", Name.getText());
$Name = "Grace";
echo("after the variable changed: ", Name.getText(), " (variable ", $Name, ")");
Name.setText("");
echo("setText(\"\"): [", Name.getText(), "], variable ", $Name);
Name.setText("Hopper");
echo("setText(Hopper): ", Name.getText(), ", variable ", $Name);
Name.setCursorPos(2);
echo("cursor ", Name.getCursorPos());
Name.setCursorPos(50);
echo("cursor past the end: ", Name.getCursorPos());
Name.setValue("h\xc3\xa9");
echo("value ", Name.getValue(), ", cursor ", Name.getCursorPos());

echo("-- text edit: denied sound");
%e = new GuiTextEditCtrl() { profile = "GuiDefaultProfile"; deniedSound = "NoSuchSound"; };
echo("deniedSound [", %e.deniedSound, "]");
%e.delete();

echo("-- spin edit");
new GuiTextEditSliderCtrl(Spin) { profile = "GuiDefaultProfile"; range = "0 10"; increment = 1; extent = "80 20"; };
Main.add(Spin);
%texts = "10 11 -2 abc nan inf 4.567";
for (%i = 0; %i < getWordCount(%texts); %i++) {
   %t = getWord(%texts, %i);
   Spin.setText(%t);
   echo("setText(", %t, "): ", Spin.getText());
}
Spin.format = "%s";
echo("format after %s: ", Spin.format);
Spin.format = "%1.0f%%";
Spin.setText("7.6");
echo("format %1.0f%%: ", Spin.getText());
Spin.range = "5 1";
Spin.setText("3");
echo("inverted range: ", Spin.getText());

echo("-- slider");
function Slider::report(%this) { echo("  AltCommand, value ", %this.getValue(), ", variable ", $SliderVar); }
new GuiSliderCtrl(Slider) { profile = "GuiDefaultProfile"; extent = "100 20"; range = "0 10"; ticks = 9;
   variable = "$SliderVar"; altCommand = "Slider.report();"; };
Main.add(Slider);
echo("value on wake ", Slider.getValue(), ", variable ", $SliderVar);
%values = "20 -5 3.7 nan";
for (%i = 0; %i < getWordCount(%values); %i++) {
   %v = getWord(%values, %i);
   echo("setValue(", %v, ")");
   Slider.setValue(%v);
}
Slider.ticks = 0;
Slider.setValue(3.33);
Slider.range = "2 2";
Slider.setValue(7);
Slider.range = "0 1";
Slider.value = "nan";
echo("value field nan: ", Slider.getValue());
Main.delete();
quit();
