// The GUI editor's side controls in the real program: the control-class
// list (which classes, in what order) and the ruler's reference field.
function onExit() {}

new GuiControlProfile(GuiDefaultProfile) {};

new GuiControlListPopUp(ClassList) {};
echo("-- class list");
echo("has classes: ", ClassList.size() > 20);
%classes = "GuiControl GuiButtonCtrl GuiControlListPopUp GuiEditorRuler GuiCanvas GuiEffectCanvas GuiInputCtrl SimObject";
for (%i = 0; %i < getWordCount(%classes); %i++)
  echo(getWord(%classes, %i), " listed: ", ClassList.findText(getWord(%classes, %i)) >= 0);

echo("-- ruler");
new GuiScrollCtrl(EditScroll) { extent = "200 100"; };
new GuiEditorRuler(TopRuler) { extent = "200 20"; refCtrl = "EditScroll"; };
echo("refCtrl: ", TopRuler.refCtrl);
TopRuler.refCtrl = "NoSuchScroll";
echo("refCtrl: ", TopRuler.refCtrl);
quit();
