/*
 * Checks a text buffer that holds UTF-16 units and also hands out UTF-8. Text enters by
 * construction, set, append or insert, and the tests compare both forms after edits, since a UTF-8
 * pointer fetched earlier must not hide a later change. Offsets and counts are in UTF-16 units,
 * except for the sizes given to getCopy8, which are bytes. Out-of-range requests are clamped, and
 * copies must stay inside the caller's buffer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/stringBuffer.h"
#include "core/unicode.h"

namespace {
// Takes length() units instead of stopping at a zero, so a wrong length shows up in the
// comparison.
std::u16string u16(const StringBuffer& sb) { return std::u16string(sb.getPtr(), sb.getPtr() + sb.length()); }
const UTF16* w(const char16_t* s) { return reinterpret_cast<const UTF16*>(s); }
}  // namespace

TEST(StringBuffer, ConstructionForms) {
  struct Case {
    StringBuffer sb;
    std::u16string units;
  };
  // A null pointer gives empty text. The four-byte sequence F0 9F 98 80 becomes a single U+FFFD
  // and decoding resumes at '!'. In fromBytes, E9 is -23 as a signed char and widens to FFE9.
  Case cases[] = {
      {StringBuffer(), u""},
      {StringBuffer(static_cast<const UTF8*>(nullptr)), u""},
      {StringBuffer(""), u""},
      {StringBuffer("caf\xC3\xA9 \xE2\x82\xAC"), u"caf\u00e9 \u20ac"},
      {StringBuffer("\xF0\x9F\x98\x80!"), u"\ufffd!"},
      {StringBuffer(w(u"wide\u4e2d")), u"wide\u4e2d"},
      {StringBuffer::fromBytes("A\xE9"), u"A\uffe9"},  // signed widening, no decoding
  };
  for (Case& c : cases) {
    EXPECT_EQ(u16(c.sb), c.units);
    EXPECT_EQ(c.sb.getPtr()[c.sb.length()], 0);
  }
  // Index 3 is the accented case, so a case inserted before it would shift this reference.
  StringBuffer copy(cases[3].sb);
  EXPECT_EQ(u16(copy), u"caf\u00e9 \u20ac");
  EXPECT_STREQ(copy.getPtr8(), "caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(StringBuffer, EditingKeepsTheUTF8FormCurrent) {
  StringBuffer sb("hello");
  // Fetching the UTF-8 form before the first edit matters: the later calls then prove that it is
  // refreshed.
  EXPECT_STREQ(sb.getPtr8(), "hello");
  sb.append(" w\xC3\xB6rld");
  EXPECT_STREQ(sb.getPtr8(), "hello w\xC3\xB6rld");
  sb.insert(0, w(u"\u20ac"));
  EXPECT_STREQ(sb.getPtr8(), "\xE2\x82\xAChello w\xC3\xB6rld");
  // The euro sign is one unit although it takes three UTF-8 bytes, so units 1 to 6 are "hello ".
  sb.cut(1, 6);
  EXPECT_STREQ(sb.getPtr8(), "\xE2\x82\xACw\xC3\xB6rld");
  sb.insert(99, "!");  // past the end: appended
  sb.insert(1, StringBuffer("-"));
  EXPECT_EQ(u16(sb), u"\u20ac-w\u00f6rld!");
  sb.append(w(u"ab"), 1);
  EXPECT_EQ(u16(sb), u"\u20ac-w\u00f6rld!a");
  sb.set("x");
  EXPECT_STREQ(sb.getPtr8(), "x");
  sb.set(w(u"y"));
  EXPECT_STREQ(sb.getPtr8(), "y");
  StringBuffer other("zz");
  sb.set(&other);
  EXPECT_STREQ(sb.getPtr8(), "zz");
  sb = StringBuffer("");
  EXPECT_EQ(sb.length(), 0u);
  EXPECT_STREQ(sb.getPtr8(), "");
}

TEST(StringBuffer, SelfReferencingEdits) {
  StringBuffer sb("abcdefghijklmnop");  // 16 units: the next growth moves the storage
  sb.append(sb);
  EXPECT_EQ(u16(sb), u"abcdefghijklmnopabcdefghijklmnop");
  // The source "op" lies inside the buffer being shifted, so its text must survive the move.
  sb.insert(2, sb.getPtr() + 30, 2);
  EXPECT_EQ(u16(sb).substr(0, 6), u"abopcd");
  // The text now has 34 units, so the tail from unit 30 is "mnop". It must be copied before its
  // own storage is overwritten.
  sb.set(sb.getPtr() + 30);
  EXPECT_EQ(u16(sb), u"mnop");
  sb.set(&sb);
  EXPECT_EQ(u16(sb), u"mnop");
}

TEST(StringBuffer, RangesAreClampedToTheText) {
  StringBuffer sb("0123456789");
  struct Sub {
    U32 start, count;
    std::u16string expect;
  };
  const Sub subs[] = {{2, 3, u"234"}, {8, 10, u"89"}, {10, 1, u""}, {50, 2, u""}, {3, 0, u""}, {0, U32_MAX, u"0123456789"}};
  for (const Sub& s : subs) {
    EXPECT_EQ(u16(sb.substring(s.start, s.count)), s.expect) << s.start << "," << s.count;
    // The returned array belongs to the caller and is released with delete[].
    std::unique_ptr<UTF8[]> copy(sb.createSubstring8(s.start, s.count));
    EXPECT_EQ(std::u16string(copy.get(), copy.get() + strlen(copy.get())), s.expect);
  }
  struct Cut {
    U32 start, count;
    std::u16string expect;
  };
  // The cuts build on one another, so their order matters: the length goes 10, 8, 6, 6, 6, 0. A
  // start at the end or a zero count changes nothing.
  const Cut cuts[] = {{0, 2, u"23456789"}, {6, 100, u"234567"}, {6, 1, u"234567"}, {2, 0, u"234567"}, {0, 6, u""}};
  for (const Cut& c : cuts) {
    sb.cut(c.start, c.count);
    EXPECT_EQ(u16(sb), c.expect) << c.start << "," << c.count;
    EXPECT_EQ(sb.getPtr()[sb.length()], 0);
  }
  EXPECT_EQ(sb.getChar(0), 0);
  StringBuffer t("xyz");
  EXPECT_EQ(t.getChar(2), 'z');
  // Index 3 equals the length and yields 0 instead of a character.
  EXPECT_EQ(t.getChar(3), 0);
}

TEST(StringBuffer, CopiesIntoCallerBuffers) {
  StringBuffer sb(w(u"\u20ac\u20ac\u20acab"));
  struct Case8 {
    U32 size;
    std::string expect;
  };
  // Sizes are bytes including the terminator: 4 holds one three-byte euro sign, 7 holds two, and 1
  // leaves room for the terminator alone.
  const Case8 cases8[] = {{1, ""}, {4, "\xE2\x82\xAC"}, {7, "\xE2\x82\xAC\xE2\x82\xAC"}, {64, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC" "ab"}};
  for (const Case8& c : cases8) {
    // The extra '#' bytes expose a write past the stated size.
    std::vector<char> buf(c.size + 8, '#');
    sb.getCopy8(buf.data(), c.size);
    EXPECT_EQ(std::string(buf.data()), c.expect) << "size " << c.size;
    EXPECT_EQ(buf[c.size], '#') << "size " << c.size;
  }
  std::unique_ptr<UTF8[]> whole(sb.createCopy8());
  EXPECT_STREQ(whole.get(), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC" "ab");

  struct Case16 {
    U32 size;
    std::u16string expect;
  };
  // Here sizes count units, terminator included, so 3 holds two characters and 6 exactly fits all
  // five.
  const Case16 cases16[] = {{1, u""}, {3, u"\u20ac\u20ac"}, {6, u"\u20ac\u20ac\u20acab"}, {20, u"\u20ac\u20ac\u20acab"}};
  for (const Case16& c : cases16) {
    std::vector<UTF16> buf(c.size + 4, 0x2323);
    sb.getCopy(buf.data(), c.size);
    EXPECT_EQ(std::u16string(buf.data(), buf.data() + strlenUTF16(buf.data())), c.expect) << "size " << c.size;
    EXPECT_EQ(buf[c.size], 0x2323) << "size " << c.size;
  }
}
