// The markup text layout on the pinned DejaVu face, with expected boxes
// worked out from the font's own advances; texts that once made the pass run
// for ever; and the control and its editable form driven through the canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/event.h"
#include "platform/platformInput.h"

namespace guiMLTextCtrlTest {
using namespace corvex::test;
typedef GuiMLTextCtrl ML;

struct RunBox {
  U32 start, length;
  S32 x, y;
  U32 width;
  bool clipped;
};
struct Line {
  S32 y, height;
  std::vector<RunBox> runs;
};

class MLText : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    pieceProfile("MLProfile", 0, "fontColor = \"10 20 30 255\"; canKeyFocus = 1;");
    font = GFont::create("DejaVu Sans", 12, root.c_str(), 0);
    ASSERT_FALSE(font.isNull());
    Con::setVariable("$log", "");
    Con::evaluate(
        "function MLCb::onResize(%this, %w, %h) { $log = $log @ \"resize \" @ %w @ \" \" @ %h @ \";\"; }"
        "function MLCb::onURL(%this, %t) { $log = $log @ \"url \" @ %t @ \";\"; }"
        "function MLEditCb::onURL(%this, %t) { $log = $log @ \"url \" @ %t @ \";\"; }");
  }
  void TearDown() override {
    font.purge();
    GuiWindowTest::TearDown();
  }
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  template <typename T = ML>
  T* make(const char* text, S32 width = 300, const char* cls = "GuiMLTextCtrl", const char* fields = "",
          const char* ns = nullptr) {
    if (!ns) ns = std::strcmp(cls, "GuiMLTextCtrl") == 0 ? "MLCb" : "MLEditCb";
    Con::evaluatef("new %s(ML) { class = \"%s\"; profile = \"MLProfile\"; extent = \"%d 20\"; %s };", cls, ns,
                   width, fields);
    T* c = object<T>("ML");
    EXPECT_TRUE(c);
    content->addObject(c);
    c->setText(text, U32(std::strlen(text)));
    return c;
  }
  static std::vector<Line> lines(ML* c) {
    std::vector<Line> out;
    for (ML::LayoutLine* l = c->getLines(); l; l = l->next) {
      Line line{l->y, l->height, {}};
      for (ML::TextRun* r = l->runs; r; r = r->next)
        line.runs.push_back({r->textStart, r->length, r->x, r->y, r->width, r->clipped});
      out.push_back(line);
    }
    return out;
  }
  std::vector<Line> layout(const char* text, S32 width = 300) {
    ML* c = make(text, width);
    c->reflow();
    return lines(c);
  }
  U32 w(const char* s) {
    StringBuffer b(s);
    return font->getStrNWidthPrecise(b.getPtr(), b.length());
  }
  S32 fullHeight() { return 2 + S32(font->getBaseline() + font->getDescent()); }
  // A w x h picture made with ImageMagick under the game folder.
  void picture(const char* name, int width, int height) {
    ASSERT_EQ(runCommand("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                         " xc:'rgb(200,40,40)' PNG24:'" + root + "/" + name + ".png'"),
              0);
  }

  Resource<GFont> font;
};

TEST_F(MLText, LinesAndRuns) {
  // Empty text: one line of the font's height, no line spacing.
  ML* c = make("");
  c->reflow();
  auto ls = lines(c);
  ASSERT_EQ(ls.size(), 1u);
  EXPECT_EQ(ls[0].height, S32(font->getHeight()));
  EXPECT_EQ(c->getContentHeight(), S32(font->getHeight()));
  EXPECT_EQ(c->getHeight(), S32(font->getHeight()));
  EXPECT_EQ(takeLog(), "resize 300 " + std::to_string(font->getHeight()) + ";");
  c->deleteObject();

  // A line holding runs is lineSpacing taller than its baseline plus descent.
  ls = layout("abc");
  ASSERT_EQ(ls.size(), 1u);
  EXPECT_EQ(ls[0].height, fullHeight());
  ASSERT_EQ(ls[0].runs.size(), 1u);
  EXPECT_EQ(ls[0].runs[0].width, w("abc"));
  object<ML>("ML")->deleteObject();

  // "a", two breaks, "b": three lines, the middle one without runs.
  ls = layout("a<br><br>b");
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[0].runs.size(), 1u);
  EXPECT_TRUE(ls[1].runs.empty());
  EXPECT_EQ(ls[1].height, S32(font->getHeight()));
  EXPECT_EQ(ls[2].y, fullHeight() + S32(font->getHeight()));
  EXPECT_EQ(ls[2].runs[0].start, 9u);
}

