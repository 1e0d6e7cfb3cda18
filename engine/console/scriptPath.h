#pragma once
// Script path expansion: "~/" and "./" relative to the running script, named
// path prefixes ("^name/"), and the reverse for writing paths back.
#include "platform/types.h"

namespace Con {

// The old-style expansion every file reader uses. False (out empty) when the
// running block's name has no folder or the result does not fit.
bool expandScriptPath(char* out, U32 size, const char* path);
// The expansion with path expandos; the result is a full path.
bool expandScriptFilename(char* out, U32 size, const char* path);
// The reverse: a path under the project, tools, current or main folder made
// relative to it. Always true.
bool collapseScriptFilename(char* out, U32 size, const char* path);

void addPathExpando(const char* name, const char* path, bool toolsOnly = false);
void removePathExpando(const char* name);
bool isPathExpando(const char* name);
// The interned expando path when `path` begins with it, else null.
StringTableEntry getExpandoPrefixed(const char* path, const char* expandoPath);

// Turns every '\\' into '/' in place.
void backslashToSlash(char* path);

}  // namespace Con
