// The slider through the canvas and the recording GL table: snapping and
// shift, the value clamped and written, the callbacks (also when they delete
// the control), equal ends, values that are no number, and what each drawing
// mode draws where.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "audio/audioTestUtil.h"
#include "console/console.h"
#include "gui/controls/guiSliderCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace guiSliderCtrlTest {
using namespace corvex::test;

// Text quads drawn through the vertex array, read when they are drawn.
std::vector<TextVertex> gTextVerts;
const TextVertex* gTextArray = nullptr;

class SliderTest : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    rec = std::make_unique<GLRecorder>();
    gTextVerts.clear();
    glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) {
      gTextArray = static_cast<const TextVertex*>(p);
    };
    glDrawArrays = [](GLenum, GLint first, GLsizei count) {
      for (GLsizei i = 0; i < count; ++i) gTextVerts.push_back(gTextArray[first + i]);
    };
    Con::evaluate("function logCb(%what) { $log = $log @ %what @ \" \"; }");
    Con::setVariable("$log", "");
  }
  void TearDown() override {
    rec.reset();
    GuiWindowTest::TearDown();
  }
  GuiSliderCtrl* makeSlider(const char* fields, const char* profileName = "PlainProfile") {
    Con::evaluatef(
        "new GuiSliderCtrl(Slider) { profile = %s; position = \"100 100\";"
        " command = \"logCb(cmd);\"; altCommand = \"logCb(alt);\"; %s };",
        profileName, fields);
    auto* s = object<GuiSliderCtrl>("Slider");
    EXPECT_TRUE(s);
    if (s) content->addObject(s);
    Con::setVariable("$log", "");
    return s;
  }
  std::string log() { return Con::getVariable("$log"); }
  // The lines drawn since the last call, as "x1,y1-x2,y2" (the recorder's
  // half-pixel offsets taken off).
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::vector<float> v;
    for (const std::string& c : rec->calls()) {
      float x, y;
      if (c == "glBegin(1)") v.clear();  // GL_LINES
      else if (sscanf(c.c_str(), "glVertex2f(%f, %f)", &x, &y) == 2) v.push_back(x), v.push_back(y);
      else if (c == "glEnd()" && v.size() == 4)
        out.push_back(std::to_string(int(v[0])) + "," + std::to_string(int(v[1])) + "-" + std::to_string(int(v[2])) +
                      "," + std::to_string(int(v[3])));
    }
    rec->clear();
    return out;
  }
  // The top-left corner of the text drawn since the last call.
  Point2I textCorner() {
    qglFlushBitmaps();
    Point2I at(1 << 30, 1 << 30);
    for (const TextVertex& t : gTextVerts) {
      at.x = std::min(at.x, S32(t.x));
      at.y = std::min(at.y, S32(t.y));
    }
    gTextVerts.clear();
    return at;
  }
  std::unique_ptr<GLRecorder> rec;
};

TEST_F(SliderTest, ClickSnapsToTheTicksUnlessShiftIsHeld) {
  // A track of 1000 pixels (1010 wide), range 0 to 10, 9 ticks: 10 steps.
  auto* s = makeSlider("extent = \"1010 20\"; range = \"0 10\"; ticks = 9; variable = \"$SliderValue\";");
  ASSERT_TRUE(s);
  const Point2I at = s->localToGlobalCoord({5 + 370, 10});  // 37 % of the track
  pressAt(at.x, at.y);
  EXPECT_FLOAT_EQ(s->getValue(), 4.0f);
  EXPECT_EQ(log(), "alt ");
  canvas->processInputEvent(mouseButton(false));
  EXPECT_EQ(log(), "alt cmd ");
  EXPECT_FLOAT_EQ(Con::getFloatVariable("$SliderValue", -1), 4.0f);

  moveTo(at.x, at.y);
  canvas->processInputEvent([] {
    InputEvent e = mouseButton(true);
    e.modifier = SI_LSHIFT;
    return e;
  }());
  EXPECT_NEAR(s->getValue(), 3.7f, 1e-5);
  canvas->processInputEvent(mouseButton(false));

  // A drag raises onMouseDragged, snaps and runs AltCommand each time.
  Con::evaluate("function Slider::onMouseDragged(%this) { logCb(drag); }");
  Con::setVariable("$log", "");
  pressAt(at.x, at.y);
  moveTo(s->localToGlobalCoord({5 + 820, 10}).x, at.y);
  EXPECT_FLOAT_EQ(s->getValue(), 8.0f);
  releaseAt(0, at.y);  // dragged off the left end
  EXPECT_FLOAT_EQ(s->getValue(), 0.0f);
  EXPECT_EQ(log(), "alt drag alt drag alt cmd ");
  Con::evaluate("$got = Slider.getValue();");
  EXPECT_STREQ(Con::getVariable("$got"), "0");
}