TEST_F(MLText, ProfileFontThatCannotBeMade) {
  pieceProfile("BadFaceProfile", 0, "fontType = \"no/such face\";");
  ML* c = make("some text");
  c->setControlProfile(object<GuiControlProfile>("BadFaceProfile"));
  takeLog();
  c->reflow();
  EXPECT_EQ(c->getLines(), nullptr);
  EXPECT_EQ(takeLog(), "");
  EXPECT_EQ(c->positionAtPoint(Point2I(5, 5)), 8u);
}

TEST_F(MLText, TagsShownAsTextOrTaken) {
  // Each text's runs, as the characters they cover.
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"a<font:DejaVu Sans:0>b", "a<font:DejaVu Sans:0>b"},
      {"a<font:DejaVu Sans:65>b", "a<font:DejaVu Sans:65>b"},
      {"a<font:DejaVu Sans:64>b", "ab"},
      {"a<color:ff0000>b", "ab"},
      {"a<color:ff000080>b", "ab"},
      {"a<color:ff00>b", "a<color:ff00>b"},
      {"a<spop>b", "ab"},
      {"a<a:http://x>b</a>", "a<a:http://x>b"},
      {"a<a:gamelink 1>b</a>", "ab"},
      {"a<nosuchtag>b", "a<nosuchtag>b"},
      {"a<bitmap:missing>b", "ab"},
  };
  for (const Case& k : cases) {
    ML* c = make(k.text);
    c->reflow();
    std::string shown;
    const UTF16* t = c->getTextBuffer().getPtr();
    for (const Line& l : lines(c))
      for (const RunBox& r : l.runs)
        for (U32 i = 0; i < r.length; i++) shown += char(t[r.start + i]);
    EXPECT_EQ(shown, k.shown) << k.text;
    c->deleteObject();
  }
}

TEST_F(MLText, StylesFromTags) {
  ML* c = make("a<color:ff0000>b<color:00ff0080>c<spush><color:0000ff>d<spop>e<spop>f");
  c->reflow();
  std::vector<ColorI> colors;
  for (ML::TextRun* r = c->getLines()->runs; r; r = r->next) colors.push_back(r->style->color);
  ASSERT_EQ(colors.size(), 6u);
  EXPECT_EQ(colors[0], ColorI(10, 20, 30, 255));
  EXPECT_EQ(colors[1], ColorI(255, 0, 0, 255));  // six digits: opaque
  EXPECT_EQ(colors[2], ColorI(0, 255, 0, 128));
  EXPECT_EQ(colors[3], ColorI(0, 0, 255, 255));
  EXPECT_EQ(colors[4], ColorI(0, 255, 0, 128));  // popped back
  EXPECT_EQ(colors[5], ColorI(0, 255, 0, 128));  // nothing pushed: kept
  // The size-64 face is a font of its own.
  c->setText("a<font:DejaVu Sans:64>b", 23);
  c->reflow();
  EXPECT_EQ(c->getFontEntryCount(), 2u);
  EXPECT_GT(c->getLines()->height, fullHeight() * 3);
}

TEST_F(MLText, MarginsWordsAndClipping) {
  // A right margin of 100 bounds the text at x = 100 whatever the width.
  auto ls = layout("<rmargin:100>one two three four five six seven eight nine ten");
  ASSERT_GT(ls.size(), 2u);
  for (const Line& l : ls)
    for (const RunBox& r : l.runs) EXPECT_LE(r.x + S32(r.width), 100);
  object<ML>("ML")->deleteObject();

  // A word wider than the gap is split only when it comes first in the gap.
  const std::string word(40, 'm');
  ls = layout((word + " x").c_str(), 120);
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[0].runs[0].start, 0u);
  EXPECT_LT(ls[0].runs[0].length, 40u);
  EXPECT_LE(S32(ls[0].runs[0].width), 120);
  object<ML>("ML")->deleteObject();
  ls = layout(("ab " + word).c_str(), 120);
  ASSERT_GE(ls.size(), 2u);
  ASSERT_EQ(ls[0].runs.size(), 1u);
  EXPECT_EQ(ls[0].runs[0].length, 3u);  // "ab " alone; the word moves on
  EXPECT_EQ(ls[1].runs[0].start, 3u);
  object<ML>("ML")->deleteObject();

  // Inside a clip of 50 the text is cut with "..." and does not wrap.
  ls = layout("<clip:50>a long text that does not fit</clip>");
  ASSERT_EQ(ls.size(), 1u);
  ASSERT_EQ(ls[0].runs.size(), 1u);
  EXPECT_TRUE(ls[0].runs[0].clipped);
  EXPECT_EQ(ls[0].runs[0].width, 50u);
  const U32 n = ls[0].runs[0].length;
  EXPECT_GT(n, 0u);
  EXPECT_LE(w(std::string("a long text that does not fit").substr(0, n).c_str()) + w("..."), 50u);
}

