// Screen-copy textures through the recording GL table: the window rectangle
// flipped for GL, the texture coordinate scale, reuse of a texture large
// enough, the copy call, kill and resurrect, and the three registries.
#include "qgl/screenCopyTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "platform/platformWindow.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;
using corvex::test::GLRecorder;

namespace {

// The tests share one window size, 640 by 480, on which the expected numbers below depend. GL rows
// count from the bottom, so a rectangle at y with height h starts at 480 - y - h.
struct ScreenCopy : ::testing::Test {
  ConsoleCapture cap;
  GLRecorder rec;
  bool created = false;
  S32 oldW = 0, oldH = 0;

  void SetUp() override {
    if (!TextureManager::isCreated()) {
      TextureManager::create();
      // Remembers that this fixture created the manager, so TearDown leaves one that already
      // existed alone.
      created = true;
    }
    TextureManager::setDrawingEnabled(true);
    Platform::getWindowSize(oldW, oldH);
    Platform::setWindowSize(640, 480);
  }
  void TearDown() override {
    Platform::setWindowSize(oldW, oldH);
    if (created) TextureManager::destroy();
  }
  static TextureObject* texture(const ScreenCopyTexture& copy) { return copy.getTextureHandle().getObject(); }
  static std::vector<F32> scale(const ScreenCopyTexture& copy) {
    const F32* s = copy.getTexCoordScale();
    // Copied into a vector so that the comparisons look at the four values and not at the pointer.
    return {s[0], s[1], s[2], s[3]};
  }
};

TEST_F(ScreenCopy, RectangleIsFlippedAndScaledToThePowerOfTwoTexture) {
  ScreenCopyTexture whole(RectI(0, 0, 640, 480));
  EXPECT_EQ(whole.getScreenRect(), RectI(0, 0, 640, 480));
  ASSERT_NE(texture(whole), nullptr);
  EXPECT_EQ(texture(whole)->texWidth, 1024u);
  EXPECT_EQ(texture(whole)->texHeight, 512u);
  // The sides are rounded up to powers of two, and the scale is the used share of each: 480 / 512
  // = 0.9375 and 640 / 1024 = 0.625. The outer two values are the window position, left first and
  // top last.
  EXPECT_EQ(scale(whole), (std::vector<F32>{0, 0.9375f, 0.625f, 0}));

  ScreenCopyTexture part(RectI(10, 20, 100, 50));
  // 480 - 20 - 50 = 410. The texture for 100 by 50 is 128 by 64, which gives the two fractions
  // below.
  EXPECT_EQ(part.getScreenRect(), RectI(10, 410, 100, 50));
  EXPECT_EQ(part.getWindowRect(), RectI(10, 20, 100, 50));
  EXPECT_EQ(scale(part), (std::vector<F32>{10, 50.0f / 64, 100.0f / 128, 20}));
}

TEST_F(ScreenCopy, ShrinkingKeepsTheTextureAndGrowingReplacesIt) {
  ScreenCopyTexture copy(RectI(0, 0, 200, 200));
  TextureObject* first = texture(copy);
  ASSERT_NE(first, nullptr);

  // The 200 by 200 rectangle needed a 256 by 256 texture, so 100 by 100 fits. Only the used size
  // recorded in the texture object changes.
  copy.setScreenRect(RectI(5, 5, 100, 100));
  EXPECT_EQ(texture(copy), first);
  EXPECT_EQ(first->bitmapWidth, 100u);
  EXPECT_EQ(first->bitmapHeight, 100u);
  EXPECT_EQ(copy.getScreenRect(), RectI(5, 375, 100, 100));

  // Moving only: the same texture, the new place.
  rec.clear();
  copy.setScreenRect(RectI(50, 60, 100, 100));
  EXPECT_EQ(texture(copy), first);
  EXPECT_EQ(copy.getScreenRect(), RectI(50, 320, 100, 100));
  EXPECT_TRUE(rec.callsTo("glTexImage2D").empty());

  // 300 no longer fits in 256, so the width goes up to 512. The test looks at the size and not at
  // the old pointer, which may no longer be valid.
  copy.setScreenRect(RectI(0, 0, 300, 200));
  ASSERT_NE(texture(copy), nullptr);
  EXPECT_NE(texture(copy)->glName, 0u);
  EXPECT_EQ(texture(copy)->bitmapWidth, 300u);
  EXPECT_EQ(copy.getTextureSize(), Point2I(300, 200));
  EXPECT_EQ(texture(copy)->texWidth, 512u);
}

TEST_F(ScreenCopy, CopyReadsTheBackBufferRectangle) {
  ScreenCopyTexture none;
  none.copyScreen();  // no rectangle yet
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(none.getTextureHandle().getObject(), nullptr);

  ScreenCopyTexture copy(RectI(10, 20, 100, 50));
  // Building the copy also creates its texture through GL; those calls are dropped so that only
  // the copy itself is compared.
  rec.clear();
  copy.copyScreen();
  const std::string name = std::to_string(texture(copy)->glName);
  // The order matters: the read buffer is chosen and the texture bound before the copy uses both.
  // Its last six arguments are the corner 0, 0 in the texture, the source 10, 410 and the size 100
  // by 50.
  EXPECT_EQ(rec.calls(), (Lines{"glReadBuffer(1029)", "glBindTexture(3553, " + name + ")",
                                "glCopyTexSubImage2D(3553, 0, 0, 0, 10, 410, 100, 50)"}));
}

TEST_F(ScreenCopy, KillDropsTheTextureAndResurrectMakesAnEmptyOne) {
  ScreenCopyTexture copy(RectI(0, 0, 200, 100));
  // A width of 120 alone would need only 128, so the 256 expected after the resurrect proves that
  // the earlier texture size is remembered.
  copy.setScreenRect(RectI(0, 0, 120, 60));  // uses a corner of the texture
  TextureManager::killTextures();
  EXPECT_EQ(copy.getTextureHandle().getObject(), nullptr);
  rec.clear();
  // With no texture to copy into, the call must do nothing rather than reach GL.
  copy.copyScreen();
  EXPECT_TRUE(rec.calls().empty());

  TextureManager::resurrectTextures();
  TextureObject* made = texture(copy);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->glName, 0u);
  EXPECT_EQ(made->texWidth, 256u);  // the size it had before the kill
  EXPECT_EQ(made->bitmapWidth, 120u);
  EXPECT_EQ(made->bitmapHeight, 60u);
  rec.clear();
  copy.copyScreen();
  EXPECT_EQ(rec.callsTo("glCopyTexSubImage2D"), (Lines{"glCopyTexSubImage2D(3553, 0, 0, 0, 0, 420, 120, 60)"}));
  for (const auto& line : cap.entries()) EXPECT_NE(line.level, 2) << line.text;  // the manager rebuilt nothing of ours

