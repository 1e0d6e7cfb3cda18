#include "math/mRandom.h"

#include "console/console.h"
#include "math/mPoint.h"
#include "math/mathTypes.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "game/journal.h"

namespace {
// Constant-initialised, so it holds its first value before any constructor runs.
U32 gDefaultSeed = 0x5208DD0Du;
}  // namespace

S32 mNextDefaultSeed() {
  gDefaultSeed = ((gDefaultSeed * 22695477u + 1u) >> 16) & 0x7FFFu;
  return S32(gDefaultSeed);
}

F32 MRandomGenerator::randF() { return F32(F64(U32(randI()))) * (1.0f / 2147483648.0f); }

S32 MRandomGenerator::randI(S32 min, S32 max) {
  const U32 range = U32(max) - U32(min) + 1u;
  const U32 r = U32(randI());
  return S32(U32(min) + (range == 0 ? r : r % range));
}

MRandomLCG::MRandomLCG() : mState(mNextDefaultSeed()) {}

MRandomR250::MRandomR250() { setSeed(mNextDefaultSeed()); }

void MRandomR250::setSeed(S32 seed) {
  mSeed = seed;
  mIndex = 0;
  S32 s = seed;
  for (U32& word : mTable) {
    s = MRandomLCG::step(s);
    word = U32(s);
  }
  for (U32& word : mTable) {
    s = MRandomLCG::step(s);
    if (s > 0x40000000) word |= 0x80000000u;
  }
  // Makes 32 of the words linearly independent.
  for (U32 k = 0; k < 32; ++k) {
    U32& word = mTable[3 + 7 * k];
    word = (word & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
  }
}

S32 MRandomR250::randI() {
  const S32 j = mIndex;
  const U32 next = mTable[j] ^ mTable[(j + 103) % 250];
  mTable[j] = next;
  mIndex = j == 249 ? 0 : j + 1;
  return S32(next >> 1);
}

namespace MRandom {
namespace {
struct Generators {
  MRandomLCG script;
  MRandomLCG scene;
  MRandomLCG platform;
  MRandomLCG mathUtils{S32(0xDEADBEEFu)};
  S32 lastSeed = 0;
};
Generators& generators() {
  static Generators g;
  return g;
}
// Built during static initialisation, so the draws happen in this order.
[[maybe_unused]] Generators& gBuilt = generators();
}  // namespace

MRandomLCG& script() { return generators().script; }
MRandomLCG& mathUtils() { return generators().mathUtils; }
MRandomLCG& scene() { return generators().scene; }
MRandomLCG& platform() { return generators().platform; }
S32 lastSeed() { return generators().lastSeed; }

void setSeed(S32 seed) {
  generators().script.setSeed(seed);
  generators().lastSeed = seed;
}
}  // namespace MRandom

S32 mRandI(S32 min, S32 max) { return MRandom::script().randI(min, max); }
F32 mRandF(F32 min, F32 max) { return MRandom::script().randF(min, max); }
F32 mSceneRandF() { return MRandom::scene().randF(); }

//-----------------------------------------------------------------------------
// Script functions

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
