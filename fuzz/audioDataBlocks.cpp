// The audio data blocks' network forms read from any bytes, as a client
// reads them from a server: each block takes what it can, a profile never
// takes a file name that leaves the game folder, and a description's
// received distances are finite. A description and a sample environment
// are there for a profile's references to find.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

FUZZ_TARGET(audioDataBlocks) {
  static bool ready = [] {
    corvex::fuzz::initWorld();
    Con::evaluate(
        "datablock AudioDescription(FuzzAudioDescription) {};"
        "datablock AudioSampleEnvironment(FuzzSampleEnvironment) {};");
    return true;
  }();
  (void)ready;
  std::vector<uint8_t> copy(data, data + size);
  // Each block reads the same bytes from their start; true when they held
  // the whole form.
  auto read = [&](SimDataBlock& block) {
    BitStream stream(copy.data(), S32(copy.size()));
    block.unpackData(&stream);
    return !stream.hasError();
  };
  AudioDescription desc;
  bool whole = read(desc);
  const SoundDescription& d = desc.mDescription;
  if (!std::isfinite(d.mReferenceDistance) || !std::isfinite(d.mMaxDistance) || !std::isfinite(d.mEnvironmentLevel))
    std::abort();
  if (d.mType < 0 || d.mType > 7 || !(d.mVolume >= 0.0f && d.mVolume <= 1.0f)) std::abort();
  AudioEnvironment env;
  whole = read(env) && whole;
  if (env.mRoom < 0 || env.mRoom > 31) std::abort();
  AudioSampleEnvironment sample;
  whole = read(sample) && whole;
  AudioProfile profile;
  whole = read(profile) && whole;
  if (profile.mFilename && !AudioDataBlocks::isSafeReceivedPath(profile.mFilename)) std::abort();
  if (whole) corvex::fuzz::reached();
  return 0;
}
