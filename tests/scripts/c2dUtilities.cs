// The 2D utility functions on their edge cases and on misuse.
function onExit() {}

echo("versions: " @ getC2DVersion() SPC getiPhoneToolsVersion());
// No window: no GL library, so the limit reads 0.
echo("max texture: " @ getC2DMaxTextureSize());

echo("bit: " @ bit(3) SPC bit(35) SPC bit(-1) SPC bit("x"));
echo("bitInverse: " @ bitInverse(0) SPC bitInverse(31));
echo("addBitToMask: " @ addBitToMask(4, 0) SPC addBitToMask("mask", 1) SPC addBitToMask(4294967295, 3));
echo("removeBitFromMask: " @ removeBitFromMask(5, 2) SPC removeBitFromMask(5, 34) SPC removeBitFromMask("", 0));
echo("bits: " @ bits("0 1 2") SPC bits("31 32"));
echo("bits empty: " @ bits(""));
echo("bits blank: " @ bits("  \t"));

echo("min/max: " @ c2dGetMin(3, -2) SPC c2dGetMax(3, -2) SPC c2dGetMin("a", 1));

c2dAssert(false, "ignored");
c2dAssertISV(true, "not raised");
echo("asserts passed");

echo("add: " @ c2dVectorAdd("1 2", "3 4"));
echo("add short: [" @ c2dVectorAdd("1", "3 4") @ "]");
echo("add short second: [" @ c2dVectorAdd("1 2", "") @ "]");
echo("add extra words: " @ c2dVectorAdd("1 2 9", "x y"));
echo("sub: " @ c2dVectorSub("1 2", "3 5"));
echo("sub short: [" @ c2dVectorSub("", "1 1") @ "]");
echo("mult: " @ c2dVectorMult("2 3", "4 -5"));
echo("mult short: [" @ c2dVectorMult("2 3", "4") @ "]");
echo("scale: " @ c2dVectorScale("2 3", 0.5) SPC "/" SPC c2dVectorScale("2 3", "no"));
echo("scale short: [" @ c2dVectorScale("2", 0.5) @ "]");
echo("scale large: " @ c2dVectorScale("3e38 -3e38", 1));
echo("normalise: " @ c2dVectorNormalise("3 4") SPC "/" SPC c2dVectorNormalise("0 0"));
echo("normalise short: [" @ c2dVectorNormalise("3") @ "]");
echo("dot: " @ c2dVectorDot("1 2", "3 4"));
echo("dot short: " @ c2dVectorDot("1 2", "3"));
echo("compare: " @ c2dVectorCompare("0 0", "0 0.00005") SPC c2dVectorCompare("0 0", "0 0.001") SPC
     c2dVectorCompare("0 0", "0 0.001", 0.01));
echo("compare short: " @ c2dVectorCompare("0", "0 0"));
echo("distance: " @ c2dVectorDistance("0 0", "3 4"));
echo("distance short: " @ c2dVectorDistance("0 0", "3"));
echo("angleBetween: " @ c2dAngleBetween("1 0", "0 5") SPC c2dAngleBetween("1 0", "-3 0") SPC
     c2dAngleBetween("2 0", "5 0") SPC c2dAngleBetween("0 0", "1 0"));
echo("angleBetween short: " @ c2dAngleBetween("1", "0 5"));
echo("angleToPoint: " @ c2dAngleToPoint("0 0", "0 -10") SPC c2dAngleToPoint("0 0", "10 0") SPC
     c2dAngleToPoint("0 0", "0 10") SPC c2dAngleToPoint("0 0", "-10 0"));
echo("angleToPoint short: " @ c2dAngleToPoint("0 0", "10"));
echo("length: " @ c2dVectorLength("3 4"));
echo("length short: " @ c2dVectorLength("3"));
echo("rect: " @ c2dRectNormalise("5 1", "2 7"));
echo("rect short: [" @ c2dRectNormalise("5 1", "2") @ "]");
echo("rect large: " @ c2dRectNormalise("-3e38 3e38", "3e38 -3e38"));

// Calls outside the registered argument counts are refused before they run.
echo("wrong count: [" @ bit() @ "] [" @ c2dVectorAdd("1 2") @ "] [" @ c2dVectorCompare("1 1", "1 1", 1, 2) @ "]");
quit();
