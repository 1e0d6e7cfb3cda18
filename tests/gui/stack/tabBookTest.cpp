// The tab book: rows (columns) of tabs on each side with full rows widened,
// the page rectangle, selection by index, name and mouse, pages added and
// removed, and other controls handed to the active page.
#include "gui/containers/guiTabBookCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "gui/controls/guiTabPageCtrl.h"

using corvex::test::SimTest;

namespace {
// Same text form as in the stack tests. The tab, strip and page rectangles it prints are relative
// to the book's corner, which is why they start at 0 although the book stands at (10, 20).
std::string tabRectText(const RectI& r) {
  return std::to_string(r.point.x) + " " + std::to_string(r.point.y) + " " + std::to_string(r.extent.x) + " " +
         std::to_string(r.extent.y);
}

class TabBookTest : public SimTest {
 protected:
  // Pages without text take MinTabWidth, so tab lengths need no font.
  GuiTabBookCtrl* makeBook(const char* position, Point2I extent, S32 pages, S32 tabLength = 100) {
    book = make<GuiTabBookCtrl>();
    book->setFieldByName("TabPosition", position);
    book->setFieldByName("MinTabWidth", std::to_string(tabLength).c_str());
    // The book stands away from the origin so that mixing up its own and global coordinates
    // changes the result. `at()` adds the same 10 and 20, so the two must be changed together.
    book->resize(Point2I(10, 20), extent);
    for (S32 i = 0; i < pages; ++i) addPage(("Page" + std::to_string(i)).c_str());
    return book;
  }
  // The name is the object's name, not the tab's text. `book` must be set first, and `pages` keeps
  // the order of addition.
  GuiTabPageCtrl* addPage(const char* name) {
    auto* page = make<GuiTabPageCtrl>(name);
    book->addObject(page);
    pages.push_back(page);
    return page;
  }
  std::vector<std::string> tabs() const {
    std::vector<std::string> out;
    for (const auto& h : book->getTabHeaders()) out.push_back(tabRectText(h.tabRect));
    return out;
  }
  // Reads the test's own list rather than the book's, so a deleted page has to be dropped from
  // `pages` before this is called.
  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (auto* p : pages) out.push_back(p->isVisible());
    return out;
  }
  // Takes a point relative to the book and makes an event at the matching global point: `at(130,
  // 5)` gives (140, 25).
  GuiEvent at(S32 x, S32 y) const {
    GuiEvent e;
    e.mousePoint = Point2I(x + 10, y + 20);
    return e;
  }
  GuiTabBookCtrl* book = nullptr;
  std::vector<GuiTabPageCtrl*> pages;
};

struct TabCase {
  const char* name;
  const char* position;
  Point2I extent;
  S32 pages;
  S32 tabLength;
  std::vector<std::string> tabs;
  const char* strip;
  const char* pageRect;
};

// Tabs are 24 thick by default. At width 250 two tabs of 100 fit, and the 50 left over is shared,
// giving 125 each; the last row is never stretched. Two rows take 48, leaving 300 - 48 = 252 for
// the page. Row 0 lies at the book's outer edge, so for "Bottom" it is at 276 and row 1 at 252.
// Fitting a full row can also narrow it: tabs of 300 become 250, except in the last row.
const TabCase kTabCases[] = {
    {"top wraps and widens the full row", "Top", {250, 300}, 3, 100,
     {"0 0 125 24", "125 0 125 24", "0 24 100 24"}, "0 0 250 48", "0 48 250 252"},
    {"bottom counts rows from the bottom edge", "Bottom", {250, 300}, 3, 100,
     {"0 276 125 24", "125 276 125 24", "0 252 100 24"}, "0 252 250 48", "0 0 250 252"},
    {"left stacks columns of tabs", "Left", {300, 250}, 3, 100,
     {"0 0 24 125", "0 125 24 125", "24 0 24 100"}, "0 0 48 250", "48 0 252 250"},
    {"right counts columns from the right edge", "Right", {300, 250}, 3, 100,
     {"276 0 24 125", "276 125 24 125", "252 0 24 100"}, "252 0 48 250", "0 0 252 250"},
    {"one row when the tabs fit", "Top", {400, 300}, 3, 100, {"0 0 100 24", "100 0 100 24", "200 0 100 24"},
     "0 0 400 24", "0 24 400 276"},
    {"three rows", "Top", {250, 300}, 5, 100,
     {"0 0 125 24", "125 0 125 24", "0 24 125 24", "125 24 125 24", "0 48 100 24"}, "0 0 250 72", "0 72 250 228"},
    {"a first tab wider than the book keeps row 0", "Top", {250, 300}, 1, 300, {"0 0 300 24"}, "0 0 250 24",
     "0 24 250 276"},
    {"tabs wider than the book each take a row", "Top", {250, 300}, 3, 300,
     {"0 0 250 24", "0 24 250 24", "0 48 300 24"}, "0 0 250 72", "0 72 250 228"},
};

