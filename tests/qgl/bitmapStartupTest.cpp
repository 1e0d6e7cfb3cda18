// Library start-up wires the bitmap code in: the picture loaders and the
// processor's bitmap routines.
#include <gtest/gtest.h>

#include "core/resManager.h"
#include "game/gameFakes.h"
#include "platform/platformCPU.h"
#include "qgl/gBitmap.h"

using namespace corvex::test;

TEST_F(GameFixture, LibraryStartUpRegistersThePictureLoadersAndBitmapRoutines) {
  // Starts from the portable routines, so the Processor ones found below must have been put in by
  // initLibraries and not by an earlier test.
  BitmapRoutines::installPortable();
  ASSERT_TRUE(GameSteps::initLibraries());
  ASSERT_NE(ResourceManager, nullptr);
  EXPECT_EQ(ResourceManager->getCreateFunction("a.jpg"), &constructBitmapJPEG);
  EXPECT_EQ(ResourceManager->getCreateFunction("a.JPEG"), &constructBitmapJPEG);
  EXPECT_EQ(ResourceManager->getCreateFunction("a.png"), &constructBitmapPNG);
  EXPECT_EQ(ResourceManager->getCreateFunction("a.bmp"), nullptr);

  EXPECT_EQ(BitmapRoutines::extrude5551, &Processor::extrude5551);
  // Two of the routines depend on the processor having MMX; extrude5551 is replaced either way.
  const bool mmx = Platform::SystemInfo.processor.properties & CPU_PROP_MMX;
  EXPECT_EQ(BitmapRoutines::extrudeRGB, mmx ? &Processor::extrudeRGB : &BitmapRoutines::extrudeRGBC);
  EXPECT_EQ(BitmapRoutines::convertRGBTo5551,
            mmx ? &Processor::convertRGBTo5551 : &BitmapRoutines::convertRGBTo5551C);
#if defined(__x86_64__)
  EXPECT_TRUE(mmx);
#endif
  // The routine pointers are shared by the whole process, so later tests get the portable set
  // back.
  BitmapRoutines::installPortable();
}
