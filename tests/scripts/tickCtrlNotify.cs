// The script notify control: each flag raises its callback, in order, after
// the base control's own work; flags off or callbacks not defined stay quiet.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
new GuiControlProfile(FocusProfile) { canKeyFocus = 1; tab = 1; };
new GuiControlProfile(NoFocusProfile) { canKeyFocus = 0; };

function Watch::onResize(%this) { echo("  ", %this.getName(), " onResize ", %this.getExtent()); }
function Watch::onParentResized(%this) { echo("  ", %this.getName(), " onParentResized ", %this.getExtent()); }
function Watch::onChildAdded(%this, %child) { echo("  ", %this.getName(), " onChildAdded ", %child.getName()); }
// The child is on its way out: its id is what is left to compare.
function Watch::onChildRemoved(%this, %child) {
  echo("  ", %this.getName(), " onChildRemoved, the kid: ", %child == $kidId);
}
function Watch::onChildResized(%this, %child) {
  echo("  ", %this.getName(), " onChildResized ", %child.getName(), " ", %child.getExtent());
}
function Watch::onGainFirstResponder(%this) { echo("  ", %this.getName(), " onGainFirstResponder"); }
function Watch::onLoseFirstResponder(%this) { echo("  ", %this.getName(), " onLoseFirstResponder"); }

new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) {
  profile = "GuiDefaultProfile";
  extent = "640 480";
  new GuiScriptNotifyCtrl(Watcher) {
    class = "Watch";
    profile = "FocusProfile";
    position = "10 10";
    extent = "200 100";
    horizSizing = "width";
    onResize = 1;
    onParentResized = 1;
    onChildAdded = 1;
    onChildRemoved = 1;
    onChildResized = 1;
    onGainFirstResponder = 1;
    onLoseFirstResponder = 1;
  };
  new GuiScriptNotifyCtrl(Quiet) {
    class = "Watch";
    profile = "FocusProfile";
    position = "300 10";
  };
  new GuiScriptNotifyCtrl(Undefined) {
    profile = "FocusProfile";
    position = "400 10";
    onResize = 1;
    onGainFirstResponder = 1;
    onLoseFirstResponder = 1;
    onChildAdded = 1;
  };
};
TestCanvas.addGuiControl(Main);
echo("flags of Watcher: ", Watcher.onResize, Watcher.onChildAdded, Watcher.onGainFirstResponder,
     "; of Quiet: ", Quiet.onResize, Quiet.onChildAdded);

echo("-- resize");
Watcher.resize(10, 10, 250, 120);
echo("moved only:");
Watcher.resize(30, 40, 250, 120);
Watcher.setPosition(5, 5);
echo("below the minimum:");
Watcher.setExtent(1, 1);
echo("parent resized:");
Main.resize(0, 0, 700, 480);

echo("-- children");
new GuiControl(Kid) { profile = "GuiDefaultProfile"; extent = "20 20"; };
$kidId = Kid.getId();
Watcher.addGuiControl(Kid);
Kid.setExtent(30, 25);
Kid.setPosition(2, 2);
echo("moved kid, no size change:");
Kid.resize(4, 4, 30, 25);
echo("kid hidden:");
Kid.setVisible(false);
Kid.delete();
echo("quiet and undefined:");
Quiet.addGuiControl(new GuiControl(Other) { profile = "GuiDefaultProfile"; });
Undefined.addGuiControl(new GuiControl(Third) { profile = "GuiDefaultProfile"; });
Quiet.resize(300, 10, 90, 90);
Undefined.resize(400, 10, 90, 90);

echo("-- focus");
Watcher.makeFirstResponder(true);
echo("again:");
Watcher.setFirstResponder();
echo("focus to Quiet:");
Quiet.makeFirstResponder(true);
echo("back to Watcher, then to Undefined:");
Watcher.setFirstResponder();
Undefined.setFirstResponder();
echo("without key focus:");
Watcher.setProfile(NoFocusProfile);
Watcher.makeFirstResponder(true);
echo("key focus allowed again:");
Watcher.setProfile(FocusProfile);
Watcher.makeFirstResponder(true);

echo("-- tick control");
new GuiTickCtrl(Ticker) { profile = "GuiDefaultProfile"; };
Ticker.setProcessTicks(false);
Ticker.setProcessTicks();
echo("tick control made: ", Ticker.getClassName());
Main.delete();
quit();
