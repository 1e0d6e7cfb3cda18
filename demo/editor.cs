// Skidlark HD example project: the GUI editor.
// F10 opens it over the screen that is showing: the screen sits in a
// scrolled editing area with rulers above and left of it, under a menu bar.
// A click selects a control, a drag moves it, its knobs size it; the class
// list and Add create a control; the arrow keys nudge the selection by the
// grid (Shift by one pixel); Ctrl+S and Ctrl+O save and load the selection
// as "selection.gui" in the player's data folder; Delete trashes it. F10
// again puts the screen back, edits kept.

// Light chrome around the edited screen: the menus' drop-downs draw no
// backdrop of their own, so their rows are read against it.
new GuiControlProfile(EditorBackgroundProfile)
{
   opaque = true;
   fillColor = "206 208 216 255";
   border = 5;
   borderColor = "206 208 216 255";
   modal = true;
};

new GuiControlProfile(EditorHintProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "60 64 80";
   justify = "left";
};

// The editing area, in the game's own background colour.
new GuiControlProfile(EditorAreaProfile)
{
   opaque = true;
   fillColor = "24 40 88 255";
   border = 5;
   borderColor = "20 20 24 255";
   modal = true;
};

new GuiControlProfile(EditorCtrlProfile)
{
   modal = true;
};

// The editor takes the keyboard after a click (Delete, Backspace).
new GuiControlProfile(EditorEditProfile)
{
   modal = true;
   canKeyFocus = true;
};

new GuiControlProfile(EditorMenuProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "20 24 40";
   fontColorHL = "250 250 250";
   fontColorNA = "130 130 140";
   fontColorSEL = "250 250 250";
   opaque = true;
   fillColor = "220 220 228 255";
   fillColorHL = "60 90 170 255";
   border = 1;
   borderColor = "90 90 100 255";
   borderColorHL = "20 24 40 255";
   modal = true;
};

// Controls made with Add: seen on any screen, text in the menu's font.
new GuiControlProfile(EditorNewProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "20 24 40";
   opaque = true;
   fillColor = "200 208 232 255";
   border = 1;
   borderColor = "250 200 60 255";
   justify = "center";
   modal = true;
};

new GuiControlProfile(EditorToolProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "20 24 40";
   fontColorNA = "20 24 40";
   fillColorNA = "240 240 244 255";
   fontColorHL = "250 250 250";
   fontColorSEL = "250 250 250";
   opaque = true;
   fillColor = "220 220 228 255";
   fillColorHL = "60 90 170 255";
   border = 1;
   borderColor = "20 24 40 255";
   textOffset = "4 1";
   justify = "center";
   canKeyFocus = true;
   modal = true;
};

new GuiControl(EditorScreen)
{
   profile = "EditorBackgroundProfile";
   horizSizing = "width";
   vertSizing = "height";
   position = "0 0";
   extent = "800 600";

   new GuiMenuBar(EditorMenuBar)
   {
      profile = "EditorMenuProfile";
      horizSizing = "width";
      position = "0 0";
      extent = "800 22";
   };

   // The tools sit right of the edited screen, so that the menus' rows open
   // over the plain band under the bar.
   new GuiControlListPopUp(EditorClassList)
   {
      profile = "EditorToolProfile";
      horizSizing = "left";
      position = "604 26";
      extent = "140 22";
   };
   new GuiButtonCtrl(EditorAddButton)
   {
      profile = "EditorToolProfile";
      horizSizing = "left";
      position = "748 26";
      extent = "48 22";
      text = "Add";
      command = "editorAddControl();";
   };

   new GuiTextCtrl(EditorHint)
   {
      profile = "EditorHintProfile";
      horizSizing = "left";
      position = "604 50";
      extent = "196 18";
      text = "Arrows nudge, Shift+arrows by 1";
   };
   new GuiTextCtrl(EditorHint2)
   {
      profile = "EditorHintProfile";
      horizSizing = "left";
      position = "604 66";
      extent = "196 18";
      text = "Delete trashes, F10 closes";
   };

   new GuiEditorRuler(EditorTopRuler)
   {
      profile = "EditorCtrlProfile";
      horizSizing = "width";
      position = "21 76";
      extent = "578 20";
      refCtrl = "EditorScroll";
   };
   new GuiEditorRuler(EditorLeftRuler)
   {
      profile = "EditorCtrlProfile";
      vertSizing = "height";
      position = "0 97";
      extent = "20 502";
      refCtrl = "EditorScroll";
   };

   new GuiScrollCtrl(EditorScroll)
   {
      profile = "EditorAreaProfile";
      horizSizing = "width";
      vertSizing = "height";
      position = "20 96";
      extent = "580 504";
      hScrollBar = "dynamic";
      vScrollBar = "dynamic";

      new GuiEditCtrl(GuiEditor)
      {
         profile = "EditorEditProfile";
         position = "0 0";
         extent = "800 600";
      };
   };

   // Room for the inspector of the selected control, beside the screen.
   new GuiScrollCtrl(EditorInspectorScroll)
   {
      profile = "EditorAreaProfile";
      horizSizing = "left";
      vertSizing = "height";
      position = "604 88";
      extent = "196 512";
      hScrollBar = "alwaysOff";
      vScrollBar = "dynamic";
   };
};

