// Escape sequences of script strings, turned into bytes and back.
#include <cstdio>

#include "console/console.h"
#include "core/unicode.h"

namespace {

// "\c0" .. "\c9": the colour bytes.
constexpr char kColorBytes[10] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 14};

// Gives 0 to 15 for a digit of either case and -1 for anything else, including the terminator.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes four characters, moves the caller's pointer past them and adds no terminator: byte 31
// becomes \x1F.
void writeHexEscape(char*& out, unsigned char c) {
  static const char hex[] = "0123456789ABCDEF";
  *out++ = '\\';
  *out++ = 'x';
  *out++ = hex[c >> 4];
  *out++ = hex[c & 15];
}

}  // namespace

// Works in place: no escape yields more bytes than it takes up, so the write position never passes
// the read position. On a malformed \x or \c it returns false, with the text cut off just before
// that escape.
bool collapseEscape(char* buf) {
  if (!buf) return true;
  char* out = buf;
  const char* in = buf;
  while (*in) {
    if (*in != '\\') {
      *out++ = *in++;
      continue;
    }
    const char c = in[1];
    switch (c) {
      case 0:  // a trailing backslash escapes nothing
        in += 1;
        continue;
      case 'n': *out++ = '\n'; in += 2; break;
      case 'r': *out++ = '\r'; in += 2; break;
      case 't': *out++ = '\t'; in += 2; break;
      case 'x': {
        int hi = hexValue(in[2]);
        // The second digit is read only after a valid first one, so a text ending right after \x
        // is not read past its terminator. With \x41 the digits 4 and 1 give 4 * 16 + 1 = 65.
        int lo = hi < 0 ? -1 : hexValue(in[3]);
        if (lo < 0) {
          *out = 0;
          return false;
        }
        *out++ = char(hi * 16 + lo);
        in += 4;
        break;
      }
      case 'c': {
        const char d = in[2];
        char byte;
        if (d >= '0' && d <= '9')
          byte = kColorBytes[d - '0'];
        else if (d == 'r')
          byte = 15;
        else if (d == 'p')
          byte = 16;
        else if (d == 'o')
          byte = 17;
        else {
          *out = 0;
          return false;
        }
        // A text that starts with byte 1 reads as a tagged-string reference.
        if (byte == 1 && in == buf) *out++ = 2;
        *out++ = byte;
        in += 3;
        break;
      }
      // An unlisted escape keeps the character and drops the backslash, which covers quotes and
      // the backslash itself.
      default:
        *out++ = c;
        in += 2;
        break;
    }
  }
  *out = 0;
  return true;
}

// No size is checked: dest needs room for four characters per source byte, the length of a hex
// escape, plus the terminator. A null src gives empty text.
void expandEscape(char* dest, const char* src) {
  if (!dest) return;
  char* out = dest;
  for (const unsigned char* in = reinterpret_cast<const unsigned char*>(src ? src : ""); *in; ++in) {
    const unsigned char c = *in;
    switch (c) {
      case '\t': *out++ = '\\'; *out++ = 't'; continue;
      case '\n': *out++ = '\\'; *out++ = 'n'; continue;
      case '\r': *out++ = '\\'; *out++ = 'r'; continue;
      case '"': *out++ = '\\'; *out++ = '"'; continue;
      case '\'': *out++ = '\\'; *out++ = '\''; continue;
      case '\\': *out++ = '\\'; *out++ = '\\'; continue;
      case 15: *out++ = '\\'; *out++ = 'c'; *out++ = 'r'; continue;
      default: break;
    }
    // Control characters (core/unicode.h) are written out; other
    // well-formed UTF-8 characters pass whole, so their continuation bytes
    // are never taken for C1 controls.
    const U32 control = controlCharLength(reinterpret_cast<const char*>(in));
    // Colour bytes become their index in the table, so byte 11 is written as \c7; other control
    // bytes go on to the hex form.
    if (control == 1 && c < 32) {
      int color = -1;
      for (int i = 0; i < 10; ++i)
        if (kColorBytes[i] == char(c)) color = i;
      if (color >= 0) {
        *out++ = '\\';
        *out++ = 'c';
        *out++ = char('0' + color);
        continue;
      }
    }
    if (control) {
      // The loop stops on the character's last byte, because the outer loop's own step moves past
      // that one.
      for (U32 i = 1; i < control; ++i) writeHexEscape(out, *in++);
      writeHexEscape(out, *in);
      continue;
    }
    const U32 whole = utf8SequenceLength(reinterpret_cast<const char*>(in));
    for (U32 i = 1; i < whole; ++i) *out++ = char(*in++);
    *out++ = char(*in);
  }
  *out = 0;
}
