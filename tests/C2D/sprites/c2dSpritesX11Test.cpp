// Static sprites, scrollers and chunked sprites on a real GL context (Xvfb and
// Mesa): image-map uses that follow the sprites, the Mode7 tilt read back
// from the frame buffer, the scroller's clamp or repeat choice per axis as
// GL calls, copies, and a chunked image deleted under its sprite. Each case
// runs on its own server (tests/C2D/Tests.cmake); without a display they skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "C2D/sprites/c2dChunkedSprite.h"
#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dScroller.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"
#include "C2D/pictureWindowFixture.h"
#include "testUtil.h"

namespace c2dSpritesX11Test {

struct C2DSpritesX11 : corvex::test::PictureWindowFixture {
  C2DSpritesX11() : PictureWindowFixture("spritesx11", "Sprites Test") {}

  // World (0, 0) to (64, 48) over the 640 x 480 window, y down, a deep
  // depth range so a tilted quad is not cut.
  static void worldView() {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 48, 0, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The red channel at window pixel (x, y), y down.
  static int red(int x, int y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, 479 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0];
  }
};

TEST_F(C2DSpritesX11, UnloadableImageMapFollowsItsSprites) {
  Con::evaluate(
      "datablock c2dImageMapDatablock(LazyCells) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
      " cellHeight = 16; preload = false; allowUnload = true; };"
      "datablock c2dImageMapDatablock(LazyHalves) { imageName = \"halves32\"; imageMode = FULL;"
      " preload = false; allowUnload = true; };");
  auto* cells = find<c2dImageMapDatablock>("LazyCells");
  auto* halves = find<c2dImageMapDatablock>("LazyHalves");
  ASSERT_TRUE(cells && halves && cells->getIsValid() && halves->getIsValid());
  EXPECT_FALSE(cells->getTexturesLoaded());

  Con::evaluate("new c2dStaticSprite(SpriteA); new c2dStaticSprite(SpriteB); new c2dScroller(ScrollA);");
  Con::evaluate("SpriteA.setImageMap(LazyCells, 1); SpriteB.setImageMap(LazyCells, 2); ScrollA.setImageMap(LazyHalves);");
  EXPECT_EQ(cells->getUsageCount(), 2u);
  EXPECT_TRUE(cells->getTexturesLoaded());
  EXPECT_TRUE(halves->getTexturesLoaded());

  // Another frame of the same map adds no use; a failed bind keeps it.
  Con::evaluate("SpriteA.setImageMap(LazyCells, 3); SpriteA.setImageMap(LazyCells, 9);");
  EXPECT_EQ(cells->getUsageCount(), 2u);
  Con::evaluate("SpriteA.delete();");
  EXPECT_EQ(cells->getUsageCount(), 1u);
  EXPECT_TRUE(cells->getTexturesLoaded());
  // The last sprite moves to another map: the textures go.
  Con::evaluate("SpriteB.setImageMap(LazyHalves);");
  EXPECT_EQ(cells->getUsageCount(), 0u);
  EXPECT_FALSE(cells->getTexturesLoaded());
  EXPECT_TRUE(cells->getTexturePages()[0].texture.isNull());
  Con::evaluate("ScrollA.delete(); SpriteB.delete();");
  EXPECT_FALSE(halves->getTexturesLoaded());
  // And return with the next sprite.
  Con::evaluate("new c2dStaticSprite(SpriteC) { imageMap = LazyCells; };");
  EXPECT_EQ(cells->getUsageCount(), 1u);
  EXPECT_TRUE(cells->getTexturesLoaded());
  EXPECT_NE(cells->getTexturePages()[0].texture.getGLName(), 0u);
}

// A 16 x 16 sprite at (32, 24) with the Mode7 offset (-16, 0): drawn 16 to
// the left, its height compressed by cos 45 about its position.
TEST_F(C2DSpritesX11, Mode7SpritesDrawShiftedAndTilted) {
  Con::evaluate(
      "datablock c2dImageMapDatablock(RedCell) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
      " cellHeight = 16; filterMode = NONE; };"
      "new c2dSceneGraph(TiltScene);"
      "new c2dStaticSprite(Tilted) { scenegraph = TiltScene; Position = \"32 24\"; Size = \"16 16\"; };"
      "Tilted.setImageMap(RedCell, 0);");
  auto* sprite = find<c2dStaticSprite>("Tilted");
  ASSERT_TRUE(sprite);
  worldView();
  sprite->renderObject(RectF(0, 0, 64, 48), RectF(0, 0, 64, 48));
  // Flat: x 24..40, y 16..32 (pixels 240..400, 160..320).
  EXPECT_EQ(red(320, 165), 255);
  EXPECT_EQ(red(320, 315), 255);
  EXPECT_EQ(red(235, 240), 0);

  sprite->getMode7().mode7 = true;
  sprite->getMode7().offset.set(-16, 0);
  worldView();
  sprite->renderObject(RectF(0, 0, 64, 48), RectF(0, 0, 64, 48));
  // x 8..24 (pixels 80..240); y 24 -+ 8 cos 45 = 18.34..29.66 (183..297).
  EXPECT_EQ(red(160, 240), 255);
  EXPECT_EQ(red(160, 188), 255);
  EXPECT_EQ(red(160, 292), 255);
  EXPECT_EQ(red(160, 178), 0);
  EXPECT_EQ(red(160, 302), 0);
  EXPECT_EQ(red(320, 240), 0);
  EXPECT_EQ(red(85, 240), 255);
  EXPECT_EQ(red(245, 240), 0);
  // The model-view matrix is back where it was.
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[5], 1.0f);
  EXPECT_EQ(m[13], 0.0f);
}

