// Deletions that the GUI starts, in a window: controls need the canvas, and
// some paths only input reaches (played with xdotool, see probes.cs). Uses
// the helpers of deletionProbes.cs.
exec("./deletionProbes.cs");
new GuiControlProfile(DelNoPiecesProfile : GuiDefaultProfile) { bitmap = "noSuchPieces"; };

// A dialog on the screen holding the probe's controls: the group victim.
function delDialog() {
  %d = new GuiControl() { position = "10 10"; extent = "300 200"; };
  Screen.add(%d);
  $top = %d;
  $pv["group"] = %d;
  return %d;
}

// ---- inspectors and trees -----------------------------------------------------------
// The inspector drops its "General" group when the object has no field for it.
function GuiInspectorGroup::onRemove(%this) { strike("onRemove"); }
function delInspector() {
  %i = new GuiInspector() { position = "0 0"; extent = "200 300"; };
  delDialog().add(%i);
  $pv["owner"] = %i;
  $extra = new ScriptObject();
  return %i;
}
addProbe("inspectorGeneral", "group owner");
function probe_inspectorGeneral() {
  %i = delInspector();
  armOn("onRemove");
  %i.inspect($extra);
}
// Inspecting another object retires the groups shown: each goes by an event
// of its own, the next one after it.
addProbe("inspectorRetire", "owner next");
function probe_inspectorRetire() {
  %i = delInspector();
  %i.inspect(%i);
  $pv["next"] = %i.getObject(1);
  armOn("onRemove");
  %i.inspect($extra);
}

addProbe("treeDeleteRows", "group owner next");
function probe_treeDeleteRows() {
  %g = treeGroup(3);
  %t = new GuiTreeViewCtrl() { profile = ProbeTreeProfile; extent = "200 150"; MultipleSelections = 1;
    DeleteObjectAllowed = 1; };
  delDialog().add(%t);
  $pv["owner"] = %t;
  $pv["group"] = %g;
  %t.open(%g);
  // The group's rows are made as it is shown open.
  %t.expandItem(%t.getFirstRootItem());
  %t.buildVisibleTree(true);
  for (%i = 0; %i < 3; %i++)
    %t.selectItem(%t.findItemByObjectId(%g.getObject(%i)));
  armOn("onRemove");
  %t.deleteSelection();
}

// Controls that fail to wake are deleted once the whole tree is awake.
addProbe("wakeFailed", "group next");
function probe_wakeFailed() {
  %d = new GuiControl() { extent = "300 200"; };
  $top = %d;
  $pv["group"] = %d;
  for (%i = 0; %i < 3; %i++) {
    %b = new GuiBitmapBorderCtrl() { class = probedIf(%i == 0, "GuiBitmapBorderCtrl"); profile = DelNoPiecesProfile;
      extent = "20 20"; };
    %d.add(%b);
    if (%i == 1)
      $pv["next"] = %b;
  }
  armOn("onRemove");
  Screen.add(%d);
}

// ---- pop-ups, menus, bubbles, drags ----------------------------------------------------
// A pop-up's list is a background holding a scroll holding the list; the
// engine makes them, so their callbacks are those of their classes.
function GuiPopUpBackgroundCtrl::onRemove(%this) { strike("onRemove"); }
function delPopUp() {
  %p = new GuiPopUpMenuCtrl() { extent = "120 24"; };
  delDialog().add(%p);
  %p.add("one", 1);
  %p.add("two", 2);
  $pv["owner"] = %p;
  return %p;
}
addProbe("popUpForceClose", "group owner");
function probe_popUpForceClose() {
  %p = delPopUp();
  %p.forceOnAction();
  armOn("onRemove");
  %p.forceClose();
}
// A click beside the open list closes it from the background's own handler:
// the list controls go by an event once it is over.
addProbe("popUpClickAway", "group owner");
function probe_popUpClickAway() {
  %p = delPopUp();
  %p.forceOnAction();
  armOn("onRemove");
  input("mousemove --window W 600 460 sleep 0.1 click 1");
}
// The list's selection callback, as the list opens, deletes the scroll: the
// others go at once.
function GuiScrollCtrl::onAdd(%this) { $delLastScroll = %this; }
function GuiPopupTextListCtrl::onSelect(%this, %id, %text) {
  if ($delDropScroll && isObject($delLastScroll)) {
    $delDropScroll = false;
    $delLastScroll.delete();
  }
}
addProbe("popUpOpenDropped", "group owner");
function probe_popUpOpenDropped() {
  %p = delPopUp();
  %p.setSelected(1);
  $delDropScroll = true;
  armOn("onRemove");
  %p.forceOnAction();
  $delDropScroll = false;
}

// A menu's drop-down goes by an event after the click that chose an item.
function GuiMenuBackgroundCtrl::onRemove(%this) { strike("onRemove"); }
addProbe("menuBarRetire", "group owner");
function probe_menuBarRetire() {
  %m = new GuiMenuBar() { extent = "300 20"; };
  delDialog().add(%m);
  $pv["owner"] = %m;
  %m.addMenu("File", 1);
  %m.addMenuItem("File", "Open", 1);
  armOn("onRemove");
  input(away() SPC "mousemove --window W 25 20 sleep 0.1 click 1 sleep 0.2 mousemove --window W 40 42 sleep 0.2" SPC
        "click 1 sleep 0.1");
}

// A bubble's dialog, pushed by a click on it, is deleted by the next.
function GuiControl::onRemove(%this) { strike("onRemove"); }
addProbe("bubblePop", "group owner");
function probe_bubblePop() {
  %b = new GuiBubbleTextCtrl() { position = "10 10"; extent = "100 20"; text = "bubble"; };
  delDialog().add(%b);
  $pv["owner"] = %b;
  input(away() SPC "mousemove --window W 40 30 click 1 sleep 0.3");
  schedule(10, 0, "armAfterInput", $inputsAsked, "mousemove --window W 40 30 click 1 sleep 0.1");
}
// Arms once the inputs asked so far were played, then plays the next.
function armAfterInput(%asked, %steps) {
  if (inputsPlayed() < %asked) {
    schedule(10, 0, "armAfterInput", %asked, %steps);
    return;
  }
  armOn("onRemove");
  input(%steps);
}

// A carrier that deletes itself when the mouse lets it go.
addProbe("dragDropped", "group next");
function probe_dragDropped() {
  %d = delDialog();
  %target = new GuiControl() { extent = "200 150"; };
  %d.add(%target);
  $pv["next"] = %target;
  %carrier = new GuiDragAndDropControl() { class = pc("GuiDragAndDropControl"); position = "10 10"; extent = "40 40";
    deleteOnMouseUp = 1; };
  %carrier.add(new GuiControl() { profile = ProbeLoadProfile; extent = "40 40"; });
  %d.add(%carrier);
  armOn("onRemove");
  input(away() SPC "mousemove --window W 30 30 mousedown 1 sleep 0.1 mousemove --window W 100 100 sleep 0.1" SPC
        "mousemove --window W 120 120 sleep 0.1 mouseup 1");
}
