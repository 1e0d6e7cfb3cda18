// The texture manager and chunked textures through the recording GL table:
// the upload calls per kind and preference, counting, holds, kill and
// resurrect.
#include "qgl/textureManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "qgl/chunkedTexture.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;
using corvex::test::GLRecorder;

namespace {

// Gives the exact text the recorder stores for one level upload. 3553 is GL_TEXTURE_2D, the 0
// after the height is the border, and the closing "ptr" demands real pixels: an upload with a null
// pointer would be recorded as "null" and not match.
std::string texImage(int level, int internal, int w, int h, int format, int type = GL_UNSIGNED_BYTE) {
  return "glTexImage2D(3553, " + std::to_string(level) + ", " + std::to_string(internal) + ", " + std::to_string(w) +
         ", " + std::to_string(h) + ", 0, " + std::to_string(format) + ", " + std::to_string(type) + ", ptr)";
}
std::string texParam(int name, int value) {
  return "glTexParameteri(3553, " + std::to_string(name) + ", " + std::to_string(value) + ")";
}

// The caller gets a raw pointer and the tests pass it straight on to a handle or to
// registerTexture without deleting it. The pixels are not filled in here, so a test that compares
// values has to write them first.
GBitmap* picture(U32 w, U32 h, GBitmap::BitmapFormat format = GBitmap::RGB) {
  return new GBitmap(w, h, false, format);
}

// The recorder is a member, so it is in place before SetUp creates the manager and is still there
// when TearDown destroys it. GL calls made at both ends land in the record and not in a real
// library.
struct Textures : ::testing::Test {
  ConsoleCapture cap;
  GLRecorder rec;
  // gGLState is global and several tests switch capabilities on by hand. This copy is taken when
  // the fixture is built, before a test body can change anything, and TearDown writes it back.
  OpenGLCapabilities savedState = gGLState;
  // Set only when SetUp made the manager itself, so TearDown does not destroy one that was already
  // there.
  bool created = false;

