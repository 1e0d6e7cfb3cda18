// The menu bar's script methods: every error line, refused titles and texts,
// silent removals, and a form with a menu bar.
function onExit() {}

new GuiControlProfile(GuiFormMenuBarProfile) { fontType = "DejaVu Sans"; fontSize = 12; };
new GuiMenuBar(Bar) { profile = GuiFormMenuBarProfile; extent = "300 20"; };

echo("-- titles and texts");
Bar.addMenu("1File", 1);
Bar.addMenu("File2", 2);
Bar.addMenu("Edit", 3);
Bar.addMenuItem("File2", "9Open", 10);
Bar.addMenuItem("File2", "Open3", 10, "ctrl o");
Bar.addMenuItem("2", "-", 11);
Bar.addMenuItem("file2", "Close", 12, "", 1);
Bar.addMenuItem("Nope", "Close", 12);
Bar.setMenuText("Edit", "5Edit");
Bar.setMenuText("Nope", "Edit");
Bar.setMenuItemText("File2", "Close", "4Close");

echo("-- unknown menus and items");
Bar.setMenuItemEnable("Nope", "Close", 1);
Bar.setMenuItemEnable("File2", "Nope", 1);
Bar.setMenuItemChecked("Nope", "Close", 1);
Bar.setMenuItemChecked("File2", "99", 1);
Bar.setMenuBitmapIndex("Nope", 1, 0, 1);
Bar.setMenuVisible("Nope", 1);
Bar.setMenuItemText("Nope", "Close", "Shut");
Bar.setMenuItemText("File2", "Nope", "Shut");
Bar.setMenuItemVisible("Nope", "Close", 1);
Bar.setMenuItemVisible("File2", "Nope", 1);
Bar.setMenuItemBitmap("Nope", "Close", 1);
Bar.setMenuItemBitmap("File2", "Nope", 1);
Bar.removeMenuItem("Nope", "Close");
Bar.removeMenuItem("File2", "Nope");
Bar.setMenuItemSubmenuState("Nope", "Close", 1);
Bar.setMenuItemSubmenuState("File2", "Nope", 1);
Bar.clearMenuItems("Nope");
Bar.removeMenu("Nope");

echo("-- submenus");
Bar.addSubmenuItem("File2", "Close", "Recent", 20);
Bar.setMenuItemSubmenuState("File2", "Close", 1);
Bar.addSubmenuItem("File2", "Close", "Recent", 20);
Bar.addSubmenuItem("File2", "Close", "7Recent", 21);
Bar.addSubmenuItem("Nope", "Close", "Recent", 20);
Bar.addSubmenuItem("File2", "Nope", "Recent", 20);
Bar.setSubmenuItemChecked("File2", "Close", "Recent", 1);
Bar.setSubmenuItemChecked("Nope", "Close", "Recent", 1);
Bar.setSubmenuItemChecked("File2", "Nope", "Recent", 1);
Bar.setSubmenuItemChecked("File2", "Close", "Nope", 1);
Bar.clearSubmenuItems("File2", "Open3");
Bar.clearSubmenuItems("Nope", "Close");
Bar.clearSubmenuItems("File2", "Nope");
Bar.clearSubmenuItems("File2", "Close");
Bar.setSubmenuItemChecked("File2", "Close", "Recent", 1);

echo("-- argument counts");
Bar.addMenu("Only");
Bar.addMenuItem("File2", "A", 1, "", 1, 2);
Bar.clearMenus(1);

echo("-- clearing");
Bar.clearMenus();
Bar.addMenuItem("File2", "Open", 1);
Bar.delete();

echo("-- a form with a menu");
new GuiFormCtrl(Form) { HasMenu = 1; extent = "200 100"; };
%bar = Form.getMenuID();
echo(isObject(%bar), " ", %bar.getClassName(), " ", %bar.getGroup() == Form.getId(), " ", %bar.profile.getName());
new GuiFormCtrl(Plain) { extent = "200 100"; };
echo(Plain.getMenuID());
Form.delete();
echo(isObject(%bar));
Plain.delete();
quit();
