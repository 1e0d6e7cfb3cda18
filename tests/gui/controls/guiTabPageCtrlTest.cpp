// Tab pages through the canvas: the default title and the book's selection
// of a new page, a new title redrawing the book, Tab wrapping inside a page,
// a click on an empty part of a page, and a click on a page while the GUI
// editor is awake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/editor/guiEditCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platformInput.h"

namespace guiTabPageCtrlTest {
using namespace corvex::test;

// A canvas that keeps every region asked to be redrawn.
class RegionCanvas : public GuiCanvas {
 public:
  // Regions pile up in the order asked and are not emptied here; a test clears the list before the
  // step it measures.
  std::vector<RectI> regions;
  void addUpdateRegion(Point2I pos, Point2I ext) override {
    regions.push_back(RectI(pos, ext));
    // The request still goes on to the real canvas, so recording it changes nothing in how the
    // canvas redraws.
    GuiCanvas::addUpdateRegion(pos, ext);
  }
};

// Starts each test from a book of two pages with First selected, its fields active and $log empty.
// Scripts append what they were told to $log, so one string shows both which callbacks ran and
// their order.
class TabPageInput : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // The same content on a canvas that keeps its redraw regions.
    canvas->removeObject(content);
    // The content was taken out first, so it is no longer a child of the canvas deleted here and
    // can be handed to the new one below.
    canvas->deleteObject();
    regionCanvas = new RegionCanvas;
    ASSERT_TRUE(regionCanvas->registerObjectNamed("Canvas"));
    // Both pointers have to move to the new canvas; left alone, canvas would still point at the
    // deleted one.
    Canvas = canvas = regionCanvas;
    canvas->maintainSizing();
    canvas->setContentControl(content);
    profile("FieldProfile", true, true, true);
    // First's fields end at x 60 and y 60, so the page point 200,120 that the tests click lies
    // clear of both.
    Con::evaluate(
        "$log = \"\";"
        "function Book::onTabSelected(%b, %text) { $log = $log @ \"tab \" @ %text @ \";\"; }"
        "new GuiTabBookCtrl(TheBook) { class = \"Book\"; profile = \"PlainProfile\"; position = \"20 20\";"
        " extent = \"300 200\"; TabHeight = 24;"
        "  new GuiTabPageCtrl(First) { profile = \"PlainProfile\"; text = \"First\";"
        "    new GuiControl(FieldA) { profile = \"FieldProfile\"; position = \"10 10\"; extent = \"50 20\"; };"
        "    new GuiControl(FieldB) { profile = \"FieldProfile\"; position = \"10 40\"; extent = \"50 20\"; };"
        "  };"
        "  new GuiTabPageCtrl(Second) { profile = \"PlainProfile\"; text = \"Second\";"
        "    new GuiControl(FieldC) { profile = \"FieldProfile\"; position = \"10 10\"; extent = \"50 20\"; };"
        "  };"
        "};");
    book = object<GuiTabBookCtrl>("TheBook");
    ASSERT_NE(book, nullptr);
    content->addObject(book);
    book->selectPage(0);
    for (const char* f : {"FieldA", "FieldB", "FieldC"}) object<GuiControl>(f)->setActive(true);
    // Drops whatever the selection above logged, so a test sees only its own events.
    Con::setVariable("$log", "");
  }
  // Reading also empties the log, so a second call returns only what came after the first. The
  // text is copied before the variable is overwritten.
  std::string log() {
    std::string out = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return out;
  }
  void click(Point2I at) {
    pressAt(at.x, at.y);
    releaseAt(at.x, at.y);
  }
  // A point of the active page, in canvas coordinates.
  Point2I onPage(S32 x, S32 y) {
    // Converted anew on each call, so the point stays right after the book gets another parent. A
    // page must be active.
    return book->getActivePage()->localToGlobalCoord(Point2I(x, y));
  }

  RegionCanvas* regionCanvas = nullptr;
  GuiTabBookCtrl* book = nullptr;
};

TEST_F(TabPageInput, ANewPageIsTitledTabPageAndAddPageSelectsIt) {
  // The pages made in this test name no profile of their own, so GuiTabPageProfile is created
  // before the first of them.
  Con::evaluate("new GuiControlProfile(GuiTabPageProfile) { modal = 1; fontType = \"DejaVu Sans\"; fontSize = 12; };"
                "new GuiTabPageCtrl(Loose);");
  EXPECT_STREQ(object<GuiTabPageCtrl>("Loose")->getText(), "TabPage");
  Con::evaluate("TheBook.addPage();");
  EXPECT_EQ(log(), "tab TabPage;");
  // Loose was never added to the book, so the count is the two pages from SetUp plus the new one
  // at index 2.
  ASSERT_EQ(book->size(), 3u);
  EXPECT_STREQ(static_cast<GuiTabPageCtrl*>(book->at(2))->getText(), "TabPage");
  EXPECT_EQ(book->getActivePage(), book->at(2));
}

