/*
 * Checks how a whole file is read into memory when the size its stream declares is wrong. A fake
 * stream computes its bytes from the position, so it can yield gigabytes without storing them, and
 * counts what it hands out. The tests compare the result code, the text, that count and the
 * captured console lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../console/consoleTestUtil.h"
#include "core/stream.h"
#include "core/wholeFile.h"

namespace {

// A read-only stream of `length` bytes ('a' + offset % 26) that declares
// `declared` as its size, the way a damaged archive entry can; it counts
// the bytes it handed out. A read past the end gives what is left, then
// EOS, like a file stream.
class DeclaringStream : public Stream {
 public:
  DeclaringStream(U64 length, U32 declared) : mLength(length), mDeclared(declared) { setStatus(Ok); }
  bool hasCapability(Capability cap) const override { return cap != StreamWrite; }
  U32 getPosition() const override { return U32(mPosition); }
  // Accepts positions past the end, where _read finds nothing left. The status is not reset, so
  // reads after EOS keep failing.
  bool setPosition(U32 pos) override {
    mPosition = pos;
    return true;
  }
  U32 getStreamSize() override { return mDeclared; }
  U64 handedOut = 0;

 protected:
  bool _read(U32 n, void* buffer) override {
    if (getStatus() != Ok) return false;
    const U64 left = mLength > mPosition ? mLength - mPosition : 0;
    // The minimum is taken in 64 bits: 4 GiB left, cut to U32 first, would become 0.
    const U32 count = U32(std::min<U64>(n, left));
    char* out = static_cast<char*>(buffer);
    for (U32 i = 0; i < count; ++i) out[i] = char('a' + (mPosition + i) % 26);
    mPosition += count;
    handedOut += count;
    // A short read still succeeds, as its bytes count; the next one fails. With 300 bytes left, a
    // request for 1000 delivers 300 and sets EOS.
    if (count < n) setStatus(EOS);
    return true;
  }
  bool _write(U32, const void*) override { return false; }

 private:
  U64 mLength;
  U32 mDeclared;
  U64 mPosition = 0;
};

std::string expectedText(U64 length) {
  std::string s;
  for (U64 i = 0; i < length; ++i) s += char('a' + i % 26);
  return s;
}

}  // namespace

TEST(WholeFile, ReadsWhatTheStreamHoldsWhateverItDeclares) {
  corvex::test::ConsoleCapture capture;
  struct Case {
    const char* name;
    U64 length;
    U32 declared;
  } cases[] = {
      {"honest", 5000, 5000},
      {"empty", 0, 0},
      {"more than declared", 200000, 1000},
      {"declares nothing", 70000, 0},
      {"exactly the bound, declared small", WholeFile::MaxBytes, 10},
  };
  for (const Case& c : cases) {
    DeclaringStream s(c.length, c.declared);
    WholeFile::Text text;
    ASSERT_EQ(WholeFile::read(s, text, "test", c.name), WholeFile::Result::Ok) << c.name;
    ASSERT_EQ(text.size, c.length) << c.name;
    EXPECT_EQ(text.c_str()[text.size], 0) << c.name;
    // The case at the bound is checked by size and terminator only.
    if (c.length < 300000) {
      EXPECT_EQ(std::string(text.c_str(), text.size), expectedText(c.length)) << c.name;
    }
  }
  // A wrong declaration alone is not reported as long as the contents fit.
  EXPECT_TRUE(capture.lines().empty());
}

TEST(WholeFile, RefusesPastTheBoundReadingAtMostOneByteMore) {
  corvex::test::ConsoleCapture capture;
  // Declared too large: refused before a byte is read.
  DeclaringStream declared(10, 0xFFFFFFFFu);
  WholeFile::Text text;
  EXPECT_EQ(WholeFile::read(declared, text, "reader", "big.txt"), WholeFile::Result::TooLarge);
  EXPECT_EQ(declared.handedOut, 0u);
  EXPECT_EQ(text.size, 0u);

  // Declared small, yields gigabytes: stops one byte past the bound.
  DeclaringStream liar(U64(4) << 30, 1000);
  EXPECT_EQ(WholeFile::read(liar, text, "reader", "liar.txt"), WholeFile::Result::TooLarge);
  // The extra byte is what tells a larger file from one of exactly MaxBytes, which is accepted.
  EXPECT_EQ(liar.handedOut, U64(WholeFile::MaxBytes) + 1);
  EXPECT_EQ(text.size, 0u);

  // Only the first message can give a size, since the second stream was abandoned before its end.
  const std::vector<std::string> want = {
      "2 reader: big.txt holds 4294967295 bytes, more than the 64 MiB a file read whole may have; not read.",
      "2 reader: liar.txt holds more than the 64 MiB a file read whole may have; not read.",
  };
  EXPECT_EQ(capture.lines(), want);
}

TEST(WholeFile, ShortStreamKeepsWhatArrived) {
  DeclaringStream s(300, 1000);
  WholeFile::Text text;
  // Fewer bytes than declared gives Short, yet the 300 that arrived stay in the text, terminated.
  EXPECT_EQ(WholeFile::read(s, text, "test", "short"), WholeFile::Result::Short);
  EXPECT_EQ(std::string(text.c_str(), text.size), expectedText(300));
  EXPECT_EQ(text.c_str()[300], 0);
}
