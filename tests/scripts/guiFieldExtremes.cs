// needs-display
// Layout numbers set to extremes from script, drawn in a window: each is held
// to a range the layout and drawing arithmetic can add up, and the values
// read back as held.
function onExit() {}
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; border = 1; opaque = 1; modal = true; };
createCanvas("Field Extremes");

new GuiControl(Screen) {
   new GuiFrameSetCtrl(Frames) { extent = "300 200"; borderWidth = 1000000000; columns = "0 2147483647";
      new GuiControl() {}; new GuiControl() {};
   };
   new GuiRolloutCtrl(Roll) { position = "0 210"; extent = "200 100"; Margin = "1100000000 1100000000";
      new GuiControl() { extent = "20 20"; };
   };
   new GuiColorPickerCtrl(Picker) { position = "310 0"; extent = "100 50"; SelectorGap = 2147483647; DisplayMode = "HorizColor"; };
   new GuiGraphCtrl(Graph) { position = "310 60"; extent = "100 50"; };
   new GuiControl(Huge) { profile = GuiDefaultProfile; extent = "2147483647 2147483647"; };
   new GuiSeparatorCtrl(Sep) { position = "420 0"; extent = "100 20"; BorderMargin = 2147483647; };
   new GuiTextListCtrl(List) { position = "420 30"; extent = "100 40"; columns = "0 2147483647"; };
   new GuiAutoScrollCtrl(Auto) { position = "530 0"; extent = "100 60"; childBorder = 2147483647;
      new GuiControl() { extent = "20 200"; };
   };
   new GuiDynamicCtrlArrayControl(Dyn) { position = "530 70"; extent = "100 60"; rowSpacing = 2147483647; colSpacing = 2147483647;
      new GuiControl() {}; new GuiControl() {};
   };
   new GuiStackControl(Stack) { position = "0 320"; extent = "100 60"; Padding = 2147483647;
      new GuiControl() { extent = "20 20"; }; new GuiControl() { extent = "20 20"; };
   };
   new GuiMLTextCtrl(Markup) { position = "110 320"; extent = "100 60"; lineSpacing = 2147483647; };
   new GuiScrollCtrl(Scroll) { position = "220 320"; extent = "100 60"; childMargin = "2147483647 2147483647";
      new GuiControl() { extent = "200 200"; };
   };
};
Canvas.setContent(Screen);
Graph.addDatum(0, 1);
Graph.addDatum(0, -1e9);
List.addRow(1, "one\ttwo");
Markup.setText("one\ntwo\nthree");
Canvas.repaint();
Canvas.repaint();

echo("frames border: ", Frames.borderWidth);
echo("margin: ", Roll.Margin);
echo("huge: ", Huge.getExtent());
echo("stack padding: ", Stack.Padding, ", extent ", Stack.getExtent());
echo("line spacing: ", Markup.lineSpacing);
echo("done");
quit();
