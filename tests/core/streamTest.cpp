/*
 * Exercises byte streams over fixed memory blocks, then an append buffer, a windowing filter and
 * two power-of-two helpers. Several tests write records, rewind with setPosition(0) and read them
 * back, because a MemStream has one position shared by reads and writes. Expected byte arrays pin
 * the stored format itself, which a round trip alone would not prove. Failure cases look beyond
 * the false return at the status, the position and guard bytes that must stay unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bitUtil.h"
#include "core/bufferStream.h"
#include "core/color.h"
#include "core/filterStream.h"
#include "core/memStream.h"
#include "core/stringTable.h"

namespace {
// The caller must keep n within v.size(), since the iterator range is not checked.
std::string firstBytes(const std::vector<U8>& v, U32 n) { return std::string(v.begin(), v.begin() + n); }
}  // namespace

TEST(MemStream, ReadWriteBoundsAndStatus) {
  U8 block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  MemStream s(10, block);
  EXPECT_EQ(s.getStatus(), Stream::Ok);
  U8 out[16];
  EXPECT_TRUE(s.read(10, out));
  EXPECT_EQ(s.getStatus(), Stream::Ok);
  EXPECT_FALSE(s.read(1, out));
  EXPECT_EQ(s.getStatus(), Stream::EOS);

  // A read running past the end copies what exists, then fails.
  memset(out, 0xAA, sizeof(out));
  // From position 7 only bytes 7, 8 and 9 remain, so out[3] must keep its 0xAA fill.
  ASSERT_TRUE(s.setPosition(7));
  EXPECT_FALSE(s.read(8, out));
  EXPECT_EQ(s.getStatus(), Stream::EOS);
  EXPECT_EQ(s.getPosition(), 10u);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[2], 9);
  EXPECT_EQ(out[3], 0xAA);

  U8 fresh[10];
  U8 src[12] = {};
  MemStream w(10, fresh);
  EXPECT_TRUE(w.write(10, src));
  // Filling the block exactly succeeds but already reports EOS, whereas the exact 10-byte read
  // above left the status Ok. Moving back to 5 clears it.
  EXPECT_EQ(w.getStatus(), Stream::EOS);
  ASSERT_TRUE(w.setPosition(5));
  EXPECT_EQ(w.getStatus(), Stream::Ok);
  EXPECT_FALSE(w.write(12, src));  // only 5 fit
  EXPECT_EQ(w.getPosition(), 10u);

  // Position 10, one past the last byte, is legal, but 11 is refused. The status becomes
  // UnknownError rather than EOS.
  EXPECT_FALSE(w.setPosition(11));
  EXPECT_EQ(w.getStatus(), Stream::UnknownError);
  EXPECT_EQ(w.getPosition(), 10u);
}

TEST(MemStream, CapabilitiesFollowTheConstructor) {
  U8 block[4] = {};
  MemStream ro(4, block, true, false);
  EXPECT_TRUE(ro.hasCapability(Stream::StreamRead));
  EXPECT_FALSE(ro.hasCapability(Stream::StreamWrite));
  EXPECT_TRUE(ro.hasCapability(Stream::StreamPosition));
  EXPECT_FALSE(ro.write(1, block));
  EXPECT_EQ(ro.getStatus(), Stream::IllegalCall);
  // A zero-length write succeeds even on a stream without write capability.
  EXPECT_TRUE(ro.write(0, block));

  MemStream wo(4, block, false, true);
  U8 b;
  EXPECT_FALSE(wo.read(1, &b));
  EXPECT_EQ(wo.getStatus(), Stream::IllegalCall);
  // Capabilities depend on the status too: once it is Closed, positioning is no longer offered.
  wo.setStatus(Stream::Closed);
  EXPECT_FALSE(wo.hasCapability(Stream::StreamPosition));
}

TEST(Stream, NumbersAreLittleEndian) {
  std::vector<U8> buf(64);
  MemStream s(U32(buf.size()), buf.data());
  ASSERT_TRUE(s.write(U8(0xAB)));
  ASSERT_TRUE(s.write(S16(-2)));
  ASSERT_TRUE(s.write(U32(0x01020304)));
  ASSERT_TRUE(s.write(1.5f));
  ASSERT_TRUE(s.write(-0.25));
  ASSERT_TRUE(s.write(true));
  // The 20 bytes are 1 + 2 + 4 + 4 + 8 + 1 with no padding. For example, -2 is 0xFFFE and is
  // stored FE FF, 1.5f is 0x3FC00000 and ends in C0 3F, and a bool takes one byte.
  const U8 expect[] = {0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F,
                       0, 0, 0, 0, 0, 0, 0xD0, 0xBF, 1};
  ASSERT_EQ(s.getPosition(), sizeof(expect));
  EXPECT_EQ(firstBytes(buf, sizeof(expect)), std::string(expect, expect + sizeof(expect)));

  s.setPosition(0);
  U8 a = 0; S16 b = 0; U32 c = 0; F32 d = 0; F64 e = 0; bool f = false;
  EXPECT_TRUE(s.read(&a) && s.read(&b) && s.read(&c) && s.read(&d) && s.read(&e) && s.read(&f));
  EXPECT_EQ(a, 0xAB);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 0x01020304u);
  EXPECT_EQ(d, 1.5f);
  EXPECT_EQ(e, -0.25);
  EXPECT_TRUE(f);
  U32 past = 7;
  s.setPosition(62);  // two bytes left
  EXPECT_FALSE(s.read(&past));
}

TEST(Stream, ShortStrings) {
  std::vector<U8> buf(600);
  MemStream s(U32(buf.size()), buf.data());
  std::string longText(300, 'x');
  // Index 254 is the last character that fits a one-byte length, so the distinct 'y' shows whether
  // truncation kept exactly 255 characters.
  longText[254] = 'y';
  ASSERT_TRUE(s.writeString(longText.c_str()));
  // One length byte plus 255 characters makes 256; the other 45 are dropped.
  EXPECT_EQ(s.getPosition(), 256u);
  EXPECT_EQ(buf[0], 255);
  // A null pointer is stored as an empty string, a single zero length byte.
  ASSERT_TRUE(s.writeString(nullptr));
  EXPECT_EQ(s.getPosition(), 257u);
  EXPECT_EQ(buf[256], 0);
  // A caller's maximum above 255 still keeps the length byte honest.
  ASSERT_TRUE(s.writeString(longText.c_str(), 1000));
  ASSERT_TRUE(s.writeString("abcdef", 3));
  // A negative maximum also stores an empty string, which the last readString of this sequence
  // picks up.
  ASSERT_TRUE(s.writeString("neg", -4));

  s.setPosition(0);
  // Holds the longest short string, 255 characters, plus its terminator.
  char out[256];
  s.readString(out);
  EXPECT_EQ(std::string(out), longText.substr(0, 255));
  s.readString(out);
  EXPECT_STREQ(out, "");
  s.readString(out);
  EXPECT_EQ(strlen(out), 255u);
  EXPECT_EQ(std::string(s.readSTString()), "abc");
  s.readString(out);
  EXPECT_STREQ(out, "");

  // Interned texts come back as the table's pointer.
  s.setPosition(0);
  s.writeString("Hello");
  s.setPosition(0);
  // Both sides are char pointers, so EXPECT_EQ compares addresses and not text. Equal contents in
  // different storage would fail.
  EXPECT_EQ(s.readSTString(true), StringTable->insert("Hello", true));
}

TEST(Stream, TruncatedStringsReadAsEmpty) {
  const U8 data[] = {10, 'a', 'b', 'c'};  // says 10 bytes, holds 3
  U8 copy[sizeof(data)];
  memcpy(copy, data, sizeof(data));
  MemStream s(sizeof(copy), copy, true, false);
  char out[256];
  // The fill makes leftover text visible: the result must be terminated at index 0, not merely cut
  // after "abc".
  memset(out, 'z', sizeof(out));
  s.readString(out);
  EXPECT_STREQ(out, "");

  // With no bytes at all, even the length cannot be read, and the output must still be terminated.
  MemStream empty(0, nullptr);
  empty.readString(out);
  EXPECT_STREQ(out, "");
}

TEST(Stream, LongStrings) {
  std::vector<U8> buf(64);
  MemStream s(U32(buf.size()), buf.data());
  ASSERT_TRUE(s.writeLongString(100, "hello world"));
  // Here the maximum truncates: 4 is stored as the length, followed by "hell". On reading, a
  // maximum that is too small fails instead.
  ASSERT_TRUE(s.writeLongString(4, "hello world"));
  EXPECT_EQ(buf[0], 11);
  s.setPosition(0);
  char out[32];
  // A maximum of 31 leaves room for the terminator in the 32-byte buffer.
  EXPECT_TRUE(s.readLongString(31, out));
  EXPECT_STREQ(out, "hello world");
  EXPECT_TRUE(s.readLongString(31, out));
  EXPECT_STREQ(out, "hell");

  // A stored length above the maximum is refused before anything is copied.
  s.setPosition(0);
  memcpy(out, "untouched", 10);
  EXPECT_FALSE(s.readLongString(5, out));
  EXPECT_EQ(s.getStatus(), Stream::IOError);
  EXPECT_STREQ(out, "untouched");
  // Only the four-byte length was consumed, so the position stands at the start of the text.
  EXPECT_EQ(s.getPosition(), 4u);

  // A huge stored length on a short stream never reads past the block.
  U8 bad[6] = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
  MemStream b(sizeof(bad), bad);
  std::vector<char> big(0x100);
  EXPECT_FALSE(b.readLongString(0xFF, big.data()));
}

TEST(Stream, ReadLine) {
  struct Case {
    std::string bytes;
    U32 bufferSize;
    std::vector<std::string> lines;
  };
  // LF ends a line and CR is dropped wherever it occurs, so "a\rb\n" gives "ab". The size includes
  // the terminator. When the buffer fills, one more byte is consumed without being stored: with
  // size 4, "abcdef\n" gives "abc", then "ef", and "abc\n" uses up its LF that way. Reading at the
  // end gives an empty line.
  const Case cases[] = {
      {"\r\nabc\r\ndef", 256, {"", "abc", "def", ""}},
      {"abcdef\n", 4, {"abc", "ef", ""}},
      {"a\rb\n\r\r\rc\n\nd", 256, {"ab", "c", "", "d"}},
      {"xyz", 1, {"", "", "", ""}},
      {"abc\n", 4, {"abc", ""}},
      {"", 256, {""}},
  };
  for (const Case& c : cases) {
    std::string data = c.bytes;
    MemStream s(U32(data.size()), data.data(), true, false);
    // The extra byte past bufferSize is a guard that readLine must leave at 0xEE.
    std::vector<U8> out(c.bufferSize + 1, 0xEE);
    for (const std::string& want : c.lines) {
      s.readLine(out.data(), c.bufferSize);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), want) << "input " << c.bytes;
      EXPECT_EQ(out[c.bufferSize], 0xEE) << "wrote past the buffer";
    }
  }
}

TEST(Stream, WriteLineEndsInCrLf) {
  char buf[16] = {};
  MemStream s(sizeof(buf), buf);
  EXPECT_TRUE(s.writeLine("hi"));
  EXPECT_TRUE(s.writeLine(""));
  EXPECT_EQ(std::string(buf, s.getPosition()), "hi\r\n\r\n");
  // "hi" with CR and LF needs four bytes, one more than this block has.
  MemStream tiny(3, buf);
  EXPECT_FALSE(tiny.writeLine("hi"));
}

TEST(Stream, Colours) {
  U8 buf[16];
  MemStream s(sizeof(buf), buf);
  ASSERT_TRUE(s.write(ColorI(1, 2, 3, 4)));
  ASSERT_TRUE(s.write(ColorF(0.0f, 0.5f, 1.0f, 0.1f)));
  ASSERT_TRUE(s.write(ColorF(-3.0f, 7.0f, 0.999f, 0.002f)));  // clamped, not wrapped
  // Float channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and is stored
  // as 128, 0.1 gives 26, and 0.002 gives 0.51 and is stored as 1.
  const U8 expect[] = {1, 2, 3, 4, 0, 128, 255, 26, 0, 255, 255, 1};
  EXPECT_EQ(memcmp(buf, expect, sizeof(expect)), 0);

  s.setPosition(0);
  ColorI ci;
  ColorF cf;
  ASSERT_TRUE(s.read(&ci));
  EXPECT_EQ(ci, ColorI(1, 2, 3, 4));
  ASSERT_TRUE(s.read(&cf));
  // Storing as a byte loses precision: 0.5 comes back as 128/255, about 0.502.
  EXPECT_FLOAT_EQ(cf.green, 128 * 0.003921569f);
  EXPECT_FLOAT_EQ(cf.blue, 1.0f);

  // A colour cut off by the end of the stream is a failure.
  s.setPosition(14);
  EXPECT_FALSE(s.read(&ci));
}

TEST(Stream, CopyFrom) {
  std::string src(3000, '\0');
  // The pattern repeats only after 256 bytes, so data shifted by a smaller distance would not
  // match.
  for (size_t i = 0; i < src.size(); ++i) src[i] = char(i * 7);
  MemStream in(U32(src.size()), src.data(), true, false);
  in.setPosition(100);
  std::string dst(4000, '\0');
  MemStream out(U32(dst.size()), dst.data());
  EXPECT_TRUE(out.copyFrom(&in));
  // Copying starts at the source's current position, so 3000 - 100 bytes arrive.
  EXPECT_EQ(out.getPosition(), 2900u);
  EXPECT_EQ(dst.substr(0, 2900), src.substr(100));

  // A full destination fails the copy.
  in.setPosition(0);
  std::string small(10, '\0');
  MemStream full(10, small.data());
  EXPECT_FALSE(full.copyFrom(&in));

  in.setPosition(U32(src.size()));  // status EOS: nothing to do
  EXPECT_TRUE(out.copyFrom(&in));
}

TEST(Stream, StatusNames) {
  EXPECT_STREQ(Stream::getStatusName(Stream::Ok), "StreamOk");
  EXPECT_STREQ(Stream::getStatusName(Stream::EOS), "StreamEOS");
  EXPECT_STREQ(Stream::getStatusName(Stream::UnknownError), "StreamUnknownError");
  // FileNotFound has no name of its own and shares the fallback text with the out-of-range value
  // 9.
  EXPECT_STREQ(Stream::getStatusName(Stream::FileNotFound), "Invalid Stream::Status");
  EXPECT_STREQ(Stream::getStatusName(Stream::Status(9)), "Invalid Stream::Status");
}

TEST(BufferStream, AppendsAndReadsBehind) {
  BufferStream b;
  EXPECT_EQ(b.getStreamSize(), 0u);
  // Reported as false here, although the read calls below succeed once data has been written.
  EXPECT_FALSE(b.hasCapability(Stream::StreamRead));
  ASSERT_TRUE(b.write(U32(7)));
  ASSERT_TRUE(b.writeString("abc"));
  EXPECT_EQ(b.getStreamSize(), 8u);
  U32 v = 0;
  // Reading starts at the first byte although the writes have moved on: the two sides keep
  // separate positions, so no rewind is needed.
  EXPECT_TRUE(b.read(&v));
  EXPECT_EQ(v, 7u);
  char s[256];
  b.readString(s);
  EXPECT_STREQ(s, "abc");
  EXPECT_FALSE(b.read(&v));  // nothing more was written
  b.resetRead();
  EXPECT_TRUE(b.read(&v));

  EXPECT_TRUE(b.setPosition(0));
  // The end itself, 8, is a valid position; 9 is refused and leaves the position at 8.
  EXPECT_TRUE(b.setPosition(8));
  EXPECT_FALSE(b.setPosition(9));
  EXPECT_EQ(b.getPosition(), 8u);

  // Holds at most 8191 bytes.
  b.clear();
  std::vector<U8> big(BufferStream::BufferSize);
  EXPECT_FALSE(b.write(8192, big.data()));
  // Succeeds only because the refused 8192-byte write stored nothing.
  EXPECT_TRUE(b.write(8191, big.data()));
  EXPECT_FALSE(b.write(1, big.data()));
  EXPECT_FALSE(b.read(0xFFFFFFFFu, big.data()));
}

TEST(ResizeFilterStream, WindowOntoInnerStream) {
  std::string data = "0123456789";
  MemStream inner(10, data.data(), true, false);
  ResizeFilterStream f;
  EXPECT_EQ(f.getStatus(), Stream::Closed);
  EXPECT_FALSE(f.setStreamOffset(0, 1));
  ASSERT_TRUE(f.attachStream(&inner));
  EXPECT_EQ(f.getStreamSize(), 10u);
  // The size already mirrors the inner stream, but the status stays EOS until setStreamOffset
  // selects a window.
  EXPECT_EQ(f.getStatus(), Stream::EOS);

  // An offset equal to the inner size is refused even for an empty window, and 4 + 7 passes the 10
  // bytes available.
  EXPECT_FALSE(f.setStreamOffset(10, 0));
  EXPECT_FALSE(f.setStreamOffset(4, 7));
  ASSERT_TRUE(f.setStreamOffset(3, 4));
  EXPECT_EQ(f.getStatus(), Stream::Ok);
  // Placed outside the window so that the read must seek to offset 3 by itself and then put this
  // position back.
  inner.setPosition(1);
  char out[8] = {};
  EXPECT_TRUE(f.read(3, out));
  EXPECT_EQ(std::string(out, 3), "345");
  EXPECT_EQ(inner.getPosition(), 1u) << "inner position restored";
  // Cut at the window's end: the byte that exists arrives, the read fails.
  EXPECT_FALSE(f.read(3, out));
  EXPECT_EQ(out[0], '6');
  EXPECT_EQ(f.getStatus(), Stream::EOS);
  EXPECT_FALSE(f.read(1, out));

  EXPECT_TRUE(f.setPosition(3));
  // Unlike BufferStream, the filter rejects its own end as a position, yet still moves there: the
  // position goes from 3 to 4.
  EXPECT_FALSE(f.setPosition(4));
  EXPECT_EQ(f.getPosition(), 4u);
  EXPECT_FALSE(f.write(1, out));

  // An empty window at a valid offset is accepted, but it is at its end from the start.
  ASSERT_TRUE(f.setStreamOffset(2, 0));
  EXPECT_EQ(f.getStatus(), Stream::EOS);
  EXPECT_FALSE(f.read(1, out));

  f.detachStream();
  EXPECT_EQ(f.getStatus(), Stream::Closed);
  EXPECT_EQ(f.getStream(), nullptr);
  EXPECT_FALSE(f.read(1, out));
}

TEST(BitUtil, PowersOfTwo) {
  struct Case { U32 v; U32 pow2; S32 log2; };
  // getNextPow2 rounds up and keeps exact powers, while getBinLog2 rounds down: 1023 gives 1024
  // and 9.
  const Case cases[] = {{1, 1, 0},       {3, 4, 1},         {5, 8, 2},
                        {8, 8, 3},       {1023, 1024, 9},   {1024, 1024, 10},
                        {1025, 2048, 10}, {0x80000000u, 0x80000000u, 31}};
  for (const Case& c : cases) {
    EXPECT_EQ(getNextPow2(c.v), c.pow2) << c.v;
    EXPECT_EQ(getBinLog2(c.v), c.log2) << c.v;
  }
  EXPECT_EQ(getBinLog2(0), -1);
  EXPECT_EQ(getNextPow2(0), 1u);
  // The next power would be 2^32, which does not fit in a U32, so the result is 0.
  EXPECT_EQ(getNextPow2(0x80000001u), 0u);
}