  // Set while textures are gone: the resurrect makes it at the new size.
  ScreenCopyTexture late;
  TextureManager::killTextures();
  // While textures are killed only the rectangle is stored; the texture follows at the resurrect.
  late.setScreenRect(RectI(0, 0, 30, 30));
  EXPECT_EQ(late.getTextureHandle().getObject(), nullptr);
  TextureManager::resurrectTextures();
  ASSERT_NE(texture(late), nullptr);
  EXPECT_EQ(texture(late)->bitmapWidth, 30u);
}

TEST_F(ScreenCopy, RegistriesCopyOnceAndForgetDestroyedCopies) {
  ScreenCopyTexture a(RectI(0, 0, 10, 10)), b(RectI(20, 0, 10, 10));
  auto* gone = new ScreenCopyTexture(RectI(40, 0, 10, 10));

  a.addToPendingList();
  b.addToPendingList();
  a.addToPendingList();  // no duplicate
  gone->addToPendingList();
  // Deleted while still pending: the destructor has to take it off the list, or copyPendingScreens
  // would use a dead pointer. No copy from x 40 may appear below.
  delete gone;
  rec.clear();
  ScreenCopyTexture::copyPendingScreens();
  // The order of the calls is checked too: b at x 20 comes before a at x 0. Both start at 480 - 0
  // - 10 = 470.
  EXPECT_EQ(rec.callsTo("glCopyTexSubImage2D"), (Lines{"glCopyTexSubImage2D(3553, 0, 0, 0, 20, 470, 10, 10)",
                                                       "glCopyTexSubImage2D(3553, 0, 0, 0, 0, 470, 10, 10)"}));
  rec.clear();
  ScreenCopyTexture::copyPendingScreens();  // the list was emptied
  EXPECT_TRUE(rec.calls().empty());

  a.addToCopyRegistry();
  b.addToCopyRegistry();
  b.addToCopyRegistry();
  // Two rounds tell this registry from the pending list, which would be empty in the second. Two
  // copies per round also show that adding b twice counted once.
  for (int frame = 0; frame < 2; ++frame) {
    rec.clear();
    ScreenCopyTexture::copyRegisteredScreens();  // stays registered
    EXPECT_EQ(rec.callsTo("glCopyTexSubImage2D").size(), 2u);
  }
  a.removeFromCopyRegistry();
  rec.clear();
  ScreenCopyTexture::copyRegisteredScreens();
  EXPECT_EQ(rec.callsTo("glCopyTexSubImage2D"), (Lines{"glCopyTexSubImage2D(3553, 0, 0, 0, 20, 470, 10, 10)"}));
  b.removeFromCopyRegistry();
}

TEST_F(ScreenCopy, EmptyRectangleIsRefused) {
  ScreenCopyTexture copy;
  // One side of zero is enough for a refusal. No rectangle is stored, no texture is made and
  // exactly one console line is written.
  copy.setScreenRect(RectI(5, 5, 0, 10));
  EXPECT_FALSE(copy.hasUpdateRect());
  EXPECT_EQ(copy.getTextureHandle().getObject(), nullptr);
  ASSERT_EQ(cap.entries().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(cap.entries()[0].text.rfind("ScreenCopyTexture::setScreenRect - ", 0), 0u);
}

}  // namespace
