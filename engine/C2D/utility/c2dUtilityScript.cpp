// Script functions of the 2D scene that belong to no class: versions, bit
// masks, minimum and maximum, assertions and 2D vector arithmetic on texts
// of two numbers.
#include <algorithm>
#include <cmath>

#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"
#include "platform/platformVideo.h"

namespace {

// "%f" of the largest F32 takes 47 characters; this holds four whole.
constexpr U32 kRectBuffer = 256;

// A vector argument: at least two words, read as "%f %f". False (after the
// function's message) when it has fewer.
bool readVector(const char* function, const char* text, Point2F& out) {
  // Only the word count is tested, so a third word is ignored and two words that are no numbers
  // still pass.
  if (c2dGetStringElementCount(text) < 2) {
    c2dScriptArgs::warnParameters(function);
    return false;
  }
  // Both start at 0 because sscanf leaves alone what it can't convert: "5 abc" reads as (5, 0).
  F32 x = 0.0f, y = 0.0f;
  Platform::sscanf(text, "%f %f", &x, &y);
  out.set(x, y);
  return true;
}

// Only the low five bits of the number count, which keeps the shift below 32: 33 selects bit 1
// (mask 2) and -1 selects bit 31.
U32 bitOf(const char* text) { return 1u << (U32(Platform::atoi(text)) & 31u); }

// A mask text read with "%u"; text that is no number reads as 0.
U32 readMaskText(const char* text) {
  // The starting 0 is what remains when sscanf converts nothing.
  U32 mask = 0;
  Platform::sscanf(text, "%u", &mask);
  return mask;
}

// The text goes into the console's return buffer, since a local array would be gone when the
// script reads it. The largest U32, 4294967295, needs 11 of the 16 characters with its terminator.
const char* formatUnsigned(U32 value) {
  char* buffer = Con::getReturnBuffer(16);
  Platform::sprintf(buffer, 16, "%u", value);
  return buffer;
}

constexpr F32 kUtilityRadToDeg = F32(180.0 / M_PI);

}  // namespace

ConsoleFunction(getC2DVersion, const char*, 0, 0, "() the 2D scene's version text") { return "v1.6"; }

ConsoleFunction(getiPhoneToolsVersion, const char*, 0, 0, "() the tools' version text") { return "v1.6"; }

ConsoleFunction(getC2DMaxTextureSize, S32, 0, 0, "() the largest texture side OpenGL allows") {
  return Platform::getMaxTextureSize();
}

// Returned as text so that bit 31 reads 2147483648; an S32 result would turn negative.
ConsoleFunction(bit, const char*, 1, 1, "(bit) mask with that bit set") { return formatUnsigned(bitOf(argv[1])); }

ConsoleFunction(bitInverse, const char*, 1, 1, "(bit) mask with every bit but that one set") {
  return formatUnsigned(~bitOf(argv[1]));
}

ConsoleFunction(addBitToMask, S32, 2, 2, "(mask, bit) the mask with the bit set") {
  // Mask 5 with bit 1 gives 7. Setting bit 31 makes the signed result negative, though its bits
  // are those of the mask.
  return S32(readMaskText(argv[1]) | bitOf(argv[2]));
}

ConsoleFunction(removeBitFromMask, S32, 2, 2, "(mask, bit) the mask with the bit cleared") {
  // Mask 7 without bit 1 gives 5; a bit that is already clear changes nothing.
  return S32(readMaskText(argv[1]) & ~bitOf(argv[2]));
}

ConsoleFunction(bits, const char*, 1, 1, "(\"b0 b1 ...\") mask with every listed bit set") {
  // "0 2 5" gives 1 + 4 + 32 = 37. Words are joined by OR, so a bit listed twice counts once.
  const U32 count = c2dGetStringElementCount(argv[1]);
  if (count == 0) {
    Con::printf("bits() - Invalid number of parameters!");
    return "0";
  }
  U32 mask = 0;
  // Each word is turned into its bit before the next is fetched, because c2dGetStringElement
  // reuses one shared buffer.
  for (U32 i = 0; i < count; ++i) mask |= bitOf(c2dGetStringElement(argv[1], i));
  return formatUnsigned(mask);
}

ConsoleFunction(c2dGetMin, F32, 2, 2, "(a, b) the smaller number") {
  return std::min(Platform::atof(argv[1]), Platform::atof(argv[2]));
}

ConsoleFunction(c2dGetMax, F32, 2, 2, "(a, b) the larger number") {
  return std::max(Platform::atof(argv[1]), Platform::atof(argv[2]));
}

// Kept for scripts that call it; it checks nothing.
ConsoleFunction(c2dAssert, void, 2, 2, "(condition, message) does nothing") {}

// Ends the program with the message when the condition reads false.
ConsoleFunction(c2dAssertISV, void, 2, 2, "(condition, message)") {
  if (Platform::atob(argv[1])) return;
  // The file and line reported are those of this function, so the script's message has to tell
  // which check failed. The return value of processAssert decides whether to break into the
  // debugger.
  if (PlatformAssert::processAssert(PlatformAssert::Fatal_ISV, "C2D/utility/c2dUtilityScript.cpp", __LINE__, argv[2]))
    PlatformAssert::debugBreak();
}

