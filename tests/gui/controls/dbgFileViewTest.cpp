// The debugger's source view: files split into lines, the break flags, the
// variable under the pointer and the per-frame cursor hook, margin clicks,
// the watch double click and drag selections through the canvas, the
// callbacks and hook deleting the view, and the marks and highlights drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/controls/dbgFileView.h"
#include "platform/platform.h"
#include "qgl/gFont.h"

namespace dbgFileViewTest {
using namespace corvex::test;

class SourceView : public ControlsDraw {
 protected:
  void SetUp() override {
    ControlsDraw::SetUp();
    canvas->setDoubleClickTime(500);
    pieceProfile("ViewProfile", 0,
                 "fontColor = \"10 20 30 255\"; fontColorHL = \"200 0 0 255\"; fillColorHL = \"0 90 200 255\";");
    Con::setVariable("$log", "");
    Con::evaluate(
        "function DbgSetCursorWatch(%v) { $log = $log @ \"watch[\" @ %v @ \"];\"; }"
        "function ViewCb::onSetBreakPoint(%this, %l) { $log = $log @ \"set \" @ %l @ \";\"; }"
        "function ViewCb::onRemoveBreakPoint(%this, %l) { $log = $log @ \"remove \" @ %l @ \";\"; }"
        "function ViewCb::onSetWatch(%this, %v) { $log = $log @ \"onSetWatch \" @ %v @ \";\"; }");
    Con::evaluate("new DbgFileView(View) { class = \"ViewCb\"; profile = \"ViewProfile\"; position = \"10 20\"; };");
    view = object<DbgFileView>("View");
    content->addObject(view);
  }
  void writeFile(const char* name, const std::string& text) {
    std::ofstream(root + "/" + name, std::ios::binary) << text;
    ResourceManager->addPath(root.c_str());
  }
  bool open(const char* name) {
    Con::evaluatef("$opened = View.open(\"%s\");", name);
    return Con::getBoolVariable("$opened");
  }
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  GFont* font() { return view->getControlProfile()->mFont.getPointer(); }
  // Canvas x of the middle of character `index` of `text`; y of row `row`.
  S32 charX(const std::string& text, U32 index) {
    const S32 w0 = S32(font()->getStrNWidthUTF8(text.c_str(), index));
    const S32 w1 = S32(font()->getStrNWidthUTF8(text.c_str(), index + 1));
    return 10 + DbgFileView::textOffset + (w0 + w1) / 2;
  }
  S32 rowY(S32 row) { return 20 + row * view->getCellDim().y + view->getCellDim().y / 2; }
  void click(S32 x, S32 y, bool again = false) {
    if (!again) Platform::advanceTime(600);
    pressAt(x, y);
    releaseAt(x, y);
  }
  void frame() { canvas->renderFrame(true); }

  DbgFileView* view = nullptr;
};

TEST_F(SourceView, LinesAndBreakFlags) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\tb\r\nlast", {"a   b", "last"}},
      {"one\ntwo\n", {"one", "two"}},
      {"\n\nx", {"", "", "x"}},
      {"\t\r\r", {"   "}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "case" + std::to_string(n++) + ".cs";
    writeFile(name.c_str(), c.text);
    ASSERT_TRUE(open(name.c_str())) << c.text;
    ASSERT_EQ(view->getLineCount(), c.lines.size()) << c.text;
    for (size_t i = 0; i < c.lines.size(); i++) EXPECT_EQ(view->getLine(S32(i))->text, c.lines[i]) << c.text;
    EXPECT_EQ(view->getGridSize().y, S32(c.lines.size()));
  }

  writeFile("a.cs", "1\n2\n3\n");
  writeFile("b.cs", "1\n2\n3\n");
  ASSERT_TRUE(open("a.cs"));
  Con::evaluate("View.setBreakPosition(2); View.setBreak(2); View.setBreak(3); View.removeBreak(3);"
                "View.setBreakPosition(0); View.setBreak(4); View.setBreak(-1); View.setBreakPosition(2147483647);");
  auto flags = [&] {
    std::string s;
    for (U32 i = 0; i < view->getLineCount(); i++)
      s += std::to_string(view->getLine(S32(i))->breakable) + std::to_string(view->getLine(S32(i))->breakpoint) + " ";
    return s;
  };
  EXPECT_EQ(flags(), "00 11 00 ");
  ASSERT_TRUE(open("a.cs"));
  EXPECT_EQ(flags(), "00 11 00 ") << "the same file keeps its breakpoints";
  ASSERT_TRUE(open("b.cs"));
  EXPECT_EQ(flags(), "00 00 00 ");
  Con::evaluate("View.setBreakPosition(1); View.setBreak(1); View.clearBreakPositions();");
  EXPECT_EQ(flags(), "00 00 00 ");

