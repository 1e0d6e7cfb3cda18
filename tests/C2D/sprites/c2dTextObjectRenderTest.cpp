// How a text object draws, through the recording GL table: the filter set
// for each glyph sheet it binds, corners snapped to whole units, the state
// left behind (model-view matrix, texturing, white), what alpha 0 and an
// empty text draw, and the selection's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dTextObject.h"
#include "console/console.h"
#include "console/simTestUtil.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "platformLinux/fontTestUtil.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace c2dTextObjectRenderTest {

namespace fs = std::filesystem;
using corvex::test::GLRecorder;
using corvex::test::SimTest;

// Corners passed to glVertex2fv, in call order. The replacement installed in SetUp captures
// nothing, so the list has to sit at namespace scope; draw() empties it before each render.
std::vector<std::array<F32, 2>> gVertices;

// Fixture that renders real text objects in a scene while GL calls are logged instead of drawn.
// Glyph corners end up in gVertices and the other calls as strings in rec, so a test builds a text
// with text(), calls draw(), then checks both logs.
class C2DTextRender : public SimTest {
 protected:
  // The working directory moves to a fresh temporary one before the resource manager is created,
  // and the font and bitmap loaders are registered before a test asks for a font.
  void SetUp() override {
    SimTest::SetUp();
    root = fs::canonical(corvex::test::makeTempDir("textrender")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    ResManager::create();
    registerBitmapLoaders();
    registerFontLoader();
    TextureManager::create();
    Con::setVariable("$GUI::fontCacheDirectory", "cache");
    gVertices.clear();
    // Takes the place of the recorder's entry, so these calls no longer show up in rec.calls() and
    // their coordinates can be compared as numbers.
    glVertex2fv = [](const GLfloat* v) { gVertices.push_back({v[0], v[1]}); };
    scene = make<c2dSceneGraph>();
  }
  void TearDown() override {
    // The objects go first, while the texture and resource managers still exist. The working
    // directory is put back before root is removed, so the process is not left inside a deleted
    // directory.
    Sim::shutdown();
    TextureManager::destroy();
    if (const char* prefs = getPrefsPath("cache")) corvex::test::removeTree(prefs);
    ResManager::destroy();
    Platform::setCurrentDirectory(oldCwd.c_str());
    corvex::test::removeTree(root);
    SimTest::TearDown();
  }
  // A text object in the scene at its place, its render position settled there.
  c2dTextObject* text(const char* face, S32 size, const char* content, Point2F position = Point2F(0, 0)) {
    auto* t = make<c2dTextObject>();
    t->setFont(face);
    EXPECT_TRUE(t->addFontSize(size));
    t->setText(content);
    scene->addToScene(t, false);
    place(t, position);
    return t;
  }
  // Moves the object and runs two steps of zero length, after which the render position, not just
  // the set one, must equal the target. Tests that expect exact coordinates depend on this.
  static void place(c2dTextObject* t, Point2F position) {
    t->setPosition(position);
    c2dDebugStats stats;
    t->integrateObject(0.0f, 0.0f, stats);
    t->integrateObject(0.0f, 0.0f, stats);
    EXPECT_EQ(t->getPhysics().getRenderTickPosition().x, position.x);
    EXPECT_EQ(t->getPhysics().getRenderTickPosition().y, position.y);
  }
  // Both logs are emptied first, so counts and indices in a test refer to this one draw.
  void draw(c2dTextObject* t) {
    rec.clear();
    gVertices.clear();
    t->renderObject(RectF(-100, -100, 200, 200), RectF(-100, -100, 200, 200));
  }
  size_t count(const std::string& call) const {
    return size_t(std::count(rec.calls().begin(), rec.calls().end(), call));
  }
  // Gives npos when the call is not found. Passing npos as the start gives npos again, so lookups
  // can be nested and checked once at the end.
  size_t indexOf(const std::string& call, size_t from = 0) const {
    for (size_t i = from; i < rec.calls().size(); ++i)
      if (rec.calls()[i] == call) return i;
    return std::string::npos;
  }

  corvex::test::PinnedFonts fonts;
  GLRecorder rec;  // before the overrides: it puts everything back
  c2dSceneGraph* scene = nullptr;
  std::string root, oldCwd;
};

TEST_F(C2DTextRender, EachSheetIsBoundWithTheFilter) {
  auto* t = text("DejaVu Sans", 64, "!~!");
  GFont* font = t->getFonts()[0].font.getPointer();
  // The text "!~!" goes from one sheet to the other and back, which makes three binds: first,
  // last, first.
  const S32 first = font->getCharInfo('!').bitmapIndex, last = font->getCharInfo('~').bitmapIndex;
  ASSERT_NE(first, last) << "the glyphs should lie on two sheets";
  for (bool filter : {false, true}) {
    SCOPED_TRACE(filter);
    t->setFilter(filter);
    draw(t);
    const std::string f = std::to_string(filter ? GL_LINEAR : GL_NEAREST);
    std::vector<size_t> binds;
    for (size_t i = 0; i < rec.calls().size(); ++i)
      if (rec.calls()[i].rfind("glBindTexture(3553, ", 0) == 0) binds.push_back(i);
    ASSERT_EQ(binds.size(), 3u);
    const std::string names[2] = {std::to_string(font->getTextureSheet(U32(first)).getGLName()),
                                  std::to_string(font->getTextureSheet(U32(last)).getGLName())};
    // GL allows neither a bind nor a filter change between glBegin and glEnd, so each change of
    // sheet must close the running batch, bind, set both filters and open a new one. With k = 0,
    // 1, 2 the expected names are first, last, first.
    for (size_t k = 0; k < binds.size(); ++k) {
      const size_t b = binds[k];
      EXPECT_EQ(rec.calls()[b - 1], "glEnd()");
      EXPECT_EQ(rec.calls()[b], "glBindTexture(3553, " + names[k % 2] + ")");
      EXPECT_EQ(rec.calls()[b + 1], "glTexParameteri(3553, 10241, " + f + ")");
      EXPECT_EQ(rec.calls()[b + 2], "glTexParameteri(3553, 10240, " + f + ")");
      EXPECT_EQ(rec.calls()[b + 3], "glBegin(7)");
    }
    // Three glyphs of four corners each.
    EXPECT_EQ(gVertices.size(), 12u);
  }
}

TEST_F(C2DTextRender, MatrixTexturingAndColourAfterTheDraw) {
  auto* t = text("DejaVu Sans", 24, "Hi", Point2F(3, 4));
  t->setRotation(30.0f);
  place(t, Point2F(3, 4));
  draw(t);
  const size_t push = indexOf("glPushMatrix()");
  ASSERT_NE(push, std::string::npos);
  EXPECT_EQ(rec.calls()[push - 1], "glMatrixMode(5889)");
  // GL applies the last of these to a point first: the centre (3, 4) moves to the origin, the turn
  // happens there, and the centre moves back. The text thus turns about its own position.
  EXPECT_EQ(rec.calls()[push + 1], "glTranslatef(3, 4, 0)");
  EXPECT_EQ(rec.calls()[push + 2], "glRotatef(30, 0, 0, 1)");
  EXPECT_EQ(rec.calls()[push + 3], "glTranslatef(-3, -4, 0)");
  const size_t pop = indexOf("glPopMatrix()", push);
  ASSERT_NE(pop, std::string::npos);
  // The text leaves blending and texturing off; the object restores the
  // model-view matrix, texturing and white.
  EXPECT_NE(indexOf("glDisable(3042)", push), std::string::npos);
  EXPECT_EQ(rec.calls()[pop - 1], "glDisable(3553)");
  EXPECT_EQ(rec.calls()[pop + 1], "glMatrixMode(5888)");
  EXPECT_EQ(rec.calls()[pop + 2], "glEnable(3553)");
  EXPECT_EQ(rec.calls()[pop + 3], "glColor4f(1, 1, 1, 1)");
  EXPECT_EQ(count("glPushMatrix()"), 1u);
  EXPECT_EQ(count("glPopMatrix()"), 1u);
  EXPECT_EQ(count("glTexEnvi(8960, 8704, 8448)"), 1u);  // modulate
}

TEST_F(C2DTextRender, CornersSnapToWholeUnits) {
  // With the line height equal to the font's height one unit is one pixel:
  // put the glyph's top left at (10.5, -2.7).
  auto* t = make<c2dTextObject>();
  t->setFont("DejaVu Sans Mono");
  ASSERT_TRUE(t->addFontSize(24));
  GFont* font = t->getFonts()[0].font.getPointer();
  t->setLineHeight(F32(font->getHeight()));
  t->setText("M");
  t->setHideOverflow(false);
  scene->addToScene(t, false);
  const CharInfo& g = font->getCharInfo('M');
  const Point2F half = t->getPhysics().getHalfSize();
  // The box is centred on the position, so the glyph's left is position - half + xOrigin and its
  // top is position - half + baseline - yOrigin. Solving both for the position puts the corner at
  // (10.5, -2.7).
  const Point2F at(10.5f + half.x - F32(g.xOrigin), -2.7f + half.y - F32(S32(font->getBaseline()) - g.yOrigin));
  place(t, at);
  draw(t);
  ASSERT_EQ(gVertices.size(), 4u);
  EXPECT_NEAR(gVertices[0][0], 10.5f, 1e-4f);
  EXPECT_NEAR(gVertices[0][1], -2.7f, 1e-4f);
  EXPECT_NEAR(gVertices[2][0], 10.5f + F32(g.width), 1e-4f);
  EXPECT_NEAR(gVertices[2][1], -2.7f + F32(g.height), 1e-4f);

  t->setIntegerPrecision(true);
  draw(t);
  ASSERT_EQ(gVertices.size(), 4u);
  // Snapping adds 0.5 and cuts towards zero: 10.5 gives 11, while -2.7 gives -2.2 and then -2, not
  // -3. For a glyph 18 high the bottom is 15.3 + 0.5, cut to 15, so the snapped quad can be a unit
  // shorter than the glyph.
  const F32 right = F32(11 + S32(g.width)), bottom = F32(S32(-2.7f + F32(g.height) + 0.5f));
  const std::array<F32, 2> want[4] = {{11, -2}, {right, -2}, {right, bottom}, {11, bottom}};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(gVertices[k], want[k]) << k;
}

TEST_F(C2DTextRender, AlphaZeroAndEmptyTextDrawNoQuad) {
  auto* t = text("DejaVu Sans", 24, "Hi");
  t->setBlendAlpha(0.0f);
  draw(t);
  // At alpha 0 the draw must stop before it sets blending or pushes a matrix, whereas the empty
  // text below still gets as far as the blending.
  EXPECT_EQ(count("glBegin(7)"), 0u);
  EXPECT_EQ(count("glPushMatrix()"), 0u);
  EXPECT_EQ(count("glBlendFunc(770, 771)"), 0u);

  t->setBlendAlpha(1.0f);
  t->setText("");
  draw(t);
  EXPECT_EQ(count("glBlendFunc(770, 771)"), 1u);  // the blending is applied
  EXPECT_EQ(count("glBegin(7)"), 0u);
  EXPECT_TRUE(gVertices.empty());
}

TEST_F(C2DTextRender, SelectionDrawsBlackBoxesAndGlyphs) {
  auto* t = text("DejaVu Sans", 24, "abcd");
  t->setBlendColour(ColorF(1.0f, 0.5f, 0.25f, 1.0f));
  t->setSelectionAlpha(0.5f);
  // The end is exclusive: characters 1 and 2, "b" and "c", are selected.
  t->select(1, 3);
  draw(t);
  // Two selection boxes, each black at the selection's alpha, then the
  // text colour back at the selection's end.
  EXPECT_EQ(count("glColor4f(0, 0, 0, 0.5)"), 4u);
  // The search starts at the first black, so a text colour set earlier is not taken for the
  // restored one. The log shows only "ptr" for the argument, so the order is checked here but not
  // the colour's value.
  const size_t back = indexOf("glColor4fv(ptr)", indexOf("glColor4f(0, 0, 0, 0.5)"));
  ASSERT_NE(back, std::string::npos);
  EXPECT_EQ(rec.calls()[back - 1], "glEnd()");
  EXPECT_EQ(rec.calls()[back + 1], "glBegin(7)");
  // Four glyph quads and two selection boxes.
  EXPECT_EQ(gVertices.size(), 16u);
  // Box corners go through glVertex2f and so are found in rec, apart from the 16 glyph corners in
  // gVertices: two boxes of four make 8.
  size_t boxVertices = 0;
  for (const std::string& c : rec.calls()) boxVertices += c.rfind("glVertex2f(", 0) == 0;
  EXPECT_EQ(boxVertices, 8u);

  // The cursor bar: half a unit wide in the cursor's colour.
  t->setCursor(2);
  t->setCursorVisible(true);
  draw(t);
  std::vector<std::string> bar;
  for (const std::string& c : rec.calls())
    if (c.rfind("glVertex2f(", 0) == 0) bar.push_back(c);
  // Four corners leave room for the bar alone, so the selection boxes must be gone once the cursor
  // has been set.
  ASSERT_EQ(bar.size(), 4u);
  const F32 x = t->getCharacterBoxes()[2].x;
  char want[64];
  // The bar is centred on the left edge of character 2's box, so its first corner lies a quarter
  // unit to the left: an edge at -1.5 gives "glVertex2f(-1.75, ". Only the x part is compared.
  snprintf(want, sizeof want, "glVertex2f(%g, ", x - 0.25f);
  EXPECT_EQ(bar[0].rfind(want, 0), 0u) << bar[0];
}

}  // namespace c2dTextObjectRenderTest
