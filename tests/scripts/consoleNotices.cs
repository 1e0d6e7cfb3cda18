// $Con::notices: on (the default) the console says when a profile names no
// bitmap; a game that turns it off hears nothing of that normal case, while
// a named bitmap that does not load is still an error.
function onExit() {}

new GuiCanvas(NoticeCanvas);
NoticeCanvas.resize(0, 0, 100, 100);
new GuiControlProfile(NoticeBare) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiControlProfile(NoticeQuiet : NoticeBare) {};
new GuiControlProfile(NoticeMissing : NoticeBare) { bitmap = "nothere"; };

echo("-- notices on");
new GuiControl(NoticeFirst) { profile = "NoticeBare"; extent = "100 100"; };
NoticeCanvas.setContent(NoticeFirst);

echo("-- notices off");
$Con::notices = false;
new GuiControl(NoticeSecond) {
  profile = "NoticeQuiet";
  extent = "100 100";
  new GuiControl(NoticeInner) { profile = "NoticeMissing"; extent = "10 10"; };
};
NoticeCanvas.setContent(NoticeSecond);
echo("done");
quit();
