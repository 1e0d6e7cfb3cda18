// Pop-up menus from script: item ids, separators, checks, enabling, removal,
// submenus and their errors, the menu bar, pop-ups that choose nothing,
// messages, and bad positions.
function onExit() {}

function PopupMenu::onAdd(%this) { echo("  onAdd ", %this.getName()); }
function PopupMenu::onRemove(%this) { echo("  onRemove ", %this.getName()); }
function PopupMenu::onSelectItem(%this, %pos, %text) { echo("  chosen ", %pos, " ", %text); return true; }
function PopupMenu::onMessageReceived(%this, %queue, %event, %data) {
  echo("  message ", %queue, " ", %event, " ", %data);
  return true;
}

echo("-- ids");
%file = new PopupMenu(FileMenu) { isPopup = false; };
%edit = new PopupMenu(EditMenu) { isPopup = true; };
echo(FileMenu.isPopup, " ", EditMenu.isPopup);
echo(FileMenu.insertItem(0, "Open", "Ctrl O"), " ", FileMenu.insertItem(1), " ", FileMenu.insertItem(2, "Quit"));
echo(EditMenu.insertItem(0, "Cut"), " ", EditMenu.insertItem(0, "Undo", "Ctrl Z"));

echo("-- checks and enabling");
FileMenu.checkItem(0, true);
echo(FileMenu.isItemChecked(0), FileMenu.isItemChecked(1), FileMenu.isItemChecked(2));
FileMenu.checkRadioItem(0, 2, 2);
echo(FileMenu.isItemChecked(0), FileMenu.isItemChecked(1), FileMenu.isItemChecked(2));
FileMenu.enableItem(2, false);
FileMenu.removeItem(1);
echo(FileMenu.isItemChecked(1));

echo("-- submenus");
%recent = new PopupMenu(RecentMenu);
echo(FileMenu.insertSubMenu(1, "Recent", RecentMenu));
echo(FileMenu.insertItem(3, "Close"));
echo(FileMenu.insertSubMenu(0, "Again", RecentMenu));
echo(FileMenu.insertSubMenu(0, "Nothing", NoSuchMenu));
echo(RecentMenu.insertSubMenu(0, "Loop", FileMenu));

echo("-- menu bar and pop-ups");
FileMenu.attachToMenuBar(0, "File");
EditMenu.attachToMenuBar(1, "Edit");
EditMenu.showPopup();
EditMenu.showPopup(10, 20);
FileMenu.removeFromMenuBar();
EditMenu.removeFromMenuBar();

echo("-- messages");
registerMessageQueue("MenuQueue");
registerMessageListener("MenuQueue", EditMenu);
dispatchMessage("MenuQueue", "refresh", "now");

echo("-- bad positions");
FileMenu.removeItem(9);
FileMenu.enableItem(-1, true);
echo(FileMenu.isItemChecked(42));

echo("-- deleting");
FileMenu.delete();
echo(isObject(RecentMenu));
EditMenu.delete();
quit();
