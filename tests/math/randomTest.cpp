// Random generators: the sequences from known seeds (checked against a
// second implementation in genMathTables.py), ranges, and OS random bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "math/mRandom.h"
#include "platform/platformRandom.h"

namespace {
#include "math/mathTables.inc"
using namespace mathTables;

TEST(Random, ParkMillerFromSeeds) {
  MRandomLCG one(1);
  for (long long want : kLcgSeed1) EXPECT_EQ(one.randI(), want);

  // 127774 takes Schrage's branch and still equals the plain product.
  MRandomLCG schrage(127774);
  EXPECT_EQ(schrage.randI(), S32((127774LL * 16807) % 2147483647));
  MRandomLCG zero(0);
  EXPECT_EQ(zero.randI(), 0);
  EXPECT_EQ(zero.randI(), 0);

  MRandomLCG deadBeef(S32(0xDEADBEEFu));
  for (long long want : kLcgDeadBeef) EXPECT_EQ(deadBeef.randI(), want);
}

// The step folds the product modulo 2^31 - 1 for states 1 .. 2^31 - 2 and
// keeps Schrage's division steps for the rest: both give the same numbers.
TEST(Random, ParkMillerStepEqualsSchragesOverTheStates) {
  const auto schrage = [](S32 state) {
    if (state > 127773) {
      state = (state % 127773) * 16807 - (state / 127773) * 2836;
      if (state < 1) state += 0x7FFFFFFF;
      return state;
    }
    return S32((S64(state) * 16807) % 0x7FFFFFFF);
  };
  const S32 edges[] = {0,          1,          2,          127772,     127773,     127774,     127775,
                       0x7FFFFFFD, 0x7FFFFFFE, 0x7FFFFFFF, -1,         -2,         S32(0x80000000u),
                       S32(0x80000001u),       S32(0xDEADBEEFu),       1 << 30,    (1 << 30) + 1};
  for (S32 state : edges) EXPECT_EQ(MRandomLCG::step(state), schrage(state)) << state;
  // Every 4099th state over the whole 32-bit range, and the products whose
  // folded sum lands at or just past the modulus.
  U32 mismatches = 0;
  for (U64 state = 0; state <= 0xFFFFFFFFull; state += 4099)
    if (MRandomLCG::step(S32(U32(state))) != schrage(S32(U32(state))) && mismatches++ < 5)
      ADD_FAILURE() << "state " << state;
  for (U32 k = 1; k < 16807; k += 97) {
    const S32 boundary = S32((U64(k) * 0x7FFFFFFFull) / 16807u);
    for (S32 d = -2; d <= 2; ++d) EXPECT_EQ(MRandomLCG::step(boundary + d), schrage(boundary + d)) << boundary + d;
  }
}

TEST(Random, R250FromSeeds) {
  MRandomR250 one(1);
  for (long long want : kR250Seed1) ASSERT_EQ(one.randI(), want);  // wraps past index 249
  MRandomR250 other(12345);
  for (long long want : kR250Seed12345) EXPECT_EQ(other.randI(), want);
  other.setSeed(1);
  EXPECT_EQ(other.randI(), kR250Seed1[0]);
}

TEST(Random, DefaultSeedSequence) {
  // The process-wide generators took the first draws in order: the scene's
  // (which nothing here draws from) holds the second.
  EXPECT_EQ(MRandom::scene().getState(), kDefaultSeeds[1]);
  MRandom::setSeed(99);
  EXPECT_EQ(MRandom::lastSeed(), 99);
  EXPECT_EQ(MRandom::script().getState(), 99);
}

TEST(Random, FloatConversionAndRanges) {
  struct Fixed : MRandomGenerator {
    S32 value = 0;
    void setSeed(S32 s) override { value = s; }
    S32 randI() override { return value; }
    using MRandomGenerator::randF;
    using MRandomGenerator::randI;
  } g;
  g.value = 0x7FFFFFFF;
  EXPECT_EQ(g.randF(), 1.0f);  // within 64 of 2^31 rounds to 1
  g.value = 0x40000000;
  EXPECT_EQ(g.randF(), 0.5f);
  EXPECT_EQ(g.randF(2.0f, 4.0f), 3.0f);

  g.value = 17;
  EXPECT_EQ(g.randI(10, 14), 10 + 17 % 5);
  EXPECT_EQ(g.randI(-5, -5), -5);
  // The whole 32-bit range has 2^32 values: no modulo, no division by zero.
  EXPECT_EQ(g.randI(S32_MIN, S32_MAX), S32_MIN + 17);
  EXPECT_EQ(g.randI(0, -1), 17);

  MRandomLCG gen(42);
  for (int i = 0; i < 1000; ++i) {
    const S32 v = gen.randI(2, 5);
    ASSERT_GE(v, 2);
    ASSERT_LE(v, 5);
    const F32 f = gen.randF();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
}

TEST(Random, OperatingSystemBytes) {
  U8 a[32] = {}, b[32] = {};
  ASSERT_TRUE(Platform::getRandomBytes(a, sizeof a));
  ASSERT_TRUE(Platform::getRandomBytes(b, sizeof b));
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
  EXPECT_TRUE(Platform::getRandomBytes(nullptr, 0));
  // More than one call of the kernel returns at once.
  static U8 big[1 << 20];
  ASSERT_TRUE(Platform::getRandomBytes(big, sizeof big));
  U32 zeros = 0;
  for (U8 v : big) zeros += v == 0;
  EXPECT_LT(zeros, 8192u);  // about 4096 expected
}

}  // namespace
