// The text functions of the script library, called through the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/dictionary.h"
#include "consoleTestUtil.h"
#include "stdlibTestUtil.h"

namespace {

using corvex::test::callGlobal;
using corvex::test::ConsoleCapture;

// One call and its result. The first element of call is the function name and the rest are its
// arguments; numbers are passed and returned as text too.
struct StringCase {
  std::vector<std::string> call;
  std::string expected;
};

// Each case is labelled with its whole call, such as [strstr][abc][x], so a failure shows which
// row it came from. EXPECT lets the remaining rows run after a failure.
void runCases(const std::vector<StringCase>& cases) {
  for (const StringCase& c : cases) {
    std::string label;
    for (const std::string& a : c.call) label += "[" + a + "]";
    SCOPED_TRACE(label);
    EXPECT_EQ(callGlobal(c.call), c.expected);
  }
}

TEST(StdlibStrings, ComparisonAndSearch) {
  ConsoleCapture capture;
  // Lengths and positions count bytes: the accented letter takes two, so strlen gives 6. With a
  // start offset, strpos still counts from the beginning of the text, so searching "abcabc" from 3
  // gives 5. Offsets that are negative or past the end give -1, while an empty search text is
  // found at the offset itself, even at the very end.
  runCases({
      {{"strcmp", "abc", "abd"}, "-1"},
      {{"strcmp", "b", "a"}, "1"},
      {{"strcmp", "same", "same"}, "0"},
      {{"strcmp", "\xe9", "a"}, "1"},  // bytes compare unsigned
      {{"stricmp", "HeLLo", "hello"}, "0"},
      {{"strlen", "h\xc3\xa9llo"}, "6"},
      {{"strstr", "abcabc", "ca"}, "2"},
      {{"strstr", "abc", ""}, "0"},
      {{"strstr", "abc", "x"}, "-1"},
      {{"strpos", "abcabc", "c", "3"}, "5"},
      {{"strpos", "abcabc", "c"}, "2"},
      {{"strpos", "abcabc", "c", "-1"}, "-1"},
      {{"strpos", "abc", "c", "99"}, "-1"},
      {{"strpos", "abc", "", "3"}, "3"},
  });
}

// Some literals are written in two pieces because a hex escape takes in every hex digit after it:
// \x01 followed directly by b would become a single, different escape.
TEST(StdlibStrings, TrimmingCaseAndPieces) {
  ConsoleCapture capture;
  // Replacement runs left to right without overlap: in "aaa" the first two letters become "b" and
  // the last stays, giving "ba". A substring is cropped at the end of the text, and a start at or
  // past the end gives nothing. strchr looks for the first character of its second argument only,
  // so "/x" acts like "/".
  runCases({
      {{"ltrim", " \t\n x y \n"}, "x y \n"},
      {{"rtrim", " x y \t\n"}, " x y"},
      {{"trim", "\n\t x y \t"}, "x y"},
      {{"trim", "\r x \r"}, "\r x \r"},  // only blanks, tabs and line feeds
      {{"trim", "   "}, ""},
      {{"stripChars", "a-b_c-d", "-_"}, "abcd"},
      {{"stripColorCodes", "a\x01" "b\x0f" "c\td"}, "abc\td"},
      {{"strlwr", "MiXeD 1"}, "mixed 1"},
      {{"strupr", "MiXeD 1"}, "MIXED 1"},
      {{"strchr", "a/b/c", "/x"}, "/b/c"},
      {{"strrchr", "a/b/c", "/"}, "/c"},
      {{"strchr", "abc", "z"}, ""},
      {{"strchr", "abc", ""}, ""},
      {{"strreplace", "aaa", "aa", "b"}, "ba"},
      {{"strreplace", "a.b.c", ".", "::"}, "a::b::c"},
      {{"strreplace", "Abc", "a", "x"}, "Abc"},
      {{"strreplace", "abc", "", "x"}, "abc"},
      {{"getSubStr", "hello", "3", "10"}, "lo"},
      {{"getSubStr", "hello", "6", "1"}, ""},
      {{"getSubStr", "hello", "5", "1"}, ""},
      {{"getSubStr", "hello", "1", "3"}, "ell"},
      {{"stripTrailingSpaces", "name__  "}, "name"},
      {{"stripTrailingSpaces", "_ _"}, ""},
      {{"stripTrailingSpaces", "a b\t"}, "a b\t"},
      {{"firstWord", "one two\tthree"}, "one"},
      {{"firstWord", "one\ttwo"}, "one\ttwo"},
      {{"restWords", "one two three"}, "two three"},
      {{"restWords", "one"}, ""},
  });
}

// Either negative bound gives empty text and one message quoting both values.
TEST(StdlibStrings, NegativeSubstringBoundsPrintTheError) {
  ConsoleCapture capture;
  EXPECT_EQ(callGlobal({"getSubStr", "hello", "-1", "2"}), "");
  EXPECT_EQ(callGlobal({"getSubStr", "hello", "1", "-2"}), "");
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "2 getSubStr(...): error, starting position and desired length must be >= 0: (-1, 2)",
                "2 getSubStr(...): error, starting position and desired length must be >= 0: (1, -2)"}));
}

