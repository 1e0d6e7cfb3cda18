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
  // Bytes held for texts of entries in use.
  size_t getTextStorageBytes() const { return mTextBytes; }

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
  void freeEntry(U32 id);

  std::vector<Entry> mEntries;
  // Each entry's text lives as long as the entry: a peer that announces
  // ever new texts must not grow the table without end.
  std::vector<std::unique_ptr<char[]>> mTexts;
  S32 mFirstFree = 1;
  S32 mBuckets[HashTableSize] = {};
  size_t mTextBytes = 0;
};

// Null outside create/destroy.
extern NetStringTable* gNetStringTable;

// A counted id of the global table: holds one reference while it names a
// string. Copying adds a reference; dropping one removes it (never a
// script reference).
class NetStringHandle {
 public:
  NetStringHandle() = default;
  // Adds the text (one reference).
  explicit NetStringHandle(const char* text);
  // Takes one more reference on an id in use; an id not in use gives the
  // empty handle.
  explicit NetStringHandle(U32 id);
  NetStringHandle(const NetStringHandle& other);
  NetStringHandle(NetStringHandle&& other) noexcept : mIndex(other.mIndex) { other.mIndex = 0; }
  NetStringHandle& operator=(const NetStringHandle& other);
  NetStringHandle& operator=(NetStringHandle&& other) noexcept;
  ~NetStringHandle() { release(); }

  U32 getIndex() const { return mIndex; }
  bool isNull() const { return mIndex == 0; }
  // The text, or null for the empty handle.
  const char* getString() const;
  bool operator==(const NetStringHandle& other) const { return mIndex == other.mIndex; }
  bool operator!=(const NetStringHandle& other) const { return mIndex != other.mIndex; }

 private:
  void release();
  U32 mIndex = 0;
};
