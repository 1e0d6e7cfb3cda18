#pragma once
// What replacing a file needs of the platform beyond platformFile.h.
#include <string>
#include <vector>

#include "platform/types.h"

namespace Platform {
// Gives to the permission bits of from; false when either is missing.
bool copyFileMode(const char* from, const char* to);
// The names in folder (files, folders, links) that begin with prefix.
bool listNamesWithPrefix(const char* folder, const char* prefix, std::vector<std::string>& names);
// This process's id, and whether a process with the id runs now.
U32 getProcessId();
bool isProcessRunning(U32 pid);
}  // namespace Platform
