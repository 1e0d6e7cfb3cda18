// Script functions of the random generators.
#include "math/mRandom.h"

#include "console/console.h"
#include "console/mathTypes.h"
#include "math/mPoint.h"
#include "platform/journal.h"
#include "platform/platform.h"

// setRandomSeed([seed]): the seed, or the real time in milliseconds. Under
// journal playback the recorded seed wins; while recording it is written.
ConsoleFunction(setRandomSeed, void, 0, 1, "") {
  S32 seed = argc > 1 ? mTextToInt(argv[1]) : S32(Platform::getRealMilliseconds());
  if (Journal::isPlaying()) {
    U32 recorded = 0;
    if (Journal::readU32(recorded)) seed = S32(recorded);
  } else if (Journal::isRecording()) {
    Journal::writeU32(U32(seed));
  }
  MRandom::setSeed(seed);
}

// getRandomSeed(): the script generator's current state.
ConsoleFunction(getRandomSeed, S32, 0, 0, "") { return MRandom::script().getState(); }

// getRandom(): 0 up to 1; getRandom(max): 0 to max; getRandom(min, max): min to max.
ConsoleFunction(getRandom, F32, 0, 2, "") {
  MRandomLCG& gen = MRandom::script();
  if (argc == 1) return gen.randF();
  if (argc == 2) {
    const S32 max = mTextToInt(argv[1]);
    if (max < 1) return 0.0f;
    return F32(U32(gen.randI()) % (U32(max) + 1u));
  }
  S32 min = mTextToInt(argv[1]);
  S32 max = mTextToInt(argv[2]);
  if (max < min) mSwap(min, max);
  return F32(gen.randI(min, max));
}
