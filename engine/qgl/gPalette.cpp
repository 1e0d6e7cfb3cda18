/*
 * Converts the 256-entry colour table to and from two binary layouts: the engine's own stream form
 * and the RIFF palette file. Each reader pulls the entries into a local byte block first and sets
 * the colours only when the whole block has arrived, so a short read leaves the old colours in
 * place. The file-name forms open the file and hand over to the stream forms.
 */
#include "qgl/gPalette.h"

#include <cstring>

#include "core/fileStream.h"
#include "core/safeFile.h"
#include "core/stream.h"

namespace {
constexpr U32 fourCC(const char (&s)[5]) {
  // The first letter lands in the lowest byte, so "RIFF" gives 0x46464952.
  return U32(U8(s[0])) | U32(U8(s[1])) << 8 | U32(U8(s[2])) << 16 | U32(U8(s[3])) << 24;
}
constexpr U32 kRiff = fourCC("RIFF");
constexpr U32 kPal = fourCC("PAL ");
constexpr U32 kData = fourCC("data");
}  // namespace

bool GPalette::read(Stream& stream) {
  U32 version = 0;
  stream.read(&version);  // not checked
  stream.read(&paletteType);
  U8 bytes[kColorCount * 4];
  if (stream.read(sizeof bytes, bytes))
    for (U32 i = 0; i < kColorCount; ++i)
      colors[i].set(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]);
  return stream.getStatus() == Stream::Ok;
}

bool GPalette::write(Stream& stream) const {
  stream.write(U32(1));
  stream.write(paletteType);
  U8 bytes[kColorCount * 4];
  for (U32 i = 0; i < kColorCount; ++i) {
    bytes[i * 4] = colors[i].red;
    bytes[i * 4 + 1] = colors[i].green;
    bytes[i * 4 + 2] = colors[i].blue;
    bytes[i * 4 + 3] = colors[i].alpha;
  }
  stream.write(sizeof bytes, bytes);
  return stream.getStatus() == Stream::Ok;
}

bool GPalette::readMSPalette(Stream& stream) {
  U32 first = 0, second = 0;
  stream.read(&first);
  stream.read(&second);
  // The data may start with a RIFF header or directly with "PAL ". With the header, second is the
  // RIFF size, and form type and chunk id follow; without it, second is already the chunk id.
  U32 formType = first;
  if (first == kRiff) {
    U32 chunkId = 0;
    stream.read(&formType);
    stream.read(&chunkId);
  }
  if (stream.getStatus() != Stream::Ok || formType != kPal) return false;
  U32 chunkSize = 0, versionAndCount = 0;
  stream.read(&chunkSize);
  stream.read(&versionAndCount);
  U8 bytes[kColorCount * 4];
  if (!stream.read(sizeof bytes, bytes)) return false;
  for (U32 i = 0; i < kColorCount; ++i) colors[i].set(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], 0);
  paletteType = 0;
  return stream.getStatus() == Stream::Ok;
}

bool GPalette::writeMSPalette(Stream& stream) const {
  stream.write(kRiff);
  // RIFF size, counted from after this field: 4 for the form type, 4 for the chunk id, 4 for the
  // chunk size and 1028 of data.
  stream.write(U32(1040));
  stream.write(kPal);
  stream.write(kData);
  // 2 bytes of version, 2 of count and 256 x 4 of entries.
  stream.write(U32(1028));
  stream.write(U16(0x0300));
  stream.write(U16(kColorCount));
  U8 bytes[kColorCount * 4];
  for (U32 i = 0; i < kColorCount; ++i) {
    bytes[i * 4] = colors[i].red;
    bytes[i * 4 + 1] = colors[i].green;
    bytes[i * 4 + 2] = colors[i].blue;
    bytes[i * 4 + 3] = colors[i].alpha;  // the entry's flags
  }
  stream.write(sizeof bytes, bytes);
  return stream.getStatus() == Stream::Ok;
}

bool GPalette::readMSPalette(const char* fileName) {
  FileStream stream;
  if (!fileName || !stream.open(fileName, File::Read)) return false;
  return readMSPalette(stream);
}

bool GPalette::writeMSPalette(const char* fileName) const {
  SafeFile file;
  if (!fileName || !file.open(fileName, "GPalette::writeMSPalette")) return false;
  return file.commit(writeMSPalette(file.stream()));
}

U8 GPalette::findClosest(const ColorI& c) const {
  U32 best = 0, bestDist = ~0u;
  // Distance 0 ends the search early, and a tie keeps the lower index. The largest distance, 4 x
  // 255 x 255 = 260100, fits easily.
  for (U32 i = 0; i < kColorCount && bestDist; ++i) {
    const S32 dr = S32(colors[i].red) - c.red, dg = S32(colors[i].green) - c.green;
    const S32 db = S32(colors[i].blue) - c.blue, da = S32(colors[i].alpha) - c.alpha;
    const U32 dist = U32(dr * dr + dg * dg + db * db + da * da);
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
    }
  }
  return U8(best);
}