TEST_F(MLText, FloatingBitmaps) {
  picture("tall", 40, 60);
  picture("wide", 400, 10);
  // Wider than the room between the margins: not shown, takes no space.
  ML* c = make("<bitmap:wide>x");
  c->reflow();
  EXPECT_EQ(c->getPlacements(), nullptr);
  EXPECT_EQ(lines(c)[0].runs[0].x, 0);

  // Text flows beside a tall bitmap until the lines pass its bottom.
  c->setText("<bitmap:tall>a<br>b<br>c<br>d<br>e", 34);
  c->reflow();
  ASSERT_TRUE(c->getPlacements());
  EXPECT_EQ(c->getPlacements()->rect, RectI(0, 0, 40, 60));
  auto ls = lines(c);
  ASSERT_EQ(ls.size(), 5u);
  for (const Line& l : ls) {
    ASSERT_EQ(l.runs.size(), 1u);
    EXPECT_EQ(l.runs[0].x, l.y < 60 ? 40 : 0) << l.y;
  }
  // "sbreak>" moves below it at once.
  c->setText("<bitmap:tall>a<sbreak>b", 23);
  c->reflow();
  ls = lines(c);
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls.back().runs[0].x, 0);
  EXPECT_GE(ls.back().y, 60);
  EXPECT_EQ(c->getContentHeight(), ls.back().y + ls.back().height);
}

TEST_F(MLText, LineTagsAndWarnings) {
  ML* c = make("<tag:3>a<br><tag:3>b<br><tag:4>c");
  c->reflow();
  ASSERT_TRUE(c->getLineTags());
  S32 y3 = -1, count = 0;
  for (ML::LineTag* t = c->getLineTags(); t; t = t->next, count++)
    if (t->id == 3) y3 = t->y;
  EXPECT_EQ(count, 2);
  EXPECT_EQ(y3, 0);  // the first one kept
}

// Texts that once finished lines for ever, and look-ups a text must not
// make without bound. Each finishes within one pass.
TEST_F(MLText, HostileTextsEndOneBoundedPass) {
  picture("wide", 250, 20);
  ML* c = make("<rmargin:5000><bitmap:wide>x<bitmap:wide>y", 200);
  c->reflow();
  EXPECT_LT(c->getContentHeight(), 200);
  c->setText("<rmargin%:400><bitmap:wide>x", 27);
  c->reflow();
  EXPECT_LT(c->getContentHeight(), 200);

  picture("tall", 20, 100);
  Con::evaluate("ML.lineSpacing = -100;");
  c->setText("<bitmap:tall>a b c<sbreak>d<bitmapk:tall>e", 41);
  c->reflow();
  for (const Line& l : lines(c)) EXPECT_GE(l.height, 1);
  EXPECT_GE(c->getContentHeight(), 200);

  // Names over 255 characters and names that leave the game folder are
  // consumed with no effect.
  const std::string longName(300, 'b');
  picture("ok", 10, 10);
  for (std::string name : {longName, std::string("../ok"), std::string("/ok"), std::string("\\ok"),
                           std::string("sub/../ok")}) {
    const std::string text = "<bitmap:" + name + ">x";
    c->setText(text.c_str(), U32(text.size()));
    c->reflow();
    EXPECT_EQ(c->getPlacements(), nullptr) << name;
    EXPECT_EQ(lines(c)[0].runs.size(), 1u) << name;
  }
  c->setText("<bitmap:ok>x", 12);
  c->reflow();
  EXPECT_TRUE(c->getPlacements());

  // At most 32 fonts per control: the 33rd size has no effect.
  std::string text;
  for (int size = 1; size <= 40; size++) text += "<font:DejaVu Sans:" + std::to_string(size) + ">x";
  c->setText(text.c_str(), U32(text.size()));
  c->reflow();
  EXPECT_EQ(c->getFontEntryCount(), 32u);
}

