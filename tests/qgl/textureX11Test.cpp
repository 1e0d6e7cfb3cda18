// Textures on a real GL context (Xvfb and Mesa): PNG pictures made by
// ImageMagick, level sizes and pixels read back, a full-screen switch that
// kills and resurrects them, chunk tiles and font glyph sheets. Each case
// runs on its own server (tests/qgl/Tests.cmake); without a display they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "C2D/pictureWindowFixture.h"
#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/fontTestUtil.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/recordingGame.h"
#include "qgl/chunkedTexture.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace fs = std::filesystem;

namespace {

using corvex::test::ConsoleCapture;

// The application object's texture kill and resurrect, as the real one does.
struct TextureGame : corvex::test::RecordingGame {
  // The video code reports a lost and a regained context to the game object; these two pass it on
  // to the manager, without which a full-screen switch would leave the handles with names from the
  // old context.
  void textureKill() override { TextureManager::killTextures(); }
  void textureResurrect() override { TextureManager::resurrectTextures(); }
};

struct TextureX11 : ::testing::Test, corvex::test::PictureStage {
  ConsoleCapture cap;
  TextureGame game;

  void SetUp() override {
    CANVAS_NEEDS_DISPLAY();
    ASSERT_TRUE(enterFolder("texx11"));
    startManagers(true);
    if (openWindowAtSetUp()) openWindow();
  }
  void openWindow() {
    Platform::initWindow(640, 480, "Texture Test");
    ASSERT_TRUE(isOpenGLLibraryLoaded());
  }
  // One test has to create its textures while there is no context, and the fixture knows it by its
  // name. Renaming that test means changing this string too, or the window opens early and the
  // test no longer checks what it is meant to.
  static bool openWindowAtSetUp() {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) !=
           "TexturesMadeBeforeTheWindowAreUploadedWhenItOpens";
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp. An empty root means that the folder was not
    // entered and nothing was started, so there is nothing to undo.
    if (root.empty()) return;
    stopVideo();
    // The font tests write their glyph cache there; without this a later run could read the old
    // cache instead of building the glyphs.
    if (const char* prefs = getPrefsPath("cache")) corvex::test::removeTree(prefs);
    leaveFolder();
  }

  // A picture made by ImageMagick under the test folder.
  void magick(const std::string& args, const std::string& file) {
    fs::create_directories(fs::path(root + "/" + file).parent_path());
    // The arguments go through a shell, which is why callers quote colours and draw commands. The
    // path is added again after each picture has been written.
    ASSERT_EQ(corvex::test::runCommand("convert " + args + " '" + root + "/" + file + "'"), 0) << args;
    ResourceManager->addPath(root.c_str());
  }

  static GLint levelParam(U32 name, GLint level, GLenum what) {
    // No size or format is -1, so a query that writes nothing cannot pass for a real answer. The
    // call leaves the texture bound.
    GLint v = -1;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
    return v;
  }
  static std::vector<U8> pixels(U32 name, GLenum format, U32 bytesPerPixel) {
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint w = levelParam(name, 0, GL_TEXTURE_WIDTH), h = levelParam(name, 0, GL_TEXTURE_HEIGHT);
    std::vector<U8> out(size_t(w) * size_t(h) * bytesPerPixel);
    // GL pads each row to four bytes by default. A row of two RGB pixels would then take 8 bytes
    // and not 6, and the read would run past the end of out. Callers index the result by the
    // texture's width, which may be larger than the picture's.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
  static const char* call(std::vector<const char*> argv) {
    return Con::executeGlobal(S32(argv.size()), argv.data());
  }
};

}  // namespace

