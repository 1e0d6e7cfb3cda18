/*
 * Checks the bit-level wire format of BitStream by writing into small local buffers, then
 * comparing either the raw bits or what a second stream reads back. Nothing in the data names its
 * type, so a reader has to repeat the writer's calls in the same order with the same widths,
 * string buffer and compression point. bitAt and bitsOf turn buffer bits into text in wire order,
 * and wireCode does the same for one Huffman code. The rest covers limits and the error flag,
 * marks, string compression, growing streams, packet streams, and points, normals and transforms.
 */
#include "core/bitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Bit i of the buffer, least significant bit of each byte first.
bool bitAt(const U8* buf, U32 i) { return (buf[i >> 3] >> (i & 7)) & 1; }

// The text runs in wire order, so a byte looks reversed next to its usual binary form: 0x05 gives
// "10100000".
std::string bitsOf(const U8* buf, U32 from, U32 count) {
  std::string s;
  for (U32 i = 0; i < count; ++i) s += bitAt(buf, from + i) ? '1' : '0';
  return s;
}

// The code of each character as it appears on the wire.
std::string wireCode(char c) {
  U32 len = 0;
  // The first bit sent is the lowest bit of the code. Viewing the U32 as bytes keeps that order
  // for codes longer than 8 bits only on a little-endian machine.
  U32 code = HuffmanProcessor::getCode(U8(c), &len);
  return bitsOf(reinterpret_cast<const U8*>(&code), 0, len);
}

}  // namespace

TEST(BitStream, EdgeCasesOfTheFormat) {
  U8 buf[8] = {};
  BitStream s(buf, 8);
  s.writeFlag(true);
  s.writeFlag(false);
  s.writeFlag(true);
  EXPECT_EQ(buf[0], 0x05);

  // A signed int: sign first, then the magnitude.
  U8 sbuf[4] = {};
  BitStream ss(sbuf, 4);
  // The width of 4 includes the sign: 1 for negative, then 5 in three bits, lowest first, as 101.
  // Together that is "1101".
  ss.writeSignedInt(-5, 4);
  EXPECT_EQ(bitsOf(sbuf, 0, 4), "1101");
  ss.setPosition(0);
  EXPECT_EQ(ss.readSignedInt(4), -5);

  U8 ibuf[8];
  memset(ibuf, 0xFF, sizeof(ibuf));
  BitStream is(ibuf, 8);
  // readInt returns a signed value, so 32 set bits come back as -1 and need the cast. Five set
  // bits give 31: narrower reads are not sign-extended.
  EXPECT_EQ(U32(is.readInt(32)), 0xFFFFFFFFu);
  EXPECT_EQ(is.readInt(5), 31);
  EXPECT_FALSE(is.hasError());
}