TEST_F(MLText, PositionsAndCaret) {
  ML* c = make("abc<br>de");
  c->reflow();
  EXPECT_EQ(c->positionAtPoint(Point2I(0, 1000)), 8u);  // below all lines: before the last
  EXPECT_EQ(c->positionAtPoint(Point2I(S32(w("ab")) + 1, 2)), 2u);
  EXPECT_EQ(c->positionAtPoint(Point2I(290, 2)), 3u);
  c->setText("", 0);
  EXPECT_EQ(c->positionAtPoint(Point2I(0, 1000)), 0u);  // never below 0
  c->setText("abc", 3);
  c->reflow();
  EXPECT_TRUE(c->setCursorPosition(3));
  Point2I top, bottom;
  ColorI color;
  c->getCaret(top, bottom, color);
  EXPECT_EQ(top.x, S32(font->getStrNWidth(c->getTextBuffer().getPtr(), 3)));
  EXPECT_EQ(bottom.y - top.y, fullHeight());
}

// ---- the control through the canvas

TEST_F(MLText, ClicksDragsAndLinks) {
  ML* c = make("abcdefgh <a:target>link</a> tail");
  c->reflow();
  const S32 y = 5;
  auto xAt = [&](U32 n) { return S32(font->getStrNWidth(c->getTextBuffer().getPtr(), n)) + 1; };
  // A click without drag, and a drag under 3 pixels: no selection.
  pressAt(xAt(2), y);
  releaseAt(xAt(2), y);
  EXPECT_FALSE(c->isSelectionActive());
  EXPECT_EQ(c->getCursorPosition(), 2u);
  drag(Point2I(xAt(2), y), Point2I(xAt(2) + 2, y));
  EXPECT_FALSE(c->isSelectionActive());
  // From 2 to 5 selects 2, 3 and 4.
  drag(Point2I(xAt(2), y), Point2I(xAt(5), y));
  EXPECT_TRUE(c->isSelectionActive());
  EXPECT_EQ(c->getSelectionStart(), 2u);
  EXPECT_EQ(c->getSelectionEnd(), 4u);
  key(KEY_C, SI_LCTRL);  // consumed; the clipboard needs a display
  EXPECT_TRUE(c->isSelectionActive());

  // Press on the link, off it, release: nothing. Back on before release: onURL.
  const S32 linkX = xAt(9) + 3;
  takeLog();
  pressAt(linkX, y);
  moveTo(linkX, 200);
  releaseAt(linkX, 200);
  EXPECT_EQ(takeLog().find("url"), std::string::npos);
  pressAt(linkX, y);
  moveTo(linkX, 200);
  moveTo(linkX, y);
  releaseAt(linkX, y);
  const std::string log = takeLog();
  EXPECT_NE(log.find("url target;"), std::string::npos) << log;
}

TEST_F(MLText, CallbacksThatDeleteTheControl) {
  Con::evaluate("function Doomed::onURL(%this, %t) { %this.delete(); }"
                "function Doomed::onResize(%this, %w, %h) { if ($killOnResize) %this.delete(); }");
  ML* c = make("<a:x>link</a>", 300, "GuiMLTextCtrl", "", "Doomed");
  SimObjectPtr<ML> p(c);
  c->reflow();
  pressAt(3, 5);
  releaseAt(3, 5);
  EXPECT_FALSE(p);

  c = make("x", 300, "GuiMLTextCtrl", "", "Doomed");
  p = c;
  Con::setVariable("$killOnResize", "1");
  // Deleted inside a pass run by a hit test.
  pressAt(3, 5);
  releaseAt(3, 5);
  EXPECT_FALSE(p);
  // Deleted inside a pass run before drawing.
  c = make("x", 300, "GuiMLTextCtrl", "", "Doomed");
  p = c;
  content->preRender();
  EXPECT_FALSE(p);
  Con::setVariable("$killOnResize", "0");

  auto* e = make<GuiMLTextEditCtrl>("x", 300, "GuiMLTextEditCtrl", "escapeCommand = \"ML.delete();\";");
  SimObjectPtr<GuiMLTextEditCtrl> ep(e);
  e->reflow();
  pressAt(3, 5);
  releaseAt(3, 5);
  key(KEY_ESCAPE, 0);
  EXPECT_FALSE(ep);
}

// ---- the editable form

class MLEdit : public MLText {
 protected:
  GuiMLTextEditCtrl* edit(const char* text, const char* fields = "") {
    auto* e = make<GuiMLTextEditCtrl>(text, 300, "GuiMLTextEditCtrl", fields);
    e->reflow();
    e->setFirstResponder();
    return e;
  }
  void type(char ch) {
    InputEvent e;
    e.deviceType = KeyboardDeviceType;
    e.objType = SI_KEY;
    e.objInst = U16(KEY_A + (ch - 'a'));
    e.ascii = U16(ch);
    e.action = SI_MAKE;
    canvas->processInputEvent(e);
  }
  static std::string text(GuiMLTextCtrl* c) { return c->getScriptValue(); }
};

