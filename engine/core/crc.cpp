#include "core/crc.h"

#include <array>

#include "core/stream.h"
#include "platform/logSink.h"

namespace {
// Computed at compile time, so there is nothing to build on first use and no
// race between threads doing so.
constexpr std::array<U32, 256> makeTable() {
  std::array<U32, 256> t{};
  for (U32 i = 0; i < 256; ++i) {
    U32 v = i;
    for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    t[i] = v;
  }
  return t;
}
constexpr std::array<U32, 256> kTable = makeTable();
}  // namespace

U32 calculateCRC(const void* data, U32 length, U32 crc) {
  const U8* p = static_cast<const U8*>(data);
  for (U32 i = 0; i < length; ++i) crc = (crc >> 8) ^ kTable[(crc ^ p[i]) & 0xFF];
  return crc;
}

U32 calculateCRCStream(Stream& stream, U32 crc) {
  U8 buffer[4096];
  stream.setPosition(0);
  const U32 size = stream.getStreamSize();
  for (U32 done = 0; done < size;) {
    const U32 piece = size - done < sizeof(buffer) ? size - done : U32(sizeof(buffer));
    if (!stream.read(piece, buffer)) {
      // Folding a piece that was not read would give a checksum of stale bytes.
      Log::errorf("calculateCRCStream - read failed at byte %u of %u", done, size);
      break;
    }
    crc = calculateCRC(buffer, piece, crc);
    done += piece;
  }
  stream.setPosition(0);
  return crc;
}
