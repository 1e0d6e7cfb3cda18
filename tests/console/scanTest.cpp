// Scanner: tokens and their values, line counting, line-at-a-time input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/ast.h"
#include "console/console.h"
#include "console/scan.h"
#include "consoleTestUtil.h"
#include "gram.tab.h"

namespace {

// Allows four output characters for each input byte, the length of a form such as \x80, plus the
// terminator: "abc" gets 13.
std::string escaped(const char* text) {
  std::vector<char> buf(strlen(text) * 4 + 1);
  expandEscape(buf.data(), text);
  return buf.data();
}

// Changes ASCII letters and leaves other bytes as they are, whatever the locale.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Turns a token into readable text in three steps: fixed spellings from the table, then tokens
// that carry a value, then single characters as themselves. A token none of these covers becomes
// "?" and its number, so it shows up as a mismatch in the expected text.
std::string render(int token, const CS_STYPE& v) {
  static const std::pair<int, const char*> kNamed[] = {
      {KW_BREAK, "break"},     {KW_CASE, "case"},         {KW_CONTINUE, "continue"}, {KW_DATABLOCK, "datablock"},
      {KW_DEFAULT, "default"}, {KW_DO, "do"},             {KW_ELSE, "else"},         {KW_FOR, "for"},
      {KW_FUNCTION, "function"}, {KW_IF, "if"},           {KW_NAMESPACE, "namespace"}, {KW_NEW, "new"},
      {KW_NEWMSG, "newmsg"},   {KW_OR, "or"},             {KW_PACKAGE, "package"},   {KW_RETURN, "return"},
      {KW_SWITCH, "switch"},   {KW_SWITCHSTR, "switch$"}, {KW_WHILE, "while"},       {T_EQ, "=="},
      {T_NE, "!="},            {T_GE, ">="},              {T_LE, "<="},              {T_AND, "&&"},
      {T_OR, "||"},            {T_COLONCOLON, "::"},      {T_MINUSMINUS, "--"},      {T_PLUSPLUS, "++"},
      {T_STREQ, "$="},         {T_STRNE, "!$="},          {T_SHL, "<<"},             {T_SHR, ">>"},
      {T_PLUSASN, "+="},       {T_MINUSASN, "-="},        {T_MULASN, "*="},          {T_DIVASN, "/="},
      {T_MODASN, "%="},        {T_ANDASN, "&="},          {T_XORASN, "^="},          {T_ORASN, "|="},
      {T_SLASN, "<<="},        {T_SRASN, ">>="},          {T_ARROW, "->"},           {T_ARROWREC, "-->"},
  };
  for (auto& [t, text] : kNamed)
    if (t == token) return text;
  switch (token) {
    // Interned names keep the spelling first interned in this run.
    case IDENT: return "id:" + lower(v.s);
    case VAR: return "var:" + lower(v.s);
    // Printed as unsigned, so 0xFFFFFFFF shows as 4294967295 and not as -1.
    case INTCONST: return "int:" + std::to_string(v.u);
    case FLTCONST: {
      char buf[64];
      snprintf(buf, sizeof(buf), "float:%g", v.f);
      return buf;
    }
    case STRCONST: return "str:\"" + escaped(v.str) + "\"";
    case TAGSTRCONST: return "tag:'" + escaped(v.str) + "'";
    case DOCBLOCK: return "doc:\"" + escaped(v.str) + "\"";
    // The value is the code of the character put between the two texts: 10 for NL, 9 for TAB, 32
    // for SPC and 0 for a plain @.
    case CONCAT: return "cat:" + std::to_string(v.i);
    case ILLEGAL: return "ILLEGAL";
    default: break;
  }
  if (token > 0 && token < 256) return std::string(1, char(token));
  return "?" + std::to_string(token);
}

// Scans a whole text and joins the rendered tokens with spaces. The allocator reset, the new
// buffer and the restart come before the first token, so nothing carries over from the previous
// scan. Values are rendered as soon as they are read, because one value object serves all the
// tokens.
std::string scanAll(const char* text, int* lines = nullptr) {
  consoleAllocReset();
  CSSetScanBuffer(text, nullptr);
  CSRestart();
  std::string out;
  CS_STYPE value;
  // The limit makes a scanner that never returns 0 fail a comparison instead of hanging the test
  // run.
  for (int i = 0; i < 1000; ++i) {
    int token = CSNextToken(&value);
    if (!token) break;
    if (!out.empty()) out += " ";
    out += render(token, value);
  }
  // Read after the last token, so that line ends following it are counted as well.
  if (lines) *lines = CSGetCurrentLine();
  return out;
}

// A source text and the result scanAll must give for it.
struct TokenCase {
  const char* text;
  const char* tokens;
};

// Expected strings and doc blocks are written as expandEscape shows them, hence the doubled
// backslashes. The longest match wins, but a variable name cannot end in a colon: "$a:::b" is one
// variable, while "$a:" gives "$a" and a separate ":". In the same way "1.2.3" stops at 1.2 and
// leaves "." and 3. A doc comment needs its line end, so "///x" alone gives no token.
const TokenCase kTokenCases[] = {
    // variables and illegal sigil forms
    {"$a:b", "var:$a:b"},
    {"$a:", "var:$a :"},
    {"$a::", "var:$a ::"},
    {"$a:::b $a::1", "var:$a:::b var:$a::1"},
    {"%1a", "ILLEGAL"},
    {"%1", "% int:1"},
    {"x%2", "id:x % int:2"},
    {"$0a $01_ $0a:b $0a: $", "ILLEGAL ILLEGAL ILLEGAL ILLEGAL : ILLEGAL"},
    {"%= $= !$= %x", "%= $= !$= var:%x"},
    // numbers
    {"1.5e", "float:1.5 id:e"},
    {"1e+5 2E-2 3e", "float:100000 float:0.02 int:3 id:e"},
    {"1.2.3", "float:1.2 . int:3"},
    {"1. .5", "int:1 . . int:5"},
    {"0xfg 0X1F 0x", "int:15 id:g int:31 int:0 id:x"},
    {"4294967295 0xFFFFFFFF", "int:4294967295 int:4294967295"},
    {"true false trueX", "int:1 int:0 id:truex"},
    // words and keywords
    {"while whilex While", "while id:whilex id:while"},
    {"switch$ switch switch$x", "switch$ switch switch$ id:x"},
    {"or break return else do if for continue function new datablock newmsg case default package namespace",
     "or break return else do if for continue function new datablock newmsg case default package namespace"},
    {"NL TAB SPC @ NL1 nl", "cat:10 cat:9 cat:32 cat:0 id:nl1 id:nl"},
    {"a::b", "id:a :: id:b"},
    // operators: longest match
    {"-->x ---> --", "--> id:x -- -> --"},
    {"<<= >>= << >> <= >= == != && || ++ += -= *= /= &= ^= |= ->",
     "<<= >>= << >> <= >= == != && || ++ += -= *= /= &= ^= |= ->"},
    {"?[]()+-*/<>|.!:;{},&%^~=", "? [ ] ( ) + - * / < > | . ! : ; { } , & % ^ ~ ="},
    {"# ` \x80", "ILLEGAL ILLEGAL ILLEGAL"},
    // strings
    {"\"a\\\"b\"", "str:\"a\\\"b\""},
    {"\"a\nb\"", "ILLEGAL id:a id:b ILLEGAL"},
    {"'\\c0x'", "tag:'\\c1\\c0x'"},
    {"\"\\x41\\t\\q\\\\\"", "str:\"A\\tq\\\\\""},
    {"\"\\cz\" x", "ILLEGAL id:x"},
    {"\"\\x4\" x", "ILLEGAL id:x"},
    // comments
    {"a // note\nb ////x\nc", "id:a id:b id:c"},
    {"/* a\nb */ x", "id:x"},
    {"/*/ still comment */ y", "id:y"},
    {"///a\n\n///b\n", "doc:\"a\\n\\nb\\n\""},
    {"///\nfoo();\nbar();", "doc:\"\\nfoo();\\n\" id:bar ( ) ;"},
    {"x /// y\nz", "id:x doc:\" y\\n\" id:z"},
    {"///a\n  ///b\n", "doc:\"a\\n\" doc:\"b\\n\""},
    {"///a\n////b\n", "doc:\"a\\n\""},
    {"///a\r\n", "doc:\"a\\n\""},
    {"///x", ""},
};

TEST(ScanTokens, EdgeCasesScanAsTable) {
  for (const TokenCase& c : kTokenCases) EXPECT_EQ(scanAll(c.text), c.tokens) << "input: " << escaped(c.text);
}

TEST(ScanTokens, KeywordsCarryTheirLine) {
  consoleAllocReset();
  CSSetScanBuffer("\n\nif", nullptr);
  CSRestart();
  CS_STYPE value;
  ASSERT_EQ(CSNextToken(&value), KW_IF);
  EXPECT_EQ(value.i, 3);
}

TEST(ScanTokens, IdentifiersAndVariablesAreInternedWithoutCase) {
  consoleAllocReset();
  CSSetScanBuffer("Foo fOO $Abc $aBC", nullptr);
  CSRestart();
  // Four separate values, because each call writes into the one it is given and all four are
  // compared afterwards.
  CS_STYPE a, b, c, d;
  CSNextToken(&a);
  CSNextToken(&b);
  CSNextToken(&c);
  CSNextToken(&d);
  // These compare pointers, not letters: both spellings must lead to the same interned entry.
  EXPECT_EQ(a.s, b.s);
  EXPECT_EQ(c.s, d.s);
}

TEST(ScanLines, NewlinesCommentsAndCarriageReturnsCount) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"a\nb\nc", 3},
      {"a\r\nb\rc", 2},           // a carriage return alone is no line
      {"/* a\nb */ x", 2},
      {"///a\n\n///b\n", 4},
      {"// x\n// y\n", 3},
  };
  for (const Case& c : cases) {
    int lines = 0;
    scanAll(c.text, &lines);
    EXPECT_EQ(lines, c.line) << escaped(c.text);
  }
}

