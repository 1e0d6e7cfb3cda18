#pragma once
// Saving objects: as script text between marker lines in a script file, and
// as object streams (length-prefixed names and field values).
#include "console/simObject.h"

class Stream;

namespace Sim {
extern const char* const ObjectWriteBegin;  // "//--- OBJECT WRITE BEGIN ---"
extern const char* const ObjectWriteEnd;    // "//--- OBJECT WRITE END ---"

// Reads a class name and that object's record; the new object is registered.
// Null (with a console error) for an unknown class, a class that is no
// SimObject or a malformed record.
SimObject* restoreObjectStream(Stream* stream);
// The class name, then the object's record.
bool saveObjectStream(SimObject* object, Stream* stream);
}  // namespace Sim
