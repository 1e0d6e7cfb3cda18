// Image maps on a real GL context (Xvfb and Mesa): textures that follow their
// users, the image-map reference, and pages rebuilt in place after the
// textures were killed and resurrected. Each case runs on its own server
// (tests/C2D/Tests.cmake); without a display they skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/imagemaps/c2dImageMapRef.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "C2D/pictureWindowFixture.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace c2dImageMapX11Test {

// Gives each case a picture window and a strip of four coloured cells on disk, from which the
// tests declare their image maps.
struct C2DImageMapX11 : corvex::test::PictureWindowFixture {
  C2DImageMapX11() : PictureWindowFixture("imagemapx11", "Image Map Test", false) {}

  void SetUp() override {
    PictureWindowFixture::SetUp();
    // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    // Four 32 x 32 cells of their own colour.
    ASSERT_EQ(corvex::test::runCommand("convert -size 32x32 xc:'rgb(200,0,0)' -size 32x32 xc:'rgb(0,200,0)' "
                                       "-size 32x32 xc:'rgb(0,0,200)' -size 32x32 xc:'rgb(200,200,0)' +append "
                                       "+repage -alpha set '" +
                                       root + "/strip.png'"),
              0);
    // Adding the folder lets the datablocks name the picture simply as strip.
    ResourceManager->addPath(root.c_str());
  }

  // Declares the map through the console, as a script would, with the extra fields placed last in
  // the body. The result is null when no such object was registered, so callers assert it before
  // use.
  static c2dImageMapDatablock* strip(const char* name, const char* extra) {
    const std::string text = std::string("datablock c2dImageMapDatablock(") + name +
                             ") { imageName = \"strip\"; imageMode = CELL; cellWidth = 32; cellHeight = 32; " +
                             extra + " };";
    Con::evaluate(text.c_str());
    c2dImageMapDatablock* map = nullptr;
    // An EXPECT is needed because the fatal assertions cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(Sim::findObject(name, map));
    return map;
  }

  // Reads back level 0 as four bytes per texel, row after row. GL writes the whole level, so width
  // and height must be the texture's real size or the buffer would be overrun. The texture stays
  // bound afterwards.
  static std::vector<U8> texels(U32 glName, S32 width, S32 height) {
    std::vector<U8> out(size_t(width) * size_t(height) * 4);
    glBindTexture(GL_TEXTURE_2D, glName);
    // Without row padding, a texel lies at (y * width + x) * 4, which is how the callers index the
    // result.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
};

TEST_F(C2DImageMapX11, UnloadableTexturesFollowTheirUses) {
  c2dImageMapDatablock* map = strip("LazyMap", "preload = false; allowUnload = true; filterPad = false;");
  ASSERT_TRUE(map && map->getIsValid());
  ASSERT_EQ(map->getTexturePages().size(), 1u);
  // With preload off nobody uses the map yet: its page layout exists, but the page has no texture.
  EXPECT_FALSE(map->getTexturesLoaded());
  EXPECT_TRUE(map->getTexturePages()[0].texture.isNull());
  // Kept as a copy so that it can be compared after the textures have been freed.
  const PixelArea before = map->getFramePixelArea(2);

  {
    c2dImageMapRef ref;
    // The reference takes a use of the map, which loads the textures. Leaving this block destroys
    // it and gives the use back.
    ref.set(map);
    EXPECT_EQ(map->getUsageCount(), 1u);
    EXPECT_TRUE(map->getTexturesLoaded());
    const TextureHandle& texture = map->getTexturePages()[0].texture;
    ASSERT_FALSE(texture.isNull());
    EXPECT_NE(texture.getGLName(), 0u);
    // A page texture is named after its map and page number.
    EXPECT_STREQ(texture.getObject()->texFileName, "LazyMap_0");
    // Frame 2 is the blue cell.
    const TexturePage& page = map->getTexturePages()[0];
    const std::vector<U8> got = texels(texture.getGLName(), page.width, page.height);
    const PixelArea& a = map->getFramePixelArea(2);
    // Sampling 5 texels inside the cell stays clear of its edges. For a cell at 64, 0 on a page
    // 128 wide this is byte (5 * 128 + 69) * 4 = 2836.
    const U8* texel = &got[(size_t(a.y + 5) * size_t(page.width) + size_t(a.x + 5)) * 4];
    EXPECT_EQ(texel[0], 0);
    EXPECT_EQ(texel[2], 200);
  }
  // The last use let go: textures freed, layout kept.
  EXPECT_EQ(map->getUsageCount(), 0u);
  EXPECT_FALSE(map->getTexturesLoaded());
  EXPECT_TRUE(map->getTexturePages()[0].texture.isNull());
  EXPECT_EQ(map->getFramePixelArea(2).x, before.x);
  EXPECT_EQ(map->getFramePixelArea(2).y, before.y);
  // A null handle alone would not show that the texture object is gone, so the manager's whole
  // list is searched for its name.
  for (TextureObject* obj = TextureManager::getListHead(); obj; obj = obj->next)
    EXPECT_STRNE(obj->texFileName ? obj->texFileName : "", "LazyMap_0");

  c2dImageMapRef again;
  // A new use after the release has to load the textures again.
  again.set(map);
  EXPECT_TRUE(map->getTexturesLoaded());
  EXPECT_NE(map->getTexturePages()[0].texture.getGLName(), 0u);
}

TEST_F(C2DImageMapX11, ReferenceCountsOneUseAndClearsWithItsMap) {
  c2dImageMapDatablock* first = strip("FirstMap", "");
  c2dImageMapDatablock* second = strip("SecondMap", "");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->getUsageCount(), 1u);  // preload's own use