class TabLayout : public TabBookTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabLayout, PlacesTabsAndPages) {
  const TabCase& tc = GetParam();
  makeBook(tc.position, tc.extent, tc.pages, tc.tabLength);
  EXPECT_EQ(tabs(), tc.tabs);
  EXPECT_EQ(tabRectText(book->getTabStripRect()), tc.strip);
  EXPECT_EQ(tabRectText(book->getPageRect()), tc.pageRect);
  // Every page must have the page rectangle, including those that are hidden because another is
  // selected.
  for (auto* page : pages) EXPECT_EQ(tabRectText(page->getBounds()), tc.pageRect);
}

INSTANTIATE_TEST_SUITE_P(Cases, TabLayout, ::testing::ValuesIn(kTabCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(TabBookTest, ResizeAndTabHeightRelayTheTabs) {
  makeBook("Top", {250, 300}, 3);
  // At width 400 the three tabs fit in one row, so the strip drops from 48 to 24 and the page gets
  // 200 - 24 = 176.
  book->resize(Point2I(10, 20), Point2I(400, 200));
  EXPECT_EQ(tabs(), (std::vector<std::string>{"0 0 100 24", "100 0 100 24", "200 0 100 24"}));
  EXPECT_EQ(tabRectText(pages[2]->getBounds()), "0 24 400 176");

  book->setFieldByName("TabHeight", "30");
  // Run between setting the field and reading the rectangles, so the book has had its chance to
  // apply the new height: 200 - 30 = 170.
  book->onPreRender();
  EXPECT_EQ(tabRectText(book->getPageRect()), "0 30 400 170");
  EXPECT_EQ(tabRectText(pages[0]->getBounds()), "0 30 400 170");

  // A page that resizes itself is put back.
  pages[1]->resize(Point2I(5, 5), Point2I(50, 50));
  EXPECT_EQ(tabRectText(pages[1]->getBounds()), "0 30 400 170");
}

// A negative height counts as no strip at all, so the page gets the full 250 x 300, and the
// message must come only once.
TEST_F(TabBookTest, NoTabHeightGivesThePagesTheWholeBook) {
  makeBook("Top", {250, 300}, 2);
  book->setFieldByName("TabHeight", "-4");
  book->onPreRender();
  EXPECT_EQ(tabRectText(book->getPageRect()), "0 0 250 300");
  EXPECT_EQ(linesWith("TabHeight -4 is negative").size(), 1u);
}

TEST_F(TabBookTest, SelectionShowsOnePage) {
  makeBook("Top", {400, 300}, 3);
  // Each new page is selected as it comes.
  EXPECT_EQ(book->getActivePage(), pages[2]);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

  call(book, "selectPage", "0");
  EXPECT_EQ(book->getActivePage(), pages[0]);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

  // Pages are found by their tab text and not by the object name "Page1", and upper or lower case
  // makes no difference.
  pages[1]->setText("Options");
  call(book, "selectPageName", "OPTIONS");
  EXPECT_EQ(book->getActivePage(), pages[1]);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));

  // Missing pages: errors, and the book stays as it was.
  call(book, "selectPage", "3");
  call(book, "selectPage", "-1");
  call(book, "selectPageName", "Nothing");
  EXPECT_EQ(book->getActivePage(), pages[1]);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  // This text also begins the `selectPageName` message, so one search returns all three, in the
  // order of the calls.
  EXPECT_EQ(linesWith("GuiTabBookCtrl::selectPage"),
            (std::vector<std::string>{"2 GuiTabBookCtrl::selectPage - no page 3 (the book has 3)",
                                      "2 GuiTabBookCtrl::selectPage - no page -1 (the book has 3)",
                                      "2 GuiTabBookCtrl::selectPageName - no page named \"Nothing\""}));
}

