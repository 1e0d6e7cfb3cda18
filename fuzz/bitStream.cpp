// Bit streams of any bytes read by every reader: the first byte picks the
// order of the reads, the rest is the stream. Strings are read with and
// without a prefix buffer.
#include <vector>

#include "core/bitStream.h"
#include "fuzzTarget.h"

FUZZ_TARGET(bitStream) {
  if (size < 1) return 0;
  U8 plan = data[0];
  std::vector<U8> bytes(data + 1, data + size);
  for (int pass = 0; pass < 2; ++pass) {
    BitStream s(bytes.data(), S32(bytes.size()));
    char prefix[256] = {};
    if (pass) s.setStringBuffer(prefix);
    char text[256];
    U8 raw[64];
    for (U32 step = 0; !s.hasError() && step < 4096; ++step) {
      switch ((plan + step) % 9) {
        case 0: s.readFlag(); break;
        case 1: s.readInt(S32(1 + step % 32)); break;
        case 2: s.readSignedInt(S32(2 + step % 31)); break;
        case 3: s.readFloat(S32(1 + step % 24)); break;
        case 4: s.readSignedFloat(S32(1 + step % 24)); break;
        case 5: s.readString(text); break;
        case 6: s.readBits(S32(step % 512), raw); break;
        case 7: s.read(U32(step % 64), raw); break;
        default: s.readString(text); break;
      }
    }
  }
  corvex::fuzz::reached();
  return 0;
}
