// The small display controls: the separator's bands, the chunked picture
// tiled over the control, the progress bar's fill, the fade-in overlay on the
// test clock, and the bubble opened and closed through the canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/controls/guiBubbleTextCtrl.h"
#include "gui/controls/guiChunkedBitmapCtrl.h"
#include "gui/controls/guiFadeinBitmapCtrl.h"
#include "gui/controls/guiProgressCtrl.h"
#include "gui/controls/guiSeparatorCtrl.h"
#include "platform/testClock.h"

namespace guiSmallDisplayCtrlsTest {
using namespace corvex::test;

class SmallCtrls : public ControlsDraw {
 protected:
  void SetUp() override {
    ControlsDraw::SetUp();
    pieceProfile("BandProfile", 0, "fillColor = \"200 100 50 255\"; fontColor = \"0 0 0 255\"; fontSize = 14;");
  }
  // The fills in the band colour.
  Lines bands() {
    Lines out;
    for (const std::string& f : fills())
      if (f.rfind("200,100,50:", 0) == 0) out.push_back(f.substr(12));
    return out;
  }
};

TEST_F(SmallCtrls, SeparatorBands) {
  Con::evaluate("new GuiSeparatorCtrl(Sep) { profile = \"BandProfile\"; position = \"0 0\"; extent = \"200 30\";"
                " type = \"Horizontal\"; caption = \"Options\"; leftMargin = 10; };");
  auto* sep = object<GuiSeparatorCtrl>("Sep");
  content->addObject(sep);
  GFont* font = plain->mFont.getPointer();
  ASSERT_TRUE(sep->getControlProfile()->mFont.getPointer());
  font = sep->getControlProfile()->mFont.getPointer();
  fills();
  sep->onRender({0, 0}, RectI(0, 0, 640, 480));
  const S32 y = (S32(font->getHeight()) - 2) / 2;
  const S32 after = 2 + 10 + S32(font->getStrWidth("Options"));
  // A band of 10 from the border margin, the caption, then a band to the edge.
  EXPECT_EQ(bands(), (Lines{"2," + std::to_string(y) + "-12," + std::to_string(y + 2),
                            std::to_string(after) + "," + std::to_string(y) + "-200," + std::to_string(y + 2)}));
  (void)plain;

  // Vertical: the caption is ignored, one band down the middle.
  Con::evaluate("Sep.type = \"Vertical\";");
  sep->onRender({0, 0}, RectI(0, 0, 640, 480));
  EXPECT_EQ(bands(), (Lines{"100,2-102,28"}));
  Con::evaluate("Sep.invisible = 1;");
  sep->onRender({0, 0}, RectI(0, 0, 640, 480));
  EXPECT_TRUE(bands().empty());
}

TEST_F(SmallCtrls, ChunkedPictureTiled) {
  ASSERT_EQ(runCommand("convert -size 300x200 xc:blue PNG24:'" + root + "/big.png'"), 0);
  Con::evaluate("new GuiChunkedBitmapCtrl(Chunk) { profile = \"PlainProfile\"; extent = \"640 480\"; tile = 1;"
                " bitmap = \"big\"; };");
  auto* c = object<GuiChunkedBitmapCtrl>("Chunk");
  content->addObject(c);
  ASSERT_TRUE(c->getTexture());
  quads();
  c->onRender({0, 0}, RectI(0, 0, 640, 480));
  // 3 x 3 copies of two 256-wide tiles each.
  std::vector<Point2I> q = quads();
  ASSERT_EQ(q.size(), 18u);
  std::vector<Point2I> origins;
  for (size_t i = 0; i < q.size(); i += 2) origins.push_back(q[i]);
  EXPECT_EQ(origins, (std::vector<Point2I>{{0, 0}, {300, 0}, {600, 0}, {0, 200}, {300, 200}, {600, 200},
                                           {0, 400}, {300, 400}, {600, 400}}));
  EXPECT_EQ(q[1], Point2I(256, 0));
  // Only the copies meeting the update rectangle.
  c->onRender({0, 0}, RectI(310, 210, 20, 20));
  EXPECT_EQ(quads().size(), 2u);

  // Stretched, and a picture that does not load draws as a plain control.
  Con::evaluate("Chunk.tile = 0;");
  c->onRender({0, 0}, RectI(0, 0, 640, 480));
  q = quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1], Point2I(S32(256 * 640 / 300.0f), 0));
  Con::evaluate("Chunk.setBitmap(\"nothing here\");");
  EXPECT_FALSE(c->getTexture());
  c->onRender({0, 0}, RectI(0, 0, 640, 480));
  EXPECT_TRUE(quads().empty());
}

