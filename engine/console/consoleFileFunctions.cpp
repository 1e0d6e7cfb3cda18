// Script functions for finding, testing and deleting files, and for taking
// paths apart.
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/scriptPath.h"
#include "core/crc.h"
#include "core/findMatch.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

using ConsoleLib::returnText;
using ConsoleLib::toInt;

//-----------------------------------------------------------------------------
// The set of files scripts search

namespace ConsoleLib {
namespace {
std::vector<std::string>& extraFolders() {
  static std::vector<std::string> folders;
  return folders;
}
bool gEcho = false;

bool underFolder(const std::string& full, const char* folder) {
  if (!folder || !*folder) return false;
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (full.compare(0, f.size(), f) != 0) return false;
  return full.size() == f.size() || full[f.size()] == '/' || f == "/";
}
}  // namespace

std::vector<std::string> knownFiles() {
  std::vector<std::string> names;
  std::vector<std::string> roots{Platform::getMainDirectory()};
  for (const std::string& f : extraFolders()) roots.push_back(f);
  for (const std::string& root : roots) {
    Vector<FileInfo> files;
    if (root.empty() || !Platform::dumpPath(root.c_str(), files)) continue;
    for (const FileInfo& info : files) {
      std::string full = std::string(info.pFullPath) + "/" + info.pFileName;
      StringTableEntry stripped = Platform::stripBasePath(full.c_str());
      names.emplace_back(stripped);
    }
  }
  return names;
}

std::vector<std::string> matchingFiles(const char* pattern, bool multi) {
  std::vector<std::string> out;
  for (std::string& name : knownFiles()) {
    bool hit = multi ? WildcardMatchList::isMatchMultiExprs(pattern, name.c_str())
                     : WildcardMatchList::isMatch(pattern, name.c_str());
    if (hit) out.push_back(std::move(name));
  }
  return out;
}

void addResourcePath(const char* folder) {
  char full[1024];
  Platform::makeFullPath(folder, full, sizeof full);
  for (const std::string& f : extraFolders())
    if (f == full) return;
  extraFolders().emplace_back(full);
}

void setResourceEcho(bool on) { gEcho = on; }
bool resourceEcho() { return gEcho; }

bool isValidWriteFileName(const char* path) {
  if (!path || !*path) return false;
  char full[1024];
  Platform::makeFullPath(path, full, sizeof full);
  std::string f = full;
  return underFolder(f, Platform::getMainDirectory()) || underFolder(f, Platform::getUserDataDirectory()) ||
         underFolder(f, getPrefsPath());
}
}  // namespace ConsoleLib

//-----------------------------------------------------------------------------
// Searching

namespace {
// The shared search position: the listing taken by the last first-search and
// the index of the last match in it (-1 when none).
std::vector<std::string> gSearchList;
S32 gSearchPos = -1;

const char* searchFrom(const char* pattern, bool multi, bool first) {
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof expanded, pattern)) {
    gSearchPos = -1;
    return "";
  }
  if (first) {
    gSearchList = ConsoleLib::knownFiles();
    gSearchPos = -1;
  } else if (gSearchPos < 0) {
    return "";
  }
  for (size_t i = size_t(gSearchPos + 1); i < gSearchList.size(); ++i) {
    const char* name = gSearchList[i].c_str();
    bool hit = multi ? WildcardMatchList::isMatchMultiExprs(expanded, name) : WildcardMatchList::isMatch(expanded, name);
    if (hit) {
      gSearchPos = S32(i);
      if (ConsoleLib::resourceEcho()) Con::printf("FILE ACCESS: %s", name);
      return returnText(name);
    }
  }
  gSearchPos = -1;
  return "";
}

S32 countMatches(const char* pattern, bool multi) {
  gSearchPos = -1;
  return S32(ConsoleLib::matchingFiles(pattern, multi).size());
}

// The expanded name in `out`; false (with the expansion's console line) when
// it cannot be expanded or is empty.
bool expand(char (&out)[1024], const char* path) {
  return Con::expandScriptPath(out, sizeof out, path) && out[0];
}

