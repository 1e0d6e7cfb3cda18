// The math library's script functions, found where scripts look for them,
// with the argument counts scripts see.
#include <gtest/gtest.h>

#include "console/manifest.h"

namespace {

// Lists the script functions of the math library with the least and greatest number of arguments,
// and hands the whole table to a shared checker. Equal numbers mean a fixed count, while getRandom
// takes from none to two. The counts leave out the function's own name, so VectorAdd with its two
// vectors is 2, 2.
const corvex::test::ManifestRow kMathManifest[] = {
    {nullptr, "VectorAdd", 2, 2},
    {nullptr, "VectorSub", 2, 2},
    {nullptr, "VectorScale", 2, 2},
    {nullptr, "VectorNormalize", 1, 1},
    {nullptr, "VectorDot", 2, 2},
    {nullptr, "VectorCross", 2, 2},
    {nullptr, "VectorDist", 2, 2},
    {nullptr, "VectorLen", 1, 1},
    {nullptr, "VectorOrthoBasis", 1, 1},
    {nullptr, "MatrixCreate", 2, 2},
    {nullptr, "MatrixCreateFromEuler", 1, 1},
    {nullptr, "MatrixMultiply", 2, 2},
    {nullptr, "MatrixMulVector", 2, 2},
    {nullptr, "MatrixMulPoint", 2, 2},
    {nullptr, "getBoxCenter", 1, 1},
    {nullptr, "mSolveQuadratic", 3, 3},
    {nullptr, "mSolveCubic", 4, 4},
    {nullptr, "mSolveQuartic", 5, 5},
    {nullptr, "mFloor", 1, 1},
    {nullptr, "mCeil", 1, 1},
    {nullptr, "mRound", 1, 1},
    {nullptr, "mFloatLength", 2, 2},
    {nullptr, "mAbs", 1, 1},
    {nullptr, "mSqrt", 1, 1},
    {nullptr, "mPow", 2, 2},
    {nullptr, "mLog", 1, 1},
    {nullptr, "mSin", 1, 1},
    {nullptr, "mCos", 1, 1},
    {nullptr, "mTan", 1, 1},
    {nullptr, "mAsin", 1, 1},
    {nullptr, "mAcos", 1, 1},
    {nullptr, "mAtan", 2, 2},
    {nullptr, "mRadToDeg", 1, 1},
    {nullptr, "mDegToRad", 1, 1},
    {nullptr, "mClamp", 3, 3},
    {nullptr, "setRandomSeed", 0, 1},
    {nullptr, "getRandomSeed", 0, 0},
    {nullptr, "getRandom", 0, 2},
    {nullptr, "mathInit", 0, 9},
};

// One call covers the whole table, so a registration whose argument range changes needs its row
// above changed with it.
TEST(ManifestMath, RegistrationsAreFoundWithTheirArgumentCounts) { corvex::test::checkManifest(kMathManifest); }

}  // namespace