TEST(StdlibStrings, EscapesRoundTrip) {
  ConsoleCapture capture;
  // The second row is the first one turned round, so the two functions are checked as inverses of
  // each other.
  runCases({
      {{"expandEscape", "a\tb\n\"q\"\\"}, "a\\tb\\n\\\"q\\\"\\\\"},
      {{"collapseEscape", "a\\tb\\n\\\"q\\\"\\\\"}, "a\tb\n\"q\"\\"},
  });
  // Long texts are expanded whole: every tab takes two characters.
  std::string tabs(100000, '\t');
  // The 100000 tabs become 200000 characters, and collapsing them must give back the same text.
  std::string expanded = callGlobal({"expandEscape", tabs});
  EXPECT_EQ(expanded.size(), 200000u);
  EXPECT_EQ(callGlobal({"collapseEscape", expanded}), tabs);
}

TEST(StdlibStrings, Tags) {
  ConsoleCapture capture;
  // A tag is the byte \x01, a number and a blank. detag returns what follows the blank, or nothing
  // if there is no blank; getTag returns the number. Text without the leading byte comes back
  // whole from both.
  runCases({
      {{"detag", "\x01" "12 hello there"}, "hello there"},
      {{"detag", "\x01" "12"}, ""},
      {{"detag", "plain text"}, "plain text"},
      {{"getTag", "\x01" "12 hello"}, "12"},
      {{"getTag", "\x01" "12"}, "12"},
      {{"getTag", "plain text"}, "plain text"},
  });
}

TEST(StdlibStrings, LongTextsAreNotCut) {
  ConsoleCapture capture;
  std::string big(300000, 'a');
  EXPECT_EQ(callGlobal({"strreplace", big, "a", "bc"}).size(), 600000u);
  EXPECT_EQ(callGlobal({"strupr", big}), std::string(300000, 'A'));
  // Starting at 1 leaves 299999 characters, so the much larger requested length is cropped.
  EXPECT_EQ(callGlobal({"getSubStr", big, "1", "1000000"}).size(), 299999u);
  EXPECT_EQ(callGlobal({"trim", " " + big + " "}), big);
}

TEST(StdlibStrings, WrongArgumentCountWarnsAndGivesNothing) {
  ConsoleCapture capture;
  EXPECT_EQ(callGlobal({"strreplace", "a", "b"}), "");
  EXPECT_EQ(callGlobal({"strlen"}), "");
  auto lines = capture.lines();
  // Each of the two bad calls prints two lines, the complaint and then the usage.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "1 (null)::strreplace - wrong number of arguments.");
  // Engine functions register no usage text.
  EXPECT_EQ(lines[1], "1 usage: ");
  EXPECT_EQ(lines[3], "1 usage: ");
}

TEST(StdlibStrings, NextTokenSetsAGlobalOrALocal) {
  ConsoleCapture capture;
  // Leading delimiters are skipped, the token "a" goes into $tok and the text after its delimiter
  // is returned. The variable name works with or without the "$", as the next call shows.
  EXPECT_EQ(callGlobal({"NextToken", "  a,b", "tok", " ,"}), "b");
  EXPECT_STREQ(Con::getVariable("$tok"), "a");
  EXPECT_EQ(callGlobal({"NextToken", "b", "$tok", " ,"}), "");
  EXPECT_STREQ(Con::getVariable("$tok"), "b");
  // With nothing but delimiters the variable is still written, so the "b" from the call before is
  // replaced by empty text.
  EXPECT_EQ(callGlobal({"NextToken", ",,, ", "tok", " ,"}), "");
  EXPECT_STREQ(Con::getVariable("$tok"), "");

  // Inside a script function the token goes to a local of its frame.
  gEvalState.pushFrame(StringTable->insert("someFunction"), nullptr);
  // Only the one delimiter after the token is consumed; the double blank further on stays in the
  // returned text.
  EXPECT_EQ(callGlobal({"NextToken", "x y  z", "part", " "}), "y  z");
  // Has to be read before popFrame, since the local belongs to the frame pushed above.
  EXPECT_STREQ(Con::getLocalVariable("%part"), "x");
  gEvalState.popFrame();
  // Shows that the token went to the local alone and no global of that name was set.
  EXPECT_STREQ(Con::getVariable("$part"), "");
}

}  // namespace