// The wrap modes set for the quad (the last pair before glBegin) and the
// clamp set back afterwards.
TEST_F(C2DSpritesX11, ScrollerClampsOrRepeatsEachAxis) {
  Con::evaluate(
      "datablock c2dImageMapDatablock(Tiled) { imageName = \"halves32\"; imageMode = FULL; filterPad = false; };"
      "datablock c2dImageMapDatablock(Inset) { imageName = \"halves48\"; imageMode = FULL; };"
      "new c2dScroller(Choice) { Size = \"100 100\"; imageMap = Tiled; };");
  auto* scroller = find<c2dScroller>("Choice");
  ASSERT_TRUE(scroller);
  const std::string clamp = std::to_string(gGLState.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP);
  const std::string repeat = std::to_string(GL_REPEAT);
  struct Case {
    const char* setup;
    bool clampS, clampT;
  } cases[] = {
      {"Choice.setRepeat(1, 1); Choice.setScroll(0, 0); Choice.setScrollPosition(0, 0);", true, true},
      {"Choice.setScroll(5, 0);", false, true},
      {"Choice.setScroll(0, -5);", true, false},
      {"Choice.setScroll(0, 0); Choice.setRepeat(2, 1);", false, true},
      {"Choice.setRepeat(1, 1.5);", true, false},
      {"Choice.setRepeat(1, 1); Choice.setScrollPosition(0, 10);", true, false},
      {"Choice.setScrollPosition(-10, 0);", false, true},
      {"Choice.setScrollPosition(0, 0); Choice.setRepeat(1.00005, 0.99995);", true, true},
      // An inset frame repeats by its grid of quads, clamped both ways.
      {"Choice.setImageMap(Inset); Choice.setRepeat(3, 2); Choice.setScroll(7, 7);", true, true},
  };
  for (const Case& c : cases) {
    Con::evaluate(c.setup);
    corvex::test::GLRecorder gl;
    scroller->renderObject(RectF(0, 0, 100, 100), RectF(0, 0, 100, 100));
    std::string s, t, after;
    bool begun = false;
    for (const std::string& call : gl.calls()) {
      if (call.rfind("glBegin", 0) == 0) begun = true;
      if (call.rfind("glTexParameteri(3553, 10242, ", 0) == 0) (begun ? after : s) = call.substr(29);
      if (call.rfind("glTexParameteri(3553, 10243, ", 0) == 0 && !begun) t = call.substr(29);
    }
    EXPECT_EQ(s, (c.clampS ? clamp : repeat) + ")") << c.setup;
    EXPECT_EQ(t, (c.clampT ? clamp : repeat) + ")") << c.setup;
    EXPECT_EQ(after, clamp + ")") << c.setup;
  }
  // The inset frame: 3 x 2 whole repeats with no offset are six quads.
  Con::evaluate("Choice.setScroll(0, 0); Choice.setScrollPosition(0, 0);");
  corvex::test::GLRecorder gl;
  scroller->renderObject(RectF(0, 0, 100, 100), RectF(0, 0, 100, 100));
  EXPECT_EQ(gl.callsTo("glBegin").size(), 6u);
}