  c2dImageMapRef ref;
  ref.set(first);
  // Setting the map it already holds must not add a use: the count is preload's one plus one for
  // the reference.
  ref.set(first);
  EXPECT_EQ(first->getUsageCount(), 2u);
  // Moving to another map releases the old one and takes a use of the new one.
  ref.set(second);
  EXPECT_EQ(first->getUsageCount(), 1u);
  EXPECT_EQ(second->getUsageCount(), 2u);
  ref.set(nullptr);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(second->getUsageCount(), 1u);

  ref.set(second);
  // The map is deleted while the reference still holds it. The reference must drop to null by
  // itself, or it would point to a deleted object.
  second->deleteObject();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(bool(ref));
  ref.release();  // nothing held: no call on the deleted map
  // A reference cleared by a deletion can be used again as normal.
  ref.set(first);
  EXPECT_EQ(first->getUsageCount(), 2u);
}

TEST_F(C2DImageMapX11, PagesAreRebuiltInTheSameTexturesAfterResurrection) {
  c2dImageMapDatablock* map = strip("KeptMap", "");
  ASSERT_TRUE(map && map->getIsValid());
  // The object pointers and the texels are saved before the kill, so identity and content can both
  // be compared later.
  std::vector<TextureObject*> objects;
  std::vector<std::vector<U8>> before;
  for (const TexturePage& page : map->getTexturePages()) {
    ASSERT_FALSE(page.texture.isNull());
    objects.push_back(page.texture.getObject());
    before.push_back(texels(page.texture.getGLName(), page.width, page.height));
  }
  TextureManager::killTextures();
  // Killing gives up the GL names but keeps the texture objects, which is what lets existing
  // handles survive.
  for (TextureObject* obj : objects) EXPECT_EQ(obj->glName, 0u);
  TextureManager::resurrectTextures();
  ASSERT_EQ(map->getTexturePages().size(), objects.size());
  for (U32 i = 0; i < objects.size(); ++i) {
    const TexturePage& page = map->getTexturePages()[i];
    // The same object must come back, since handles elsewhere still point to it. Its GL name only
    // has to be valid, not equal to the old one.
    EXPECT_EQ(page.texture.getObject(), objects[i]);
    ASSERT_NE(page.texture.getGLName(), 0u);
    EXPECT_EQ(texels(page.texture.getGLName(), page.width, page.height), before[i]);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(C2DImageMapX11, FilterAndClampReachThePages) {
  c2dImageMapDatablock* map = strip("NearestMap", "filterMode = NONE;");
  ASSERT_TRUE(map && map->getIsValid());
  // The GL name is read once, so the later checks also show that the setters change this same
  // texture instead of replacing it.
  const U32 name = map->getTexturePages()[0].texture.getGLName();
  auto param = [name](GLenum what) {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
    return v;
  };
  EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_TRUE(map->getTexturePages()[0].texture.getObject()->filterNearest);

  // The script method takes the name in any case and leaves the field alone.
  Con::evaluate("NearestMap.setFilterMode(\"smooth\");");
  EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_FALSE(map->getTexturePages()[0].texture.getObject()->filterNearest);
  // The texture is now linear while the field still reports its declared NONE.
  EXPECT_STREQ(Con::evaluate("return NearestMap.getFilterMode();"), "NONE");

  // The two directions are set separately: false lets S repeat and true clamps T, to the edge
  // where the context supports it.
  map->setTextureClamp(false, true);
  EXPECT_EQ(param(GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(param(GL_TEXTURE_WRAP_T), gGLState.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace c2dImageMapX11Test
