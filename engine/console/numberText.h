#pragma once
// Number texts without printf and short number texts read without the C
// library: values cross between text and number on every call, return and
// field access, and the library routines dominated the script profiles.
#include <cmath>
#include <cstdio>

#include "platform/types.h"

namespace Con {

// "%d" of v into buf (room for 12 bytes); returns the length. Two digits a
// step: ids, counters and indices are formatted on many calls.
inline U32 formatIntText(char* buf, S32 v) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char tmp[12];
  char* p = tmp + sizeof tmp;
  U32 u = v < 0 ? 0u - U32(v) : U32(v);
  while (u >= 100) {
    U32 r = u % 100;
    u /= 100;
    p -= 2;
    p[0] = kPairs[r * 2];
    p[1] = kPairs[r * 2 + 1];
  }
  if (u >= 10) {
    p -= 2;
    p[0] = kPairs[u * 2];
    p[1] = kPairs[u * 2 + 1];
  } else {
    *--p = char('0' + u);
  }
  U32 len = 0;
  if (v < 0) buf[len++] = '-';
  U32 n = U32(tmp + sizeof tmp - p);
  for (U32 i = 0; i < n; ++i) buf[len + i] = p[i];
  len += n;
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
