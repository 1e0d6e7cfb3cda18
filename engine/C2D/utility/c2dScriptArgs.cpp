/*
 * Turns the raw argument texts of a script call into points, whole-number pairs, polygons and
 * number lists, and formats results as text in buffers obtained from the console. The readers pick
 * a layout by counting the words in an argument before converting anything. readPoint and readCell
 * report through next where they stopped, and the strict and flag variants use that to reject
 * leftover arguments. Outputs may already be written when a reader returns false, so they count
 * only after true.
 */
#include "C2D/utility/c2dScriptArgs.h"

#include <cstdio>
#include <cstring>

#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace c2dScriptArgs {

void warnParameters(const char* method) { Con::warnf("%s() - Invalid number of parameters!", method); }

bool readPoint(S32 argc, const char** argv, S32 at, Point2F& point, S32& next) {
  if (at >= argc) return false;
  const U32 words = c2dGetStringElementCount(argv[at]);
  if (words == 2) {
    point = c2dGetStringElementVector(argv[at]);
    next = at + 1;
    return true;
  }
  // With a one-word argument the next one supplies y, so ("3", "4") gives (3, 4) and moves next on
  // by two.
  if (words == 1 && at + 1 < argc) {
    point.set(Platform::atof(argv[at]), Platform::atof(argv[at + 1]));
    next = at + 2;
    return true;
  }
  return false;
}

bool readStrictPoint(S32 argc, const char** argv, S32 at, Point2F& point) {
  S32 next = 0;
  // For ("1 2", "3") the point is read but next stops one short of argc, so the call is refused.
  return readPoint(argc, argv, at, point, next) && next == argc;
}

bool readPointOrSquare(S32 argc, const char** argv, Point2F& point) {
  // A lone "5" gives (5, 5); readPoint would refuse it for want of a second coordinate.
  if (argc == 3 && c2dGetStringElementCount(argv[2]) == 1) {
    const F32 s = Platform::atof(argv[2]);
    point.set(s, s);
    return true;
  }
  return readStrictPoint(argc, argv, 2, point);
}

bool readPointAndFlag(S32 argc, const char** argv, Point2F& point, bool& flag) {
  S32 next = 0;
  // One argument at most may remain after the point, whichever of the two layouts it used.
  if (!readPoint(argc, argv, 2, point, next) || argc - next > 1) return false;
  flag = next < argc && Platform::atob(argv[next]);
  return true;
}

bool readCell(S32 argc, const char** argv, S32 at, S32& x, S32& y, S32& next) {
  if (at >= argc) return false;
  const U32 words = c2dGetStringElementCount(argv[at]);
  if (words == 2) {
    // Each word is converted before the next is fetched, because c2dGetStringElement reuses one
    // buffer.
    x = Platform::atoi(c2dGetStringElement(argv[at], 0));
    y = Platform::atoi(c2dGetStringElement(argv[at], 1));
    next = at + 1;
    return true;
  }
  if (words == 1 && at + 1 < argc) {
    x = Platform::atoi(argv[at]);
    y = Platform::atoi(argv[at + 1]);
    next = at + 2;
    return true;
  }
  return false;
}

bool readStrictCell(S32 argc, const char** argv, S32 at, S32& x, S32& y) {
  S32 next = 0;
  return readCell(argc, argv, at, x, y, next) && next == argc;
}

