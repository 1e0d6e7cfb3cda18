// Script functions for text: comparison, search, trimming, case, escapes,
// tags, and word, field and record lists. Results are always copies in return
// buffers: an argument's storage may be reused before the caller reads them.
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleLibraryUtil.h"
#include "console/dictionary.h"
#include "core/stringUnit.h"
#include "platform/platformString.h"

using ConsoleLib::returnText;
using ConsoleLib::toInt;

namespace {
// A carriage return does not count, so rtrim turns "a\r\n" into "a\r". The terminator does not
// count either, which is what stops the loop in ltrim at the end of a blank text.
bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

//-----------------------------------------------------------------------------
// Comparison and search

ConsoleFunction(strcmp, S32, 2, 2, "(string one, string two) Case-sensitive comparison: -1, 0 or 1.") {
  // The C library promises only the sign of its result, so it is reduced to the three values
  // scripts may compare with.
  S32 r = strcmp(argv[1], argv[2]);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

ConsoleFunction(stricmp, S32, 2, 2, "(string one, string two) Comparison without case.") {
  // The number is passed on as Platform::strICmp gives it, without the reduction to -1, 0 or 1
  // that strcmp does above.
  return Platform::strICmp(argv[1], argv[2]);
}

ConsoleFunction(strlen, S32, 1, 1, "(string str) Length in bytes.") { return S32(strlen(argv[1])); }

ConsoleFunction(strstr, S32, 2, 2, "(string str, string sub) Index of the first occurrence of sub, or -1.") {
  // An empty sub matches at once and gives 0.
  const char* hit = strstr(argv[1], argv[2]);
  return hit ? S32(hit - argv[1]) : -1;
}

ConsoleFunction(strpos, S32, 2, 3,
                "(string hay, string needle, int offset=0) First index at or after offset where needle occurs, "
                "or -1.") {
  // argv[0] is not a script argument, so argc is one more than the number of arguments given: 4
  // means that the offset is present.
  S32 start = argc == 4 ? toInt(argv[3]) : 0;
  if (start < 0) return -1;
  size_t len = strlen(argv[1]);
  // An offset equal to the length is allowed and searches the empty rest, where only an empty
  // needle is found. A larger one would make strstr start past the terminator.
  if (size_t(start) > len) return -1;
  const char* hit = strstr(argv[1] + start, argv[2]);
  // The index counts from the start of hay, not from the offset: "abcabc", "c" and 3 give 5.
  return hit ? S32(hit - argv[1]) : -1;
}

//-----------------------------------------------------------------------------
// Trimming and stripping

ConsoleFunction(ltrim, const char*, 1, 1, "(string value) The text without leading whitespace.") {
  const char* s = argv[1];
  while (isTrimmed(*s)) ++s;
  return returnText(s);
}

ConsoleFunction(rtrim, const char*, 1, 1, "(string value) The text without trailing whitespace.") {
  std::string_view s(argv[1]);
  while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
  return returnText(s);
}

ConsoleFunction(trim, const char*, 1, 1, "(string value) The text without leading and trailing whitespace.") {
  // A text of nothing but whitespace is used up by the first loop; the empty() tests keep front()
  // and back() from being called on an empty view.
  std::string_view s(argv[1]);
  while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
  return returnText(s);
}

ConsoleFunction(stripChars, const char*, 2, 2,
                "(string value, string chars) The text with every character of chars removed.") {
  std::string out;
  // Each character is tested by itself, so chars is a set and not a substring: "banana" with "nb"
  // gives "aaa".
  for (const char* p = argv[1]; *p; ++p)
    if (!strchr(argv[2], *p)) out += *p;
  return returnText(out);
}

ConsoleFunction(stripColorCodes, const char*, 1, 1, "(string value) The text without colour codes.") {
  // The codes are removed in place, so this works on the copy from returnText and argv[1] keeps
  // its text. The same pattern serves strlwr, strupr and collapseEscape.
  char* buf = const_cast<char*>(returnText(argv[1]));
  Con::stripColorCodes(buf);
  return buf;
}

ConsoleFunction(stripTrailingSpaces, const char*, 1, 1,
                "(string value) The text without trailing blanks and underscores.") {
  // Blanks and underscores may be mixed: "gun_1_ _" gives "gun_1". A tab or newline at the end
  // stops the loop at once.
  std::string_view s(argv[1]);
  while (!s.empty() && (s.back() == ' ' || s.back() == '_')) s.remove_suffix(1);
  return returnText(s);
}

//-----------------------------------------------------------------------------
// Case, characters and pieces

ConsoleFunction(strlwr, const char*, 1, 1, "(string value) Lower-case copy.") {
  return Platform::strLwr(const_cast<char*>(returnText(argv[1])));
}

ConsoleFunction(strupr, const char*, 1, 1, "(string value) Upper-case copy.") {
  return Platform::strUpr(const_cast<char*>(returnText(argv[1])));
}

ConsoleFunction(strchr, const char*, 2, 2,
                "(string value, string char) The text from the first occurrence of char, or \"\".") {
  // Only the first byte of char is searched for. An empty char must be caught here, because the C
  // function would then look for the terminator and find it.
  if (!argv[2][0]) return "";
  const char* hit = strchr(argv[1], argv[2][0]);
  return hit ? returnText(hit) : "";
}

ConsoleFunction(strrchr, const char*, 2, 2,
                "(string value, string char) The text from the last occurrence of char, or \"\".") {
  if (!argv[2][0]) return "";
  const char* hit = strrchr(argv[1], argv[2][0]);
  return hit ? returnText(hit) : "";
}

ConsoleFunction(strreplace, const char*, 3, 3,
                "(string source, string from, string to) Every occurrence of from replaced by to.") {
  std::string_view src(argv[1]), from(argv[2]);
  // An empty from would be found at pos each time without moving pos on, and the loop below would
  // never end.
  if (from.empty()) return returnText(src);
  std::string out;
  size_t pos = 0;
  // The search goes on in the source behind the last match, so inserted text is never searched
  // again: "aaa" with "aa" replaced by "b" gives "ba".
  for (size_t hit; (hit = src.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
    out.append(src, pos, hit - pos);
    out += argv[3];
  }
  out.append(src, pos);
  return returnText(out);
}

ConsoleFunction(getSubStr, const char*, 3, 3,
                "(string str, int start, int numChars) numChars bytes of str from start.") {
  S32 start = toInt(argv[2]);
  S32 length = toInt(argv[3]);
  if (start < 0 || length < 0) {
    Con::errorf("getSubStr(...): error, starting position and desired length must be >= 0: (%d, %d)", start, length);
    return "";
  }
  size_t len = strlen(argv[1]);
  if (size_t(start) >= len) return "";
  // The length is cut to what is left: "hello", 3 and 10 give min(10, 2) = 2 bytes, "lo".
  // Subtracting start from len cannot wrap, as start < len was checked above.
  size_t n = std::min(size_t(length), len - size_t(start));
  return returnText(std::string_view(argv[1] + start, n));
}

//-----------------------------------------------------------------------------
// Escapes

ConsoleFunction(expandEscape, const char*, 1, 1, "(string text) The text with escape sequences written out.") {
  // An escaped byte takes at most four characters ("\xhh").
  size_t len = strlen(argv[1]);
  char* buf = Con::getConversionBuffer(U32(len * 4 + 1));
  expandEscape(buf, argv[1]);
  return buf;
}

ConsoleFunction(collapseEscape, const char*, 1, 1, "(string text) The text with escape sequences turned into bytes.") {
  char* buf = const_cast<char*>(returnText(argv[1]));
  collapseEscape(buf);
  return buf;
}

//-----------------------------------------------------------------------------
// Words by blanks, tokens, tags

ConsoleFunction(firstWord, const char*, 1, 1, "(string text) The text up to the first blank.") {
  // Only a space ends the word here, while the getWord family also has tab and newline in its set:
  // "a\tb c" gives "a\tb".
  const char* blank = strchr(argv[1], ' ');
  return blank ? returnText(std::string_view(argv[1], size_t(blank - argv[1]))) : returnText(argv[1]);
}

ConsoleFunction(restWords, const char*, 1, 1, "(string text) The text after the first blank.") {
  const char* blank = strchr(argv[1], ' ');
  // Exactly one blank is dropped, so further blanks stay at the front of the result. A text
  // without a blank has no rest and gives "".
  return blank ? returnText(blank + 1) : "";
}

ConsoleFunction(NextToken, const char*, 3, 3,
                "(string str, string token, string delimiters) Stores the first token of str in the variable "
                "named token and returns the rest.") {
  const char* text = argv[1];
  // The loops over delimiters must test for the end of the text first: strchr also finds the
  // terminator of delims, so they would otherwise run past the end of str.
  const char* delims = argv[3];
  while (*text && strchr(delims, *text)) ++text;
  const char* end = text;
  while (*end && !strchr(delims, *end)) ++end;
  // The delimiters behind the token are skipped as well, so no empty tokens appear between them:
  // "a,,b" with "," stores "a" and returns "b".
  std::string token(text, size_t(end - text));
  while (*end && strchr(delims, *end)) ++end;

  // Inside a frame that has a scope name the token goes into a local variable; with no frame, or
  // one without a name, it goes into a global one.
  Dictionary* frame = gEvalState.currentFrame();
  if (frame && frame->scopeName)
    Con::setLocalVariable(Con::prependPercent(argv[2]), token.c_str());
  else
    Con::setVariable(Con::prependDollar(argv[2]), token.c_str());
  return returnText(end);
}

ConsoleFunction(detag, const char*, 1, 1, "(string textTagString) The text of a tagged string.") {
  const char* s = argv[1];
  // A tagged string is the byte 1, the tag, a blank and the text: byte 1 followed by "12 hello"
  // gives "hello" here and "12" in getTag. Text without the leading byte comes back whole from
  // both.
  if (s[0] != 1) return returnText(s);
  const char* blank = strchr(s, ' ');
  return blank ? returnText(blank + 1) : "";
}

ConsoleFunction(getTag, const char*, 1, 1, "(string textTagString) The tag of a tagged string.") {
  const char* s = argv[1];
  if (s[0] != 1) return returnText(s);
  const char* blank = strchr(s, ' ');
  // Without a blank everything after the marker byte is the tag, whereas detag finds no text in
  // such a string.
  return blank ? returnText(std::string_view(s + 1, size_t(blank - s - 1))) : returnText(s + 1);
}

//-----------------------------------------------------------------------------
// Word, field and record lists

namespace {
// Each set contains the next one, so the levels nest: a newline ends a word, a field and a record,
// a tab ends a word and a field, and a space ends only a word.
constexpr const char* kWordSet = " \t\n";
constexpr const char* kFieldSet = "\t\n";
constexpr const char* kRecordSet = "\n";

// Negative indexes name no unit.
U32 unitIndex(const char* text) {
  S32 v = toInt(text);
  return v < 0 ? 0xffffffffu : U32(v);
}

const char* getUnit(const char** argv, const char* set) {
  return returnText(getStringUnit(argv[1], unitIndex(argv[2]), set));
}
const char* getUnits(S32 argc, const char** argv, const char* set) {
  S32 first = toInt(argv[2]);
  // A missing endIndex becomes a number meant to lie beyond the last unit, so that the range runs
  // to the end of the text.
  S32 last = argc > 3 ? toInt(argv[3]) : 1000000;
  if (first < 0 || last < 0) return "";
  return returnText(getStringUnits(argv[1], U32(first), U32(last), set));
}
const char* setUnit(const char** argv, const char* set) {
  S32 index = toInt(argv[2]);
  // A negative index must not reach the cast, where -1 would become 4294967295; the text is
  // returned unchanged instead.
  if (index < 0) return returnText(argv[1]);
  return returnText(setStringUnit(argv[1], U32(index), argv[3], set));
}
const char* removeUnit(const char** argv, const char* set) {
  return returnText(removeStringUnit(argv[1], unitIndex(argv[2]), set));
}
}  // namespace

// Pasting the unit name makes five script functions per list kind, for Word: getWord, getWords,
// setWord, removeWord and getWordCount. The two numbers in each declaration leave out argv[0], so
// getUnits sees an argc of 3 or 4.
#define UNIT_FUNCTIONS(Unit, seps)                                                                            \
  ConsoleFunction(get##Unit, const char*, 2, 2, "(string text, int index)") { return getUnit(argv, seps); }   \
  ConsoleFunction(get##Unit##s, const char*, 2, 3, "(string text, int index, int endIndex=INF)") {          \
    return getUnits(argc, argv, seps);                                                                        \
  }                                                                                                          \
  ConsoleFunction(set##Unit, const char*, 3, 3, "(string text, int index, string replace)") {               \
    return setUnit(argv, seps);                                                                               \
  }                                                                                                          \
  ConsoleFunction(remove##Unit, const char*, 2, 2, "(string text, int index)") { return removeUnit(argv, seps); } \
  ConsoleFunction(get##Unit##Count, S32, 1, 1, "(string text)") { return S32(getStringUnitCount(argv[1], seps)); }

UNIT_FUNCTIONS(Word, kWordSet)
UNIT_FUNCTIONS(Field, kFieldSet)
UNIT_FUNCTIONS(Record, kRecordSet)
