// The console views through a canvas without a window: the log view
// following the bottom (and staying when scrolled up), its colours per level
// and its width; the command line's Tab completion and page keys handed to a
// scroll control among its parent's members; the expression view's result,
// its size and an expression deleting it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/consoleLog.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiConsole.h"
#include "gui/controls/guiConsoleEditCtrl.h"
#include "gui/controls/guiConsoleTextCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/glRecorder.h"

namespace guiConsoleTest {
using namespace corvex::test;

class ConsoleViews : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    rec = std::make_unique<GLRecorder>();
    Con::setBoolVariable("$Con::logBufferEnabled", true);
    Con::clearLog();
  }
  void TearDown() override {
    Con::setBoolVariable("$Con::logBufferEnabled", false);
    Con::clearLog();
    rec.reset();
    GuiWindowTest::TearDown();
  }
  // A log view in a 200 x 100 scroll control at (10, 10).
  GuiConsole* logView() {
    Con::evaluate(
        "new GuiScrollCtrl(LogScroll) { profile = \"PlainProfile\"; position = \"10 10\"; extent = \"200 100\";"
        " hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; };"
        "new GuiConsole(LogView) { profile = \"LogProfile\"; };");
    scroll = object<GuiScrollCtrl>("LogScroll");
    auto* view = object<GuiConsole>("LogView");
    content->addObject(scroll);
    scroll->addObject(view);
    Con::clearLog();  // only the lines a test prints
    return view;
  }
  // Whether the view's last row lies inside the scroll control's visible area.
  bool lastRowVisible(GuiConsole* view) {
    const S32 bottom = view->getTop() + view->getHeight();
    return bottom <= scroll->getContentPos().y + scroll->getContentExtent().y && bottom > scroll->getContentPos().y;
  }
  void lines(int n, const char* what = "line") {
    for (int i = 0; i < n; i++) Con::printf("%s %d", what, i);
  }
  std::unique_ptr<GLRecorder> rec;
  GuiScrollCtrl* scroll = nullptr;
};

TEST_F(ConsoleViews, LogFollowsTheBottomUnlessScrolledUp) {
  pieceProfile("LogProfile", 0);
  GuiConsole* view = logView();
  lines(10);
  content->preRender();
  const S32 rowH = view->getCellDim().y;
  ASSERT_GT(rowH, 1);
  EXPECT_EQ(view->getGridSize().y, 10);
  EXPECT_EQ(view->getHeight(), 10 * rowH);
  ASSERT_GT(view->getHeight(), 100) << "the log must not fit the view for this case";
  EXPECT_TRUE(lastRowVisible(view));

  lines(1, "eleventh");
  content->preRender();
  EXPECT_EQ(view->getGridSize().y, 11);
  EXPECT_TRUE(lastRowVisible(view));

  scroll->scrollTo(0, 0);
  const S32 top = view->getTop();
  lines(1, "twelfth");
  content->preRender();
  EXPECT_EQ(view->getGridSize().y, 12);
  EXPECT_EQ(view->getTop(), top) << "a view scrolled up stays";
  EXPECT_FALSE(lastRowVisible(view));
}

TEST_F(ConsoleViews, LogRowsColouredByLevel) {
  pieceProfile("LogProfile", 0,
               "fontColor = \"1 2 3 255\"; fontColorHL = \"40 50 60 255\"; fontColorNA = \"200 100 0 255\";");
  GuiConsole* view = logView();
  Con::printf("plain");
  Con::warnf("careful");
  Con::errorf("broken");
  content->preRender();
  const struct {
    S32 row;
    ColorI colour;
  } cases[] = {{0, {1, 2, 3, 255}}, {1, {40, 50, 60, 255}}, {2, {200, 100, 0, 255}}};
  for (const auto& c : cases) {
    qglSetModulationColor(ColorF(1, 1, 1, 1));
    view->onRenderCell(Point2I(0, 0), Point2I(0, c.row), false, false);
    ColorI got;
    qglGetModulationColorI(&got);
    EXPECT_EQ(got, c.colour) << "row " << c.row;
  }
  // Rows beyond the log draw nothing.
  rec->clear();
  view->onRenderCell(Point2I(0, 0), Point2I(0, 3), false, false);
  qglFlushBitmaps();
  EXPECT_TRUE(rec->calls().empty());
}

TEST_F(ConsoleViews, LogWidensAndNeverNarrows) {
  pieceProfile("LogProfile", 0);
  GuiConsole* view = logView();
  Con::printf("short");
  content->preRender();
  const S32 narrow = view->getCellDim().x;
  GFont* font = view->getControlProfile()->mFont.getPointer();
  ASSERT_TRUE(font);
  EXPECT_EQ(narrow, S32(font->getStrWidth(reinterpret_cast<const UTF8*>("short"))) + 6);
  Con::printf("a much longer line than the first one");
  content->preRender();
  const S32 wide = view->getCellDim().x;
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(view->getWidth(), wide);
  Con::printf("x");
  content->preRender();
  EXPECT_EQ(view->getCellDim().x, wide);
  EXPECT_EQ(view->getWidth(), wide);
}

