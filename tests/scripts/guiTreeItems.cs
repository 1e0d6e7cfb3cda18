// The tree view's plain items from script: the id pool and its reuse, the
// insertion errors, collapsed parents, subtree removal, the selection model
// with its callbacks, getTextToRoot, the moves and every invalid-id line.
// The glyph picture (data/images/treeGlyphs.png, 13 pieces) was made with
//   convert -size 221x17 xc:magenta, then piece i drawn with -draw "rectangle 17i,1 17i+15,16"
function onExit() {}

$GUI::fontCacheDirectory = "cache";
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 14; fontColor = "0 0 0 255"; };
new GuiControlProfile(TreeProfile) { fontType = "DejaVu Sans"; fontSize = 14; bitmap = "data/images/treeGlyphs"; };
new GuiCanvas(TestCanvas);
TestCanvas.resize(0, 0, 640, 480);
new GuiControl(Main) { profile = "GuiDefaultProfile"; extent = "640 480"; };
TestCanvas.add(Main);
new GuiScrollCtrl(Scroll) { profile = "GuiDefaultProfile"; extent = "300 200"; };
Main.add(Scroll);

// Object ids by name (they depend on what the engine made first); item ids
// are small.
function shown(%id) { return %id >= 1000 && isObject(%id) ? %id.getName() : %id; }
// Rows shown: the grid is one row of itemHeight per visible item.
function rows(%t) { return getWord(%t.extent, 1) / %t.itemHeight; }

function Log::onSelect(%this, %id) { echo("  onSelect ", shown(%id)); }
function Log::onInspect(%this, %id) { echo("  onInspect ", shown(%id)); }
function Log::onUnSelect(%this, %id) { echo("  onUnSelect ", shown(%id)); }
function Log::onAddSelection(%this, %id) { echo("  onAddSelection ", shown(%id)); }
function Log::onRemoveSelection(%this, %id) { echo("  onRemoveSelection ", shown(%id)); }
function Log::onClearSelection(%this) { echo("  onClearSelection"); }
function Log::onDeleteSelection(%this) { echo("  onDeleteSelection"); }
function Log::onObjectDeleteCompleted(%this) { echo("  onObjectDeleteCompleted"); }
function Log::onWake(%this) { echo("  onWake"); }

new GuiTreeViewCtrl(Tree) { profile = "TreeProfile"; class = "Log"; };
Scroll.add(Tree);
echo("awake ", Tree.isAwake(), ", rows ", Tree.getItemCount());

echo("-- ids: 1, reused, and last-freed-first");
echo("first ", Tree.insertItem(0, "a"));
Tree.removeItem(1);
echo("after removing 1: ", Tree.insertItem(0, "a"));
Tree.insertItem(0, "b");
Tree.insertItem(0, "c");
Tree.insertItem(0, "d");
Tree.removeItem(2);
Tree.removeItem(3);
%x = Tree.insertItem(0, "x");
%y = Tree.insertItem(0, "y");
echo("after freeing 2 then 3: ", %x, " ", %y);

echo("-- insertion errors");
echo("parent 5 of 4 slots: ", Tree.insertItem(5, "x"));
Tree.removeItem(2);
echo("removed parent 2: ", Tree.insertItem(2, "x"));
echo("negative parent: ", Tree.insertItem(-1, "x"));

echo("-- a collapsed parent");
Tree.clear();
%p = Tree.insertItem(0, "parent");
Tree.insertItem(%p, "child");
echo("rows ", rows(Tree), ", items ", Tree.getItemCount());
Tree.expandItem(%p);
echo("after expandItem rows ", rows(Tree));
Tree.buildVisibleTree(false);
echo("after the rebuild rows ", rows(Tree));

