// The menu bar driven through the canvas without a window: opening and
// choosing, invisible and disabled rows, closing by click, Escape and
// Return, drag-to-choose, switching menus, submenus and their placement,
// opening above near the bottom or beside a menu, accelerators, the rest ticks, check groups,
// the layout, and callbacks that remove menus, items or the bar.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/simEvents.h"
#include "core/iTickable.h"
#include "gui/controls/guiMenuBar.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platform.h"

namespace guiMenuBarInputTest {
using namespace corvex::test;

// Builds a small menu bar from script, feeds it presses, moves, releases and keys through the
// canvas, and compares what its script callbacks logged with what is expected. The fixture holds
// the shared steps: the callbacks append to the script variable $log, makeBar creates, lays out
// and registers the bar, and takeLog returns the log and empties it. A test usually turns a menu
// or row into a canvas point, sends input there, then checks the log and the open list. Controls
// retired by a closing menu go at the next Sim::advanceTime, so several tests step time once after
// closing.
class MenuBarInput : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    Con::setVariable("$log", "");
    // Each callback appends one entry ending in a semicolon, so a string shows both what was
    // raised and in which order. Opening File and choosing Save gives "menu 1 File;item File 12
    // Save;". The item entry carries the menu's text but not its id.
    Con::evaluate(
        "function MbCb::onMenuSelect(%this, %id, %t) { $log = $log @ \"menu \" @ %id @ \" \" @ %t @ \";\"; }"
        "function MbCb::onMenuItemSelect(%this, %mid, %mt, %id, %t)"
        " { $log = $log @ \"item \" @ %mt @ \" \" @ %id @ \" \" @ %t @ \";\"; }"
        "function MbCb::onSubmenuSelect(%this, %id, %t) { $log = $log @ \"sub \" @ %id @ \" \" @ %t @ \";\"; }"
        "function MbCb::onMouseInMenu(%this, %in) { $log = $log @ \"in \" @ %in @ \";\"; }");
  }
  // Empties the log as it reads it, so an expectation covers only what was raised since the
  // previous call. Tests also call it just to drop entries they don't care about.
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  // File's visible rows are Open 0, Save 1, Locked 2, the separator 3 and Recent 4; Hidden takes
  // no row, which is why row numbers and item ids don't run together. Tools has one item and it is
  // invisible. The bar is named Mb, and the scripts in the tests reach it by that name.
  GuiMenuBar* makeBar(S32 y = 0) {
    // Some tests build a bar several times in a loop, so the profile is made only when it isn't
    // there yet.
    if (!object<GuiControlProfile>("MenuProfile")) pieceProfile("MenuProfile", 0, "canKeyFocus = 1;");
    Con::evaluatef(
        "new GuiMenuBar(Mb) { class = \"MbCb\"; profile = \"MenuProfile\"; position = \"0 %d\"; extent = \"640 20\"; };"
        "Mb.addMenu(\"File\", 1); Mb.addMenu(\"Edit\", 2); Mb.addMenu(\"Tools\", 3);"
        "Mb.addMenuItem(\"File\", \"Open\", 10, \"ctrl o\");"
        "Mb.addMenuItem(\"File\", \"Hidden\", 11); Mb.setMenuItemVisible(\"File\", \"Hidden\", 0);"
        "Mb.addMenuItem(\"File\", \"Save\", 12, \"ctrl s\");"
        "Mb.addMenuItem(\"File\", \"Locked\", 13, \"ctrl l\"); Mb.setMenuItemEnable(\"File\", \"Locked\", 0);"
        "Mb.addMenuItem(\"File\", \"-\", 14);"
        "Mb.addMenuItem(\"File\", \"Recent\", 15); Mb.setMenuItemSubmenuState(\"File\", \"Recent\", 1);"
        "Mb.addSubmenuItem(\"File\", \"Recent\", \"One\", 20); Mb.addSubmenuItem(\"File\", \"Recent\", \"Two\", 21);"
        "Mb.addMenuItem(\"Edit\", \"Cut\", 30);"
        "Mb.addMenuItem(\"Tools\", \"Ghost\", 40, \"ctrl g\"); Mb.setMenuItemVisible(\"Tools\", \"Ghost\", 0);",
        y);
    auto* bar = object<GuiMenuBar>("Mb");
    content->addObject(bar);
    // The map is built once the bar is in the content and has its items, so that their keys are
    // found. The onPreRender call then lays the menus out, and menuCentre depends on those bounds.
    content->buildAcceleratorMap();
    bar->onPreRender();
    return bar;
  }
  // The middle of a menu on the canvas.
  static Point2I menuCentre(GuiMenuBar* bar, const char* name) {
    GuiMenuBar::Menu* m = bar->findMenu(name);
    EXPECT_TRUE(m) << name;
    return bar->localToGlobalCoord(m->bounds.point + m->bounds.extent / 2);
  }
  // The row counts visible rows from 0. The point is 10 pixels in from the left and half a cell
  // down: with cells 16 high, row 4 would give 4 x 16 + 8 = 72 pixels below the list's top.
  static Point2I rowCentre(GuiMenuTextListCtrl* list, S32 row) {
    const Point2I at = list->localToGlobalCoord(Point2I(0, 0));
    return Point2I(at.x + 10, at.y + row * list->getCellDim().y + list->getCellDim().y / 2);
  }
  // The press opens a menu or lands on a row, and the release follows at the same point. Tests
  // that need the state in between call pressAt and releaseAt themselves.
  void clickAt(Point2I p) {
    pressAt(p.x, p.y);
    releaseAt(p.x, p.y);
  }
};

