// Script functions for finding, testing and deleting files, and for taking
// paths apart.
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/scriptPath.h"
#include "core/resManager.h"
#include "core/findMatch.h"
#include "core/stringTable.h"
#include "core/wholeFile.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

using ConsoleLib::returnText;
using ConsoleLib::toInt;

//-----------------------------------------------------------------------------
// The files scripts search: the resource manager's

namespace ConsoleLib {
namespace {
// A null `after` starts at the first match, otherwise the search goes on behind that resource.
// Without a resource manager there is no match and *name is left as it was, so callers set it to
// null first.
ResourceObject* nextMatch(const char* pattern, bool multi, const char** name, ResourceObject* after) {
  if (!ResourceManager) return nullptr;
  return multi ? ResourceManager->findMatchMultiExprs(pattern, name, after)
               : ResourceManager->findMatch(pattern, name, after);
}
}  // namespace

// Keeps its own position in `o`, so collecting the names leaves the scripts' shared search alone.
// The names are copied into strings and stay valid whatever the manager does later.
std::vector<std::string> matchingFiles(const char* pattern, bool multi) {
  std::vector<std::string> out;
  const char* name = nullptr;
  for (ResourceObject* o = nextMatch(pattern, multi, &name, nullptr); o; o = nextMatch(pattern, multi, &name, o))
    out.emplace_back(name);
  return out;
}

void addResourcePath(const char* folder) {
  if (ResourceManager) ResourceManager->addPath(folder);
}

void setResourceEcho(bool on) {
  if (ResourceManager) ResourceManager->setFileNameEcho(on);
}

// A null or empty path, or a missing resource manager, counts as not writable, so fileDelete and
// isWriteableFileName refuse in these cases.
bool isValidWriteFileName(const char* path) {
  return path && *path && ResourceManager && ResourceManager->isValidWriteFileName(path);
}
}  // namespace ConsoleLib

//-----------------------------------------------------------------------------
// Searching

namespace {
// The shared search position: the resource of the last match, or null.
ResourceObject* gSearchPos = nullptr;
// The resource may be freed between two calls (removeResPath, setModPaths):
// its serial and the manager's free count tell whether it is still there.
U64 gSearchSerial = 0;
// Recorded together with the serial at each match; both are handed to isStillKnown before the
// stored pointer is used again.
U64 gSearchGeneration = 0;

// Serves the four find functions. There is one position for single and multiple patterns alike, so
// a search started inside a loop over another search takes over its place. The pattern is not
// remembered: findNextFile must be given the same one again to continue the same search.
const char* searchFrom(const char* pattern, bool multi, bool first) {
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof expanded, pattern)) {
    gSearchPos = nullptr;
    return "";
  }
  // A search that has ended stays ended rather than starting over, so a
  // script's loop over the matches terminates.
  if (!first && !gSearchPos) return "";
  // Must come before nextMatch, which would otherwise continue from a resource that may have been
  // freed. A lost position ends the search like a normal last match.
  if (!first && (!ResourceManager || !ResourceManager->isStillKnown(gSearchPos, gSearchSerial, gSearchGeneration))) {
    gSearchPos = nullptr;
    return "";
  }
  const char* name = nullptr;
  // On the last match this stores null, which the test above then recognizes as an ended search.
  // Serial and free count are refreshed only for a real match.
  gSearchPos = ConsoleLib::nextMatch(expanded, multi, &name, first ? nullptr : gSearchPos);
  if (gSearchPos) {
    gSearchSerial = gSearchPos->serial;
    gSearchGeneration = ResourceManager->getFreeGeneration();
  }
  return gSearchPos && name ? returnText(name) : "";
}

// Counting also ends a running search: after getFileCount, findNextFile returns "" until
// findFirstFile is called again. A script should therefore count before it starts its loop.
S32 countMatches(const char* pattern, bool multi) {
  gSearchPos = nullptr;
  return S32(ConsoleLib::matchingFiles(pattern, multi).size());
}

// The expanded name in `out`; false (with the expansion's console line) when
// it cannot be expanded or is empty.
bool expand(char (&out)[1024], const char* path) {
  // The array is taken by reference, so sizeof gives its 1024 bytes; with a plain pointer it would
  // give the size of the pointer.
  return Con::expandScriptPath(out, sizeof out, path) && out[0];
}