// At width 250 the tabs of pages 0 and 1 fill the first row, split at x 125. Page 2 has the second
// row, y 24 to 47, up to x 99.
TEST_F(TabBookTest, MouseSelectsAndHovers) {
  makeBook("Top", {250, 300}, 3);
  book->onMouseMove(at(130, 5));
  EXPECT_EQ(book->getHoverTab(), pages[1]);
  book->onMouseMove(at(130, 100));  // below the strip: unchanged
  EXPECT_EQ(book->getHoverTab(), pages[1]);
  book->onMouseMove(at(150, 30));  // in the strip, past the last tab
  EXPECT_EQ(book->getHoverTab(), nullptr);
  book->onMouseMove(at(10, 30));
  EXPECT_EQ(book->getHoverTab(), pages[2]);
  book->onMouseLeave(at(-5, -5));
  EXPECT_EQ(book->getHoverTab(), nullptr);

  // The last pixel of the first tab, then the first pixel of the second. A tab's right edge
  // belongs to its neighbour, so no point hits two tabs.
  book->onMouseDown(at(124, 23));
  EXPECT_EQ(book->getActivePage(), pages[0]);
  book->onMouseDown(at(125, 0));
  EXPECT_EQ(book->getActivePage(), pages[1]);
  book->onMouseDown(at(200, 30));  // no tab there
  book->onMouseDown(at(10, 100));  // on the page
  EXPECT_EQ(book->getActivePage(), pages[1]);

  // In the editor a press on a tab selects its page and returns true; a press on the page area
  // returns false.
  EXPECT_TRUE(book->onEditorMouseDown(at(10, 30), Point2I(0, 0)));
  EXPECT_EQ(book->getActivePage(), pages[2]);
  EXPECT_FALSE(book->onEditorMouseDown(at(10, 100), Point2I(0, 0)));
}

TEST_F(TabBookTest, RemovingTheActivePageLeavesTheFirstActiveButHidden) {
  makeBook("Top", {250, 300}, 3);
  // Page 2 is active because it was added last. The first page takes over but stays hidden, so
  // both entries are false. The two remaining tabs fit in one row and go back to their plain width
  // of 100.
  pages[2]->deleteObject();
  pages.pop_back();
  EXPECT_EQ(book->getActivePage(), pages[0]);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
  EXPECT_EQ(tabs(), (std::vector<std::string>{"0 0 100 24", "100 0 100 24"}));

  // Taken out without being deleted, a page loses its tab too.
  book->removeObject(pages[0]);
  EXPECT_EQ(book->getActivePage(), pages[1]);
  EXPECT_EQ(book->getTabHeaders().size(), 1u);
  // Page 0 has already left the book, so deleting it changes nothing there. Deleting page 1 then
  // empties the book, which must end with no active page.
  pages[0]->deleteObject();
  pages[1]->deleteObject();
  EXPECT_EQ(book->getActivePage(), nullptr);
  EXPECT_TRUE(book->getTabHeaders().empty());
}

TEST_F(TabBookTest, OtherControlsGoToTheActivePage) {
  // The holder is needed because a book without pages passes a foreign control on to its own
  // parent.
  auto* holder = make<GuiControl>();
  makeBook("Top", {250, 300}, 0);
  holder->addObject(book);

  auto* stray = make<GuiControl>();
  book->addObject(stray);
  EXPECT_EQ(stray->getParent(), holder);
  EXPECT_EQ(linesWith("placing on parent").size(), 1u);

  addPage("First");
  addPage("Second");
  auto* label = make<GuiControl>();
  book->addObject(label);
  // "Second" was added last and is therefore the active page, so it receives the label. The book
  // itself still holds just its two pages.
  EXPECT_EQ(label->getParent(), pages[1]);
  EXPECT_EQ(book->size(), 2u);
  EXPECT_EQ(linesWith("attempting to add NON GuiTabPageCtrl").size(), 2u);
}

TEST_F(TabBookTest, AddPageNamesAndStylesThePage) {
  // Made before the call so that the new page can find the profile by this name.
  auto* profile = make<GuiControlProfile>("GuiTabPageProfile");
  makeBook("Top", {250, 300}, 0);
  call(book, "addPage");
  ASSERT_EQ(book->size(), 1u);
  // The book makes this page itself, so it is not in `pages` and has to be fetched from the book.
  auto* page = dynamic_cast<GuiTabPageCtrl*>(book->at(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(std::string(page->getName()),
            "TabBookPage" + std::to_string(book->getId()) + "_" + std::to_string(page->getId()));
  EXPECT_EQ(page->getControlProfile(), profile);
  EXPECT_EQ(book->getActivePage(), page);
}
}  // namespace