TEST_F(TextureX11, PngPicturesUploadEveryLevelAtItsSize) {
  magick("-size 64x32 gradient:red-blue", "art/grad.png");
  magick("-size 100x60 xc:none -fill '#20c040' -draw 'rectangle 10,10 60,40'", "art/ui/box.png");
  TextureHandle grad("art/grad", FullMipTexture, false);
  ASSERT_FALSE(grad.isNull());
  // 64 x 32 has seven levels, 0 to 6. The height reaches 1 at level 5 and 32 >> 6 would be 0,
  // hence the lower bound of 1.
  for (GLint level = 0; level <= 6; ++level) {
    EXPECT_EQ(levelParam(grad.getGLName(), level, GL_TEXTURE_WIDTH), std::max(64 >> level, 1)) << level;
    EXPECT_EQ(levelParam(grad.getGLName(), level, GL_TEXTURE_HEIGHT), std::max(32 >> level, 1)) << level;
  }
  EXPECT_EQ(levelParam(grad.getGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);

  // Not a power of two, found one folder up from where it was asked for.
  TextureHandle box("art/ui/deep/box", BitmapTexture, true);
  ASSERT_FALSE(box.isNull());
  EXPECT_EQ(box.getWidth(), 100u);
  EXPECT_EQ(levelParam(box.getGLName(), 0, GL_TEXTURE_WIDTH), 128);
  EXPECT_EQ(levelParam(box.getGLName(), 0, GL_TEXTURE_HEIGHT), 64);
  EXPECT_EQ(levelParam(box.getGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
  // Loaded a second time as the reference to compare the texture with, and owned by this test.
  std::unique_ptr<GBitmap> source(GBitmap::load("art/ui/box"));
  ASSERT_TRUE(source);
  const std::vector<U8> got = pixels(box.getGLName(), GL_RGBA, 4);
  // The points are the first pixel, one inside the green box and the last pixel. Rows in got are
  // 128 pixels long, not 100, so (30, 20) is pixel 20 * 128 + 30 = 2590.
  for (U32 y : {0u, 20u, 59u})
    for (U32 x : {0u, 30u, 99u})
      EXPECT_EQ(0, memcmp(&got[(y * 128 + x) * 4], source->getAddress(S32(x), S32(y)), 4)) << x << "," << y;
  // The padding repeats the last column.
  EXPECT_EQ(0, memcmp(&got[(20 * 128 + 127) * 4], source->getAddress(99, 20), 4));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureX11, FullScreenSwitchKillsAndResurrectsEveryTexture) {
  magick("-size 32x32 plasma:fractal -seed 4", "art/plasma.png");
  TextureHandle file("art/plasma", BitmapTexture, false);
  GBitmap* sheet = new GBitmap(16, 16, false, GBitmap::Alpha);
  // Each of the 256 pixels gets its own value, so a shifted or swapped row shows up in the
  // comparison after the rebuild.
  for (U32 i = 0; i < 256; ++i) sheet->getWritableBits()[i] = U8(i);
  TextureHandle reg("sheet", sheet);
  ASSERT_FALSE(file.isNull());
  std::vector<U32> events;
  const S32 key = TextureManager::registerEventCallback(
      [](U32 e, void* user) { static_cast<std::vector<U32>*>(user)->push_back(e); }, &events);

  const U32 fileName = file.getGLName(), regName = reg.getGLName();
  // Read before the first switch. The two textures come back in different ways, one from its file
  // and one from the bitmap its handle keeps, and both must match these bytes after two rebuilds.
  const std::vector<U8> filePixels = pixels(fileName, GL_RGB, 3);
  const std::vector<U8> regPixels = pixels(regName, GL_ALPHA, 1);
  // Hold two extra names so the rebuilt textures cannot get the old ones back.
  GLuint spare[2] = {0, 0};
  glGenTextures(2, spare);

  Con::setVariable("$pref::Video::safeModeOn", "1");  // a full rebuild per switch
  EXPECT_STREQ(call({"toggleFullScreen"}), "1");
  EXPECT_TRUE(Video::isFullScreen());
  // One switch gives one kill (0) and one resurrect (1, 2), so the second switch below doubles the
  // list.
  EXPECT_EQ(events, (std::vector<U32>{0, 1, 2}));
  EXPECT_STREQ(call({"toggleFullScreen"}), "1");
  EXPECT_FALSE(Video::isFullScreen());
  EXPECT_EQ(events, (std::vector<U32>{0, 1, 2, 0, 1, 2}));
  Con::setVariable("$pref::Video::safeModeOn", "");

  EXPECT_NE(file.getGLName(), 0u);
  EXPECT_NE(reg.getGLName(), 0u);
  EXPECT_NE(file.getGLName(), fileName);
  EXPECT_NE(reg.getGLName(), regName);
  EXPECT_EQ(pixels(file.getGLName(), GL_RGB, 3), filePixels);
  EXPECT_EQ(pixels(reg.getGLName(), GL_ALPHA, 1), regPixels);
  // The callback writes to the local events, so it has to go before TearDown closes the video.
  TextureManager::unregisterEventCallback(key);
}

TEST_F(TextureX11, ChunkedPictureGivesTheExpectedTiles) {
  magick("-size 600x300 gradient:yellow-navy -rotate 0", "art/backdrop.png");
  ChunkedTextureHandle chunk(ChunkedTextureManager::loadTexture("art/backdrop"));
  chunk.lock();
  ASSERT_FALSE(chunk.isNull());
  EXPECT_EQ(chunk.getTextureCountWidth(), 3u);
  EXPECT_EQ(chunk.getTextureCountHeight(), 2u);
  std::unique_ptr<GBitmap> source(GBitmap::load("art/backdrop"));
  ASSERT_TRUE(source);
  const U32 widths[] = {256, 256, 88}, heights[] = {256, 44};
  for (U32 r = 0; r < 2; ++r) {
    for (U32 c = 0; c < 3; ++c) {
      SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
      TextureHandle tile = chunk.getSubTexture(S32(c), S32(r));
      ASSERT_NE(tile.getGLName(), 0u);
      EXPECT_EQ(tile.getWidth(), widths[c]);
      EXPECT_EQ(tile.getHeight(), heights[r]);
      const GLint texW = levelParam(tile.getGLName(), 0, GL_TEXTURE_WIDTH);
      // Only the cut-off tiles are padded: 88 goes up to 128 and 44 to 64, while the full ones
      // stay at 256.
      EXPECT_EQ(texW, widths[c] == 88 ? 128 : 256);
      EXPECT_EQ(levelParam(tile.getGLName(), 0, GL_TEXTURE_HEIGHT), heights[r] == 44 ? 64 : 256);
      const std::vector<U8> got = pixels(tile.getGLName(), GL_RGB, 3);
      const U32 lastX = widths[c] - 1, lastY = heights[r] - 1;
      EXPECT_EQ(0, memcmp(&got[0], source->getAddress(S32(c * 256), S32(r * 256)), 3));
      // Compares the last pixel of the tile's picture part. For tile (2, 1) that is (87, 43),
      // found at pixel 43 * 128 + 87 = 5591 of the texture, and (599, 299) in the source.
      EXPECT_EQ(0, memcmp(&got[(lastY * U32(texW) + lastX) * 3],
                          source->getAddress(S32(c * 256 + lastX), S32(r * 256 + lastY)), 3));
    }
  }
  // Tiles come back after a flush (from the file again).
  TextureManager::flush();
  EXPECT_NE(chunk.getSubTexture(2, 1).getGLName(), 0u);
  EXPECT_EQ(chunk.getSubTexture(2, 1).getWidth(), 88u);
  chunk.unlock();
}

TEST_F(TextureX11, GlyphSheetReadsBackWithTheGlyphCoverage) {
  corvex::test::PinnedFonts fonts;
  Resource<GFont> font = GFont::create("DejaVu Sans", 24, "cache");
  ASSERT_FALSE(font.isNull());
  const char* text = "Ag@W";
  // Asking for a character puts its glyph on a sheet, so all four are requested before the sheet
  // is read back.
  for (const char* p = text; *p; ++p) font->getCharInfo(UTF16(*p));
  TextureHandle sheet = font->getTextureSheet(0);
  ASSERT_NE(sheet.getGLName(), 0u);
  EXPECT_EQ(levelParam(sheet.getGLName(), 0, GL_TEXTURE_WIDTH), 256);
  EXPECT_EQ(levelParam(sheet.getGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_ALPHA);
  const std::vector<U8> got = pixels(sheet.getGLName(), GL_ALPHA, 1);
  for (const char* p = text; *p; ++p) {
    const CharInfo& info = font->getCharInfo(UTF16(*p));
    // Only sheet 0 is read, so a glyph placed on another one would be compared with the wrong
    // pixels.
    ASSERT_EQ(info.bitmapIndex, 0);
    U32 covered = 0;
    for (U32 y = 0; y < info.height; ++y) {
      for (U32 x = 0; x < info.width; ++x) {
        // The expected value comes from the bitmap kept by the font, at the glyph's offset on the
        // sheet; the texture must hold the same byte at the same place, in rows of 256.
        const U8 expected = *font->getSheetBitmap(0)->getAddress(S32(info.xOffset + x), S32(info.yOffset + y));
        ASSERT_EQ(got[(info.yOffset + y) * 256 + info.xOffset + x], expected) << *p << " " << x << "," << y;
        covered += expected > 0;
      }
    }
    // Two blank sheets would match as well, so at least an eighth of the glyph's box must have
    // ink.
    EXPECT_GT(covered, info.width * info.height / 8) << *p;
  }
}

TEST_F(TextureX11, TexturesMadeBeforeTheWindowAreUploadedWhenItOpens) {
  // Scripts load profiles (fonts, pictures) before they create the canvas.
  magick("-size 16x8 xc:'#ff0000'", "early.png");
  // Without a context the handle is already valid and knows its picture; only the GL name is still
  // 0.
  TextureHandle early("early", BitmapTexture, true);
  ASSERT_FALSE(early.isNull());
  // A font's glyph sheet is kept with its glyphs; nothing reaches GL yet.
  corvex::test::PinnedFonts fonts;
  Resource<GFont> font = GFont::create("DejaVu Sans", 24, "cache");
  ASSERT_FALSE(font.isNull());
  const CharInfo& glyph = font->getCharInfo(UTF16('W'));
  ASSERT_EQ(glyph.bitmapIndex, 0);
  EXPECT_EQ(early.getGLName(), 0u);
  EXPECT_EQ(font->getTextureSheet(0).getGLName(), 0u);
  // Having no context yet must not be reported as a picture that could not be loaded.
  for (const std::string& line : cap.lines()) EXPECT_EQ(line.find("Could not load"), std::string::npos) << line;

  openWindow();
  // The test does not load the picture again: opening the window gives the existing handle its
  // name.
  ASSERT_NE(early.getGLName(), 0u);
  EXPECT_EQ(levelParam(early.getGLName(), 0, GL_TEXTURE_WIDTH), 16);
  std::vector<U8> px = pixels(early.getGLName(), GL_RGBA, 4);
  ASSERT_GE(px.size(), 4u);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  TextureHandle sheet = font->getTextureSheet(0);
  ASSERT_NE(sheet.getGLName(), 0u);
  const std::vector<U8> got = pixels(sheet.getGLName(), GL_ALPHA, 1);
  ASSERT_EQ(got.size(), 256u * 256u);
  U32 covered = 0;
  for (U32 y = 0; y < glyph.height; ++y)
    for (U32 x = 0; x < glyph.width; ++x) {
      const U8 expected = *font->getSheetBitmap(0)->getAddress(S32(glyph.xOffset + x), S32(glyph.yOffset + y));
      ASSERT_EQ(got[(glyph.yOffset + y) * 256 + glyph.xOffset + x], expected) << x << "," << y;
      covered += expected > 0;
    }
  EXPECT_GT(covered, 0u);
}