bool readCustomPolygon(S32 argc, const char** argv, S32 at, U32 maxPoints, std::vector<Point2F>& points) {
  // A negative count wraps to a huge unsigned value, so the maximum check catches it, and the cast
  // in the warning shows it as negative again.
  const U32 count = at < argc ? U32(Platform::atoi(argv[at])) : 0;
  if (count > maxPoints) {
    Con::warnf("c2dSceneObject::setCollisionPolyCustom() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
               S32(count), S32(maxPoints));
    return false;
  }
  const S32 first = at + 1;
  const S32 following = argc - first;
  const U32 words = first < argc ? c2dGetStringElementCount(argv[first]) : 0;
  if (count == 0 || words == 0) {
    Con::warnf("c2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", 0);
    return false;
  }
  // Sized up front because the loops below assign by index.
  points.assign(count, Point2F(0.0f, 0.0f));
  if (words == 1) {
    // The word count of the first point argument selects the layout. A triangle takes six
    // arguments here, three in the pair layout, or one argument of six words.
    if (following != S32(2 * count)) {
      Con::warnf("c2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '%d'; expected '%d'!",
                 following, S32(2 * count));
      return false;
    }
    for (U32 i = 0; i < count; ++i)
      points[i].set(Platform::atof(argv[first + 2 * i]), Platform::atof(argv[first + 2 * i + 1]));
  } else if (words == 2) {
    if (following != S32(count)) {
      Con::warnf("c2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon '%d'; expected '%d'!", following,
                 S32(count));
      return false;
    }
    for (U32 i = 0; i < count; ++i) {
      if (c2dGetStringElementCount(argv[first + i]) != 2) {
        Con::warnf("c2dSceneObject::setCollisionPolyCustom() - Invalid vertex found at vertex '%d'", S32(i));
        return false;
      }
      points[i] = c2dGetStringElementVector(argv[first + i]);
    }
  } else {
    if (words != 2 * count) {
      Con::warnf("c2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '%d'; expected '%d'!",
                 S32(words), S32(2 * count));
      return false;
    }
    // Vertex i starts at word 2 * i, so vertex 2 uses words 4 and 5.
    for (U32 i = 0; i < count; ++i) points[i] = c2dGetStringElementVector(argv[first], 2 * i);
  }
  return true;
}

std::vector<S32> readNumberList(S32 argc, const char** argv, S32 at) {
  std::vector<S32> numbers;
  if (at >= argc) return numbers;
  // A sole "3 5 8" yields three numbers and a blank text yields none; with several arguments each
  // yields exactly one.
  if (argc == at + 1) {
    const U32 words = c2dGetStringElementCount(argv[at]);
    for (U32 i = 0; i < words; ++i) numbers.push_back(Platform::atoi(c2dGetStringElement(argv[at], i)));
    return numbers;
  }
  for (S32 i = at; i < argc; ++i) numbers.push_back(Platform::atoi(argv[i]));
  return numbers;
}

// Two numbers of 47 characters, a space and the terminator need 96 bytes, which fits the 128.
const char* formatPair(F32 x, F32 y) {
  // "%f" of the largest float takes 47 characters.
  char* buffer = Con::getReturnBuffer(128);
  Platform::sprintf(buffer, 128, "%f %f", x, y);
  return buffer;
}

const char* formatCell(S32 x, S32 y) {
  char* buffer = Con::getReturnBuffer(32);
  Platform::sprintf(buffer, 32, "%d %d", x, y);
  return buffer;
}

const char* formatText(const std::string& text) { return Con::getReturnBuffer(text.c_str()); }

const char* formatIdList(const std::vector<S32>& ids, const char* tooManyWarning) {
  constexpr size_t kLimit = 4095;
  char* buffer = Con::getReturnBuffer(U32(kLimit + 1));
  size_t used = 0;
  buffer[0] = 0;
  for (S32 id : ids) {
    char item[16];
    const int n = std::snprintf(item, sizeof item, "%d ", id);
    // The limit leaves the last byte for the terminator. The loop stops at the first id that does
    // not fit, so later, shorter ids are dropped too.
    if (used + size_t(n) > kLimit) {
      Con::warnf("%s", tooManyWarning);
      break;
    }
    // Copying n + 1 bytes brings the terminator along, so the text is complete after every id; the
    // next id overwrites it.
    std::memcpy(buffer + used, item, size_t(n) + 1);
    used += size_t(n);
  }
  return buffer;
}

}  // namespace c2dScriptArgs
