#pragma once
// Console types of the math values: each reads and prints its value as text
// of space-separated numbers.
#include "console/dynamicTypes.h"

DefineConsoleType(TypePoint2I)
DefineConsoleType(TypePoint2F)
DefineConsoleType(TypePoint3F)
DefineConsoleType(TypePoint4F)
DefineConsoleType(TypeRectI)
DefineConsoleType(TypeRectF)
DefineConsoleType(TypeMatrixPosition)
DefineConsoleType(TypeMatrixRotation)
DefineConsoleType(TypeBox3F)

// Reads up to `count` numbers from the front of `text`, as the C library's
// scanner reads "%d %d ..." or "%g %g ...": it stops at the first text that is
// not a number and leaves the rest of `out` alone. Returns how many it read.
S32 mScanInts(const char* text, S32* out, S32 count);
S32 mScanFloats(const char* text, F32* out, S32 count);
// Formats into a console return buffer of 256 bytes (at most 255 characters).
const char* mFormatResult(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One argument as an integer or float, 0 when it is not a number.
S32 mTextToInt(const char* text);
F32 mTextToFloat(const char* text);
