/*
 * Supplies the parts of record saving and loading that do not depend on the object's class, so the
 * templates in the header can share them. A save writes the header before the body; a load checks
 * the identifier, then uses the version to pick a reader. The functions that read or write return
 * false on failure, and callers must stop there, because the stream may already have advanced.
 */
#include "C2D/scene/c2dStreamRecord.h"

#include <cstring>

#include "console/console.h"
#include "console/scriptPath.h"

namespace c2dRecord {

// The first character lands in the lowest byte, so "2DAS" gives 0x53414432. The U8 casts prevent
// sign extension from spilling into higher bytes.
U32 identifierOf(const char identifier[5]) {
  return U32(U8(identifier[0])) | U32(U8(identifier[1])) << 8 | U32(U8(identifier[2])) << 16 |
         U32(U8(identifier[3])) << 24;
}

bool writeHeader(Stream& stream, const char* className, const char identifier[5], S32 version) {
  if (!stream.write(identifierOf(identifier)) || !stream.write(version)) {
    Con::warnf("%s::saveStream() - Couldn't Save Stream Header/Version!", className);
    return false;
  }
  return true;
}

bool readHeader(Stream& stream, const char* className, const char identifier[5], S32& version) {
  U32 id = 0;
  if (!stream.read(&id)) return false;
  if (!stream.read(&version)) return false;
  if (id != identifierOf(identifier)) {
    Con::warnf("%s::loadStream() - Invalid Stream Header ID!", className);
    return false;
  }
  return true;
}

void warnMissingVersion(const char* className, const char* operation, S32 version) {
  Con::warnf("%s::%s() - Could not find handler for Version %d!", className, operation, version);
}

namespace {
bool warnDeprecated() { return Con::getBoolVariable("$pref::C2D::warnFileDeprecated", false); }
}  // namespace

void warnDeprecatedLoad(const char* className, S32 version) {
  if (warnDeprecated())
    Con::warnf("%s::loadStream() - Loading Deprecated Version %d! (Save as higher version!)", className, version);
}

void warnDeprecatedSave(const char* className, S32 version) {
  if (warnDeprecated()) Con::warnf("%s::saveStream() - Saving Deprecated Version %d!", className, version);
}

void reportParentFailed() { Con::printf("Kest :: Cannot save parents stream. Child stream will fail"); }

bool bytesLeft(Stream& stream, U64 n) {
  const U32 position = stream.getPosition(), size = stream.getStreamSize();
  // Testing the position first keeps the unsigned subtraction from wrapping round.
  return position <= size && U64(size - position) >= n;
}

bool readShortString(Stream& stream, char buffer[256]) {
  buffer[0] = 0;
  U8 length = 0;
  if (!stream.read(&length)) return false;
  if (!bytesLeft(stream, length)) return false;
  if (length && !stream.read(length, buffer)) return false;
  // A length of 255 puts the terminator at the last index.
  buffer[length] = 0;
  return true;
}

//-----------------------------------------------------------------------------
// Files replaced whole

void expandPath(char out[1024], const char* path, bool forWrite) {
  if (!path) path = "";
  const bool ok = forWrite ? Con::expandScriptFilename(out, 1024, path) : Con::expandScriptPath(out, 1024, path);
  if (!ok) {
    // strncpy adds no terminator when the path fills all 1023 bytes.
    std::strncpy(out, path, 1023);
    out[1023] = 0;
  }
}

}  // namespace c2dRecord
