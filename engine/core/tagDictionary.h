#pragma once
// A two-way table between integer tag ids and interned names, each with an
// optional define text, that can write itself out as a header of defines.
#include <deque>
#include <vector>

#include "core/tVector.h"
#include "platform/types.h"

class Stream;

class TagDictionary {
 public:
  TagDictionary();
  TagDictionary(const TagDictionary&) = delete;
  TagDictionary& operator=(const TagDictionary&) = delete;

  // False for id 0, for an id that already has a name and for a name already
  // present (names are interned without regard to case). Negative ids are
  // kept but can never be looked up by id.
  bool addEntry(S32 id, const char* name, const char* define = nullptr);

  StringTableEntry idToString(S32 id) const;
  StringTableEntry idToDefine(S32 id) const;
  S32 stringToId(const char* name) const;  // 0 when absent
  StringTableEntry defineOf(const char* name) const;

  // Ids strictly between low and high, ascending.
  void findIDs(Vector<S32>& out, S32 low, S32 high) const;
  // Ids whose name (define) matches the pattern, ascending. The pattern is
  // case-sensitive; '?' is one character and '*' any run, the empty one
  // included.
  void findStrings(Vector<S32>& out, const char* pattern) const;
  void findDefines(Vector<S32>& out, const char* pattern) const;

  // "#define NAME (ID)" for every id in ascending order inside an include
  // guard, with CR LF line ends. True when the stream is still Ok afterwards.
  bool writeHeader(Stream& stream) const;
  // The same with the clock value that names the guard given.
  bool writeHeader(Stream& stream, U32 virtualMilliseconds) const;

  U32 getEntryCount() const { return mEntryCount; }
  U32 getBucketCount() const { return U32(mNameBuckets.size()); }

 private:
  struct Entry {
    S32 id;
    StringTableEntry name;
    StringTableEntry define;
    Entry* next;        // list of all entries, newest first
    Entry* nextByName;
    Entry* nextById;
  };

  S32 nameBucket(StringTableEntry name) const;
  S32 idBucket(S32 id) const;  // -1: the id has no bucket
  const Entry* findId(S32 id) const;
  const Entry* findName(const char* name) const;
  void rehash(U32 bucketCount);
  static bool patternMatch(const char* pattern, const char* text);

  std::vector<Entry*> mNameBuckets;
  std::vector<Entry*> mIdBuckets;
  Entry* mEntries = nullptr;
  std::deque<Entry> mStorage;  // stable addresses
  U32 mEntryCount = 0;
};

// The process-wide dictionary (empty unless a caller fills it).
extern TagDictionary tagDictionary;
