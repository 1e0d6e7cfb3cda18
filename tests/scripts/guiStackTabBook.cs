// The tab book from script: "onTabSelected" in order as pages are added,
// selected by index and by name, and removed; tab rows; other controls
// handed to the active page; missing pages refused on the console.
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
new GuiControlProfile(GuiTabPageProfile) { fontType = "DejaVu Sans"; fontSize = 14; };

function Book::onTabSelected(%this, %text) { echo("  onTabSelected \"", %text, "\""); }
function Book::onWake(%this) { echo("  onWake ", %this.getName()); }

function shown(%book) {
  %line = "";
  for (%i = 0; %i < %book.getCount(); %i++) {
    %p = %book.getObject(%i);
    %line = %line @ " " @ %p.getText() @ "=" @ %p.isVisible();
  }
  return %line;
}
function pages(%book) {
  %line = "";
  for (%i = 0; %i < %book.getCount(); %i++) {
    %p = %book.getObject(%i);
    %line = %line @ " (" @ %p.getPosition() @ " " @ %p.getExtent() @ ")";
  }
  return %line;
}

new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);

echo("-- pages written in the book");
new GuiControl(Holder) {
  extent = "640 480";
  new GuiTabBookCtrl(Tabs) {
    class = "Book";
    extent = "250 300";
    MinTabWidth = 100;
    new GuiTabPageCtrl(General) { text = "General"; };
    new GuiTabPageCtrl(Video) { text = "Video"; };
    new GuiTabPageCtrl(Sound) { text = "Sound"; };
  };
};
echo("shown:", shown(Tabs));
echo("pages:", pages(Tabs));
TestCanvas.addGuiControl(Holder);

echo("-- selecting");
Tabs.selectPage(0);
Tabs.selectPageName("video");
echo("shown:", shown(Tabs));
Tabs.selectPage(3);
Tabs.selectPage(-1);
Tabs.selectPageName("Controls");
echo("shown after missing pages:", shown(Tabs));

echo("-- addPage");
Tabs.addPage();
%new = Tabs.getObject(3);
echo("new page profile ", %new.profile, ", named like TabBookPage: ", strstr(%new.getName(), "TabBookPage" @ Tabs.getId() @ "_") == 0);
echo("pages:", pages(Tabs));

echo("-- other controls go to the active page");
new GuiControl(Label) {};
Tabs.addGuiControl(Label);
echo("Label's parent is the new page: ", Label.getParent() == %new, ", book pages: ", Tabs.getCount());

echo("-- removing the active page");
%new.delete();
echo("shown:", shown(Tabs));
Tabs.selectPage(2);

echo("-- tab position and height");
Tabs.TabPosition = "Bottom";
Tabs.TabHeight = 30;
Tabs.resize(0, 0, 250, 300);
echo("bottom:", pages(Tabs));
Tabs.TabPosition = "Left";
Tabs.resize(0, 0, 300, 250);
echo("left:", pages(Tabs));
Tabs.TabHeight = 0;
Tabs.resize(0, 0, 300, 250);
echo("no tab strip:", pages(Tabs));

echo("-- an empty book");
new GuiTabBookCtrl(Empty) { class = "Book"; };
Holder.addGuiControl(Empty);
new GuiControl(Stray) {};
Empty.addGuiControl(Stray);
echo("Stray's parent: ", Stray.getParent().getName());
Empty.selectPage(0);
Empty.selectPageName("");

quit();
