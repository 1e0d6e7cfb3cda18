// Rollout, pane, form and auto-scroll controls from script, with no window:
// the callbacks arrive in order as the ticks run, and the layouts follow.
function onExit() {}

function Roll::onCollapsed(%this) {
  echo("onCollapsed, height ", getWord(%this.getExtent(), 1), ", expanded ", %this.isExpanded(), ", Collapsed ", %this.Collapsed);
  %this.expand();
}
function Roll::onExpanded(%this) {
  echo("onExpanded, height ", getWord(%this.getExtent(), 1), ", expanded ", %this.isExpanded());
  schedule(0, 0, "formsAndPanes");
}

function Framed::onResize(%this) { echo("onResize ", %this.getExtent()); }

function Credits::onTick(%this) {
  $ticks++;
  if ($ticks == 3) {
    %this.tickCallback = 0;
    schedule(100, 0, "finish");
  }
}

echo("-- rollout");
new GuiRolloutCtrl(R) {
  class = "Roll";
  Caption = "Details";
  extent = "200 20";
  new GuiControl(RChild) { extent = "50 100"; };
};
echo("rollout ", R.getExtent(), ", child ", RChild.getPosition(), " ", RChild.getExtent());
R.setExtent(260, 124);
R.setExtent(180, 124);
echo("after two resizes, child ", RChild.getPosition(), " ", RChild.getExtent());
R.collapse();
echo("collapse asked, expanded ", R.isExpanded());

function formsAndPanes() {
  echo("-- form");
  new GuiControl(Holder) { extent = "400 300"; };
  new GuiFormCtrl(F) { class = "Framed"; HasMenu = 1; extent = "200 100"; };
  Holder.addGuiControl(F);
  new GuiFormCtrl(Other) { HasMenu = 1; };
  echo("menu bar ", F.getMenuID().getClassName(), ", child of the form ", F.getMenuID().getParent() == F.getId());
  F.addGuiControl(new GuiControl(First) {});
  F.addGuiControl(new GuiControl(Second) {});
  echo("First in ", First.getParent().getName(), ", Second in ", Second.getParent().getName());
  F.setExtent(300, 120);
  F.resize(10, 10, 300, 120);
  F.setCaption("Mixed Case Title");
  echo("caption ", F.Caption);

  echo("-- pane");
  new GuiPaneControl(P) { extent = "150 120"; new GuiControl(PChild) {}; };
  P.setExtent(150, 120);
  echo("pane ", P.getExtent(), ", child ", PChild.getPosition(), " ", PChild.getExtent());
  P.setCollapsed(1);
  echo("collapsed ", P.getExtent(), ", child visible ", PChild.isVisible());
  P.setCollapsed(0);
  echo("expanded ", P.getExtent(), ", child visible ", PChild.isVisible());

  echo("-- auto-scroll");
  new GuiAutoScrollCtrl(A) { class = "Credits"; extent = "150 200"; tickCallback = 1; new GuiControl(Roller) { extent = "10 300"; }; };
  echo("roller ", Roller.getPosition(), " ", Roller.getExtent());
}

function finish() {
  echo("onTick raised ", $ticks, " times, then switched off");
  echo("-- bad input");
  new GuiWindowCtrl(W) { extent = "0 -3"; };
  echo("window ", W.getExtent(), ", canClose ", W.canClose, ", minSize ", W.minSize);
  new GuiRolloutCtrl(BadRoll) { Margin = "-2 4"; new GuiControl(BadChild) { extent = "40 30"; }; };
  echo("rollout ", BadRoll.getExtent(), ", child ", BadChild.getPosition(), " ", BadChild.getExtent());
  new GuiAutoScrollCtrl(BadScroll) { childBorder = -5; extent = "100 50"; new GuiControl(BadRoller) { extent = "10 80"; }; };
  echo("roller ", BadRoller.getPosition(), " ", BadRoller.getExtent());
  quit();
}
