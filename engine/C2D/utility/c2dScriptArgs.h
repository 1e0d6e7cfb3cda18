#pragma once
// Argument readers and result formats shared by the 2D script bindings.
// Indices are argv positions: the first script argument is argv[2].
#include <string>
#include <vector>

#include "math/mPoint.h"

namespace c2dScriptArgs {

// "<method>() - Invalid number of parameters!", method being "Class::name".
void warnParameters(const char* method);

// A point from argv[at]: one argument of two words, or argv[at] and
// argv[at + 1] when argv[at] holds one word. False for any other word count
// or a missing second coordinate; `next` is the argv index after the point.
bool readPoint(S32 argc, const char** argv, S32 at, Point2F& point, S32& next);
// A point that must be the last thing in the call.
bool readStrictPoint(S32 argc, const char** argv, S32 at, Point2F& point);
// The only arguments: ("x y"), (x, y), or (s) for the point (s, s).
bool readPointOrSquare(S32 argc, const char** argv, Point2F& point);
// The first arguments a point, then at most one flag (false when absent).
bool readPointAndFlag(S32 argc, const char** argv, Point2F& point, bool& flag);

// A cell or other whole-number pair, shaped as readPoint.
bool readCell(S32 argc, const char** argv, S32 at, S32& x, S32& y, S32& next);
bool readStrictCell(S32 argc, const char** argv, S32 at, S32& x, S32& y);

// A custom collision polygon: its point count at argv[at], then the points
// as separate numbers, one "x y" argument each, or all in one argument.
// False after setCollisionPolyCustom's warning for a count above maxPoints
// or points that do not match it.
bool readCustomPolygon(S32 argc, const char** argv, S32 at, U32 maxPoints, std::vector<Point2F>& points);

// Numbers from argv[at] on: the words of one argument when it is the only
// one, else one number per argument.
std::vector<S32> readNumberList(S32 argc, const char** argv, S32 at);

// "%f %f" in the console's return buffer.
const char* formatPair(F32 x, F32 y);
inline const char* formatPair(const Point2F& p) { return formatPair(p.x, p.y); }
// "%d %d" in the console's return buffer.
const char* formatCell(S32 x, S32 y);
// The text whole, however long, in the console's return buffer.
const char* formatText(const std::string& text);
// Each id as "%d " up to 4,095 characters; an id that does not fit is left
// out and the warning is printed once.
const char* formatIdList(const std::vector<S32>& ids, const char* tooManyWarning);

}  // namespace c2dScriptArgs
