// needs-display
// Layout numbers set to extremes from script, through fields and through
// methods, drawn in a window: each is held where it is set to a range the
// layout and drawing arithmetic can add up, so what reads back (and what the
// inspector shows and a save writes) is what the layout uses.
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
   new GuiScrollCtrl(PaneScroll) { position = "330 320"; extent = "100 60"; childMargin = "3 3";
      new GuiPaneControl(Pane) { extent = "80 80"; new GuiControl() { extent = "20 20"; }; };
   };
   new GuiScrollCtrl(MessageScroll) { position = "440 320"; extent = "120 100";
      new GuiMessageVectorCtrl(Messages) { extent = "100 20"; lineContinuedIndex = 2147483647; };
   };
   new GuiFilterCtrl(Filter) { position = "530 140"; extent = "100 60"; };
};
Canvas.setContent(Screen);
Graph.addDatum(0, 1);
Graph.addDatum(0, -1e9);
List.addRow(1, "one\ttwo");
Markup.setText("one\ntwo\nthree");
Canvas.repaint();
Canvas.repaint();

// Methods hold what they are given as the fields do.
Stack.resize(0, 320, 2147483647, 2147483647);
Canvas.repaint();
echo("stack resize: ", Stack.getPosition(), ", ", Stack.getExtent());
Stack.setExtent(2147483647, 2147483647);
Dyn.resize("-2147483648", "-2147483648", 2147483647, 2147483647);
Canvas.repaint();
echo("array resize: ", Dyn.getPosition(), ", ", Dyn.getExtent());
Dyn.setExtent(2147483647, 2147483647);
Pane.resize(2147483647, 2147483647, 2147483647, 2147483647);
Canvas.repaint();
echo("pane resize: ", Pane.getPosition(), ", ", Pane.getExtent());
Pane.setExtent(2147483647, 2147483647);
Canvas.repaint();
new MessageVector(Lines);
Messages.attach(Lines);
Lines.pushBackLine("a line long enough to wrap more than once in a view this narrow, with words", 0);
Canvas.repaint();
echo("message lines: ", Messages.getExtent(), ", continued at ", Messages.lineContinuedIndex);
Filter.setValue("nan 9.6e31 -9.6e31 inf 0.5");
Canvas.repaint();
echo("filter: ", Filter.getValue());

echo("frames border: ", Frames.borderWidth);
echo("margin: ", Roll.Margin);
echo("huge: ", Huge.getExtent());
echo("stack padding: ", Stack.Padding);
echo("line spacing: ", Markup.lineSpacing);
echo("child border: ", Auto.childBorder, ", child margin: ", Scroll.childMargin);
echo("array spacing: ", Dyn.rowSpacing, " ", Dyn.colSpacing, ", separator: ", Sep.BorderMargin);
echo("selector gap: ", Picker.SelectorGap, ", list columns: ", List.columns);
echo("done");
quit();
