/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32 and the length, comparison, indexing and
 * control-character helpers around them. Reference encodings come from a Python script that is
 * written to a temporary folder, run, and parsed into cases; the remaining tests use hand-written
 * tables for malformed input, limits and boundaries. One rule runs through the conversions: a
 * character above U+FFFF becomes a single U+FFFD, so results are compared with the text after that
 * replacement.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "testUtil.h"

namespace {
// Two digits give one byte: "e282ac" becomes E2 82 AC. A lone "-" stands for no bytes, because an
// empty field would vanish in the whitespace-separated parsing of loadCodecCases and shift the
// fields after it.
std::vector<U8> fromHex(const std::string& hex) {
  std::vector<U8> out;
  if (hex == "-") return out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(U8(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Little-endian units of a byte string, terminated.
template <class T>
std::vector<T> unitsOf(const std::vector<U8>& bytes) {
  // The extra zero unit is the terminator: 6 bytes of UTF-16 give 3 units and a fourth that stays
  // 0.
  std::vector<T> out(bytes.size() / sizeof(T) + 1, 0);
  // Shifting each byte into place keeps the result independent of the host's byte order: 3D D8
  // becomes 0x3D | 0xD8 << 8 = 0xD83D.
  for (size_t i = 0; i < bytes.size(); ++i) out[i / sizeof(T)] |= T(bytes[i]) << (8 * (i % sizeof(T)));
  return out;
}

// Copies p[n] as well, so comparing the result with an expected vector also checks the terminator;
// p must have n + 1 readable units.
template <class T>
std::vector<T> terminated(const T* p, U32 n) {
  return std::vector<T>(p, p + n + 1);
}

// Each line: the three encodings of a text as Python's codecs give them,
// then the three encodings of the same text with every character outside
// the Basic Multilingual Plane replaced by U+FFFD.
const char* kCodecScript = R"PY(
import random
r = random.Random(2024)
def bmp():
    while True:
        c = r.randrange(1, 0x10000)
        if not 0xD800 <= c <= 0xDFFF:
            return chr(c)
texts = ['', 'A', 'plain ascii', '\x7f\x80', '\u07ff\u0800', '\ud7ff\ue000\ufffd\uffff',
         'caf\u00e9 \u20ac5 \u65e5\u672c', '\U0001F600', 'a\U0001F600b\U00010000c\U0010FFFF']
for n in (1, 2, 5, 40, 300):
    for _ in range(4):
        texts.append(''.join(bmp() for _ in range(n)))
for _ in range(6):
    texts.append(''.join(bmp() if r.random() < 0.8 else chr(r.randrange(0x10000, 0x110000)) for _ in range(30)))
def enc(s):
    return ' '.join((s.encode(c).hex() or '-') for c in ('utf-8', 'utf-16-le', 'utf-32-le'))
for s in texts:
    print(enc(s), enc(''.join(c if ord(c) < 0x10000 else '\ufffd' for c in s)))
)PY";

// The in fields hold the original text and the exp fields the text after replacement, each ending
// in a zero unit. The two sides are equal unless the text has a character above U+FFFF.
struct CodecCase {
  std::vector<U8> in8, exp8;
  std::vector<UTF16> in16, exp16;
  std::vector<UTF32> in32, exp32;
};

// Returns no cases when the script fails, so the caller has to check the count.
std::vector<CodecCase> loadCodecCases() {
  const std::string dir = corvex::test::makeTempDir("codecs");
  corvex::test::writeFile(dir + "/codecs.py", kCodecScript);
  std::string out;
  const int rc = corvex::test::runCommand("python3 " + dir + "/codecs.py", &out);
  // Removed before the exit code is looked at, so a failed run leaves no folder behind either.
  corvex::test::removeTree(dir);
  std::vector<CodecCase> cases;
  if (rc != 0) return cases;
  std::istringstream lines(out);
  std::string f[6];
  while (lines >> f[0] >> f[1] >> f[2] >> f[3] >> f[4] >> f[5]) {
    CodecCase c;
    c.in8 = fromHex(f[0]);
    // fromHex adds no terminator, unlike unitsOf, so the UTF-8 fields get theirs here.
    c.in8.push_back(0);
    c.in16 = unitsOf<UTF16>(fromHex(f[1]));
    c.in32 = unitsOf<UTF32>(fromHex(f[2]));
    c.exp8 = fromHex(f[3]);
    c.exp8.push_back(0);
    c.exp16 = unitsOf<UTF16>(fromHex(f[4]));
    c.exp32 = unitsOf<UTF32>(fromHex(f[5]));
    cases.push_back(std::move(c));
  }
  return cases;
}
}  // namespace

TEST(Unicode, ConversionsAgreeWithPythonCodecs) {
  const std::vector<CodecCase> cases = loadCodecCases();
  // The script prints 9 fixed texts, 5 * 4 random BMP ones and 6 mixed ones, 35 in all. Without
  // this check an empty list would pass, as the loop would compare nothing.
  ASSERT_GT(cases.size(), 20u) << "python3 did not produce the cases";
  for (size_t i = 0; i < cases.size(); ++i) {
    const CodecCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    const UTF8* in8 = reinterpret_cast<const UTF8*>(c.in8.data());
    // Lengths without the terminator, which is how the conversions report their results.
    const U32 n16 = U32(c.exp16.size() - 1), n32 = U32(c.exp32.size() - 1), n8 = U32(c.exp8.size() - 1);
    // Buffers with exactly the room the result needs.
    std::vector<UTF16> b16(n16 + 1, 0x7777);
    // The filler is not zero, so a terminator that was never written shows up in the comparison.
    std::vector<UTF32> b32(n32 + 1, 0x7777);
    std::vector<U8> b8(n8 + 3 + 1, 0x77);  // UTF-8 output keeps room for one more 3-byte character

    // From UTF-8 the capacity counts the terminator, hence n16 + 1, while the returned length
    // leaves it out.
    EXPECT_EQ(convertUTF8toUTF16(in8, b16.data(), n16 + 1), n16);
    EXPECT_EQ(b16, c.exp16);
    EXPECT_EQ(convertUTF8toUTF32(in8, b32.data(), n32 + 1), n32);
    EXPECT_EQ(b32, c.exp32);
    // Between UTF-16 and UTF-32 the capacity leaves the terminator out: n32 is passed, and the
    // zero lands in b32[n32], the last unit of the buffer.
    EXPECT_EQ(convertUTF16toUTF32(c.in16.data(), b32.data(), n32), n32);
    EXPECT_EQ(b32, c.exp32);
    EXPECT_EQ(convertUTF32toUTF16(c.in32.data(), b16.data(), n16), n16);
    EXPECT_EQ(b16, c.exp16);
    EXPECT_EQ(convertUTF16toUTF8(c.in16.data(), reinterpret_cast<UTF8*>(b8.data()), U32(b8.size())), n8);
    // b8 is longer than the result, so only the text and its terminator are compared.
    EXPECT_EQ(std::vector<U8>(b8.begin(), b8.begin() + n8 + 1), c.exp8);
    EXPECT_EQ(convertUTF32toUTF8(c.in32.data(), reinterpret_cast<UTF8*>(b8.data()), U32(b8.size())), n8);
    EXPECT_EQ(std::vector<U8>(b8.begin(), b8.begin() + n8 + 1), c.exp8);

    // The create functions hand over an array that the caller must release with delete[], which
    // the array form of unique_ptr does.
    std::unique_ptr<UTF16[]> h16(createUTF16String(in8));
    EXPECT_EQ(terminated(h16.get(), strlenUTF16(h16.get())), c.exp16);
    h16.reset(createUTF16String(c.in32.data()));
    EXPECT_EQ(terminated(h16.get(), strlenUTF16(h16.get())), c.exp16);
    std::unique_ptr<UTF32[]> h32(createUTF32String(in8));
    EXPECT_EQ(terminated(h32.get(), strlenUTF32(h32.get())), c.exp32);
    h32.reset(createUTF32String(c.in16.data()));
    EXPECT_EQ(terminated(h32.get(), strlenUTF32(h32.get())), c.exp32);
    std::unique_ptr<UTF8[]> h8(createUTF8String(c.in16.data()));
    // This comparison stops at the first zero byte. That loses nothing, since no text of the
    // script contains U+0000.
    EXPECT_EQ(std::string(h8.get()), std::string(c.exp8.begin(), c.exp8.end() - 1));
    h8.reset(createUTF8String(c.in32.data()));
    EXPECT_EQ(std::string(h8.get()), std::string(c.exp8.begin(), c.exp8.end() - 1));
  }
}

// The used count decides where decoding resumes. A sequence that is complete but refused is
// consumed whole and gives one U+FFFD; a broken one consumes a single byte, so the "A" after a cut
// E2 82 is still decoded.
TEST(Unicode, DecodingOneUTF8Sequence) {
  struct Case {
    const char* bytes;
    UTF32 code;
    U32 used;
  };
  // E2 82 AC decodes as 2 << 12 | 2 << 6 | 0x2C = 0x20AC. E0 A0 80 is 0x800, the lowest value that
  // needs three bytes.
  const Case cases[] = {
      {"A", 0x41, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x9F\x98\x80", 0xFFFD, 4},      // above the BMP
      {"\xED\xA0\x80", 0xFFFD, 3},          // a surrogate
      {"\xC3", 0xFFFD, 1},                  // cut by the terminator
      {"\xE2\x82" "A", 0xFFFD, 1},          // not a continuation byte
      {"\x80", 0xFFFD, 1},                  // stray continuation byte
      {"\xFE", 0xFFFD, 1},
      {"\xFF", 0xFFFD, 1},
      {"\xF8\x88\x80\x80\x80", 0xFFFD, 5},
      {"\xFC\x84\x80\x80\x80\x80", 0xFFFD, 6},
      {"\xC0\x80", 0xFFFD, 2},              // overlong 0
      {"\xC0\xAF", 0xFFFD, 2},              // overlong '/'
      {"\xE0\x80\xAF", 0xFFFD, 3},          // overlong '/'
      {"\xE0\xA0\x80", 0x800, 3},
  };
  for (const Case& c : cases) {
    // No row expects 99, so a call that leaves the count unset fails.
    U32 used = 99;
    EXPECT_EQ(oneUTF8toUTF32(c.bytes, &used), c.code) << testing::PrintToString(c.bytes);
    EXPECT_EQ(used, c.used) << testing::PrintToString(c.bytes);
  }
  // A cut sequence never reads past the terminator of the whole text.
  UTF16 out[8];
  // E2 fails and consumes one byte, then 82 fails as a stray continuation byte: two replacements
  // and the terminator.
  EXPECT_EQ(convertUTF8toUTF16("\xE2\x82", out, 8), 2u);
  EXPECT_EQ(out[0], 0xFFFD);
  EXPECT_EQ(out[1], 0xFFFD);
  EXPECT_EQ(out[2], 0);
}

TEST(Unicode, DecodingUTF16AndEncodingOneCodePoint) {
  struct Case16 {
    UTF16 units[3];
    UTF32 code;
    U32 used;
  };
  // Only a high surrogate followed by a low one consumes two units. Alone or in reverse order, one
  // unit is consumed and the next is decoded by itself.
  const Case16 cases16[] = {
      {{0x0041, 0}, 0x41, 1},         {{0xFFFF, 0}, 0xFFFF, 1},
      {{0xD83D, 0xDE00, 0}, 0xFFFD, 2}, {{0xD83D, 0x0041, 0}, 0xFFFD, 1},
      {{0xD83D, 0}, 0xFFFD, 1},       {{0xDE00, 0xD83D, 0}, 0xFFFD, 1},
  };
  for (const Case16& c : cases16) {
    U32 used = 99;
    EXPECT_EQ(oneUTF16toUTF32(c.units, &used), c.code) << std::hex << c.units[0];
    EXPECT_EQ(used, c.used) << std::hex << c.units[0];
  }
  // The surrogate pair becomes the three bytes of U+FFFD, consuming both units.
  const UTF16 pair[] = {0xD83D, 0xDE00, 'x', 0};
  char out8[16];
  EXPECT_EQ(convertUTF16toUTF8(pair, out8, sizeof(out8)), 4u);
  EXPECT_STREQ(out8, "\xEF\xBF\xBDx");

  struct Case32 {
    UTF32 code;
    const char* utf8;
    UTF16 unit;
  };
  // 0x7FF and 0x800 lie on either side of the step from two to three bytes. Surrogates, codes
  // above the BMP and values beyond Unicode share the replacement EF BF BD.
  const Case32 cases32[] = {
      {0x24, "\x24", 0x24},        {0x7FF, "\xDF\xBF", 0x7FF},    {0x800, "\xE0\xA0\x80", 0x800},
      {0xD800, "\xEF\xBF\xBD", 0xFFFD}, {0x1F600, "\xEF\xBF\xBD", 0xFFFD}, {0xFFFFFFFF, "\xEF\xBF\xBD", 0xFFFD},
  };
  for (const Case32& c : cases32) {
    char buf[4] = {};
    const U32 n = oneUTF32toUTF8(c.code, buf);
    // Built from the returned count, so a wrong count fails even when the bytes are right.
    EXPECT_EQ(std::string(buf, n), c.utf8) << std::hex << c.code;
    EXPECT_EQ(oneUTF32toUTF16(c.code), c.unit) << std::hex << c.code;
  }
  EXPECT_TRUE(isAboveBMP(0x10000));
  EXPECT_FALSE(isAboveBMP(0xFFFF));
  EXPECT_TRUE(isSurrogateRange(0xDFFF));
  EXPECT_FALSE(isSurrogateRange(0xE000));
}

// Output that does not fit is cut at the capacity, terminated, and nothing
// beyond the allowed units is touched.
TEST(Unicode, CapacityRules) {
  const UTF16 euros16[] = {0x20AC, 0x20AC, 0x20AC, 0};
  const UTF32 euros32[] = {0x20AC, 0x20AC, 0x20AC, 0};
  const UTF16 abcde16[] = {'a', 'b', 'c', 'd', 'e', 0};
  const UTF32 abcde32[] = {'a', 'b', 'c', 'd', 'e', 0};
  struct Case {
    const char* what;
    U32 capacity;
    U32 result;
    U32 touched;  // units that may be written: the result and its terminator
  };
  // Runs one conversion into 16 filled units, then checks the length, the terminator and that
  // every unit from touched onwards still holds the filler. The type of fill selects the unit
  // type.
  auto check = [](const Case& c, auto convert, auto fill) {
    std::vector<decltype(fill)> out(16, fill);
    EXPECT_EQ(convert(out.data(), c.capacity), c.result) << c.what << " capacity " << c.capacity;
    // With touched at 0 not even a terminator may be written.
    if (c.touched) {
      EXPECT_EQ(out[c.result], 0) << c.what << " capacity " << c.capacity;
    }
    // The assertion leaves only this lambda, so the remaining cases still run.
    for (U32 i = c.touched; i < out.size(); ++i)
      ASSERT_EQ(out[i], fill) << c.what << " capacity " << c.capacity << " wrote unit " << i;
  };
  // The terminator takes one unit of the capacity: 4 leaves room for "abc", 1 for the terminator
  // alone, 0 for nothing.
  const Case to16[] = {{"utf8->16", 4, 3, 4}, {"utf8->16", 6, 5, 6}, {"utf8->16", 1, 0, 1}, {"utf8->16", 0, 0, 0}};
  for (const Case& c : to16)
    check(c, [](UTF16* o, U32 cap) { return convertUTF8toUTF16("abcde", o, cap); }, UTF16(0x7777));
  const Case to32[] = {{"utf8->32", 4, 3, 4}, {"utf8->32", 1, 0, 1}, {"utf8->32", 0, 0, 0}};
  for (const Case& c : to32)
    check(c, [](UTF32* o, U32 cap) { return convertUTF8toUTF32("abcde", o, cap); }, UTF32(0x7777));
  // Another character is written only while 3 bytes and the terminator fit. Capacity 6 has 3 bytes
  // left after the first euro, one too few, so the result is 3; capacity 7 has 4 left and gives 6.
  const Case to8[] = {{"utf16->8", 7, 6, 7}, {"utf16->8", 6, 3, 4}, {"utf16->8", 4, 3, 4},
                      {"utf16->8", 3, 0, 1}, {"utf16->8", 10, 9, 10}, {"utf16->8", 0, 0, 0}};
  for (const Case& c : to8)
    check(c, [&](char* o, U32 cap) { return convertUTF16toUTF8(euros16, o, cap); }, char(0x77));
  for (const Case& c : to8)
    check(c, [&](char* o, U32 cap) { return convertUTF32toUTF8(euros32, o, cap); }, char(0x77));
  // Capacity without the terminator: the buffer holds capacity + 1 units.
  const Case wide[] = {{"wide", 3, 3, 4}, {"wide", 5, 5, 6}, {"wide", 9, 5, 6}, {"wide", 0, 0, 1}};
  // Capacity 0 still writes the terminator here, so the buffer needs one unit even then.
  for (const Case& c : wide)
    check(c, [&](UTF32* o, U32 cap) { return convertUTF16toUTF32(abcde16, o, cap); }, UTF32(0x7777));
  for (const Case& c : wide)
    check(c, [&](UTF16* o, U32 cap) { return convertUTF32toUTF16(abcde32, o, cap); }, UTF16(0x7777));
}

TEST(Unicode, LengthsComparisonsAndCodePointIndex) {
  const UTF16 a[] = {'a', 'b', 0xFFFF, 0};
  const UTF16 b[] = {'a', 'b', 'c', 0};
  const UTF16 ab[] = {'a', 'b', 0, 'z', 0};
  EXPECT_EQ(strlenUTF16(a), 3u);
  EXPECT_EQ(strlenUTF16(ab), 2u);
  const UTF32 w[] = {0x10FFFF, 1, 0};
  EXPECT_EQ(strlenUTF32(w), 2u);

  struct Cmp {
    const UTF16* x;
    const UTF16* y;
    U32 n;
    S32 expect;
  };
  // In the third row ab ends where b has 'c', and the terminator counts as the lower unit.
  const Cmp cmps[] = {
      {a, b, 3, 1},   // units compare unsigned: 0xFFFF is above 'c'
      {b, a, 3, -1},  {a, b, 2, 0}, {ab, b, 3, -1},
      {ab, ab, 5, 0},  // stops after the shared terminator
      {a, b, 0, 0},
  };
  for (const Cmp& c : cmps) EXPECT_EQ(strncmpUTF16(c.x, c.y, c.n), c.expect) << "n " << c.n;
  const UTF32 big[] = {0x80000000u, 0};
  const UTF32 small[] = {1, 0};
  // Compared as signed numbers, 0x80000000 would be negative and the order would flip.
  EXPECT_EQ(strncmpUTF32(big, small, 5), 1);
  EXPECT_EQ(strncmpUTF32(small, big, 5), -1);

  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xAC escape.
  const char* text = "a\xC3\xA9\xE2\x82\xAC" "b";  // a, e-acute, euro, b
  // The characters take 1, 2, 3 and 1 bytes. From index 4 on the result stays at the terminator,
  // offset 7.
  const S32 offsets[] = {0, 1, 3, 6, 7, 7, 7};
  for (U32 n = 0; n < dArrayCount(offsets); ++n) EXPECT_EQ(getNthCodepoint(text, n) - text, offsets[n]) << "n " << n;
}

TEST(Unicode, ControlCharactersAndWellFormedSequences) {
  // A plain ASCII character has whole 0, so only multi-byte sequences are measured. The four-byte
  // emoji counts as well formed here, although the decoders replace it.
  struct Case {
    const char* text;
    U32 whole;    // utf8SequenceLength
    U32 control;  // controlCharLength
  } cases[] = {
      {"a", 0, 0},
      {"\x1b[", 0, 1},
      {"\x7f", 0, 1},
      {"\t", 0, 1},
      {"\xc2\x80", 2, 2},   // U+0080
      {"\xc2\x9f", 2, 2},   // U+009F
      {"\xc2\xa0", 2, 0},   // U+00A0, no control
      {"\x9b" "2J", 0, 1},  // a C1 byte on its own
      {"\xc3\xa9", 2, 0},
      {"\xe2\x82\xac", 3, 0},
      {"\xf0\x9f\x98\x80", 4, 0},
      {"\xc0\x80", 0, 0},   // overlong
      {"\xed\xa0\x80", 0, 0},  // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xc3", 0, 0},       // cut short
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8SequenceLength(c.text), c.whole) << c.text;
    EXPECT_EQ(controlCharLength(c.text), c.control) << c.text;
  }
  // A continuation byte inside a character is no C1 control.
  EXPECT_EQ(stripControlChars("caf\xc3\xa9 \xe2\x82\x9b"), "caf\xc3\xa9 \xe2\x82\x9b");
  // Only the control characters go: the ESC is dropped but "[31m" stays as text, and newline and
  // carriage return are removed too.
  EXPECT_EQ(stripControlChars("Evil\x1b[31m\x07\x08\x7f\x03\x9b" "2J\xc2\x9b" "31m\nok\r"), "Evil[31m2J31mok");
  // Taking one out cannot join its neighbours into another.
  EXPECT_EQ(stripControlChars("\xc2\x1b\x9b" "x"), "\xc2x");
  // The first C2 has no continuation byte and stays, C2 80 goes as U+0080, and the last 80 goes as
  // a lone C1 byte.
  EXPECT_EQ(stripControlChars("\xc2\xc2\x80\x80"), "\xc2");
  EXPECT_EQ(stripControlChars(nullptr), "");
}