TEST(ScanInput, ByteFFIsDroppedMidLineAndEndsTheTextAtALineStart) {
  // The literals are split after \xff because the hex escape would otherwise take in the following
  // letters c and d. Here the byte vanishes and the two halves join into one identifier; at a line
  // start, as in the next two checks, nothing after it is scanned.
  EXPECT_EQ(scanAll("ab\xff" "cd ef"), "id:abcd id:ef");
  EXPECT_EQ(scanAll("ab\n\xff" "cd\nef"), "id:ab");
  EXPECT_EQ(scanAll("\xff" "ab"), "");
}

TEST(ScanInput, TokensLongerThanTheInitialBufferAndAcrossFetches) {
  // A 40000-character name and a 20000-character string make the token text grow and span several
  // reads of the input. The short x and y around them show that the scanner is in the right place
  // before and after.
  std::string name(40000, 'q');
  std::string text = "x " + name + " \"" + std::string(20000, 's') + "\" y";
  std::string tokens = scanAll(text.c_str());
  EXPECT_EQ(tokens, "id:x id:" + name + " str:\"" + std::string(20000, 's') + "\" id:y");
}

TEST(ScanInput, UnterminatedBlockCommentIsReported) {
  corvex::test::ConsoleCapture capture;
  // The flag outlives a scan, so it is cleared first; otherwise one set earlier could satisfy the
  // check below.
  CSClearErrorFlag();
  EXPECT_EQ(scanAll("a /* never closed\nb"), "id:a");
  EXPECT_TRUE(CSGetErrorFlag());
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines()[0], "2 unexpected end of file found in comment");
}

TEST(ScanInput, NulEndsTheText) {
  // An array keeps the bytes after the inner zero. The scanner gets a pointer and no length, so c
  // must not appear.
  const char text[] = "a b\0c";
  EXPECT_EQ(scanAll(text), "id:a id:b");
}

}  // namespace
