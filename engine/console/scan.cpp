/*
 * Turns script text into tokens for the parser and reports script errors. The state lives in the
 * one global gScan: CSSetScanBuffer points it at a text and CSRestart drops what the last scan
 * left behind, and both have to run before the first token of a new text. CSNextToken then looks
 * ahead with peek, which pulls in lines through fetchLine, and hands over to a scan helper chosen
 * by the first bytes. That helper consumes the text and fills in the token's value. CSError takes
 * file, line and context from the same state, and CSRecordError puts the error where scripts can
 * read it.
 */
#include "console/scan.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/ast.h"
#include "console/console.h"
#include "console/consoleObject.h"
#include "core/stringTable.h"
#include "gram.tab.h"

namespace {

// The scanner reads its source a line at a time, at most this many bytes.
constexpr U32 kFetchMax = 8192;

struct ScanState {
  const char* source = "";
  U32 readPos = 0;  // next source byte a fetch will read
  StringTableEntry fileName = nullptr;
  S32 line = 1;
  bool errorFlag = false;

  std::string buf;   // fetched bytes not yet consumed (from bufBase on)
  size_t cur = 0;    // scan position in buf
  bool sourceDone = false;
};

ScanState gScan;

// Copies the next line of the source into the buffer. A NUL ends the text;
// a 0xFF byte ends the fetch without being passed on, and ends the text when
// it is the first byte of a fetch.
bool fetchLine() {
  // Once set, the end stays reached until CSRestart clears it, even if the source pointer has
  // changed.
  if (gScan.sourceDone) return false;
  U32 count = 0;
  const unsigned char* src = reinterpret_cast<const unsigned char*>(gScan.source);
  while (count < kFetchMax) {
    unsigned char c = src[gScan.readPos];
    // readPos stays on the NUL. A last line without a newline is still delivered: for "ab" the
    // first fetch returns true with two bytes, and the next one finds the NUL at once and ends the
    // text.
    if (c == 0) {
      if (count == 0) gScan.sourceDone = true;
      break;
    }
    gScan.readPos++;
    // readPos is already past this byte, so the next fetch goes on behind it: "ab", 0xFF, "cd"
    // reaches the buffer as "abcd".
    if (c == 0xFF) {
      if (count == 0) gScan.sourceDone = true;
      break;
    }
    gScan.buf.push_back(char(c));
    count++;
    if (c == '\n') break;
  }
  return count > 0;
}

// The byte i places past the scan position, fetching lines as needed; -1 at
// the end of the text.
int peek(size_t i = 0) {
  // A loop, because one fetch may add less than the offset needs. Looking ahead can therefore move
  // readPos well past the byte being scanned.
  while (gScan.cur + i >= gScan.buf.size()) {
    if (!fetchLine()) return -1;
  }
  // The cast keeps bytes from 0x80 up positive, so that 0xFF could never pass for the end mark -1.
  return (unsigned char)gScan.buf[gScan.cur + i];
}

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHex(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isNameChar(int c) { return isLetter(c) || isDigit(c); }

// Fetches nothing itself: the length must already have been confirmed with peek, or cur would run
// past the end of the buffer.
std::string take(size_t len) {
  std::string text = gScan.buf.substr(gScan.cur, len);
  gScan.cur += len;
  return text;
}

// The size includes the terminator. The copy goes to the parser through value->str, and the
// scanner never frees it.
char* copyToCompilerMemory(const std::string& text) {
  char* out = static_cast<char*>(consoleAlloc(U32(text.size() + 1)));
  memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// For entries that are no keywords, value is what the token carries: the number of an INTCONST or
// the character of a CONCAT. Keywords carry their source line instead.
struct Word {
  const char* text;
  int token;
  S32 value;
  bool isKeyword;
};

// Matched with exact case, so "True" is a plain identifier. CSIsPlainName reads the same table, so
// a word added here also stops being a plain name.
const Word kWords[] = {
    {"or", KW_OR, 0, true},           {"break", KW_BREAK, 0, true},
    {"return", KW_RETURN, 0, true},   {"else", KW_ELSE, 0, true},
    {"while", KW_WHILE, 0, true},     {"do", KW_DO, 0, true},
    {"if", KW_IF, 0, true},           {"for", KW_FOR, 0, true},
    {"continue", KW_CONTINUE, 0, true}, {"function", KW_FUNCTION, 0, true},
    {"new", KW_NEW, 0, true},         {"datablock", KW_DATABLOCK, 0, true},
    {"newmsg", KW_NEWMSG, 0, true},   {"case", KW_CASE, 0, true},
    {"switch", KW_SWITCH, 0, true},   {"default", KW_DEFAULT, 0, true},
    {"package", KW_PACKAGE, 0, true}, {"namespace", KW_NAMESPACE, 0, true},
    {"true", INTCONST, 1, false},     {"false", INTCONST, 0, false},
    {"NL", CONCAT, '\n', false},      {"TAB", CONCAT, '\t', false},
    {"SPC", CONCAT, ' ', false},
};

// Length of a variable-like run starting at offset `from`: name characters
// and colons, not ending in a colon.
size_t nameColonRun(size_t from) {
  size_t end = from;
  for (int c = peek(end); isNameChar(c) || c == ':'; c = peek(++end)) {
  }
  while (end > from && gScan.buf[gScan.cur + end - 1] == ':') --end;
  return end;
}

// "///" then a character other than "/", then up to and including the next
// newline. Returns the length of the piece at offset `at`, or 0.
size_t docPiece(size_t at) {
  if (peek(at) != '/' || peek(at + 1) != '/' || peek(at + 2) != '/') return 0;
  int c = peek(at + 3);
  if (c < 0 || c == '/') return 0;
  for (size_t i = at + 4;; ++i) {
    int d = peek(i);
    // A last line without a newline is no doc piece; CSNextToken then skips it as an ordinary "//"
    // comment.
    if (d < 0) return 0;
    if (d == '\n') return i + 1 - at;
  }
}

// Consumes nothing until the closing quote is found. When the line or the text ends first, only
// the opening quote is used up and the rest is scanned again as ordinary tokens.
int scanString(CS_STYPE* value, int quote, int token) {
  size_t i = 1;
  for (;;) {
    int c = peek(i);
    if (c < 0 || c == '\n' || c == '\r') {
      // Not a string: the lone quote is an illegal token.
      gScan.cur++;
      return ILLEGAL;
    }
    if (c == quote) break;
    if (c == '\\') {
      int d = peek(i + 1);
      if (d < 0 || d == '\n') {
        gScan.cur++;
        return ILLEGAL;
      }
      // Steps over the escaped byte as well, so an escaped quote does not close the string. In
      // "a\"b" the backslash at offset 2 moves the scan to the b at 4, and the quote at 5 ends it.
      i += 2;
      continue;
    }
    i++;
  }
  std::string text = take(i + 1);
  std::string body = text.substr(1, text.size() - 2);
  char* out = copyToCompilerMemory(body);
  // A malformed escape stops the parse with a syntax error here rather than
  // ending the text quietly.
  if (!collapseEscape(out)) return ILLEGAL;
  value->str = out;
  return token;
}

int scanNumber(CS_STYPE* value) {
  // Needs a hex digit after the x; "0xg" gives the number 0 and then the word "xg".
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X') && isHex(peek(2))) {
    size_t n = 2;
    while (isHex(peek(n))) n++;
    std::string text = take(n);
    // Parsed in 64 bits and cut to the low 32, so 0x1FFFFFFFF becomes 0xFFFFFFFF.
    value->u = U32(strtoull(text.c_str() + 2, nullptr, 16));
    return INTCONST;
  }
  size_t n = 0;
  while (isDigit(peek(n))) n++;
  size_t digits = n;
  bool isFloat = false;
  // The dot belongs to the number only when a digit follows: "1.x" is the integer 1, then ".",
  // then a word.
  if (peek(n) == '.' && isDigit(peek(n + 1))) {
    n += 2;
    while (isDigit(peek(n))) n++;
    isFloat = true;
  }
  int e = peek(n);
  if (e == 'e' || e == 'E') {
    size_t m = n + 1;
    if (peek(m) == '+' || peek(m) == '-') m++;
    // An exponent without digits is left unread: "2e+" gives the integer 2, the word "e" and a
    // "+". With digits it makes the number a float even without a dot, as in "1e5".
    if (isDigit(peek(m))) {
      while (isDigit(peek(m))) m++;
      n = m;
      isFloat = true;
    }
  }
  if (isFloat) {
    std::string text = take(n);
    value->f = strtod(text.c_str(), nullptr);
    return FLTCONST;
  }
  std::string text = take(digits);
  // Goes through a signed value: where long has 64 bits, 4294967295 turns into -1 and is stored as
  // 0xFFFFFFFF.
  value->u = U32(S32(strtol(text.c_str(), nullptr, 10)));
  return INTCONST;
}

// The caller has checked that the first byte is a letter, so the run starts counting at 1.
int scanWord(CS_STYPE* value) {
  size_t n = 1;
  while (isNameChar(peek(n))) n++;
  std::string word = take(n);
  // The word is already taken, so peek sees the byte right after it. "switch$" is one token, while
  // "switch $" is KW_SWITCH followed by whatever the "$" starts.
  if (word == "switch" && peek() == '$') {
    gScan.cur++;
    value->i = gScan.line;
    return KW_SWITCHSTR;
  }
  for (const Word& w : kWords) {
    if (word == w.text) {
      if (w.isKeyword)
        value->i = gScan.line;
      else if (w.token == INTCONST)
        value->u = U32(w.value);
      else
        value->i = w.value;
      return w.token;
    }
  }
  value->s = StringTable->insert(word.c_str());
  return IDENT;
}

// "$" or "%": variable, illegal token, or an operator.
int scanSigil(CS_STYPE* value, int sigil) {
  int c = peek(1);
  if (c == '=') {
    gScan.cur += 2;
    value->i = sigil == '$' ? T_STREQ : T_MODASN;
    return sigil == '$' ? T_STREQ : T_MODASN;
  }
  if (isLetter(c)) {
    size_t n = nameColonRun(1);
    std::string name = take(n);
    value->s = StringTable->insert(name.c_str());
    return VAR;
  }
  // Digits running into a letter, as in "%1ab", are swallowed whole as one illegal token. With
  // digits alone only the sigil is consumed, so "%5" is the operator "%" and then the number 5.
  if (isDigit(c)) {
    size_t n = 1;
    while (isDigit(peek(n))) n++;
    if (isLetter(peek(n))) {
      gScan.cur += nameColonRun(n);
      return ILLEGAL;
    }
  }
  gScan.cur++;
  if (sigil == '%') {
    value->i = '%';
    return '%';
  }
  return ILLEGAL;
}

// Joins doc lines that follow each other, with empty lines between them, into one token. A line
// starting with a space ends the block, because docPiece wants its slashes at the very start.
int scanDocComment(CS_STYPE* value, size_t first) {
  size_t n = first;
  for (;;) {
    if (peek(n) == '\n') {
      n++;
      continue;
    }
    size_t piece = docPiece(n);
    if (!piece) break;
    n += piece;
  }
  std::string raw = take(n);
  std::string text;
  for (size_t i = 0; i < raw.size();) {
    if (raw.compare(i, 3, "///") == 0) {
      i += 3;
      continue;
    }
    // The whole block was taken in one go, past the newline branch of CSNextToken, so its lines
    // have to be counted here.
    if (raw[i] == '\n') gScan.line++;
    if (raw[i] != '\r') text.push_back(raw[i]);
    i++;
  }
  value->str = copyToCompilerMemory(text);
  return DOCBLOCK;
}

// Returns 0 after reporting when the text ends inside the comment.
bool skipBlockComment() {
  gScan.cur += 2;
  for (;;) {
    int c = peek();
    if (c < 0) {
      CSError("unexpected end of file found in comment");
      return false;
    }
    gScan.cur++;
    if (c == '\n') gScan.line++;
    if (c == '*' && peek() == '/') {
      gScan.cur++;
      return true;
    }
  }
}

struct Op {
  const char* text;
  int token;
};

// Operators of two and three characters, longest first for each start.
const Op kOps[] = {
    {"!$=", T_STRNE}, {"<<=", T_SLASN}, {">>=", T_SRASN}, {"-->", T_ARROWREC}, {"==", T_EQ},
    {"!=", T_NE},     {">=", T_GE},     {"<=", T_LE},     {"&&", T_AND},      {"||", T_OR},
    {"::", T_COLONCOLON}, {"--", T_MINUSMINUS}, {"++", T_PLUSPLUS}, {"<<", T_SHL}, {">>", T_SHR},
    {"+=", T_PLUSASN}, {"-=", T_MINUSASN}, {"*=", T_MULASN}, {"/=", T_DIVASN}, {"&=", T_ANDASN},
    {"^=", T_XORASN}, {"|=", T_ORASN},  {"->", T_ARROW},
};

const char kSingles[] = "?[]()+-*/<>|.!:;{},&%^~=";

// Called only between tokens, because the scan helpers hold offsets relative to cur. The threshold
// saves moving the rest of the buffer for every token.
void compactBuffer() {
  if (gScan.cur > 65536) {
    gScan.buf.erase(0, gScan.cur);
    gScan.cur = 0;
  }
}

}  // namespace

// The order of the tests matters: doc comments before "//", comments before the "/" operators, and
// sigils and long operators before single characters. Blanks and comments go round the loop again;
// everything else returns.
S32 CSNextToken(CS_STYPE* value) {
  for (;;) {
    compactBuffer();
    int c = peek();
    if (c < 0) return 0;
    if (isSpace(c) || c == '\r') {
      gScan.cur++;
      continue;
    }
    if (c == '\n') {
      gScan.cur++;
      gScan.line++;
      continue;
    }
    if (c == '/') {
      // Tested first because "///" also begins like a plain comment. Four slashes are refused by
      // docPiece and end up in the branch below.
      if (size_t piece = docPiece(0)) return scanDocComment(value, piece);
      if (peek(1) == '/') {
        while (peek() >= 0 && peek() != '\n' && peek() != '\r') gScan.cur++;
        // The line break itself is left unread, so the newline branch above counts it.
        continue;
      }
      if (peek(1) == '*') {
        // Reads as the end of the text to the parser; what tells it from a normal end is the error
        // flag set by CSError.
        if (!skipBlockComment()) return 0;
        continue;
      }
    }
    if (c == '"') return scanString(value, '"', STRCONST);
    if (c == '\'') return scanString(value, '\'', TAGSTRCONST);
    if (c == '$' || c == '%') {
      if (c == '%' && peek(1) != '=' && !isLetter(peek(1)) && !isDigit(peek(1))) {
        gScan.cur++;
        value->i = '%';
        return '%';
      }
      return scanSigil(value, c);
    }
    // The first match wins, so "-->" has to stand before "--" and "<<=" before "<<".
    for (const Op& op : kOps) {
      size_t len = strlen(op.text);
      size_t i = 0;
      while (i < len && peek(i) == (unsigned char)op.text[i]) i++;
      if (i == len) {
        gScan.cur += len;
        value->i = op.token;
        return op.token;
      }
    }
    if (c == '@') {
      gScan.cur++;
      // The same token as NL, TAB and SPC, with 0 where those carry their character.
      value->i = 0;
      return CONCAT;
    }
    if (isLetter(c)) return scanWord(value);
    if (isDigit(c)) return scanNumber(value);
    // Consumed before the test, so an illegal byte still moves the scan on and cannot be met
    // twice.
    gScan.cur++;
    // strchr also finds the terminator of kSingles, hence the separate test for 0. A single
    // character is its own token kind.
    if (c != 0 && strchr(kSingles, c)) {
      value->i = c;
      return c;
    }
    return ILLEGAL;
  }
}

// Null and empty text are refused by the first test, as the terminator is no letter.
bool CSIsPlainName(const char* text) {
  if (!text || !isLetter((unsigned char)text[0])) return false;
  for (const char* p = text; *p; p++)
    if (!isNameChar((unsigned char)*p)) return false;
  for (const Word& w : kWords)
    if (std::strcmp(text, w.text) == 0) return false;
  return true;
}

StringTableEntry CSGetCurrentFile() { return gScan.fileName; }
S32 CSGetCurrentLine() { return gScan.line; }

// Keeps the pointer and copies nothing, so the text must stay alive while tokens are read and
// errors reported, since errorContext reads it too. Buffered bytes and the end mark are left for
// CSRestart.
void CSSetScanBuffer(const char* text, const char* fileName) {
  gScan.source = text ? text : "";
  gScan.fileName = fileName ? StringTable->insert(fileName) : nullptr;
  gScan.readPos = 0;
  gScan.line = 1;
}

// Leaves source, line and error flag alone. Without it, a scan that had reached its end would make
// the next text look empty.
void CSRestart() {
  gScan.buf.clear();
  gScan.buf.shrink_to_fit();
  gScan.cur = 0;
  gScan.sourceDone = false;
}

bool CSGetErrorFlag() { return gScan.errorFlag; }
void CSClearErrorFlag() { gScan.errorFlag = false; }

// ---------------------------------------------------------------------------

namespace {
U32 gErrorHash = 1000;
}  // namespace

void CSResetErrorHash() { gErrorHash = 1000; }

// ---------------------------------------------------------------------------

namespace {

// The text around the read position, with "##" on both sides of the byte
// there.
std::string errorContext() {
  const char* src = gScan.source;
  // This is where fetching stopped, not the scan position. As whole lines are fetched, the mark
  // usually stands at the start of the line after the one being scanned.
  const S32 pos = S32(gScan.readPos);
  S32 start = pos;
  // Goes back at least 256 bytes where there are that many, then to the nearest line start, but
  // never more than 1015.
  while (start > 0 && pos - start < 1015) {
    char c = src[start - 1];
    if ((c == '\n' || c == '\r') && pos - start > 256) break;
    start--;
  }
  std::string out(src + start, size_t(pos - start));
  out += "##";
  if (src[pos]) out += src[pos];
  out += "##";
  if (src[pos]) {
    S32 i = pos + 1;
    // What was gathered before the mark counts against the total: after a full 1015 bytes nothing
    // is added here.
    while (src[i] && i - pos <= 511 && out.size() < 1015) {
      char c = src[i];
      if ((c == '\n' || c == '\r') && i - pos > 256) break;
      out += c;
      i++;
    }
  }
  // Lone carriage returns read as line breaks.
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\r' && (i + 1 >= out.size() || out[i + 1] != '\n')) out[i] = '\n';
  return out;
}

}  // namespace

void CSError(const char* fmt, ...) {
  gScan.errorFlag = true;
  char message[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(message, sizeof(message), fmt, ap);
  va_end(ap);

  // Without a file name there is no context and no entry in $ScriptError; only the flag and the
  // message remain.
  if (!gScan.fileName) {
    Con::errorf("%s", message);
    return;
  }
  Con::errorf("%s Line: %d - %s", gScan.fileName, gScan.line, message);
  std::string context = errorContext();
  Con::warnf(">>> Advanced script error report.  Line %d.", gScan.line);
  Con::warnf(">>> Some error context, with ## on sides of error halt:");
  Con::errorf("%s", context.c_str());
  Con::warnf(">>> Error report complete.\n");

  CSRecordError(gScan.fileName, gScan.line);
}

void CSRecordError(const char* fileName, S32 line) {
  gScan.errorFlag = true;
  char buf[1024];
  std::string old = Con::getVariable("$ScriptError");
  if (!old.empty())
    snprintf(buf, sizeof(buf), "%s\n%s Line: %d - Syntax error.", old.c_str(), fileName ? fileName : "", line);
  else
    snprintf(buf, sizeof(buf), "%s Line: %d - Syntax error.", fileName ? fileName : "", line);
  Con::setVariable("$ScriptError", buf);
  // The counter moves with each recorded error, so the first after a reset stores 1000 and the
  // second 1001.
  snprintf(buf, sizeof(buf), "%u", gErrorHash++);
  Con::setVariable("$ScriptErrorHash", buf);
}


void CSRegisterParser() {
  ConsoleParser::addParser("cs", CSGetCurrentFile, CSGetCurrentLine, CSParse, CSRestart, CSSetScanBuffer, true);
}
