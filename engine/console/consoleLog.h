#pragma once
// The bound of the console's in-memory log and the count that tells a view
// of new lines once the log is full.
#include "platform/types.h"

namespace Con {
// The in-memory log keeps the newest lines, at most this many.
constexpr U32 LogBufferLines = 4000;
// Lines added to the in-memory log since it was last emptied (dropped ones
// included): a view at the bound learns of new lines by it.
U32 getLogLinesAdded();
}  // namespace Con
