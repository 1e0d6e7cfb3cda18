// The image list from script: ids handed out and started again after clear,
// lookups by path and id after a removal, the same picture twice, and
// paths that do not load.
function onExit() {}

new GuiImageList(Images);
echo("-- insert");
echo("  first ", Images.insert("files/animation/frames10"));
echo("  second ", Images.insert("files/animation/frames10.png"));
echo("  same picture again ", Images.insert("files/animation/frames10"));
echo("  empty path ", Images.insert(""));
echo("  missing picture ", Images.insert("files/animation/none"));
echo("  count ", Images.count());

echo("-- lookups");
echo("  getIndex ignores case: ", Images.getIndex("FILES/Animation/frames10.png"));
echo("  getIndex of the repeated path gives the first: ", Images.getIndex("files/animation/frames10"));
echo("  getIndex unknown: ", Images.getIndex("nothing"));
echo("  getImage 2: ", Images.getImage(2));
echo("  getImage 9 [", Images.getImage(9), "], -1 [", Images.getImage(-1), "], abc [", Images.getImage("abc"), "]");

echo("-- remove");
echo("  remove 1: ", Images.remove(1));
echo("  remove 1 again: ", Images.remove(1));
echo("  getImage 2 after: ", Images.getImage(2), ", count ", Images.count());
echo("  getIndex keeps the id: ", Images.getIndex("files/animation/frames10.png"));
echo("  next insert ", Images.insert("files/animation/frames10"));

echo("-- clear");
echo("  clear ", Images.clear(), ", count ", Images.count());
echo("  insert after clear ", Images.insert("files/animation/frames10"));
Images.delete();
quit();