echo("-- subtree removal");
Tree.clear();
%r = Tree.insertItem(0, "r");
%a = Tree.insertItem(%r, "a");
%b = Tree.insertItem(%a, "b");
Tree.insertItem(%b, "c");
Tree.insertItem(%a, "d");
Tree.insertItem(%r, "e");
echo("count ", Tree.getItemCount());
Tree.removeItem(%a);
echo("after removing a (4 items) ", Tree.getItemCount());
echo("ids reused: ", Tree.insertItem(0, "n1"), " ", Tree.insertItem(0, "n2"), " ", Tree.insertItem(0, "n3"), " ",
     Tree.insertItem(0, "n4"), " then ", Tree.insertItem(0, "n5"));
Tree.removeAllChildren(%r);
echo("removeAllChildren ", Tree.getItemCount(), ", child ", Tree.getChild(%r));

echo("-- removeItem(0) keeps selectedIds");
Tree.clear();
for (%i = 1; %i <= 12; %i++) Tree.insertItem(0, "item" @ %i);
Tree.addSelection(3);
Tree.addSelection(12);
echo("list [", Tree.getSelectedItemList(), "] count ", Tree.getSelectedItemsCount());
echo("removeItem(0) ", Tree.removeItem(0), ", items ", Tree.getItemCount(), ", list [", Tree.getSelectedItemList(), "]");
for (%i = 1; %i <= 12; %i++) Tree.insertItem(0, "again" @ %i);
echo("selected again after refilling: ", Tree.getSelectedItemsCount());
Tree.clearSelection();

echo("-- one selection at a time");
Tree.clear();
Tree.MultipleSelections = false;
%a = Tree.insertItem(0, "a");
%b = Tree.insertItem(0, "b");
Tree.selectItem(%a);
echo("select b");
Tree.selectItem(%b);
echo("count ", Tree.getSelectedItemsCount(), ", selected ", Tree.getSelectedItem());
Tree.MultipleSelections = true;
Tree.clearSelection();

echo("-- getTextToRoot");
Tree.clear();
%a = Tree.insertItem(0, "a");
%b = Tree.insertItem(%a, "b");
%c = Tree.insertItem(%b, "c");
echo(Tree.getTextToRoot(%c, "/"));
%long = "";
for (%i = 0; %i < 600; %i++) %long = %long @ "\xc3\xa9";
%d = Tree.insertItem(%c, %long);
%t = Tree.getTextToRoot(%d, "/");
echo("long text cut to ", strlen(%t), " bytes on a character boundary");

echo("-- moves");
Tree.clear();
%r = Tree.insertItem(0, "r");
%s = Tree.insertItem(0, "s");
%k1 = Tree.insertItem(%r, "k1");
%k2 = Tree.insertItem(%r, "k2");
Tree.moveItemUp(%r);
Tree.moveItemDown(%s);
Tree.moveItemDown(%r);
Tree.moveItemDown(%k2);
Tree.moveItemUp(%k2);
echo("first child now ", Tree.getItemText(Tree.getChild(%r)));
Tree.moveItemDown(%k2);
echo("first child now ", Tree.getItemText(Tree.getChild(%r)));

echo("-- deleteSelection with a root and a child");
Tree.selectItem(%r);
Tree.selectItem(%k1);
Tree.deleteSelection();
echo("items ", Tree.getItemCount(), ", k1 text [", Tree.getItemText(%k1), "], r [", Tree.getItemText(%r), "] count ",
     Tree.getSelectedItemsCount());

echo("-- findItemByName is case-sensitive");
Tree.clear();
Tree.insertItem(0, "lights");
%l = Tree.insertItem(0, "Lights");
echo("Lights ", Tree.findItemByName("Lights"), " (", %l, "), LIGHTS ", Tree.findItemByName("LIGHTS"));

echo("-- getSelectedObject");
Tree.selectItem(%l);
echo("plain item: ", Tree.getSelectedObject());

echo("-- values and child selection by value");
Tree.clear();
%p = Tree.insertItem(0, "p", "pv");
Tree.insertItem(%p, "c1", "");
%c2 = Tree.insertItem(%p, "c2", "Wanted");
echo("value [", Tree.getItemValue(%p), "]");
Tree.addChildSelectionByValue(%p, "wanted");
echo("selected [", Tree.getSelectedItemList(), "]");
Tree.removeChildSelectionByValue(%p, "WANTED");
echo("after removal [", Tree.getSelectedItemList(), "]");
echo("editItem ", Tree.editItem(%c2, "renamed", "v2"), " -> ", Tree.getItemText(%c2), " ", Tree.getItemValue(%c2));

