#pragma once
// Pseudo-random generators: Park-Miller's minimal standard generator and
// an R250 shift-register generator behind one interface, and the
// process-wide generators built from them. None of these is fit for keys or
// secrets: those come from Platform::getRandomBytes.
#include "platform/types.h"

class MRandomGenerator {
 public:
  virtual ~MRandomGenerator() = default;
  virtual void setSeed(S32 seed) = 0;
  // Next value, 0 up to 2^31 - 1.
  virtual S32 randI() = 0;
  // randI as unsigned, exactly to F64, rounded to F32, times 2^-31: from 0 up
  // to 1 (the largest values round to 1.0).
  virtual F32 randF();

  // min + randI() mod (max - min + 1), in unsigned arithmetic; over the
  // whole 32-bit range (where that count wraps to 0) min + randI().
  S32 randI(S32 min, S32 max);
  F32 randF(F32 min, F32 max) { return min + randF() * (max - min); }
};

// Final, with its steps inline: the particle tick draws two numbers a particle.
class MRandomLCG final : public MRandomGenerator {
 public:
  // Seeded with the next draw of the default seed sequence.
  MRandomLCG();
  explicit MRandomLCG(S32 seed) : mState(seed) {}
  void setSeed(S32 seed) override { mState = seed; }
  S32 randI() override {
    mState = step(mState);
    return mState;
  }
  // The base class's formula.
  F32 randF() override { return F32(F64(U32(randI()))) * (1.0f / 2147483648.0f); }
  using MRandomGenerator::randF;
  using MRandomGenerator::randI;
  S32 getState() const { return mState; }
  // One Park-Miller step (multiplier 16807, modulus 2^31 - 1); 0 stays 0.
  static S32 step(S32 state) {
    // 1 .. 2^31 - 2: the product folded modulo 2^31 - 1, the same number as
    // Schrage's steps below give, with no division on the particle tick's
    // chain of draws.
    if (U32(state) - 1u < 0x7FFFFFFEu) {
      const U64 product = U64(U32(state)) * 16807u;
      U32 folded = U32(product & 0x7FFFFFFFu) + U32(product >> 31);
      if (folded >= 0x7FFFFFFFu) folded -= 0x7FFFFFFFu;
      return S32(folded);
    }
    if (state > 127773) {
      state = (state % 127773) * 16807 - (state / 127773) * 2836;
      if (state < 1) state += 0x7FFFFFFF;
      return state;
    }
    // A negative state (a seed such as 0xDEADBEEF) stays in S64 until reduced.
    return S32((S64(state) * 16807) % 0x7FFFFFFF);
  }

 private:
  S32 mState;
};

class MRandomR250 : public MRandomGenerator {
 public:
  MRandomR250();
  explicit MRandomR250(S32 seed) { setSeed(seed); }
  void setSeed(S32 seed) override;
  S32 randI() override;
  using MRandomGenerator::randF;
  using MRandomGenerator::randI;

 private:
  S32 mSeed = 0;
  U32 mTable[250] = {};
  S32 mIndex = 0;
};

// The default seed sequence: each draw advances one process-wide 15-bit value.
S32 mNextDefaultSeed();

// The process-wide generators, built together in a fixed order on first use
// (the script, 2D scene and platform generators take the first three draws
// of the default seed sequence).
namespace MRandom {
// The scripts' generator (setRandomSeed, getRandom), also behind mRandI/mRandF.
MRandomLCG& script();
// The math utilities' generator (random directions), seeded 0xDEADBEEF.
MRandomLCG& mathUtils();
MRandomLCG& scene();
MRandomLCG& platform();
// Seeds the script generator and stores the seed as the last one.
void setSeed(S32 seed);
// The seed stored last.
S32 lastSeed();
}  // namespace MRandom

S32 mRandI(S32 min, S32 max);
F32 mRandF(F32 min, F32 max);
// A float from 0 up to 1 from the 2D scene code's generator.
F32 mSceneRandF();
