// needs-display
// Content changes on the canvas: the old content goes back to GuiGroup and
// sleeps, dialogs of other layers stay, the same content again does
// nothing, and names that are not controls change nothing.
function onExit() {}

function GuiControl::onWake(%this) { echo("  wake ", %this.getName()); }
function GuiControl::onSleep(%this) { echo("  sleep ", %this.getName()); }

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
createCanvas("Canvas Content");

new GuiControl(Title) { extent = "320 240"; new GuiControl(TitleLogo) { horizSizing = "center"; extent = "100 50"; }; };
new GuiControl(Menu) { position = "5 5"; extent = "100 100"; };
new GuiControl(Overlay);

echo("-- first content");
Canvas.setContent(Title);
children();
echo(Title.getPosition(), " / ", Title.getExtent(), " / ", TitleLogo.getPosition());

echo("-- a dialog on layer 5 survives a new content");
Canvas.pushDialog(Overlay, 5);
Canvas.setContent(Menu);
children();
echo(Title.getGroup().getName(), " ", Title.isAwake(), " ", Menu.getExtent());

echo("-- the same content again");
Canvas.setContent(Menu);
children();

echo("-- back to the first");
Canvas.setContent(Title);
children();

echo("-- not controls");
Canvas.setContent("");
Canvas.setContent(NoSuchScreen);
Canvas.setContent(GuiDefaultProfile);
Canvas.setContent(Canvas);
children();
echo("content is still ", Canvas.getContent() == Title.getId());
quit();