TEST_F(MenuBarInput, LayoutShiftsLeftWhenAMenuIsRemoved) {
  GuiMenuBar* bar = makeBar();
  GuiMenuBar::Menu* file = bar->findMenu("File");
  // A menu is found by its id given as text as well as by its name; 2 is Edit's id.
  GuiMenuBar::Menu* edit = bar->findMenu("2");
  ASSERT_TRUE(file && edit);
  EXPECT_EQ(file->bounds.point.x, 0);
  EXPECT_EQ(file->bounds.extent.y, 18) << "control height - 2 x vertical margin";
  // The 12 is twice the default horizontal margin of 6, one on each side of the text.
  EXPECT_EQ(file->bounds.extent.x, S32(plain->mFont->getStrWidth("File")) + 12);
  EXPECT_EQ(edit->bounds.point.x, file->bounds.extent.x);
  // The new margins show in both sizes: the width becomes the text plus 2 x 10, the height 20 - 2
  // x 2 = 16. The lower-case name must still find File. The Edit pointer taken earlier stays
  // usable, since only File is removed.
  Con::evaluate("Mb.setMenuMargins(10, 2, 2); Mb.removeMenu(\"file\");");
  bar->onPreRender();
  EXPECT_EQ(edit->bounds.point.x, 0);
  EXPECT_EQ(edit->bounds.extent.y, 16);
  EXPECT_EQ(edit->bounds.extent.x, S32(plain->mFont->getStrWidth("Edit")) + 20);
  // With File gone and Edit hidden, Tools is the first menu laid out, so it starts right at the
  // padding. A hidden menu takes up no width.
  Con::evaluate("Mb.setFieldValue(Padding, 7); Mb.setMenuVisible(Edit, 0);");
  bar->onPreRender();
  EXPECT_EQ(bar->findMenu("Tools")->bounds.point.x, 7);
  Con::evaluate("Mb.clearMenus();");
  EXPECT_EQ(bar->firstMenu(), nullptr);
}

