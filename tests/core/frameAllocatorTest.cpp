/*
 * Drives the frame allocator, a stack of scratch memory whose watermark marks the end of what is
 * in use. The fixture sets the watermark to zero before a test and expects zero afterwards, so a
 * test that moves it must put it back, through a marker's scope or by hand. The tests cover nested
 * scopes, requests that do not fit, FrameTemp's switch to heap memory, and use after shutdown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/frameAllocator.h"
#include "core/stringBuffer.h"

namespace {
struct FrameAllocatorTest : testing::Test {
  void SetUp() override {
    FrameAllocator::init();
    FrameAllocator::setWaterMark(0);
  }
  void TearDown() override {
    EXPECT_EQ(FrameAllocator::getWaterMark(), 0u) << "a scope did not give its memory back";
  }
};
}  // namespace

TEST_F(FrameAllocatorTest, ScopesNestAndRestoreTheWaterMark) {
  {
    FrameAllocatorMarker outer;
    constexpr U32 kA = FrameAllocator::kAlign;
    // One byte puts the watermark at 1, so the next start rounds up to kA and its 4 bytes end at
    // kA + 4.
    U8* a = static_cast<U8*>(outer.alloc(1));
    U8* b = static_cast<U8*>(FrameAllocator::alloc(4));
    EXPECT_EQ(b, a + kA);  // the watermark rounds up to the alignment
    EXPECT_EQ(FrameAllocator::getWaterMark(), kA + 4);
    {
      // Ten U32 take 40 bytes from the next aligned start, 2 * kA.
      FrameTemp<U32> inner(10);
      EXPECT_FALSE(inner.onHeap());
      EXPECT_EQ(reinterpret_cast<U8*>(inner.address()), a + 2 * kA);
      EXPECT_EQ(FrameAllocator::getWaterMark(), 2 * kA + 40);
      {
        FrameAllocatorMarker deepest;
        FrameAllocator::alloc(100);
        // After 100 bytes, which is no multiple of 64, FrameTemp has to honour the alignment of
        // its element type.
        struct alignas(64) Wide { U8 bytes[64]; };
        FrameTemp<Wide> wide(2);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.address()) % 64, 0u);
      }
      EXPECT_EQ(FrameAllocator::getWaterMark(), 2 * kA + 40);
      inner[9] = 7;
    }
    EXPECT_EQ(FrameAllocator::getWaterMark(), kA + 4);
  }
  EXPECT_EQ(FrameAllocator::getWaterMark(), 0u);
}

TEST_F(FrameAllocatorTest, RefusesInsteadOfRunningPastTheEnd) {
  // The cases move the watermark by hand; leaving the marker's scope brings it back to the zero
  // that TearDown expects.
  FrameAllocatorMarker marker;
  EXPECT_EQ(FrameAllocator::getSize(), FrameAllocator::kFrameSize);
  struct Case {
    U32 waterMark;
    U32 size;
    bool fits;
  };
  const U32 end = FrameAllocator::kFrameSize;
  // Two cases overflow 32 bits: 16 + U32_MAX wraps to 15, and end + (U32_MAX - 2) wraps to end -
  // 3. A plain comparison of the sum with the end would let both through. Zero bytes at the end
  // still give a non-null pointer.
  const Case cases[] = {
      {0, end, true},          {0, end + 1, false},    {end - 8, 8, true},
      {end - 7, 7, false},     // the start rounds up to the end
      {end, 0, true},          {end, 1, false},         {16, U32_MAX, false},  // no wrap-around
      {U32(end - 3), U32_MAX - 2, false},
  };
  for (const Case& c : cases) {
    FrameAllocator::setWaterMark(c.waterMark);
    testing::internal::CaptureStdout();
    void* p = FrameAllocator::alloc(c.size);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p != nullptr, c.fits) << "at " << c.waterMark << " size " << c.size;
    if (!c.fits) {
      EXPECT_EQ(FrameAllocator::getWaterMark(), c.waterMark);
      EXPECT_NE(printed.find("FrameAllocator::alloc"), std::string::npos) << printed;
    } else if (c.size) {
      memset(p, 0x5A, c.size);  // the sanitizer build sees an overrun
    }
  }
  // A watermark past the end is refused as well.
  FrameAllocator::setWaterMark(12);
  testing::internal::CaptureStdout();
  FrameAllocator::setWaterMark(end + 4);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("setWaterMark"), std::string::npos);
  EXPECT_EQ(FrameAllocator::getWaterMark(), 12u);
}

TEST_F(FrameAllocatorTest, FrameTempFallsBackToTheHeap) {
  FrameAllocatorMarker marker;
  // Leaves 64 bytes: the 32 chars fit, the hundred strings do not.
  FrameAllocator::alloc(FrameAllocator::kFrameSize - 64);
  const U32 before = FrameAllocator::getWaterMark();
  {
    FrameTemp<char> fits(32);
    EXPECT_FALSE(fits.onHeap());
    FrameTemp<std::string> big(100);  // constructed and destroyed either way
    EXPECT_TRUE(big.onHeap());
    big[99] = std::string(200, 'x');
    // As many elements as the frame has bytes, at more than one byte each.
    FrameTemp<UTF16> huge(FrameAllocator::kFrameSize);
    EXPECT_TRUE(huge.onHeap());
    memset(huge.address(), 0, size_t(FrameAllocator::kFrameSize) * sizeof(UTF16));
  }
  EXPECT_EQ(FrameAllocator::getWaterMark(), before);
  // Users of scratch memory keep working while the frame memory is full.
  const std::string text(5000, 'k');
  StringBuffer sb(text.c_str());
  EXPECT_EQ(sb.length(), 5000u);
  EXPECT_EQ(std::string(sb.getPtr8()), text);
  EXPECT_EQ(FrameAllocator::getWaterMark(), before);
}

TEST_F(FrameAllocatorTest, NothingIsAllocatedAfterShutdown) {
  FrameAllocator::destroy();
  EXPECT_EQ(FrameAllocator::getSize(), 0u);
  testing::internal::CaptureStdout();
  EXPECT_EQ(FrameAllocator::alloc(4), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("FrameAllocator::alloc"), std::string::npos);
  {
    FrameTemp<U8> temp(16);
    EXPECT_TRUE(temp.onHeap());
  }
  FrameAllocator::init();
  EXPECT_EQ(FrameAllocator::getSize(), FrameAllocator::kFrameSize);
  EXPECT_NE(FrameAllocator::alloc(4), nullptr);
  // No marker guards the last allocation, so the watermark is reset by hand.
  FrameAllocator::setWaterMark(0);
}