// A file known by its name relative to the main folder, or full.
bool knownFile(const char* path, std::string* fullOut = nullptr) {
  char full[1024];
  Platform::makeFullPath(path, full, sizeof full, Platform::isFullPath(path) ? nullptr : Platform::getMainDirectory());
  if (!Platform::isFile(full)) return false;
  if (fullOut) *fullOut = full;
  return true;
}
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
  std::string full;
  if (!expand(name, argv[1]) || !knownFile(name, &full)) return -1;
  File f;
  if (f.open(full.c_str(), File::Read) != File::Ok) return -1;
  U32 crc = 0xFFFFFFFF;
  char buf[65536];
  for (;;) {
    U32 got = 0;
    File::Status s = f.read(sizeof buf, buf, &got);
    crc = calculateCRC(buf, got, crc);
    if (s == File::EOS || got == 0) break;
    if (s != File::Ok) {
      Con::errorf("getFileCRC - could not read %s", name);
      return -1;
    }
  }
  return S32(crc);
}

ConsoleFunction(isDirectory, bool, 1, 1, "(string path) Whether the path names a folder.") {
  return Platform::isDirectory(argv[1]);
}

ConsoleFunction(isFile, bool, 1, 1, "(string filename) Whether the file exists.") {
  char name[1024];
  if (!expand(name, argv[1])) return false;
  if (knownFile(name)) return true;
  StringTableEntry prefs = getPrefsPath(Platform::stripBasePath(name));
  return prefs && Platform::isFile(prefs);
}

ConsoleFunction(isWriteableFileName, bool, 1, 1, "(string filename) Whether the file may be written.") {
  char name[1024];
  if (!expand(name, argv[1])) return false;
  StringTableEntry prefs = getPrefsPath(Platform::stripBasePath(name));
  if (!prefs || !*prefs || !ConsoleLib::isValidWriteFileName(prefs)) return false;
  File f;
  if (f.open(prefs, File::Read) != File::Ok) return true;
  f.close();
  // The file exists, so opening it for writing too creates nothing.
  return f.open(prefs, File::ReadWrite) == File::Ok;
}

ConsoleFunction(getDirectoryList, const char*, 1, 2,
                "(string path, int depth=0) Tab-separated names of the folders under the path.") {
  const char* path = strcmp(argv[1], "/") == 0 ? "" : argv[1];
  char full[1024];
  Platform::makeFullPath(path, full, sizeof full);
  size_t len = strlen(full);
  if (len && full[len - 1] != '/' && len < sizeof full - 1) {
    full[len] = '/';
    full[len + 1] = 0;
  }
  S32 depth = argc > 2 ? toInt(argv[2]) : 0;
  Vector<StringTableEntry> dirs;
  Platform::dumpDirectories(full, dirs, depth, true);
  std::string out;
  for (StringTableEntry d : dirs) {
    if (!out.empty()) out += '\t';
    out += d;
  }
  return returnText(out);
}

ConsoleFunction(fileSize, S32, 1, 1, "(string filename) The file's size in bytes, or -1.") {
  char name[1024];
  std::string full;
  if (!expand(name, argv[1]) || !knownFile(name, &full)) return -1;
  return Platform::getFileSize(full.c_str());
}

ConsoleFunction(fileDelete, bool, 1, 1, "(string path) Deletes the file.") {
  char name[1024];
  if (!expand(name, argv[1])) return false;
  char full[1024];
  Platform::makeFullPath(name, full, sizeof full);
  if (!ConsoleLib::isValidWriteFileName(full)) {
    Con::errorf("fileDelete - not allowed to delete %s", full);
    return false;
  }
  return Platform::deleteFile(full);
}

//-----------------------------------------------------------------------------
// Taking paths apart

namespace {
std::string slashed(const char* path) {
  std::string s = path;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}
std::string afterLastSlash(const std::string& s) {
  size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}
}  // namespace

ConsoleFunction(fileExt, const char*, 1, 1, "(string fileName) The path from its last '.'.") {
  const char* dot = strrchr(argv[1], '.');
  return dot ? returnText(dot) : "";
}

ConsoleFunction(fileBase, const char*, 1, 1, "(string fileName) The file name without folder and extension.") {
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
  return slash == std::string::npos ? "" : returnText(std::string_view(s).substr(0, slash));
}

ConsoleFunction(expandFilename, const char*, 1, 1, "(string filename) The path expanded against the running script.") {
  char* buf = ConsoleHooks::getReturnBuffer(1024);
  Con::expandScriptPath(buf, 1024, argv[1]);
  return buf;
}

ConsoleFunction(expandOldFilename, const char*, 1, 1,
                "(string filename) The path expanded against the running script.") {
  char* buf = ConsoleHooks::getReturnBuffer(1024);
  Con::expandScriptPath(buf, 1024, argv[1]);
  return buf;
}
