#pragma once
// Interned strings: one shared copy of each text for the whole run, so equal
// texts compare by pointer. Case-insensitive unless asked otherwise.
#include "core/blockAllocator.h"
#include "platform/threads/mutex.h"
#include "platform/types.h"

class _StringTable {
 public:
  static void create();
  static void destroy();
  static StringTableEntry EmptyString;

  StringTableEntry insert(const char* text, bool caseSensitive = false);
  StringTableEntry insertn(const char* text, S32 len, bool caseSensitive = false);
  StringTableEntry lookup(const char* text, bool caseSensitive = false);
  StringTableEntry lookupn(const char* text, S32 len, bool caseSensitive = false);
  static U32 hashString(const char* text);
  static U32 hashStringn(const char* text, S32 len);

  U32 getBucketCount() const;
  U32 getItemCount() const;

 private:
  struct Node {
    char* val;
    Node* next;
    U32 hash;  // bucketHash(val)
  };
  // Places texts in buckets: hashString's values cluster for texts that
  // differ only in their last characters, so chains would stay long.
  static U32 bucketHash(const char* text, size_t maxLen);
  static constexpr U32 kInitialBuckets = 29;
  static constexpr S32 kBlockSize = 16376;

  Node** mBuckets = nullptr;
  U32 mBucketCount = 0;
  U32 mItemCount = 0;
  BlockAllocator mMemPool{kBlockSize};
  // Re-entrant: insertn interns through insert while holding it.
  Mutex mMutex;

  _StringTable();
  ~_StringTable();
  void resize(U32 newCount);
};

// The process-wide table: null before StringTable::create and after destroy.
extern _StringTable* StringTable;

// Bob Jenkins' 1996 32-bit hash ("lookup2") of a byte range.
U32 hashBytes(const void* data, U32 len, U32 seed = 0);

// The interned text of a text that may be null (null stays null).
inline StringTableEntry internOrNull(const char* text) { return text ? StringTable->insert(text) : nullptr; }
// A hash of an interned text: its address, which is unique to it.
inline U32 hashPointer(StringTableEntry name) { return U32(reinterpret_cast<uintptr_t>(name) >> 2); }
