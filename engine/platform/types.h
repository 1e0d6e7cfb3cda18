#pragma once
// Fixed-width basic types used across the engine.
#include <cstddef>
#include <cstdint>

typedef int8_t S8;
typedef uint8_t U8;
typedef int16_t S16;
typedef uint16_t U16;
typedef int32_t S32;
typedef uint32_t U32;
typedef int64_t S64;
typedef uint64_t U64;
typedef float F32;
typedef double F64;

typedef char UTF8;
typedef uint16_t UTF16;
typedef uint32_t UTF32;

// An interned string: equal texts share one pointer (see core/stringTable.h).
typedef const char* StringTableEntry;

constexpr U8 U8_MAX = 0xFF;
constexpr U16 U16_MAX = 0xFFFF;
constexpr U32 U32_MAX = 0xFFFFFFFFu;
constexpr S32 S32_MAX = 0x7FFFFFFF;
constexpr S32 S32_MIN = -S32_MAX - 1;
constexpr S16 S16_MAX = 0x7FFF;
constexpr S16 S16_MIN = -S16_MAX - 1;
constexpr F32 F32_MAX = 3.402823466e+38f;
constexpr F32 F32_MIN = 1.175494351e-38f;

template <typename T, size_t N>
constexpr U32 dArrayCount(const T (&)[N]) { return U32(N); }