// Menus, items and submenu items go after the last one whatever was removed
// or cleared before (the bar and each menu keep their last rather than
// walking to it).
// A bare word takes the case the string table first saw it in.
TEST_F(MenuBarInput, MenusAndItemsAppendAfterRemovalsAndClears) {
  GuiMenuBar* bar = makeBar();
  // Follows the next links from the first item, so a broken link or a wrong last item shows up as
  // missing or misplaced text.
  auto texts = [](const GuiMenuBar::MenuItem* item) {
    std::string out;
    for (; item; item = item->next.get()) out += item->text + " ";
    return out;
  };
  GuiMenuBar::Menu* edit = bar->findMenu("Edit");
  GuiMenuBar::Menu* file = bar->findMenu("File");
  ASSERT_TRUE(edit && file);
  // Removes from both ends between additions. Cut Copy Paste loses Paste, gains Undo, then loses
  // Cut and Undo, leaving Copy; Redo must follow it. If the menu still held a removed item as its
  // last, the next addition would be lost or hang on freed memory.
  Con::evaluate(
      "Mb.addMenuItem(Edit, Copy, 31); Mb.addMenuItem(Edit, Paste, 32);"
      "Mb.removeMenuItem(Edit, Paste); Mb.addMenuItem(Edit, Undo, 33);"
      "Mb.removeMenuItem(Edit, Cut); Mb.removeMenuItem(Edit, Undo); Mb.addMenuItem(Edit, Redo, 34);");
  EXPECT_EQ(texts(edit->firstItem.get()), "copy redo ");
  // Removing the items one by one until none is left must reset the last item too, so that Alone
  // becomes both first and last.
  Con::evaluate("Mb.removeMenuItem(Edit, Copy); Mb.removeMenuItem(Edit, Redo); Mb.addMenuItem(Edit, Alone, 35);");
  EXPECT_EQ(texts(edit->firstItem.get()), "Alone ");
  Con::evaluate("Mb.clearMenuItems(Edit); Mb.addMenuItem(Edit, Fresh, 36); Mb.addMenuItem(Edit, Next, 37);");
  EXPECT_EQ(texts(edit->firstItem.get()), "Fresh Next ");

  GuiMenuBar::MenuItem* recent = GuiMenuBar::findMenuItem(file, "Recent");
  ASSERT_TRUE(recent);
  Con::evaluate("Mb.addSubmenuItem(File, Recent, Three, 22);");
  EXPECT_EQ(texts(recent->firstSubmenuItem.get()), "One Two Three ");
  // Each submenu keeps a last item of its own, and clearing must reset it just as it does for the
  // menu's items.
  Con::evaluate("Mb.clearSubmenuItems(File, Recent); Mb.addSubmenuItem(File, Recent, Four, 23);");
  EXPECT_EQ(texts(recent->firstSubmenuItem.get()), "Four ");

  // Menus likewise: the bar keeps its last menu.
  auto menus = [bar] {
    std::string out;
    for (const GuiMenuBar::Menu* m = bar->firstMenu(); m; m = m->next.get()) out += m->text + " ";
    return out;
  };
  // File Edit Tools loses its last menu and gains View, then loses Edit from the middle and gains
  // Help.
  Con::evaluate("Mb.removeMenu(Tools); Mb.addMenu(\"View\", 4); Mb.removeMenu(Edit); Mb.addMenu(\"Help\", 5);");
  EXPECT_EQ(menus(), "File View Help ");
  // The menus are removed from the last to the first, so the last one has to step back each time
  // until the bar is empty.
  Con::evaluate("Mb.removeMenu(Help); Mb.removeMenu(View); Mb.removeMenu(File); Mb.addMenu(\"Only\", 6);");
  EXPECT_EQ(menus(), "Only ");
  Con::evaluate("Mb.clearMenus(); Mb.addMenu(\"First\", 7); Mb.addMenu(\"Second\", 8);");
  EXPECT_EQ(menus(), "First Second ");
}

// A bar of many menus, each with items, goes one menu and item at a time
// (freed recursively, the lists would run out of stack).
TEST_F(MenuBarInput, ALongBarIsFreedWithoutRecursion) {
  // The bar needs no canvas here: it is registered, filled and deleted directly.
  auto* bar = new GuiMenuBar;
  ASSERT_TRUE(bar->registerObject());
  GuiMenuBar::Menu* first = nullptr;
  // Appending has to take constant time. Walking to the end for each of 300000 menus would come to
  // about 45 billion steps, and the same again for the items below.
  for (S32 i = 0; i < 300000; i++) {
    GuiMenuBar::Menu* m = bar->addMenu("Menu", i);
    if (!first) first = m;
  }
  for (S32 i = 0; i < 300000; i++) bar->addMenuItem(first, "Item", i, "", -1);
  EXPECT_EQ(bar->firstMenu(), first);
  // The deletion is the check itself: the test passes if it returns without running out of stack.
  bar->deleteObject();
}

// A checked item carries the checkmark's bitmap index, an unchecked one -1. A and B share group 1,
// so checking B takes the mark from A. Free was added without a group and so has -1, which ties it
// to no other item.
TEST_F(MenuBarInput, CheckGroupsActAsRadioButtons) {
  GuiMenuBar* bar = makeBar();
  Con::evaluate(
      "Mb.setCheckmarkBitmapIndex(5);"
      "Mb.addMenuItem(Edit, \"A\", 50, \"\", 1); Mb.addMenuItem(Edit, \"B\", 51, \"\", 1);"
      "Mb.addMenuItem(Edit, \"Free\", 52);"
      "Mb.setMenuItemChecked(Edit, A, 1); Mb.setMenuItemChecked(Edit, Free, 1);"
      "Mb.setMenuItemChecked(Edit, B, 1);");
  GuiMenuBar::Menu* edit = bar->findMenu("Edit");
  EXPECT_EQ(GuiMenuBar::findMenuItem(edit, "A")->bitmapIndex, -1);
  EXPECT_EQ(GuiMenuBar::findMenuItem(edit, "51")->bitmapIndex, 5);
  EXPECT_EQ(GuiMenuBar::findMenuItem(edit, "Free")->bitmapIndex, 5) << "group -1 is touched by no other item";
  Con::evaluate("Mb.setMenuItemChecked(Edit, Free, 0);");
  EXPECT_EQ(GuiMenuBar::findMenuItem(edit, "Free")->bitmapIndex, -1);
  GuiMenuBar::MenuItem* sep = GuiMenuBar::findMenuItem(bar->findMenu("File"), "-");
  ASSERT_TRUE(sep);
  EXPECT_FALSE(sep->enabled) << "\"-\" is a disabled separator";
}

