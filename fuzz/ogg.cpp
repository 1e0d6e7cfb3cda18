// Ogg Vorbis files of any bytes: 16-bit PCM in one or two channels, bounded,
// or false with a reason.
#include <string>
#include <vector>

#include "audio/soundReaders.h"
#include "core/memStream.h"
#include "fuzzTarget.h"

FUZZ_TARGET(ogg) {
  std::vector<uint8_t> copy(data, data + size);
  MemStream stream(U32(copy.size()), copy.data(), true, false);
  DecodedSound sound;
  std::string error;
  if (readOggData(stream, sound, error)) {
    size_t frame = sound.format == AL_FORMAT_MONO16 ? 2 : 4;
    if (sound.data.empty() || sound.data.size() % frame != 0 || sound.data.size() > MaxDecodedSoundBytes)
      __builtin_trap();
    corvex::fuzz::reached();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
