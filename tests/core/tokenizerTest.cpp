#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memStream.h"
#include "core/tokenizer.h"
#include "testUtil.h"

namespace {

std::string tokenizerFixture(const char* name) { return std::string(CORVEX_TEST_FIXTURES) + "/tokenizer/" + name; }

// Loads text through a memory stream; the bytes must outlive the tokenizer's
// open call only.
bool openText(Tokenizer& tok, std::string& bytes) {
  MemStream stream(U32(bytes.size()), bytes.data());
  return tok.openFile(&stream);
}

struct Token {
  std::string text;
  U32 line;
  bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t) { return os << "{" << t.text << ", " << t.line << "}"; }

std::vector<Token> allTokens(Tokenizer& tok) {
  std::vector<Token> out;
  while (tok.advanceToken(true)) out.push_back({tok.getToken(), tok.getCurrentLine()});
  return out;
}

TEST(Tokenizer, ReadsTokensQuotesCommentsAndLines) {
  std::string text = corvex::test::readFile(tokenizerFixture("tracks.txt"));
  ASSERT_FALSE(text.empty());
  Tokenizer tok;
  ASSERT_TRUE(openText(tok, text));
  // Blank lines and CR LF pairs count as the lines they are; the last token,
  // right at the end of the text, is still delivered.
  const std::vector<Token> expected = {
      {"track", 1}, {"Duck Pond", 1}, {"laps", 1}, {"3", 1},  {"track", 3},
      {"Canyon", 3}, {"laps", 3},     {"5", 3},    {"end", 5},
  };
  EXPECT_EQ(allTokens(tok), expected);
  EXPECT_TRUE(tok.endOfFile());
  EXPECT_FALSE(tok.tokenAvailable());
  EXPECT_FALSE(tok.advanceToken(true));
}

TEST(Tokenizer, StaysOnOneLineWhenAsked) {
  std::string text = "first a b // note\nsecond c\n";
  Tokenizer tok;
  ASSERT_TRUE(openText(tok, text));
  std::vector<std::vector<std::string>> lines;
  while (tok.advanceToken(true)) {
    lines.push_back({tok.getToken()});
    while (tok.advanceToken(false)) lines.back().push_back(tok.getToken());
  }
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"first", "a", "b"}, {"second", "c"}}));
}

TEST(Tokenizer, TokenRulesTable) {
  struct Case { const char* text; std::vector<std::string> tokens; };
  const Case cases[] = {
      {"", {}},
      {"   \t \r\n\n  ", {}},
      {"// only a comment", {}},
      {"a//b c", {"a"}},      // the comment runs to the line end
      {"a/b c", {"a/b", "c"}},  // one slash is an ordinary character
      {"x\"y z\"w v", {"xy zw", "v"}},  // a quote joins the token it is in
      {"\"\" next", {"next"}},  // an empty quote gives no token
      {"\"a//b\"", {"a//b"}},   // no comment inside quotes
      {"tail", {"tail"}},
  };
  for (const Case& c : cases) {
    std::string bytes = c.text;
    Tokenizer tok;
    ASSERT_TRUE(openText(tok, bytes));
    std::vector<std::string> got;
    while (tok.advanceToken(true)) got.push_back(tok.getToken());
    EXPECT_EQ(got, c.tokens) << "'" << c.text << "'";
  }
}

TEST(Tokenizer, RegressAndFind) {
  std::string text = corvex::test::readFile(tokenizerFixture("tracks.txt"));
  Tokenizer tok;
  ASSERT_TRUE(openText(tok, text));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tok.advanceToken(true));
  EXPECT_STREQ(tok.getToken(), "laps");
  EXPECT_TRUE(tok.regressToken(true));
  EXPECT_STREQ(tok.getToken(), "Duck Pond");
  EXPECT_EQ(tok.getCurrentLine(), 1u);

  EXPECT_TRUE(tok.findToken("CANYON"));
  EXPECT_STREQ(tok.getToken(), "Canyon");
  EXPECT_TRUE(tok.tokenICmp("canyon"));
  EXPECT_EQ(tok.getCurrentLine(), 3u);
  EXPECT_TRUE(tok.findToken("end"));
  EXPECT_FALSE(tok.findToken("nowhere"));

  // From a byte position: the second "laps" is after the first one.
  U32 second = U32(text.find("Canyon"));
  EXPECT_TRUE(tok.findToken(second, "laps"));
  EXPECT_TRUE(tok.advanceToken(true));
  EXPECT_STREQ(tok.getToken(), "5");
  EXPECT_EQ(tok.getCurrentLine(), 3u);
  EXPECT_FALSE(tok.findToken(U32(text.size()) + 100, "end"));  // start past the end

  tok.reset();
  EXPECT_EQ(tok.getCurrentLine(), 0u);
  EXPECT_FALSE(tok.tokenAvailable());
  EXPECT_TRUE(tok.advanceToken(true));
  EXPECT_STREQ(tok.getToken(), "track");
}