TEST_F(SliderTest, ValueEdgeCases) {
  struct Case {
    const char* fields;
    const char* set;  // through setScriptValue
    F32 value;
    S32 thumbX;
  } cases[] = {
      // 110 wide: x = trunc(f x (110 - 9)), the thumb 8 wide around it.
      {"range = \"0 10\";", "20", 10.0f, 101 - 4},
      {"range = \"0 10\";", "-3", 0.0f, -4},
      {"range = \"0 10\";", "nan", 0.0f, -4},
      {"range = \"0 10\";", "5", 5.0f, 50 - 4},
      {"range = \"0 10\"; ticks = 0;", "3.3", 3.3f, 33 - 4},
      {"range = \"2 2\";", "7", 2.0f, -4},   // equal ends: the start
      {"range = \"5 1\";", "3", 1.0f, 101 - 4},  // inverted: the value rests at max
      {"range = \"0 10\"; ticks = -1;", "2.5", 2.5f, 25 - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " " + c.set);
    std::string fields = std::string("extent = \"110 20\"; ") + c.fields;
    auto* s = makeSlider(fields.c_str());
    ASSERT_TRUE(s);
    s->setScriptValue(c.set);
    EXPECT_NEAR(s->getValue(), c.value, 1e-5);
    EXPECT_EQ(s->getThumb().point.x, c.thumbX);
    EXPECT_EQ(log(), "alt ");
    // Clicks and drags never divide by zero either.
    const Point2I mid = s->localToGlobalCoord({55, 10});
    pressAt(mid.x, mid.y);
    moveTo(mid.x + 3, mid.y);
    releaseAt(mid.x + 3, mid.y);
    EXPECT_TRUE(std::isfinite(s->getValue()));
    s->deleteObject();
  }
  // The value field takes no number that is not finite.
  auto* s = makeSlider("extent = \"110 20\"; range = \"3 9\"; value = \"nan\";");
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->getValue(), 3.0f);
  // A track of no length (10 pixels wide) puts every click at the start.
  s->resize(s->getPosition(), {10, 8});
  const Point2I at = s->localToGlobalCoord({7, 4});
  pressAt(at.x, at.y);
  releaseAt(at.x, at.y);
  EXPECT_FLOAT_EQ(s->getValue(), 3.0f);
}

TEST_F(SliderTest, CallbacksThatDeleteTheSlider) {
  const char* scripts[] = {"altCommand = \"Slider.delete();\";", "command = \"Slider.delete();\";",
                           "class = SliderDeleter;"};
  Con::evaluate("function SliderDeleter::onMouseDragged(%this) { %this.delete(); }");
  for (const char* fields : scripts) {
    SCOPED_TRACE(fields);
    std::string all = std::string("extent = \"110 20\"; range = \"0 10\"; ") + fields;
    auto* s = makeSlider(all.c_str());
    ASSERT_TRUE(s);
    const Point2I at = s->localToGlobalCoord({30, 10});
    pressAt(at.x, at.y);
    moveTo(at.x + 10, at.y);
    releaseAt(at.x + 10, at.y);
    if (auto* left = object<GuiSliderCtrl>("Slider")) left->deleteObject();
  }
  // The bound variable's setValue runs AltCommand too.
  auto* s = makeSlider("extent = \"110 20\"; altCommand = \"Slider.delete();\";");
  ASSERT_TRUE(s);
  Con::evaluate("Slider.setValue(0.25);");
  EXPECT_EQ(object<GuiSliderCtrl>("Slider"), nullptr);
}

