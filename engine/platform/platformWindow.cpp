#include "platform/platformWindow.h"

#include <cstdlib>
#include <string>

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
  if (!words[0].empty()) width = S32(strtol(words[0].c_str(), nullptr, 10));
  if (!words[1].empty()) height = S32(strtol(words[1].c_str(), nullptr, 10));
  if (*p) bitDepth = S32(strtol(p, nullptr, 10));
}

}  // namespace Platform
