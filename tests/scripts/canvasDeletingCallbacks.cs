// needs-display
// Script callbacks that delete controls while the GUI walks the tree: the
// control itself, its parent, siblings and children. Deleted controls are
// skipped, a walk ends where its own control is gone, and the canvas goes on.
function onExit() {}

// The video layer calls this after a mode change.
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
createCanvas("Deleting Callbacks");

function report(%names)
{
   %s = "";
   for (%i = 0; %i < getWordCount(%names); %i++)
   {
      %n = getWord(%names, %i);
      %s = %s @ " " @ %n @ (isObject(%n) ? (%n.isAwake() ? ":awake" : ":asleep") : ":gone");
   }
   echo("  " @ trim(%s));
}

function DeleteParentOnWake::onWake(%this) { echo("  wake ", %this.getName(), ", deleting its parent"); %this.getParent().delete(); }
function DeleteSelfOnWake::onWake(%this) { echo("  wake ", %this.getName(), ", deleting itself"); %this.delete(); }
function DeleteSiblingOnWake::onWake(%this) { echo("  wake ", %this.getName(), ", deleting ", %this.sibling); %this.sibling.delete(); }
function DeleteSelfOnSleep::onSleep(%this) { echo("  sleep ", %this.getName(), ", deleting itself"); %this.delete(); }
function DeleteParentOnSleep::onSleep(%this) { echo("  sleep ", %this.getName(), ", deleting its parent"); %this.getParent().delete(); }
function DeleteChildOnSleep::onSleep(%this) { echo("  sleep ", %this.getName(), ", deleting ", %this.child); %this.child.delete(); }
function GuiScriptNotifyCtrl::onParentResized(%this) { echo("  resized ", %this.getName(), ", deleting its parent"); %this.getParent().delete(); }
function DeleteSelfOnPush::onDialogPush(%this) { echo("  pushed ", %this.getName(), ", deleting itself"); %this.delete(); }

echo("-- onWake deletes the parent");
new GuiControl(Outer) {
   new GuiControl(Victim) {
      new GuiControl(Killer) { class = DeleteParentOnWake; };
      new GuiControl(After);
   };
   new GuiControl(Survivor);
};
Canvas.setContent(Outer);
report("Outer Victim Killer After Survivor");

echo("-- onWake deletes itself and a later sibling");
new GuiControl(Screen2) {
   new GuiControl(Self) { class = DeleteSelfOnWake; };
   new GuiControl(Early) { class = DeleteSiblingOnWake; sibling = "Late"; };
   new GuiControl(Late);
   new GuiControl(Kept);
};
Canvas.setContent(Screen2);
report("Screen2 Self Early Late Kept");

echo("-- onSleep deletes itself while the content changes");
new GuiControl(Screen3) { class = DeleteSelfOnSleep; new GuiControl(Inner3); };
Canvas.setContent(Screen3);
Canvas.setContent(new GuiControl(Screen4) { new GuiControl(Parent4) { new GuiControl(Child4) { class = DeleteParentOnSleep; }; new GuiControl(Other4); }; });
report("Screen3 Inner3");

echo("-- onSleep deletes the parent and a child");
new GuiControl(Screen5);
Canvas.setContent(Screen5);
report("Screen4 Parent4 Child4 Other4 Screen5");
new GuiControl(Holder) { class = DeleteChildOnSleep; child = "Held"; new GuiControl(Held); };
Screen5.add(Holder);
Screen5.remove(Holder);
report("Holder Held");
Holder.delete();

echo("-- a resize callback deletes the control being resized");
new GuiControl(Frame6) {
   new GuiScriptNotifyCtrl(Notify6) { onParentResized = true; };
   new GuiControl(Sibling6);
};
Screen5.add(Frame6);
Frame6.resize(0, 0, 200, 100);
report("Frame6 Notify6 Sibling6 Screen5");

echo("-- a pushed dialog deletes itself");
Canvas.pushDialog(new GuiControl(Dialog7) { class = DeleteSelfOnPush; }, 2);
report("Dialog7");
echo("canvas children: ", Canvas.getCount());

Canvas.repaint();
echo("done");
quit();