// ---------------------------------------------------------------------------
// The menus. Ids: a menu's id is its place on the bar; in the Align menu an
// item's id is its justify mode; in the Grid menu, the grid size.
EditorMenuBar.addMenu("File", 1);
EditorMenuBar.addMenuItem("File", "Save selection", 1, "Ctrl S");
EditorMenuBar.addMenuItem("File", "Load selection", 2, "Ctrl O");
EditorMenuBar.addMenuItem("File", "-", 0);
EditorMenuBar.addMenuItem("File", "Close editor", 3, "F10");

EditorMenuBar.addMenu("Edit", 2);
EditorMenuBar.addMenuItem("Edit", "Delete", 1, "Delete");
EditorMenuBar.addMenuItem("Edit", "Select all", 2);
EditorMenuBar.addMenuItem("Edit", "Bring to front", 3);
EditorMenuBar.addMenuItem("Edit", "Push to back", 4);

EditorMenuBar.addMenu("Align", 3);
EditorMenuBar.addMenuItem("Align", "Left edges", 0);
EditorMenuBar.addMenuItem("Align", "Centres", 1);
EditorMenuBar.addMenuItem("Align", "Right edges", 2);
EditorMenuBar.addMenuItem("Align", "Top edges", 3);
EditorMenuBar.addMenuItem("Align", "Bottom edges", 4);
EditorMenuBar.addMenuItem("Align", "Even spacing", 7);
EditorMenuBar.setMenuItemSubmenuState("Align", "Even spacing", true);
EditorMenuBar.addSubmenuItem("Align", "Even spacing", "Vertical", 5);
EditorMenuBar.addSubmenuItem("Align", "Even spacing", "Horizontal", 6);

EditorMenuBar.addMenu("Grid", 4);
EditorMenuBar.addMenuItem("Grid", "Off", 0, "", 1);
EditorMenuBar.addMenuItem("Grid", "Grid of 4", 4, "", 1);
EditorMenuBar.addMenuItem("Grid", "Grid of 8", 8, "", 1);
EditorMenuBar.addMenuItem("Grid", "Grid of 16", 16, "", 1);

EditorClassList.command = "echo(\"Editor class chosen: \" @ EditorClassList.getText());";

// The grid the editor reads when it wakes.
if ($pref::GuiEditor::snap2gridsize $= "")
   $pref::GuiEditor::snap2gridsize = 8;
function editorGrid()
{
   return $pref::GuiEditor::snap2grid ? $pref::GuiEditor::snap2gridsize : 0;
}
function editorShowGrid()
{
   %size = editorGrid();
   if (%size == 4 || %size == 8 || %size == 16)
      EditorMenuBar.setMenuItemChecked("Grid", "Grid of " @ %size, true);
   else
      EditorMenuBar.setMenuItemChecked("Grid", "Off", true);
}
editorShowGrid();

function editorSetGrid(%size)
{
   $pref::GuiEditor::snap2grid = %size > 0;
   if (%size > 0)
      $pref::GuiEditor::snap2gridsize = %size;
   GuiEditor.setSnapToGrid(%size);
   editorShowGrid();
   echo("Editor grid: " @ %size);
}

function EditorMenuBar::onMenuItemSelect(%this, %menuId, %menuText, %itemId, %itemText)
{
   echo("EditorMenuBar::onMenuItemSelect " @ %menuText @ ": " @ %itemText);
   switch (%menuId)
   {
   case 1:
      if (%itemId == 1)
         editorSaveSelection();
      else if (%itemId == 2)
         editorLoadSelection();
      else if (%itemId == 3)
         closeEditor();
   case 2:
      if (%itemId == 1)
         GuiEditor.deleteSelection();
      else if (%itemId == 2)
         GuiEditor.selectAll();
      else if (%itemId == 3)
         GuiEditor.bringToFront();
      else if (%itemId == 4)
         GuiEditor.pushToBack();
   case 3:
      GuiEditor.justify(%itemId);
   case 4:
      editorSetGrid(%itemId);
   }
}

// ---------------------------------------------------------------------------
// What the editor reports.
function editorName(%ctrl)
{
   %name = %ctrl.getName();
   return %name $= "" ? %ctrl.getClassName() @ " " @ %ctrl.getId() : %name;
}

function GuiEditor::onAddSelected(%this, %ctrl)
{
   echo("GuiEditor::onAddSelected " @ editorName(%ctrl));
}

function GuiEditor::onPostEdit(%this, %set)
{
   for (%i = 0; %i < %set.getCount(); %i++)
   {
      %ctrl = %set.getObject(%i);
      echo("GuiEditor::onPostEdit " @ editorName(%ctrl) @ " at " @ %ctrl.position @ " extent " @ %ctrl.extent);
   }
}

function GuiEditor::onPostSelectionNudged(%this, %set)
{
   for (%i = 0; %i < %set.getCount(); %i++)
   {
      %ctrl = %set.getObject(%i);
      echo("GuiEditor::onPostSelectionNudged " @ editorName(%ctrl) @ " at " @ %ctrl.position);
   }
}

