/*
 * Stores each distinct text once under a small id, counting handle and script references apart,
 * and frees the id when both counts are 0. Each entry's next field threads either a hash bucket
 * chain, which ends at 0, or the free list, which ends at -1. Adding takes the head of the free
 * list and freeing puts the id back there. NetStringHandle ties one handle reference to its own
 * lifetime and does nothing while the global table is missing.
 */
#include "sim/netStringTable.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "core/stringTable.h"

NetStringTable* gNetStringTable = nullptr;

void NetStringTable::create() {
  if (!gNetStringTable) gNetStringTable = new NetStringTable;
  Con::setTaggedStringTable(gNetStringTable);
}

void NetStringTable::destroy() {
  // The console drops its pointer first, so it is not left with a deleted table; another table set
  // there is left alone.
  if (Con::getTaggedStringTable() == gNetStringTable) Con::setTaggedStringTable(nullptr);
  delete gNetStringTable;
  gNetStringTable = nullptr;
}

NetStringTable::NetStringTable() : mEntries(InitialSize), mTexts(InitialSize) {
  // With 16 entries the free list runs 1, 2, up to 15, then -1. Entry 0 stays out of it, which
  // lets 0 end a bucket chain.
  for (U32 i = 1; i < InitialSize; ++i) mEntries[i].next = i + 1 < InitialSize ? S32(i + 1) : -1;
}

// Call only with the free list empty, since mFirstFree is overwritten. Going from 16 to 32 entries
// makes 16 to 31 free.
void NetStringTable::grow() {
  U32 oldSize = U32(mEntries.size());
  mEntries.resize(oldSize * 2);
  mTexts.resize(oldSize * 2);
  for (U32 i = oldSize; i < mEntries.size(); ++i) mEntries[i].next = i + 1 < mEntries.size() ? S32(i + 1) : -1;
  mFirstFree = S32(oldSize);
}

U32 NetStringTable::addString(const char* text) {
  if (!text) text = "";
  U32 bucket = _StringTable::hashString(text) % HashTableSize;
  for (S32 id = mBuckets[bucket]; id; id = mEntries[id].next) {
    // The hash only picks the chain; the full comparison decides. A text held by scripts alone is
    // found here too and gains a handle reference.
    if (strcmp(mEntries[id].text, text) == 0) {
      ++mEntries[id].refCount;
      return U32(id);
    }
  }
  S32 id = mFirstFree;
  mFirstFree = mEntries[id].next;
  // Growing as soon as the last free id is taken means the next call finds a valid mFirstFree.
  if (mFirstFree == -1) grow();
  size_t len = strlen(text) + 1;
  mTexts[id] = std::make_unique<char[]>(len);
  memcpy(mTexts[id].get(), text, len);
  mTextBytes += len;
  // Taken only after grow, because resizing the vector would invalidate the reference.
  Entry& e = mEntries[id];
  e.text = mTexts[id].get();
  e.refCount = 1;
  e.scriptRefCount = 0;
  e.next = mBuckets[bucket];
  mBuckets[bucket] = id;
  return U32(id);
}

// The pointer is good only until the entry's last reference goes, as freeEntry releases the text.
const char* NetStringTable::lookupString(U32 id) const { return inUse(id) ? mEntries[id].text : nullptr; }

void NetStringTable::incStringRef(U32 id) {
  // Counting up a free id would make it look used while it is still on the free list.
  if (!inUse(id)) {
    Con::errorf("NetStringTable::incStringRef: no string with id %u", id);
    return;
  }
  ++mEntries[id].refCount;
}

void NetStringTable::incStringRefScript(U32 id) {
  if (!inUse(id)) {
    Con::errorf("NetStringTable::incStringRefScript: no string with id %u", id);
    return;
  }
  ++mEntries[id].scriptRefCount;
}

void NetStringTable::removeString(U32 id, bool script) {
  if (!inUse(id)) return;  // freed or never handed out
  Entry& e = mEntries[id];
  if (script) {
    if (e.scriptRefCount == 0) {
      Con::errorf("removeTaggedString failed!  Ref count is already 0 for string: %s", e.text);
      return;
    }
    --e.scriptRefCount;
  } else {
    if (e.refCount == 0) {
      // A handle that was never taken: dropping it would free a string that
      // scripts still hold.
      Con::errorf("NetStringTable::removeString: reference count is already 0 for string: %s", e.text);
      return;
    }
    --e.refCount;
  }
  if (e.refCount == 0 && e.scriptRefCount == 0) freeEntry(id);
}

