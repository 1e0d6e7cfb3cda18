#include "C2D/utility/c2dScriptArgs.h"

#include <cstdio>
#include <cstring>

#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace c2dScriptArgs {

bool readPoint(S32 argc, const char** argv, S32 at, Point2F& point, S32& next) {
  if (at >= argc) return false;
  const U32 words = c2dGetStringElementCount(argv[at]);
  if (words == 2) {
    point = c2dGetStringElementVector(argv[at]);
    next = at + 1;
    return true;
  }
  if (words == 1 && at + 1 < argc) {
    point.set(Platform::atof(argv[at]), Platform::atof(argv[at + 1]));
    next = at + 2;
    return true;
  }
  return false;
}

bool readStrictPoint(S32 argc, const char** argv, S32 at, Point2F& point) {
  S32 next = 0;
  return readPoint(argc, argv, at, point, next) && next == argc;
}

std::vector<S32> readNumberList(S32 argc, const char** argv, S32 at) {
  std::vector<S32> numbers;
  if (at >= argc) return numbers;
  if (argc == at + 1) {
    const U32 words = c2dGetStringElementCount(argv[at]);
    for (U32 i = 0; i < words; ++i) numbers.push_back(Platform::atoi(c2dGetStringElement(argv[at], i)));
    return numbers;
  }
  for (S32 i = at; i < argc; ++i) numbers.push_back(Platform::atoi(argv[i]));
  return numbers;
}

const char* formatPair(F32 x, F32 y) {
  // "%f" of the largest float takes 47 characters.
  char* buffer = Con::getReturnBuffer(128);
  Platform::sprintf(buffer, 128, "%f %f", x, y);
  return buffer;
}

const char* formatIdList(const std::vector<S32>& ids, const char* tooManyWarning) {
  constexpr size_t kLimit = 4095;
  char* buffer = Con::getReturnBuffer(U32(kLimit + 1));
  size_t used = 0;
  buffer[0] = 0;
  for (S32 id : ids) {
    char item[16];
    const int n = std::snprintf(item, sizeof item, "%d ", id);
    if (used + size_t(n) > kLimit) {
      Con::warnf("%s", tooManyWarning);
      break;
    }
    std::memcpy(buffer + used, item, size_t(n) + 1);
    used += size_t(n);
  }
  return buffer;
}

}  // namespace c2dScriptArgs