// At the log's bound the row count stays while lines still come: the view
// shows the new last line, follows the bottom and widens for it.
TEST_F(ConsoleViews, LogAtItsBoundShowsAndMeasuresNewLines) {
  pieceProfile("LogProfile", 0);
  GuiConsole* view = logView();
  lines(int(Con::LogBufferLines) + 5);
  content->preRender();
  EXPECT_EQ(view->getGridSize().y, S32(Con::LogBufferLines));
  const S32 narrow = view->getCellDim().x;
  EXPECT_TRUE(lastRowVisible(view));

  Con::printf("a line far longer than any numbered line before it");
  content->preRender();
  EXPECT_EQ(view->getGridSize().y, S32(Con::LogBufferLines));
  EXPECT_GT(view->getCellDim().x, narrow);
  EXPECT_TRUE(lastRowVisible(view));
  ConsoleLogEntry* log = nullptr;
  U32 count = 0;
  Con::getLockLog(log, count);
  EXPECT_STREQ(log[count - 1].mString, "a line far longer than any numbered line before it");
  Con::unlockLog();
}

TEST_F(ConsoleViews, LogWithAZeroHeightFontCountsRowsOfOne) {
  pieceProfile("LogProfile", 0);
  GuiConsole* view = logView();
  view->setCellSizeDirect(Point2I(10, 0));
  Con::printf("one");
  content->preRender();  // must not divide by zero
  EXPECT_EQ(view->getGridSize().y, 1);
}

class ConsoleEdit : public ConsoleViews {
 protected:
  GuiConsoleEditCtrl* makeEdit(GuiControl* parent) {
    Con::evaluate("new GuiConsoleEditCtrl(Cmd) { profile = \"EditProfile\"; position = \"10 150\"; extent = \"200 20\"; };");
    auto* edit = object<GuiConsoleEditCtrl>("Cmd");
    parent->addObject(edit);
    edit->setFirstResponder();
    EXPECT_TRUE(edit->isFirstResponder());
    return edit;
  }
};

TEST_F(ConsoleEdit, TabAndShiftTabHandTheCompletionOppositeFlags) {
  pieceProfile("EditProfile", 0, "canKeyFocus = 1;");
  Con::evaluate("function zqCompAlpha() {} function zqCompBeta() {} function zqCompGamma() {}");
  GuiConsoleEditCtrl* edit = makeEdit(content);
  const struct {
    const char* start;
    U8 modifier;
    const char* result;
  } cases[] = {
      {"zqComp", 0, "zqCompGamma"},  // Tab hands a false flag: the candidate before
      {"zqComp", SI_LSHIFT, "zqCompAlpha"},
      {"echo(zqCompB", 0, "echo(zqCompBeta"},
  };
  for (const auto& c : cases) {
    edit->setText(c.start);
    edit->setCursorPos(S32(std::strlen(c.start)));
    key(KEY_TAB, c.modifier);
    EXPECT_EQ(edit->getTextUTF8(), c.result) << c.start;
    EXPECT_EQ(edit->getCursorPos(), S32(std::strlen(c.result))) << c.start;
    EXPECT_TRUE(edit->isFirstResponder()) << "Tab stays in the command line";
  }
}

TEST_F(ConsoleEdit, TabOnALongTextCutsOnACharacterBoundary) {
  pieceProfile("EditProfile", 0, "canKeyFocus = 1;");
  GuiConsoleEditCtrl* edit = makeEdit(content);
  // 1022 bytes, then a two-byte character straddling byte 1023.
  std::string text(1022, 'a');
  text += "\xc3\xa9tail";
  edit->setText(text.c_str());
  edit->setCursorPos(1023);
  key(KEY_TAB, 0);
  const std::string after = edit->getTextUTF8();
  EXPECT_EQ(after, std::string(1022, 'a'));
}

TEST_F(ConsoleEdit, PageKeysGoToTheScrollControlAmongTheParentsMembers) {
  pieceProfile("LogProfile", 0);
  pieceProfile("EditProfile", 0, "canKeyFocus = 1;");
  // The scroll control sits inside a nested group of the edit's parent.
  Con::evaluate("new GuiControl(Panel) { profile = \"PlainProfile\"; extent = \"640 480\"; };"
                "new GuiControl(Nest) { profile = \"PlainProfile\"; extent = \"640 120\"; };");
  auto* panel = object<GuiControl>("Panel");
  auto* nest = object<GuiControl>("Nest");
  content->addObject(panel);
  panel->addObject(nest);
  GuiConsole* view = logView();
  nest->addObject(scroll);
  lines(40);
  content->preRender();
  ASSERT_NE(scroll->getScrollPosition().y, 0);
  const S32 before = scroll->getScrollPosition().y;
  GuiConsoleEditCtrl* edit = makeEdit(panel);
  key(KEY_PAGE_UP, 0);
  EXPECT_LT(scroll->getScrollPosition().y, before);
  EXPECT_EQ(edit->getSiblingScroller(), scroll);
  EXPECT_TRUE(edit->getUseSiblingScroller());
  (void)view;

  // The remembered scroller is forgotten when it goes; the next search
  // finds nothing and switches the feature off.
  scroll->deleteObject();
  EXPECT_EQ(edit->getSiblingScroller(), nullptr);
  key(KEY_PAGE_DOWN, 0);
  EXPECT_FALSE(edit->getUseSiblingScroller());
  EXPECT_TRUE(edit->isFirstResponder());
}

