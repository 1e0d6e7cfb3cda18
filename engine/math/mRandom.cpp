/*
 * Feeds default-constructed generators from one seed sequence, and keeps the process-wide
 * generators in a single static object. The free functions at the end draw from the script or
 * scene generator, so each call shifts what later users of that generator get.
 */
#include "math/mRandom.h"

#include "math/mPoint.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/journal.h"

namespace {
// Constant-initialised, so it holds its first value before any constructor runs.
U32 gDefaultSeed = 0x5208DD0Du;
}  // namespace

S32 mNextDefaultSeed() {
  // Keeps bits 16 to 30 as the whole state, so draws lie in 0 to 32767.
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
  // step gives at most 31 bits, so the top bit of each word is drawn in a second pass.
  for (U32& word : mTable) {
    s = MRandomLCG::step(s);
    if (s > 0x40000000) word |= 0x80000000u;
  }
  // Makes 32 of the words linearly independent.
  for (U32 k = 0; k < 32; ++k) {
    // Word k has its top k bits cleared and the next one set: index 3 gets bit 31, index 10 loses
    // bit 31 and gets bit 30, up to index 220.
    U32& word = mTable[3 + 7 * k];
    word = (word & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
  }
}

S32 MRandomR250::randI() {
  const S32 j = mIndex;
  // Combines the values from 250 and 147 draws back; the new one replaces the oldest.
  const U32 next = mTable[j] ^ mTable[(j + 103) % 250];
  mTable[j] = next;
  mIndex = j == 249 ? 0 : j + 1;
  return S32(next >> 1);
}

namespace MRandom {
namespace {
// Members initialise in declaration order, so reordering the first three changes their seeds;
// mathUtils has a fixed seed and takes no draw.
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
