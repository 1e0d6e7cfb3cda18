/*
 * Checks the platform string and memory routines at their edges: bounds, null pointers, malformed
 * text and high bytes. Most string checks are rows of one table, where a lambda calls the routine
 * on its own local buffer and turns the result into text that is compared with the expected text.
 * Rules that need a sweep over sizes, a longer run of calls or several lookups in one text have
 * tests of their own. The memory tests take one block through allocation, growth, overlapping
 * moves and release, then check sorting and the free memory report on the console.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// Numeric and yes/no results become text so that one table type can hold every case; a row
// checking several values joins them, often with a slash, as in "1/25/7".
std::string str(S32 v) { return std::to_string(v); }
std::string yes(bool b) { return b ? "true" : "false"; }

// Formats into a 12-byte buffer pre-filled with '#', limited to `size`, and
// shows the whole buffer so bytes past the limit are visible.
std::string boundedFormat(size_t size, const char* text) {
  // The array stays at 12 bytes whatever limit is passed, so a write past a smaller limit lands in
  // the '#' filling and shows up instead of damaging the stack.
  char buf[12];
  std::memset(buf, '#', sizeof(buf));
  S32 n = Platform::sprintf(buf, size, "%s", text);
  std::string shown;
  // Zero bytes are shown as '0'. With size 8 the result "abcdefg0####/7" reads as seven
  // characters, the terminator, four untouched bytes and the returned length.
  for (char c : buf) shown += c ? c : '0';
  return shown + "/" + str(n);
}

// Gives a null pointer that the compiler must load at run time, because the variable is volatile.
// A literal null could be diagnosed or optimized on the spot, and the call under test would then
// not be exercised as written.
const char* hideNull() {
  static const char* volatile none = nullptr;
  return none;
}

// One table row. The call sits in a function so that it runs in the checking loop and not while
// the table is built; `what` labels a failure there.
struct PlatformStringCase {
  const char* what;
  std::function<std::string()> run;
  std::string expected;
};

}  // namespace

TEST(PlatformString, EdgeCases) {
  const PlatformStringCase cases[] = {
      // Bounded formatting: cut to size - 1 and terminated, nothing past the bound.
      {"sprintf 20 chars into 8", [] { return boundedFormat(8, "abcdefghijklmnopqrst"); }, "abcdefg0####/7"},
      {"sprintf into 1", [] { return boundedFormat(1, "abc"); }, "0###########/0"},
      {"sprintf into 0", [] { return boundedFormat(0, "abc"); }, "############/0"},
      {"sprintf that fits", [] { return boundedFormat(12, "abc"); }, "abc0########/3"},
      {"sprintf null text",
       [] {
         // Standard C leaves %s with a null pointer undefined, so this row pins the routine's own
         // rule: the text "(null)", which with the two brackets makes 8 characters.
         char buf[32];
         S32 n = Platform::sprintf(buf, sizeof(buf), "[%s]", hideNull());
         return std::string(buf) + "/" + str(n);
       },
       "[(null)]/8"},
      {"sprintf number in C locale",
       [] {
         // The expected text needs a point as the decimal separator; a locale that writes a comma
         // would give "0,5 1234,50" and fail.
         char buf[32];
         Platform::sprintf(buf, sizeof(buf), "%g %.2f", 0.5, 1234.5);
         return std::string(buf);
       },
       "0.5 1234.50"},

      // Integer to text.
      {"itoa 0", [] { char b[12]; U32 n = Platform::itoa(0, b); return std::string(b) + "/" + str(n); }, "0/1"},
      {"itoa -45", [] { char b[12]; U32 n = Platform::itoa(-45, b); return std::string(b) + "/" + str(n); }, "-45/3"},
      {"itoa min", [] { char b[12]; U32 n = Platform::itoa(S32_MIN, b); return std::string(b) + "/" + str(n); },
       "-2147483648/11"},
      {"itoa max", [] { char b[12]; U32 n = Platform::itoa(S32_MAX, b); return std::string(b) + "/" + str(n); },
       "2147483647/10"},

      // Concatenation lists.
      {"strCatList cut", [] { char b[6] = "zzzzz"; return std::string(Platform::strCatList(b, 6, "ab", "cd", "ef", nullptr)); },
       "abcde"},
      {"strCatList empty list", [] { char b[4] = "zzz"; return std::string(Platform::strCatList(b, 4, nullptr)); }, ""},
      {"strAppendList counts present text",
       [] { char b[6] = "xy"; return std::string(Platform::strAppendList(b, 6, "ab", "cd", nullptr)); }, "xyabc"},
      {"strAppendList full already",
       [] { char b[6] = "hello"; return std::string(Platform::strAppendList(b, 6, "ab", nullptr)); }, "hello"},

      // Scanning limit.
      {"sscanf 21 conversions",
       [] {
         // One conversion more than the accepted 20. The whole call has to be refused before
         // anything is stored, so the targets start at -1 and each one that changed would add a
         // "!" to the expected "0".
         int v[21];
         for (int& x : v) x = -1;
         S32 n = Platform::sscanf("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21",
                                  "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1],
                                  &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                                  &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19], &v[20]);
         std::string touched;
         for (int x : v) if (x != -1) touched += "!";
         return str(n) + touched;
       },
       "0"},
      {"sscanf 20 conversions",
       [] {
         // The largest accepted count. Looking at the last target as well as the count shows that
         // the twentieth pointer was passed through and filled with 20.
         int v[20] = {};
         S32 n = Platform::sscanf("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
                                  "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1],
                                  &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                                  &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19]);
         return str(n) + "/" + str(v[19]);
       },
       "20/20"},
      {"sscanf %% is no conversion",
       [] { int a = 0; S32 n = Platform::sscanf("5%", "%d%%", &a); return str(n) + "/" + str(a); }, "1/5"},
      {"sscanf partial keeps the rest",
       [] { float x = 7, y = 7; S32 n = Platform::sscanf("2.5 abc", "%f %f", &x, &y); return str(n) + "/" + str(S32(x * 10)) + "/" + str(S32(y)); },
       "1/25/7"},
      {"sscanf bounded string",
       [] { char w[4] = "zz"; int n = Platform::sscanf("kart 7", "%3s", w); return str(n) + "/" + w; }, "1/kar"},
      {"sscanf refuses unbounded string",
       [] { char w[4] = "zz"; int a = 0; S32 n = Platform::sscanf("kartkart 7", "%s %d", w, &a); return str(n) + "/" + w + "/" + str(a); },
       "0/zz/0"},
      {"sscanf refuses unbounded set",
       [] { char w[4] = "zz"; S32 n = Platform::sscanf("kartkart", "%[a-z]", w); return str(n) + "/" + w; }, "0/zz"},
      {"sscanf suppressed string is fine",
       [] { int a = 0; S32 n = Platform::sscanf("kart 7", "%*s %d", &a); return str(n) + "/" + str(a); }, "1/7"},
      {"sscanf empty text is 0 fields", [] { int a = 3; return str(Platform::sscanf("", "%d", &a)) + "/" + str(a); }, "0/3"},

      // Comparisons on unsigned bytes, -1/0/1.
      {"memCompare 0x80 0x7F", [] { return str(Platform::memCompare("\x80", "\x7F", 1)); }, "1"},
      {"memCompare equal", [] { return str(Platform::memCompare("abc", "abc", 3)); }, "0"},
      {"strCmp a ab", [] { return str(Platform::strCmp("a", "ab")); }, "-1"},
      {"strCmp high byte", [] { return str(Platform::strCmp("\xE9", "z")); }, "1"},
      {"strCmpUTF16",
       [] { const UTF16 a[] = {0x41, 0xE9, 0}, b[] = {0x41, 0x7A, 0}; return str(Platform::strCmpUTF16(a, b)); }, "1"},
      {"strICmp equal", [] { return str(Platform::strICmp("GuiGroup", "guigroup")); }, "0"},
      {"strICmp folds to lower", [] { return yes(Platform::strICmp("_", "A") < 0); }, "true"},
      {"strNICmp prefix", [] { return str(Platform::strNICmp("ABCx", "abcy", 3)); }, "0"},
      {"null compares as empty",
       [] { return str(Platform::strCmp(hideNull(), "")) + str(Platform::strICmp("a", hideNull())) + str(Platform::strLen(hideNull())); },
       "010"},
      {"strNCmp stops at end", [] { return str(Platform::strNCmp("ab", "ab", 10)); }, "0"},

      // "C" locale character classes.
      {"isAlpha 0xE9", [] { return yes(Platform::isAlpha(char(0xE9))); }, "false"},
      {"isAlnum 0xB2 as unsigned", [] { return yes(Platform::isAlnum(0xB2)); }, "false"},
      {"isSpace vertical tab", [] { return yes(Platform::isSpace('\v')); }, "true"},
      {"isSpace no-break 0xA0", [] { return yes(Platform::isSpace(0xA0)); }, "false"},
      {"isDigit", [] { return yes(Platform::isDigit('7') && !Platform::isDigit('a')); }, "true"},

      // Numbers from text.
      {"atoi blanks and sign", [] { return str(Platform::atoi("  -12abc")); }, "-12"},
      {"atoi no digits", [] { return str(Platform::atoi("abc")); }, "0"},
      {"atoi clamps", [] { return str(Platform::atoi("99999999999")); }, "2147483647"},
      {"atof exponent", [] { return str(S32(Platform::atof("1e3"))); }, "1000"},
      {"atof leading point", [] { return str(S32(Platform::atof(" -.5x") * 100)); }, "-50"},
      {"atof reads no hex", [] { return str(S32(Platform::atof("0x10"))); }, "0"},
      {"atof reads no words", [] { return yes(Platform::atof("inf") == 0.0f && Platform::atof("nan") == 0.0f); }, "true"},
      {"atof null", [] { return str(S32(Platform::atof(nullptr))); }, "0"},

      // Copies.
      {"strNCpy pads with zeros",
       [] { char b[6] = "zzzzz"; Platform::strNCpy(b, "ab", 4); return std::string(b, 5) == std::string("ab\0\0z", 5) ? "ok" : "bad"; },
       "ok"},
      {"strNCpy leaves unterminated",
       [] { char b[6] = "zzzzz"; Platform::strNCpy(b, "abcd", 4); return std::string(b); }, "abcdz"},
      {"strNCat bounded", [] { char b[8] = "ab"; return std::string(Platform::strNCat(b, "cdefgh", 3)); }, "abcde"},
      {"strReverse", [] { char b[] = "abc"; return std::string(Platform::strReverse(b)); }, "cba"},
      {"strUpr strLwr ASCII only",
       [] { char b[] = "aZ\xE9"; Platform::strUpr(b); std::string u = b; Platform::strLwr(b); return u + "|" + b; },
       "AZ\xE9|az\xE9"},

      // Wide conversions: whole characters only.
      {"wideToUTF8 cuts at a character",
       [] { const UTF16 w[] = {0x61, 0xE9, 0x62, 0}; char b[3]; Platform::wideToUTF8(w, b, 3); return std::string(b); }, "a"},
      {"wideToUTF8 surrogate pair",
       [] { const UTF16 w[] = {0xD83D, 0xDE00, 0}; char b[8]; Platform::wideToUTF8(w, b, 8); return std::string(b); },
       "\xF0\x9F\x98\x80"},
      {"wideToUTF8 lone surrogate",
       [] { const UTF16 w[] = {0xDC00, 0x41, 0}; char b[8]; Platform::wideToUTF8(w, b, 8); return std::string(b); },
       "\xEF\xBF\xBD" "A"},
      {"utf8ToWide pair and truncation",
       [] {
         // Four units hold exactly "a" (97), the two halves of the surrogate pair (55357 and
         // 56832) and the terminator, so "z" is dropped. With one unit less the pair could not be
         // stored whole.
         UTF16 w[4];
         Platform::utf8ToWide("a\xF0\x9F\x98\x80z", w, 4);
         std::string s;
         // Stops at the terminator, so it relies on truncated output being terminated too.
         for (U32 i = 0; w[i]; ++i) s += std::to_string(w[i]) + " ";
         return s;
       },
       "97 55357 56832 "},
      {"utf8ToWide malformed", [] { UTF16 w[4]; Platform::utf8ToWide("\xC3(", w, 4); return str(w[0]) + " " + str(w[1]); },
       "65533 40"},
      {"wide size 0 is null", [] { const UTF16 w[] = {0x41, 0}; char b[1]; return yes(Platform::wideToUTF8(w, b, 0) == nullptr); },
       "true"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure.
  for (const PlatformStringCase& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// Text counts as true when it is the whole word "true" in any case, or when the number at its
// start is not zero. So "3abc" is true through its 3, while "truely" is neither the word nor a
// number. "info" and "nancy" guard against a number reader that accepts "inf" and "nan", and
// "0x10" has to stop at its leading 0.
TEST(PlatformString, AtobReadsTrueOrNonZeroNumbers) {
  const char* truthy[] = {"true", "TRUE", "True", "tRuE", "1", "-2", "0.5", "3abc", " 7", ".5"};
  const char* falsy[] = {"false", "0", "", "abc", "0.0", "-0", "info", "nancy", "0x10", " ", "truely"};
  for (const char* t : truthy) EXPECT_TRUE(Platform::atob(t)) << '"' << t << '"';
  for (const char* t : falsy) EXPECT_FALSE(Platform::atob(t)) << '"' << t << '"';
  EXPECT_FALSE(Platform::atob(nullptr));
}

TEST(PlatformString, FormattingNeverPassesTheBound) {
  // Every bound from 0 to past the text: the prefix is right, it is
  // terminated, and the guard bytes after the bound are untouched.
  const char* text = "Skidlark 950 -1.5";
  // The full text has 17 characters, so the loop tries sizes 0 to 19; 18 is the first that holds
  // it with its terminator.
  const size_t len = std::strlen(text);
  for (size_t size = 0; size <= len + 2; ++size) {
    // Larger than the biggest size tried, which leaves at least 21 guard bytes after every bound.
    char buf[40];
    std::memset(buf, 0x5A, sizeof(buf));
    S32 n = Platform::sprintf(buf, size, "%s %d %.1f", "Skidlark", 950, -1.5);
    // The result is the number of characters stored, unlike C's snprintf, which returns the length
    // the full text would need. For size 5 that is min(17, 4) = 4, giving "Skid". Size 0 is
    // handled apart because size - 1 would wrap around to a huge unsigned value.
    size_t expect = size ? std::min(len, size - 1) : 0;
    EXPECT_EQ(n, S32(expect)) << "size " << size;
    // With size 0 not even a terminator is written, so the buffer must not be read as a string.
    if (size) {
      EXPECT_EQ(std::string(buf), std::string(text, expect)) << "size " << size;
    }
    // For size 0 this covers the whole buffer. ASSERT ends the test at the first overwritten byte
    // instead of reporting each one.
    for (size_t i = size; i < sizeof(buf); ++i) ASSERT_EQ(buf[i], 0x5A) << "size " << size << " byte " << i;
  }
}

TEST(PlatformString, TokenizerKeepsOneSharedPosition) {
  // The tokenizer's texts are writable arrays, since splitting in the manner of strtok puts
  // terminators into the text itself.
  char a[] = "  one,two,,three  ";
  std::string seen;
  // Passing the text only on the first call and null afterwards continues from the stored
  // position. Runs of separators count as one, so ",," yields no empty token.
  for (char* t = Platform::strTok(a, " ,"); t; t = Platform::strTok(nullptr, " ,")) seen += std::string(t) + "|";
  EXPECT_EQ(seen, "one|two|three|");
  EXPECT_EQ(Platform::strTok(nullptr, " ,"), nullptr);  // stays exhausted

  // A new text restarts the shared position.
  char b[] = "x y";
  // Starting on this text while "y" is still unread in the other one drops the old position: the
  // next null call returns "q", not "y".
  char c[] = "p q";
  EXPECT_STREQ(Platform::strTok(b, " "), "x");
  EXPECT_STREQ(Platform::strTok(c, " "), "p");
  EXPECT_STREQ(Platform::strTok(nullptr, " "), "q");
  // Separators alone give no token at all, not an empty one.
  char d[] = ",,,";
  EXPECT_EQ(Platform::strTok(d, ","), nullptr);
}

TEST(PlatformString, SearchAndSpanRoutines) {
  // The slashes are at offsets 1 and 3, so searching from the front and from the back must give
  // different pointers; "c.c" starts at 4.
  const char* s = "a/b/c.cs";
  EXPECT_EQ(Platform::strChr(s, '/'), s + 1);
  EXPECT_EQ(Platform::strRChr(s, '/'), s + 3);
  EXPECT_EQ(Platform::strStr(s, "c.c"), s + 4);
  EXPECT_EQ(Platform::strStr(s, "x"), nullptr);
  EXPECT_EQ(Platform::strChr(s, 'z'), nullptr);
  EXPECT_EQ(Platform::strSpn("aab/c", "ab"), 3u);
  EXPECT_EQ(Platform::strCSpn("aab/c", "/"), 3u);
  const UTF16 w[] = {1, 2, 3, 0};
  EXPECT_EQ(Platform::strLenUTF16(w), 3u);
}

TEST(PlatformMemory, AllocCopyMoveAndDup) {
  char* p = static_cast<char*>(memAlloc(8, __FILE__, __LINE__));
  ASSERT_NE(p, nullptr);
  Platform::memSet(p, 'a', 8);
  // Growing may move the block, so the returned pointer replaces the old one, which must not be
  // used again.
  p = static_cast<char*>(memRealloc(p, 32));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Platform::memCompare(p, "aaaaaaaa", 8), 0);  // contents kept

  // Overlapping move to the right, as a growing array shifts elements.
  Platform::memCopy(p, "0123456789", 11);
  // Copies bytes 0 to 7 onto 2 to 9, leaving the first two and the terminator at 10 alone, hence
  // "0101234567". A plain front-to-back byte copy would read bytes it had already overwritten and
  // give "0101010101".
  Platform::memMove(p + 2, p, 8);
  EXPECT_STREQ(p, "0101234567");
  memFree(p);
  // Releasing null must be harmless.
  memFree(nullptr);

  char* d = Platform::strDup("kart", __FILE__, __LINE__);
  EXPECT_STREQ(d, "kart");
  // The duplicate belongs to the caller and is released with memFree, like a block from memAlloc.
  memFree(d);
  EXPECT_EQ(Platform::strDup(nullptr), nullptr);
}

TEST(PlatformMemory, SortOrdersByComparison) {
  // Holds a negative value and a duplicate: both 3s must survive the sort.
  int v[] = {5, -1, 3, 3, 0};
  Platform::qsort(v, 5, sizeof(int), [](const void* a, const void* b) {
    // Subtraction gives the right sign for these small values; ints far apart could overflow it.
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  });
  EXPECT_EQ(std::vector<int>(v, v + 5), (std::vector<int>{-1, 0, 3, 3, 5}));
}

TEST(PlatformMemory, FreeMemoryDumpPrintsTheEmptyTotal) {
  // Has to exist before the command runs so that its output is caught; the comparison then demands
  // exactly one line.
  corvex::test::ConsoleCapture capture;
  Con::executefGlobal(1, "FreeMemoryDump");
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"0 Total free blocks: 0  Max Depth: 0  Min Depth: 0  Average Depth: 0"});
}
