#pragma once
// Argument readers and result formats shared by the scene object's script
// methods. Indices are argv positions: the first script argument is argv[2].
#include <vector>

#include "math/mPoint.h"

namespace c2dScriptArgs {

// A point from argv[at]: one argument of two words, or argv[at] and
// argv[at + 1] when argv[at] holds one word. False for any other word count
// or a missing second coordinate; `next` is the argv index after the point.
bool readPoint(S32 argc, const char** argv, S32 at, Point2F& point, S32& next);
// A point that must be the last thing in the call.
bool readStrictPoint(S32 argc, const char** argv, S32 at, Point2F& point);

// Numbers from argv[at] on: the words of one argument when it is the only
// one, else one number per argument.
std::vector<S32> readNumberList(S32 argc, const char** argv, S32 at);

// "%f %f" in the console's return buffer.
const char* formatPair(F32 x, F32 y);
// Each id as "%d " up to 4,095 characters; an id that does not fit is left
// out and the warning is printed once.
const char* formatIdList(const std::vector<S32>& ids, const char* tooManyWarning);

}  // namespace c2dScriptArgs
