// What the engine points at beyond a call, in a window: the object is
// deleted (by script, with no callback involved), then the next input or
// frame comes. Real input through xdotool: the window's coordinates are the
// canvas's.
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; border = 1; opaque = 1; modal = 1; };
new GuiControlProfile(KeptTextProfile : GuiDefaultProfile) { canKeyFocus = 1; tab = 1; };
new GuiControlProfile(KeptWindowProfile : GuiDefaultProfile) { bitmap = "pieces"; };
new GuiControlProfile(KeptTreeProfile : KeptTextProfile) { bitmap = "pieces"; };
createCanvas("Probes");
new GuiControl(Screen) { extent = "640 480"; };
Canvas.setContent(Screen);

// A click on the bare screen first: it settles the mouse where nothing is.
function away() { return "mousemove --window W 620 470 click 1 sleep 0.1"; }

// A dialog the case builds on, deleted when the next case starts.
function dialog() {
  if (isObject($caseDialog))
    $caseDialog.delete();
  $caseDialog = new GuiControl() { extent = "640 480"; };
  Screen.add($caseDialog);
  return $caseDialog;
}

// ---- keyboard focus ---------------------------------------------------------
// Shift+Tab with a text edit and a window after it leaves the window
// recording the edit as its focus, outside its own subtree; the edit goes,
// then the window's title is clicked.
addCase("focusOutsideSubtree");
function case_focusOutsideSubtree() {
  %d = dialog();
  %d.add(new GuiTextEditCtrl(KeptEdit) { profile = KeptTextProfile; position = "10 10"; extent = "100 20"; });
  %d.add(new GuiWindowCtrl(KeptWindow) { profile = KeptWindowProfile; position = "200 100"; extent = "200 150";
    text = "W2"; });
  // Clicking the window brings it in front of this one.
  %d.add(new GuiControl() { position = "500 400"; extent = "20 20"; });
  input(away() SPC "key --window W shift+Tab key --window W k");
  thenRun("focusOutsideSubtree2");
}
function focusOutsideSubtree2() {
  check(KeptEdit.getText() $= "k", "Shift+Tab did not focus the edit");
  KeptEdit.schedule(0, "delete");
  input("sleep 0.1 mousemove --window W 260 106 click 1");
  thenRun("focusOutsideSubtree3");
}
function focusOutsideSubtree3() {
  check(isObject(KeptWindow) && $caseDialog.getObject($caseDialog.getCount() - 1) == KeptWindow.getId(),
        "the click did not reach the window");
}

// The focused edit deleted by a schedule, then keys typed.
addCase("focusDeleted");
function case_focusDeleted() {
  dialog().add(new GuiTextEditCtrl(KeptEdit) { profile = KeptTextProfile; position = "10 10"; extent = "100 20"; });
  input(away() SPC "mousemove --window W 40 20 click 1 key --window W k");
  thenRun("focusDeleted2");
}
function focusDeleted2() {
  check(KeptEdit.getText() $= "k", "the click did not focus the edit");
  KeptEdit.schedule(0, "delete");
  input("sleep 0.1 key --window W a b c Tab key --window W Return");
}

// ---- the mouse ----------------------------------------------------------------
// A slider holds the mouse from the press to the release; deleted in
// between, the drag and the release come.
addCase("captureDeleted");
function case_captureDeleted() {
  dialog().add(new GuiSliderCtrl(KeptSlider) { profile = GuiDefaultProfile; position = "10 10"; extent = "200 30";
    range = "0 10"; });
  input(away() SPC "mousemove --window W 100 25 mousedown 1");
  thenRun("captureDeleted2");
}
function captureDeleted2() {
  KeptSlider.delete();
  input("mousemove --window W 150 25 sleep 0.1 mousemove --window W 160 40 mouseup 1");
}

