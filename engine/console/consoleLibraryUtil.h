#pragma once
// Small helpers shared by the script function library's files.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/consoleTypes.h"
#include "platform/types.h"

namespace ConsoleLib {

// A console return buffer holding a copy of the text (any length).
inline const char* returnText(std::string_view text) {
  char* buf = Con::getConversionBuffer(U32(text.size()) + 1);
  memcpy(buf, text.data(), text.size());
  buf[text.size()] = 0;
  return buf;
}

// Decimal text to a number, clamped to the 32-bit range.
inline S32 toInt(const char* text) {
  long long v = strtoll(text ? text : "", nullptr, 10);
  if (v > 0x7fffffffLL) return 0x7fffffff;
  if (v < -0x7fffffffLL - 1) return S32(-0x7fffffffLL - 1);
  return S32(v);
}

}  // namespace ConsoleLib

namespace ConsoleLib {
// Hands an address (http:, https: or file:) to the desktop's opener. Tests
// replace it to see what would be opened.
typedef bool (*DesktopOpenFn)(const char* address);
DesktopOpenFn& desktopOpener();
// Refuses other schemes with a console error; false when refused or failed.
bool openAddress(const char* caller, const char* address);
}  // namespace ConsoleLib

#include <vector>

namespace ConsoleLib {
// Names (base folder stripped) of the resource manager's files matching a
// wildcard pattern, or a tab-separated list of them, without case.
std::vector<std::string> matchingFiles(const char* pattern, bool multi);
// Resource manager settings; nothing happens before it exists.
void addResourcePath(const char* folder);
void setResourceEcho(bool on);
// Whether scripts may write or delete the file: the resource manager allows
// it and its full path, with ".." resolved, lies under the main folder, the
// user data folder or the preferences folder.
bool isValidWriteFileName(const char* path);
}  // namespace ConsoleLib