// Asks the resource manager, not the disk, so a file the manager has no record of is not found.
bool knownFile(const char* path) { return ResourceManager && ResourceManager->find(path); }
}  // namespace

ConsoleFunction(findFirstFile, const char*, 1, 1, "(string pattern) The first file matching the pattern.") {
  return searchFrom(argv[1], false, true);
}

ConsoleFunction(findNextFile, const char*, 1, 1, "(string pattern) The next file matching the pattern.") {
  return searchFrom(argv[1], false, false);
}

ConsoleFunction(getFileCount, S32, 1, 1, "(string pattern) The number of files matching the pattern.") {
  return countMatches(argv[1], false);
}

ConsoleFunction(findFirstFileMultiExpr, const char*, 1, 1,
                "(string patterns) The first file matching any of the tab-separated patterns.") {
  return searchFrom(argv[1], true, true);
}

ConsoleFunction(findNextFileMultiExpr, const char*, 1, 1,
                "(string patterns) The next file matching any of the tab-separated patterns.") {
  return searchFrom(argv[1], true, false);
}

ConsoleFunction(getFileCountMultiExpr, S32, 1, 1,
                "(string patterns) The number of files matching any of the tab-separated patterns.") {
  return countMatches(argv[1], true);
}

//-----------------------------------------------------------------------------
// Tests and queries

ConsoleFunction(getFileCRC, S32, 1, 1, "(string filename) CRC-32 of the file's contents, or -1.") {
  char name[1024];
  U32 crc = 0;
  if (!expand(name, argv[1]) || !ResourceManager || !ResourceManager->getCrc(name, crc, 0xFFFFFFFF)) return -1;
  // A CRC of 0x80000000 or more turns negative in an S32, so a script has to compare with -1
  // exactly rather than test for a value below zero.
  return S32(crc);
}

ConsoleFunction(isDirectory, bool, 1, 1, "(string path) Whether the path names a folder.") {
  return Platform::isDirectory(argv[1]);
}

ConsoleFunction(isFile, bool, 1, 1, "(string filename) Whether the file exists.") {
  char name[1024];
  if (!expand(name, argv[1])) return false;
  if (knownFile(name)) return true;
  // A file not found under its own name may still exist under the preferences path, which is built
  // from the name relative to the base folder.
  StringTableEntry prefs = getPrefsPath(Platform::stripBasePath(name));
  return prefs && knownFile(prefs);
}

ConsoleFunction(isWriteableFileName, bool, 1, 1, "(string filename) Whether the file may be written.") {
  char name[1024];
  if (!expand(name, argv[1])) return false;
  // The preferences path is what gets tested, not the name as given. It must exist as a path and
  // pass the write check before the disk is touched.
  StringTableEntry prefs = getPrefsPath(Platform::stripBasePath(name));
  if (!prefs || !*prefs || !ConsoleLib::isValidWriteFileName(prefs)) return false;
  File f;
  // A file that cannot be opened for reading is taken as not there yet, and the permitted name is
  // then enough. Trying ReadWrite first could create the file merely by asking.
  if (f.open(prefs, File::Read) != File::Ok) return true;
  f.close();
  // The file exists, so opening it for writing too creates nothing.
  return f.open(prefs, File::ReadWrite) == File::Ok;
}

ConsoleFunction(getDirectoryList, const char*, 1, 2,
                "(string path, int depth=0) Tab-separated names of the folders under the path.") {
  // A lone "/" means the root of the game's paths here, so it is turned into an empty path before
  // being made full.
  const char* path = strcmp(argv[1], "/") == 0 ? "" : argv[1];
  char full[1024];
  Platform::makeFullPath(path, full, sizeof full);
  size_t len = strlen(full);
  // The bound leaves room for the slash and the terminator: at length 1022 they go to positions
  // 1022 and 1023, the last two of the buffer. A longer path stays without the slash.
  if (len && full[len - 1] != '/' && len < sizeof full - 1) {
    full[len] = '/';
    full[len + 1] = 0;
  }
  // argc includes the function name, so the optional depth is present only from 3 upwards.
  S32 depth = argc > 2 ? toInt(argv[2]) : 0;
  Vector<StringTableEntry> dirs;
  Platform::dumpDirectories(full, dirs, depth, true);
  std::string out;
  for (StringTableEntry d : dirs) {
    // The tab goes before a name once there is text, so the list has no trailing tab and an empty
    // result stays "".
    if (!out.empty()) out += '\t';
    out += d;
  }
  return returnText(out);
}