TEST_F(MenuBarInput, PressOpensAndChoosesPastInvisibleItems) {
  GuiMenuBar* bar = makeBar();
  // Only the button press is sent, to show that the menu opens on the press and not on the
  // release.
  pressAt(menuCentre(bar, "File").x, menuCentre(bar, "File").y);
  EXPECT_EQ(takeLog(), "menu 1 File;");
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  EXPECT_EQ(bar->getOpenBackground()->getLayer(), bar->getLayer() + 1);
  // The list has to be first responder for Escape and Return to reach it.
  EXPECT_EQ(canvas->getFirstResponder(), list);
  EXPECT_EQ(list->getGridSize().y, 5) << "one row per visible item";
  // The list sits below the menu.
  EXPECT_GE(list->localToGlobalCoord(Point2I(0, 0)).y, 18);
  releaseAt(menuCentre(bar, "File").x, menuCentre(bar, "File").y);
  ASSERT_TRUE(bar->getOpenList()) << "a release on the bar keeps it open";
  // Row 1 is Save, because Hidden, added between Open and Save, has no row. An index into all the
  // items would give id 11 instead of 12.
  clickAt(rowCentre(list, 1));
  EXPECT_EQ(takeLog(), "item File 12 Save;");
  EXPECT_EQ(bar->getOpenList(), nullptr);
  EXPECT_EQ(bar->getMouseDownMenu(), nullptr);
  Sim::advanceTime(1);  // retired controls go after the event
}

TEST_F(MenuBarInput, DisabledRowsClicksOutsideEscapeAndReturn) {
  GuiMenuBar* bar = makeBar();
  const Point2I file = menuCentre(bar, "File");
  clickAt(file);
  ASSERT_TRUE(bar->getOpenList());
  // Row 2 is Locked, which is disabled. The log still holds the entry from opening the menu, and
  // nothing may follow it.
  clickAt(rowCentre(bar->getOpenList(), 2));
  EXPECT_EQ(takeLog(), "menu 1 File;") << "a disabled row closes without a choice";
  EXPECT_EQ(bar->getOpenList(), nullptr);

  clickAt(file);
  ASSERT_TRUE(bar->getOpenList());
  clickAt(Point2I(600, 400));
  EXPECT_EQ(takeLog(), "menu 1 File;");
  EXPECT_EQ(bar->getOpenList(), nullptr);

  clickAt(file);
  ASSERT_TRUE(bar->getOpenList());
  // Down comes first so that Escape is tried after the list has handled a key; it must not choose
  // the row that Down may have selected.
  key(KEY_DOWN, 0);
  key(KEY_ESCAPE, 0);
  EXPECT_EQ(takeLog(), "menu 1 File;");
  EXPECT_EQ(bar->getOpenList(), nullptr);

  clickAt(file);
  ASSERT_TRUE(bar->getOpenList());
  // Sets the row directly, so that Return is tested apart from how the arrow keys move the
  // selection.
  bar->getOpenList()->setSelectedCell(Point2I(0, 0));
  key(KEY_RETURN, 0);
  EXPECT_EQ(takeLog(), "menu 1 File;item File 10 Open;");
  EXPECT_EQ(bar->getOpenList(), nullptr);
}