TEST(Tokenizer, ReportsUnclosedQuotesAndMissingTokens) {
  std::string text = corvex::test::readFile(tokenizerFixture("badquotes.txt"));
  Tokenizer tok;
  ASSERT_TRUE(openText(tok, text));
  testing::internal::CaptureStdout();
  std::vector<Token> tokens = allTokens(tok);
  EXPECT_FALSE(tok.advanceToken(true, true));
  std::string out = testing::internal::GetCapturedStdout();

  // A quote cut off by a line end or the end of the text keeps what it read.
  const std::vector<Token> expected = {
      {"name", 0}, {"Unclosed quote", 0}, {"next", 1}, {"line", 1}, {"name", 2}, {"open at the end", 2},
  };
  EXPECT_EQ(tokens, expected);
  EXPECT_NE(out.find("End of line reached before end of quote.  Quote started: (stream: 1)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("End of file before quote closed.  Quote started: (stream: 3)"), std::string::npos) << out;
  EXPECT_NE(out.find("Error parsing: stream at or around line: 3"), std::string::npos) << out;
}

TEST(Tokenizer, LongTokensAndStreamsThatFail) {
  std::string big = std::string(5000, 'x') + " \"" + std::string(3000, 'q') + "\" y";
  Tokenizer tok;
  ASSERT_TRUE(openText(tok, big));
  ASSERT_TRUE(tok.advanceToken(true));
  EXPECT_EQ(std::string(tok.getToken()), std::string(5000, 'x'));
  ASSERT_TRUE(tok.advanceToken(true));
  EXPECT_EQ(std::string(tok.getToken()), std::string(3000, 'q'));
  ASSERT_TRUE(tok.advanceToken(true));
  EXPECT_STREQ(tok.getToken(), "y");

  // The rest of a stream from its position; a stream that cannot be read
  // gives false and an empty text.
  std::string bytes = "skip keep";
  MemStream partial(U32(bytes.size()), bytes.data());
  partial.setPosition(5);
  ASSERT_TRUE(tok.openFile(&partial));
  EXPECT_EQ(allTokens(tok), (std::vector<Token>{{"keep", 0}}));

  MemStream unreadable(U32(bytes.size()), bytes.data(), false, true);
  EXPECT_FALSE(tok.openFile(&unreadable));
  EXPECT_FALSE(tok.advanceToken(true));
  EXPECT_FALSE(tok.openFile(static_cast<Stream*>(nullptr)));
}

}  // namespace

namespace {

TEST(Tokenizer, OpensFilesByName) {
  Tokenizer tok;
  std::string path = tokenizerFixture("badquotes.txt");
  ASSERT_TRUE(tok.openFile(path.c_str()));
  EXPECT_STREQ(tok.getFileName(), path.c_str());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(tok.findToken("line"));
  EXPECT_TRUE(tok.advanceToken(true));
  EXPECT_TRUE(tok.advanceToken(true));  // the quote that runs to the end of the file
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("End of file before quote closed.  Quote started: (" + path + ": 3)"), std::string::npos)
      << out;

  // A missing file leaves an empty text behind.
  EXPECT_FALSE(tok.openFile(tokenizerFixture("no-such-file.txt").c_str()));
  EXPECT_FALSE(tok.advanceToken(true));
  EXPECT_TRUE(tok.endOfFile());

  std::string dir = corvex::test::makeTempDir("tokenizer");
  corvex::test::writeFile(dir + "/empty.txt", "");
  EXPECT_TRUE(tok.openFile((dir + "/empty.txt").c_str()));
  EXPECT_FALSE(tok.advanceToken(true));
  corvex::test::removeTree(dir);
}

}  // namespace