function GuiEditor::onTrashSelection(%this, %set)
{
   for (%i = 0; %i < %set.getCount(); %i++)
      echo("GuiEditor::onTrashSelection " @ editorName(%set.getObject(%i)));
}

function GuiEditor::onDelete(%this)
{
   echo("GuiEditor::onDelete");
}

function GuiEditor::onAddNewCtrl(%this, %ctrl)
{
   echo("GuiEditor::onAddNewCtrl " @ editorName(%ctrl) @ " in " @ editorName(%ctrl.getGroup()));
}

function GuiEditor::onAddNewCtrlSet(%this, %set)
{
   echo("GuiEditor::onAddNewCtrlSet " @ %set.getCount());
}

// ---------------------------------------------------------------------------
// Commands.

// A new control of the class chosen in the list, in the add set.
function editorAddControl()
{
   %class = EditorClassList.getText();
   if (%class $= "" || EditorClassList.findText(%class) < 0)
   {
      echo("Editor: choose a control class first.");
      return;
   }
   %ctrl = new (%class)()
   {
      profile = "EditorNewProfile";
      position = "16 16";
      extent = "120 40";
   };
   if (!isObject(%ctrl))
   {
      echo("Editor: a " @ %class @ " could not be made.");
      return;
   }
   GuiEditor.addNewCtrl(%ctrl);
}

function editorSaveSelection()
{
   %count = GuiEditor.getSelected().getCount();
   if (%count == 0)
   {
      echo("Editor: nothing selected to save.");
      return;
   }
   GuiEditor.saveSelection("selection.gui");
   echo("Editor: saved " @ %count @ " controls to selection.gui");
}

function editorLoadSelection()
{
   GuiEditor.loadSelection("selection.gui");
}

// Arrows nudge by the grid; with Shift by one pixel, whatever the grid.
function editorNudge(%dx, %dy)
{
   GuiEditor.moveSelection(%dx, %dy);
}
function editorFineNudge(%dx, %dy)
{
   GuiEditor.setSnapToGrid(0);
   GuiEditor.moveSelection(%dx, %dy);
   GuiEditor.setSnapToGrid(editorGrid());
}
function editorStep()
{
   %size = editorGrid();
   return %size > 0 ? %size : 1;
}
function editorLeft(%value) { if (%value) editorNudge(-editorStep(), 0); }
function editorRight(%value) { if (%value) editorNudge(editorStep(), 0); }
function editorUp(%value) { if (%value) editorNudge(0, -editorStep()); }
function editorDown(%value) { if (%value) editorNudge(0, editorStep()); }
function editorFineLeft(%value) { if (%value) editorFineNudge(-1, 0); }
function editorFineRight(%value) { if (%value) editorFineNudge(1, 0); }
function editorFineUp(%value) { if (%value) editorFineNudge(0, -1); }
function editorFineDown(%value) { if (%value) editorFineNudge(0, 1); }

new ActionMap(EditorKeys);
EditorKeys.bind(keyboard, left, editorLeft);
EditorKeys.bind(keyboard, right, editorRight);
EditorKeys.bind(keyboard, up, editorUp);
EditorKeys.bind(keyboard, down, editorDown);
EditorKeys.bind(keyboard, "shift left", editorFineLeft);
EditorKeys.bind(keyboard, "shift right", editorFineRight);
EditorKeys.bind(keyboard, "shift up", editorFineUp);
EditorKeys.bind(keyboard, "shift down", editorFineDown);

// ---------------------------------------------------------------------------
// Opening and closing.

function editorOpen()
{
   return $haveCanvas && EditorScreen.isAwake();
}

function openEditor()
{
   if (!$haveCanvas || editorOpen())
      return;
   %screen = Canvas.getContent();
   if (!isObject(%screen))
      return;
   $Editor::screen = %screen;
   Canvas.setContent(EditorScreen);
   // The editor is as large as the screen it holds, at its origin.
   GuiEditor.extent = %screen.extent;
   GuiEditor.add(%screen);
   %screen.position = "0 0";
   GuiEditor.setRoot(%screen);
   GuiEditor.setSnapToGrid(editorGrid());
   EditorKeys.push();
   GuiEditor.makeFirstResponder(true);
   // Buttons until another class is chosen.
   if (EditorClassList.getText() $= "")
      EditorClassList.setText("GuiButtonCtrl");
   echo("Editor open on " @ editorName(%screen) @ "; Add makes a " @ EditorClassList.getText() @ ".");
}

function closeEditor()
{
   if (!editorOpen())
      return;
   EditorKeys.pop();
   %screen = $Editor::screen;
   if (!isObject(%screen))
      %screen = MainScreen;
   Canvas.setContent(%screen);
   echo("Editor closed.");
}

// F10 opens the editor; while it is open, the menu's accelerator closes it.
function editorKey(%value)
{
   if (%value == 1)
      openEditor();
}
GlobalActionMap.bind(keyboard, F10, editorKey);