TEST_F(C2DSpritesX11, CopiesTakeTheImageMapFrameRepeatsAndOffset) {
  Con::evaluate(
      "datablock c2dImageMapDatablock(CopyCells) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
      " cellHeight = 16; };"
      "datablock c2dImageMapDatablock(CopyHalves) { imageName = \"halves32\"; imageMode = FULL; };"
      "new c2dStaticSprite(SpriteFrom) { Position = \"5 6\"; };"
      "SpriteFrom.setImageMap(CopyCells, 2);"
      "new c2dStaticSprite(SpriteTo);"
      "new c2dScroller(ScrollFrom) { Size = \"100 50\"; imageMap = CopyHalves; };"
      "ScrollFrom.setRepeat(2, 0); ScrollFrom.setScroll(3, 4); ScrollFrom.setScrollPosition(20, 10);"
      "new c2dScroller(ScrollTo) { Size = \"10 10\"; };");
  auto* spriteFrom = find<c2dStaticSprite>("SpriteFrom");
  auto* spriteTo = find<c2dStaticSprite>("SpriteTo");
  auto* scrollFrom = find<c2dScroller>("ScrollFrom");
  auto* scrollTo = find<c2dScroller>("ScrollTo");
  ASSERT_TRUE(spriteFrom && spriteTo && scrollFrom && scrollTo);
  spriteTo->setMode7FrameStart(1);
  spriteFrom->copyTo(spriteTo);
  EXPECT_EQ(spriteTo->getImageMapDatablock(), spriteFrom->getImageMapDatablock());
  EXPECT_EQ(spriteTo->getFrame(), 3u);  // its own frame start added
  EXPECT_EQ(spriteTo->getPhysics().getPosition(), Point2F(5, 6));

  scrollFrom->copyTo(scrollTo);
  EXPECT_EQ(scrollTo->getImageMapDatablock(), scrollFrom->getImageMapDatablock());
  EXPECT_EQ(scrollTo->getRepeatX(), 2.0f);
  EXPECT_EQ(scrollTo->getRepeatY(), c2dScroller::MinRepeat);
  EXPECT_EQ(scrollTo->getScrollX(), 3.0f);
  EXPECT_EQ(scrollTo->getScrollY(), 4.0f);
  // The same offset in repeats, whatever the sizes: 2 / 100 x 20 = 0.4.
  EXPECT_FLOAT_EQ(scrollTo->getScrollOffset().x, 0.4f);
  EXPECT_EQ(scrollTo->getRenderOffset(), scrollTo->getScrollOffset());
}

TEST_F(C2DSpritesX11, ChunkedSpriteForgetsADeletedImageAndKeepsItsRepeats) {
  Con::evaluate(
      "datablock c2dChunkedImageDatablock(Huge) { imageName = \"big600x300\"; };"
      "new c2dChunkedSprite(Chunks) { Size = \"60 30\"; Position = \"32 24\"; };"
      "Chunks.setChunkedImage(Huge);");
  auto* huge = find<c2dChunkedImageDatablock>("Huge");
  auto* chunks = find<c2dChunkedSprite>("Chunks");
  ASSERT_TRUE(huge && chunks);
  EXPECT_EQ(huge->getChunkedTexture().getTextureCountWidth(), 3u);
  EXPECT_EQ(huge->getChunkedTexture().getTextureCountHeight(), 2u);

  struct Case {
    const char* call;
    U32 x, y;
  } cases[] = {
      {"Chunks.setRepeat(\"3 2\");", 3, 2},      {"Chunks.setRepeat(4, 5);", 4, 5},
      {"Chunks.setRepeat(\"3 2\", 1);", 4, 5},   {"Chunks.setRepeat(7);", 4, 5},
      {"Chunks.setRepeat(0, 5);", 1, 5},         {"Chunks.setRepeat(\"-3 2\");", 1, 2},
      {"Chunks.setRepeat(257, 1);", 1, 2},       {"Chunks.setRepeat(\"2 1000000\");", 1, 2},
      {"Chunks.setRepeat(256, 256);", 256, 256}, {"Chunks.setRepeat(\"2\t1\");", 2, 1},
  };
  for (const Case& c : cases) {
    Con::evaluate(c.call);
    EXPECT_EQ(chunks->getRepeatX(), c.x) << c.call;
    EXPECT_EQ(chunks->getRepeatY(), c.y) << c.call;
  }

  // Each copy is drawn as its six tile quads.
  {
    corvex::test::GLRecorder gl;
    chunks->renderObject(RectF(0, 0, 64, 48), RectF(0, 0, 64, 48));
    EXPECT_EQ(gl.callsTo("glBegin").size(), 12u);
  }
  Con::evaluate("Huge.delete();");
  EXPECT_EQ(chunks->getChunkedImage(), nullptr);
  corvex::test::GLRecorder gl;
  chunks->renderObject(RectF(0, 0, 64, 48), RectF(0, 0, 64, 48));
  EXPECT_TRUE(gl.calls().empty());
}

