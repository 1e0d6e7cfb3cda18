// Zip archives of any bytes opened for reading and writing from a file: the
// first name replaced (it may occur twice), another deleted, one added, every
// entry read, and the archive closed, which rewrites it. A file that cannot
// be read as an archive keeps every byte; a rewritten one reads back with
// what was written.
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "core/zip/zipArchive.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "platform/platformFile.h"

namespace {

// The archive's folder: private to the run and removed at its end. The
// engine writes only inside the game and user data folders, so it stands
// for the game folder while an input runs (the user's own data folder is
// left alone).
char gRewriteFolder[] = "/tmp/zip-rewrite-fuzz-XXXXXX";

std::string rewriteFolder() {
  if (!mkdtemp(gRewriteFolder)) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gRewriteFolder, ignored);
  });
  return gRewriteFolder;
}

struct RewriteGameFolder {
  StringTableEntry saved = Platform::getMainDirectory();
  RewriteGameFolder() { Platform::setMainDirectory(gRewriteFolder); }
  ~RewriteGameFolder() { Platform::setMainDirectory(saved); }
};

std::string slurpArchive(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeEntry(Zip::ZipArchive& zip, const char* name, const char* text) {
  Stream* s = zip.openFile(name, Zip::ZipArchive::Write);
  if (!s) return false;
  bool ok = s->write(U32(strlen(text)), text);
  zip.closeFile(s);
  return ok;
}

std::string readWhole(Zip::ZipArchive& zip, const char* name) {
  Stream* s = zip.openFile(name, Zip::ZipArchive::Read);
  if (!s) return "<none>";
  std::string out(std::min<U32>(s->getStreamSize(), 1u << 20), '\0');
  bool ok = out.empty() || s->read(U32(out.size()), out.data());
  zip.closeFile(s);
  return ok ? out : "<failed>";
}

}  // namespace

FUZZ_TARGET(zipRewrite) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldQuietLog);
  static const std::string path = rewriteFolder() + "/a.zip";
  (void)ready;
  const RewriteGameFolder gameFolder;
  Con::clearLog();
  Zip::ZipArchive::setVerbose(true);
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.data(), std::streamsize(input.size()));
  }

  bool opened = false, rewritten = false, added = false;
  std::string replaced;
  {
    Zip::ZipArchive zip;
    opened = zip.openArchive(path.c_str(), Zip::ZipArchive::ReadWrite);
    if (opened) {
      for (U32 i = 0; i < zip.numEntries(); ++i) readWhole(zip, zip[i].mFilename.c_str());
      // Lookups take names of at most 1023 characters.
      if (zip.numEntries() > 0 && zip[0].mFilename.size() <= 1023) replaced = zip[0].mFilename;
      if (zip.numEntries() > 1 && zip[1].mFilename != replaced) zip.deleteFile(zip[1].mFilename.c_str());
      if (!replaced.empty() && !writeEntry(zip, replaced.c_str(), "replaced")) replaced.clear();
      added = writeEntry(zip, "added by the rewrite.txt", "added");
      rewritten = zip.closeArchive();
    }
  }
  // What could not be read is never rewritten.
  if (!opened && slurpArchive(path) != input) std::abort();
  if (rewritten && added) {
    Zip::ZipArchive back;
    if (!back.openArchive(path.c_str(), Zip::ZipArchive::Read)) std::abort();
    if (readWhole(back, "added by the rewrite.txt") != "added") std::abort();
    if (!replaced.empty() && readWhole(back, replaced.c_str()) != "replaced") std::abort();
    corvex::fuzz::reached();
  }
  return 0;
}