// A row is selected before the script runs, because a close that acted on the selection would then
// report a choice. Each case removes something the open lists depend on.
TEST_F(MenuBarInput, RemovingTheOpenMenuClosesItWithoutAChoice) {
  struct Case {
    const char* script;
    bool submenu;  // the submenu is open with a row selected
  } cases[] = {
      {"Mb.removeMenu(File);", false},         {"Mb.removeMenuItem(File, Save);", false},
      {"Mb.clearMenuItems(File);", false},     {"Mb.clearMenus();", false},
      {"Mb.clearSubmenuItems(File, Recent);", true}, {"Mb.removeMenu(File);", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    GuiMenuBar* bar = makeBar();
    clickAt(menuCentre(bar, "File"));
    GuiMenuTextListCtrl* list = bar->getOpenList();
    ASSERT_TRUE(list);
    list->setSelectedCell(Point2I(0, 0));  // "Open", as after the Down key
    if (c.submenu) {
      // Row 4 is Recent; hovering it is enough to open its submenu.
      const Point2I sub = rowCentre(list, 4);
      moveTo(sub.x, sub.y);
      ASSERT_TRUE(bar->getOpenSubmenuList());
      bar->getOpenSubmenuList()->setSelectedCell(Point2I(0, 0));
    }
    takeLog();
    Con::evaluate(c.script);
    Sim::advanceTime(1);
    EXPECT_EQ(takeLog(), "") << "nothing chosen";
    // The submenu cases don't check the main list, since clearing a submenu's items need not close
    // the drop-down it belongs to. The submenu list must be gone in every case.
    if (!c.submenu) {
      EXPECT_EQ(bar->getOpenList(), nullptr);
    }
    EXPECT_EQ(bar->getOpenSubmenuList(), nullptr);
    // The next round creates another bar with the same name, so this one has to go first.
    bar->deleteObject();
  }
  // Deleting the bar with a row selected chooses nothing either.
  GuiMenuBar* bar = makeBar();
  clickAt(menuCentre(bar, "File"));
  ASSERT_TRUE(bar->getOpenList());
  bar->getOpenList()->setSelectedCell(Point2I(0, 0));
  takeLog();
  bar->deleteObject();
  Sim::advanceTime(1);
  EXPECT_EQ(takeLog(), "");
}

TEST_F(MenuBarInput, LongRowsAndDropDownsStayOnTheCanvas) {
  GuiMenuBar* bar = makeBar(100);
  // A 600-byte text is cut to 511 bytes of row text, back to a character
  // boundary: "a" then two-byte characters from byte 4.
  std::string text = "a";
  for (int i = 0; i < 300; i++) text += "\xc3\xa9";
  // Edit is cleared first so that the long text becomes row 0.
  Con::evaluatef("Mb.clearMenuItems(Edit); Mb.addMenuItem(Edit, \"%s\", 60);", text.c_str());
  // Forty more rows: too tall for below the bar and for above it, and too
  // wide to go beside the menu.
  for (int i = 0; i < 40; i++) Con::evaluatef("Mb.addMenuItem(Edit, \"Row%d\", %d);", i, 100 + i);
  const Point2I edit = menuCentre(bar, "Edit");
  clickAt(edit);
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  const std::string row = list->getEntry(0)->text;
  // Two code bytes and a tab come before the text, so "a" is byte 3 and the two-byte characters
  // start at 4, 6 and so on up to 510. A cut at 511 bytes would keep only the first half of the
  // one at 510, so that byte goes as well.
  EXPECT_EQ(row.size(), 510u);
  EXPECT_EQ(row.substr(row.size() - 2), "\xc3\xa9");
  // The bar is at 100 and its menus are 18 high, so the box starts at 118.
  EXPECT_EQ(list->getParent()->getPosition().y, 118) << "below the menu, running off the canvas";
  EXPECT_EQ(takeLog(), "menu 2 Edit;") << "the opening click's release chooses nothing";
  bar->closeMenuWithoutChoice();
  Sim::advanceTime(1);

  // A submenu wider than the canvas, moved left: held at its left edge.
  bar->resize(Point2I(0, 0), bar->getExtent());
  Con::evaluatef("Mb.clearMenuItems(Edit); Mb.addMenuItem(Edit, \"Wide\", 70);"
                 "Mb.setMenuItemSubmenuState(Edit, Wide, 1); Mb.addSubmenuItem(Edit, Wide, \"%s\", 71);",
                 text.c_str());
  bar->onPreRender();
  clickAt(menuCentre(bar, "Edit"));
  list = bar->getOpenList();
  ASSERT_TRUE(list);
  const Point2I sub = rowCentre(list, 0);
  moveTo(sub.x, sub.y);
  GuiMenuTextListCtrl* inner = bar->getOpenSubmenuList();
  ASSERT_TRUE(inner);
  // Makes sure of the premise: the submenu really is wider than the 640-pixel canvas, so neither
  // side has room for it.
  EXPECT_GT(inner->getWidth(), 640);
  EXPECT_EQ(inner->getParent()->getPosition().x, 0) << "moved left, held at the canvas edge";
  EXPECT_GE(inner->getParent()->getPosition().y, 0);
}

TEST_F(MenuBarInput, TallDropDownsGoBesideTheirMenu) {
  // A drop-down about 470 pixels tall fits neither below nor above a bar at
  // the top or at 100 of a 480-pixel canvas: held on the canvas over the
  // bar, it would take the opening click's release as a choice.
  for (S32 barY : {0, 100}) {
    SCOPED_TRACE(barY);
    GuiMenuBar* bar = makeBar(barY);
    const Point2I edit = menuCentre(bar, "Edit");
    clickAt(edit);
    ASSERT_TRUE(bar->getOpenList());
    // The menu was opened once just to learn the cell height, which depends on the font. With
    // cells 16 high this gives (470 - 6) / 16 = 29 rows.
    const S32 rows = (470 - 6) / bar->getOpenList()->getCellDim().y;
    bar->closeMenuWithoutChoice();
    Sim::advanceTime(1);
    // Cut is already row 0, so the loop adds rows - 1 items. The list's row i is then Row(i - 1)
    // with id 99 + i: row 2 is Row1, id 101.
    for (int i = 1; i < rows; i++) Con::evaluatef("Mb.addMenuItem(Edit, \"Row%d\", %d);", i - 1, 99 + i);
    takeLog();
    clickAt(edit);
    GuiMenuTextListCtrl* list = bar->getOpenList();
    ASSERT_TRUE(list);
    // A second entry here would mean that the release of the opening click had fallen on a row.
    EXPECT_EQ(takeLog(), "menu 2 Edit;");
    const GuiControl* box = list->getParent();
    // Confirms that the box is too tall for the space under the bar: 460 pixels with the bar at 0,
    // 360 with it at 100.
    ASSERT_GT(box->getHeight(), 480 - barY - 20);
    EXPECT_FALSE(RectI(box->getPosition(), box->getExtent()).pointInRect(edit)) << "the menu stays uncovered";
    // The bar starts at canvas x 0, so the menu's right edge in bar coordinates is also its
    // position on the canvas.
    EXPECT_EQ(box->getPosition().x, bar->findMenu("Edit")->bounds.point.x + bar->findMenu("Edit")->bounds.extent.x);
    EXPECT_GE(box->getPosition().y, 0);
    EXPECT_LE(box->getPosition().y + box->getHeight(), 480) << "every row is on the canvas";
    clickAt(rowCentre(list, 2));
    EXPECT_EQ(takeLog(), "item Edit 101 Row1;");
    EXPECT_EQ(bar->getOpenList(), nullptr);
    bar->deleteObject();
    Sim::advanceTime(1);
  }
}

TEST_F(MenuBarInput, DragOntoARowChoosesAndMovingSwitchesMenus) {
  GuiMenuBar* bar = makeBar();
  const Point2I file = menuCentre(bar, "File");
  // The button stays down from the menu to the row, so the one release at the end makes the
  // choice.
  pressAt(file.x, file.y);
  ASSERT_TRUE(bar->getOpenList());
  const Point2I row = rowCentre(bar->getOpenList(), 0);
  moveTo(row.x, row.y);
  releaseAt(row.x, row.y);
  EXPECT_EQ(takeLog(), "menu 1 File;item File 10 Open;");

  // This time the menu is opened by a full click, and moving with no button held is enough to
  // switch.
  clickAt(file);
  const Point2I edit = menuCentre(bar, "Edit");
  moveTo(edit.x, edit.y);
  EXPECT_EQ(takeLog(), "menu 1 File;menu 2 Edit;") << "moving onto another menu switches, choosing nothing";
  ASSERT_TRUE(bar->getOpenList());
  // The bar's pressed menu has to follow the switch, or a later choice would be reported for File.
  EXPECT_EQ(bar->getMouseDownMenu(), bar->findMenu("Edit"));
  clickAt(rowCentre(bar->getOpenList(), 0));
  EXPECT_EQ(takeLog(), "item Edit 30 Cut;");
}

TEST_F(MenuBarInput, MenusWithoutVisibleItemsAndOpeningAbove) {
  GuiMenuBar* bar = makeBar(450);
  // Tools has no visible item, so there is nothing to show, yet onMenuSelect is still raised.
  clickAt(menuCentre(bar, "Tools"));
  EXPECT_EQ(takeLog(), "menu 3 Tools;");
  EXPECT_EQ(bar->getOpenList(), nullptr);
  clickAt(menuCentre(bar, "File"));
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  // The bar is at 450, which leaves 480 - 468 = 12 pixels under its menus, too few for File's five
  // rows. The limit of 451 allows the list to reach one pixel past the bar's top.
  const S32 listBottom = list->localToGlobalCoord(Point2I(0, 0)).y + list->getHeight();
  EXPECT_LE(listBottom, 451) << "near the bottom the drop-down opens above its menu";
}

TEST_F(MenuBarInput, SubmenusOpenBesideTheListAndLeftNearTheRightEdge) {
  GuiMenuBar* bar = makeBar();
  clickAt(menuCentre(bar, "File"));
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  const Point2I row = rowCentre(list, 4);
  moveTo(row.x, row.y);
  EXPECT_EQ(takeLog(), "menu 1 File;sub 15 Recent;");
  GuiMenuTextListCtrl* sub = bar->getOpenSubmenuList();
  ASSERT_TRUE(sub);
  // The submenu starts at or beyond the right edge of the list, so it hides none of the rows.
  EXPECT_GE(sub->localToGlobalCoord(Point2I(0, 0)).x, list->localToGlobalCoord(Point2I(0, 0)).x + list->getWidth());
  clickAt(rowCentre(sub, 1));
  // A submenu choice is reported with the name of the top menu and the id of the submenu's own
  // item; Recent's id 15 does not appear.
  EXPECT_EQ(takeLog(), "item File 21 Two;");
  EXPECT_EQ(bar->getOpenList(), nullptr);
  EXPECT_EQ(bar->getOpenSubmenuList(), nullptr);

  // Near the right edge it goes to the left of the list.
  Con::evaluate("Mb.setFieldValue(Padding, 600);");
  Con::evaluate("Mb.setMenuVisible(Edit, 0); Mb.setMenuVisible(Tools, 0);");
  bar->onPreRender();
  clickAt(menuCentre(bar, "File"));
  list = bar->getOpenList();
  ASSERT_TRUE(list);
  const Point2I row2 = rowCentre(list, 4);
  moveTo(row2.x, row2.y);
  sub = bar->getOpenSubmenuList();
  ASSERT_TRUE(sub);
  EXPECT_LT(sub->localToGlobalCoord(Point2I(0, 0)).x, list->localToGlobalCoord(Point2I(0, 0)).x);
  EXPECT_GE(sub->localToGlobalCoord(Point2I(0, 0)).x, 0);
  key(KEY_ESCAPE, 0);
  takeLog();
}

// A key raises onMenuSelect first and then onMenuItemSelect, without opening a list. An item that
// is disabled or invisible stops after the first callback, and an invisible menu raises neither.
// Hiding File takes effect here without the test building the map again.
TEST_F(MenuBarInput, Accelerators) {
  makeBar();
  key(KEY_O, SI_LCTRL);
  EXPECT_EQ(takeLog(), "menu 1 File;item File 10 Open;");
  key(KEY_L, SI_LCTRL);
  EXPECT_EQ(takeLog(), "menu 1 File;") << "a disabled item raises only onMenuSelect";
  key(KEY_G, SI_LCTRL);
  EXPECT_EQ(takeLog(), "menu 3 Tools;") << "an invisible item in a visible menu";
  Con::evaluate("Mb.setMenuVisible(File, 0);");
  key(KEY_S, SI_LCTRL);
  EXPECT_EQ(takeLog(), "") << "an invisible menu raises nothing";
}

TEST_F(MenuBarInput, ManyAcceleratorsEachAnswerAndStopWithTheirControl) {
  GuiMenuBar* bar = makeBar();
  Con::evaluate("Mb.clearMenus(); Mb.addMenu(\"Keys\", 5);");
  // Ids come in pairs per letter, ctrl even and alt odd: ctrl a is 0, alt a is 1, and alt q is 16
  // x 2 + 1 = 33.
  for (char c = 'a'; c <= 'z'; c++)
    for (const char* mod : {"ctrl", "alt"})
      Con::evaluatef("Mb.addMenuItem(Keys, \"%s%c\", %d, \"%s %c\");", mod, c, (c - 'a') * 2 + (*mod == 'a'), mod, c);
  // A control after the bar with a key of its own.
  GuiControl* other = screen("Other", plain);
  other->setFieldByName("Accelerator", "shift q");
  content->addObject(other);
  // makeBar has already filled the map with the first set of menus, so it is emptied before being
  // built again.
  canvas->clearAcceleratorMap();
  content->buildAcceleratorMap();
  // Held by reference, so the checks after the deletion see the canvas's own map and not a copy.
  const auto& map = canvas->getAcceleratorMap();
  // 26 letters with two modifiers make 52 entries, and the other control adds one. The bar was
  // added to the content first, so its entries come first.
  ASSERT_EQ(map.size(), 53u);
  for (U32 i = 0; i < 52; i++) EXPECT_EQ(map[i].ctrl.getObject(), bar) << i;
  EXPECT_EQ(map[52].ctrl.getObject(), other);
  key(KEY_Q, SI_LALT);
  EXPECT_EQ(takeLog(), "menu 5 Keys;item Keys 33 altq;");
  key(KEY_B, SI_LCTRL);
  EXPECT_EQ(takeLog(), "menu 5 Keys;item Keys 2 ctrlb;");
  // The bar's entries stay in place but their control references turn null, and the other
  // control's entry keeps its index.
  bar->deleteObject();
  for (U32 i = 0; i < 52; i++) EXPECT_EQ(map[i].ctrl.getObject(), nullptr) << i;
  EXPECT_EQ(map[52].ctrl.getObject(), other);
  key(KEY_Q, SI_LALT);
  EXPECT_EQ(takeLog(), "") << "a deleted bar's keys answer nothing";
}

TEST_F(MenuBarInput, RestingOnTheBarRaisesOnMouseInMenu) {
  GuiMenuBar* bar = makeBar(100);
  const Point2I file = menuCentre(bar, "File");
  moveTo(file.x, file.y);
  // Time moves in steps of 16: thirty steps raise nothing and the thirty-first raises the
  // callback. Resting longer does not repeat it.
  ITickable::advanceTime(U32(16 * 30));
  EXPECT_EQ(takeLog(), "");
  ITickable::advanceTime(16u);
  EXPECT_EQ(takeLog(), "in 1;");
  ITickable::advanceTime(U32(16 * 10));
  EXPECT_EQ(takeLog(), "");
  // At y 300 the pointer is well off the bar, which covers 100 to 120. Leaving is reported only
  // because entering was.
  moveTo(file.x, 300);
  EXPECT_EQ(takeLog(), "in 0;");
  moveTo(file.x, file.y);
  ITickable::advanceTime(U32(16 * 20));
  moveTo(file.x, 300);
  EXPECT_EQ(takeLog(), "") << "leaving before the threshold raises nothing";
}

// Each callback removes the open menu, the chosen item or the bar itself.
class MenuBarCallbacks : public MenuBarInput, public ::testing::WithParamInterface<const char*> {};

// Runs the five actions for each of the four callbacks, 20 combinations. It makes no assertion
// about the log: it passes if nothing crashes while the bar is still working on what the script
// has just removed.
TEST_P(MenuBarCallbacks, RemovingThingsInCallbacksIsSafe) {
  for (const char* action : {"%this.removeMenu(File);", "%this.removeMenuItem(File, Save);",
                             "%this.clearMenuItems(File);", "%this.delete();", "%this.clearMenus();"}) {
    SCOPED_TRACE(std::string(GetParam()) + " " + action);
    GuiMenuBar* bar = makeBar();
    // This reference turns null when the bar is deleted. Any step may run the deleting action, so
    // each later step checks it before touching the bar or its list.
    SimObjectPtr<GuiMenuBar> alive(bar);
    const Point2I file = menuCentre(bar, "File");
    // Replaces the callback under test with one that performs the action. The doubled percent
    // signs come out as single ones after formatting, so the script sees ordinary parameters.
    Con::evaluatef("function MbCb::%s(%%this, %%a, %%b, %%c, %%d) { $log = $log @ \"cb;\"; %s }", GetParam(), action);
    // Open, hover the submenu item, choose Save; then the accelerator.
    clickAt(file);
    if (alive && alive->getOpenList()) {
      const Point2I sub = rowCentre(alive->getOpenList(), 4);
      moveTo(sub.x, sub.y);
    }
    // Row 1 is looked up again from the bar, since hovering may already have closed the list.
    if (alive && alive->getOpenList()) clickAt(rowCentre(alive->getOpenList(), 1));
    if (alive) key(KEY_S, SI_LCTRL);
    // Leaving after a rest.
    if (alive) {
      moveTo(file.x, file.y);
      // 32 steps are one more than the bar needs to raise onMouseInMenu, so the move away
      // afterwards raises it a second time.
      ITickable::advanceTime(U32(16 * 32));
      moveTo(file.x, 300);
    }
    if (alive) alive->deleteObject();
    Sim::advanceTime(1);
    takeLog();
    // Leaves the callback with an empty body, so the action does not run while the next bar is
    // being made.
    Con::evaluatef("function MbCb::%s(%%this, %%a, %%b, %%c, %%d) {}", GetParam());
  }
}

// Each name is put into the function definition in the test body, so it has to match a callback
// that the bar raises.
INSTANTIATE_TEST_SUITE_P(EachCallback, MenuBarCallbacks,
                         ::testing::Values("onMenuSelect", "onMenuItemSelect", "onSubmenuSelect", "onMouseInMenu"));

}  // namespace guiMenuBarInputTest
