// What every inspector script test shares: the profiles the rows name, a
// canvas with a content control, and printing an inspector's groups and rows.
function onExit() {}

new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(GuiTransparentProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(GuiInspectorGroupProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(GuiInspectorFieldProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(GuiInspectorTextEditProfile) { fontType = "DejaVu Sans"; fontSize = 12; canKeyFocus = true; };
new GuiControlProfile(GuiInspectorTextEditRightProfile) { fontType = "DejaVu Sans"; fontSize = 12; canKeyFocus = true; justify = "right"; };
new GuiControlProfile(InspectorTypeEnumProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(InspectorTypeCheckboxProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(GuiInspectorTypeFileNameProfile) { fontType = "DejaVu Sans"; fontSize = 12; };

new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Content) { extent = "640 480"; };
TestCanvas.add(Content);

// An editor control's registered name with the target's id taken out.
function editorName(%ctrl, %target) {
  return strreplace(%ctrl.getName(), "_" @ %target.getId() @ "_", "_T_");
}

// One line per group, then one per row: the row's class and each child's
// class, name and value.
function dumpInspector(%insp) {
  %target = %insp.getInspectObject();
  for (%g = 0; %g < %insp.getCount(); %g++) {
    %grp = %insp.getObject(%g);
    echo("[" @ %grp.caption @ "] " @ %grp.getClassName());
    %stack = %grp.getObject(0);
    for (%r = 0; %r < %stack.getCount(); %r++) {
      %row = %stack.getObject(%r);
      %line = "  " @ %row.getClassName();
      for (%c = 0; %c < %row.getCount(); %c++) {
        %ctrl = %row.getObject(%c);
        %line = %line @ " | " @ %ctrl.getClassName();
        if (%ctrl.getName() !$= "")
          %line = %line @ " " @ editorName(%ctrl, %target);
        %line = %line @ " \"" @ %ctrl.getValue() @ "\"";
      }
      echo(%line);
    }
  }
}

// The row whose editor is registered under IE_<class>_<target>_<row>_Field.
function rowOf(%insp, %class, %rowName) {
  %edit = "IE_" @ %class @ "_" @ %insp.getInspectObject() @ "_" @ %rowName @ "_Field";
  if (!isObject(%edit))
    return 0;
  return %edit.getParent();
}

function editOf(%insp, %class, %rowName) {
  return "IE_" @ %class @ "_" @ %insp.getInspectObject() @ "_" @ %rowName @ "_Field";
}