  void SetUp() override {
    if (!TextureManager::isCreated()) {
      TextureManager::create();
      created = true;
    }
    // Console variables outlive a test. The refresh test, for one, leaves disableSubImage at "1",
    // and an ASSERT in the upload table can end a test before its preference is put back, so each
    // test starts by zeroing them.
    for (const char* pref : {"force16BitTexture", "forcePalettedTexture", "allowCompression", "disableSubImage",
                             "textureTrilinear"})
      Con::setVariable((std::string("$pref::OpenGL::") + pref).c_str(), "0");
    Con::setVariable("$pref::OpenGL::textureAnisotropy", "0");
    TextureManager::setDrawingEnabled(true);
  }
  void TearDown() override {
    TextureManager::setMipReduction(0);
    TextureManager::setSkyMipReduction(0);
    TextureManager::setInteriorMipReduction(0);
    if (created) TextureManager::destroy();
    gGLState = savedState;
  }
  // Runs a script function as the console would: argv[0] is the function's name and counts towards
  // argc.
  static const char* call(std::vector<const char*> argv) {
    return Con::executeGlobal(S32(argv.size()), argv.data());
  }
  // Looks for the text anywhere in a captured line, so the expected strings can leave out whatever
  // stands before or after them.
  bool hasLine(const std::string& text) const {
    for (const std::string& l : cap.lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// One row of the upload table: the picture and settings that go in, then the GL calls that must
// come out. The row's h.set call is the only upload between rec.clear() and the checks.
struct UploadCase {
  const char* what;
  TextureKind kind;
  U32 w, h;
  GBitmap::BitmapFormat format;
  const char* pref;  // a "$pref::OpenGL::" setting turned on, or null
  bool clamp;
  // Written to gGLState.edgeClamp. It matters only together with clamp: both set give
  // GL_CLAMP_TO_EDGE, clamp alone gives GL_CLAMP, and without clamp the wrap mode is GL_REPEAT.
  bool edgeClamp;
  // Number of halvings before the first upload: 2 turns the 16 x 16 sky into a level 0 of 4 x 4,
  // and the chain goes on from there.
  U32 skyReduction;
  Lines images;      // every glTexImage2D, in order
  int minFilter;
  int wrap;
};

// Sides are padded up to the next power of two, so 640 x 480 becomes 1024 x 512. In a chain each
// side halves but stops at 1: 4 x 2, 2 x 1, 1 x 1. Kinds without a chain expect GL_LINEAR; those
// with one expect GL_LINEAR_MIPMAP_NEAREST unless trilinear is asked for or the kind is
// HalvedTexture.
const UploadCase kUploadCases[] = {
    {"padded plain bitmap", BitmapTexture, 640, 480, GBitmap::RGB, nullptr, false, false, 0,
     {texImage(0, GL_RGB8, 1024, 512, GL_RGB)}, GL_LINEAR, GL_REPEAT},
    {"16-bit RGBA", BitmapKeepTexture, 32, 32, GBitmap::RGBA, "force16BitTexture", true, true, 0,
     {texImage(0, GL_RGBA4, 32, 32, GL_RGBA)}, GL_LINEAR, GL_CLAMP_TO_EDGE},
    {"clamp without edge clamp", BitmapTexture, 4, 4, GBitmap::Alpha, nullptr, true, false, 0,
     {texImage(0, GL_ALPHA, 4, 4, GL_ALPHA)}, GL_LINEAR, GL_CLAMP},
    {"full chain", FullMipTexture, 4, 2, GBitmap::RGB, nullptr, false, false, 0,
     {texImage(0, GL_RGB8, 4, 2, GL_RGB), texImage(1, GL_RGB8, 2, 1, GL_RGB), texImage(2, GL_RGB8, 1, 1, GL_RGB)},
     GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
    {"trilinear", FullMipTexture, 2, 2, GBitmap::RGBA, "textureTrilinear", false, false, 0,
     {texImage(0, GL_RGBA8, 2, 2, GL_RGBA), texImage(1, GL_RGBA8, 1, 1, GL_RGBA)}, GL_LINEAR_MIPMAP_LINEAR,
     GL_REPEAT},
    {"halved is always trilinear", HalvedTexture, 2, 1, GBitmap::RGB, nullptr, false, false, 0,
     {texImage(0, GL_RGB8, 2, 1, GL_RGB), texImage(1, GL_RGB8, 1, 1, GL_RGB)}, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT},
    {"compression", SkyTexture, 2, 2, GBitmap::RGB, "allowCompression", false, false, 0,
     {texImage(0, GL_COMPRESSED_RGB_ARB, 2, 2, GL_RGB), texImage(1, GL_COMPRESSED_RGB_ARB, 1, 1, GL_RGB)},
     GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
    {"sky reduction", SkyTexture, 16, 16, GBitmap::RGB, nullptr, false, false, 2,
     {texImage(0, GL_RGB8, 4, 4, GL_RGB), texImage(1, GL_RGB8, 2, 2, GL_RGB), texImage(2, GL_RGB8, 1, 1, GL_RGB)},
     GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
    // Not a power of two with mips: the chain is built on the padded copy,
    // so every level has the size GL expects.
    {"padded chain", FullMipTexture, 3, 2, GBitmap::RGB, nullptr, false, false, 0,
     {texImage(0, GL_RGB8, 4, 2, GL_RGB), texImage(1, GL_RGB8, 2, 1, GL_RGB), texImage(2, GL_RGB8, 1, 1, GL_RGB)},
     GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
};

}  // namespace

TEST_F(Textures, UploadCallsFollowKindAndPreferences) {
  for (const UploadCase& c : kUploadCases) {
    SCOPED_TRACE(c.what);
    // Has to be set before h.set, which uploads at once. The matching reset at the end of the loop
    // keeps one row's setting out of the next.
    if (c.pref) Con::setVariable((std::string("$pref::OpenGL::") + c.pref).c_str(), "1");
    gGLState.edgeClamp = c.edgeClamp;
    // The capability is on for every row, so the allowCompression preference alone decides: only
    // its own row expects the compressed internal format.
    gGLState.textureCompression = true;
    TextureManager::setSkyMipReduction(S32(c.skyReduction));
    // Cleared after the settings are made and before the texture is, so nothing from the previous
    // row's handle going away is counted.
    rec.clear();
    TextureHandle h;
    ASSERT_TRUE(h.set(nullptr, picture(c.w, c.h, c.format), c.kind, c.clamp));
    // Compares the whole list, so a missing level, an additional one or a wrong order fails as
    // well as a wrong size.
    EXPECT_EQ(rec.callsTo("glTexImage2D"), c.images);
    EXPECT_EQ(rec.callsTo("glGenTextures").size(), 1u);
    const Lines params = rec.callsTo("glTexParameteri");
    // Searched for and not compared as a list, because other parameters are set too and their
    // order is no part of this test.
    EXPECT_NE(std::find(params.begin(), params.end(), texParam(GL_TEXTURE_MIN_FILTER, c.minFilter)), params.end());
    EXPECT_NE(std::find(params.begin(), params.end(), texParam(GL_TEXTURE_WRAP_S, c.wrap)), params.end());
    EXPECT_NE(std::find(params.begin(), params.end(), texParam(GL_TEXTURE_WRAP_T, c.wrap)), params.end());
    // The handle reports the picture's own size and not the padded one: 640 and not 1024 for the
    // first row.
    EXPECT_EQ(h.getWidth(), c.w);
    EXPECT_EQ(h.getHeight(), c.h);
    if (c.pref) Con::setVariable((std::string("$pref::OpenGL::") + c.pref).c_str(), "0");
  }
}

TEST_F(Textures, SizesReductionAndTheSmallTexture) {
  TextureManager::setSkyMipReduction(2);
  TextureHandle sky;
  sky.set(nullptr, picture(256, 256), SkyTexture, false);
  // Two reductions take 256 down to 64 for the upload, while texWidth keeps the unreduced 256.
  // Code that works out texture coordinates must not mix the two.
  EXPECT_EQ(sky.getObject()->downloadedWidth, 64u);
  EXPECT_EQ(sky.getObject()->texWidth, 256u);
  EXPECT_EQ(sky.getBitmap(), nullptr);

  rec.clear();
  TextureHandle held;
  held.set(nullptr, picture(256, 256), HeldTexture, false);
  // Level 0 of the small texture is the fourth level below the first: 16 x 16.
  EXPECT_EQ(rec.callsTo("glGenTextures").size(), 2u);
  const Lines images = rec.callsTo("glTexImage2D");
  // A 256 x 256 chain has nine levels, 256 down to 1. The small texture adds five, 16 down to 1,
  // under its own name, which is why images[9] is its level 0.
  ASSERT_EQ(images.size(), 9u + 5u);
  EXPECT_EQ(images[9], texImage(0, GL_RGB8, 16, 16, GL_RGB));
  EXPECT_NE(held.getObject()->smallGlName, 0u);

  TextureHandle wide;
  wide.set(nullptr, picture(640, 480), BitmapKeepTexture, false);
  EXPECT_EQ(wide.getObject()->texWidth, 1024u);
  EXPECT_EQ(wide.getObject()->texHeight, 512u);
  // BitmapKeepTexture retains its pixels after the upload, unlike the sky texture above, whose
  // bitmap is gone.
  EXPECT_NE(wide.getBitmap(), nullptr);

  // Inverted, then halved.
  GBitmap* values = picture(1, 1, GBitmap::Alpha);
  values->getWritableBits()[0] = 55;
  TextureHandle inv;
  inv.set(nullptr, values, InvertedHalvedTexture, false);
  GBitmap* keep = picture(1, 1, GBitmap::Alpha);
  keep->getWritableBits()[0] = 55;
  // A bitmap given to this constructor is kept as it is: the byte 55 reads back unchanged.
  TextureHandle kept(nullptr, keep);
  EXPECT_EQ(kept.getBitmap()->getBits()[0], 55);
}

TEST_F(Textures, LastHandleFreesTheNameAndSameNameSharesTheObject) {
  TextureObject* obj;
  {
    TextureHandle a;
    a.set("ui/ok", picture(8, 8), BitmapTexture, true);
    obj = a.getObject();
    TextureHandle b = a;
    TextureHandle c;
    // Same name, kind and clamp, so the handle joins the existing object and its own new picture
    // is not used for another texture. With a, its copy b and c the count is 3.
    c.set("ui/ok", picture(8, 8), BitmapTexture, true);
    EXPECT_EQ(c.getObject(), obj);
    EXPECT_EQ(obj->refCount, 3);
    TextureHandle other;
    // Only the clamp flag differs, and that is enough for a separate object: it is part of what
    // identifies a texture.
    other.set("ui/ok", picture(8, 8), BitmapTexture, false);
    EXPECT_NE(other.getObject(), obj);
    // Asked for in upper case and still found, so the lookup by name does not depend on case.
    EXPECT_EQ(TextureManager::find(StringTable->insert("UI/OK"), BitmapTexture, true), obj);
    rec.clear();
    // Assigning an empty handle and calling release() each drop one reference, 3 to 2 to 1, and
    // nothing reaches GL while a still holds the object.
    b = TextureHandle();
    c.release();
    EXPECT_TRUE(rec.callsTo("glDeleteTextures").empty());
    EXPECT_EQ(obj->refCount, 1);
  }
  // The closing brace ended a and other, the last handles of two objects, and each object deletes
  // its name with a call of its own.
  EXPECT_EQ(rec.callsTo("glDeleteTextures").size(), 2u);
  EXPECT_EQ(TextureManager::find(StringTable->insert("ui/ok"), BitmapTexture, true), nullptr);
  EXPECT_EQ(TextureManager::getListHead(), nullptr);
}

TEST_F(Textures, HeldTexturesSurviveTheirHandlesAndFlushes) {
  {
    TextureHandle h;
    h.set("held/one", picture(4, 4), HeldTexture, false);
    TextureHandle busy;
    busy.set("held/two", picture(4, 4), HeldTexture, false);
    TextureManager::flush();  // the held texture stays through a flush
    EXPECT_NE(TextureManager::find(StringTable->insert("held/one"), HeldTexture, false), nullptr);
    h.release();
    EXPECT_NE(TextureManager::find(StringTable->insert("held/one"), HeldTexture, false), nullptr);
    // One freed; the one still in use only loses its hold.
    EXPECT_STREQ(call({"clearTextureHolds"}), "1");
    EXPECT_EQ(TextureManager::find(StringTable->insert("held/one"), HeldTexture, false), nullptr);
    // busy keeps its object alive with the hold gone, so that object now goes with its last
    // handle. The empty list after the scope depends on this.
    EXPECT_FALSE(busy.getObject()->holding);
  }
  EXPECT_EQ(TextureManager::getListHead(), nullptr);
}

TEST_F(Textures, KillAndResurrectCallOwnersAndRebuildRegisteredTextures) {
  std::vector<std::string> events;
  // The lambda captures nothing, so that it converts to a plain function pointer; the vector comes
  // in through the user argument.
  auto record = [](U32 event, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(event));
  };
  const S32 first = TextureManager::registerEventCallback(record, &events);
  // The same function and data registered twice get separate keys. Removing the second must leave
  // the first, otherwise each event would show up twice or not at all in the lists below.
  const S32 second = TextureManager::registerEventCallback(record, &events);
  EXPECT_EQ(second, first + 1);
  TextureManager::unregisterEventCallback(second);

  GBitmap* sheet = picture(256, 256, GBitmap::Alpha);
  TextureHandle reg("sheet_a", sheet);
  TextureHandle plain;
  plain.set(nullptr, picture(4, 4), BitmapTexture, false);
  const U32 before = reg.getGLName();
  EXPECT_NE(before, 0u);

  rec.clear();
  TextureManager::killTextures();
  EXPECT_EQ(rec.callsTo("glDeleteTextures").size(), 1u);  // one call for all
  // The objects and handles survive a kill; only their GL names drop to 0, so holders can keep
  // their handles through a reset.
  EXPECT_EQ(reg.getGLName(), 0u);
  EXPECT_EQ(plain.getGLName(), 0u);
  TextureManager::killTextures();  // a second kill does nothing
  EXPECT_EQ(events, Lines{"0"});

  cap.clear();
  TextureManager::resurrectTextures();
  EXPECT_EQ(events, (Lines{"0", "1", "2"}));
  EXPECT_NE(reg.getGLName(), 0u);
  // The recorder hands out rising numbers, so an equal name would mean that no new texture was
  // generated.
  EXPECT_NE(reg.getGLName(), before);
  EXPECT_EQ(reg.getBitmap(), sheet);
  // Made without a name or a kept bitmap: nothing to rebuild it from.
  EXPECT_EQ(plain.getGLName(), 0u);
  EXPECT_TRUE(hasLine("Error resurrecting the texture cache."));
  TextureManager::resurrectTextures();  // no kill: nothing
  EXPECT_EQ(events.size(), 3u);
  // events is a local whose address the manager holds, so the callback has to go before the
  // function returns.
  TextureManager::unregisterEventCallback(first);
}

TEST_F(Textures, DrawingDisabledMakesNoGLCallsUntilTheResurrect) {
  TextureManager::setDrawingEnabled(false);
  rec.clear();
  TextureHandle reg("sheet_b", picture(8, 8, GBitmap::Alpha));
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(reg.getGLName(), 0u);
  // Drawing is still switched off here, yet the flush gives the sheet a name. The setting holds
  // back the upload when a texture is made, not the one in a rebuild.
  TextureManager::flush();
  EXPECT_NE(reg.getGLName(), 0u);
  TextureManager::setDrawingEnabled(true);
}

TEST_F(Textures, RefreshUploadsPixelsWithoutTouchingTheRest) {
  TextureHandle reg("sheet_c", picture(3, 3, GBitmap::Alpha));
  rec.clear();
  reg.refresh();
  // The 3 x 3 picture was padded when it was registered, so the refresh writes the full 4 x 4
  // area. 5121 is GL_UNSIGNED_BYTE.
  EXPECT_EQ(rec.callsTo("glTexSubImage2D"),
            Lines{"glTexSubImage2D(3553, 0, 0, 0, 4, 4, " + std::to_string(GL_ALPHA) + ", 5121, ptr)"});
  // No filter or wrap call is repeated, so a filter chosen earlier is not overwritten by a
  // refresh.
  EXPECT_TRUE(rec.callsTo("glTexParameteri").empty());
  Con::setVariable("$pref::OpenGL::disableSubImage", "1");
  rec.clear();
  reg.refresh();
  EXPECT_EQ(rec.callsTo("glTexImage2D"), Lines{texImage(0, GL_ALPHA, 4, 4, GL_ALPHA)});
  rec.clear();
  reg.setFilterNearest();
  EXPECT_EQ(rec.callsTo("glTexParameteri"),
            (Lines{texParam(GL_TEXTURE_MAG_FILTER, GL_NEAREST), texParam(GL_TEXTURE_MIN_FILTER, GL_NEAREST)}));
}

TEST_F(Textures, ScriptFunctionsClampTheirArguments) {
  struct Case {
    const char* function;
    const char* arg;
    U32 (*get)();
    U32 expected;
  } cases[] = {
      {"setOpenGLMipReduction", "9", TextureManager::getMipReduction, 5},
      {"setOpenGLMipReduction", "-3", TextureManager::getMipReduction, 0},
      {"setOpenGLSkyMipReduction", "2", TextureManager::getSkyMipReduction, 2},
      {"setOpenGLInteriorMipReduction", "7", TextureManager::getInteriorMipReduction, 5},
  };
  // All three reductions are held to 0 .. 5: 9 and 7 come back as 5, and -3 as 0. The getter in
  // each row reads the value that the script call stored.
  for (const Case& c : cases) {
    call({c.function, c.arg});
    EXPECT_EQ(c.get(), c.expected) << c.function << " " << c.arg;
  }
  // No real context reports its extensions here, so the test states the capabilities itself. The
  // hint name is matched without regard to case, and an unknown word falls back to GL_DONT_CARE.
  gGLState.textureCompression = true;
  rec.clear();
  call({"setOpenGLTextureCompressionHint", "gl_nicest"});
  call({"setOpenGLTextureCompressionHint", "other"});
  EXPECT_EQ(rec.callsTo("glHint"), (Lines{"glHint(" + std::to_string(GL_TEXTURE_COMPRESSION_HINT_ARB) + ", " +
                                              std::to_string(GL_NICEST) + ")",
                                          "glHint(" + std::to_string(GL_TEXTURE_COMPRESSION_HINT_ARB) + ", " +
                                              std::to_string(GL_DONT_CARE) + ")"}));
  gGLState.anisotropicFilter = true;
  gGLState.maxAnisotropy = 8;
  rec.clear();
  // The argument is a share of the largest value the driver allows: 0.5 of 8 gives 4.
  call({"setOpenGLAnisotropy", "0.5"});
  EXPECT_EQ(rec.callsTo("glTexParameterf"),
            Lines{"glTexParameterf(3553, " + std::to_string(GL_TEXTURE_MAX_ANISOTROPY_EXT) + ", 4)"});
}

TEST_F(Textures, MissingPictureGivesAWarningAndANullHandle) {
  TextureHandle h("no/such/picture", BitmapTexture, false);
  EXPECT_TRUE(h.isNull());
  EXPECT_EQ(h.getGLName(), 0u);
  EXPECT_TRUE(hasLine("Could not locate texture: no/such/picture"));
  EXPECT_EQ(ChunkedTextureManager::loadTexture("no/such/picture"), nullptr);
}

TEST_F(Textures, ChunkedPicturesCutIntoTilesAndComeBackAfterAReset) {
  struct Case {
    U32 w, h, columns, rows, lastW, lastH;
  } cases[] = {{640, 480, 3, 2, 128, 224}, {256, 256, 1, 1, 256, 256}, {257, 1, 2, 1, 1, 1}, {600, 300, 3, 2, 88, 44}};
  // Tiles are 256 on a side and the last column and row take what is left: 640 is 256 + 256 + 128
  // and 480 is 256 + 224. An exact 256 gives one full tile and no empty second one, while 257
  // gives a second tile one pixel wide.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ChunkedTextureHandle h(ChunkedTextureManager::registerTexture(nullptr, picture(c.w, c.h), true));
    h.lock();
    EXPECT_EQ(h.getTextureCountWidth(), c.columns);
    EXPECT_EQ(h.getTextureCountHeight(), c.rows);
    EXPECT_EQ(h.getSubTexture(S32(c.columns - 1), S32(c.rows - 1)).getWidth(), c.lastW);
    EXPECT_EQ(h.getSubTexture(S32(c.columns - 1), S32(c.rows - 1)).getHeight(), c.lastH);
    EXPECT_EQ(h.getSubTexture(0, 0).getWidth(), std::min(c.w, 256u));
    // Columns count from 0, so this index is one past the end and must give a null handle.
    EXPECT_TRUE(h.getSubTexture(S32(c.columns), 0).isNull());
    TextureManager::killTextures();
    EXPECT_TRUE(h.getSubTexture(0, 0).isNull());
    TextureManager::resurrectTextures();
    EXPECT_NE(h.getSubTexture(0, 0).getGLName(), 0u);
    h.unlock();
    // h is still in scope here: unlock() alone takes the chunked texture off the list.
    EXPECT_EQ(ChunkedTextureManager::getListHead(), nullptr);
  }
  // Every tile texture went with its chunked texture.
  EXPECT_EQ(TextureManager::getListHead(), nullptr);
}

// A picture whose padded texture would pass 256 MiB gets no GL texture
// (nothing is padded or uploaded) and an error line; a picture at the limit
// still uploads, and a chunked texture still shows the large one, tile by
// tile.
TEST_F(Textures, OneTextureIsBoundedAndChunksStillTileLargePictures) {
  struct Case {
    U32 w, h;
    TextureKind kind;
    bool fits;
  } cases[] = {
      {8193, 4097, BitmapTexture, false},  // pads to 16384 x 8192: 512 MiB
      {8192, 8192, BitmapTexture, true},   // exactly 256 MiB
  };
  // The limit counts four bytes a pixel even for these one-byte Alpha pictures: 8192 x 8192 x 4 is
  // 256 MiB. The handle is local to the loop, so the first "big" is gone before the second row
  // asks for the same name, kind and clamp.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    rec.clear();
    cap.clear();
    TextureHandle h;
    h.set("big", picture(c.w, c.h, GBitmap::Alpha), c.kind, false);
    // A refused picture still has an object and a valid handle; only its GL name stays 0.
    EXPECT_FALSE(h.isNull());
    EXPECT_EQ(h.getGLName() != 0, c.fits);
    EXPECT_EQ(rec.callsTo("glTexImage2D").empty(), !c.fits);
    EXPECT_EQ(hasLine("TextureManager - big: a " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                      " picture takes"),
              !c.fits);
  }
  rec.clear();
  ChunkedTextureHandle chunks(ChunkedTextureManager::registerTexture(nullptr, picture(8193, 4097, GBitmap::Alpha), false));
  chunks.lock();
  // 8193 is 32 x 256 + 1 and 4097 is 16 x 256 + 1, which gives 33 columns and 17 rows. The last
  // tile, (32, 16), is a single pixel, and each tile makes one upload.
  EXPECT_EQ(chunks.getTextureCountWidth(), 33u);
  EXPECT_EQ(chunks.getTextureCountHeight(), 17u);
  EXPECT_NE(chunks.getSubTexture(32, 16).getGLName(), 0u);
  EXPECT_EQ(rec.callsTo("glTexImage2D").size(), 33u * 17u);
  chunks.unlock();
}

TEST_F(Textures, JpegAlphaCompanionMergesOnlyWhenJpgWasAppended) {
  namespace fs = std::filesystem;
  const std::string root = fs::canonical(corvex::test::makeTempDir("texalpha")).string();
  // The working directory belongs to the whole process, so it is noted here and set back before
  // the folder is removed.
  const std::string oldCwd = Platform::getCurrentDirectory();
  ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
  ResManager::create();
  registerBitmapLoaders();
  // pic and its alpha picture are both 128 x 64; odd is 32 x 32 with an alpha of 16 x 16, a pair
  // that cannot be merged pixel by pixel.
  const std::string make = "convert -size 128x64 gradient:red-blue '" + root + "/pic.jpg' && " +
                           "convert -size 128x64 gradient:white-black -colorspace Gray '" + root +
                           "/pic.alpha.jpg' && convert -size 32x32 xc:red '" + root + "/odd.jpg' && " +
                           "convert -size 16x16 xc:gray -colorspace Gray '" + root + "/odd.alpha.jpg'";
  ASSERT_EQ(corvex::test::runCommand(make), 0);
  ResourceManager->addPath(root.c_str());

  std::unique_ptr<GBitmap> merged(TextureManager::loadBitmapInstance("pic", false));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->getFormat(), GBitmap::RGBA);
  // JPEG is lossy, so the alpha byte is held to a bound and not to exactly 255 or 0.
  EXPECT_GT(merged->getAddress(0, 0)[3], 200);   // white at the top
  EXPECT_LT(merged->getAddress(0, 63)[3], 50);   // black at the bottom
  // With the extension spelled out the companion is left alone, although pic.alpha.jpg lies beside
  // it.
  std::unique_ptr<GBitmap> named(TextureManager::loadBitmapInstance("pic.jpg", false));
  ASSERT_TRUE(named);
  EXPECT_EQ(named->getFormat(), GBitmap::RGB);
  std::unique_ptr<GBitmap> odd(TextureManager::loadBitmapInstance("odd", false));
  ASSERT_TRUE(odd);
  // The sizes differ, so the picture loads without alpha instead of failing.
  EXPECT_EQ(odd->getFormat(), GBitmap::RGB);

  ResManager::destroy();
  Platform::setCurrentDirectory(oldCwd.c_str());
  corvex::test::removeTree(root);
}
