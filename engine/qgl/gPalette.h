#pragma once
// A 256-colour table for palettized bitmaps, with its stream form and the
// RIFF "PAL " file form.
#include "core/color.h"
#include "platform/types.h"

class Stream;

class GPalette {
 public:
  static constexpr U32 kColorCount = 256;

  GPalette() = default;
  virtual ~GPalette() = default;

  // U32 version (1), U32 type, 256 x red green blue alpha. True when the
  // stream is still Ok at the end.
  bool read(Stream& stream);
  bool write(Stream& stream) const;

  // RIFF palette files. Reading clears every alpha to 0.
  bool readMSPalette(const char* fileName);
  bool writeMSPalette(const char* fileName) const;
  bool readMSPalette(Stream& stream);
  bool writeMSPalette(Stream& stream) const;

  U32 paletteType = 0;  // 0: uploaded as an RGB table, else RGBA
  ColorI colors[kColorCount];

  // The entry closest to the colour (squared distance over four channels).
  U8 findClosest(const ColorI& color) const;
};
