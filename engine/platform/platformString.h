#pragma once
// The engine's string, character-class, conversion and formatting routines.
// Everything above the platform layer uses these instead of the C library, so
// comparisons, number parsing and bounded formatting behave the same
// everywhere. Character classes and number formats are those of the "C"
// locale; no locale is ever set.
#include <cstdarg>
#include <cstddef>

#include "platform/types.h"

namespace Platform {

// ---- lengths, copies, appends ------------------------------------------
U32 strLen(const char* s);  // 0 for null
U32 strLenUTF16(const UTF16* s);  // in 16-bit units
char* strCpy(char* dst, const char* src);
// Copies at most n bytes and pads the rest with zeros; the result is not
// terminated when the source fills the bound.
char* strNCpy(char* dst, const char* src, size_t n);
char* strCat(char* dst, const char* src);
// Appends at most n bytes of src, always terminating.
char* strNCat(char* dst, const char* src, size_t n);
// dst becomes the concatenation of the texts up to a null argument, cut to
// size - 1 bytes and always terminated (nothing is written when size is 0).
char* strCatList(char* dst, size_t size, ...);
// The same, appended after dst's present text, which counts against size.
char* strAppendList(char* dst, size_t size, ...);

// ---- comparisons (a null text compares as the empty one) ------------------
// Unsigned bytes; -1, 0 or 1.
S32 strCmp(const char* a, const char* b);
S32 strCmpUTF16(const UTF16* a, const UTF16* b);
// Ignoring ASCII letter case (as lower case); negative, 0 or positive.
S32 strICmp(const char* a, const char* b);
S32 strNCmp(const char* a, const char* b, size_t n);
S32 strNICmp(const char* a, const char* b, size_t n);

// ---- case and searching ---------------------------------------------------
char* strUpr(char* s);  // in place, ASCII letters only
char* strLwr(char* s);
const char* strChr(const char* s, S32 c);
char* strChr(char* s, S32 c);
const char* strRChr(const char* s, S32 c);
char* strRChr(char* s, S32 c);
const char* strStr(const char* s, const char* pattern);
char* strStr(char* s, const char* pattern);
U32 strSpn(const char* s, const char* accept);
U32 strCSpn(const char* s, const char* reject);
// Tokeniser with one process-wide position: not re-entrant and not for use
// from more than one thread.
char* strTok(char* s, const char* delims);
char* strReverse(char* s);
// A memAlloc copy of the text (null for null); free it with memFree.
char* strDup(const char* s, const char* file = nullptr, U32 line = 0);

// ---- character classes ("C" locale; bytes 128-255 belong to no class) -----
bool isAlnum(S32 c);
bool isAlpha(S32 c);
bool isDigit(S32 c);
bool isSpace(S32 c);

// ---- conversions ----------------------------------------------------------
// Leading blanks, optional sign, decimal digits; 0 when there are none.
// Values beyond the 32-bit range are clamped.
S32 atoi(const char* s);
// The leading decimal number narrowed to 32 bits; 0 when there is none.
F32 atof(const char* s);
// "true" in any letter case, else a number that is not zero.
bool atob(const char* s);
// Signed decimal text of value into dst (12 bytes suffice); returns its length.
U32 itoa(S32 value, char* dst);

// ---- formatting -------------------------------------------------------------
// C formatting that never writes more than size bytes: the text is cut to
// size - 1 bytes and always terminated. Returns the bytes written without the
// terminator. A null %s argument is written as "(null)".
S32 sprintf(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
S32 vsprintf(char* dst, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
// C scanning with at most 20 conversions; a format with more scans nothing
// and returns 0. Returns the number of fields assigned (never negative);
// results not assigned keep their values. A "%s" or "%[" conversion without a
// field width could overrun its buffer: such a format is refused (error, 0).
S32 sscanf(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
constexpr S32 MaxScanConversions = 20;
S32 printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
S32 vprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void flushStdout();
void flushStderr();

void qsort(void* base, U32 count, U32 elemSize, int (*compare)(const void*, const void*));
// Unstable in-place sort; the same as qsort.
inline void sortArray(void* base, U32 count, U32 elemSize, int (*compare)(const void*, const void*)) {
  qsort(base, count, elemSize, compare);
}

// UTF-16 <-> UTF-8 of a whole text, cut at the last whole character that fits
// in size - 1 bytes (units) and terminated. Unpaired surrogates and malformed
// bytes become U+FFFD. Null when nothing can be written (null text or
// destination, or size 0).
char* wideToUTF8(const UTF16* src, char* dst, U32 size);
UTF16* utf8ToWide(const char* src, UTF16* dst, U32 sizeInUnits);

}  // namespace Platform

// Texts that may be null.
inline const char* orEmpty(const char* s) { return s ? s : ""; }
inline bool isEmpty(const char* s) { return !s || !*s; }
// Whether text ends with tail, letter case aside.
bool endsWithNoCase(const char* text, const char* tail);
