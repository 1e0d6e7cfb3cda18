#pragma once
// Number texts without printf and short number texts read without the C
// library: values cross between text and number on every call, return and
// field access, and the library routines dominated the script profiles.
#include <cmath>
#include <cstdio>

#include "platform/types.h"

namespace Con {

// "%d" of v into buf (room for 12 bytes); returns the length.
inline U32 formatIntText(char* buf, S32 v) {
  char tmp[12];
  U32 n = 0;
  U32 u = v < 0 ? 0u - U32(v) : U32(v);
  do {
    tmp[n++] = char('0' + u % 10);
    u /= 10;
  } while (u);
  U32 len = 0;
  if (v < 0) buf[len++] = '-';
  while (n) buf[len++] = tmp[--n];
  buf[len] = 0;
  return len;
}

// "%g" of v into buf of size bytes (at least 32); returns the length.
// Whole numbers below a million print their digits under "%g", so they take
// the integer path; everything else goes to the library.
inline U32 formatFloatText(char* buf, U32 size, F64 v) {
  if (v > -1e6 && v < 1e6) {
    S32 i = S32(v);
    if (F64(i) == v && (i != 0 || !std::signbit(v))) return formatIntText(buf, i);
  }
  int n = snprintf(buf, size, "%g", v);
  return n < 0 ? 0 : U32(n) >= size ? size - 1 : U32(n);
}

// A text that is exactly an optional '-' and one to nine decimal digits:
// its value, read as strtoll and strtod would. False for anything else.
inline bool readShortDecimal(const char* s, S32& value, bool& negative) {
  const char* p = s;
  negative = *p == '-';
  if (negative) ++p;
  U32 v = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > 9) return false;
    v = v * 10 + U32(*p - '0');
    ++p;
  }
  if (!digits || *p) return false;
  value = negative ? -S32(v) : S32(v);
  return true;
}

}  // namespace Con
