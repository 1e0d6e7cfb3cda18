// The scroll control's script methods in the real program, with no window.
function onExit() {}

function pos(%s) {
  echo(%s.getName() @ ": scroll " @ %s.getScrollPositionX() @ " " @ %s.getScrollPositionY() @ ", child at " @ %s.getObject(0).getPosition());
}

new GuiControlProfile(ThinProfile) { borderThickness = 0; };
new GuiScrollCtrl(List) {
  profile = ThinProfile;
  extent = "200 200";
  hScrollBar = "alwaysOff";
  vScrollBar = "dynamic";
  new GuiControl(Tall) { extent = "100 500"; };
};
echo("-- 500 high in a 200-high view");
pos(List);
List.scrollToBottom();
pos(List);
List.setScrollPosition(40, 120);
pos(List);
List.setScrollPosition(-5, 100000);
pos(List);
List.scrollToTop();
pos(List);

echo("-- both bars dynamic: the vertical bar narrows the view");
new GuiScrollCtrl(Both) {
  profile = ThinProfile;
  extent = "200 200";
  hScrollBar = "dynamic";
  vScrollBar = "dynamic";
  new GuiControl() { extent = "190 210"; };
};
Both.scrollToBottom();
pos(Both);
Both.setScrollPosition(100, 0);
pos(Both);

echo("-- a scroll control with nothing in it");
new GuiScrollCtrl(Empty);
Empty.scrollToBottom();
Empty.setScrollPosition(10, 10);
echo("Empty: " @ Empty.getScrollPositionX() @ " " @ Empty.getScrollPositionY());
quit();