echo("-- invalid ids");
echo("getItemText [", Tree.getItemText(99), "]");
echo("getItemValue [", Tree.getItemValue(99), "]");
echo("getTextToRoot [", Tree.getTextToRoot(99, "/"), "]");
echo("getChild ", Tree.getChild(99));
echo("getParent ", Tree.getParent(99));
echo("getNextSibling ", Tree.getNextSibling(99));
echo("getPrevSibling ", Tree.getPrevSibling(99));
echo("editItem ", Tree.editItem(99, "a", "b"));
echo("removeItem ", Tree.removeItem(99));
echo("expandItem ", Tree.expandItem(99));
Tree.moveItemUp(99);
Tree.moveItemDown(99);
Tree.removeAllChildren(99);
Tree.scrollVisible(99);
echo("selectItem ", Tree.selectItem(99));
echo("findItemByObjectId ", Tree.findItemByObjectId(99999));
echo("scrollVisibleByObjectId ", Tree.scrollVisibleByObjectId(99999));
echo("items unchanged: ", Tree.getItemCount());

echo("-- object items");
function Log::onDefineIcons(%this) { return true; }
new SimGroup(Browsed) { new SimObject(Member); new ScriptObject(Other) { internalName = "inner"; }; };
new SimSet(PlainSet);
PlainSet.add(Member);
Tree.open(Browsed);
Tree.expandItem(Tree.getFirstRootItem());
Tree.buildVisibleTree(false);
%m = Tree.findItemByObjectId(Member.getId());
echo("rows ", rows(Tree), ", Member's item value is its id: ", Tree.getItemValue(%m) == Member.getId());
echo("text of an object item [", Tree.getItemText(%m), "]");
echo("getTextToRoot [", Tree.getTextToRoot(%m, "/"), "]");
echo("editItem ", Tree.editItem(%m, "x", "y"));
Tree.clearSelection();
Tree.selectItem(%m);
echo("getSelectedObject is Member: ", Tree.getSelectedObject() == Member.getId());
Tree.clearSelection();
Tree.open(PlainSet);
Tree.expandItem(Tree.getFirstRootItem());
Tree.buildVisibleTree(false);
Tree.removeItem(Tree.findItemByObjectId(Member.getId()));
echo("removed from a plain set: Member alive ", isObject(Member));
Tree.removeItem(Tree.getFirstRootItem());
echo("root item of a set removed: PlainSet alive ", isObject(PlainSet));
// The expansion lives in the group: reopened, its members are there at once.
Tree.open(Browsed);
Tree.removeItem(Tree.findItemByObjectId(Member.getId()));
echo("removed from the browsed group: Member alive ", isObject(Member), ", Browsed alive ", isObject(Browsed));
Tree.open(NoSuchThing);
echo("open of a non-set shows the root group: ", Tree.getItemValue(Tree.getFirstRootItem()) == RootGroup.getId());
Tree.removeItem(Tree.getFirstRootItem());
echo("root group alive after removing its item: ", isObject(RootGroup), ", Browsed ", isObject(Browsed));
Tree.clear();

echo("-- outside a scroll control");
Tree.clearSelection();
new GuiTreeViewCtrl(Loose) { profile = "TreeProfile"; class = "Log"; };
Main.add(Loose);
%a = Loose.insertItem(0, "a");
%b = Loose.insertItem(%a, "b");
echo("select ", Loose.selectItem(%b), ", count ", Loose.getSelectedItemsCount(), ", parent expanded rows ",
     rows(Loose));

echo("-- a profile without a bitmap array");
new GuiControlProfile(NoArrayProfile) { fontType = "DejaVu Sans"; fontSize = 14; };
new GuiTreeViewCtrl(NoArray) { profile = "NoArrayProfile"; };
Main.add(NoArray);
echo("still an object: ", isObject(NoArray));
quit();
