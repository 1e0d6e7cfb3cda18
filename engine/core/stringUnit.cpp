/*
 * Finds, counts and edits units directly in C strings and returns each resulting text as a new
 * std::string. Every public function first passes its pointer arguments through orEmpty, then
 * walks forward from the start of the text. The getters and the removal share skipUnits to find
 * where a unit begins; the setter has a walk of its own because it must know how many units are
 * missing.
 */
#include "core/stringUnit.h"

#include <cstring>

#include "platform/logSink.h"
#include "platform/platformString.h"

namespace {

constexpr U32 kMaxPadding = 1u << 20;


// Moves past `count` units and the separator after each. Null when the text
// ends first.
const char* skipUnits(const char* text, U32 count, const char* set) {
  for (U32 i = 0; i < count; ++i) {
    text += strcspn(text, set);
    if (!*text) return nullptr;
    ++text;
  }
  return text;
}

}  // namespace

std::string getStringUnit(const char* text, U32 index, const char* set) {
  text = orEmpty(text);
  set = orEmpty(set);
  const char* start = skipUnits(text, index, set);
  if (!start) return std::string();
  return std::string(start, strcspn(start, set));
}

std::string getStringUnits(const char* text, U32 first, U32 last, const char* set) {
  text = orEmpty(text);
  set = orEmpty(set);
  if (last < first) return std::string();
  const char* start = skipUnits(text, first, set);
  if (!start || !*start) return std::string();
  const char* p = start;
  // The count is 64-bit because units 0..4294967295 are 2^32 units, which would wrap to 0 in a
  // U32.
  for (U64 n = U64(last) - first + 1; n > 0; --n) {
    p += strcspn(p, set);
    if (!*p) break;
    ++p;
    if (!*p) break;
    // p is already past the separator after the last wanted unit, so p - 1 leaves it out: units
    // 0..1 of "a b c" give "a b".
    if (n == 1) return std::string(start, p - 1);
  }
  return std::string(start);
}

U32 getStringUnitCount(const char* text, const char* set) {
  text = orEmpty(text);
  set = orEmpty(set);
  if (!*text) return 0;
  U32 count = 0;
  const char* p = text;
  for (; *p; ++p)
    if (strchr(set, *p)) ++count;
  if (!strchr(set, p[-1])) ++count;
  return count;
}

std::string setStringUnit(const char* text, U32 index, const char* replacement, const char* set) {
  text = orEmpty(text);
  set = orEmpty(set);
  replacement = orEmpty(replacement);
  const char* p = text;
  U32 padding = 0;
  for (U32 i = 0; i < index; ++i) {
    p += strcspn(p, set);
    if (!*p) {
      // For "a b" and index 4 the text ends at i = 1, so three separators are added and the
      // replacement becomes unit 4.
      padding = index - i;
      break;
    }
    ++p;
  }
  // An index from a script can be anything (-1 arrives as 4294967295):
  // refuse to build gigabytes of separators.
  if (padding > kMaxPadding) {
    Log::errorf("setStringUnit: unit index %u is too far past the end of the text", index);
    return std::string(text);
  }
  std::string out(text, p);
  if (*set) out.append(padding, set[0]);
  out += replacement;
  out += p + strcspn(p, set);
  return out;
}

std::string removeStringUnit(const char* text, U32 index, const char* set) {
  text = orEmpty(text);
  set = orEmpty(set);
  const char* start = skipUnits(text, index, set);
  // Standing on the terminator means the index is one past the last unit, as a trailing separator
  // starts no unit.
  if (!start || !*start) return std::string(text);
  const char* end = start + strcspn(start, set);
  if (*end) return std::string(text, start) + (end + 1);
  // The last unit takes the separator before it.
  if (start > text) --start;
  return std::string(text, start);
}
