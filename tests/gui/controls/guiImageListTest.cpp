// The image list's lookups for code: the same picture shared through counted
// handles, lookups by id and by path (any case), and the textures released
// with their last entry.
#include <gtest/gtest.h>

#include "console/console.h"
#include "gui/controls/guiImageList.h"
#include "gui/window/windowTestUtil.h"

namespace guiImageListTest {
using namespace corvex::test;

class ImageListLookups : public GuiWindowTest {};

TEST_F(ImageListLookups, SharedTexturesByIdAndPath) {
  makePieces("strip", 2);
  Con::evaluate("new GuiImageList(Images);");
  auto* list = object<GuiImageList>("Images");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->insert("strip"), 1);
  EXPECT_EQ(list->insert("STRIP"), 2);
  EXPECT_EQ(list->insert("nothing here"), -1);
  EXPECT_EQ(list->count(), 2u);

  TextureObject* first = list->getTextureObject(1);
  ASSERT_TRUE(first);
  EXPECT_EQ(list->getTextureObject(2), first) << "one texture behind both entries";
  EXPECT_EQ(list->getTextureObject("Strip"), first);
  EXPECT_EQ(list->getTextureHandle(2).getObject(), first);
  EXPECT_EQ(list->getTextureHandle("strip").getWidth(), 34u);
  EXPECT_EQ(list->getTextureObject(3), nullptr);
  EXPECT_TRUE(list->getTextureHandle("other").isNull());

  const S32 held = first->refCount;
  TextureHandle kept = list->getTextureHandle(1);
  EXPECT_EQ(first->refCount, held + 1);
  EXPECT_TRUE(list->remove(1));
  EXPECT_EQ(first->refCount, held);
  EXPECT_EQ(list->getTextureObject("strip"), first) << "the second entry still holds it";
  Con::evaluate("Images.clear();");
  EXPECT_EQ(first->refCount, 1) << "only the handle kept here";
  EXPECT_EQ(list->getTextureObject(2), nullptr);
  kept.release();
  list->deleteObject();
}

}  // namespace guiImageListTest
