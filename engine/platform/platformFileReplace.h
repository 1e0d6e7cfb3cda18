#pragma once
// What replacing a file needs of the platform beyond platformFile.h.
#include <string>
#include <vector>

#include "platform/types.h"

namespace Platform {
// The permission bits of the file at path (a link followed); false when there
// is none.
bool getFileMode(const char* path, U32& mode);
// The permission bits a new file gets: 0666 less the process's umask.
U32 getNewFileMode();
// The system's rename and unlink, with the system's own limits (no 259-byte
// cap); false with errno set.
bool replaceFile(const char* from, const char* to);
bool removeFile(const char* path);
// Writes the folder's entries to the disk, so that a rename in it survives a
// power cut; false with errno set.
bool syncFolder(const char* path);
// The longest file name (bytes) the file system of path's nearest existing
// folder takes, and the longest path the system takes.
void getPathLimits(const char* path, U32& maxName, U32& maxPath);
// The names in folder (files, folders, links) that begin with prefix.
bool listNamesWithPrefix(const char* folder, const char* prefix, std::vector<std::string>& names);
// This process's id, and whether a process with the id runs now.
U32 getProcessId();
bool isProcessRunning(U32 pid);
}  // namespace Platform