  // A missing or empty file keeps the one shown.
  writeFile("empty.cs", "");
  EXPECT_FALSE(open("empty.cs"));
  EXPECT_FALSE(open("missing.cs"));
  EXPECT_EQ(view->getLineCount(), 3u);
}

TEST_F(SourceView, VariableUnderThePointerAndTheCursorHook) {
  const std::string longName = "$" + std::string(300, 'v');
  writeFile("vars.cs", "echo($foo::bar);\n%obj.field = 1;\n" + longName + " = 1;\n");
  ASSERT_TRUE(open("vars.cs"));
  const std::string line0 = "echo($foo::bar);";

  // No current line yet: the hook hears "" every frame.
  moveTo(charX(line0, 12), rowY(0));
  frame();
  frame();
  EXPECT_EQ(takeLog(), "watch[];watch[];");
  Con::evaluate("View.setCurrentLine(1, true);");
  moveTo(charX(line0, 1), rowY(0));
  frame();
  EXPECT_EQ(takeLog(), "watch[];");

  // Each of the last three letters names the whole variable, once.
  for (U32 i : {11u, 12u, 13u}) {
    moveTo(charX(line0, i), rowY(0));
    frame();
    EXPECT_STREQ(view->getMouseOverVariable(), "$foo::bar") << i;
  }
  EXPECT_EQ(takeLog(), "watch[$foo::bar];");

  // A word after a dot, the margin and the long name are no variable.
  moveTo(charX("%obj.field", 7), rowY(1));
  frame();
  EXPECT_STREQ(view->getMouseOverVariable(), "");
  moveTo(charX(longName, 200), rowY(2));
  frame();
  EXPECT_STREQ(view->getMouseOverVariable(), "");
  moveTo(charX("%obj.field", 2), rowY(1));
  frame();
  EXPECT_STREQ(view->getMouseOverVariable(), "%obj");
  EXPECT_EQ(takeLog(), "watch[];watch[];watch[%obj];");
}

TEST_F(SourceView, MarginClicksWatchAndSelection) {
  writeFile("m.cs", "x = $alpha;\nbreak here\nand here\n");
  ASSERT_TRUE(open("m.cs"));
  Con::evaluate("View.setBreakPosition(2); View.setBreakPosition(3); View.setBreak(3);");
  click(15, rowY(0));
  click(15, rowY(1));
  click(22, rowY(2));
  EXPECT_EQ(takeLog(), "set 2;remove 3;");
  EXPECT_EQ(view->getSelectedCell().y, -1) << "a margin click selects nothing";

  // A double click on the selected row over a variable sets a watch on it
  // and highlights it.
  const std::string line0 = "x = $alpha;";
  Con::evaluate("View.setCurrentLine(1, true);");
  click(charX(line0, 6), rowY(0));
  frame();
  takeLog();
  click(charX(line0, 6), rowY(0), true);
  EXPECT_EQ(takeLog(), "onSetWatch $alpha;");
  EXPECT_EQ(view->getBlockStart(), 4);
  EXPECT_EQ(view->getBlockEnd(), 10);

  // Drags select characters from the anchor, either way, and past the end.
  const std::string line1 = "break here";
  struct Drag {
    U32 from;
    S32 toX;
    S32 start, end;
  };
  const Drag drags[] = {{2, charX(line1, 5), 2, 6}, {6, charX(line1, 1), 1, 7}, {3, 600, 3, 11}};
  for (const Drag& d : drags) {
    Platform::advanceTime(600);
    drag(Point2I(charX(line1, d.from), rowY(1)), Point2I(d.toX, rowY(1)));
    EXPECT_EQ(view->getSelectedCell().y, 1);
    EXPECT_EQ(view->getBlockStart(), d.start) << d.from;
    EXPECT_EQ(view->getBlockEnd(), d.end) << d.from;
  }
}

TEST_F(SourceView, HandlersThatDeleteTheView) {
  writeFile("d.cs", "x = $alpha;\ny\n");
  const char* handlers[] = {
      "function DbgSetCursorWatch(%v) { View.delete(); }",
      "function ViewCb::onSetBreakPoint(%this, %l) { %this.delete(); }",
      "function ViewCb::onRemoveBreakPoint(%this, %l) { %this.delete(); }",
      "function ViewCb::onSetWatch(%this, %v) { %this.delete(); }",
  };
  for (int i = 0; i < 4; i++) {
    if (!view) {
      Con::evaluate("new DbgFileView(View) { class = \"ViewCb\"; profile = \"ViewProfile\"; position = \"10 20\"; };");
      view = object<DbgFileView>("View");
      content->addObject(view);
    }
    ASSERT_TRUE(open("d.cs"));
    Con::evaluate("View.setBreakPosition(2); View.setCurrentLine(1, true);");
    if (i == 2) Con::evaluate("View.setBreak(2);");
    Con::evaluate(handlers[i]);
    moveTo(charX("x = $alpha;", 6), rowY(0));
    if (i == 0) {
      frame();
    } else if (i < 3) {
      click(15, rowY(1));
    } else {
      click(charX("x = $alpha;", 6), rowY(0));
      Con::evaluate("function DbgSetCursorWatch(%v) {}");
      frame();
      click(charX("x = $alpha;", 6), rowY(0), true);
    }
    view = object<DbgFileView>("View");
    EXPECT_EQ(view, nullptr) << handlers[i];
    frame();
  }
}

