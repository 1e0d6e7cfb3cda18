// needs-display
// Dialogs and layers on the canvas from script: push and pop in layer order,
// popping a layer, the content control among them, the dialog callbacks,
// and controls that cannot be pushed.
function onExit() {}

function GuiControl::onDialogPush(%this) { echo("  pushed ", %this.getName()); }
function GuiControl::onDialogPop(%this) { echo("  popped ", %this.getName()); }

// The canvas's children, bottom to top.
function children()
{
   %s = "";
   for (%i = 0; %i < Canvas.getCount(); %i++)
      %s = %s @ " " @ Canvas.getObject(%i).getName();
   echo("  canvas:" @ %s);
}

// The video layer calls this after a mode change.
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
echo("createCanvas: " @ createCanvas("Canvas Dialogs"));
echo("content: " @ Canvas.getContent());

new GuiControl(Main);
new GuiControl(Settings);
new GuiControl(Confirm);
new GuiControl(Help);
new GuiControl(Toast);

echo("-- content");
Canvas.setContent(Main);
echo(Canvas.getContent() == Main.getId(), " ", Main.isAwake(), " ", Main.getExtent());
children();

echo("-- dialogs by layer, then by push");
Canvas.pushDialog(Settings, 1);
Canvas.pushDialog(Confirm, 1);
Canvas.pushDialog(Help);
Canvas.pushDialog(Toast, 3);
children();
// A frame fits every layer to the window.
echo("before a frame: ", Confirm.getPosition(), " ", Confirm.getExtent());
Canvas.repaint();
echo("after a frame: ", Confirm.getPosition(), " ", Confirm.getExtent());

echo("-- popping");
Canvas.popLayer(1);
children();
Canvas.popDialog(Settings);
children();
Canvas.popDialog(Settings);
children();
Canvas.popLayer(2);
children();
echo(Settings.getGroup().getName(), " ", Settings.isAwake());

echo("-- a plain pop takes layer 0's top-most control");
Canvas.popDialog();
children();
Canvas.popDialog();
children();
echo("content: " @ Canvas.getContent());
Canvas.popLayer(3);
children();
Canvas.popDialog();
children();

echo("-- not controls");
Canvas.pushDialog(NoSuchDialog);
Canvas.pushDialog(GuiDefaultProfile, 1);
Canvas.popDialog(NoSuchDialog);
children();
quit();