TEST_F(SliderTest, LineModeBothOrientations) {
  pieceProfile("BoxProfile", 0, "fillColor = \"10 20 30 255\";");
  // Horizontal, 100 x 20, too short to show its value: the track at half
  // height, 11 ticks across (length - 1) = 89 pixels.
  auto* h = makeSlider("extent = \"100 20\"; ticks = 9; value = 0.5;", "BoxProfile");
  ASSERT_TRUE(h);
  EXPECT_FALSE(h->isVertical());
  EXPECT_FALSE(h->showsValue());
  rec->clear();
  h->onRender({100, 100}, RectI(0, 0, 640, 480));
  const std::vector<std::string> calls = rec->calls();
  std::vector<std::string> l = lines();
  ASSERT_GE(l.size(), 12u);
  EXPECT_EQ(l[0], "105,110-195,110");
  for (int i = 0; i <= 10; i++)
    EXPECT_EQ(l[size_t(1 + i)], std::to_string(105 + int(89.0 / 10 * i)) + ",105-" +
                                    std::to_string(105 + int(89.0 / 10 * i)) + ",115");
  // The raised thumb: x = trunc(0.5 x 91) = 45, 8 x 20 around it.
  const RectI thumb = h->getThumb();
  EXPECT_EQ(thumb, RectI(45 - 4, 0, 8, 20));
  bool fill = false;
  for (const std::string& c : calls) fill |= c == "glRecti(146, 100, 154, 120)";
  EXPECT_TRUE(fill);

  // Vertical, 20 x 100: the track down the middle, ticks across it, and
  // never the value.
  auto* v = object<GuiSliderCtrl>("Slider");
  v->deleteObject();
  v = makeSlider("extent = \"20 100\"; ticks = 1; value = 0.25;", "BoxProfile");
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->isVertical());
  rec->clear();
  v->onRender({100, 100}, RectI(0, 0, 640, 480));
  l = lines();
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "110,100-110,200");
  EXPECT_EQ(l[1], "105,100-115,100");
  EXPECT_EQ(l[2], "105,149-115,149");
  EXPECT_EQ(l[3], "105,199-115,199");
  EXPECT_FALSE(v->showsValue());
  EXPECT_EQ(v->getThumb(), RectI((20 - 9) / 2 - 10, 25 - 4, 20, 8));
  EXPECT_EQ(textCorner().x, 1 << 30) << "no value text";

  // Ticks 0 still draws the two end ticks; a huge count at most one a pixel
  // (after them, six lines of the raised thumb).
  v->deleteObject();
  auto* many = makeSlider("extent = \"100 20\"; ticks = 0;", "BoxProfile");
  rec->clear();
  many->onRender({0, 0}, RectI(0, 0, 640, 480));
  EXPECT_EQ(lines().size(), 3u + 6u);
  many->deleteObject();
  many = makeSlider("extent = \"100 20\"; ticks = 1000000000;", "BoxProfile");
  rec->clear();
  many->onRender({0, 0}, RectI(0, 0, 640, 480));
  EXPECT_EQ(lines().size(), 1u + 90u + 6u);
}

