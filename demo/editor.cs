// Skidlark HD example project: the GUI editor.
// F10 opens it over the screen that is showing: the screen sits in a
// scrolled editing area with rulers above and left of it, under a menu bar.
// A click selects a control, a drag moves it, its knobs size it; the class
// list and Add create a control; the arrow keys nudge the selection by the
// grid (Shift by one pixel); Ctrl+S and Ctrl+O save and load the selection
// as "selection.gui" in the player's data folder; Delete trashes it. The
// inspector beside the screen shows the selected control's fields while it
// is the only one selected, and writes a value entered in a row. F10 again
// puts the screen back, edits kept.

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

// ---------------------------------------------------------------------------
// The inspector's looks: groups are rollouts with a blue header, rows a
// caption left of a white box.
new GuiControlProfile(EditorInspectorAreaProfile)
{
   opaque = true;
   fillColor = "228 230 236 255";
   border = 1;
   borderColor = "90 90 100 255";
   modal = true;
};

new GuiControlProfile(GuiTransparentProfile)
{
   modal = true;
};

new GuiControlProfile(GuiInspectorGroupProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 13;
   fontColor = "250 250 250";
   justify = "left";
   textOffset = "6 0";
   bitmap = "pictures/rollout";
   modal = true;
};

new GuiControlProfile(GuiInspectorFieldProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "20 24 40";
   modal = true;
};

new GuiControlProfile(GuiInspectorTextEditProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "20 24 40";
   fontColorHL = "250 250 250";
   fontColorNA = "130 130 140";
   fontColorSEL = "250 250 250";
   cursorColor = "20 24 40";
   opaque = true;
   fillColor = "250 250 252 255";
   fillColorHL = "60 90 170 255";
   fillColorNA = "228 230 236 255";
   border = 1;
   borderColor = "150 154 166 255";
   borderColorHL = "60 90 170 255";
   textOffset = "2 1";
   canKeyFocus = true;
   modal = true;
};

new GuiControlProfile(GuiInspectorTextEditRightProfile : GuiInspectorTextEditProfile)
{
   justify = "right";
};

// Pop-ups of enumerations and profiles, and their open lists.
new GuiControlProfile(InspectorTypeEnumProfile : GuiInspectorTextEditProfile)
{
   fontColorNA = "20 24 40";
   fillColorNA = "250 250 252 255";
   fillColorHL = "200 208 232 255";
   fontColorHL = "250 250 250";
   borderColorNA = "150 154 166 255";
   borderColor = "20 24 40 255";
};

new GuiControlProfile(InspectorTypeCheckboxProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "20 24 40";
   bitmap = "pictures/checkbox";
   canKeyFocus = true;
   modal = true;
};

// The "..." buttons of file name and colour rows.
new GuiControlProfile(GuiInspectorTypeFileNameProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "20 24 40";
   fontColorHL = "250 250 250";
   opaque = true;
   fillColor = "206 208 216 255";
   fillColorHL = "60 90 170 255";
   border = 1;
   borderColor = "20 24 40 255";
   justify = "center";
   modal = true;
};

// The add and delete buttons of dynamic fields: the icon alone, on a light
// box under the pointer. The delete buttons take the icon buttons' own
// profile.
new GuiControlProfile(GuiIconButtonProfile)
{
   fontType = "DejaVu Sans";
   fontSize = 12;
   fontColor = "20 24 40";
   fillColor = "200 208 232 255";
   fillColorNA = "0 0 0 0";
   borderColor = "150 154 166 255";
   borderColorNA = "0 0 0 0";
   modal = true;
};

