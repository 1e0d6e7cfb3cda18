// Text objects drawn by a scene window on a real GL context and read back:
// the text in its colour inside its box, the glyph halves that cuts at the
// left, bottom and top edges show, alpha 0 drawing only the overlay, and the
// selection box and cursor bar. Needs an X display; tests/C2D/Tests.cmake
// runs each case on its own Xvfb server.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/sprites/c2dTextObject.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "core/resManager.h"
#include "draw/glWindowUnderX.h"
#include "platform/platformFile.h"
#include "platformLinux/fontTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace c2dTextObjectXvfbTest {

namespace fs = std::filesystem;
using corvex::test::SimTest;

// 160 x 120 pixels over the world (0, 0)..(40, 30): four pixels a unit, y down.
constexpr S32 kW = 160, kH = 120;
using RGB = std::vector<int>;
const RGB kBack{0, 0, 128}, kRed{255, 0, 0}, kBlack{0, 0, 0}, kTeal{0, 128, 128}, kCyan{0, 255, 255};

// U+259A: the upper left and lower right quarters of the cell are ink.
const char* const kQuarters = "\xE2\x96\x9A";
// U+2588: the whole cell is ink.
const char* const kBlock = "\xE2\x96\x88";

class C2DTextUnderX : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mSaved = ITickable::setTickState(&mState);
    mGL.open(kW, kH, "text objects");
    if (IsSkipped() || HasFatalFailure()) return;
    root = fs::canonical(corvex::test::makeTempDir("textx")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    ResManager::create();
    registerBitmapLoaders();
    registerFontLoader();
    TextureManager::create();
    Con::setVariable("$GUI::fontCacheDirectory", "cache");
    qglSetViewport(RectI(0, 0, kW, kH));
    scene = make<c2dSceneGraph>();
    Sim::getRootGroup()->addObject(scene);
    window = make<c2dSceneWindow>();
    Sim::getRootGroup()->addObject(window);
    window->resize(Point2I(0, 0), Point2I(kW, kH));
    window->setCurrentCameraArea(RectF(0, 0, 40, 30));
    window->setSceneGraph(scene);
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    Sim::shutdown();
    if (TextureManager::isCreated()) TextureManager::destroy();
    if (!root.empty()) {
      if (const char* prefs = getPrefsPath("cache")) corvex::test::removeTree(prefs);
      ResManager::destroy();
      Platform::setCurrentDirectory(oldCwd.c_str());
      corvex::test::removeTree(root);
    }
    mGL.close();
    ITickable::setTickState(mSaved);
    SimTest::TearDown();
  }
  // A red text on the monospaced face, `lineHeight` units a line.
  c2dTextObject* text(const char* content, F32 lineHeight) {
    auto* t = make<c2dTextObject>();
    Sim::getRootGroup()->addObject(t);
    t->setFont("DejaVu Sans Mono");
    EXPECT_TRUE(t->addFontSize(48));
    t->setLineHeight(lineHeight);
    t->setBlendColour(ColorF(1, 0, 0, 1));
    t->setText(content);
    scene->addToScene(t, false);
    return t;
  }
  // Sets the size without stretching the text and settles the object at its place.
  static void place(c2dTextObject* t, Point2F position, Point2F size) {
    t->setWordWrap(true);
    t->c2dSceneObject::setSize(size);
    t->setPosition(position);
    c2dDebugStats stats;
    t->integrateObject(0.0f, 0.0f, stats);
    t->integrateObject(0.0f, 0.0f, stats);
    t->layoutText();
  }
  // The glyph quad of unit i in world units: x, y, width, height.
  static RectF quad(c2dTextObject* t, U32 i) {
    GFont* g = t->getFonts()[0].font.getPointer();
    const CharInfo& c = g->getCharInfo(t->getText().getChar(i));
    const F32 sy = t->effectiveLineHeight() / F32(g->getHeight()), sx = t->getAspectRatio() * sy;
    const auto& b = t->getCharacterBoxes()[i];
    const Point2F p = t->getPhysics().getRenderTickPosition();
    return RectF(p.x + b.x + F32(c.xOrigin) * sx, p.y + b.y + (F32(g->getBaseline()) - F32(c.yOrigin)) * sy,
                 F32(c.width) * sx, F32(c.height) * sy);
  }
  void draw() {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 128 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window->onRender(Point2I(0, 0), RectI(0, 0, kW, kH));
  }
  RGB at(F32 x, F32 y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(S32(std::floor(x * 4)), kH - 1 - S32(std::floor(y * 4)), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  // The pixel at fractions (fx, fy) of a rectangle.
  RGB at(const RectF& r, F32 fx, F32 fy) { return at(r.point.x + r.extent.x * fx, r.point.y + r.extent.y * fy); }

  corvex::test::GLWindowUnderX mGL;
  corvex::test::PinnedFonts fonts;
  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
  c2dSceneGraph* scene = nullptr;
  c2dSceneWindow* window = nullptr;
  std::string root, oldCwd;
};

TEST_F(C2DTextUnderX, TextInItsColourInsideItsBox) {
  auto* t = text(kBlock, 8);
  const F32 w = t->getPhysics().getSize().x;
  place(t, Point2F(20, 15), Point2F(w, 8));
  draw();
  const RectF q = quad(t, 0);
  EXPECT_EQ(at(q, 0.5f, 0.5f), kRed);
  EXPECT_EQ(at(q, 0.2f, 0.2f), kRed);
  EXPECT_EQ(at(q, 0.8f, 0.8f), kRed);
  EXPECT_EQ(at(q.point.x - 2, 15), kBack);
  EXPECT_EQ(at(q.point.x + q.extent.x + 2, 15), kBack);
  EXPECT_EQ(at(20, 15 - 6), kBack);
}

TEST_F(C2DTextUnderX, CutsShowThePartsOfTheGlyphImage) {
  // Uncut, the quarters glyph shows its upper left and lower right.
  auto* whole = text(kQuarters, 8);
  place(whole, Point2F(8, 8), Point2F(whole->getPhysics().getSize().x, 8));
  // Cut at the left edge through its middle: the right half of the image.
  auto* left = text(kQuarters, 8);
  const F32 u = left->getCharacterBoxes()[1].x - left->getCharacterBoxes()[0].x;
  left->setTextAlign(c2dTextObject::Right);
  place(left, Point2F(20, 8), Point2F(u / 2, 8));
  // Cut at the bottom edge through its middle: the upper half of the image.
  auto* bottom = text(kQuarters, 8);
  place(bottom, Point2F(32, 8), Point2F(u, 8));
  const RectF bq0 = quad(bottom, 0);
  const F32 bottomEdge = bq0.point.y + bq0.extent.y / 2;
  const F32 top = 4;  // the object's top edge: 4 units above its centre at 8
  place(bottom, Point2F(32, top + (bottomEdge - top) / 2), Point2F(u, bottomEdge - top));
  // Cut at the top edge: a second line that the negative line height puts
  // half above the object. The lower half of the quad shows the image's
  // upper half.
  auto* upper = text((std::string("a\n") + kQuarters).c_str(), 0);
  place(upper, Point2F(20, 22), Point2F(u, 16));  // eight units a line
  const RectF uq = quad(upper, 2);
  upper->setLineHeight(-(uq.point.y - (22 - 8)) - uq.extent.y / 2);
  place(upper, Point2F(20, 22), Point2F(u, 16));
  draw();

  const RectF wq = quad(whole, 0);
  EXPECT_EQ(at(wq, 0.25f, 0.25f), kRed);
  EXPECT_EQ(at(wq, 0.75f, 0.25f), kBack);
  EXPECT_EQ(at(wq, 0.25f, 0.75f), kBack);
  EXPECT_EQ(at(wq, 0.75f, 0.75f), kRed);

  const RectF lq = quad(left, 0);
  ASSERT_NEAR(lq.point.x + lq.extent.x / 2, 20 - u / 4, 0.3f);  // the left edge runs through its middle
  EXPECT_EQ(at(lq, 0.25f, 0.25f), kBack);                      // cut away
  EXPECT_EQ(at(lq, 0.25f, 0.75f), kBack);
  EXPECT_EQ(at(lq, 0.75f, 0.25f), kBack);  // the image's upper right
  EXPECT_EQ(at(lq, 0.75f, 0.75f), kRed);   // the image's lower right

  const RectF bq = quad(bottom, 0);
  EXPECT_EQ(at(bq, 0.25f, 0.25f), kRed);  // the image's upper left
  EXPECT_EQ(at(bq, 0.75f, 0.25f), kBack);
  EXPECT_EQ(at(bq, 0.25f, 0.75f), kBack);  // cut away
  EXPECT_EQ(at(bq, 0.75f, 0.75f), kBack);

  const RectF tq = quad(upper, 2);
  ASSERT_NEAR(tq.point.y + tq.extent.y / 2, 14, 0.3f);  // the top edge runs through its middle
  EXPECT_EQ(at(tq, 0.25f, 0.25f), kBack);                // cut away
  EXPECT_EQ(at(tq, 0.75f, 0.25f), kBack);
  EXPECT_EQ(at(tq, 0.25f, 0.75f), kRed);  // the image's upper left, lower down
  EXPECT_EQ(at(tq, 0.75f, 0.75f), kBack);
}

TEST_F(C2DTextUnderX, AlphaZeroDrawsOnlyTheOverlay) {
  auto* t = text(kBlock, 8);
  const F32 w = t->getPhysics().getSize().x;
  // The left side through the middle of a pixel column.
  place(t, Point2F(15.125f + w / 2, 15), Point2F(w, 8));
  t->setBlendAlpha(0.0f);
  t->setDebugMask(2);
  draw();
  const RectF q = quad(t, 0);
  EXPECT_EQ(at(q, 0.5f, 0.5f), kBack);
  // The overlay's corner loop (cyan) or area box (teal) on the left side.
  const RGB side = at(15.125f, 15);
  EXPECT_TRUE(side == kCyan || side == kTeal) << side[0] << " " << side[1] << " " << side[2];
}

TEST_F(C2DTextUnderX, SelectionBoxAndCursorBar) {
  auto* t = text("a b", 8);
  const Point2F size = t->getPhysics().getSize();
  place(t, Point2F(20, 15), size);
  t->select(1, 2);  // the space
  t->setCursorVisible(true);
  draw();
  // The selection box over the space is black; the cursor bar (at the
  // selection's start) is black and half a unit wide.
  const auto& b = t->getCharacterBoxes();
  const F32 spaceMiddle = 20 + (b[1].x + b[2].x) / 2;
  EXPECT_EQ(at(spaceMiddle, 15), kBlack);
  EXPECT_EQ(at(20 + b[1].x, 15), kBlack);
  EXPECT_EQ(at(20 + b[0].x + 0.1f, 15 - 3.5f), kBack);  // above the glyph "a", nothing

  t->setCursor(3);  // the end, no selection
  draw();
  EXPECT_EQ(at(spaceMiddle, 15), kBack);
  const F32 end = 20 + b[3].x;
  EXPECT_EQ(at(end - 0.125f, 15), kBlack);
  EXPECT_EQ(at(end + 0.125f, 15), kBlack);
  EXPECT_EQ(at(end + 1.0f, 15), kBack);
}

}  // namespace c2dTextObjectXvfbTest