void NetStringTable::freeEntry(U32 id) {
  // The bucket is found from the text, so this must run before the text is released; the byte
  // count below needs it as well.
  U32 bucket = _StringTable::hashString(mEntries[id].text) % HashTableSize;
  // Walking the links rather than the ids unlinks a chain's head and its later members the same
  // way.
  for (S32* link = &mBuckets[bucket]; *link; link = &mEntries[*link].next) {
    if (U32(*link) == id) {
      *link = mEntries[id].next;
      break;
    }
  }
  mTextBytes -= strlen(mEntries[id].text) + 1;
  mEntries[id].text = nullptr;
  mTexts[id].reset();
  mEntries[id].next = mFirstFree;
  mFirstFree = S32(id);
}

//-----------------------------------------------------------------------------
// Handles

NetStringHandle::NetStringHandle(const char* text) {
  if (gNetStringTable) mIndex = gNetStringTable->addString(text);
}

NetStringHandle::NetStringHandle(U32 id) {
  if (gNetStringTable && gNetStringTable->lookupString(id)) {
    gNetStringTable->incStringRef(id);
    mIndex = id;
  }
}

NetStringHandle::NetStringHandle(const NetStringHandle& other) : mIndex(other.mIndex) {
  if (mIndex && gNetStringTable) gNetStringTable->incStringRef(mIndex);
}

NetStringHandle& NetStringHandle::operator=(const NetStringHandle& other) {
  if (this != &other) {
    // If both handles name the same id, its count goes up and back down, say 2, 3, 2, and the text
    // stays.
    if (other.mIndex && gNetStringTable) gNetStringTable->incStringRef(other.mIndex);
    release();
    mIndex = other.mIndex;
  }
  return *this;
}

NetStringHandle& NetStringHandle::operator=(NetStringHandle&& other) noexcept {
  if (this != &other) {
    release();
    // The reference moves over uncounted; zeroing the other index keeps its destructor from
    // dropping it.
    mIndex = other.mIndex;
    other.mIndex = 0;
  }
  return *this;
}

void NetStringHandle::release() {
  if (mIndex && gNetStringTable) gNetStringTable->removeString(mIndex, false);
  mIndex = 0;
}

const char* NetStringHandle::getString() const {
  return mIndex && gNetStringTable ? gNetStringTable->lookupString(mIndex) : nullptr;
}

U32 NetStringTable::getRefCount(U32 id) const { return validId(id) ? U32(mEntries[id].refCount) : 0; }
U32 NetStringTable::getScriptRefCount(U32 id) const { return validId(id) ? U32(mEntries[id].scriptRefCount) : 0; }

// With id 5, text "Hi %1" and the argument "Bob", the result is byte 0x01 followed by "5 Hi Bob".
void NetStringTable::expandTaggedString(U32 id, char* buffer, U32 bufferSize, S32 argc, const char** argv) const {
  if (!buffer || bufferSize == 0) return;
  buffer[0] = 0;
  if (bufferSize < 2) return;
  buffer[0] = 0x01;
  snprintf(buffer + 1, bufferSize - 1, "%d ", S32(id));
  // Measured rather than taken from snprintf, whose result counts characters that did not fit.
  U32 pos = U32(strlen(buffer));
  const char* text = lookupString(id);
  if (id == 0 || !text) {
    snprintf(buffer + pos, bufferSize - pos, "<NULL>");
    buffer[bufferSize - 1] = 0;
    return;
  }
  auto put = [&](char c) {
    if (pos < bufferSize) buffer[pos++] = c;
  };
  for (const char* p = text; *p && pos < bufferSize;) {
    if (*p != '%') {
      put(*p++);
      continue;
    }
    char c = p[1];
    if (c >= '1' && c <= '9') {
      S32 index = c - '1';
      p += 2;
      // A missing argument expands to nothing: with argc 1, "%2" has index 1 and is skipped.
      if (index >= argc || !argv || !argv[index]) continue;
      const char* arg = argv[index];
      // An argument that is itself an expanded tagged string loses its 0x01, id and space, so only
      // its text is inserted.
      if (arg[0] == 0x01) {
        const char* space = strchr(arg, ' ');
        if (!space) continue;
        arg = space + 1;
      }
      while (*arg && pos < bufferSize) put(*arg++);
    } else if (c == 0) {
      break;
    } else {
      // The character after the percent sign stands for itself, so "%%" gives "%". A lone "%" at
      // the end is dropped.
      put(c);
      p += 2;
    }
  }
  if (pos < bufferSize) buffer[pos] = 0;
  // A full buffer leaves pos at bufferSize, so the last character written gives way to the
  // terminator.
  buffer[bufferSize - 1] = 0;
}
