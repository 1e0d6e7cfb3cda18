// GUI core from script: profiles, controls built in a tree, callbacks in
// order, the script methods, saving and the bad-input paths.
function onExit() {}

$GUI::fontCacheDirectory = "cache";

echo("-- profiles");
new GuiControlProfile(GuiDefaultProfile) {
  fillColor = "10 20 30 255";
  fontType = "DejaVu Sans";
  fontSize = 14;
  fontColor = "0 0 0 255";
};
new GuiControlProfile(PanelProfile) { border = 5; modal = 1; borderColor = "255 0 0"; };
new GuiControlProfile(ButtonProfile) { tab = 1; canKeyFocus = 1; modal = 1; };
echo("default copied: ", PanelProfile.fillColor);
echo("profile group: ", PanelProfile.getGroup().getName());

echo("-- callbacks");
function Dlg::onAdd(%this) { echo("  onAdd ", %this.getName()); }
function Dlg::onWake(%this) { echo("  onWake ", %this.getName()); }
function Dlg::onSleep(%this) { echo("  onSleep ", %this.getName()); }
function Dlg::onRemove(%this) { echo("  onRemove ", %this.getName()); }

new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) {
  class = "Dlg";
  profile = "PanelProfile";
  position = "0 0";
  extent = "640 480";
  new GuiControl(Inner) {
    class = "Dlg";
    profile = "PanelProfile";
    position = "100 50";
    extent = "200 100";
    horizSizing = "width";
    vertSizing = "top";
    new GuiControl(Ok) {
      class = "Dlg";
      profile = "ButtonProfile";
      position = "10 10";
      extent = "40 20";
      command = "echo(\"  command of \", $ThisControl.getName(), \" value \", $ThisControl.getValue());";
      altCommand = "echo(\"  alt command of \", $ThisControl.getName());";
      variable = "$okValue";
      tooltip = "Press me";
    };
  };
};
echo("group of Main: ", Main.getGroup().getName(), ", parent of Ok: ", Ok.getParent().getName());
echo("awake before: ", Main.isAwake());
TestCanvas.addGuiControl(Main);
echo("awake after: ", Main.isAwake(), " ", Ok.isAwake());

echo("-- geometry");
echo("position ", Inner.getPosition(), " extent ", Inner.getExtent(), " min ", Inner.getMinExtent());
Main.resize(0, 0, 740, 400);
echo("after parent resize: ", Inner.getPosition(), " ", Inner.getExtent());
Inner.setExtent(1, 1);
echo("min extent: ", Inner.getExtent());
Inner.setExtent(200, 100);
echo("center ", Inner.getCenter(), " global ", Ok.getGlobalPosition(), " global center ", Ok.getGlobalCenter());
Inner.setCenter(300, 300);
echo("after setCenter: ", Inner.getPosition());
Ok.setPositionGlobal(250, 300);
echo("after setPositionGlobal: ", Ok.getPosition());
echo("hit ", Main.findHitControl(265, 315) == Ok.getId(), " ", Main.findHitControl(5, 5) == Main.getId());
echo("point in Ok: ", Ok.pointInControl(60, 55), " ", Ok.pointInControl(5, 5));

echo("-- profiles at run time");
Ok.setProfile(NoSuchProfile);
echo("profile kept: ", Ok.profile);
Ok.profile = "AlsoMissing";
echo("unknown field value falls back: ", Ok.profile);
Ok.horizSizing = "sideways";
echo("bad sizing name: ", Ok.horizSizing);

echo("-- text controls");
new GuiControlProfile(NoFontProfile) { fontType = "../bad"; };
new GuiControlProfile(MissingPictureProfile) { bitmap = "nothere"; border = -2; };
new GuiTextCtrl(Label) { profile = "GuiDefaultProfile"; text = "Hello"; extent = "100 20"; };
new GuiTextCtrl(Broken) { profile = "NoFontProfile"; text = "Nobody sees this"; };
new GuiControl(Framed) { profile = "MissingPictureProfile"; };
Inner.addGuiControl(Label);
Inner.addGuiControl(Broken);
Inner.addGuiControl(Framed);
echo("label ", Label.getText(), " awake ", Label.isAwake(), "; broken gone: ", !isObject(Broken),
     "; framed awake: ", Framed.isAwake());
Label.setValue("Bye");
echo("label value ", Label.getValue());

echo("-- saving");
Ok.setCanSave(false);
%file = "saved.cs";
Main.save(%file);
%f = new FileObject();
%f.openForRead(%file);
%hasOk = 0;
%hasInner = 0;
while (!%f.isEOF()) {
  %line = %f.readLine();
  if (strstr(%line, "(Ok)") >= 0) %hasOk = 1;
  if (strstr(%line, "(Inner)") >= 0) %hasInner = 1;
}
%f.close();
%f.delete();
echo("saved Inner ", %hasInner, ", saved Ok ", %hasOk);

echo("-- sleep and remove");
GuiGroup.add(Main);
echo("awake after leaving canvas: ", Main.isAwake());
Main.delete();
echo("script file: ", fileName(TestCanvas.getScriptFile()));
quit();