// A text, not an S32: a file of 2 GiB or more is not shown negative.
ConsoleFunction(fileSize, const char*, 1, 1, "(string filename) The file's size in bytes, or -1.") {
  char name[1024];
  // The failure value is a text as well, matching the return type.
  if (!expand(name, argv[1])) return "-1";
  return returnText(std::to_string(WholeFile::fileSize(name)));
}

ConsoleFunction(fileDelete, bool, 1, 1, "(string path) Deletes the file.") {
  char name[1024];
  if (!expand(name, argv[1])) return false;
  char full[1024];
  Platform::makeFullPath(name, full, sizeof full);
  // The check is made on the full path, the same string that is deleted below, so relative parts
  // cannot make the two differ.
  if (!ConsoleLib::isValidWriteFileName(full)) {
    Con::errorf("fileDelete - not allowed to delete %s", full);
    return false;
  }
  // Looked up before deleting but freed only after the deletion succeeded, so a failed delete
  // leaves the manager's records unchanged. Keeping the record of the current match lets a script
  // delete files while looping with findNextFile.
  ResourceObject* known = ResourceManager ? ResourceManager->find(full) : nullptr;
  if (!Platform::deleteFile(full)) return false;
  // Forget the file, unless it is loaded or marks the current search.
  if (known && !known->mInstance && known->lockCount == 0 && known != gSearchPos &&
      (known->flags & ResourceObject::File))
    ResourceManager->freeResource(known);
  return true;
}

//-----------------------------------------------------------------------------
// Taking paths apart

namespace {
// Works on a copy, so the script's argument is not changed, and lets the functions below search
// for '/' alone.
std::string slashed(const char* path) {
  std::string s = path;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}
// A path ending in a slash gives an empty name: "art/shapes/" yields "", while "tree.dts" comes
// back whole.
std::string afterLastSlash(const std::string& s) {
  size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}
}  // namespace

ConsoleFunction(fileExt, const char*, 1, 1, "(string fileName) The path from its last '.'.") {
  // The dot is part of the result: "player.cs" gives ".cs". The whole path is searched, so
  // "v1.2/readme" gives ".2/readme".
  const char* dot = strrchr(argv[1], '.');
  return dot ? returnText(dot) : "";
}

ConsoleFunction(fileBase, const char*, 1, 1, "(string fileName) The file name without folder and extension.") {
  // The folder goes first, so a dot in a folder name cannot be mistaken for the extension.
  // "art/tree.big.dts" becomes "tree.big.dts" and then "tree.big"; a name whose only dot is its
  // first character becomes empty.
  std::string name = afterLastSlash(slashed(argv[1]));
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return returnText(name);
}

ConsoleFunction(fileName, const char*, 1, 1, "(string fileName) The file name without its folder.") {
  return returnText(afterLastSlash(slashed(argv[1])));
}

ConsoleFunction(filePath, const char*, 1, 1, "(string fileName) The folder part of the path.") {
  std::string s = slashed(argv[1]);
  size_t slash = s.rfind('/');
  // The last slash is left out: "art/shapes/tree.dts" gives "art/shapes". A bare file name has no
  // folder part and gives "".
  return slash == std::string::npos ? "" : returnText(std::string_view(s).substr(0, slash));
}

ConsoleFunction(expandFilename, const char*, 1, 1, "(string filename) The path expanded against the running script.") {
  // The path is expanded directly into the buffer that is returned. The size requested here and
  // the one passed to the expansion must be changed together.
  char* buf = Con::getConversionBuffer(1024);
  Con::expandScriptPath(buf, 1024, argv[1]);
  return buf;
}

ConsoleFunction(expandOldFilename, const char*, 1, 1,
                "(string filename) The path expanded against the running script.") {
  // Takes the same steps as expandFilename, so both give the same result for the same path.
  char* buf = Con::getConversionBuffer(1024);
  Con::expandScriptPath(buf, 1024, argv[1]);
  return buf;
}