new GuiControlProfile(EditorButton : GuiIconButtonProfile)
{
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

   // The inspector of the selected control, beside the screen. It takes the
   // scroll control's width less the bar and 4 pixels.
   new GuiScrollCtrl(EditorInspectorScroll)
   {
      profile = "EditorInspectorAreaProfile";
      horizSizing = "left";
      vertSizing = "height";
      position = "604 88";
      extent = "196 512";
      hScrollBar = "alwaysOff";
      vScrollBar = "dynamic";

      new GuiInspector(EditorInspector)
      {
         profile = "GuiTransparentProfile";
         position = "0 0";
         extent = "176 20";
      };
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
   editorInspect(%ctrl);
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
// The inspector shows the selected control while it is the only one; with
// none or several selected it is empty. An edit typed into a row and
// entered is written to the control at once.
function editorInspect(%ctrl)
{
   if (isObject(%ctrl) && GuiEditor.getSelected().getCount() == 1)
      editorShowInInspector(%ctrl);
   else
      EditorInspector.inspect(0);
}

// Inspecting the control shown already only refreshes its values.
function editorShowInInspector(%ctrl)
{
   %new = EditorInspector.getInspectObject() != %ctrl.getId();
   EditorInspector.inspect(%ctrl);
   if (%new)
   {
      editorInspectorFold();
      echo("Editor inspects " @ editorName(%ctrl));
   }
}

// The groups that every control has start closed, so that a control's own
// fields show first; a click on a group's header opens or closes it, and
// the next control inspected shows the groups as they were left.
$EditorInspector::closed["SimBase"] = true;
$EditorInspector::closed["Namespace Linking"] = true;
$EditorInspector::closed["Gui Editing"] = true;
$EditorInspector::closed["GuiControl"] = true;
$EditorInspector::closed["ToolTip"] = true;
$EditorInspector::closed["Localization"] = true;

function editorInspectorFold()
{
   for (%i = 0; %i < EditorInspector.getCount(); %i++)
   {
      %group = EditorInspector.getObject(%i);
      if ($EditorInspector::closed[%group.caption])
         %group.instantCollapse();
   }
   EditorInspectorScroll.scrollToTop();
}

function GuiInspectorGroup::onCollapsed(%this)
{
   $EditorInspector::closed[%this.caption] = true;
}

function GuiInspectorGroup::onExpanded(%this)
{
   $EditorInspector::closed[%this.caption] = false;
}

function GuiEditor::onSelect(%this, %ctrl)
{
   editorInspect(%ctrl);
}

function GuiEditor::onClearSelected(%this)
{
   EditorInspector.inspect(0);
}

// A move or a nudge shows the new position.
function GuiEditor::onSelectionMoved(%this, %ctrl)
{
   editorInspect(%ctrl);
}

// Shift+click takes a control out of the selection; this comes before it
// leaves, so with two selected the other one is shown.
function GuiEditor::onRemoveSelected(%this, %ctrl)
{
   %set = %this.getSelected();
   if (%set.getCount() == 2)
      editorShowInInspector(%set.getObject(0) == %ctrl ? %set.getObject(1) : %set.getObject(0));
   else
      EditorInspector.inspect(0);
}

// An edit written by the inspector; a control with a text says it.
function GuiEditor::onControlInspectPostApply(%this, %ctrl)
{
   %text = %ctrl.text;
   echo("GuiEditor::onControlInspectPostApply " @ editorName(%ctrl) @ (%text $= "" ? "" : ": " @ %text));
}

// The "..." buttons of colour and file name rows open these dialogs.
exec("inspectorDialogs.cs");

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

$Editor::margin = 16;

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
   // The editor holds the screen with a margin round it: a rubber band
   // starts there even on a screen that its controls cover wholly (the
   // race's views).
   %m = $Editor::margin;
   GuiEditor.extent = getWord(%screen.extent, 0) + 2 * %m SPC getWord(%screen.extent, 1) + 2 * %m;
   GuiEditor.add(%screen);
   %screen.position = %m SPC %m;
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
   // Cleared while it is on the canvas: off it, inspect does nothing.
   EditorInspector.inspect(0);
   %screen = $Editor::screen;
   if (!isObject(%screen))
      %screen = MainScreen;
   %screen.position = "0 0";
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