TEST_F(ConsoleEdit, PageKeysWithoutAScrollControlFallThrough) {
  pieceProfile("EditProfile", 0, "canKeyFocus = 1;");
  GuiConsoleEditCtrl* edit = makeEdit(content);
  edit->setText("abc");
  edit->setCursorPos(3);
  key(KEY_PAGE_UP, 0);
  EXPECT_FALSE(edit->getUseSiblingScroller());
  EXPECT_EQ(edit->getTextUTF8(), "abc");
}

TEST_F(ConsoleViews, ExpressionResultSizeAndSelfDeletion) {
  pieceProfile("TextProfile", 0, "autoSizeWidth = 1; autoSizeHeight = 1;");
  Con::evaluate("new GuiConsoleTextCtrl(Expr) { profile = \"TextProfile\"; position = \"5 5\"; extent = \"100 50\";"
                " expression = \"1+2\"; };");
  auto* expr = object<GuiConsoleTextCtrl>("Expr");
  content->addObject(expr);
  Con::setVariable("$temp", "");
  content->preRender();
  EXPECT_STREQ(expr->getResultText(), "3");
  EXPECT_STREQ(Con::getVariable("$temp"), "3");
  GFont* font = expr->getControlProfile()->mFont.getPointer();
  ASSERT_TRUE(font);
  EXPECT_EQ(expr->getWidth(), S32(font->getStrWidth(reinterpret_cast<const UTF8*>("3"))) + 4);
  EXPECT_EQ(expr->getHeight(), S32(font->getHeight()) + 4);

  // Compiled once: a bad expression reports once however many frames run.
  Con::clearLog();
  expr->setScriptValue("(1 + ");
  EXPECT_STREQ(expr->getScriptValue(), "(1 + ");
  auto errors = [] {
    ConsoleLogEntry* log = nullptr;
    U32 count = 0, n = 0;
    Con::getLockLog(log, count);
    for (U32 i = 0; i < count; i++)
      if (log[i].mLevel == ConsoleLogEntry::Error) n++;
    Con::unlockLog();
    return n;
  };
  content->preRender();
  const U32 first = errors();
  EXPECT_GE(first, 1u);
  for (int i = 0; i < 59; i++) content->preRender();
  EXPECT_EQ(errors(), first) << "one report, not one per frame";
  EXPECT_STREQ(expr->getResultText(), "");

  Con::evaluate("function deleteExpr() { Expr.delete(); return 7; }");
  expr->setExpression("deleteExpr()");
  content->preRender();
  EXPECT_EQ(object<GuiConsoleTextCtrl>("Expr"), nullptr);
  EXPECT_STREQ(Con::getVariable("$temp"), "7");
}

TEST_F(ConsoleViews, ExpressionCompiledOnceAndRunEachFrame) {
  // A string and a float constant: the compiled code's tables must outlive
  // each run.
  Con::evaluate("new GuiConsoleTextCtrl(Ticker) { profile = \"PlainProfile\"; extent = \"100 20\";"
                " expression = \"$tick * 2.5 @ \\\"x\\\"\"; };");
  auto* expr = object<GuiConsoleTextCtrl>("Ticker");
  content->addObject(expr);
  for (int i = 1; i <= 4; i++) {
    Con::setIntVariable("$tick", i);
    content->preRender();
    EXPECT_EQ(std::string(expr->getResultText()), std::to_string(i * 5 / 2) + (i % 2 ? ".5x" : "x")) << i;
  }
  EXPECT_EQ(expr->getCompileCount(), 1u) << "compiled once, run each frame";

  // The same text again costs nothing; a new text one compile.
  expr->setExpression("$tick * 2.5 @ \"x\"");
  content->preRender();
  EXPECT_EQ(expr->getCompileCount(), 1u);
  expr->setExpression("$tick + 1");
  content->preRender();
  content->preRender();
  EXPECT_EQ(expr->getCompileCount(), 2u);
  EXPECT_STREQ(expr->getResultText(), "5");

  // The expression replaces itself while its code runs: the running code
  // stays alive until it returns and the next frame runs the new text.
  Con::evaluate("function swapTicker() { Ticker.setValue(\"$tick - 1\"); return \"swapped\"; }");
  expr->setExpression("swapTicker()");
  content->preRender();
  EXPECT_STREQ(expr->getResultText(), "swapped");
  content->preRender();
  EXPECT_STREQ(expr->getResultText(), "3");
  EXPECT_EQ(expr->getCompileCount(), 4u);
}

}  // namespace guiConsoleTest
