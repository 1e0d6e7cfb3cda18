#include "platform/platformWindow.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// The leading decimal number of a mode word; 0 (below any mode, which the
// device raises to the smallest) for a negative one or one past the S32
// range, which would otherwise wrap to a huge or negative size.
S32 modeNumber(const char* text) {
  errno = 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE || v < 0 || v > INT32_MAX) return 0;
  return S32(v);
}
}  // namespace

namespace Platform {

void parseVideoMode(const char* text, S32& width, S32& height, S32& bitDepth) {
  width = 320;
  height = 320;
  bitDepth = 16;
  if (!text) return;
  auto isSeparator = [](char c) { return c == ' ' || c == 'x'; };
  const char* p = text;
  std::string words[2];
  for (std::string& w : words) {
    while (*p && isSeparator(*p)) ++p;
    while (*p && !isSeparator(*p)) w += *p++;
  }
  while (*p && isSeparator(*p)) ++p;
  if (!words[0].empty()) width = modeNumber(words[0].c_str());
  if (!words[1].empty()) height = modeNumber(words[1].c_str());
  if (*p) bitDepth = modeNumber(p);
}

}  // namespace Platform