TEST_F(SmallCtrls, ProgressValuesAndFill) {
  Con::evaluate("new GuiProgressCtrl(Bar) { profile = \"BandProfile\"; extent = \"200 20\"; };");
  auto* bar = object<GuiProgressCtrl>("Bar");
  content->addObject(bar);
  bar->setScriptValue("0.37");
  fills();
  bar->onRender({0, 0}, RectI(0, 0, 640, 480));
  EXPECT_EQ(bands(), (Lines{"0,0-74,20"}));
  // A bound variable is followed each frame.
  Con::evaluate("Bar.variable = \"$barValue\"; $barValue = 2;");
  bar->onPreRender();
  EXPECT_EQ(bar->getProgress(), 1.0f);
}

TEST_F(SmallCtrls, FadeinOverlayOnTheTestClock) {
  ScopedTestClock clock;
  ASSERT_EQ(runCommand("convert -size 8x8 xc:white PNG24:'" + root + "/splash.png'"), 0);
  Con::evaluate("new GuiFadeinBitmapCtrl(Fade) { profile = \"PlainProfile\"; extent = \"64 64\"; bitmap = \"splash\"; };");
  auto* f = object<GuiFadeinBitmapCtrl>("Fade");
  content->addObject(f);
  struct Step {
    U32 at;
    int alpha;
    bool done;
  } steps[] = {{0, 255, false},    {500, 127, false}, {1000, 0, false},
               {2500, 0, false},   {3500, 127, false}, {4100, 255, true}};
  U32 now = 0;
  for (const Step& s : steps) {
    clock.clock.advanceMs(s.at - now);
    now = s.at;
    rec->clear();
    f->onRender({0, 0}, RectI(0, 0, 640, 480));
    // The overlay's colour as drawn, then its rectangle.
    int alpha = -1;
    for (const std::string& c : rec->calls()) sscanf(c.c_str(), "glColor4ub(0, 0, 0, %d)", &alpha);
    EXPECT_EQ(alpha, s.alpha) << s.at;
    const Lines drawn = fills();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), "0,0,0: 0,0-64,64");
    EXPECT_EQ(f->isDone(), s.done) << s.at;
  }
  // fadeoutTime 0 ends fully visible and done; negative times count as 0.
  Con::evaluate("Fade.fadeoutTime = 0;");
  EXPECT_EQ(f->overlayAlpha(3000), 0);
  EXPECT_TRUE(f->isDone());
  Con::evaluate("Fade.fadeinTime = -50; Fade.waitTime = -1; Fade.fadeoutTime = -7;");
  EXPECT_EQ(f->overlayAlpha(0), 0);
  EXPECT_EQ(f->overlayAlpha(0xFFFFFFFFu), 0);
  Con::evaluate("function Fade::click(%this) { $clicked++; }");
  Con::setVariable("$clicked", "0");
  pressAt(5, 5);
  releaseAt(5, 5);
  EXPECT_STREQ(Con::getVariable("$clicked"), "1");
}

TEST_F(SmallCtrls, BubbleOpensAtTheMouseAndClosesOnTheNextClick) {
  pieceProfile("GuiModelessDialogProfile", 0, "modal = 0;");
  pieceProfile("GuiBubblePopupProfile", 0);
  pieceProfile("GuiBubbleTextProfile", 0);
  Con::evaluate("new GuiBubbleTextCtrl(Bubble) { profile = \"PlainProfile\"; position = \"10 10\"; extent = \"80 20\";"
                " text = \"Bubble <color:ff0000>text\"; };");
  auto* b = object<GuiBubbleTextCtrl>("Bubble");
  content->addObject(b);
  pressAt(20, 15);
  releaseAt(20, 15);
  ASSERT_TRUE(b->isPopped());
  ASSERT_TRUE(b->getBubble());
  EXPECT_EQ(b->getBubble()->getPosition(), Point2I(20, 15));
  EXPECT_EQ(b->getBubble()->getExtent(), Point2I(300, 55));
  EXPECT_TRUE(b->isMouseLocked());
  SimObjectPtr<GuiControl> bubble(b->getBubble());
  // The next click anywhere closes it (the mouse is locked to the control).
  pressAt(500, 400);
  releaseAt(500, 400);
  EXPECT_FALSE(b->isPopped());
  EXPECT_FALSE(bubble);

  // Deleted with its bubble open: the bubble goes too, and the lock.
  pressAt(20, 15);
  releaseAt(20, 15);
  ASSERT_TRUE(b->isPopped());
  bubble = b->getBubble();
  b->deleteObject();
  EXPECT_FALSE(bubble);
  EXPECT_EQ(canvas->getMouseLockedControl(), nullptr);
  pressAt(20, 15);
  releaseAt(20, 15);
}

}  // namespace guiSmallDisplayCtrlsTest