TEST_F(TabPageInput, ANewTitleRedrawsTheBook) {
  regionCanvas->regions.clear();
  object<GuiTabPageCtrl>("Second")->setText("Later");
  // The match below is exact: a region covering only part of the book would not count, while
  // further regions beside the whole one do no harm.
  const RectI whole(book->localToGlobalCoord(Point2I(0, 0)), book->getExtent());
  bool redrawn = false;
  for (const RectI& r : regionCanvas->regions) redrawn = redrawn || r == whole;
  EXPECT_TRUE(redrawn);
  EXPECT_STREQ(object<GuiTabPageCtrl>("Second")->getText(), "Later");
}

TEST_F(TabPageInput, TabWrapsInsideThePage) {
  auto* a = object<GuiControl>("FieldA");
  auto* b = object<GuiControl>("FieldB");
  // FieldB is the last field of First; FieldC on the unselected Second would be the wrong next
  // stop.
  b->setFirstResponder();
  ASSERT_EQ(canvas->getFirstResponder(), b);
  key(KEY_TAB, 0);
  EXPECT_EQ(canvas->getFirstResponder(), a) << "from the last field to the page's first, not the next page";
  key(KEY_TAB, SI_LSHIFT);
  EXPECT_EQ(canvas->getFirstResponder(), b) << "Shift+Tab wraps back to the last";
}

TEST_F(TabPageInput, AClickOnAnEmptyPartOfAPageDoesNothing) {
  auto* a = object<GuiControl>("FieldA");
  a->setFirstResponder();
  GuiControl* page = book->getActivePage();
  click(onPage(200, 120));
  EXPECT_EQ(book->getActivePage(), page);
  EXPECT_EQ(canvas->getFirstResponder(), a);
  // The page was already selected, so the click must not run onTabSelected again.
  EXPECT_EQ(log(), "");
}

TEST_F(TabPageInput, WithTheEditorAwakeAClickSelectsThePageAndTheEditorGoesOn) {
  Con::evaluate(
      "function Ed::onClearSelected(%e) { $log = $log @ \"clear;\"; }"
      "function Ed::onAddSelected(%e, %c) { $log = $log @ \"add \" @ %c.getName() @ \";\"; }"
      "function Ed::onPreEdit(%e, %s) { $log = $log @ \"pre;\"; }"
      "function Ed::onPostEdit(%e, %s) { $log = $log @ \"post;\"; }"
      "new GuiControl(EditRoot) { profile = \"PlainProfile\"; extent = \"640 480\"; };"
      "new GuiEditCtrl(PageEditor) { class = \"Ed\"; profile = \"PlainProfile\"; extent = \"640 480\"; };");
  // The editor laid over a root that holds the book.
  auto* editRoot = object<GuiControl>("EditRoot");
  content->addObject(editRoot);
  // The book moves from the content to the edit root, which puts it inside the tree the editor is
  // given below.
  editRoot->addObject(book);
  auto* editor = object<GuiEditCtrl>("PageEditor");
  // Added after the root, so the editor lies on top of it and the book.
  content->addObject(editor);
  editor->setRoot(editRoot);
  ASSERT_EQ(GuiEditCtrl::getActive(), editor);
  // Called only to empty the log of anything the rearranging wrote.
  log();
  click(onPage(200, 120));
  // There is no "tab" entry because First was already the active page.
  EXPECT_EQ(log(), "clear;add First;pre;post;") << "the page selected, then the editor's own move";
  ASSERT_EQ(editor->getSelected().size(), 1u);
  EXPECT_EQ(editor->getSelected()[0], object<GuiControl>("First"));
  // With the editor asleep the hook reaches nobody.
  content->removeObject(editor);
  EXPECT_EQ(GuiEditCtrl::getActive(), nullptr);
  EXPECT_FALSE(object<GuiTabPageCtrl>("First")->onEditorMouseDown(GuiEvent(), Point2I(0, 0)));
  // Removed from the content above, the editor has no parent left there to delete it, so the test
  // does.
  editor->deleteObject();
}

}  // namespace guiTabPageCtrlTest