// The control under the mouse, and the one whose tooltip shows, deleted;
// then the mouse moves and frames are drawn.
addCase("hoverDeleted");
function case_hoverDeleted() {
  dialog().add(new GuiButtonCtrl(KeptButton) { profile = GuiDefaultProfile; position = "10 10"; extent = "100 30";
    text = "B"; tooltip = "a tip"; hovertime = 0; });
  input(away() SPC "mousemove --window W 50 25 sleep 0.2 mousemove --window W 52 26 sleep 0.2");
  thenRun("hoverDeleted2");
}
function hoverDeleted2() {
  Canvas.repaint();
  KeptButton.delete();
  Canvas.repaint();
  input("mousemove --window W 54 27 sleep 0.2 mousemove --window W 300 300 sleep 0.1");
}

// ---- selections ----------------------------------------------------------------
// A tree view browsing a group: the group's row selected, the group then
// deleted by script; then the Delete key and another click. The tree takes
// every key, the input's closing F12 (key code 98) too.
function KeptTree::onKeyDown(%this, %modifier, %key) {
  if (%key == 98)
    inputMarker(true);
}
addCase("treeSelectionDeleted");
function case_treeSelectionDeleted() {
  $keptBrowsed = new SimGroup();
  $keptBrowsed.add(new ScriptObject(KeptFirst));
  $keptBrowsed.add(new ScriptObject(KeptSecond));
  %t = new GuiTreeViewCtrl(KeptTree) { profile = KeptTreeProfile; position = "10 10"; extent = "200 150";
    MultipleSelections = 1; DeleteObjectAllowed = 1; };
  dialog().add(%t);
  %t.open($keptBrowsed);
  %t.buildVisibleTree(true);
  input(away() SPC "mousemove --window W 60 18 click 1");
  thenRun("treeSelectionDeleted2");
}
function treeSelectionDeleted2() {
  $keptBrowsed.delete();
  input("sleep 0.1 key --window W Delete sleep 0.1 mousemove --window W 60 18 click 1");
  thenRun("treeSelectionDeleted3");
}
function treeSelectionDeleted3() { check(!isObject(KeptFirst), "the group's member outlived it"); }

// ---- the scene a window draws ----------------------------------------------------
// The window drawing a scene deleted by the scene's onUpdateScene; a text
// object and a tile layer drawn after it in the same frame ask the scene
// for the window.
function KeptScene::onUpdateScene(%this) {
  if (!$keptDeleteWindow)
    return;
  $keptDeleteWindow = false;
  KeptSceneWindow.delete();
  $keptWindowGone = true;
}
addCase("renderingWindowDeleted");
function case_renderingWindowDeleted() {
  if (!isObject(KeptCells))
    datablock c2dImageMapDatablock(KeptCells) { imageName = "pieces"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };
  %w = new c2dSceneWindow(KeptSceneWindow) { position = "10 10"; extent = "200 200"; };
  dialog().add(%w);
  %s = new c2dSceneGraph(KeptSceneGraph) { class = KeptScene; UseUpdateCallback = 1; };
  %w.setSceneGraph(%s);
  %w.setCurrentCameraArea("0 0 200 200");
  new c2dTextObject() { scenegraph = %s; font = "DejaVu Sans"; fontSizes = "12"; Position = "100 100"; text = "text"; };
  %l = %s.getGlobalTileMap().createTileLayer(2, 2, 32, 32);
  %l.Size = "64 64";
  %l.Position = "100 60";
  %l.setStaticTile(0, 0, KeptCells, 0);
  %l.setStaticTile(1, 1, KeptCells, 1);
  $keptWindowGone = false;
  $keptDeleteWindow = true;
  Canvas.repaint();
  waitUntil("$keptWindowGone");
  thenRun("renderingWindowDeleted2");
}
function renderingWindowDeleted2() {
  // Frames go on; a new window shows the scene again.
  Canvas.repaint();
  %w = new c2dSceneWindow(KeptSceneWindow) { position = "10 10"; extent = "200 200"; };
  $caseDialog.add(%w);
  %w.setSceneGraph(KeptSceneGraph);
  %w.setCurrentCameraArea("0 0 200 200");
  Canvas.repaint();
  KeptSceneGraph.delete();
  Canvas.repaint();
}