ConsoleFunction(c2dVectorAdd, const char*, 2, 2, "(v1, v2) v1 + v2") {
  Point2F a, b;
  // The test stops at the first bad argument, so one call prints at most one message. The empty
  // text tells the script that there is no result.
  if (!readVector("c2dVectorAdd", argv[1], a) || !readVector("c2dVectorAdd", argv[2], b)) return "";
  return c2dScriptArgs::formatPair(a + b);
}

ConsoleFunction(c2dVectorSub, const char*, 2, 2, "(v1, v2) v1 - v2") {
  Point2F a, b;
  if (!readVector("c2dVectorSub", argv[1], a) || !readVector("c2dVectorSub", argv[2], b)) return "";
  return c2dScriptArgs::formatPair(a - b);
}

ConsoleFunction(c2dVectorMult, const char*, 2, 2, "(v1, v2) component-wise product") {
  Point2F a, b;
  if (!readVector("c2dVectorMult", argv[1], a) || !readVector("c2dVectorMult", argv[2], b)) return "";
  return c2dScriptArgs::formatPair(Point2F(a.x * b.x, a.y * b.y));
}

ConsoleFunction(c2dVectorScale, const char*, 2, 2, "(v, factor) v times the factor") {
  Point2F a;
  if (!readVector("c2dVectorScale", argv[1], a)) return "";
  return c2dScriptArgs::formatPair(a * Platform::atof(argv[2]));
}

ConsoleFunction(c2dVectorNormalise, const char*, 1, 1, "(v) v scaled to length 1") {
  Point2F a;
  if (!readVector("c2dVectorNormalise", argv[1], a)) return "";
  // A zero vector has no direction and dividing by its length would fail, so it comes back
  // unchanged. "3 4" becomes (0.6, 0.8).
  if (a.len() > 0.0f) a.normalize();
  return c2dScriptArgs::formatPair(a);
}

ConsoleFunction(c2dVectorDot, F32, 2, 2, "(v1, v2) dot product") {
  Point2F a, b;
  // A bad argument also gives 0, the result of perpendicular vectors; only the printed message
  // tells them apart.
  if (!readVector("c2dVectorDot", argv[1], a) || !readVector("c2dVectorDot", argv[2], b)) return 0.0f;
  return a.x * b.x + a.y * b.y;
}

ConsoleFunction(c2dVectorCompare, bool, 2, 3, "(v1, v2, [tolerance]) the points lie within the tolerance") {
  Point2F a, b;
  if (!readVector("c2dVectorCompare", argv[1], a) || !readVector("c2dVectorCompare", argv[2], b)) return false;
  // argc counts the function name as well, so a call with a tolerance has argc 4.
  const F32 tolerance = argc > 3 ? Platform::atof(argv[3]) : 0.0001f;
  // The tolerance bounds the straight distance, not each component, and a distance equal to it
  // still matches.
  return (a - b).len() <= tolerance;
}

ConsoleFunction(c2dVectorDistance, F32, 2, 2, "(p1, p2) distance between the points") {
  Point2F a, b;
  if (!readVector("c2dVectorDistance", argv[1], a) || !readVector("c2dVectorDistance", argv[2], b)) return 0.0f;
  return (a - b).len();
}

ConsoleFunction(c2dAngleBetween, F32, 2, 2, "(v1, v2) angle between the vectors in degrees") {
  Point2F a, b;
  if (!readVector("c2dAngleBetween", argv[1], a) || !readVector("c2dAngleBetween", argv[2], b)) return 0.0f;
  // A zero vector skips this step; its dot product is then 0 and the reported angle 90 degrees.
  if (a.len() > 0.0f) a.normalize();
  if (b.len() > 0.0f) b.normalize();
  // Rounding can push the dot product of parallel unit vectors past 1.
  const F32 dot = std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f);
  // The result lies between 0 and 180 and doesn't tell which vector is ahead of the other.
  return std::acos(dot) * kUtilityRadToDeg;
}

ConsoleFunction(c2dAngleToPoint, F32, 2, 2, "(from, to) direction from the first point to the second") {
  Point2F from, to;
  if (!readVector("c2dAngleToPoint", argv[1], from) || !readVector("c2dAngleToPoint", argv[2], to)) return 0.0f;
  // Angles are measured from negative y towards positive x: from "0 0", the point "0 -1" gives 0,
  // "1 0" gives 90, "0 1" gives 180 and "-1 0" gives -90. Equal points give 0.
  return std::atan2(to.x - from.x, from.y - to.y) * kUtilityRadToDeg;
}

ConsoleFunction(c2dVectorLength, F32, 1, 1, "(v) length of the vector") {
  Point2F a;
  if (!readVector("c2dVectorLength", argv[1], a)) return 0.0f;
  return a.len();
}

ConsoleFunction(c2dRectNormalise, const char*, 2, 2, "(corner1, corner2) \"minX minY maxX maxY\"") {
  Point2F a, b;
  if (!readVector("c2dRectNormalise", argv[1], a) || !readVector("c2dRectNormalise", argv[2], b)) return "";
  char* buffer = Con::getReturnBuffer(kRectBuffer);
  // Each axis is sorted by itself, so any two opposite corners will do: "5 1" and "2 7" give 2 1 5
  // 7.
  Platform::sprintf(buffer, kRectBuffer, "%f %f %f %f", std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                    std::max(a.y, b.y));
  return buffer;
}
