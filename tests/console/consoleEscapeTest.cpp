#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace {

std::string collapsed(const std::string& text, bool* ok = nullptr) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back(0);
  bool result = collapseEscape(buf.data());
  if (ok) *ok = result;
  return std::string(buf.data());
}

std::string expanded(const std::string& text) {
  std::vector<char> buf(text.size() * 4 + 1);
  expandEscape(buf.data(), text.c_str());
  return std::string(buf.data());
}

TEST(ConsoleEscape, CollapseSequences) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"a\\nb", "a\nb"},
      {"\\r\\t", "\r\t"},
      {"\\x41\\x7a\\xfF", std::string("Az\xff")},
      {"x\\c0y", std::string("x\x01y")},
      {"\\c1\\c9\\cr\\cp\\co", std::string("\x02\x0e\x0f\x10\x11")},
      {"say \\\"hi\\\"", "say \"hi\""},
      {"back\\\\slash", "back\\slash"},
      {"\\q\\'", "q'"},
      // A leading colour 0 would read as a tagged-string reference.
      {"\\c0x", std::string("\x02\x01x")},
      {"", ""},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(collapsed(c.in, &ok), c.out) << c.in;
    EXPECT_TRUE(ok) << c.in;
  }
}

TEST(ConsoleEscape, MalformedSequencesFail) {
  for (const char* bad : {"\\cz", "\\c", "a\\x4", "\\xg1", "\\x"}) {
    bool ok = true;
    collapsed(bad, &ok);
    EXPECT_FALSE(ok) << bad;
  }
}

TEST(ConsoleEscape, ExpandSequences) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"\t\n\r", "\\t\\n\\r"},
      {"\"'\\", "\\\"\\'\\\\"},
      {std::string("\x01\x07\x0b\x0c\x0e"), "\\c0\\c6\\c7\\c8\\c9"},
      {std::string("\x0f\x10\x11\x1f\x08"), "\\cr\\x10\\x11\\x1F\\x08"},
      // DEL and the C1 controls, raw or as UTF-8; other UTF-8 whole, even
      // where a continuation byte lies in the C1 range (U+011B).
      {std::string("plain \x7f\xe9"), "plain \\x7F\xe9"},
      {std::string("\x9b" "2J \xc2\x9b" "2J \xc2\x85"), "\\x9B2J \\xC2\\x9B2J \\xC2\\x85"},
      {std::string("\xc4\x9b \xc2\xa0 \xe2\x82\xac \xf0\x9f\x99\x82"), "\xc4\x9b \xc2\xa0 \xe2\x82\xac \xf0\x9f\x99\x82"},
      // Malformed forms pass no C1 byte: an overlong U+009B, a cut sequence.
      {std::string("\xe0\x82\x9b \xe2\x82"), "\xe0\\x82\\x9B \xe2\\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(expanded(c.in), c.out);
}

TEST(ConsoleEscape, EveryByteSurvivesExpandThenCollapse) {
  for (int b = 1; b < 256; ++b) {
    std::string text = std::string("a") + char(b) + "z";
    std::string exp = expanded(text);
    bool ok = false;
    EXPECT_EQ(collapsed(exp, &ok), text) << "byte " << b;
    EXPECT_TRUE(ok) << "byte " << b;
    // Expansion never needs more than four bytes per byte.
    EXPECT_LE(exp.size(), 4u * text.size());
  }
  // Every single byte alone too, except byte 1 which gains its tag guard.
  for (int b = 2; b < 256; ++b) EXPECT_EQ(collapsed(expanded(std::string(1, char(b)))), std::string(1, char(b)));
}

}  // namespace
