#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "core/crc.h"

TEST(CRC, CheckValueAndEmptyInput) {
  EXPECT_EQ(~calculateCRC("123456789", 9, 0xFFFFFFFF), 0xCBF43926u);
  EXPECT_EQ(calculateCRC("", 0, 0x12345678), 0x12345678u);
}

// With start value ~prev and the result inverted, the checksum equals zlib's
// crc32 continued from prev, whole or in pieces.
TEST(CRC, MatchesZlibOnRandomBuffers) {
  std::mt19937 rng(1234);
  for (U32 len : {1u, 3u, 255u, 256u, 4095u, 4096u, 70001u}) {
    std::vector<U8> buf(len);
    for (U8& b : buf) b = U8(rng());
    const uLong expect = crc32(0L, buf.data(), uInt(len));
    EXPECT_EQ(~calculateCRC(buf.data(), len, 0xFFFFFFFF), U32(expect)) << "length " << len;

    const U32 split = len / 3;
    U32 crc = calculateCRC(buf.data(), split, 0xFFFFFFFF);
    crc = calculateCRC(buf.data() + split, len - split, crc);
    EXPECT_EQ(~crc, U32(expect)) << "split at " << split;

    const uLong seed = 0xDEADBEEF;
    EXPECT_EQ(~calculateCRC(buf.data(), len, ~U32(seed)), U32(crc32(seed, buf.data(), uInt(len))));
  }
}
