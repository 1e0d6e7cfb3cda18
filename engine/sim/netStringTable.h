#pragma once
// Tagged strings: texts that scripts and connections refer to by a small id.
// Ids index the entry array; id 0 is never handed out and means no string.
#include <memory>
#include <vector>

#include "console/console.h"
#include "platform/types.h"

// The global table is also the console's table of tagged script literals.
class NetStringTable final : public TaggedStringTable {
 public:
  static constexpr U32 InitialSize = 16;
  static constexpr U32 HashTableSize = 2128;
  static constexpr U32 DataChunkSize = 65536;

  // Library start-up and shutdown of the global table.
  static void create();
  static void destroy();

  // Case-sensitive: an existing text gets one more reference, a new one the
  // first free id and one reference.
  U32 addString(const char* text);
  U32 addTaggedString(const char* text) override { return addString(text); }
  // Null for id 0, ids past the table and entries with no references.
  const char* lookupString(U32 id) const;
  void incStringRef(U32 id);
  void incStringRefScript(U32 id);
  // Drops one reference (script or handle); frees the id once both counts
  // reach 0.
  void removeString(U32 id, bool script = false);

  U32 getRefCount(U32 id) const;
  U32 getScriptRefCount(U32 id) const;
  U32 getTableSize() const { return U32(mEntries.size()); }

  // 0x01, the id and a space, then the entry's text with "%1".."%9" replaced
  // by the arguments; always zero-terminated within bufferSize.
  void expandTaggedString(U32 id, char* buffer, U32 bufferSize, S32 argc, const char** argv) const;

 private:
  struct Entry {
    const char* text = nullptr;
    S32 refCount = 0;
    S32 scriptRefCount = 0;
    S32 next = -1;  // bucket chain while used, free list while free
  };

  NetStringTable();
  bool validId(U32 id) const { return id != 0 && id < mEntries.size(); }
  bool inUse(U32 id) const {
    return validId(id) && (mEntries[id].refCount != 0 || mEntries[id].scriptRefCount != 0);
  }
  void grow();
  const char* storeText(const char* text);
  void freeEntry(U32 id);

  std::vector<Entry> mEntries;
  S32 mFirstFree = 1;
  S32 mBuckets[HashTableSize] = {};
  std::vector<std::unique_ptr<char[]>> mChunks;
  U32 mChunkUsed = DataChunkSize;  // bytes used in the last chunk
  std::vector<std::unique_ptr<char[]>> mLargeTexts;  // texts longer than a chunk
};

// Null outside create/destroy.
extern NetStringTable* gNetStringTable;
