#pragma once
// Wildcard matching with '*' and '?', for single patterns and tab-separated
// pattern lists, and a bounded list of the texts that match one pattern.
#include <string>

#include "core/tVector.h"
#include "platform/types.h"

class WildcardMatchList {
 public:
  // Keeps at most `maximum` matches. The pattern is copied and upper-cased.
  explicit WildcardMatchList(U32 maximum);
  WildcardMatchList(const char* pattern, U32 maximum);

  void setPattern(const char* pattern);
  const char* getPattern() const { return mPattern.c_str(); }

  // False when the list is already full. Otherwise matches the text (upper-
  // cased) against the pattern and, on a match, keeps the caller's pointer:
  // the text is not copied, so it must outlive the list.
  bool findMatch(const char* text, bool caseSensitive = false);
  bool isFull() const { return mMatches.size() >= mMaximum; }
  U32 numMatches() const { return mMatches.size(); }
  const Vector<const char*>& getMatches() const { return mMatches; }

  // '?' takes one character; '*' takes a run that ends right before the next
  // occurrence, with its exact case, of the pattern character after it. A
  // '*' reached once the text is used up does not match ("abc*" is not a
  // match for "abc"). Without caseSensitive, ASCII letters are folded.
  static bool isMatch(const char* pattern, const char* text, bool caseSensitive = false);
  // Patterns separated by tabs (a run of tabs is one separator); true when
  // any of them matches.
  static bool isMatchMultiExprs(const char* patterns, const char* text, bool caseSensitive = false);

 private:
  std::string mPattern;
  U32 mMaximum;
  Vector<const char*> mMatches;
};
