// Polynomial solvers: numpy's roots of fixed polynomials (mathTables.inc),
// the listed cases, and NaN and infinite coefficients.
#include <gtest/gtest.h>

#include <cmath>

#include "math/mSolver.h"

namespace {
#include "math/mathTables.inc"
using namespace mathTables;

U32 solve(int degree, const F32* c, F32* x) {
  switch (degree) {
    case 2:
      return mSolveQuadratic(c[0], c[1], c[2], x);
    case 3:
      return mSolveCubic(c[0], c[1], c[2], c[3], x);
    default:
      return mSolveQuartic(c[0], c[1], c[2], c[3], c[4], x);
  }
}

// Roots of float32 coefficients found in float32: within 2e-3 of numpy's,
// relative to the root's size (the roots lie at least 0.5 apart).
TEST(Solver, MatchesNumpy) {
  for (const Poly& p : kPolys) {
    F32 c[5];
    for (int i = 0; i < 5; ++i) c[i] = F32(p.c[i]);
    F32 x[4] = {};
    const U32 n = solve(p.degree, c, x);
    ASSERT_EQ(n, U32(p.roots)) << "degree " << p.degree << " c0 " << p.c[0];
    for (U32 i = 0; i < n; ++i) EXPECT_NEAR(x[i], p.r[i], 2e-3 * (1.0 + std::fabs(p.r[i]))) << p.c[0] << " " << i;
  }
}

struct SolverCase {
  int degree;
  F32 c[5];
  U32 roots;
  F32 r[4];
};

TEST(Solver, ListedCases) {
  const SolverCase cases[] = {
      {2, {1, -3, 2}, 2, {1, 2}},
      {2, {1, 2, 1}, 1, {-1}},
      {2, {1, 0, 1}, 0, {}},
      {2, {0, 2, -4}, 1, {2}},
      {2, {0, 0, 5}, 0, {}},
      {3, {1, -6, 11, -6}, 3, {1, 2, 3}},
      {3, {0, 1, -3, 2}, 2, {1, 2}},
      {3, {1, 0, 0, 0}, 1, {0}},
      {4, {1, 0, -5, 0, 4}, 4, {-2, -1, 1, 2}},
      {4, {1, -2, -13, 38, -24}, 4, {-4, 1, 2, 3}},
      {4, {1, 2, -13, -38, -24}, 4, {-3, -2, -1, 4}},
      {4, {1, 0, 0, 0, 0}, 2, {0, 0}},  // the zero root and the cubic's
      {4, {0, 1, -6, 11, -6}, 3, {1, 2, 3}},
  };
  for (const SolverCase& c : cases) {
    F32 x[4] = {};
    const U32 n = solve(c.degree, c.c, x);
    ASSERT_EQ(n, c.roots) << c.degree << " " << c.c[1];
    for (U32 i = 0; i < n; ++i) EXPECT_NEAR(x[i], c.r[i], 1e-3) << c.degree << " " << c.c[1] << " " << i;
  }
  F32 x[1];
  EXPECT_EQ(mSolveLinear(2, -4, x), 1u);
  EXPECT_EQ(x[0], 2.0f);
  EXPECT_EQ(mSolveLinear(0, 1, x), 0u);
}

TEST(Solver, NonFiniteCoefficientsEndWithoutTrapping) {
  const F32 bad[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e-30f};
  for (F32 v : bad)
    for (int slot = 0; slot < 5; ++slot) {
      F32 c[5] = {1, -2, -13, 38, -24};
      c[slot] = v;
      for (int degree = 2; degree <= 4; ++degree) {
        F32 x[4];
        EXPECT_LE(solve(degree, c, x), 4u);
      }
    }
}

}  // namespace
