#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/findMatch.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  bool caseSensitive;
  bool expected;
};

TEST(Wildcard, IsMatchCases) {
  const MatchCase cases[] = {
      // '*' before a character finds that character with its own case only.
      {"*A", "xa", false, false},
      {"*A", "xA", false, true},
      {"*.cs", "main.cs", false, true},
      {"*.cs", ".cs", false, true},
      {"*.CS", "main.cs", false, true},
      {"*.cs", "main.css", false, false},
      {"*.cs", "a.cs.cs", false, true},
      // A '*' reached after the text is used up does not match.
      {"abc*", "abc", false, false},
      {"abc*", "abcd", false, true},
      {"*", "", false, false},
      {"*", "anything", false, true},
      {"", "", false, true},
      {"", "a", false, false},
      {"a", "", false, false},
      {"a?c", "ABC", false, true},
      {"a?c", "ABC", true, false},
      {"a?c", "abc", true, true},
      {"?", "", false, false},
      {"a?", "a", false, false},
      {"??", "ab", false, true},
      // Letters fold; other bytes compare exactly.
      {"[x]", "[X]", false, true},
      {"a_b", "A_B", false, true},
      // Only the character after the star is searched literally: "*?" needs
      // a real '?' in the text, "**" a real '*'.
      {"*?", "ab", false, false},
      {"*?", "a?", false, true},
      {"**x", "a*bx", false, true},
      {"**x", "abx", false, false},
      // Backtracking through several stars.
      {"*a*b*c", "xxaxxbxxc", false, true},
      {"*a*b*c", "xxaxxcxxb", false, false},
      {"*ab", "aab", false, true},
      {"*aab", "aaab", false, true},
      {"a*b*", "ab", false, false},
      {"a*b*", "axbx", false, true},
      {"data/*/*.png", "data/ui/button.png", false, true},
      {"data/*/*.png", "data/ui/button.jpg", false, false},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(WildcardMatchList::isMatch(c.pattern, c.text, c.caseSensitive), c.expected)
        << "'" << c.pattern << "' vs '" << c.text << "' caseSensitive " << c.caseSensitive;
}

TEST(Wildcard, MultiExprsSplitAtTabRuns) {
  const MatchCase cases[] = {
      {"*.png\t*.jpg", "x.jpg", false, true},
      {"*.png\t*.jpg", "x.png", false, true},
      {"*.png\t*.jpg", "x.gif", false, false},
      {"*.png\t\t\t*.jpg", "x.jpg", false, true},
      {"\t*.jpg\t", "x.jpg", false, true},
      {"*.PNG\t*.JPG", "x.jpg", true, false},
      {"", "x", false, false},
      {"\t\t", "x", false, false},
      // A star at the end of one pattern stops at its tab.
      {"a*\tzzz", "ab", false, true},
      {"x*\tab", "ab", false, true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(WildcardMatchList::isMatchMultiExprs(c.pattern, c.text, c.caseSensitive), c.expected)
        << "'" << c.pattern << "' vs '" << c.text << "'";
}

TEST(Wildcard, ManyStarsStayFast) {
  // Would take exponential time with naive retrying of every star.
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  pattern += "b";
  std::string text(2000, 'a');
  EXPECT_FALSE(WildcardMatchList::isMatch(pattern.c_str(), text.c_str(), false));
  text += "b";
  EXPECT_TRUE(WildcardMatchList::isMatch(pattern.c_str(), text.c_str(), false));
}

// The matching rules written as plain recursion, tried against the iterative
// matcher on random short inputs over a small alphabet.
bool referenceMatch(const char* p, const char* t, bool cs) {
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
  while (*p && *t) {
    if (*p == '*') {
      char c = p[1];
      for (const char* s = t; (s = strchr(s, c)) != nullptr; ++s) {
        if (referenceMatch(p + 1, s, cs)) return true;
        if (!*s) break;
      }
      return false;
    }
    if (*p != '?' && (cs ? *p != *t : up(*p) != up(*t))) return false;
    ++p;
    ++t;
  }
  return !*p && !*t;
}

TEST(Wildcard, AgreesWithRecursiveRulesOnRandomInputs) {
  std::mt19937 rng(1234);
  const char patAlphabet[] = "aAb*?";
  const char textAlphabet[] = "aAb*?";
  for (int i = 0; i < 20000; ++i) {
    std::string p, t;
    for (int n = rng() % 7; n > 0; --n) p += patAlphabet[rng() % 5];
    for (int n = rng() % 8; n > 0; --n) t += textAlphabet[rng() % 5];
    bool cs = rng() & 1;
    ASSERT_EQ(WildcardMatchList::isMatch(p.c_str(), t.c_str(), cs), referenceMatch(p.c_str(), t.c_str(), cs))
        << "'" << p << "' vs '" << t << "' caseSensitive " << cs;
  }
}

TEST(WildcardMatchList, KeepsCallerPointersUpToMaximum) {
  const char* texts[] = {"Main.cs", "ui.gui", "game.CS", "extra.cs"};
  WildcardMatchList list("*.cs", 2);
  EXPECT_STREQ(list.getPattern(), "*.CS");
  EXPECT_TRUE(list.findMatch(texts[0]));
  EXPECT_FALSE(list.findMatch(texts[1]));
  EXPECT_FALSE(list.isFull());
  EXPECT_TRUE(list.findMatch(texts[2]));
  EXPECT_TRUE(list.isFull());
  EXPECT_FALSE(list.findMatch(texts[3]));  // full
  ASSERT_EQ(list.numMatches(), 2u);
  EXPECT_EQ(list.getMatches()[0], texts[0]);  // the same pointer, not a copy
  EXPECT_EQ(list.getMatches()[1], texts[2]);
}

TEST(WildcardMatchList, PatternSetLaterAndLongTexts) {
  WildcardMatchList list(4);
  list.setPattern("a*z");
  // Far longer than any fixed scratch buffer: must match without overrun.
  std::string longText = "A" + std::string(5000, 'm') + "z";
  EXPECT_TRUE(list.findMatch(longText.c_str()));
  EXPECT_FALSE(list.findMatch("abc"));
  EXPECT_EQ(list.numMatches(), 1u);
  WildcardMatchList none("*", 0);
  EXPECT_TRUE(none.isFull());
  EXPECT_FALSE(none.findMatch("x"));
}

}  // namespace
