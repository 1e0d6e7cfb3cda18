#include "core/findMatch.h"

#include <cstring>

namespace {

inline char foldUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

inline bool sameChar(char p, char t, bool caseSensitive) {
  return caseSensitive ? p == t : foldUpper(p) == foldUpper(t);
}

// Pattern [p, pe) against the zero-terminated text t.
//
// A '*' lets the rest of the pattern start at any later occurrence of the
// character that follows the star. Only the most recent star ever needs to be
// retried: the segment between two stars has a fixed length and the later
// star accepts any start, so the earliest place for an earlier segment is
// always as good as a later one. That keeps the work at most pattern x text,
// with no recursion, whatever the input.
bool matchRange(const char* p, const char* pe, const char* t, bool caseSensitive) {
  const char* rest = nullptr;  // pattern just after the latest '*'
  const char* from = nullptr;  // where to look next for the character after it
  for (;;) {
    bool failed = false;
    while (p < pe && *t && *p != '*') {
      if (*p != '?' && !sameChar(*p, *t, caseSensitive)) {
        failed = true;
        break;
      }
      ++p;
      ++t;
    }
    if (!failed) {
      if (p < pe && *p == '*' && *t) {
        rest = p + 1;
        from = t;
      } else if (p == pe && !*t) {
        return true;
      }
    }
    if (!rest) return false;
    // A star at the end of the pattern takes whatever is left.
    if (rest == pe) return true;
    const char* hit = strchr(from, *rest);
    if (!hit) return false;
    p = rest;
    t = hit;
    from = hit + 1;
  }
}

std::string upperCopy(const char* text) {
  std::string out(text ? text : "");
  for (char& c : out) c = foldUpper(c);
  return out;
}

}  // namespace

WildcardMatchList::WildcardMatchList(U32 maximum) : mMaximum(maximum) {
  mMatches.reserve(maximum);
}

WildcardMatchList::WildcardMatchList(const char* pattern, U32 maximum)
    : mPattern(upperCopy(pattern)), mMaximum(maximum) {
  mMatches.reserve(maximum);
}

void WildcardMatchList::setPattern(const char* pattern) { mPattern = upperCopy(pattern); }

bool WildcardMatchList::findMatch(const char* text, bool caseSensitive) {
  if (isFull() || !text) return false;
  std::string upper = upperCopy(text);
  if (!isMatch(mPattern.c_str(), upper.c_str(), caseSensitive)) return false;
  mMatches.push_back(text);
  return true;
}

bool WildcardMatchList::isMatch(const char* pattern, const char* text, bool caseSensitive) {
  if (!pattern || !text) return false;
  return matchRange(pattern, pattern + strlen(pattern), text, caseSensitive);
}

bool WildcardMatchList::isMatchMultiExprs(const char* patterns, const char* text, bool caseSensitive) {
  if (!patterns || !text) return false;
  const char* p = patterns;
  while (*p) {
    if (*p == '\t') {
      ++p;
      continue;
    }
    const char* end = strchr(p, '\t');
    if (!end) end = p + strlen(p);
    if (matchRange(p, end, text, caseSensitive)) return true;
    p = end;
  }
  return false;
}
