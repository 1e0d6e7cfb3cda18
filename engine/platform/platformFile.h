#pragma once
// Files, folders and paths. Paths inside the engine use "/" and UTF-8; a full
// path begins with "/". Returned paths are interned strings.
#include <cstdio>
#include <string>

#include "core/tVector.h"
#include "platform/types.h"

// 100-ns units since 1601-01-01, the engine's file time format.
typedef U64 FileTime;

// An open operating-system file with a status. Status values match
// Stream::Status.
class File {
 public:
  enum Status {
    Ok = 0,
    IOError = 1,
    FileNotFound = 2,
    EOS = 3,
    IllegalCall = 4,
    Closed = 5,
    UnknownError = 6,
  };

  // The modes that write never follow a link at the last component, and a
  // file they create is readable by its owner alone.
  enum AccessMode {
    Read = 0,         // existing file only
    Write = 1,        // create or truncate
    ReadWrite = 2,    // create when missing
    WriteAppend = 3,  // create when missing; keeps the contents, starts at 0
    // Read and write a file that must not exist yet (fails with IOError when
    // anything has the name, a link included), so that no other user can
    // open it while it is written. For temporary files.
    ReadWriteNew = 4,
  };

  enum Capability {
    FileRead = 1,
    FileWrite = 2,
  };

  File();
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  Status open(const char* path, AccessMode mode);
  Status close();
  U64 getPosition() const;
  // Absolute from the start, or relative to the current offset. EOS when the
  // new offset is at or past the end.
  Status setPosition(S64 position, bool absolutePos = true);
  U64 getSize() const;
  // Writes the file's data through to the disk.
  Status flush();
  // Gives the open file the permission bits (on the descriptor, so that a
  // name swapped meanwhile cannot redirect it).
  Status setMode(U32 mode);
  // EOS after a short read.
  Status read(U32 size, char* dst, U32* bytesRead = nullptr);
  Status write(U32 size, const char* src, U32* bytesWritten = nullptr);

  Status getStatus() const { return mStatus; }
  Status setStatus(Status s) { return mStatus = s; }
  bool hasCapability(Capability cap) const { return (mCapabilities & U32(cap)) != 0; }

 private:
  Status setStatusFromErrno();

  int mHandle = -1;
  Status mStatus = Closed;
  U32 mCapabilities = 0;
};

// One entry of a file listing.
struct FileInfo {
  StringTableEntry pFullPath = nullptr;  // the folder, as the listing was given it
  StringTableEntry pFileName = nullptr;
  U64 fileSize = 0;
};

namespace Platform {
// Folders.
StringTableEntry getCurrentDirectory();
bool setCurrentDirectory(const char* path);
StringTableEntry getExecutablePath();
StringTableEntry getExecutableName();
void setMainDirectory(const char* path);
StringTableEntry getMainDirectory();
StringTableEntry getTemporaryDirectory();
// A fresh name in the temporary folder. Nothing is created: open it with
// File::ReadWriteNew and ask again when that fails.
StringTableEntry getTemporaryFileName();

// Path arithmetic.
bool isFullPath(const char* path);
char* makeFullPath(const char* path, char* buffer, U32 size, const char* baseDir = nullptr);
StringTableEntry makeRelativePathName(const char* path, const char* base);
StringTableEntry stripBasePath(const char* path);
// Null when path does not lie under base.
StringTableEntry stripGivenBasePath(const char* path, const char* base);

// Tests and queries.
bool isFile(const char* path);
bool isDirectory(const char* path);
// The size in bytes; -1 when path is not a regular file.
S64 getFileSize(const char* path);
bool getFileTimes(const char* path, FileTime* createTime, FileTime* modifyTime);
bool setFileTimes(const char* path, FileTime accessTime, FileTime modifyTime);
bool touchFile(const char* path);
bool isSubDirectory(const char* parent, const char* name);
bool hasSubDirectory(const char* path);
// Whether anything (a file, folder or link, even a dangling one) has the name.
bool pathExists(const char* path);
// The entry of folder whose name equals name without regard to case.
bool findNameNoCase(const char* folder, const char* name, std::string& match);

// Listings. Only regular files are listed, and links to folders are never
// followed. depth: 0 this folder only, n levels more, -1 all. dumpDirectories
// and hasSubDirectory skip the folders named in
// $Pref::ResourceManager::excludedDirectories (";"-separated; ".svn;CVS"
// until the console runs); dumpPath skips those on the excluded list.
bool dumpPath(const char* path, Vector<FileInfo>& fileVector, S32 depth = -1);
bool dumpDirectories(const char* path, Vector<StringTableEntry>& directoryVector,
                     S32 depth = 0, bool noBasePath = false);
void addExcludedDirectory(const char* name);
void clearExcludedDirectories();
bool isExcludedDirectory(const char* name);

// Changes on disk.
// Creates every missing folder up to the last "/" of path; true when they all
// exist afterwards.
bool createPath(const char* path, U32 mode = 0777);
// Where a write to path would land: the nearest existing ancestor with its
// symbolic links, "." and ".." resolved, then the rest with "." and ".."
// folded. False when that cannot be told (a dangling link, a loop, a path too
// long): such a path must not be written.
bool resolveWritePath(const char* path, std::string& out);
// Both refuse paths over 259 bytes; the replace routine uses the system's
// own calls and limits (platformFileReplace.h).
bool deleteFile(const char* path);
bool fileRename(const char* oldName, const char* newName);
bool pathCopy(const char* from, const char* to, bool noOverwrite = true);
// Opens a log for appending in place, emptied first when empty is set. A new
// file is made exclusively and readable by its owner alone; a link at the
// last component is never followed. Null with errno set when that fails or
// the name holds no regular file.
FILE* openLogFile(const char* path, bool empty);
}  // namespace Platform

// The per-user preferences folder (the user data folder, then
// $Game::CompanyName and $Game::ProductName, with defaults while they are
// unset), or a file in it; null for a relative name.
StringTableEntry getPrefsPath(const char* fileName = nullptr);