// ---- the pop-up's open list ----------------------------------------------------------
// The list opened with the mouse; a script deletes the dialog that holds it
// (the top-most dialog on the canvas); then the pop-up is used.
addCase("popUpListDeleted");
function case_popUpListDeleted() {
  %p = new GuiPopUpMenuCtrl(KeptPopUp) { profile = GuiDefaultProfile; position = "10 10"; extent = "120 24"; };
  dialog().add(%p);
  %p.add("one", 1);
  %p.add("two", 2);
  input(away() SPC "mousemove --window W 60 22 click 1 sleep 0.2");
  thenRun("popUpListDeleted2");
}
function popUpListDeleted2() {
  %top = Canvas.getObject(Canvas.getCount() - 1);
  check(%top != Screen.getId(), "the list did not open");
  %top.delete();
  KeptPopUp.add("three", 3);
  KeptPopUp.clear();
  KeptPopUp.add("four", 4);
  KeptPopUp.forceClose();
  // It opens again; a change of screen closes it.
  input("mousemove --window W 60 22 click 1 sleep 0.2");
  thenRun("popUpListDeleted3");
}
function popUpListDeleted3() {
  check(Canvas.getObject(Canvas.getCount() - 1) != Screen.getId(), "the list did not open again");
  %top = Canvas.getObject(Canvas.getCount() - 1);
  %top.delete();
  Canvas.setContent(new GuiControl(KeptOtherScreen) { extent = "640 480"; });
  Canvas.setContent(Screen);
  KeptOtherScreen.delete();
}

// ---- the keys --------------------------------------------------------------------------
// The map the engine puts first deleted; keys still reach the others.
function keptKey(%down) {
  if (%down)
    $keptKeyPressed = true;
}
addCase("globalActionMapDeleted");
function case_globalActionMapDeleted() {
  dialog();
  check(isObject(GlobalActionMap), "no GlobalActionMap");
  GlobalActionMap.delete();
  $keptMap = new ActionMap();
  $keptMap.bind(keyboard, "x", "keptKey");
  $keptMap.push();
  $keptKeyPressed = false;
  input("key --window W x");
  waitUntil("$keptKeyPressed");
  thenRun("globalActionMapDeleted2");
}
function globalActionMapDeleted2() {
  $keptMap.pop();
  $keptMap.delete();
}

// The input manager (in the root group, so a script may delete it): input
// goes on without it.
addCase("inputManagerDeleted");
function case_inputManagerDeleted() {
  for (%i = 0; %i < RootGroup.getCount(); %i++)
    if (strstr(RootGroup.getObject(%i).getClassName(), "InputManager") >= 0)
      %manager = RootGroup.getObject(%i);
  if (isObject(%manager))
    %manager.delete();
  enableJoystick();
  disableJoystick();
  deactivateDirectInput();
  activateDirectInput();
  dialog().add(new GuiTextEditCtrl() { profile = KeptTextProfile; position = "10 10"; extent = "100 20"; });
  input(away() SPC "mousemove --window W 40 20 click 1 key --window W a b c");
}

// ---- the canvas -------------------------------------------------------------------------
// Deleted from a callback while setContent holds it, and made again at once:
// the old canvas is gone for the program when it is removed, not when its
// memory goes. Last: the window is made again.
function KeptSleeper::onSleep(%this) {
  if ($keptDeleteCanvas) {
    $keptDeleteCanvas = false;
    Canvas.delete();
    $keptRemade = createCanvas("Probes");
  }
}
addCase("canvasDeletedUnderHold");
function case_canvasDeletedUnderHold() {
  dialog().add(new GuiControl() { class = KeptSleeper; extent = "10 10"; });
  $keptDeleteCanvas = true;
  $keptRemade = false;
  Canvas.setContent(new GuiControl(KeptNextScreen) { extent = "640 480"; });
  check($keptRemade, "createCanvas was refused");
  check(isObject(Canvas), "no canvas once the hold ended");
  if (!isObject(Screen))
    new GuiControl(Screen) { extent = "640 480"; };
  if (isObject(Canvas)) {
    Canvas.setContent(Screen);
    Canvas.repaint();
  }
  if (isObject(KeptNextScreen))
    KeptNextScreen.delete();
}
