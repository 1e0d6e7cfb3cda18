// needs-display
// Profiles deleted while awake controls draw with them, in a window: each
// control, tooltip and "profileForChildren" takes GuiDefaultProfile, with one
// console line per deleted profile, and everything still draws.
function onExit() {}
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; border = 1; opaque = 1; modal = true; };
new GuiControlProfile(DoomedProfile) { fontType = "DejaVu Sans"; fontSize = 20; border = 2; fontColor = "255 0 0"; };
new GuiControlProfile(DoomedTips) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(DoomedKids) { fontType = "DejaVu Sans"; fontSize = 16; };
new GuiControlProfile(Parents) { fontType = "DejaVu Sans"; fontSize = 14; profileForChildren = DoomedKids; };
createCanvas("Profile Deleted");

new GuiControl(Screen) {
   new GuiTextCtrl(Label) { profile = DoomedProfile; tooltipProfile = DoomedTips; tooltip = "tip"; text = "Doomed"; extent = "200 30"; };
   new GuiButtonCtrl(Button) { profile = DoomedProfile; text = "Press"; position = "0 40"; extent = "100 30"; };
   new GuiTextEditCtrl(Edit) { profile = DoomedProfile; text = "edit me"; position = "0 80"; extent = "200 30"; };
   new GuiScrollCtrl(Scroll) { profile = DoomedProfile; position = "220 0"; extent = "200 150";
      new GuiTextListCtrl(List) { profile = DoomedProfile; extent = "180 300"; };
   };
   new GuiPopUpMenuCtrl(Pop) { profile = Parents; position = "0 200"; extent = "150 24"; };
   new GuiStackControl(Stack) { profile = DoomedProfile; position = "220 200"; extent = "200 150";
      new GuiTextCtrl(Inner) { profile = DoomedProfile; text = "inner"; extent = "100 20"; };
   };
};
Canvas.setContent(Screen);
List.addRow(1, "one");
List.addRow(2, "two");
Pop.add("first", 1);
Pop.add("second", 2);
Pop.setSelected(1);
Canvas.repaint();

DoomedProfile.delete();
Canvas.repaint();
echo("label: ", Label.profile, ", inner: ", Inner.profile, ", list: ", List.profile);
DoomedTips.delete();
echo("tooltip: ", Label.tooltipProfile);
DoomedKids.delete();
echo("children: ", Parents.profileForChildren);
Canvas.repaint();

// A profile given again after the fallback still works, and deleting it
// again falls back again.
new GuiControlProfile(SecondProfile) { fontType = "DejaVu Sans"; fontSize = 18; };
Label.profile = SecondProfile;
Canvas.repaint();
SecondProfile.delete();
echo("label again: ", Label.profile);

// With the default gone too, the controls hold no profile and still draw.
GuiDefaultProfile.delete();
Canvas.repaint();
echo("label without default: \"", Label.profile, "\"");
// Controls made and woken with no profile at all, and woken again: the
// console views carry on, the bitmap border control has no pieces to draw
// and its wake fails (which deletes it).
Screen.add(new GuiConsole(LogView) { position = "0 240"; extent = "200 100"; });
Screen.add(new GuiConsoleTextCtrl(Expr) { expression = "1+2"; position = "0 350"; extent = "100 20"; });
Canvas.repaint();
Screen.remove(LogView);
Screen.remove(Expr);
Screen.add(LogView);
Screen.add(Expr);
Canvas.repaint();
echo("woken again: ", isObject(LogView), " ", isObject(Expr), ", expression gives ", $temp);
Screen.add(new GuiBitmapBorderCtrl(Border) { extent = "50 50"; });
echo("border: ", isObject(Border));
Canvas.repaint();
Screen.delete();
echo("done");
quit();
