// WAV files of any bytes: the chunk walk gives whole frames of 8- or 16-bit
// PCM in one or two channels, or false with a reason.
#include <string>
#include <vector>

#include "audio/soundReaders.h"
#include "core/memStream.h"
#include "fuzzTarget.h"

FUZZ_TARGET(wav) {
  std::vector<uint8_t> copy(data, data + size);
  MemStream stream(U32(copy.size()), copy.data(), true, false);
  DecodedSound sound;
  std::string error;
  if (readWAVData(stream, sound, error)) {
    size_t frame = sound.format == AL_FORMAT_MONO8 ? 1 : sound.format == AL_FORMAT_STEREO16 ? 4 : 2;
    if (sound.data.empty() || sound.data.size() % frame != 0 || sound.data.size() > size || !sound.frequency)
      __builtin_trap();
    corvex::fuzz::reached();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