TEST_F(SliderTest, ValueTextUnderTheThumb) {
  // 200 x 40 with a 12-point font is tall enough for the value.
  auto* s = makeSlider("extent = \"200 40\"; range = \"0 1\"; value = 0.25; ticks = 0;");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->showsValue());
  // The thumb centred at thumb height / 2 from the top.
  EXPECT_EQ(s->getThumb(), RectI(S32(0.25f * 191) - 4, 0, 8, 20));
  gTextVerts.clear();
  s->onRender({100, 100}, RectI(0, 0, 640, 480));
  std::vector<std::string> l = lines();
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0], "105,110-295,110");  // the track at thumb height / 2
  GFont* font = object<GuiControlProfile>("PlainProfile")->mFont.getPointer();
  ASSERT_TRUE(font);
  const S32 width = S32(font->getStrWidth("0.25"));
  const Point2I corner = textCorner();
  const S32 expectX = 105 + s->getThumb().point.x + 4 - width / 2;
  EXPECT_NEAR(corner.x, expectX, 2);
  EXPECT_GE(corner.y, 100 + 20 - 2);
  EXPECT_LE(corner.y, 100 + 20 - 2 + S32(font->getBaseline()));

  // At the far left the text stays inside the control.
  s->setScriptValue("0");
  s->onRender({100, 100}, RectI(0, 0, 640, 480));
  EXPECT_GE(textCorner().x, 100);
}

TEST_F(SliderTest, BitmapModeFromFivePieces) {
  pieceProfile("SliderBitmaps", 5);
  auto* s = makeSlider("extent = \"100 20\"; ticks = 4; value = 0.5;", "SliderBitmaps");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->usesBitmap());
  rec->clear();
  s->onRender({0, 0}, RectI(0, 0, 640, 480));
  std::vector<std::string> l = lines();
  // Ticks at 5 + 1 + trunc(91 / 5 x i), black then light grey one pixel
  // right and lower.
  ASSERT_EQ(l.size(), 12u);
  for (int i = 0; i <= 5; i++) {
    const int x = 6 + int(91.0 / 5 * i);
    EXPECT_EQ(l[size_t(i)], std::to_string(x) + ",15-" + std::to_string(x) + ",22");
    EXPECT_EQ(l[size_t(6 + i)], std::to_string(x + 1) + ",16-" + std::to_string(x + 1) + ",24");
  }
  // Four pieces, with fewer than five the line mode.
  pieceProfile("FourPieces", 4);
  s->deleteObject();
  s = makeSlider("extent = \"100 20\";", "FourPieces");
  EXPECT_FALSE(s->usesBitmap());
}

// The hover sound plays through the recording OpenAL when the mouse comes
// over an active slider, not while the slider holds the mouse.
TEST_F(SliderTest, HoverSound) {
  FakeAL fake;
  writeFile(root + "/tone.wav", toneWav(800));
  ASSERT_TRUE(OpenALInit());
  Con::evaluate(
      "new AudioDescription(OverDesc) { volume = 1; };"
      "new AudioProfile(OverSound) { filename = \"tone.wav\"; description = OverDesc; };");
  pieceProfile("HoverProfile", 0, "soundButtonOver = OverSound;");
  auto* s = makeSlider("extent = \"100 20\";", "HoverProfile");
  ASSERT_TRUE(s);
  const Point2I inside = s->localToGlobalCoord({50, 10}), outside(20, 20);
  auto plays = [&] { return fake.calls("alSourcePlay").size(); };
  fake.clearLog();
  moveTo(outside.x, outside.y);
  moveTo(inside.x, inside.y);
  EXPECT_EQ(plays(), 1u);
  // Pressed, dragged out and back: no sound while the mouse is held.
  pressAt(inside.x, inside.y);
  moveTo(outside.x, outside.y);
  moveTo(inside.x, inside.y);
  releaseAt(inside.x, inside.y);
  EXPECT_EQ(plays(), 1u);
  // An inactive slider stays silent.
  s->setActive(false);
  moveTo(outside.x, outside.y);
  moveTo(inside.x, inside.y);
  EXPECT_EQ(plays(), 1u);
  s->deleteObject();
  object<AudioProfile>("OverSound")->deleteObject();
  OpenALShutdownDriver();
}

}  // namespace guiSliderCtrlTest
