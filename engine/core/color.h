/*
 * Two small value types that hold a colour as bytes or as floats, with exact component comparison,
 * and a one-way conversion from bytes to floats.
 */
#pragma once
// Plain colour values: bytes (ColorI) and floats (ColorF), red green blue alpha.
#include "platform/types.h"

class ColorI {
 public:
  U8 red = 0;
  U8 green = 0;
  U8 blue = 0;
  U8 alpha = 0;

  // A default colour has alpha 0, while one built from three components gets alpha 255.
  ColorI() = default;
  ColorI(U8 r, U8 g, U8 b, U8 a = 255) : red(r), green(g), blue(b), alpha(a) {}
  void set(U8 r, U8 g, U8 b, U8 a = 255) { red = r; green = g; blue = b; alpha = a; }
  bool operator==(const ColorI& c) const {
    return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
  }
  bool operator!=(const ColorI& c) const { return !(*this == c); }
};

class ColorF {
 public:
  F32 red = 0.0f;
  F32 green = 0.0f;
  F32 blue = 0.0f;
  F32 alpha = 0.0f;

  ColorF() = default;
  ColorF(F32 r, F32 g, F32 b, F32 a = 1.0f) : red(r), green(g), blue(b), alpha(a) {}
  void set(F32 r, F32 g, F32 b, F32 a = 1.0f) { red = r; green = g; blue = b; alpha = a; }
  bool operator==(const ColorF& c) const {
    return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
  }
  bool operator!=(const ColorF& c) const { return !(*this == c); }
};

// The same colour with components from 0 to 1.
inline ColorF toColorF(const ColorI& c) {
  // Dividing by a float keeps the fraction: 255 becomes 1.0 and 51 becomes 0.2, where integer
  // division would give 0.
  return ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
}