TEST_F(MLEdit, TypingDeletingAndLimits) {
  auto* e = edit("abc", "maxChars = 3;");
  e->setCursorPosition(3);
  type('d');  // at maxChars: denied, unchanged
  EXPECT_EQ(text(e), "abc");
  Con::evaluate("ML.maxChars = -1;");
  // Select "abc" by dragging and type over it.
  const S32 end = S32(font->getStrNWidth(e->getTextBuffer().getPtr(), 3)) + 1;
  drag(Point2I(1, 5), Point2I(end, 5));
  ASSERT_TRUE(e->isSelectionActive());
  type('x');
  EXPECT_EQ(text(e), "x");
  EXPECT_EQ(e->getCursorPosition(), 1u);
  key(KEY_BACKSPACE, 0);
  EXPECT_EQ(text(e), "");
  key(KEY_BACKSPACE, 0);  // at 0: nothing
  e->setText("hello", 5);
  e->reflow();
  key(KEY_DELETE, 0);
  EXPECT_EQ(text(e), "ello");
  key(KEY_RETURN, 0);
  key(KEY_TAB, 0);
  EXPECT_EQ(text(e), "\n\tello");

  // Ctrl+X removes a three-character selection.
  e->setText("abcdef", 6);
  e->reflow();
  const auto x = [&](U32 n) { return S32(font->getStrNWidth(e->getTextBuffer().getPtr(), n)) + 1; };
  drag(Point2I(x(1), 5), Point2I(x(4), 5));
  key(KEY_X, SI_LCTRL);
  EXPECT_EQ(text(e), "aef");
  EXPECT_EQ(e->getCursorPosition(), 1u);

  // A selection left past the end when the text shrinks under it is held in
  // the text.
  e->setText("abcdef", 6);
  e->reflow();
  drag(Point2I(x(1), 5), Point2I(x(6), 5));
  ASSERT_TRUE(e->isSelectionActive());
  e->getTextBuffer().set("ab");
  key(KEY_DELETE, 0);
  EXPECT_EQ(text(e), "a");
}

TEST_F(MLEdit, MovementKeys) {
  auto* e = edit("a long line x\nab\na long line x");
  // Down from the end of a long line onto a shorter one, then back to the column.
  e->setCursorPosition(13);
  key(KEY_DOWN, 0);
  EXPECT_EQ(e->getCursorPosition(), 16u);  // end of "ab"
  key(KEY_DOWN, 0);
  EXPECT_EQ(e->getCursorPosition(), 30u);
  key(KEY_UP, 0);
  key(KEY_UP, 0);
  EXPECT_EQ(e->getCursorPosition(), 13u);
  key(KEY_UP, 0);  // first line: nothing
  EXPECT_EQ(e->getCursorPosition(), 13u);
  key(KEY_HOME, 0);
  EXPECT_EQ(e->getCursorPosition(), 0u);
  key(KEY_END, 0);
  EXPECT_EQ(e->getCursorPosition(), 13u);
  key(KEY_LEFT, 0);
  EXPECT_EQ(e->getCursorPosition(), 12u);
  // Shift+Left neither moves nor selects.
  key(KEY_LEFT, SI_LSHIFT);
  EXPECT_EQ(e->getCursorPosition(), 12u);
  EXPECT_FALSE(e->isSelectionActive());
  key(KEY_RIGHT, 0);
  key(KEY_RIGHT, 0);
  EXPECT_EQ(e->getCursorPosition(), 14u);
}

TEST_F(MLEdit, EscapeAndLinks) {
  // Empty escapeCommand: Escape reaches the parent.
  auto* e = edit("<a:x>link</a>");
  struct Parent : GuiControl {
    int escapes = 0;
    bool onKeyDown(const GuiEvent& ev) override {
      if (ev.keyCode == KEY_ESCAPE) escapes++;
      return true;
    }
  };
  auto* parent = new Parent;
  parent->setControlProfile(plain);
  ASSERT_TRUE(parent->registerObject());
  content->addObject(parent);
  parent->resize(Point2I(0, 0), Point2I(400, 400));
  parent->addObject(e);
  e->setFirstResponder();
  key(KEY_ESCAPE, 0);
  EXPECT_EQ(parent->escapes, 1);
  // A link click in the edit control places the cursor and follows nothing.
  e->reflow();
  pressAt(3, 5);
  releaseAt(3, 5);
  EXPECT_EQ(takeLog().find("url"), std::string::npos);
  EXPECT_LE(e->getCursorPosition(), 6u);
  // The edit control keeps at least its parent's height.
  EXPECT_GE(e->getHeight(), 400);
}

}  // namespace guiMLTextCtrlTest
