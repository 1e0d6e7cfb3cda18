/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and finds character and control boundaries in
 * UTF-8. The single-character functions decode and encode, replacing malformed input and code
 * points outside the BMP; the convert functions loop over them into a caller's buffer, and the
 * create functions wrap those loops with scratch memory and a heap copy. Because of the BMP rule a
 * character takes one UTF-16 unit and at most three UTF-8 bytes on output, and the buffer sizes
 * rely on that.
 */
#include "core/unicode.h"

#include <cstring>

#include "core/frameAllocator.h"

namespace {
// Sequence length by lead byte / 2; 0 marks bytes that cannot lead.
constexpr U8 kSequenceLength[128] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x00-0x3F
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x40-0x7F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x80-0xBF
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6, 0,  // 0xC0-0xFF
};
// Indexed by sequence length: the bits of the lead byte that belong to the code point. A lead of
// 0xE2 has length 3 and keeps 0x02.
constexpr U8 kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
// Smallest code point that needs a sequence of each length: anything lower
// is an overlong form.
constexpr UTF32 kMinForLength[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

inline bool isContinuation(U8 b) { return (b & 0xC0) == 0x80; }

// BMP rule shared by every decoding path.
inline UTF32 keepBMP(UTF32 c) { return (isSurrogateRange(c) || isAboveBMP(c)) ? kReplacementChar : c; }

template <class T>
U32 unitLength(const T* text) {
  U32 n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

template <class T>
S32 unitCompare(const T* a, const T* b, U32 n) {
  for (U32 i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // Equal so far and both ended, so nothing past the terminators is read even when n is larger.
    if (!a[i]) return 0;
  }
  return 0;
}

// Heap copy of a converted scratch result, terminator included.
template <class T>
T* heapCopy(const T* src, U32 count) {
  // The caller owns the result and releases it with delete[].
  T* out = new T[count + 1];
  memcpy(out, src, size_t(count) * sizeof(T));
  out[count] = 0;
  return out;
}
}  // namespace

UTF32 oneUTF8toUTF32(const UTF8* codepoint, U32* unitsUsed) {
  const U8* p = reinterpret_cast<const U8*>(codepoint);
  U32 used = 1;
  UTF32 value;
  const U8 lead = p[0];
  if (lead < 0x80) {
    value = lead;
  } else {
    const U32 length = kSequenceLength[lead >> 1];
    value = kReplacementChar;
    if (length >= 2) {
      UTF32 v = lead & kLeadMask[length];
      U32 i = 1;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. The terminator is
      // no continuation byte, so a sequence cut off by the end of the text stops the loop there.
      for (; i < length && isContinuation(p[i]); ++i) v = (v << 6) | (p[i] & 0x3F);
      // A broken sequence leaves used at 1, so decoding resumes at the very next byte and a valid
      // character after the damage is not swallowed. Overlong and non-BMP forms are well delimited
      // and are consumed whole as one replacement.
      if (i == length) {
        used = length;
        // Overlong forms are refused, so a byte value such as '/' or a 0 can
        // only ever be read from its one-byte form.
        value = v < kMinForLength[length] ? kReplacementChar : keepBMP(v);
      }
    }
  }
  if (unitsUsed) *unitsUsed = used;
  return value;
}

UTF32 oneUTF16toUTF32(const UTF16* codepoint, U32* unitsUsed) {
  const UTF16 first = codepoint[0];
  U32 used = 1;
  UTF32 value;
  if ((first & 0xFC00) == 0xD800) {
    // Reading one unit ahead stays inside terminated text: after a final high surrogate this is
    // the 0, which is not a low surrogate.
    const UTF16 second = codepoint[1];
    if ((second & 0xFC00) == 0xDC00) {
      used = 2;
      // A valid pair lies above the BMP, so it becomes one replacement character while both units
      // are consumed.
      value = keepBMP(0x10000 + ((UTF32(first & 0x3FF) << 10) | (second & 0x3FF)));
    } else {
      value = kReplacementChar;
    }
  } else if ((first & 0xFC00) == 0xDC00) {
    value = kReplacementChar;
  } else {
    value = first;
  }
  if (unitsUsed) *unitsUsed = used;
  return value;
}

UTF16 oneUTF32toUTF16(UTF32 codepoint) { return UTF16(keepBMP(codepoint)); }

U32 oneUTF32toUTF8(UTF32 codepoint, UTF8* out) {
  UTF32 v = keepBMP(codepoint);
  U8* b = reinterpret_cast<U8*>(out);
  if (v < 0x80) {
    b[0] = U8(v);
    return 1;
  }
  const U32 bytes = v < 0x800 ? 2 : 3;
  // Fills from the last byte back, six bits at a time, and the lead byte takes what is left:
  // 0x20AC gives AC, 82, then E2. At most three bytes are written, with no terminator.
  for (U32 i = bytes - 1; i > 0; --i) {
    b[i] = U8(0x80 | (v & 0x3F));
    v >>= 6;
  }
  b[0] = U8(v | (bytes == 2 ? 0xC0 : 0xE0));
  return bytes;
}

U32 convertUTF8toUTF16(const UTF8* in, UTF16* out, U32 capacity) {
  if (!out || capacity == 0) return 0;
  U32 written = 0;
  while (in && *in && written < capacity) {
    U32 used;
    out[written++] = UTF16(oneUTF8toUTF32(in, &used));
    in += used;
  }
  // The capacity includes the terminator. The loop may fill every unit, and then the last one
  // gives way to the 0: with capacity 4, "abcdef" becomes "abc" and 3 is returned.
  const U32 result = written < capacity - 1 ? written : capacity - 1;
  out[result] = 0;
  return result;
}

U32 convertUTF8toUTF32(const UTF8* in, UTF32* out, U32 capacity) {
  if (!out || capacity == 0) return 0;
  U32 written = 0;
  while (in && *in && written < capacity) {
    U32 used;
    out[written++] = oneUTF8toUTF32(in, &used);
    in += used;
  }
  const U32 result = written < capacity - 1 ? written : capacity - 1;
  out[result] = 0;
  return result;
}

U32 convertUTF16toUTF8(const UTF16* in, UTF8* out, U32 capacity) {
  if (!out || capacity == 0) return 0;
  U32 pos = 0;
  // Goes on only while three bytes and the terminator still fit, whatever the next character
  // needs, so no character is cut in half. With capacity 5, "abc" stops after "ab"; 3 bytes per
  // input unit plus 1 is always enough. The sum is 64-bit so it cannot wrap.
  while (in && *in && U64(pos) + 3 < capacity) {
    U32 used;
    pos += oneUTF32toUTF8(oneUTF16toUTF32(in, &used), out + pos);
    in += used;
  }
  out[pos] = 0;  // pos + 3 < capacity held before the last write
  return pos;
}

U32 convertUTF32toUTF8(const UTF32* in, UTF8* out, U32 capacity) {
  if (!out || capacity == 0) return 0;
  U32 pos = 0;
  while (in && *in && U64(pos) + 3 < capacity) {
    pos += oneUTF32toUTF8(*in, out + pos);
    ++in;
  }
  out[pos] = 0;
  return pos;
}

U32 convertUTF16toUTF32(const UTF16* in, UTF32* out, U32 capacity) {
  // Here the capacity leaves out the terminator, which may land at out[capacity], so the buffer
  // needs one unit more than the number passed.
  if (!out) return 0;
  U32 written = 0;
  while (in && *in && written < capacity) {
    U32 used;
    out[written++] = oneUTF16toUTF32(in, &used);
    in += used;
  }
  out[written] = 0;
  return written;
}

U32 convertUTF32toUTF16(const UTF32* in, UTF16* out, U32 capacity) {
  if (!out) return 0;
  U32 written = 0;
  while (in && *in && written < capacity) out[written++] = oneUTF32toUTF16(*in++);
  out[written] = 0;
  return written;
}

// The heap copies convert through frame scratch sized for the worst case.
UTF16* createUTF16String(const UTF8* in) {
  // Each decoded character uses at least one byte, so the byte count plus a terminator is enough.
  // A null input gives an empty string, not null.
  const U32 cap = U32(in ? strlen(in) : 0) + 1;
  FrameTemp<UTF16> scratch(cap);
  return heapCopy<UTF16>(scratch, convertUTF8toUTF16(in, scratch, cap));
}

UTF16* createUTF16String(const UTF32* in) {
  const U32 len = strlenUTF32(in);
  FrameTemp<UTF16> scratch(len + 1);
  return heapCopy<UTF16>(scratch, convertUTF32toUTF16(in, scratch, len));
}

UTF8* createUTF8String(const UTF16* in) {
  // Three bytes per unit plus the terminator, the amount the loop in convertUTF16toUTF8 needs to
  // take every unit: 4 units ask for 13 bytes.
  const U32 cap = 3 * strlenUTF16(in) + 1;
  FrameTemp<UTF8> scratch(cap);
  return heapCopy<UTF8>(scratch, convertUTF16toUTF8(in, scratch, cap));
}

UTF8* createUTF8String(const UTF32* in) {
  const U32 cap = 3 * strlenUTF32(in) + 1;
  FrameTemp<UTF8> scratch(cap);
  return heapCopy<UTF8>(scratch, convertUTF32toUTF8(in, scratch, cap));
}

UTF32* createUTF32String(const UTF8* in) {
  const U32 cap = U32(in ? strlen(in) : 0) + 1;
  FrameTemp<UTF32> scratch(cap);
  return heapCopy<UTF32>(scratch, convertUTF8toUTF32(in, scratch, cap));
}

UTF32* createUTF32String(const UTF16* in) {
  const U32 len = strlenUTF16(in);
  FrameTemp<UTF32> scratch(len + 1);
  return heapCopy<UTF32>(scratch, convertUTF16toUTF32(in, scratch, len));
}

U32 strlenUTF16(const UTF16* text) { return unitLength(text); }
U32 strlenUTF32(const UTF32* text) { return unitLength(text); }
S32 strncmpUTF16(const UTF16* a, const UTF16* b, U32 n) { return unitCompare(a, b, n); }
S32 strncmpUTF32(const UTF32* a, const UTF32* b, U32 n) { return unitCompare(a, b, n); }

const UTF8* getNthCodepoint(const UTF8* text, U32 n) {
  const U8* p = reinterpret_cast<const U8*>(text);
  for (U32 seen = 0; *p && seen < n;) {
    ++p;
    // Counts a character on arriving at the next non-continuation byte. In 61 C3 A9 62, n = 2
    // steps over C3 A9 and returns the 62. The terminator counts as well, so an n past the end
    // returns a pointer to it.
    if (!isContinuation(*p)) ++seen;
  }
  return reinterpret_cast<const UTF8*>(p);
}

U32 utf8SequenceLength(const UTF8* text) {
  const U8* p = reinterpret_cast<const U8*>(text);
  const U8 c = p[0];
  auto cont = [](U8 b) { return (b & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // The second byte has a narrower range after some leads: E0 and F0 exclude overlong forms, ED
    // excludes surrogates and F4 excludes values above 0x10FFFF. The tests stop at the first
    // failure, so a terminator is never passed.
    const U8 lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return p[1] >= lo && p[1] <= hi && cont(p[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const U8 lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]) ? 4 : 0;
  }
  // Also reached for ASCII, so 0 does not mean malformed; stripControlChars() then takes a single
  // byte.
  return 0;
}

U32 controlCharLength(const UTF8* text) {
  const U8* p = reinterpret_cast<const U8*>(text);
  const U8 c = p[0];
  if (c == 0) return 0;
  // Tabs and line ends are controls here too, so stripping joins lines: "a", tab, "b" becomes
  // "ab".
  if (c < 0x20 || c == 0x7F) return 1;
  // The two-byte encoding of U+0080 to U+009F.
  if (c == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) return 2;
  // A continuation byte that belongs to no character.
  if (c >= 0x80 && c <= 0x9F) return 1;
  return 0;
}

std::string stripControlChars(const char* text) {
  std::string kept;
  if (!text) return kept;
  for (const char* p = text; *p;) {
    if (U32 control = controlCharLength(p)) {
      p += control;
      continue;
    }
    // A well-formed character passes whole, so its continuation bytes are
    // never taken for controls.
    const U32 whole = utf8SequenceLength(p);
    // C3 89 is kept as a pair although 89 alone would count as a control. In a cut-off E2 89 the
    // E2 is kept as a single byte and the 89 is then dropped.
    kept.append(p, whole ? whole : 1);
    p += whole ? whole : 1;
  }
  return kept;
}