TEST_F(SourceView, MarksAndHighlights) {
  writeFile("r.cs", "abc\ndef\n");
  ASSERT_TRUE(open("r.cs"));
  Con::evaluate("View.setBreakPosition(1); View.setBreakPosition(2); View.setBreak(2); View.setCurrentLine(2, true);");
  const Point2I cell = view->getCellDim();
  fills();

  // Row 0 unselected: no fill.
  view->onRenderCell(Point2I(100, 50), Point2I(0, 0), false, false);
  EXPECT_TRUE(fills().empty());

  // Row 1, selected with no block: the row highlight from 42.
  view->onRenderCell(Point2I(100, 50), Point2I(0, 1), true, false);
  EXPECT_EQ(fills(), (Lines{"0,90,200: 142,47-" + std::to_string(142 + cell.x + 4) + "," +
                            std::to_string(47 + cell.y + 6)}));

  // A block [1, 3) on the row: from the width of "d" to that of "def", plus 2.
  Con::evaluate("View.findString(\"ef\");");
  ASSERT_EQ(view->getBlockStart(), 1);
  view->onRenderCell(Point2I(100, 50), Point2I(0, 1), true, false);
  const S32 w0 = S32(font()->getStrNWidthUTF8("def", 1)), w1 = S32(font()->getStrNWidthUTF8("def", 3));
  EXPECT_EQ(fills(), (Lines{"0,90,200: " + std::to_string(144 + w0) + ",47-" + std::to_string(144 + w1 + 2) + "," +
                            std::to_string(47 + cell.y + 6)}));
}

// The glyph quads of text, read from the arrays as the driver would: each as
// its left edge and colour.
std::vector<TextVertex> gGlyphVerts;

TEST_F(SourceView, MarksSitInTheMargin) {
  writeFile("m.cs", "abc\ndef\nghi\n");
  ASSERT_TRUE(open("m.cs"));
  Con::evaluate("View.setBreakPosition(1); View.setBreakPosition(2); View.setBreak(2); View.setCurrentLine(2, true);");
  glDrawArrays = [](GLenum, GLint first, GLsizei count) {
    for (GLsizei i = 0; i < count; ++i) gGlyphVerts.push_back(gArray[first + i]);
  };
  auto glyphs = [&](S32 row) {
    gGlyphVerts.clear();
    view->onRenderCell(Point2I(100, 50), Point2I(0, row), false, false);
    std::vector<std::string> out;
    for (size_t q = 0; q + 3 < gGlyphVerts.size(); q += 4) {
      F32 x = gGlyphVerts[q].x;
      for (size_t k = 1; k < 4; k++) x = std::min(x, gGlyphVerts[q + k].x);
      const ColorI& c = gGlyphVerts[q].color;
      out.push_back(std::to_string(S32(x)) + " " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                    std::to_string(c.blue));
    }
    return out;
  };
  auto at = [&](S32 x, char ch, const char* colour) {
    return std::to_string(100 + x + font()->getCharInfo(UTF16(ch)).xOrigin) + " " + colour;
  };
  const char* normal = "10,20,30";
  const char* hl = "200,0,0";
  // Row 0, breakable: "-" at 4 in fontColor, then the text from 44.
  std::vector<std::string> row0 = glyphs(0);
  ASSERT_EQ(row0.size(), 4u);
  EXPECT_EQ(row0[0], at(DbgFileView::breakMarkOffset, '-', normal));
  EXPECT_EQ(row0[1], at(DbgFileView::textOffset, 'a', normal));
  // Row 1, a breakpoint and the current line: "#" at 4 and "=>" at 12 in
  // fontColorHL; its text too.
  std::vector<std::string> row1 = glyphs(1);
  ASSERT_EQ(row1.size(), 6u);
  EXPECT_EQ(row1[0], at(DbgFileView::breakMarkOffset, '#', hl));
  EXPECT_EQ(row1[1], at(DbgFileView::pcMarkOffset, '=', hl));
  EXPECT_EQ(row1[3], at(DbgFileView::textOffset, 'd', hl));
  // Row 2, not breakable: only its text.
  std::vector<std::string> row2 = glyphs(2);
  ASSERT_EQ(row2.size(), 3u);
  EXPECT_EQ(row2[0], at(DbgFileView::textOffset, 'g', normal));
}

}  // namespace dbgFileViewTest
