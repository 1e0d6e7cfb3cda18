/*
 * Wraps the C string routines and replaces them where the engine needs fixed behaviour: ASCII-only
 * case folding, bounded appends and formatting, clamped number parsing, and conversion between
 * UTF-8 and UTF-16. Comparisons and number parsing accept null text, but the plain copy, search
 * and UTF-16 length routines use their pointers unchecked. strTok keeps its place in a global
 * between calls; the other routines hold no state of their own.
 */
#include "platform/platformString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/logSink.h"
#include "platform/platformMemory.h"

namespace Platform {

namespace {

// Comparisons and lengths read a null text as the empty one.
inline const U8* bytesOf(const char* s) { return reinterpret_cast<const U8*>(s ? s : ""); }

inline U8 lowerAscii(U8 c) { return (c >= 'A' && c <= 'Z') ? U8(c - 'A' + 'a') : c; }

// Fills dst (capacity `size`) from its current length with the texts of `args`
// up to a null one, stopping at size - 1 bytes, and terminates it.
void appendTexts(char* dst, size_t size, size_t len, va_list args) {
  // The caller must end the list with a null char pointer, or va_arg reads beyond the arguments.
  // With size 6 and "abc" present, adding "de" and "f" gives "abcde": the last byte is kept for
  // the terminator.
  for (const char* s = va_arg(args, const char*); s; s = va_arg(args, const char*)) {
    while (*s && len + 1 < size) dst[len++] = *s++;
    if (len + 1 >= size) break;
  }
  dst[len] = 0;
}

// ---- UTF-8 decoding and encoding for the wide conversions ----
constexpr U32 Replacement = 0xFFFD;

// Decodes one code point from s, advancing it; malformed input gives U+FFFD
// and consumes one byte.
U32 decodeUTF8(const U8*& s) {
  // The lead byte gives the sequence length and the smallest value that length may encode. For C3
  // A9, c starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
  U32 c = *s++;
  if (c < 0x80) return c;
  U32 extra;
  U32 minimum;
  if ((c & 0xE0) == 0xC0) { extra = 1; c &= 0x1F; minimum = 0x80; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; c &= 0x0F; minimum = 0x800; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; c &= 0x07; minimum = 0x10000; }
  else return Replacement;
  // Reading ahead through p leaves s just after the lead byte until the whole sequence is
  // accepted, so decoding resumes at the very next byte after an error.
  const U8* p = s;
  for (U32 i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return Replacement;  // also stops at the terminator
    c = (c << 6) | (p[i] & 0x3F);
  }
  // Rejects overlong forms, values past the Unicode range and surrogates. C1 81 would decode to
  // 0x41, below the minimum of 0x80, so it is refused.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Replacement;
  s = p + extra;
  return c;
}

// Returns the number of bytes written and adds no terminator. U+20AC takes the three-byte branch
// and gives E2 82 AC.
U32 encodeUTF8(U32 c, char out[4]) {
  if (c < 0x80) { out[0] = char(c); return 1; }
  if (c < 0x800) {
    out[0] = char(0xC0 | (c >> 6));
    out[1] = char(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (c >> 18));
  out[1] = char(0x80 | ((c >> 12) & 0x3F));
  out[2] = char(0x80 | ((c >> 6) & 0x3F));
  out[3] = char(0x80 | (c & 0x3F));
  return 4;
}

// Where strTok(nullptr, ...) resumes, null when no text is left. There is one for the whole
// process, so two texts cannot be split in alternation.
char* gTokenPosition = nullptr;

// True when the scan format has a string conversion ("%s", "%[...]") without a
// field width, which could write past any fixed buffer.
bool hasUnboundedStringConversion(const char* format) {
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    bool suppressed = *p == '*';
    if (suppressed) ++p;
    bool width = false;
    while (*p >= '0' && *p <= '9') ++p, width = true;
    while (*p && std::strchr("hlLqjzt", *p)) ++p;
    // "%*s" stores nothing and "%15s" is bounded, so both pass. The width excludes the terminator:
    // "%15s" needs 16 bytes, which the caller must provide.
    if ((*p == 's' || *p == '[') && !width && !suppressed) return true;
    // After a trailing "%", p is already on the terminator, and the loop's ++p would step beyond
    // it.
    if (!*p) break;
  }
  return false;
}

}  // namespace

// ---- lengths, copies, appends ----

U32 strLen(const char* s) { return s ? U32(std::strlen(s)) : 0; }

// Counts 16-bit units, so a surrogate pair counts as two.
U32 strLenUTF16(const UTF16* s) {
  U32 n = 0;
  while (s[n]) ++n;
  return n;
}

char* strCpy(char* dst, const char* src) { return std::strcpy(dst, src); }

// As with strncpy, no terminator is written when src has n or more characters.
char* strNCpy(char* dst, const char* src, size_t n) { return std::strncpy(dst, src, n); }

char* strCat(char* dst, const char* src) { return std::strcat(dst, src); }

// n limits what is taken from src, not the size of dst; up to n + 1 bytes are written after the
// present text.
char* strNCat(char* dst, const char* src, size_t n) { return std::strncat(dst, src, n); }

char* strCatList(char* dst, size_t size, ...) {
  if (!dst || size == 0) return dst;
  va_list args;
  va_start(args, size);
  appendTexts(dst, size, 0, args);
  va_end(args);
  return dst;
}

char* strAppendList(char* dst, size_t size, ...) {
  if (!dst || size == 0) return dst;
  // strnlen keeps the search inside the buffer even when it holds no terminator.
  size_t len = strnlen(dst, size);
  if (len >= size) return dst;  // present text already fills the bound
  va_list args;
  va_start(args, size);
  appendTexts(dst, size, len, args);
  va_end(args);
  return dst;
}

// ---- comparisons ----

S32 strCmp(const char* a, const char* b) {
  const U8* pa = bytesOf(a);
  const U8* pb = bytesOf(b);
  while (*pa && *pa == *pb) ++pa, ++pb;
  // The bytes are compared as unsigned, so non-ASCII UTF-8 text sorts after ASCII.
  return *pa == *pb ? 0 : (*pa < *pb ? -1 : 1);
}

S32 strCmpUTF16(const UTF16* a, const UTF16* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

S32 strNICmp(const char* a, const char* b, size_t n) {
  const U8* pa = bytesOf(a);
  const U8* pb = bytesOf(b);
  for (size_t i = 0; i < n; ++i) {
    U8 ca = lowerAscii(pa[i]);
    U8 cb = lowerAscii(pb[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both texts ended together. Stopping here is what lets strICmp pass an unlimited count.
    if (!ca) break;
  }
  return 0;
}

S32 strICmp(const char* a, const char* b) { return strNICmp(a, b, size_t(-1)); }

S32 strNCmp(const char* a, const char* b, size_t n) {
  const U8* pa = bytesOf(a);
  const U8* pb = bytesOf(b);
  for (size_t i = 0; i < n; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    if (!pa[i]) break;
  }
  return 0;
}

// ---- case and searching ----

char* strUpr(char* s) {
  for (char* p = s; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
  return s;
}

char* strLwr(char* s) {
  for (char* p = s; *p; ++p) *p = char(lowerAscii(U8(*p)));
  return s;
}

const char* strChr(const char* s, S32 c) { return std::strchr(s, c); }
char* strChr(char* s, S32 c) { return std::strchr(s, c); }
const char* strRChr(const char* s, S32 c) { return std::strrchr(s, c); }
char* strRChr(char* s, S32 c) { return std::strrchr(s, c); }
const char* strStr(const char* s, const char* pattern) { return std::strstr(s, pattern); }
char* strStr(char* s, const char* pattern) { return std::strstr(s, pattern); }
U32 strSpn(const char* s, const char* accept) { return U32(std::strspn(s, accept)); }
U32 strCSpn(const char* s, const char* reject) { return U32(std::strcspn(s, reject)); }

// Overwrites the delimiter after each token with a terminator, so the text must be writable and
// stay alive between calls. Runs of delimiters count as one: "a,,b" split at "," gives "a", "b",
// then null.
char* strTok(char* s, const char* delims) {
  if (s) gTokenPosition = s;
  if (!gTokenPosition) return nullptr;
  char* start = gTokenPosition + std::strspn(gTokenPosition, delims);
  if (!*start) {
    gTokenPosition = nullptr;
    return nullptr;
  }
  char* end = start + std::strcspn(start, delims);
  if (*end) {
    *end = 0;
    gTokenPosition = end + 1;
  } else {
    gTokenPosition = nullptr;
  }
  return start;
}

// Swaps single bytes, so a multi-byte UTF-8 character would come out scrambled; itoa uses it on
// digits and a sign.
char* strReverse(char* s) {
  size_t n = std::strlen(s);
  for (size_t i = 0; i < n / 2; ++i) {
    char t = s[i];
    s[i] = s[n - 1 - i];
    s[n - 1 - i] = t;
  }
  return s;
}

// The copy comes from memAlloc, so it is released with memFree.
char* strDup(const char* s, const char* file, U32 line) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* copy = static_cast<char*>(memAlloc(n, file, line));
  if (copy) std::memcpy(copy, s, n);
  return copy;
}

// ---- character classes ----

bool isDigit(S32 c) { return c >= '0' && c <= '9'; }
bool isAlpha(S32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(S32 c) { return isAlpha(c) || isDigit(c); }
bool isSpace(S32 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ---- conversions ----

S32 atoi(const char* s) {
  if (!s) return 0;
  // Parsing in 64 bits makes values beyond 32 bits visible to the clamps: "3000000000" gives
  // 2147483647.
  long long v = std::strtoll(s, nullptr, 10);
  if (v > S32_MAX) return S32_MAX;
  if (v < S32_MIN) return S32_MIN;
  return S32(v);
}

F32 atof(const char* s) {
  if (!s) return 0.0f;
  // Only decimal forms are numbers here: the C library would also read hex
  // floats, "inf" and "nan", which would make words like "info" true.
  const char* p = s;
  while (isSpace(U8(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  // Accepts "-.5" and "7", but gives 0 for "." and "info".
  if (!isDigit(U8(*p)) && !(*p == '.' && isDigit(U8(p[1])))) return 0.0f;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 0.0f;  // reads as the decimal 0
  // Converts from s rather than p, so that the sign skipped above still counts.
  return F32(std::strtod(s, nullptr));
}

bool atob(const char* s) {
  if (!s) return false;
  if (strICmp(s, "true") == 0) return true;
  // Any nonzero number is true, so "0.5" is true while "0", "yes" and "false" are not.
  return atof(s) != 0.0f;
}

U32 itoa(S32 value, char* dst) {
  // Work on the magnitude as unsigned so the most negative value has one.
  U32 magnitude = value < 0 ? 0u - U32(value) : U32(value);
  // Digits are produced lowest first and reversed at the end: -42 is built as "24-". dst needs up
  // to 12 bytes, for "-2147483648" and its terminator.
  U32 len = 0;
  do {
    dst[len++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) dst[len++] = '-';
  dst[len] = 0;
  strReverse(dst);
  return len;
}

// ---- formatting ----

S32 vsprintf(char* dst, size_t size, const char* format, va_list args) {
  if (!dst || size == 0) return 0;
  if (!format) {
    dst[0] = 0;
    return 0;
  }
  int n = std::vsnprintf(dst, size, format, args);
  if (n < 0) {
    dst[0] = 0;
    return 0;
  }
  // vsnprintf reports the length it wanted; the result here is the length stored. "hello" in 4
  // bytes leaves "hel" and returns 3.
  return size_t(n) < size ? S32(n) : S32(size - 1);
}

S32 sprintf(char* dst, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  S32 n = vsprintf(dst, size, format, args);
  va_end(args);
  return n;
}

S32 sscanf(const char* text, const char* format, ...) {
  if (!text || !format) return 0;
  // A "%" not directly followed by another "%" counts as one conversion.
  S32 conversions = 0;
  for (const char* p = format; *p; ++p)
    if (*p == '%' && p[1] != '%') ++conversions;
  if (conversions > MaxScanConversions) return 0;
  if (hasUnboundedStringConversion(format)) {
    Log::errorf("Platform::sscanf - string conversion without a field width in \"%s\"", format);
    return 0;
  }
  va_list args;
  va_start(args, format);
  int n = std::vsscanf(text, format, args);
  va_end(args);
  // vsscanf gives a negative result when the input ends before the first conversion; callers see
  // that as 0 conversions.
  return n < 0 ? 0 : S32(n);
}

S32 vprintf(const char* format, va_list args) { return S32(std::vprintf(format, args)); }

S32 printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  S32 n = vprintf(format, args);
  va_end(args);
  return n;
}

void flushStdout() { std::fflush(stdout); }
void flushStderr() { std::fflush(stderr); }

void qsort(void* base, U32 count, U32 elemSize, int (*compare)(const void*, const void*)) {
  if (count > 1) std::qsort(base, count, elemSize, compare);
}

// ---- wide conversions ----

char* wideToUTF8(const UTF16* src, char* dst, U32 size) {
  if (!src || !dst || size == 0) return nullptr;
  U32 len = 0;
  for (U32 i = 0; src[i]; ++i) {
    U32 c = src[i];
    // Joins a surrogate pair: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Looking
    // at src[i + 1] stays in bounds, as src[i] is not the terminator.
    if (c >= 0xD800 && c <= 0xDBFF && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = Replacement;
    }
    char bytes[4];
    U32 n = encodeUTF8(c, bytes);
    // One byte stays reserved for the terminator. With size 4, "a" followed by a three-byte
    // character keeps only "a", since 1 + 3 exceeds 3.
    if (len + n > size - 1) break;  // never split a character
    std::memcpy(dst + len, bytes, n);
    len += n;
  }
  dst[len] = 0;
  return dst;
}

UTF16* utf8ToWide(const char* src, UTF16* dst, U32 sizeInUnits) {
  if (!src || !dst || sizeInUnits == 0) return nullptr;
  const U8* s = reinterpret_cast<const U8*>(src);
  U32 len = 0;
  while (*s) {
    U32 c = decodeUTF8(s);
    if (c >= 0x10000) {
      // Both halves of a pair must fit, or neither is written.
      if (len + 2 > sizeInUnits - 1) break;
      c -= 0x10000;
      dst[len++] = UTF16(0xD800 + (c >> 10));
      dst[len++] = UTF16(0xDC00 + (c & 0x3FF));
    } else {
      if (len + 1 > sizeInUnits - 1) break;
      dst[len++] = UTF16(c);
    }
  }
  dst[len] = 0;
  return dst;
}

}  // namespace Platform

bool endsWithNoCase(const char* text, const char* tail) {
  size_t a = strlen(text), b = strlen(tail);
  // The length test comes first, so text + a - b cannot point before the text. An empty tail
  // matches every text.
  return a >= b && strcasecmp(text + a - b, tail) == 0;
}
