// Zip archives of any bytes: the directory is read and every entry opened
// and read (stored, deflated or encrypted), with messages on.
#include <algorithm>
#include <vector>

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "core/zip/zipArchive.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

FUZZ_TARGET(zipDir) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldQuietLog);
  (void)ready;
  Con::clearLog();
  Zip::ZipArchive::setVerbose(true);
  std::vector<U8> bytes(data, data + size);
  MemStream stream(U32(bytes.size()), bytes.data(), true, false);
  Zip::ZipArchive zip;
  if (!zip.openArchive(&stream, Zip::ZipArchive::Read)) return 0;
  std::vector<U8> out(1 << 16);
  bool readOne = false;
  for (U32 i = 0; i < zip.numEntries(); ++i) {
    Stream* s = zip.openFileForRead(&zip[i]);
    if (!s) continue;
    // At most 1 MiB of each entry, whatever its record claims.
    const U32 whole = std::min<U32>(s->getStreamSize(), 1u << 20);
    U32 left = whole;
    while (left) {
      U32 n = std::min<U32>(left, U32(out.size()));
      if (!s->read(n, out.data()) || s->getStatus() != Stream::Ok) break;
      left -= n;
    }
    readOne = readOne || (whole > 0 && left == 0);
    s->setPosition(0);
    zip.closeFile(s);
    zip.findFileInfo(zip[i].mFilename.c_str());
  }
  // An archive with an entry read to its end.
  if (readOne) corvex::fuzz::reached();
  return 0;
}
