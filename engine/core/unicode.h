#pragma once
// Conversions between UTF-8, UTF-16 and UTF-32, limited to the Basic
// Multilingual Plane: surrogate code points and code points above 0xFFFF
// become U+FFFD, as does every malformed sequence. Converters always
// terminate their output and return the units written without the
// terminator; output that does not fit is cut.
#include <string>

#include "platform/types.h"

constexpr UTF32 kReplacementChar = 0xFFFD;

// `capacity` counts output units including the terminator.
U32 convertUTF8toUTF16(const UTF8* in, UTF16* out, U32 capacity);
U32 convertUTF8toUTF32(const UTF8* in, UTF32* out, U32 capacity);
// Encodes only while 3 bytes and the terminator still fit.
U32 convertUTF16toUTF8(const UTF16* in, UTF8* out, U32 capacity);
U32 convertUTF32toUTF8(const UTF32* in, UTF8* out, U32 capacity);
// Here `capacity` counts units without the terminator: `out` holds capacity + 1.
U32 convertUTF16toUTF32(const UTF16* in, UTF32* out, U32 capacity);
U32 convertUTF32toUTF16(const UTF32* in, UTF16* out, U32 capacity);

// Heap copies sized exactly to the result; free with delete[].
UTF16* createUTF16String(const UTF8* in);
UTF16* createUTF16String(const UTF32* in);
UTF8* createUTF8String(const UTF16* in);
UTF8* createUTF8String(const UTF32* in);
UTF32* createUTF32String(const UTF8* in);
UTF32* createUTF32String(const UTF16* in);

// One code point from a sequence; `unitsUsed` receives the units consumed.
UTF32 oneUTF8toUTF32(const UTF8* codepoint, U32* unitsUsed = nullptr);
UTF32 oneUTF16toUTF32(const UTF16* codepoint, U32* unitsUsed = nullptr);
UTF16 oneUTF32toUTF16(UTF32 codepoint);
// Writes 1 to 3 bytes (no terminator) and returns their number.
U32 oneUTF32toUTF8(UTF32 codepoint, UTF8* threeByteBuffer);

inline bool isAboveBMP(UTF32 codepoint) { return codepoint > 0xFFFF; }
inline bool isSurrogateRange(UTF32 codepoint) { return codepoint >= 0xD800 && codepoint <= 0xDFFF; }

U32 strlenUTF16(const UTF16* text);
U32 strlenUTF32(const UTF32* text);
// Unit-by-unit unsigned comparison of at most n units: -1, 0 or 1.
S32 strncmpUTF16(const UTF16* a, const UTF16* b, U32 n);
S32 strncmpUTF32(const UTF32* a, const UTF32* b, U32 n);

// The length of the well-formed UTF-8 character at text (overlong forms,
// surrogates and values past U+10FFFF are not), or 0.
U32 utf8SequenceLength(const UTF8* text);

// The bytes of the control character at text, or 0. A control character
// steers a terminal or recolours a line: a byte below 32, DEL, U+0080 to
// U+009F written as UTF-8 (two bytes), or a byte 0x80 to 0x9F that starts
// no well-formed character.
U32 controlCharLength(const UTF8* text);

// The text without its control characters. Nothing left can join into
// one: every byte 0x80 to 0x9F outside a well-formed character goes.
std::string stripControlChars(const char* text);

// The code point with index n (0-based) of a UTF-8 text, or its terminator
// when the text is shorter.
const UTF8* getNthCodepoint(const UTF8* text, U32 n);