TEST(BitStream, LimitsSetTheErrorFlagAndKeepThePosition) {
  U8 buf[4] = {};
  // The third argument limits writes to 1 byte although the buffer has 4. Eight flags fit and the
  // ninth is refused, and buf[1] shows that it did not spill into the memory behind the limit.
  BitStream w(buf, 4, 1);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(w.writeFlag(true));
  EXPECT_FALSE(w.hasError());
  EXPECT_FALSE(w.writeFlag(true));
  EXPECT_TRUE(w.hasError());
  EXPECT_EQ(w.getBitPosition(), 8);
  EXPECT_EQ(buf[1], 0);

  U8 rbuf[2] = {0xAB, 0xCD};
  BitStream r(rbuf, 2);
  // setPosition counts bytes, so 2 is the very end of this stream; getBitPosition and
  // setBitPosition count bits.
  r.setPosition(2);
  EXPECT_FALSE(r.readFlag());
  EXPECT_TRUE(r.hasError());

  // Every read kind past the end: false or zero, nothing moved.
  struct Case {
    const char* name;
    // Each function returns true when the read wrongly succeeds or leaves the wrong output. The
    // outputs start with known values: readBits and read must leave them alone, while readString
    // must replace "x" with an empty text.
    bool (*read)(BitStream&);
  } cases[] = {
      {"readBits", [](BitStream& b) { U8 d[4] = {1, 2, 3, 4}; return b.readBits(17, d) || d[0] != 1; }},
      {"read", [](BitStream& b) { U32 v = 7; return b.read(&v) || v != 7; }},
      {"readInt", [](BitStream& b) { return b.readInt(17) != 0; }},
      {"readSignedInt", [](BitStream& b) { return b.readSignedInt(17) != 0; }},
      {"readFloat", [](BitStream& b) { return b.readFloat(17) != 0; }},
      {"readString", [](BitStream& b) { char t[256] = "x"; b.readString(t); return t[0] != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    U8 small[2] = {0xFF, 0xFF};
    BitStream b(small, 2);
    // Using up one flag leaves 15 of the 16 bits, so the 17-bit and 32-bit reads cannot fit. It
    // also puts the reads off a byte boundary.
    b.readFlag();
    EXPECT_FALSE(c.read(b));
    EXPECT_TRUE(b.hasError());
  }
  // A write past the limit changes nothing.
  U8 wb[2] = {0x00, 0x00};
  BitStream ws(wb, 2);
  ws.writeInt(1, 3);
  // Three bits are used and 13 are left, one too few. A partial write would set the upper bits of
  // wb[0], which must still be 1.
  EXPECT_FALSE(ws.writeInt(0x1FFF, 14));
  EXPECT_EQ(ws.getBitPosition(), 3);
  EXPECT_EQ(wb[0], 1);
  EXPECT_EQ(wb[1], 0);
}

// A rewind takes back the writes since the mark and a failure among them,
// and keeps a failure from before the mark, with the previous string.
TEST(BitStream, RewindKeepsTheMarksErrorState) {
  struct Case {
    const char* name;
    bool overrunBefore;
    bool overrunAfter;
    bool errorAfterRewind;
  } cases[] = {
      {"clean", false, false, false},
      {"overrun after the mark", false, true, false},
      {"overrun before the mark", true, false, true},
      {"overrun on both sides", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    U8 buf[16] = {};
    // The 200 bits exceed the 128 of the stream, while these 32 bytes hold 256, so the overrun is
    // in the target and not in the source.
    const U8 tooMuch[32] = {};
    char strings[256] = {};
    BitStream s(buf, 16);
    s.setStringBuffer(strings);
    s.writeString("first");
    if (c.overrunBefore) s.writeBits(200, tooMuch);
    const S32 markedBit = s.getBitPosition();
    BitStream::Mark m;
    s.mark(m);
    s.writeString("later");
    if (c.overrunAfter) s.writeBits(200, tooMuch);
    s.rewindTo(m);
    EXPECT_EQ(s.getBitPosition(), markedBit);
    EXPECT_EQ(s.hasError(), c.errorAfterRewind);
    // The string buffer holds the text that the next string may share a prefix with. If "later"
    // stayed there after the rewind, the writer could refer to a prefix the reader never received.
    EXPECT_STREQ(strings, "first");
  }
}

// Bulk bit copies at every bit offset equal a bit-by-bit copy.
TEST(BitStream, BulkBitsAtEveryOffsetMatchSingleBits) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  std::vector<U8> src(64);
  for (U8& b : src) b = U8(rng());
  for (U32 offset = 0; offset < 8; ++offset) {
    for (U32 count : {1u, 7u, 8u, 9u, 55u, 56u, 57u, 64u, 200u, 511u}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " count " << count);
      // The filler is not zero, and whole vectors are compared, so a bulk copy that disturbs bits
      // beyond its end shows up. The longest run, 7 + 511 bits, ends in byte 65 of 80.
      std::vector<U8> bulk(80, 0xA5), single(80, 0xA5);
      BitStream b(bulk.data(), 80), s(single.data(), 80);
      // Writes the low bits of 0x55 as a lead-in of 0 to 7 bits, which the bulk copy after it must
      // preserve.
      b.writeInt(0x55, S32(offset));
      s.writeInt(0x55, S32(offset));
      b.writeBits(S32(count), src.data());
      for (U32 i = 0; i < count; ++i) s.writeFlag(bitAt(src.data(), i));
      EXPECT_EQ(bulk, single);

      // Filled with 0xEE so that leftover bits are visible. For count 9, back[1] may keep only its
      // lowest bit, and back[1] >> 1 must be 0.
      std::vector<U8> back(src.size() + 1, 0xEE);
      b.setBitPosition(S32(offset));
      ASSERT_TRUE(b.readBits(S32(count), back.data()));
      EXPECT_EQ(bitsOf(back.data(), 0, count), bitsOf(src.data(), 0, count));
      // Bits above the count in the last byte read as zero.
      if (count % 8) {
        EXPECT_EQ(back[count / 8] >> (count % 8), 0);
      }
    }
  }
}

TEST(BitStream, RoundTripsOfEveryKind) {
  U8 buf[512] = {};
  BitStream w(buf, sizeof(buf));
  w.writeFlag(true);
  w.writeInt(0x12345, 17);
  w.writeInt(-1, 32);
  w.writeSignedInt(-1000, 12);
  w.writeSignedInt(1000, 12);
  w.writeFloat(0.5f, 8);
  w.writeSignedFloat(-0.25f, 10);
  w.write(U32(0xDEADBEEF));
  w.write(F32(1.5f));
  w.write(S16(-2));
  w.writeString("hello world");
  w.writeString("zzzz");
  // A null string travels as an empty one. The call after it sends at most 5 characters, so
  // "trunc" is read back.
  w.writeString(nullptr);
  w.writeString("truncated text", 5);
  ASSERT_FALSE(w.hasError());

  BitStream r(buf, S32(w.getPosition()));
  EXPECT_TRUE(r.readFlag());
  EXPECT_EQ(r.readInt(17), 0x12345);
  EXPECT_EQ(r.readInt(32), -1);
  EXPECT_EQ(r.readSignedInt(12), -1000);
  EXPECT_EQ(r.readSignedInt(12), 1000);
  // Eight bits split 0 to 1 into 255 steps, and ten bits split -1 to 1 into 1023, so each
  // tolerance is one step.
  EXPECT_NEAR(r.readFloat(8), 0.5f, 1.0f / 255);
  EXPECT_NEAR(r.readSignedFloat(10), -0.25f, 2.0f / 1023);
  U32 u;
  F32 f;
  S16 s16;
  ASSERT_TRUE(r.read(&u));
  ASSERT_TRUE(r.read(&f));
  ASSERT_TRUE(r.read(&s16));
  EXPECT_EQ(u, 0xDEADBEEFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(s16, -2);
  char text[256];
  for (const char* want : {"hello world", "zzzz", "", "trunc"}) {
    r.readString(text);
    EXPECT_STREQ(text, want);
  }
  EXPECT_FALSE(r.hasError());
  EXPECT_EQ(r.getPosition(), w.getPosition());

  // Floats out of range stay inside their bits.
  U8 fb[16] = {};
  BitStream fw(fb, 16);
  // Values are clamped before scaling: 2.0 becomes 255 and -1.0 becomes 0. The signed form maps -1
  // to 0, so -3.0 also ends at 0. Without the clamp the result would not fit its bits.
  fw.writeFloat(2.0f, 8);
  fw.writeFloat(-1.0f, 8);
  fw.writeFloat(1.0f, 32);
  fw.writeSignedFloat(-3.0f, 8);
  fw.setPosition(0);
  EXPECT_EQ(fw.readInt(8), 255);
  EXPECT_EQ(fw.readInt(8), 0);
  EXPECT_EQ(U32(fw.readInt(32)), 0xFFFFFFFFu);
  EXPECT_EQ(fw.readInt(8), 0);
}

TEST(HuffmanStrings, GoldenCodesAndPatterns) {
  EXPECT_EQ(wireCode('e'), "1111");
  EXPECT_EQ(wireCode('t'), "0000");
  EXPECT_EQ(wireCode('a'), "1001");
  EXPECT_EQ(wireCode(' '), "1110");
  for (int c = 0; c < 256; ++c) {
    U32 len = 0;
    HuffmanProcessor::getCode(U8(c), &len);
    // Every byte value needs a code, since a string may contain any of them; the lengths run from
    // 4 to 15 bits.
    EXPECT_GE(len, 4u);
    EXPECT_LE(len, 15u);
  }

  // "hello": flag 1, length 5, then 24 bits of codes.
  U8 buf[64] = {};
  BitStream s(buf, sizeof(buf));
  s.writeString("hello");
  // The codes take 24 bits against 40 for five raw bytes, so the compressed form is chosen.
  EXPECT_EQ(s.getBitPosition(), 1 + 8 + 24);
  std::string expect = "1" + bitsOf((const U8*)"\x05", 0, 8);
  for (char c : std::string("hello")) expect += wireCode(c);
  EXPECT_EQ(bitsOf(buf, 0, U32(s.getBitPosition())), expect);

  // "zzzz": the codes would take 40 bits, more than the 32 raw bits.
  U8 zb[64] = {};
  BitStream z(zb, sizeof(zb));
  z.writeString("zzzz");
  EXPECT_EQ(bitsOf(zb, 0, 9), "0" + bitsOf((const U8*)"\x04", 0, 8));
  // The flag 0 selects raw bytes. They follow the 9 header bits directly, with no padding to a
  // byte boundary.
  EXPECT_EQ(z.getBitPosition(), 9 + 32);
  EXPECT_EQ(bitsOf(zb, 9, 8), bitsOf((const U8*)"z", 0, 8));
}

TEST(HuffmanStrings, PrefixReuse) {
  U8 buf[256] = {};
  // Writer and reader each keep the last string in a buffer of their own. Both start empty and
  // change with each string, so they agree as long as no string is skipped.
  char wbuf[256] = {}, rbuf[256] = {};
  BitStream w(buf, sizeof(buf));
  w.setStringBuffer(wbuf);
  w.writeString("abcdef");
  S32 second = w.getBitPosition();
  w.writeString("abcxyz");
  S32 third = w.getBitPosition();
  w.writeString("ab");
  w.writeString("abz");

  // The second string: flag 1, prefix 3 in 8 bits, then xyz on its own.
  U8 xyz[16] = {};
  BitStream x(xyz, sizeof(xyz));
  x.writeString("xyz");
  EXPECT_EQ(bitsOf(buf, U32(second), 9), "1" + bitsOf((const U8*)"\x03", 0, 8));
  // What follows the prefix is a complete string record with its own compression flag and length,
  // which is why it equals "xyz" written by a stream without a string buffer.
  EXPECT_EQ(bitsOf(buf, U32(second) + 9, U32(third - second - 9)), bitsOf(xyz, 0, U32(x.getBitPosition())));

  BitStream r(buf, S32(w.getPosition()));
  r.setStringBuffer(rbuf);
  char text[256];
  for (const char* want : {"abcdef", "abcxyz", "ab", "abz"}) {
    r.readString(text);
    EXPECT_STREQ(text, want);
  }
  EXPECT_FALSE(r.hasError());
}

// A reused prefix plus new text longer than the 255-byte buffer is damaged.
TEST(HuffmanStrings, PrefixPlusLengthPast255Fails) {
  U8 buf[512] = {};
  BitStream w(buf, sizeof(buf));
  w.writeFlag(true);  // prefix follows
  // Built by hand: 200 reused characters plus 100 new ones make 300. The reader's buffer really
  // holds 255 characters, so the prefix alone is fine and only the sum is too long.
  w.writeInt(200, 8);
  w.writeFlag(false);  // raw bytes
  w.writeInt(100, 8);
  std::string tail(100, 'q');
  w.write(100, tail.data());

  char sbuf[256];
  memset(sbuf, 'p', sizeof(sbuf));
  sbuf[255] = 0;
  BitStream r(buf, S32(w.getPosition()));
  r.setStringBuffer(sbuf);
  char text[256] = "old";
  r.readString(text);
  EXPECT_TRUE(r.hasError());
  EXPECT_STREQ(text, "");
}

TEST(ResizeBitStreams, GrowOnDemand) {
  InfiniteBitStream inf;
  // 80000 flags fill 10000 bytes. The pattern repeats every 3 bits, not every 8, so bytes lost or
  // moved while growing would show when read back.
  for (int i = 0; i < 10000 * 8; ++i) inf.writeFlag(i % 3 == 0);
  EXPECT_FALSE(inf.hasError());
  EXPECT_EQ(inf.getPosition(), 10000u);
  std::vector<U8> big(20000, 0x3C);
  inf.write(U32(big.size()), big.data());
  EXPECT_FALSE(inf.hasError());
  inf.setPosition(0);
  for (int i = 0; i < 10000 * 8; ++i) ASSERT_EQ(inf.readFlag(), i % 3 == 0);
  std::vector<U8> back(big.size());
  ASSERT_TRUE(inf.read(U32(back.size()), back.data()));
  EXPECT_EQ(back, big);
  inf.compact();
  // The position is 30000 after the reads, so compact leaves 33000 bytes: what was used plus 3000
  // spare.
  EXPECT_EQ(inf.getStreamSize(), inf.getPosition() + 3000);

  ResizeBitStream rs(100);
  EXPECT_EQ(rs.getStreamSize(), 200u);
  std::vector<U8> block(250, 1);
  rs.write(U32(block.size()), block.data());
  EXPECT_TRUE(rs.hasError());  // a plain resize stream grows only on validate
  ResizeBitStream rv(100);
  rv.write(150, block.data());
  // After 150 of 200 bytes only 50 are left, less than the 100 asked for. validate grows the
  // stream to 350, again 200 past the position, so it has to be called between writes.
  rv.validate();
  EXPECT_EQ(rv.getStreamSize(), 350u);
  EXPECT_TRUE(rv.write(150, block.data()));
  EXPECT_FALSE(rv.hasError());
}

TEST(PacketStream, LimitsFollowTheRequestedSize) {
  BitStream* p = BitStream::getPacketStream(0);
  EXPECT_EQ(p->getStreamSize(), 1500u);
  std::vector<U8> data(1500, 7);
  EXPECT_TRUE(p->write(1500, data.data()));
  EXPECT_FALSE(p->writeFlag(true));
  EXPECT_TRUE(p->hasError());

  p = BitStream::getPacketStream(10);
  EXPECT_FALSE(p->hasError());
  EXPECT_EQ(p->getBitPosition(), 0);
  EXPECT_EQ(p->getStreamSize(), 10u);
  EXPECT_TRUE(p->write(100, data.data()));  // writes may pass the nominal size
  EXPECT_TRUE(p->isFull());
  // The bytes written here are 7, whose lowest bit is set. A read that got through would return
  // true, so false means it was refused.
  p->setPosition(10);
  EXPECT_FALSE(p->readFlag());  // reads stop at it
}

TEST(BitStream, PointsNormalsAndTransforms) {
  U8 buf[256] = {};
  BitStream w(buf, sizeof(buf));
  // 40000 scaled units from the compression point: type 1, 18-bit components.
  w.setCompressionPoint(Point3F(10, 20, 30));
  S32 start = w.getBitPosition();
  // Offsets from the compression point are divided by the scale: 400 / 0.01 = 40000, -150 and 0. A
  // signed 18-bit component reaches 131071. With the 2 type bits this takes 56 bits.
  w.writeCompressedPoint(Point3F(10 + 400.0f, 20 - 1.5f, 30), 0.01f);
  EXPECT_EQ(w.getBitPosition() - start, 2 + 3 * 18);
  EXPECT_EQ(bitsOf(buf, U32(start), 2), "10");
  w.clearCompressionPoint();
  w.writeCompressedPoint(Point3F(1e6f, -2.5f, 7.0f));  // absolute: three floats

  Point3F n(0.6f, 0.0f, 0.8f);
  w.writeNormalVector(n, 8);
  w.writeNormalVector(Point3F(0, 0, 1), 6, 10);
  w.writeNormalVector(Point3F(-0.6f, 0.8f, 0.0f), 10, 6);

  MatrixF m(Point3F(0.3f, -0.2f, 1.1f), Point3F(5, 6, 7));
  w.writeAffineTransform(m);
  ASSERT_FALSE(w.hasError());

  BitStream r(buf, sizeof(buf));
  // Only the offset is sent, so the reader must set the same point. It does not clear it before
  // the second, absolute point, which still has to come back exactly.
  r.setCompressionPoint(Point3F(10, 20, 30));
  Point3F p;
  r.readCompressedPoint(&p, 0.01f);
  EXPECT_NEAR(p.x, 410.0f, 0.01f);
  EXPECT_NEAR(p.y, 18.5f, 0.01f);
  EXPECT_NEAR(p.z, 30.0f, 0.01f);
  r.readCompressedPoint(&p);
  EXPECT_EQ(p, Point3F(1e6f, -2.5f, 7.0f));

  Point3F back;
  r.readNormalVector(&back, 8);
  EXPECT_NEAR(back.x, 0.6f, 0.02f);
  EXPECT_NEAR(back.z, 0.8f, 0.02f);
  // dumbDownNormal gives the value a normal has after being sent at this width, so a sender can
  // work with exactly what the receiver gets.
  Point3F dumb = BitStream::dumbDownNormal(n, 8);
  EXPECT_EQ(dumb, back);
  r.readNormalVector(&back, 6, 10);
  EXPECT_NEAR(back.z, 1.0f, 1e-4f);
  r.readNormalVector(&back, 10, 6);
  EXPECT_NEAR(back.x, -0.6f, 0.05f);
  EXPECT_NEAR(back.y, 0.8f, 0.05f);

  MatrixF got;
  r.readAffineTransform(&got);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], m.m[i], 1e-4f) << i;
  EXPECT_FALSE(r.hasError());
}
