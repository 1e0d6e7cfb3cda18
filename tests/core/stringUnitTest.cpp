/*
 * Checks the functions that treat a text as a list of units divided by separator characters,
 * mostly through tables of cases. Any character of the set separates, and two separators in a row
 * enclose an empty unit. Indices start at 0. The tests share nothing but the two separator sets
 * below.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/stringUnit.h"

namespace {

const char* kWords = " \t\n";
// Leaves out the space, so that a unit may hold several words, such as "two three" between a tab
// and a newline.
const char* kFields = "\t\n";

TEST(StringUnit, Count) {
  struct Case { const char* text; const char* set; U32 count; };
  // A separator at the end opens no further unit, while one at the start closes an empty one: "a b
  // " and " a" both count 2. An empty set separates nothing, so the whole text is one unit.
  const Case cases[] = {
      {"", " ", 0},
      {"a", " ", 1},
      {"a b", " ", 2},
      {"a  b", " ", 3},
      {"a b ", " ", 2},
      {" a", " ", 2},
      {" ", " ", 1},
      {"a\tb c\nd", kWords, 4},
      {"a\tb c\nd", kFields, 3},
      {"a\tb c\nd", "\n", 2},
      {"abc", "", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(getStringUnitCount(c.text, c.set), c.count) << "'" << c.text << "'";
}

TEST(StringUnit, GetOne) {
  struct Case { const char* text; U32 index; const char* set; const char* expected; };
  // An index past the end and an empty unit both give the empty text; getStringUnitCount is what
  // tells them apart.
  const Case cases[] = {
      {"a b c", 0, " ", "a"},
      {"a b c", 2, " ", "c"},
      {"a b c", 3, " ", ""},
      {"a  b", 1, " ", ""},
      {"a  b", 2, " ", "b"},
      {" a", 0, " ", ""},
      {" a", 1, " ", "a"},
      {"a b ", 2, " ", ""},
      {"", 0, " ", ""},
      {"one\ttwo three\nfour", 1, kWords, "two"},
      {"one\ttwo three\nfour", 1, kFields, "two three"},
      {"one\ttwo three\nfour", 1, "\n", "four"},
      {"a b", 4000000000u, " ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getStringUnit(c.text, c.index, c.set), c.expected) << "'" << c.text << "' [" << c.index << "]";
}

TEST(StringUnit, GetRange) {
  struct Case { const char* text; U32 first, last; const char* expected; };
  const Case cases[] = {
      {"a b c", 0, 1, "a b"},
      {"a b c", 1, 2, "b c"},
      {"a b c", 1, 1, "b"},
      {"a b c", 1, 1000000, "b c"},
      {"a b c", 2, 1, ""},
      {"a b c", 3, 5, ""},
      // A range that reaches the end of the text keeps the trailing separator.
      {"a b ", 0, 1, "a b "},
      {"a b  ", 0, 1, "a b"},
      {"a  b", 0, 1, "a "},
      {"a b", 0, 4294967295u, "a b"},
      {"", 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getStringUnits(c.text, c.first, c.last, " "), c.expected)
        << "'" << c.text << "' [" << c.first << ".." << c.last << "]";
}

TEST(StringUnit, Set) {
  struct Case { const char* text; U32 index; const char* replacement; const char* set; const char* expected; };
  // A missing unit is reached by adding separators: "a" with index 2 needs two of them, which
  // gives a, two spaces and x.
  const Case cases[] = {
      {"a b c", 1, "x", " ", "a x c"},
      {"a b c", 0, "", " ", " b c"},
      {"a b c", 2, "long one", " ", "a b long one"},
      {"a", 2, "x", " ", "a  x"},
      {"", 0, "x", " ", "x"},
      {"", 2, "x", " ", "  x"},
      {"a ", 1, "x", " ", "a x"},
      // Padding uses the first character of the set.
      {"a", 1, "x", "\t\n", "a\tx"},
      {"a b\tc", 1, "x", kFields, "a b\tx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(setStringUnit(c.text, c.index, c.replacement, c.set), c.expected) << "'" << c.text << "' [" << c.index << "]";
}

TEST(StringUnit, Remove) {
  struct Case { const char* text; U32 index; const char* expected; };
  // A unit goes together with one separator: the one after it, or for the last unit the one before
  // it. So "a b c" less unit 1 is "a c", and less unit 2 it is "a b".
  const Case cases[] = {
      {"a b", 0, "b"},
      {"a b", 1, "a"},
      {"a", 3, "a"},
      {"a", 0, ""},
      {"a b c", 1, "a c"},
      {"a b c", 2, "a b"},
      {"a b ", 1, "a "},
      {"a b ", 2, "a b "},
      {" a", 0, "a"},
      {"a  b", 1, "a b"},
      {"", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(removeStringUnit(c.text, c.index, " "), c.expected) << "'" << c.text << "' [" << c.index << "]";
}

TEST(StringUnit, LongTextsAndNullArguments) {
  // Results grow with the input: nothing is cut at a fixed buffer size.
  std::string unit(70000, 'w');
  std::string text = "a " + unit + " c";
  EXPECT_EQ(getStringUnit(text.c_str(), 1, " "), unit);
  EXPECT_EQ(getStringUnits(text.c_str(), 0, 2, " "), text);
  EXPECT_EQ(setStringUnit(text.c_str(), 3, unit.c_str(), " "), text + " " + unit);
  EXPECT_EQ(removeStringUnit(text.c_str(), 1, " "), "a c");
  EXPECT_EQ(setStringUnit("a", 100000, "x", " ").size(), 100002u);  // a, 100000 separators, x

  // A negative index from a script must not ask for gigabytes.
  testing::internal::CaptureStdout();
  // 4294967295 is -1 seen as U32. The text comes back unchanged, and a message naming the function
  // goes to the captured output.
  EXPECT_EQ(setStringUnit("a b", 4294967295u, "x", " "), "a b");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("setStringUnit"), std::string::npos);

  EXPECT_EQ(getStringUnit(nullptr, 0, " "), "");
  EXPECT_EQ(getStringUnitCount(nullptr, " "), 0u);
  EXPECT_EQ(setStringUnit(nullptr, 0, nullptr, nullptr), "");
}

}  // namespace