// Consecutive sprites on one texture with one blend state are drawn together:
// the picture must be the one drawing each sprite as its own immediate quad
// gives. Thirty turned, overlapping sprites on two image maps
// in runs of different lengths, with blend colours, factors and blending off
// changing between and within runs, each on its own layer so the order is
// known.
TEST_F(C2DSpritesX11, BatchedSpritesDrawAsSingleQuadsDo) {
  Con::evaluate(
      "datablock c2dImageMapDatablock(BatchCells) { imageName = \"cells\"; imageMode = CELL; cellWidth = 16;"
      " cellHeight = 16; };"
      "datablock c2dImageMapDatablock(BatchHalves) { imageName = \"halves32\"; imageMode = FULL; };"
      "new c2dSceneGraph(BatchScene);");
  auto* scene = find<c2dSceneGraph>("BatchScene");
  ASSERT_TRUE(scene);
  constexpr int kSprites = 30;
  std::vector<c2dStaticSprite*> sprites;
  for (int i = 0; i < kSprites; ++i) {
    const bool cells = i % 7 < 4;
    char text[512];
    std::snprintf(text, sizeof text,
                  "$batchSprite = new c2dStaticSprite() { scenegraph = BatchScene; Position = \"%d %d\"; Size = \"%d %d\";"
                  " Rotation = %d.5; Layer = %d; };"
                  "$batchSprite.setImageMap(%s, %d);",
                  8 + (i * 13) % 48, 8 + (i * 7) % 32, 10 + i % 5 * 3, 8 + i % 3 * 4, (i * 37) % 360, 31 - i,
                  cells ? "BatchCells" : "BatchHalves", cells ? i % 4 : 0);
    Con::evaluate(text);
    if (i % 5 == 1) Con::evaluate("$batchSprite.setBlendColour(1, 0.5, 0.25, 0.75);");
    if (i % 6 == 2) Con::evaluate("$batchSprite.setBlending(false);");
    if (i % 9 == 4) Con::evaluate("$batchSprite.setBlending(true, ONE, ONE);");
    auto* sprite = dynamic_cast<c2dStaticSprite*>(Sim::findObject(Con::getVariable("$batchSprite")));
    ASSERT_TRUE(sprite);
    sprites.push_back(sprite);
  }
  std::vector<unsigned char> batched(640 * 480 * 4), single(640 * 480 * 4);
  worldView();
  scene->renderView(RectF(0, 0, 64, 48), 0xFFFFFFFF, 0xFFFFFFFF, nullptr);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, batched.data());

  worldView();
  for (c2dStaticSprite* sprite : sprites) {
    const TextureArea& area = sprite->getImageMapDatablock()->getFrameTextureArea(sprite->getFrame());
    glEnable(GL_TEXTURE_2D);
    sprite->getImageMapDatablock()->bindFrameTexture(sprite->getFrame());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    sprite->setBlendOptions();
    c2dDrawFrameQuad(sprite->getWorldCorners(), area.x, area.y, area.x2, area.y2);
    glDisable(GL_TEXTURE_2D);
  }
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, single.data());

  // The software renderer may round a pixel one step differently when many
  // quads share a draw call (one quad a draw matches exactly), so a step of
  // one is allowed on a few pixels; a lost, misplaced or wrongly blended
  // quad changes thousands by far more.
  size_t differ = 0, lit = 0;
  int worst = 0;
  for (size_t k = 0; k < batched.size(); k += 4) {
    if (std::memcmp(&batched[k], &single[k], 4) != 0) ++differ;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(batched[k + c]) - int(single[k + c])));
    if (single[k] || single[k + 1] || single[k + 2]) ++lit;
  }
  EXPECT_LE(worst, 1);
  EXPECT_LE(differ, 640u * 480u / 1000u);
  EXPECT_GT(lit, 640u * 480u / 4u);  // the sprites cover much of the window
}

}  // namespace c2dSpritesX11Test
