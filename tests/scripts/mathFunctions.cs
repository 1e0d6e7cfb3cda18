// The math library's script functions: vectors, transforms, solvers,
// scalars, random numbers, and calls with wrong arguments.
function onExit() {}

echo("-- vectors");
echo(VectorAdd("1 2 3", "4 5 6"));
echo(VectorSub("1 2 3", "4 5"));
echo(VectorScale("1 -2 0.5", 2));
echo(VectorNormalize("0 0 0"));
echo(VectorNormalize("3 0 4"));
echo(VectorDot("1 2 3", "4 5 6"));
echo(VectorCross("1 0 0", "0 1 0"));
echo(VectorDist("0 0 0", "3 4 0"));
echo(VectorLen("3 4 12"));
echo(VectorLen("abc"));
echo(VectorOrthoBasis("0 0 1 0"));
echo(getBoxCenter("0 0 0 2 4 6"));

echo("-- transforms");
echo(MatrixCreate("1 2 3", "0 0 1 180"));
echo(MatrixCreateFromEuler("0 0 0"));
echo(MatrixCreateFromEuler("0 0 1.5"));
%t = MatrixCreate("1 0 0", "0 0 1 90");
echo(MatrixMulVector(%t, "1 0 0"));
echo(MatrixMulPoint(%t, "1 0 0"));
echo(MatrixMultiply(%t, %t));
echo(MatrixMultiply("0 0 0 1 0 0 0", "1 2 3"));

echo("-- solvers");
echo(mSolveQuadratic(1, -3, 2));
echo(mSolveQuadratic(1, 2, 1));
echo(mSolveQuadratic(1, 0, 1));
echo(mSolveQuadratic(0, 2, -4));
echo(mSolveCubic(1, -6, 11, -6));
echo(mSolveQuartic(1, 0, -5, 0, 4));
echo(mSolveQuartic(1, -2, -13, 38, -24));
echo(mSolveQuartic(1, 2, -13, -38, -24));
echo(mSolveQuadratic("nan", 1, 1));

echo("-- scalars");
echo(mFloor(2.7) SPC mFloor(-2.2) SPC mCeil(2.2) SPC mCeil(-2.7));
echo(mRound(2.3) SPC mRound(0.49) SPC mRound(-1.5) SPC mRound(0.5));
echo(mFloor("1e30") SPC mCeil("-1e30") SPC mFloor("nan"));
echo(mFloatLength(3.14159, 2) SPC mFloatLength(3.14159, 12) SPC mFloatLength(3.14159, -1) SPC mFloatLength(2.5, 0));
echo(mAbs(-3.5) SPC mSqrt(16) SPC mPow(2, 10) SPC mLog(1));
echo(mSin(0) SPC mCos(0) SPC mTan(0) SPC mAsin(1) SPC mAcos(1) SPC mAtan(1, 1));
echo(mRadToDeg(3.14159265) SPC mDegToRad(180));
echo(mClamp(5, 0, 3) SPC mClamp(5, 4, 3) SPC mClamp(-1, 0, 3) SPC mClamp(2, 0, 3));

echo("-- random");
setRandomSeed(1);
echo(getRandomSeed());
echo(getRandom(0) SPC getRandomSeed());
setRandomSeed(1);
%first = getRandom();
setRandomSeed(1);
echo(%first $= getRandom());
%ok = true;
for (%i = 0; %i < 200; %i++) {
   %v = getRandom(5, 2);
   if (%v < 2 || %v > 5 || %v != mFloor(%v)) %ok = false;
   %w = getRandom();
   if (%w < 0 || %w > 1) %ok = false;
}
echo(%ok);
echo(getRandom(-2147483648, 2147483647) !$= "");

echo("-- wrong arguments");
echo(VectorAdd("1 2 3"));
echo(MatrixCreate("1 2 3"));
echo(mSolveCubic(1, 2));
echo(mClamp(1, 2, 3, 4));
echo(getRandom(1, 2, 3));
mathInit("SSE", "bogus");
quit();
