#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "core/crc.h"
#include "core/memStream.h"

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

namespace {
// Claims more bytes than it holds, so the last read comes up short.
class ShortStream : public MemStream {
 public:
  using MemStream::MemStream;
  U32 getStreamSize() override { return MemStream::getStreamSize() + 10; }
};
}  // namespace

TEST(CRC, WholeStreamFromTheStart) {
  std::mt19937 rng(99);
  std::vector<U8> buf(4096 * 2 + 123);
  for (U8& b : buf) b = U8(rng());
  for (U32 len : {0u, 100u, 4096u, 4097u, U32(buf.size())}) {
    MemStream stream(len, buf.data(), true, false);
    stream.setPosition(len / 2);  // the checksum always starts at byte 0
    EXPECT_EQ(~calculateCRCStream(stream, 0xFFFFFFFF), U32(crc32(0L, buf.data(), uInt(len)))) << "length " << len;
    EXPECT_EQ(stream.getPosition(), 0u);
  }

  ShortStream bad(5000, buf.data(), true, false);
  testing::internal::CaptureStdout();
  const U32 crc = calculateCRCStream(bad, 0xFFFFFFFF);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("calculateCRCStream"), std::string::npos);
  EXPECT_EQ(crc, calculateCRC(buf.data(), 4096, 0xFFFFFFFF));  // only the pieces that were read
  EXPECT_EQ(bad.getPosition(), 0u);
}
